// The call records window: the missed, received or dialled list, one at a
// time, with call back, SMS, save number, delete and clear. The call window
// adds an entry here for every finished call.
//
//   crform.cpp        creation, showing a list, rows, sorting, buttons
//   crform_commands.cpp  call back, SMS, save number, delete, clear, adding
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "calls/domain/call_table.h"
#include "platform/winmsg.h"
#include "velkdev/velkdev.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TImageButton;
class TMainform;

class TCrForm : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit TCrForm(QWidget* parent);
    ~TCrForm() override;

    // A finished call of kind (1 missed, 2 received, 3 dialled).
    void AddEntry(std::uint8_t kind, const calls::SlotTime& start, const char* number, const QDateTime& now);
    void ShowList(std::uint8_t kind);
    // Rebuilds the rows from these entries, sorted as chosen.
    void ShowRows(const std::vector<_VELK_CALL_ENTRY>& entries);
    Q_INVOKABLE void ShowMissedCalls() { ShowList(1); }
    Q_INVOKABLE void ShowDialledCalls() { ShowList(3); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void ColumnClick(int column);
    void UpdateButtons();
    void CRDiallingClick();
    void CRNewMsgClick();
    void CRSaveNumberClick();
    void CRDeleteClick();
    void CRClearClick();

    std::uint8_t Kind() const { return kind_; }
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return descending_; }
    // The record a row keeps.
    static _VELK_CALL_ENTRY RowRecord(const QTreeWidgetItem* row);
    static QString DateText(const _VELK_CALL_ENTRY& e);
    static QString DurationText(std::uint32_t seconds);

    TImageButton* CRMissed;
    TImageButton* CRReceived;
    TImageButton* CRDialled;
    TImageButton* CRDialling;
    TImageButton* CRNewMsg;
    TImageButton* CRSaveNumber;
    TImageButton* CRDelete;
    TImageButton* CRClear;
    QLabel* RecordSaved;
    QTreeWidget* LvCallRecord;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    TMainform* main() const;
    void addRow(const _VELK_CALL_ENTRY& e);
    void refreshCount();
    void clearMissedIndicator();
    QString lookUpName(const char* number);

    std::uint8_t kind_ = 1;
    int sortColumn_ = 3;
    bool descending_ = true;
    std::uint32_t counts_[4] = {};
};
