// The message list of one box (inbox, sent, drafts) of one store (PC or
// SIM), and the commands on its messages.
//
//   frmsmslist.cpp           creation, captions, device states, filling and
//                            sorting, the box buttons and the store choice
//   frmsmslist_commands.cpp  read, reply, forward, save number, and the runs
//                            over several messages (delete, move)
//
// The rows show copies of the store's records, kept by the list's model
// (smslistmodel.h); a sort only reorders the model's rows. A run over
// several messages works on its own copies of the selected records and puts
// off every reload until it ends, so a message arriving or a store reloaded
// in between frees nothing the run still uses.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/devicestate.h"
#include "platform/winmsg.h"
#include "sms/domain/sms_record.h"

class QComboBox;
class QLabel;
class QTreeView;
class TImageButton;
class TSmsListModel;

class TFrmSmsList : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TFrmSmsList(QWidget* parent);
    ~TFrmSmsList() override;

    void DeviceStateChanged(std::uint8_t state) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The selector: folder 1..3 (0 before the first box is chosen) and store.
    std::uint8_t Folder() const { return folder_; }
    std::uint8_t Storage() const { return storage_; }
    Q_INVOKABLE bool ShowsBox(int folder, int storage) const { return folder == folder_ && storage == storage_; }
    // Sets the selector, reloads and shows the list with its caption.
    Q_INVOKABLE void ShowBox(int folder, int storage);
    Q_INVOKABLE void ReloadList();
    // Sorts the rows by a column's text, folded case; the same column again
    // turns the order round. Reloading sorts by the time, newest first.
    void SortBy(int column);
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    // The records shown, in row order.
    std::vector<SmsRecord> Rows() const;
    // The full text of a cell, as its tooltip shows it.
    QString CellText(int row, int column) const;

    void btnReceiveBoxClick();
    void btnSendBoxClick();
    void btnDraftBoxClick();
    void btnWriteSmsClick();
    void cbbChooseStorageChange(int index);
    void btnEditSmsClick();
    void btnReplySmsClick();
    void btnForwordSmsClick();
    void btnSaveNumClick();
    void btnDelSmsClick();
    void btnSaveToClick();
    void btnCancelClick();

    // Runs between the items of a delete or move run (default: the pending
    // events); tests press cancel or deliver messages here.
    std::function<void()> PumpMessages;
    // The first switch to the SIM in state 12 is done once a run of the program.
    static void ForgetFirstSimSwitch();

    QLabel* HeadImage;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QTreeView* ListViewSms = nullptr;
    TSmsListModel* Model = nullptr;
    QComboBox* cbbChooseStorage;
    TImageButton* btnReceiveBox;
    TImageButton* btnSendBox;
    TImageButton* btnDraftBox;
    TImageButton* btnWriteSms;
    TImageButton* btnEditSms;
    TImageButton* btnReplySms;
    TImageButton* btnForwordSms;
    TImageButton* btnSaveTo;
    TImageButton* btnDelSms;
    TImageButton* btnSaveNum;
    TImageButton* btnCancel;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void fill();
    const SmsRecord* recordAt(int row) const;
    // The selected rows, top to bottom.
    std::vector<int> selectedRows() const;
    void updateCaptionAndButtons();
    void chooseBox(std::uint8_t folder);
    QString caption() const;
    // The one selected row, or -1 after the box of 2026 or of `severalId`.
    int singleSelection(unsigned severalId);
    std::vector<SmsRecord> selectedRecords() const;
    enum class Run { Delete, Move };
    void runOver(const std::vector<SmsRecord>& records, Run run);
    void openEditor(int mode, const SmsRecord& record);

    std::uint8_t folder_ = 0;
    std::uint8_t storage_ = 2;
    std::uint8_t state_ = 0;
    QString savedTitle_;
    int sortColumn_ = 2;
    bool sortDescending_ = true;
    bool running_ = false;
    bool reloadDue_ = false;
};

// Shared by the list and the reader.
namespace smsui {
// Deletes or moves records one after another under a progress box; store
// failures are counted, a full store is told once. Returns true when
// anything changed. boxMode is the progress box's mode.
struct RunResult {
    int total = 0, succeeded = 0, failed = 0;
    bool changed = false;
};
RunResult DeleteOrMove(QWidget* owner, const std::vector<SmsRecord>& records, bool move, const QString& boxMode,
                       const std::function<void()>& pump, bool readerTexts);
// Status column: "New" for unread, "Read" for read, else empty.
QString StatusText(const SmsRecord& r);
// "%d/%d" of the filled parts and the total of a joined record, else empty.
QString PartsText(const SmsRecord& r);
}  // namespace smsui
