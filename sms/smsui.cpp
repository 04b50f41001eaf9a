#include "sms/smsui.h"

#include "app/mainform.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "core/strings.h"
#include "widgets/imagebutton.h"

namespace smsui {

TImageButton* LeftButton(QWidget* parent, const char* name, unsigned caption, int row) {
    auto* b = new TImageButton(parent, name);
    b->setText(GetString(caption));
    b->setGeometry(10, 14 + row * 40, 100, 32);
    return b;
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
    w->hide();
    w->show();
    w->raise();
}

bool Offers(const char* window, const char* signature) {
    QWidget* w = windows::Find(window);
    return w && w->metaObject()->indexOfMethod(signature) >= 0;
}

}  // namespace smsui
