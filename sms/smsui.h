// Pieces the SMS windows share: the four box buttons on their left, the
// title they put into the main window, the selection's box texts.
#pragma once

#include <QString>
#include <QWidget>

class TImageButton;

namespace smsui {
// Makes one of the left buttons (btnReceiveBox, btnSendBox, btnDraftBox,
// btnWriteSms) with its caption, at its place in the column.
TImageButton* LeftButton(QWidget* parent, const char* name, unsigned caption, int row);
// Where the windows of the message pages begin right of the column.
inline constexpr int kContentLeft = 120;
// The four left buttons of a message window: the boxes hide the window and
// press the list's own box button, the write button opens the editor.
struct LeftColumn {
    TImageButton* receive;
    TImageButton* send;
    TImageButton* drafts;
    TImageButton* write;
};
LeftColumn MakeLeftColumn(QWidget* window);
// The summary after a delete or move over several messages.
void ShowRunSummary(QWidget* owner, bool move, int total, int succeeded, int failed);
// The main window's title while an SMS window shows, and back.
QString MainTitle();
void SetMainTitle(const QString& title);
// Clears the new-message indication of the main window.
void ClearNewSms();
// The hidden list or reader is replaced by the named window.
void ShowWindow(const char* name);
// True when a window of that name offers the method (by signature).
bool Offers(const char* window, const char* signature);
}  // namespace smsui
