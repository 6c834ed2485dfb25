// The preview window: the readme text last composed by the create command, as
// the author has edited it since, and its save command. Its close box only
// hides it; the main window releases it when the program ends.
#pragma once

#include "TForm.h"

class QAction;
class QPushButton;
class TMemo;

class TForm2 : public TForm {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    TMemo* Memo1;          // the preview box
    QPushButton* BitBtn1;  // "保存"
    QAction* saveShortcut; // Ctrl+S, the same command as BitBtn1

    // Saves the preview text, byte for byte, to a file chosen in the save dialog.
    void BitBtn1Click(QObject* Sender);
};

// The preview window, set when it is created.
extern TForm2* Form2;
