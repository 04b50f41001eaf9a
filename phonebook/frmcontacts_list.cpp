// The tree of storages and groups, the contact list of the chosen node, its
// order, the search, which commands apply and the details of one contact.
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/pb_listmodel.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"

namespace {
QString text(const char* field, std::size_t width) { return codepage::ToQString(field, width); }

// Group names of a storage by id, read once per filling.
QHash<std::int32_t, QString> groupNames(std::uint8_t storage) {
    QHash<std::int32_t, QString> names;
    const _VELK_GROUP_RECORD* table = nullptr;
    std::uint32_t count = 0;
    if (storage == STORAGE_SIM || BL_GetGroups(&table, storage, &count) != 0 || !table) return names;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t id = table[i].id;  // records are packed: no reference into them
        names.insert(id, text(table[i].name, sizeof table[i].name));
    }
    return names;
}

}  // namespace

// --- the tree ---------------------------------------------------------------

void TFrmContacts::buildTree() {
    renaming_ = true;
    TvPC->clear();
    auto* pc = new QTreeWidgetItem(TvPC, {GetString(4001)});
    pc->setData(0, Qt::UserRole, pbclip::kPcRoot);
    const _VELK_GROUP_RECORD* table = nullptr;
    std::uint32_t count = 0;
    if (BL_GetGroups(&table, STORAGE_PC, &count) == 0 && table)
        for (std::uint32_t i = 0; i < count; ++i) addGroupNode(table[i]);
    pc->setExpanded(true);
    TvPC->setCurrentItem(pc);
    renaming_ = false;
}

QTreeWidgetItem* TFrmContacts::addGroupNode(const _VELK_GROUP_RECORD& g) {
    QTreeWidgetItem* pc = Node(pbclip::kPcRoot);
    if (!pc) return nullptr;
    const bool was = renaming_;
    renaming_ = true;
    auto* node = new QTreeWidgetItem({text(g.name, sizeof g.name)});
    node->setData(0, Qt::UserRole, g.id);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // Children stay in the order of their ids.
    int at = 0;
    while (at < pc->childCount() && pc->child(at)->data(0, Qt::UserRole).toInt() < g.id) ++at;
    pc->insertChild(at, node);
    renaming_ = was;
    return node;
}

void TFrmContacts::addSimRoot() {
    if (Node(pbclip::kSimRoot)) return;
    renaming_ = true;
    auto* sim = new QTreeWidgetItem(TvPC, {GetString(4003)});
    sim->setData(0, Qt::UserRole, pbclip::kSimRoot);
    renaming_ = false;
}

void TFrmContacts::removeSimRoot() {
    QTreeWidgetItem* sim = Node(pbclip::kSimRoot);
    if (!sim) return;
    const bool wasCurrent = TvPC->currentItem() == sim;
    renaming_ = true;
    delete sim;
    if (wasCurrent || !TvPC->currentItem()) TvPC->setCurrentItem(Node(pbclip::kPcRoot));
    renaming_ = false;
    if (wasCurrent) shownNode_ = pbclip::kPcRoot;
}

QTreeWidgetItem* TFrmContacts::Node(std::int32_t data) const {
    for (int i = 0; i < TvPC->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = TvPC->topLevelItem(i);
        if (root->data(0, Qt::UserRole).toInt() == data) return root;
        for (int c = 0; c < root->childCount(); ++c)
            if (root->child(c)->data(0, Qt::UserRole).toInt() == data) return root->child(c);
    }
    return nullptr;
}

QTreeWidgetItem* TFrmContacts::currentNode() const {
    QTreeWidgetItem* n = TvPC->currentItem();
    return n ? n : Node(pbclip::kPcRoot);
}

void TFrmContacts::SelectNode(QTreeWidgetItem* node) {
    if (!node) return;
    std::int32_t data = node->data(0, Qt::UserRole).toInt();
    // Without a ready card only the PC storage can be shown.
    if (cardState_ != 6 && pbclip::StorageOfNode(data) != STORAGE_PC) data = pbclip::kPcRoot;
    shownNode_ = data;
    RefreshList();
}

// --- the list ---------------------------------------------------------------

void TFrmContacts::RefreshList() {
    if (!Node(shownNode_)) shownNode_ = pbclip::kPcRoot;
    listTag_ = shownNode_;
    QTreeWidgetItem* node = Node(shownNode_);
    listStorage_ = pbclip::StorageOfNode(node && node->parent() ? pbclip::kPcRoot : shownNode_);
    fillList();
    updateStatus();
}

void TFrmContacts::fillList() {
    const bool all = pbclip::IsRoot(listTag_);
    // The records are read while nothing else can run, and kept by index only.
    std::vector<const _VELK_CONTACT_RECORD*> records;
    const _VELK_CONTACT_RECORD* r = nullptr;
    for (auto code = BL_GetFirstContactRef(&r, listStorage_); code == 0 && r;
         code = BL_GetNextContactRef(&r, listStorage_)) {
        if (all || static_cast<std::int32_t>(r->groupId) == listTag_) records.push_back(r);
    }
    // The new rows come unselected.
    syncing_ = true;
    ContactRows->Fill(listStorage_, records, groupNames(listStorage_), sortColumn_, !sortAscending_);
    syncing_ = false;
    LvContacts->header()->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    UpdateCommands();
}

void TFrmContacts::ColumnClick(int column) {
    // The first click on a column sorts it ascending; each further one turns it round.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    sortRows();
}

void TFrmContacts::sortRows() {
    // The checked rows stay checked in their new places.
    std::vector<std::size_t> byFill;
    for (int row : CheckedRows()) byFill.push_back(ContactRows->FillPosition(row));
    syncing_ = true;
    ContactRows->Sort(sortColumn_, !sortAscending_);
    std::vector<int> rows;
    if (!byFill.empty()) {
        std::sort(byFill.begin(), byFill.end());
        for (int row = 0; row < ContactRows->rowCount(); ++row)
            if (std::binary_search(byFill.begin(), byFill.end(), ContactRows->FillPosition(row))) rows.push_back(row);
    }
    syncing_ = false;
    CheckRows(rows);
    LvContacts->header()->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFrmContacts::BtSearchClick() {
    const QByteArray needle = codepage::FromQString(EdSearchText->text().left(32));
    if (needle.isEmpty() || ContactRows->rowCount() == 0) return;
    syncing_ = true;
    ContactRows->KeepContaining(needle);
    syncing_ = false;
    updateStatus();
    UpdateCommands();
}

void TFrmContacts::SelectAll(bool on) {
    std::vector<int> rows;
    if (on) {
        rows.resize(static_cast<std::size_t>(ContactRows->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
    }
    CheckRows(rows);
}

// One selection of contiguous runs, so checking every row is one change
// rather than one per row.
void TFrmContacts::CheckRows(const std::vector<int>& rows) {
    QItemSelection chosen;
    const int last = TContactListModel::kColumns - 1;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        chosen.append(QItemSelectionRange(ContactRows->index(rows[i], 0), ContactRows->index(rows[end - 1], last)));
        i = end;
    }
    syncing_ = true;
    LvContacts->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
    UpdateCommands();
}

// The rows of the selection's ranges, read without asking each row whether
// it is selected (which costs a walk over every range per row).
std::vector<int> TFrmContacts::CheckedRows() const {
    QItemSelection ranges = LvContacts->selectionModel()->selection();
    // The ranges in row order; the rows of one that overlaps an earlier one are taken once.
    std::sort(ranges.begin(), ranges.end(), [](const QItemSelectionRange& a, const QItemSelectionRange& b) { return a.top() < b.top(); });
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ranges)
        for (int row = std::max(range.top(), rows.empty() ? 0 : rows.back() + 1); row <= range.bottom(); ++row)
            rows.push_back(row);
    return rows;
}

std::vector<_VELK_CONTACT_RECORD> TFrmContacts::CheckedRecords() const {
    std::vector<_VELK_CONTACT_RECORD> out;
    const std::vector<int> rows = CheckedRows();
    out.reserve(rows.size());
    for (int row : rows)
        if (const _VELK_CONTACT_RECORD* record = RecordOf(row)) out.push_back(*record);
    return out;
}

const _VELK_CONTACT_RECORD* TFrmContacts::RecordOf(int row) const { return ContactRows->Record(row); }

int TFrmContacts::selectedRow() const {
    const std::vector<int> rows = CheckedRows();
    return rows.size() == 1 ? rows.front() : -1;
}

void TFrmContacts::updateStatus() {
    LbSumTips->setText(GetString(4009).arg(ContactRows->rowCount()));
    const struct {
        QLabel* label;
        std::uint8_t storage;
        unsigned name;
    } infos[] = {{LbStorageInfoSIM, STORAGE_SIM, 4003}, {LbStorageInfoPC, STORAGE_PC, 4001}};
    for (const auto& i : infos) {
        std::uint32_t count = 0;
        std::int32_t capacity = 0;
        // The SIM counts only once its phonebook is loaded on a ready card.
        if (i.storage == STORAGE_PC || (cardState_ == 6 && simLoaded_)) {
            BL_GetContactCount(&count, i.storage);
            SettingRecord limits{};
            BL_GetSetting(&limits, i.storage, KIND_TEXT);
            capacity = limits.contactCapacity;
        }
        i.label->setText(GetString(4053).arg(GetString(i.name)).arg(count).arg(capacity));
    }
}

void TFrmContacts::UpdateCommands() {
    const std::vector<int> selected = CheckedRows();
    const int checked = static_cast<int>(selected.size());
    const bool rows = ContactRows->rowCount() > 0;
    const bool one = checked == 1;
    const bool editorThere = windows::Find("TFrmSmsEdit") != nullptr;
    for (QAction* a : {MISelectAll, MIUnSelectAll}) a->setEnabled(rows);
    for (QAction* a : {MIDeleteContact, MISaveContactAs, MICut, MICopy, MIExportContact, MIExportVCard})
        a->setEnabled(checked > 0);
    // A new message needs the SMS editor.
    MINewMessage->setEnabled(checked > 0 && editorThere);
    for (QAction* a : {MIEditContact, MIDial}) a->setEnabled(one);
    MIPaste->setEnabled(!clip_.Empty());
    const struct {
        TImageButton* b;
        QAction* a;
    } follow[] = {{BtEditContact, MIEditContact}, {BtViewContact, MIEditContact}, {BtDeleteContact, MIDeleteContact},
                  {BtSaveContactAs, MISaveContactAs}, {BtNewMessage, MINewMessage}, {BtDial, MIDial}};
    for (const auto& f : follow) f.b->setEnabled(f.a->isEnabled());
    updateDetails(one ? selected.front() : -1);
}

void TFrmContacts::updateDetails(int row) {
    const _VELK_CONTACT_RECORD* stored = RecordOf(row);
    if (!stored) {
        for (QLabel* l : {LbName, LbPhoneNum, LbHomePhone, LbEmail, LbGroup, LbNote}) l->clear();
        return;
    }
    const _VELK_CONTACT_RECORD& r = *stored;
    LbName->setText(ContactRows->Text(row, 1));
    LbPhoneNum->setText(ContactRows->Text(row, 2));
    LbHomePhone->setText(ContactRows->Text(row, 3));
    LbEmail->setText(text(r.email, sizeof r.email));
    // Under the captions "Group" and "Note": the group name and the note.
    LbGroup->setText(ContactRows->Text(row, 5));
    LbNote->setText(text(r.note, sizeof r.note));
}
