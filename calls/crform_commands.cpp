// Call back, SMS, save number, delete, clear, and new entries from the call
// window.
#include <QTreeWidget>
#include <cstring>

#include "app/messagebox.h"
#include "app/windows.h"
#include "calls/call_managerform.h"
#include "calls/crform.h"
#include "calls/domain/bl_cr.h"
#include "calls/domain/call_records.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"

namespace {
// The number a row stands for is the text of its column 2, and every command below reads it from
// there.
QString numberOf(const QTreeWidgetItem* row) { return row->text(2); }
}  // namespace

// Saves the entry and redraws the list only when it is the one on screen. A start with year 0
// marks a call without a time, and then nothing happens.
void TCrForm::AddEntry(std::uint8_t kind, const calls::SlotTime& start, const char* number, const QDateTime& now) {
    if (start.year == 0) return;
    _VELK_CALL_ENTRY e = callrec::MakeEntry(kind, start, number, now);
    std::uint32_t count = 0;
    // The count is read before the save, and only kinds up to 3 are kept in counts_.
    if (Velk_GetCallEntryCount(kind, 2, &count) == 0 && kind <= 3) counts_[kind] = count;
    if (BL_SaveCallEntry(&e) != 0) return;
    if (kind != kind_ || !isVisible()) return;
    // Rebuilt, so a list at its capacity drops the entry that gave way.
    ShowList(kind);
}

void TCrForm::CRDiallingClick() {
    const auto rows = LvCallRecord->selectedItems();
    // Dialling needs exactly one selected row; no selection or several rows do nothing.
    if (rows.size() != 1) return;
    if (auto* calls = windows::Get<TCall_managerform>("TCall_managerform")) calls->DialRequest(numberOf(rows[0]));
}

void TCrForm::CRNewMsgClick() {
    QWidget* editor = windows::Find("TFrmSmsEdit");
    if (!editor) return;
    QStringList numbers;
    // Every selected row adds its number, joined with ";" below; with nothing selected the editor
    // gets an empty string.
    for (const QTreeWidgetItem* row : LvCallRecord->selectedItems()) numbers << numberOf(row);
    // The editor tells this window when it closes (1324), so the title comes back.
    QMetaObject::invokeMethod(editor, "SetReturnNotice", Q_ARG(int, 2));
    QMetaObject::invokeMethod(editor, "NewMessageTo", Q_ARG(QString, numbers.join(u';')));
}

void TCrForm::CRSaveNumberClick() {
    const auto rows = LvCallRecord->selectedItems();
    if (rows.size() != 1) return;
    if (auto* book = windows::Get<TFrmContacts>("TFrmContacts")) book->SaveNumber(numberOf(rows[0]), this);
}

void TCrForm::CRDeleteClick() {
    const auto rows = LvCallRecord->selectedItems();
    if (rows.isEmpty()) return;
    // Deletion goes ahead only when the question returns 1.
    if (AskMessageBox(this, GetString(7021), 4) != 1) return;
    for (QTreeWidgetItem* row : rows) {
        const _VELK_CALL_ENTRY e = RowRecord(row);
        // A row whose deletion failed stays.
        if (BL_DeleteCallEntry(e.index, e.storage) == 0) delete row;
    }
    refreshCount();
    // Emptying the missed list (kind 1) also clears the missed-call indicator.
    if (kind_ == 1 && LvCallRecord->topLevelItemCount() == 0) clearMissedIndicator();
    UpdateButtons();
}

void TCrForm::CRClearClick() {
    if (LvCallRecord->topLevelItemCount() == 0) return;
    if (AskMessageBox(this, GetString(7022), 4) != 1) return;
    // The rows are removed only when the library clear succeeds; the count and the buttons are
    // refreshed either way.
    if (BL_ClearCallEntries(kind_, 2) == 0) {
        LvCallRecord->clear();
        if (kind_ == 1) clearMissedIndicator();
    }
    refreshCount();
    UpdateButtons();
}
