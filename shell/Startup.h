// The program's start-up and its last clean-up, shared by the program entry
// and the start-up benchmark so both start the program the same way.
#pragma once

// Sets the application title and the fonts, creates the main window (placed
// and filled with the remembered values as it is created) and the hidden
// preview window, and shows the main window. Needs the QApplication.
void startBunzora();

// Destroys the windows that still exist, once the event loop has ended.
void destroyBunzoraWindows();
