// Texts and boxes of the messages that arrive without a window of their own:
// delivery reports and class-0 (flash) messages.
#pragma once

#include <QPointer>
#include <QString>

struct SmsReportRecord;
struct SmsClass0Record;
class QWidget;
class TMessageBoxForm;

// "Message delivered to " (status 0) or "... not delivered to ", then the
// number and the time on the next line. The time field may fill all its 24
// bytes without a terminator: it is read bounded by its field.
QString DeliveryReportText(const SmsReportRecord& report);
// The number, a colon and a line break, then the text and a line break.
QString Class0Text(const SmsClass0Record& record);
// Shows a report in a non-modal box that deletes itself when closed: on top
// while it is being shown, a normal window right after.
QPointer<TMessageBoxForm> ShowDeliveryReport(QWidget* owner, const SmsReportRecord& report);
