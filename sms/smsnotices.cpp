#include "sms/smsnotices.h"

#include "app/messagebox.h"
#include "core/payloads.h"
#include "core/strings.h"
#include "platform/codepage.h"

QString DeliveryReportText(const SmsReportRecord& report) {
    const QString number = codepage::ToQString(report.number, sizeof report.number);
    const QString time = codepage::ToQString(report.time, sizeof report.time);
    return GetString(report.status == 0 ? 2054 : 2055) + number + QStringLiteral("\r\n") + time;
}

QString Class0Text(const SmsClass0Record& record) {
    return codepage::ToQString(record.sender, sizeof record.sender) + QStringLiteral(":\r\n") +
           codepage::ToQString(record.text, sizeof record.text) + QStringLiteral("\r\n");
}

QPointer<TMessageBoxForm> ShowDeliveryReport(QWidget* owner, const SmsReportRecord& report) {
    auto* box = new TMessageBoxForm(owner, 1, QStringLiteral("MSG_NONE_MODAL"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->SetText(DeliveryReportText(report));
    // Brought to the front as it appears, but a normal window after that, so
    // it does not cover later work. (Toggling the stay-on-top flag instead
    // would hide and show the window a second time.)
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}
