// The wait window shown over a dialog while the card searches for networks
// or registers: a small borderless, application-modal box with a turning
// indicator and a text. Callable from any thread; the window itself lives on
// the interface thread (a call from a worker waits until it is shown or gone).
#pragma once

#include <QString>

class QWidget;

// mode 1: searching, 2: registering (the indicator's colour); one window at
// a time: a second call replaces the text of the first.
void ShowStatusWindow(int mode, const QString& text, QWidget* parent);
void CloseStatusWindow();

namespace pendra {
// The window while it is shown, else null (tests and screenshots).
QWidget* StatusWindow();
// How many times it was shown since the program started (tests).
int TimesShown();
}  // namespace pendra
