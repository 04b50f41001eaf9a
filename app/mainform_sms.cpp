// The main window's part in messages: a new message (keep it, refresh the
// list or the counts, the indication), delivery reports, class-0 messages
// shown one box after another, and the notice windows of both kinds.
#include <QMetaObject>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "core/messages.h"
#include "core/payloads.h"
#include "platform/codepage.h"
#include "sms/domain/sms_record.h"
#include "sms/newmsgform.h"
#include "sms/smsnotices.h"

namespace {

bool hasMethod(QWidget* w, const char* signature) {
    return w && w->metaObject()->indexOfMethod(signature) >= 0;
}

// True when the list window shows this folder of this store.
bool listShows(QWidget* list, int folder, int storage) {
    if (!hasMethod(list, "ShowsBox(int,int)")) return false;
    bool shows = false;
    QMetaObject::invokeMethod(list, "ShowsBox", Qt::DirectConnection, Q_RETURN_ARG(bool, shows), Q_ARG(int, folder),
                              Q_ARG(int, storage));
    return shows;
}

void invoke(QWidget* w, const char* method) {
    if (hasMethod(w, (QByteArray(method) + "()").constData())) QMetaObject::invokeMethod(w, method, Qt::DirectConnection);
}

}  // namespace

void TMainform::connectSmsHooks() {
    TStatusDisplay::Host& host = status_->host;
    host.makeNotice = [](int kind, const QString& number) -> QDialog* { return new TNewMsgForm(kind, number); };
    host.setNoticeNumber = [](QDialog* notice, const QString& number) {
        if (auto* n = qobject_cast<TNewMsgForm*>(notice)) n->SetNumber(number);
    };
    host.onNewSmsClick = [this] { NewSmsIconClick(); };
}

void TMainform::smsNewMessage(SmsRecord* record) {
    // Kept as the latest new message until the indication is cleared,
    // replaced, or the window closes.
    newSms_.reset(record);
    if (!newSms_) return;
    QWidget* list = windows::Find("TFrmSmsList");
    if (listShows(list, newSms_->folder, newSms_->storage))
        invoke(list, "ReloadList");  // refreshes the counts too
    else
        invoke(windows::Find("TFrmSmsMain"), "RefreshCounts");
    if (status_) status_->ShowNewSms(codepage::ToQString(newSms_->number, sizeof newSms_->number));
}

void TMainform::NewSmsIconClick() {
    Mainpanel->show();
    if (newSms_) {
        QWidget* list = windows::Find("TFrmSmsList");
        if (hasMethod(list, "ShowBox(int,int)"))
            QMetaObject::invokeMethod(list, "ShowBox", Qt::DirectConnection, Q_ARG(int, newSms_->folder),
                                      Q_ARG(int, newSms_->storage));
    }
    if (status_) status_->ClearNewSms();
}

void TMainform::smsReportMessage(std::unique_ptr<SmsReportRecord> report) {
    if (!report) return;
    // The SMS main window owns the report's box; without it the box is ours.
    if (!forward("TFrmSmsMain", UM_SMS_REPORT, reinterpret_cast<WPARAM>(report.get()), 0))
        ShowDeliveryReport(this, *report);
}

void TMainform::smsClass0Message(std::unique_ptr<SmsClass0Record> record) {
    if (!record) return;
    class0_.push_back(Class0Text(*record));
    record.reset();
    // A box is up: the loop below that shows it shows this one next.
    if (class0Showing_) return;
    class0Showing_ = true;
    QPointer<TMainform> self(this);
    while (self && !class0_.empty()) {
        // On the heap: the window may go while the box waits, taking its children.
        QPointer<TMessageBoxForm> box = new TMessageBoxForm(this, 1, QStringLiteral("MSG_BUTTON_SINGLE"));
        box->SetText(class0_.front());
        class0_.pop_front();
        box->exec();
        delete box.data();
    }
    if (self) class0Showing_ = false;
}
