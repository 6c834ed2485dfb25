// The POSIX half of the system services (system.h): the process id, the
// working folder, and SIGTERM and SIGHUP carried into the event loop.
#include "platform/system.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The write end of the pipe that carries SIGTERM and SIGHUP into the event
// loop; a signal handler may do no more than write to it. Never closed: a
// signal that comes late must not write into whatever file takes the number.
volatile std::sig_atomic_t signalPipeWriteEnd = -1;

void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipeWriteEnd, &byte, 1);
    errno = saved;
}

}  // namespace

std::int64_t processId()
{
    return ::getpid();
}

bool belongsToAnotherUser(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid();
}

std::string currentFolder()
{
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return ".";
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

void whenSystemAsksToEnd(QObject* context, std::function<void()> then)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    signalPipeWriteEnd = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [notifier, fd = fds[0], then = std::move(then)] {
                         char byte;
                         [[maybe_unused]] const ssize_t n = ::read(fd, &byte, 1);
                         notifier->setEnabled(false);
                         then();
                     });
    struct sigaction action { };
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace platform
