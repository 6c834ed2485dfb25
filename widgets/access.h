// What a screen reader is told about the windows' controls: a field's name
// after its label panel (and the panel as its label), and a short message
// read out to someone who does not see a window change.
#pragma once

#include <functional>

#include <QString>
#include <QStringView>

class QLabel;
class QMenuBar;
class QWidget;

namespace widgets {

// A label panel's caption as a person would say it: without the brackets,
// the colon and the padding around it ("【 ソフト名 】" -> "ソフト名").
QString spokenName(QStringView caption);

// Names field after its label panel and makes the panel its label, so a
// screen reader reads "ソフト名" with the field (labelled-by relation).
void nameAfterPanel(QWidget* field, QLabel* panel);

// Draws a focus ring just inside button while it holds the focus, in the
// button's text colour: whole even where a neighbour overlaps the button's
// edge, and as far from the face in contrast as its caption is, in a light
// theme or a dark one.
void drawFocusRingInside(QWidget* button);

// Draws a ring along a one-line field's edge while it holds the focus: the
// style's frame changes too little with the focus to be seen. In the
// highlight colour where it stands out at 3:1, else in the field's text
// colour.
void drawFieldFocusRing(QWidget* field);

// A menu bar that shows the item the keyboard is on (after Alt, or F10, and
// the arrow keys) with a frame in the focus colour, where the style draws
// the item highlighted only while its menu is open.
QMenuBar* keyboardMenuBar(QWidget* parent);

// Tells a screen reader what just happened, without moving the focus: a
// notice in window, unseen and out of the Tab order, whose accessible name is
// text, shows for a few seconds. A screen reader on Linux reads a
// notification as it shows; on Windows the notice also raises the system's
// notification event with the text.
void announce(QWidget* window, const QString& text);

// Whether a screen reader (or another assistive technology) listens to the
// program's accessible events.
bool screenReaderListening();

// Announces text as the program's last word while a screen reader listens,
// then runs then: once the screen reader has fetched the words (it asks the
// program for them after it hears of the notice, which it cannot once the
// program has ended), or after four seconds at most. The application takes
// no keys, clicks or drops meanwhile.
void announceLastWord(QWidget* window, const QString& text, std::function<void()> then);

}  // namespace widgets
