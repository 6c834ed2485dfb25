// The preview window: the readme text last composed by the create command, as
// the author has edited it since, and its save command. Its close box only
// hides it; the main window, which creates and owns it, releases it when the
// program ends.
//
//   object name   member        role
//   Form2         (the window)  the preview window
//   Memo1         previewBox    the composed readme text, editable
//   BitBtn1       saveButton    saves the text (saveReadme)
//   saveShortcut  saveShortcut  Ctrl+S, the same command
#pragma once

#include "widgets/basewindow.h"

#include <string>

class QAction;
class QPushButton;
class TextBox;

class PreviewWindow : public BaseWindow {
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    // The window's title, in the language of the rest of the program.
    static inline const QString kTitle = QStringLiteral("プレビュー");

    TextBox* previewBox;
    QPushButton* saveButton;
    QAction* saveShortcut;

    // Shows text the create command composed, beside the window `beside`,
    // with the title set afresh and nothing unsaved. Edits the author made
    // here since the last create are not lost: the new text replaces them as
    // one edit the undo takes back. The window shows without taking the
    // keyboard; the caller gives it back where it belongs.
    void present(const std::string& text, const QWidget* beside);

    // Puts back a text kept in a draft. It may hold the author's edits, so
    // the next present() replaces it as an edit the undo takes back.
    void restore(const std::string& text);

    // Shows the window at its place: to the right of `beside`, tops aligned,
    // brought to the front without taking the keyboard.
    void showBeside(const QWidget* beside);

    // Saves the preview text, byte for byte, to a file chosen in the save dialog.
    void saveReadme();

signals:
    // A save wrote the preview text to its file.
    void saved(const QString& path);
};
