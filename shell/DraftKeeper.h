// The drafts' work for the main window's form: when to keep it (at most 2 s
// after a change, however long the typing, and at every command and end),
// what to keep (the fields, the explanation, the preview's text and whether
// it shows, and the file the form repeats, so that the pruning can take such
// a draft first), restoring a kept form, the menu of the last sessions'
// drafts, and the warning a close gives when the form could not be kept.
//
// The main window owns one and tells it what its commands did (a readme
// opened, a readme created); everything else it learns from the form's own
// change signals.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace drafts {
class Writer;
struct Draft;
}  // namespace drafts

class PreviewWindow;
class QLineEdit;
class QMenu;
class QWidget;
class TextBox;

class DraftKeeper : public QObject {
    Q_OBJECT

public:
    // The form whose drafts are kept: the nine fields, the explanation box,
    // the preview window and the window they are in, and how the keyboard
    // goes back to the explanation box once a draft is restored.
    struct Form {
        std::array<QLineEdit*, 9> fields{};
        TextBox* explanation = nullptr;
        QPointer<PreviewWindow> preview;
        QWidget* window = nullptr;
        std::function<void()> keyboardBack;
    };

    // Keeps drafts from the start, in the drafts' folder for this program.
    DraftKeeper(Form form, QObject* parent);
    ~DraftKeeper() override;

    // Starts watching the form for changes. Called once the remembered
    // values are filled in: a form nobody has touched is not worth a draft.
    void watch();

    // Writes the form as this session's draft when it has changed since the
    // last draft; with force, also when it has not. The form is read here and
    // written on the drafts' own thread; with wait, the call returns once it
    // is written. Never fails, never shows anything.
    void keep(bool force = false, bool wait = true);

    // The form now holds the readme at nativePath, as it was opened.
    void openedFrom(const std::string& nativePath);
    // The preview now holds what create composed from the form.
    void created();

    // Keeps the form as a draft, then puts the draft in the file at path
    // back: fields, explanation, preview text, and the preview window when
    // it was shown. A file that no longer reads as a draft changes nothing.
    void restore(const std::string& path);

    // Lists the last sessions' drafts in menu, newest first; the menu is
    // disabled when there is none. Runs as the File menu opens.
    void fillMenu(QMenu* menu);
    // How many drafts of other sessions the menu would list.
    int waitingDrafts() const;
    // True when the form holds something and its last draft was written.
    bool formKept() const;

    // Drafts off (no timer, no file) or on; on from the start.
    void setEnabled(bool on);
    // How long after a change the form is kept at most (2000 ms).
    void setDelay(int ms) { draftTimer_.setInterval(ms); }
    // This session's draft file.
    std::string path() const;

    // The text of the close's warning when the form needed a draft and the
    // last one could not be written; nothing when the form is kept (or
    // needs no draft).
    std::optional<QString> unkeptWarning() const;

private:
    void changed();
    // What the draft's thread runs to make the draft of the form as it is now.
    std::function<drafts::Draft()> job();
    // No field, explanation or preview text: nothing that needs a draft.
    bool formIsEmpty() const;

    Form form_;
    std::unique_ptr<drafts::Writer> drafts_;
    QTimer draftTimer_;
    bool draftDirty_ = false;
    // The boxes' texts as the last draft took them; reset by any change.
    std::optional<QString> explanationTaken_, previewTaken_;
    // What the form repeats, so that its draft can go first when the drafts
    // are pruned: the file its fields and explanation were opened from, or
    // composed into and saved as, while unchanged since (empty: saved
    // nowhere); the file the preview's text was saved as, while unchanged
    // since; and whether the preview is the last create's, unedited.
    std::string formFile_, previewFile_;
    bool previewFromForm_ = false;
};
