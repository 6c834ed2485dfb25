// The program's start-up, shared by the program entry,
// the window tests and the start-up benchmark so all start the program the
// same way.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class MainWindow;

// What the command line asks for. Qt's own options (-style, -platform, ...)
// are taken out by QApplication before the rest is read here.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString file;            // Run: the file to open once the main window shows, if any, as a full path
    std::string nativeFile;  // the same as the system's bytes, which need not be UTF-8
    QString message;         // Help, Version: the text to print; Error: what is wrong
};

// Reads the arguments (the program's name first): --help / -h, --version / -v,
// and at most one file name ("--" ends the options). rawArguments, when
// given, are the same arguments as the system's bytes (argv): Qt decodes a
// name that is not UTF-8 into another name, so the file is taken from them.
CommandLine parseCommandLine(const QStringList& arguments, const std::vector<std::string>& rawArguments = {});

// Creates the main window (placed and filled with the remembered values as it
// is created), which creates its hidden preview window; files dropped on either
// run the main window's open command, and an .exe or a .dll its fill from an
// executable.
std::unique_ptr<MainWindow> createBunzoraWindows();

// Sets the application title and the fonts, creates the windows and shows the
// main window; Qt's translations for the system's language follow once the
// window is painted. SIGTERM and SIGHUP end the program as the end of the
// desktop session does, keeping the draft. With a file, the open command runs
// on it once the event loop has started, as File > Open would after its
// dialog. Needs the QApplication. The caller owns the
// main window and destroys it (and with it the preview window) once the event
// loop has ended.
[[nodiscard]] std::unique_ptr<MainWindow> startBunzora(const QString& fileToOpen = {});
// The same with the file as the system's bytes (CommandLine::nativeFile).
[[nodiscard]] std::unique_ptr<MainWindow> startBunzora(const std::string& nativeFileToOpen);
