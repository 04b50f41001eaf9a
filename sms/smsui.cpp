/*
 * Builds the shared left column of the SMS windows and connects each button to a window that is
 * looked up by name when the button is clicked. The calling window is hidden only when that lookup
 * succeeds. The other helpers reach the main form, its status display and the window registry
 * through lookups that may come back null. Each one then does nothing, or returns an empty title.
 */
#include "sms/smsui.h"

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "core/strings.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace smsui {

TImageButton* LeftButton(QWidget* parent, const char* name, unsigned caption, int row) {
    // The first button of the column brings the rail behind the column.
    if (row == 0) new skin::NavRail(parent, kContentLeft - 2);
    auto* b = new TImageButton(parent, name);
    b->setText(GetString(caption));
    b->setGeometry(10, 14 + row * 40, 100, 32);
    return b;
}

LeftColumn MakeLeftColumn(QWidget* window) {
    LeftColumn c{LeftButton(window, "btnReceiveBox", 2001, 0), LeftButton(window, "btnSendBox", 2002, 1),
                 LeftButton(window, "btnDraftBox", 2003, 2), LeftButton(window, "btnWriteSms", 2004, 3)};
    // Pairs each box button with a TFrmSmsList member function, so that one loop connects all
    // three box buttons and the write button is handled apart.
    const struct {
        TImageButton* button;
        void (TFrmSmsList::*click)();
    } boxes[] = {{c.receive, &TFrmSmsList::btnReceiveBoxClick},
                 {c.send, &TFrmSmsList::btnSendBoxClick},
                 {c.drafts, &TFrmSmsList::btnDraftBoxClick}};
    for (const auto& b : boxes)
        QObject::connect(b.button, &QAbstractButton::clicked, window, [window, click = b.click] {
            auto* list = windows::Get<TFrmSmsList>("TFrmSmsList");
            if (!list) return;
            window->hide();
            (list->*click)();
        });
    QObject::connect(c.write, &QAbstractButton::clicked, window, [window] {
        if (auto* editor = windows::Get<TFrmSmsEdit>("TFrmSmsEdit")) {
            window->hide();
            editor->NewMessage();
        }
    });
    return c;
}

void ShowRunSummary(QWidget* owner, bool move, int total, int succeeded, int failed) {
    // For total 5, succeeded 4 and failed 1, this gives "label: 5, s1: 4, s2: 1". The first label
    // is string 2048 for a move and 2047 otherwise, and s1 and s2 are strings 1 and 2.
    ShowMessageBox(owner,
                   QStringLiteral("%1: %2, %3: %4, %5: %6")
                       .arg(GetString(move ? 2048 : 2047))
                       .arg(total)
                       .arg(GetString(1))
                       .arg(succeeded)
                       .arg(GetString(2))
                       .arg(failed),
                   1);
}

QString MainTitle() {
    TMainform* m = MainForm();
    return m ? m->GetMainTitle() : QString();
}

void SetMainTitle(const QString& title) {
    if (TMainform* m = MainForm()) m->SetMainTitle(title);
}

void ClearNewSms() {
    if (TMainform* m = MainForm())
        if (m->Status()) m->Status()->ClearNewSms();
}

void ShowWindow(const char* name) {
    QWidget* w = windows::Find(name);
    if (!w) return;
    // Hiding first makes show() take effect even when the window is already visible; raise() then
    // puts it above its siblings.
    w->hide();
    w->show();
    w->raise();
}

bool Offers(const char* window, const char* signature) {
    QWidget* w = windows::Find(window);
    // indexOfMethod expects a normalized signature such as "name(int)". A window not found in the
    // registry gives false.
    return w && w->metaObject()->indexOfMethod(signature) >= 0;
}

}  // namespace smsui
