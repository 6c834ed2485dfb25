// The preview window: the readme text last composed by the create command, as
// the author has edited it since, and its save command. Its close box only
// hides it; the main window releases it when the program ends.
#pragma once

#include "basewindow.h"

class QAction;
class QPushButton;
class TextBox;

class PreviewWindow : public BaseWindow {
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    TextBox* previewBox;          // the preview box
    QPushButton* saveButton;  // "保存"
    QAction* saveShortcut; // Ctrl+S, the same command as saveButton

    // Saves the preview text, byte for byte, to a file chosen in the save dialog.
    void saveReadme();
};

// The preview window, set when it is created.
extern PreviewWindow* Form2;
