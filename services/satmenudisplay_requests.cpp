// The SIM's requests to the user: texts to show or confirm, the notice while
// it sends a message, and text requests.
#include <QApplication>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "core/bl.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/timer.h"
#include "services/getinput.h"
#include "services/satmenudisplayform.h"
#include "widgets/imagebutton.h"

namespace {
QString field(const char* text, std::size_t size) { return codepage::ToQString(text, size); }

void enableMain(bool on) {
    if (TMainform* m = MainForm()) m->setEnabled(on);
}
}  // namespace

// Safe to call at any time: it does nothing unless a notice is up, and it gives the main window
// back its input.
void TSatMenuDisplayForm::closeNotice() {
    if (!noticeShown_) return;
    notice_.reset();
    noticeShown_ = false;
    enableMain(true);
}

void TSatMenuDisplayForm::StkDisplayText(const _VELK_STK_RECORD& r) {
    closeNotice();
    const QString text = field(r.text, sizeof r.text);
    // Kind 2 asks for confirmation: result 1 confirms to the toolkit, and any other answer steps
    // back as Back does. Kind 1 only shows the text.
    if (r.displayKind == 2) {
        TMessageBoxForm box(this, 5, QStringLiteral("MSG_BUTTON_DOUBLE"));
        box.SetText(text);
        if (box.exec() == 1) {
            BL_StkConfirmDisplayText();
            ActionDisable();
        } else {
            SatMenuDisplay_BackButtonClick();
        }
    } else if (r.displayKind == 1) {
        TMessageBoxForm box(this, 1, QStringLiteral("MSG_BUTTON_SINGLE"));
        box.SetText(text);
        box.exec();
    }
    ActionEnable();
}

void TSatMenuDisplayForm::StkDisplaySmsState(const _VELK_STK_RECORD& r) {
    closeNotice();
    const QString text = field(r.text, sizeof r.text);
    if (!text.isEmpty()) {
        // Modeless and without an OK button; the SMSSending timer closes it.
        notice_ = std::make_unique<TMessageBoxForm>(this, 1, QStringLiteral("MSG_BUTTON_SINGLE"));
        notice_->SetText(text);
        notice_->OkButton->hide();
        noticeShown_ = true;
        SMSSending->SetEnabled(true);
        notice_->show();
        enableMain(false);
        ActionDisable();
        return;
    }
    // Without text, the controls are locked for the timer at the main menu and unlocked at once
    // inside a submenu.
    setEnabled(true);
    ActionDisable();
    if (level_ == 1) ActionEnable();
}

void TSatMenuDisplayForm::SMSSendingTimer() {
    closeNotice();
    enableMain(true);
    SMSSending->SetEnabled(false);
}

void TSatMenuDisplayForm::StkDisplayInputTextForm(const _VELK_STK_RECORD& r) {
    inputKind_ = r.inputKind;
    TgetInput input(this, r.inputKind, r.minLength, r.maxLength, field(r.prompt, sizeof r.prompt));
    // Shown again as long as the answer was too short.
    do {
        input.Run();
    } while (input.Result() == -1);
    ActionDisable();
}
