// The list's commands: the single-message ones on the one selected row, and
// delete and move over the whole selection under a progress box.
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>
#include <algorithm>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/windows.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "platform/codepage.h"
#include "sms/domain/bl_sms.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/frmsmsread.h"
#include "sms/progressbox.h"
#include "sms/smslistmodel.h"
#include "sms/smsui.h"

namespace smsui {

// Runs the records one by one under a progress box while the main window is disabled and marked
// busy, inside one store batch that is always ended, cancel included, because the loop only
// breaks. Counts are in message parts, not records. For example, a joined record of 3 parts whose
// delete fails adds 3 to total and 3 to failed. A cancel leaves the records already done as they
// are.
RunResult DeleteOrMove(QWidget* owner, const std::vector<SmsRecord>& records, bool move, const QString& boxMode,
                       const std::function<void()>& pump, bool readerTexts) {
    RunResult result;
    TMainform* main = MainForm();
    // The box is parented to the main window when there is one, else to the owner. The QPointer
    // turns null if a pump destroys the box, which the loop checks before each record.
    QPointer<TProgressBoxForm> box = new TProgressBoxForm(main ? static_cast<QWidget*>(main) : owner, boxMode);
    box->SetText(GetString(move ? 2058 : 2059));
    box->show();
    if (main) {
        main->setEnabled(false);
        main->SetBusy(true);
    }
    // Many deletes cost linear time and count the stores once.
    BL_BeginSmsBatch();
    // This first pump lets the box appear before the first store call.
    pump();
    bool fullTold = false;
    for (const SmsRecord& original : records) {
        pump();
        // Tested after the pump, so a cancel pressed or a box closed during the pending events
        // stops the run before the next record is touched.
        if (!box || box->Cancelled()) break;
        // ClearNewSms is called for each unread record before its store call, whatever that call
        // then returns.
        if (original.status == SMS_UNREAD) ClearNewSms();
        const int parts = SmsPartCount(original);
        result.total += parts;
        if (!move) {
            if (BL_DeleteSms(&original) == 0) {
                result.succeeded += parts;
                result.changed = true;
            } else {
                result.failed += parts;
            }
            continue;
        }
        // A move saves a copy into the other store (PC to SIM, any other store to PC), then
        // deletes the original. A failed save leaves the original where it was.
        SmsRecord copy = original;
        copy.storage = original.storage == STORAGE_PC ? STORAGE_SIM : STORAGE_PC;
        const std::uint16_t saved = BL_SaveSmsToOwnNumber(&copy);
        if (saved != 0) {
            result.failed += parts;
            // Only the first full-store error of a run opens a box; later ones only add to failed.
            // With readerTexts set, a joined record picks the second text of each pair.
            if (!fullTold && (saved == SMS_E_SIM_FULL || saved == SMS_E_PC_FULL)) {
                fullTold = true;
                const bool joined = readerTexts && original.concatenated;
                const unsigned text = saved == SMS_E_SIM_FULL ? (joined ? 2037 : 2036) : (joined ? 2063 : 2068);
                ShowMessageBox(owner, GetString(text), 1);
            }
            continue;
        }
        if (BL_DeleteSms(&original) == 0) {
            result.succeeded += parts;
            result.changed = true;
        } else {
            result.failed += parts;
        }
    }
    BL_EndSmsBatch();
    if (main) main->setEnabled(true);
    // If the box was already destroyed, data() is null and the delete does nothing.
    delete box.data();
    if (main) {
        // Focus goes back to the main window only if it is shown and enabled again.
        if (main->isVisible() && main->isEnabled()) main->setFocus();
        main->SetBusy(false);
    }
    return result;
}

}  // namespace smsui


std::vector<int> TFrmSmsList::selectedRows() const {
    // Read from the selection's ranges once: asking each row whether it is
    // selected walks every range again, which is quadratic for a large
    // selection made row by row. Ranges may overlap; each row counts once.
    const int count = Model->rowCount();
    // Example: over 10 rows, the ranges 2..4 and 3..6 give 2, 3, 4, 5, 6 once each. Rows outside
    // 0..count-1 are clipped.
    std::vector<bool> chosen(static_cast<std::size_t>(count), false);
    for (const QItemSelectionRange& range : ListViewSms->selectionModel()->selection())
        for (int row = std::max(0, range.top()); row <= range.bottom() && row < count; ++row)
            chosen[static_cast<std::size_t>(row)] = true;
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (chosen[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

// These are copies, not pointers into the model, so they stay usable through a run even if the
// model reloads during a pump.
std::vector<SmsRecord> TFrmSmsList::selectedRecords() const {
    const std::vector<int> rows = selectedRows();
    std::vector<SmsRecord> out;
    out.reserve(rows.size());
    for (int row : rows) out.push_back(*recordAt(row));
    return out;
}

// Both refusals show a box in mode 2 and return -1, so callers only test for a negative row.
int TFrmSmsList::singleSelection(unsigned severalId) {
    const std::vector<int> chosen = selectedRows();
    if (chosen.empty()) {
        ShowMessageBox(this, GetString(2026), 2);
        return -1;
    }
    if (chosen.size() > 1) {
        ShowMessageBox(this, GetString(severalId), 2);
        return -1;
    }
    return chosen.front();
}

void TFrmSmsList::btnEditSmsClick() {
    const int row = singleSelection(2029);
    if (row < 0) return;
    // The read status is written to the store first. Only when that returns 0 is it mirrored into
    // the copy and the model row, so the list shows it as read without a reload.
    SmsRecord record = *recordAt(row);
    if (record.folder == FOLDER_INBOX) {
        if (record.status == SMS_UNREAD && BL_SetSmsStatus(&record, 1) == 0) {
            record.status = SMS_READ;
            Model->SetStatus(row, SMS_READ);
            smsui::ClearNewSms();
        }
        // If no reader is registered, the list stays shown. Inbox records never reach the editor,
        // since only the sent and drafts folders open it below.
        if (auto* reader = windows::Get<TFrmSmsRead>("TFrmSmsRead")) {
            hide();
            reader->ShowMessage(record);
            smsui::ShowWindow("TFrmSmsRead");
        }
    }
    if (record.folder == FOLDER_SENT || record.folder == FOLDER_DRAFTS) openEditor(TFrmSmsEdit::kEdit, record);
}

void TFrmSmsList::openEditor(int mode, const SmsRecord& record) {
    auto* editor = windows::Get<TFrmSmsEdit>("TFrmSmsEdit");
    if (!editor) return;
    hide();
    editor->SetMode(mode, &record);
    smsui::ShowWindow("TFrmSmsEdit");
}

void TFrmSmsList::btnReplySmsClick() {
    // Each command passes a temporary copy of the row's record, which lives until openEditor
    // returns.
    if (const int row = singleSelection(2030); row >= 0) openEditor(TFrmSmsEdit::kReply, SmsRecord(*recordAt(row)));
}

void TFrmSmsList::btnForwordSmsClick() {
    if (const int row = singleSelection(2031); row >= 0) openEditor(TFrmSmsEdit::kForward, SmsRecord(*recordAt(row)));
}

void TFrmSmsList::btnSaveNumClick() {
    const int row = singleSelection(2032);
    if (row < 0) return;
    // Nothing happens when no contacts window is registered.
    if (auto* contacts = windows::Get<TFrmContacts>("TFrmContacts"))
        contacts->SaveNumber(codepage::ToQString(recordAt(row)->number, 128), this);
}

void TFrmSmsList::btnDelSmsClick() {
    const std::vector<SmsRecord> chosen = selectedRecords();
    if (chosen.empty()) {
        ShowMessageBox(this, GetString(2026), 2);
        return;
    }
    // Only the answer 1 from the question box starts the run; any other answer leaves the store
    // untouched.
    if (AskMessageBox(this, GetString(2027), 4) != 1) return;
    runOver(chosen, Run::Delete);
}

void TFrmSmsList::btnSaveToClick() {
    const std::vector<SmsRecord> chosen = selectedRecords();
    if (chosen.empty()) {
        ShowMessageBox(this, GetString(2026), 2);
        return;
    }
    if (AskMessageBox(this, GetString(2028), 4) != 1) return;
    runOver(chosen, Run::Move);
}

// reloadDue_ is cleared before the run and read after it. The list then reloads once at the end if
// the run changed a store or a reload was put off while it ran.
void TFrmSmsList::runOver(const std::vector<SmsRecord>& records, Run run) {
    const bool move = run == Run::Move;
    running_ = true;
    reloadDue_ = false;
    const smsui::RunResult r = smsui::DeleteOrMove(
        this, records, move, records.size() > 1 ? QStringLiteral("MSG_BUTTON_SINGLE") : QStringLiteral("MSG_BUTTON_NO"),
        PumpMessages, false);
    running_ = false;
    if (r.changed || reloadDue_) ReloadList();
    reloadDue_ = false;
    // The summary comes after the reload and counts message parts.
    smsui::ShowRunSummary(this, move, r.total, r.succeeded, r.failed);
}
