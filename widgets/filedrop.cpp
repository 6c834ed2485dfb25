/*
 * One application-wide event filter, installed on first registration, checks drag events for the
 * registered windows: acceptFileDrops adds a window and its open callback, and the filter accepts
 * drags whose first local file firstDroppedFile finds, queueing the callback on drop.
 */
#include "widgets/filedrop.h"
#include "platform/nativepath.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <vector>

namespace widgets {
namespace {

class FileDropFilter : public QObject {
public:
    struct Target {
        QPointer<QWidget> window;
        std::function<void(const std::string&)> open;
    };

    static FileDropFilter& instance()
    {
        // Created and installed on the first call only; later calls return the same filter.
        static FileDropFilter* filter = [] {
            auto* f = new FileDropFilter;
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

    void add(QWidget* window, std::function<void(const std::string&)> open)
    {
        // Drops entries of destroyed windows (null QPointer) and any earlier entry for this
        // window, so the last open counts.
        std::erase_if(targets_,
                      [window](const Target& t) { return t.window.isNull() || t.window == window; });
        targets_.push_back({window, std::move(open)});
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        if (!receiver->isWidgetType())
            return false;
        // Any child control maps to its top-level window, so a drop on a text box still finds the
        // registration.
        const Target* target = targetOf(static_cast<QWidget*>(receiver)->window());
        if (!target)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const std::string file = firstDroppedFile(drop->mimeData());
        if (file.empty())
            return false;  // text and the like: the control under the pointer decides
        // With a modal window up, the drag is refused and swallowed so no control beneath takes
        // it.
        if (QApplication::activeModalWidget()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) {
            // The callback is copied into the lambda, so it still runs if the window re-registers
            // before the queued call.
            QMetaObject::invokeMethod(
                this, [open = target->open, file] { open(file); }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    const Target* targetOf(QWidget* window) const
    {
        for (const Target& t : targets_)
            if (t.window == window)
                return &t;
        return nullptr;
    }

    std::vector<Target> targets_;
};

}  // namespace

std::string firstDroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (std::string path = platform::nativePathOfUrl(url); !path.empty())
            return path;
    }
    return {};
}

void acceptFileDrops(QWidget* window, std::function<void(const std::string&)> open)
{
    window->setAcceptDrops(true);
    FileDropFilter::instance().add(window, std::move(open));
}

}  // namespace widgets
