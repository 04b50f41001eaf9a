// The editor's send and save: the recipients parsed and checked, each one
// sent in turn under a progress box with a copy of its text in the PC's sent
// box (or drafts box when it did not go), and the summary.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <cstring>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/windows.h"
#include "core/base.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/delay.h"
#include "sms/domain/bl_sms.h"
#include "sms/domain/sms_convert.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/progressbox.h"

namespace {
// Numbers allowed per send or save; ParseRecipients returns SMS_E_TOO_MANY when a further piece is
// found.
constexpr std::size_t kMostRecipients = 200;
constexpr std::size_t kMostNumberChars = 120;
// Pause in milliseconds after each recipient and after each failure message, giving the progress
// box time to be read.
constexpr int kWaitMs = 2000;

// Returns the separator's width at byte i: 1 for ";", 2 for the two-byte separator, 0 otherwise.
// The i + 1 < size test keeps a lone lead byte at the end from being paired with a byte past the
// array.
std::size_t separatorAt(const QByteArray& t, qsizetype i) {
    if (t[i] == ';') return 1;
    if (i + 1 < t.size() && static_cast<unsigned char>(t[i]) == 0xA3 && static_cast<unsigned char>(t[i + 1]) == 0xBB)
        return 2;
    return 0;
}

// A number must be non-empty, at most 120 bytes long, and made only of bytes found in the PC
// store's number-character set, searched within codepage::FieldLength of that set with 32 as the
// limit. A zero byte is always refused.
bool validNumber(const QByteArray& n) {
    if (n.isEmpty() || static_cast<std::size_t>(n.size()) > kMostNumberChars) return false;
    const char* allowed = BL_base() && BL_base()->set ? BL_base()->set->FieldSizes(STORAGE_PC).numberChars : "";
    const std::size_t allowedLen = codepage::FieldLength(allowed, 32);
    for (char c : n)
        if (c != ';' && (c == 0 || !std::memchr(allowed, c, allowedLen))) return false;
    return true;
}

// A copy of the text in the PC store: the sent box (status 3) or drafts (4).
std::uint16_t storeCopy(const QByteArray& body, const QByteArray& number, bool sent) {
    // The record is zeroed first, so every field not set below keeps its zero value in the stored
    // copy.
    SmsRecord r{};
    r.size = sizeof r;
    r.storage = STORAGE_PC;
    r.status = sent ? SMS_SENT : SMS_UNSENT;
    r.folder = sent ? FOLDER_SENT : FOLDER_DRAFTS;
    // The body is copied with at most SMS_BODY_CHARS characters kept; the number is passed
    // separately to BL_SaveSms, whose result (0 meaning stored) is returned.
    smsconv::CopyField(r.body, sizeof r.body, body.constData(), static_cast<std::size_t>(body.size()), SMS_BODY_CHARS);
    return BL_SaveSms(&r, number.constData());
}
}  // namespace

// Trims the text, then scans it piece by piece. For example, "123;;456 " becomes "123;;456", which
// yields "123" and "456"; the empty piece between the two separators is skipped.
std::uint16_t TFrmSmsEdit::ParseRecipients(const QByteArray& raw, std::vector<QByteArray>* numbers) {
    numbers->clear();
    const QByteArray text = raw.trimmed();
    qsizetype start = 0, i = 0;
    while (i < text.size()) {
        const std::size_t sep = separatorAt(text, i);
        if (sep == 0) {
            // Steps by the length codepage::CharLength reports for the character at i, so
            // separators are looked for only at character starts.
            i += static_cast<qsizetype>(codepage::CharLength(text.constData() + i, static_cast<std::size_t>(text.size() - i)));
            continue;
        }
        if (i > start) {
            // The check comes before the push, so exactly 200 pieces succeed and a 201st returns
            // SMS_E_TOO_MANY, leaving the first 200 in numbers.
            if (numbers->size() == kMostRecipients) return SMS_E_TOO_MANY;
            numbers->push_back(text.mid(start, i - start));
        }
        i += static_cast<qsizetype>(sep);
        start = i;
    }
    // The text after the last separator counts as a final piece, unless the text ended on a
    // separator.
    if (start < text.size()) {
        if (numbers->size() == kMostRecipients) return SMS_E_TOO_MANY;
        numbers->push_back(text.mid(start));
    }
    return 0;
}

// Checks run in order and stop at the first one that fails, after showing its box: the count, then
// (when sending) an empty recipient list and empty text, which is sent only if the user confirms,
// then each number in turn.
bool TFrmSmsEdit::recipients(std::vector<QByteArray>* numbers, bool sending) {
    const std::uint16_t parsed = ParseRecipients(codepage::FromQString(EdRecvPer->text()), numbers);
    if (parsed == SMS_E_TOO_MANY) {
        ShowMessageBox(this, QStringLiteral("%1: %2").arg(GetString(2038)).arg(kMostRecipients), 2);
        return false;
    }
    if (parsed != 0) {
        ShowMessageBox(this, GetString(2040), 2);
        return false;
    }
    if (sending) {
        if (numbers->empty()) {
            ShowMessageBox(this, GetString(2034), 2);
            EdRecvPer->setFocus();
            return false;
        }
        if (MeContent->toPlainText().isEmpty() && AskMessageBox(this, GetString(2051), 4) != 1) {
            MeContent->setFocus();
            return false;
        }
    }
    for (const QByteArray& n : *numbers) {
        if (validNumber(n)) continue;
        ShowMessageBox(this, QStringLiteral("%1:%2").arg(codepage::ToQString(n), GetString(2041)), 2);
        EdRecvPer->setFocus();
        return false;
    }
    return true;
}

bool TFrmSmsEdit::deleteHeldUnsent() {
    // Deletes the held record only in edit mode, only when it is an unsent record in the PC store,
    // and only once per held record; a failed delete leaves sourceDeleted_ clear, so a later call
    // tries again.
    if (mode_ != kEdit || sourceDeleted_ || !held_ || held_->status != SMS_UNSENT || held_->storage != STORAGE_PC)
        return false;
    if (BL_DeleteSms(held_.get()) != 0) return false;
    sourceDeleted_ = true;
    return true;
}

void TFrmSmsEdit::reloadList() {
    if (auto* list = windows::Get<TFrmSmsList>("TFrmSmsList")) list->ReloadList();
}

// Needs valid recipients and parts from the counter. Each recipient is sent in turn with the main
// window disabled, and gets a copy of the text stored as sent or as a draft. Cancelling stops
// before the next recipient. A summary box follows, then the editor closes.
void TFrmSmsEdit::btnSentClick() {
    std::vector<QByteArray> numbers;
    if (!recipients(&numbers, true)) return;
    // Zero parts with non-empty text means the card gave no limits, so the count cannot be trusted
    // and nothing is sent.
    if (parts_ <= 0 && !MeContent->toPlainText().isEmpty()) {
        ShowMessageBox(this, GetString(1170), 2);  // no limits from the card: nothing can be cut
        return;
    }
    // An empty text still counts one message per recipient; e.g. three recipients and a two-part
    // text ask about 6.
    const int parts = std::max(parts_, 1);
    const QString question = QStringLiteral("%1%2\r\n%3")
                                 .arg(GetString(2039))
                                 .arg(static_cast<int>(numbers.size()) * parts)
                                 .arg(QStringLiteral("SMS(s)?"));
    if (AskMessageBox(this, question, 4) != 1) return;

    TMainform* main = MainForm();
    // A QPointer, because the box can be destroyed while events are processed during the run;
    // say() and the cancel check then see null rather than a dangling pointer.
    QPointer<TProgressBoxForm> box = new TProgressBoxForm(
        main ? static_cast<QWidget*>(main) : this,
        numbers.size() == 1 ? QStringLiteral("MSG_BUTTON_NO") : QStringLiteral("MSG_BUTTON_SINGLE"));
    box->SetText(GetString(2057));
    box->show();
    if (main) {
        main->setEnabled(false);
        main->SetBusy(true);
    }
    QCoreApplication::processEvents();
    const QByteArray text = body();
    int total = 0, sent = 0, failed = 0;
    bool changed = false;
    auto say = [&box](const QString& s) {
        if (box) box->SetText(s);
    };
    // The copy of a recipient's text in the sent or drafts box; a copy that
    // cannot be stored is told in the progress box for a while.
    auto keepCopy = [&](bool wentOut, const QString& failure, const QString& r, const QByteArray& n) {
        const std::uint16_t saved = storeCopy(text, n, wentOut);
        if (saved == 0) return true;
        say(failure.arg(GetString(2066), r, GetString(2064), GetString(saved == SMS_E_PC_FULL ? 2063 : 4)));
        platform::Delay(kWaitMs);
        return false;
    };
    for (const QByteArray& n : numbers) {
        const QString r = codepage::ToQString(n);
        say(QStringLiteral("%1 %2, %3").arg(GetString(2066), r, GetString(2057)));
        QCoreApplication::processEvents();
        if (!box || box->Cancelled()) break;
        // total counts the parts attempted; on failure, sent gains the parts that went and failed
        // the rest, e.g. 3 parts with 1 sent adds 1 to sent and 2 to failed.
        total += parts;
        int went = 0;
        const std::uint16_t f = BL_SendSms(nullptr, 0, STORAGE_PC, text.constData(), n.constData(), &went);
        if (f != 0) {
            failed += parts - went;
            sent += went;
            // A full PC store or a rejected number gets its own message and a pause; other
            // failures only show the general failure text.
            if (f == SMS_E_PC_FULL || f == SMS_E_BAD_NUMBER) {
                say(f == SMS_E_PC_FULL ? GetString(2063) : QStringLiteral("%1: %2").arg(r, GetString(2041)));
                platform::Delay(kWaitMs);
            } else {
                say(QStringLiteral("%1 %2, %3").arg(GetString(2066), r, GetString(2065)));
            }
            changed |= keepCopy(false, QStringLiteral("%1 %2, %3: %4"), r, n);
        } else {
            sent += went;
            // An unsent message opened again is gone once its text went to someone.
            if (deleteHeldUnsent()) changed = true;
            say(QStringLiteral("%1 %2, %3").arg(GetString(2066), r, GetString(2024)));
            changed |= keepCopy(true, QStringLiteral("%1 %2,%3: %4"), r, n);
        }
        platform::Delay(kWaitMs);
    }
    if (main) main->setEnabled(true);
    // Deleting the box through the QPointer is harmless when it is already gone, since data() then
    // returns null.
    delete box.data();
    if (main) {
        if (main->isVisible() && main->isEnabled()) main->setFocus();
        main->SetBusy(false);
    }
    ShowMessageBox(this,
                   QStringLiteral("%1: %2, %3: %4, %5: %6")
                       .arg(GetString(2067))
                       .arg(total)
                       .arg(GetString(1))
                       .arg(sent)
                       .arg(GetString(2))
                       .arg(failed),
                   1);
    // The list is reloaded after closing, and only when something in the store changed.
    closeEditor();
    if (changed) reloadList();
}

void TFrmSmsEdit::btnSaveasClick() {
    std::vector<QByteArray> numbers;
    if (!recipients(&numbers, false)) return;
    // With no recipients, one empty number is used, so a draft without a number is still saved.
    if (numbers.empty()) numbers.emplace_back();
    const QByteArray text = body();
    bool changed = false;
    for (const QByteArray& n : numbers) {
        // Called on each pass, but it acts at most once because sourceDeleted_ is set on the first
        // successful delete.
        if (deleteHeldUnsent()) changed = true;
        const std::uint16_t saved = storeCopy(text, n, false);
        if (saved != 0) {
            QString why;
            if (saved == SMS_E_PC_FULL) why = QStringLiteral("%1: %2").arg(GetString(2064), GetString(2063));
            else if (saved == SMS_E_BAD_NUMBER)
                why = QStringLiteral("%1: %2,%3").arg(GetString(2064), codepage::ToQString(n), GetString(2041));
            else why = QStringLiteral("%1: %2").arg(GetString(2064), GetString(4));
            // The first failed save shows why and stops the loop; drafts already saved stay, and
            // changed still triggers the reload.
            ShowMessageBox(nullptr, why, 2);
            break;
        }
        changed = true;
    }
    closeEditor();
    if (changed) reloadList();
}
