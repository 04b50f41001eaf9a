// The phonebook window: a tree of storages and PC groups, the contact list of
// the chosen node with its details, and the commands on contacts and groups.
//
//   frmcontacts.cpp            creation, captions, card states, showing
//   frmcontacts_list.cpp       tree selection, filling, sorting, search,
//                              command availability and details
//   frmcontacts_commands.cpp   new, edit, view, delete, dial, new message
//   frmcontacts_files.cpp      save as text, export and import (records, vCard)
//   frmcontacts_clipboard.cpp  copy, cut, paste, drag and drop
//   frmcontacts_groups.cpp     new, rename and delete group
//
// List rows name their contacts by storage and index (pb_listmodel.h) and are
// rebuilt after every change, so no row outlives the store's record it shows.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/devicestate.h"
#include "platform/winmsg.h"
#include "phonebook/pb_clipboard.h"
#include "velkdev/velkdev.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QTreeView;
class TContactListModel;
class TImageButton;
class TTimer;

class TFrmContacts : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TFrmContacts(QWidget* parent);
    ~TFrmContacts() override;

    // 12: the card is ready (the SIM phonebook is loaded); anything else: no card.
    void DeviceStateChanged(std::uint8_t state) override;
    // Opens the contact form for a new contact with this mobile number; the
    // calling window is shown again after a successful save.
    void SaveNumber(const QString& number, QWidget* caller);
    void Dial(const QString& number);
    // Opens the SMS editor with the recipients; false when there is none.
    bool NewMessage(const QString& recipients);

    // Tree and list.
    void SelectNode(QTreeWidgetItem* node);
    void RefreshList();
    void ColumnClick(int column);
    void BtSearchClick();
    void SelectAll(bool on);

    // Commands.
    void MINewContactClick();
    void MIEditContactClick();
    void BtViewContactClick();
    void MIDeleteContactClick();
    void BtDialClick();
    void MINewMessageClick();
    void MISaveContactAsClick();
    void MIExportContactClick();
    void MIImportContactClick();
    void MIExportVCardClick();
    void MIImportVCardClick();
    void MICopyClick();
    void MICutClick();
    void MIPasteClick();
    // Drops the checked rows on a tree node, as a paste there.
    void DropOnNode(QTreeWidgetItem* node);
    void MINewGroupClick();
    void MIRenameGroupClick();
    void MIDeleteGroupClick();
    void GroupTextEdited(QTreeWidgetItem* node);
    void TimerLoadSIMDataTimer();

    // State seen by tests and the other phonebook windows.
    bool CardReady() const { return cardState_ == 6; }
    bool SimLoaded() const { return simLoaded_; }
    std::uint8_t ListStorage() const { return listStorage_; }
    std::int32_t ListTag() const { return listTag_; }
    const pbclip::Clipboard& Clip() const { return clip_; }
    // The stored record a list row shows, or null once it is gone.
    const _VELK_CONTACT_RECORD* RecordOf(int row) const;
    // The checked (selected) rows in list order.
    std::vector<int> CheckedRows() const;
    std::vector<_VELK_CONTACT_RECORD> CheckedRecords() const;
    // Checks exactly these rows (a selected row is a checked one).
    void CheckRows(const std::vector<int>& rows);
    QTreeWidgetItem* Node(std::int32_t data) const;
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // The file dialog (tests answer it): an empty answer is a cancel.
    std::function<QString(bool save, const QString& proposed, const QString& filter)> AskFileName;
    // The number menu of Dial with several numbers (tests answer it): the
    // chosen number or empty.
    std::function<QString(const QStringList& captions, const QStringList& numbers)> ChooseNumber;

    QTreeWidget* TvPC;
    QTreeView* LvContacts;
    TContactListModel* ContactRows;
    QLabel* LbTreeHint;
    QLabel* LbSumTips;
    QLabel* LbStorageInfoPC;
    QLabel* LbStorageInfoSIM;
    QLabel* LbStatus;
    QLineEdit* EdSearchText;
    TImageButton* BtSearch;
    TImageButton* BtNewContact;
    TImageButton* BtEditContact;
    TImageButton* BtViewContact;
    TImageButton* BtDeleteContact;
    TImageButton* BtSaveContactAs;
    TImageButton* BtNewMessage;
    TImageButton* BtDial;
    QLabel* LbName;
    QLabel* LbPhoneNum;
    QLabel* LbHomePhone;
    QLabel* LbEmail;
    QLabel* LbGroup;
    QLabel* LbNote;
    QMenu* PMContacts;
    QMenu* PMNewContact;
    QMenu* PMGroupsMenu;
    QAction* MINewContact;
    QAction* MIEditContact;
    QAction* MIDeleteContact;
    QAction* MICopy;
    QAction* MICut;
    QAction* MIPaste;
    QAction* MISelectAll;
    QAction* MIUnSelectAll;
    QAction* MIExportContact;
    QAction* MIImportContact;
    QAction* MIExportVCard;
    QAction* MIImportVCard;
    QAction* MISaveContactAs;
    QAction* MINewMessage;
    QAction* MIDial;
    QAction* MINewContactEx;
    QAction* MINewGroupEx;
    QAction* MINewGroup;
    QAction* MIRenameGroup;
    QAction* MIDeleteGroup;
    TTimer* TimerLoadSIMData;

    // 1224: the SMS editor opened from here has closed; the title is ours again.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void buildControls();
    void buildMenus();
    void setCaptions();
    void buildTree();
    void setCardReady();
    void setNoCard();
    void addSimRoot();
    void removeSimRoot();
    void fillList();
    void sortRows();
    void updateStatus();
    void UpdateCommands();
    void updateDetails(int row);
    QTreeWidgetItem* currentNode() const;
    QTreeWidgetItem* addGroupNode(const _VELK_GROUP_RECORD& g);
    // The one checked row, or -1.
    int selectedRow() const;
    pbclip::RunHooks progressHooks(const QString& text, const char* animation, bool show);
    void finishProgress();
    void paste(std::uint8_t target, std::int32_t tag);
    QString storageName(std::uint8_t storage) const;
    QString fileName(bool save, const QString& proposed, const QString& filter);
    void openEditor(const _VELK_CONTACT_RECORD& record, bool editing, QWidget* caller);

    pbclip::Clipboard clip_;
    int cardState_ = 7;
    bool simLoaded_ = false;
    std::uint8_t listStorage_ = 2;
    std::int32_t listTag_ = pbclip::kPcRoot;
    std::int32_t shownNode_ = pbclip::kPcRoot;
    int sortColumn_ = 1;
    bool sortAscending_ = true;
    bool syncing_ = false;   // the selection being set by the program
    bool renaming_ = false;  // a node's text being set by the program
};
