#include "shell/DraftKeeper.h"

#include "bridge/sjisqt.h"
#include "core/document.h"
#include "drafts/draft.h"
#include "platform/nativepath.h"
#include "platform/system.h"
#include "preview/PreviewWindow.h"
#include "widgets/access.h"
#include "widgets/errors.h"
#include "widgets/textbox.h"
#include "widgets/textfit.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>

#include <algorithm>
#include <ctime>

namespace {

// A change is kept as a draft at most this long after it is made, however
// long the typing goes on.
constexpr int kDraftDelayMs = 2000;

// This window's draft file: the session's start time and the process id.
// The store takes a further number when that name is taken (a restored form,
// a further main window in the same process, another program in another
// process-id namespace).
std::string newSessionFileName()
{
    return drafts::sessionFileName(static_cast<std::int64_t>(std::time(nullptr)), platform::processId());
}

// What a draft holds, in a few words: its software name, or else the first
// words of its explanation, or else of its first field that is filled in.
QString draftGist(const drafts::Draft& d)
{
    constexpr qsizetype kMostCharacters = 20;
    const auto firstLine = [](const std::string& bytes) {
        for (const QString& line : bridge::sjisqt::decode(bytes).split(QStringLiteral("\r\n"))) {
            const QString words = line.simplified();
            if (!words.isEmpty())
                return words;
        }
        return QString();
    };
    QString gist = firstLine(d.fields[0]);
    if (gist.isEmpty())
        gist = firstLine(d.explanation);
    for (const std::string& field : d.fields)
        if (gist.isEmpty())
            gist = firstLine(field);
    if (gist.isEmpty())
        return QStringLiteral("（空）");
    if (gist.size() > kMostCharacters)
        gist = gist.left(kMostCharacters) + u'…';
    return gist;
}

// A draft as it is listed and told: its time and what it holds.
QString draftTitle(const drafts::Draft& d)
{
    const QString time =
        QDateTime::fromSecsSinceEpoch(d.savedAt).toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    return QStringLiteral("%1  %2").arg(time, draftGist(d));
}

// A draft's menu label: its title, with an access key.
QString draftLabel(int number, const drafts::Draft& d)
{
    QString title = draftTitle(d);
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(number).arg(title);
}

// Why no draft could be written in folder, as far as the folder tells: a file
// where it or a folder above it should be, a folder of another user's or one
// that takes no file; else the disk is full or the system refused.
QString draftFolderTrouble(const std::string& folder)
{
    QString path = platform::fromNativePath(folder);
    for (;;) {
        const QFileInfo info(path);
        if (info.exists()) {
            if (!info.isDir())
                return QStringLiteral("A file is where the folder \"%1\" should be")
                    .arg(QDir::toNativeSeparators(path));
            if (platform::belongsToAnotherUser(path))
                return QStringLiteral("The folder \"%1\" belongs to another user")
                    .arg(QDir::toNativeSeparators(path));
            if (!info.isWritable())
                return QStringLiteral("Access is denied");
            break;
        }
        const QString parent = QFileInfo(path).path();
        if (parent == path || parent.isEmpty())
            break;
        path = parent;
    }
    return QStringLiteral("The disk may be full, or the system refused the file");
}

}  // namespace

DraftKeeper::DraftKeeper(Form form, QObject* parent) : QObject(parent), form_(std::move(form))
{
    draftTimer_.setSingleShot(true);
    draftTimer_.setInterval(kDraftDelayMs);
    connect(&draftTimer_, &QTimer::timeout, this, [this] { keep(false, false); });
    setEnabled(true);
}

DraftKeeper::~DraftKeeper() = default;

void DraftKeeper::openedFrom(const std::string& nativePath)
{
    formFile_ = nativePath;
    keep(true, false);
}

void DraftKeeper::created()
{
    previewFromForm_ = true;
    keep(true, false);
}

std::optional<QString> DraftKeeper::unkeptWarning() const
{
    if (!drafts_ || !drafts_->lastFailed() || formIsEmpty())
        return std::nullopt;
    if (drafts_->lastFailure() == drafts::Store::Failure::TooBig)
        return QStringLiteral("Cannot keep the form as a draft: it is larger than the %1 MiB a draft holds. "
                              "What is typed is kept nowhere: copy it elsewhere, or close again to end the "
                              "program without it")
            .arg(drafts::kMaxFileBytes >> 20);
    const std::string& folder = drafts_->store().folder();
    return QStringLiteral("Cannot keep the form as a draft in the folder \"%1\". %2. "
                          "What is typed is kept nowhere: copy it elsewhere, or close "
                          "again to end the program without it")
        .arg(QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder))),
             draftFolderTrouble(folder));
}

void DraftKeeper::watch()
{
    // Connected after the remembered values were loaded: a form nobody has
    // touched is not worth a draft. The first change since the last draft
    // starts the timer and later ones leave it running, so a draft follows
    // a change within the delay even while typing goes on; the form is read
    // when it fires.
    const auto formChanged = [this] {
        formFile_.clear();
        previewFromForm_ = false;
        changed();
    };
    for (QLineEdit* edit : form_.fields)
        connect(edit, &QLineEdit::textChanged, this, formChanged);
    connect(form_.explanation, &QPlainTextEdit::textChanged, this, [this, formChanged] {
        explanationTaken_.reset();
        formChanged();
    });
    connect(form_.preview->previewBox, &QPlainTextEdit::textChanged, this, [this] {
        previewTaken_.reset();
        previewFile_.clear();
        previewFromForm_ = false;
        changed();
    });
    connect(form_.preview, &PreviewWindow::saved, this, [this](const QString& path) {
        previewFile_ = platform::nativePath(path);
        if (previewFromForm_)
            formFile_ = previewFile_;
        keep(true, false);
    });
    // The end of the desktop session: kept before the session manager's quit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { keep(); });
}

void DraftKeeper::changed()
{
    if (!drafts_)
        return;
    draftDirty_ = true;
    if (!draftTimer_.isActive())
        draftTimer_.start();
}

std::function<drafts::Draft()> DraftKeeper::job()
{
    // Only the texts are taken here, in the window's time: the strings share
    // the fields' characters, and a box's text is copied once after each
    // change to it (about 15 ms for 10 MB) and shared after that. The
    // encoding, the longest part for a large text, runs on the writer's
    // thread.
    std::array<QString, 9> fields;
    for (std::size_t i = 0; i < form_.fields.size(); ++i)
        fields[i] = form_.fields[i]->text();
    if (!explanationTaken_)
        explanationTaken_ = form_.explanation->rawText();
    QString explanation = *explanationTaken_;
    QString preview;
    bool previewShown = false;
    if (form_.preview) {
        if (!previewTaken_)
            previewTaken_ = form_.preview->previewBox->rawText();
        preview = *previewTaken_;
        previewShown = form_.preview->isVisible();
    }
    const auto savedAt = static_cast<std::int64_t>(std::time(nullptr));
    // The form only repeats a saved file when its fields and explanation are
    // that file's and the preview holds nothing else unsaved.
    std::string savedFile;
    if (!formFile_.empty() && (preview.isEmpty() || previewFile_ == formFile_))
        savedFile = formFile_;
    return [fields = std::move(fields), explanation = std::move(explanation), preview = std::move(preview),
            previewShown, savedAt, savedFile = std::move(savedFile)] {
        drafts::Draft d;
        d.savedAt = savedAt;
        for (std::size_t i = 0; i < fields.size(); ++i)
            d.fields[i] = bridge::sjisqt::encode(fields[i]);
        d.explanation = TextBox::bytesOf(explanation);
        d.preview = TextBox::bytesOf(preview);
        d.previewShown = previewShown;
        d.savedFile = savedFile;
        return d;
    };
}

bool DraftKeeper::formIsEmpty() const
{
    for (const QLineEdit* edit : form_.fields)
        if (!edit->text().isEmpty())
            return false;
    return form_.explanation->document()->isEmpty() &&
        (!form_.preview || form_.preview->previewBox->document()->isEmpty());
}

void DraftKeeper::keep(bool force, bool wait)
{
    draftTimer_.stop();
    if (!drafts_)
        return;
    // A draft that could not be written stays due: the next change, command
    // or end of the program tries again.
    if (drafts_->lastFailed())
        draftDirty_ = true;
    if (draftDirty_ || force) {
        drafts_->submit(job());
        draftDirty_ = false;
    }
    // Waits for a write handed over earlier too.
    if (wait && !drafts_->wait())
        draftDirty_ = true;
}

void DraftKeeper::restore(const std::string& path)
{
    // Read before anything is written: the chosen file may be this session's.
    const std::optional<std::string> bytes = drafts::readFile(path);
    const std::optional<drafts::Draft> d = bytes ? drafts::parse(*bytes) : std::nullopt;
    if (!drafts_)
        return;
    if (!d) {
        // The menu reads only the start of a large draft: the rest may have
        // been damaged, or the file removed, since.
        widgets::reportError(QStringLiteral("The draft \"%1\" can no longer be read")
                                 .arg(QString::fromStdString(core::displayName(path))));
        return;
    }
    // The form as it was stays in the draft it is in now; the restored form
    // goes on in a draft of its own, so nothing is overwritten.
    keep();
    if (draftDirty_)
        return;  // the form could not be kept: it is not replaced
    const std::string folder = drafts_->store().folder();
    drafts_.reset();
    drafts_ = std::make_unique<drafts::Writer>(std::make_unique<drafts::Store>(folder, newSessionFileName()));
    for (std::size_t i = 0; i < form_.fields.size(); ++i)
        widgets::setFieldText(form_.fields[i], bridge::sjisqt::decode(d->fields[i]));
    form_.explanation->setTextBytes(d->explanation);
    form_.preview->restore(d->preview);
    if (d->previewShown)
        form_.preview->showBeside(form_.window);
    form_.keyboardBack();
    widgets::announce(form_.window, QStringLiteral("前回の内容を戻しました。%1。").arg(draftTitle(*d)));
    keep(true, false);
}

void DraftKeeper::fillMenu(QMenu* draftMenu)
{
    draftMenu->clear();
    const std::vector<drafts::Entry> entries =
        drafts_ ? drafts_->store().list() : std::vector<drafts::Entry>{};
    int number = 0;
    for (const drafts::Entry& e : entries) {
        QAction* item = draftMenu->addAction(draftLabel(++number, e.draft));
        const std::string path = e.path;
        connect(item, &QAction::triggered, this, widgets::handler([this, path] { restore(path); }));
    }
    draftMenu->menuAction()->setEnabled(!entries.empty());
}

int DraftKeeper::waitingDrafts() const
{
    if (!drafts_)
        return 0;
    // This session's own draft, once written, is no earlier session's.
    const std::vector<drafts::Entry> entries = drafts_->store().list();
    return int(std::count_if(entries.begin(), entries.end(),
                             [&](const drafts::Entry& e) { return e.path != drafts_->store().path(); }));
}

bool DraftKeeper::formKept() const
{
    return drafts_ && !drafts_->lastFailed() && !formIsEmpty();
}

void DraftKeeper::setEnabled(bool on)
{
    draftTimer_.stop();
    if (!on) {
        drafts_.reset();
    } else if (!drafts_) {
        drafts_ = std::make_unique<drafts::Writer>(std::make_unique<drafts::Store>(
            drafts::folderFor(platform::nativePath(platform::executablePath())), newSessionFileName()));
    }
}

std::string DraftKeeper::path() const
{
    return drafts_ ? drafts_->store().path() : std::string();
}
