#include "io.h"

#include "safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

// The platform's wording, so a script sees what the window would show.
QString cannotOpen(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, why);
}
QString cannotCreate(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, why);
}

Failure openFailure(const QString& path, const QString& why)
{
    return {CannotOpen, errorBoxText(cannotOpen(path, why))};
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (no overlong forms, no surrogates, nothing above U+10FFFF), or the
// size when the text ends inside a sequence.
std::size_t firstBadUtf8Byte(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF)
            len = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else
            return i;
        for (std::size_t k = 1; k < len; ++k) {
            if (i + k >= n)
                return n;
            const unsigned c = p[i + k];
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
                return i;
        }
        i += len;
    }
    return n;
}

}  // namespace

QString displayPath(const std::string& nativePath)
{
    return QFile::decodeName(QByteArray::fromRawData(nativePath.data(), qsizetype(nativePath.size())));
}

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

namespace {

// Opens a file for reading with the checks, in the same order, of the
// windows' whole-file read.
void openForReading(const QString& path, QFile& file)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw openFailure(path, QStringLiteral("The file does not exist"));
    if (info.isDir())
        throw openFailure(path, QStringLiteral("It is a folder"));
    if (!info.isFile())
        throw openFailure(path, QStringLiteral("It is not a regular file"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw openFailure(path, file.errorString());
}

Failure tooBig(const QString& path)
{
    return openFailure(path, QStringLiteral("The file is too big to be read into memory"));
}

// How much of buf[0, size) ends with a whole UTF-8 sequence: a sequence cut
// by the end of a piece waits for the next piece.
std::size_t wholeSequences(const char* buf, std::size_t size)
{
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(buf[size - back]);
        if ((b & 0xC0) == 0x80)
            continue;  // a trail byte: look further back for its lead
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

}  // namespace

std::string readWholeFile(const std::string& nativePath)
{
    const QString path = displayPath(nativePath);
    QFile file(path);
    openForReading(path, file);
    const qint64 size = file.size();
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw tooBig(path);
    } catch (const std::length_error&) {
        throw tooBig(path);
    }
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(bytes.data() + done, size - done);
        if (n < 0)
            throw openFailure(path, file.errorString());
        if (n == 0)
            break;  // the file shrank while it was read
        done += n;
    }
    bytes.resize(static_cast<std::size_t>(done));
    if (!file.atEnd()) {
        const QByteArray rest = file.readAll();
        bytes.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    }
    return bytes;
}

QString readUtf8File(const std::string& nativePath, const QString& what)
{
    // Read a piece at a time and decoded straight into the text, so the
    // file's bytes never take memory of their own.
    const QString path = displayPath(nativePath);
    QFile file(path);
    openForReading(path, file);
    QString text;
    try {
        // A UTF-8 byte gives at most one UTF-16 unit.
        text.resize(file.size() + 4);
    } catch (const std::bad_alloc&) {
        throw tooBig(path);
    }
    qsizetype written = 0;
    static char piece[1 << 16];
    std::size_t carried = 0;
    bool atStart = true;
    for (;;) {
        const qint64 n = file.read(piece + carried, qint64(sizeof piece - carried));
        if (n < 0)
            throw openFailure(path, file.errorString());
        const std::size_t have = carried + std::size_t(n);
        const std::size_t whole = n == 0 ? have : wholeSequences(piece, have);
        if (written + qsizetype(whole) > text.size()) {  // the file grew while it was read
            try {
                text.resize(2 * (written + qsizetype(whole)));
            } catch (const std::bad_alloc&) {
                throw tooBig(path);
            }
        }
        // Each piece on its own: a byte-order mark is dropped only at the
        // start of the file, and a text that ends inside a character is
        // an error.
        QStringDecoder decoder(QStringConverter::Utf8,
                               atStart ? QStringConverter::Flag::Stateless
                                       : QStringConverter::Flag::Stateless |
                                       QStringConverter::Flag::ConvertInitialBom);
        QChar* const begin = text.data() + written;
        written += decoder.appendToBuffer(begin, QByteArrayView(piece, qsizetype(whole))) - begin;
        if (decoder.hasError()) {
            // Read it again whole, to say where the bad byte is.
            (void)decodeUtf8(readWholeFile(nativePath), what);
            throw Failure{NotUtf8, QStringLiteral("%1: not UTF-8 text").arg(what)};
        }
        atStart = atStart && whole == 0;
        std::memmove(piece, piece + whole, have - whole);
        carried = have - whole;
        if (n == 0)
            break;
    }
    text.resize(written);
    return text;
}

std::string readStandardInput()
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            return bytes;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Failure{CannotOpen,
                          QStringLiteral("Cannot read standard input. %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)))};
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

QString decodeUtf8(std::string_view bytes, const QString& what)
{
    // The decoder drops a byte-order mark at the start and marks any byte
    // that is not UTF-8 (overlong forms and encoded surrogates included);
    // stateless, a text that ends inside a character is an error too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decoder.hasError())
        return text;

    // Where the first bad byte is, for the message.
    const std::size_t bad = firstBadUtf8Byte(bytes);
    std::size_t lineStart = 0;
    int line = 1;
    for (std::size_t i = 0; i < bad; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    const QString head = QString::fromUtf8(bytes.data() + lineStart, qsizetype(bad - lineStart));
    if (bad >= bytes.size())
        throw Failure{
            NotUtf8,
            QStringLiteral("%1: not UTF-8 text: line %2 ends inside a character").arg(what).arg(line)};
    throw Failure{NotUtf8,
                  QStringLiteral("%1: not UTF-8 text: line %2, column %3 (byte 0x%4)")
                      .arg(what)
                      .arg(line)
                      .arg(head.toUcs4().size() + 1)
                      .arg(static_cast<unsigned char>(bytes[bad]), 2, 16, QLatin1Char('0'))};
}

void writeStandardOutput(std::string_view bytes)
{
    if (!writeAll(STDOUT_FILENO, bytes))
        throw Failure{CannotWrite,
                      QStringLiteral("Cannot write to standard output. %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)))};
}

void replaceFile(const std::string& nativePath, std::string_view bytes)
{
    // As the save command: a folder or a file that counts as read-only is
    // refused; a writable file in a folder that takes no new file is
    // written in place.
    const QString path = displayPath(nativePath);
    struct stat st { };
    if (::stat(nativePath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw Failure{CannotWrite, errorBoxText(cannotCreate(path, QStringLiteral("It is a folder")))};
        if (safefile::isReadOnly(nativePath, st))
            throw Failure{CannotWrite,
                          errorBoxText(cannotCreate(path, QStringLiteral("The file is read-only")))};
    }
    try {
        safefile::replace(nativePath, bytes, true);
    } catch (const safefile::Failure& f) {
        const QString why = QString::fromLocal8Bit(f.what());
        if (f.stage == safefile::Failure::Stage::Create)
            throw Failure{CannotWrite, errorBoxText(cannotCreate(path, why))};
        throw Failure{CannotWrite,
                      errorBoxText(QStringLiteral("Write error on file \"%1\". %2").arg(path, why))};
    }
}

void printError(const QString& line)
{
    const QByteArray utf8 = (line + QLatin1Char('\n')).toUtf8();
    writeAll(STDERR_FILENO, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

}  // namespace cli
