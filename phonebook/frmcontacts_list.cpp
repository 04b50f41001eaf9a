// The tree of storages and groups, the contact list of the chosen node, its
// order, the search, which commands apply and the details of one contact.
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/pb_row.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"
#include "widgets/sortkeys.h"

namespace {
QString text(const char* field, std::size_t width) { return codepage::ToQString(field, width); }
QString number(const _VELK_CONTACT_RECORD& r, int slot) { return text(r.numbers[slot].number, sizeof r.numbers[slot].number); }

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

bool contains(const char* field, std::size_t width, const QByteArray& needle) {
    const std::size_t len = codepage::FieldLength(field, width);
    return len >= static_cast<std::size_t>(needle.size()) &&
           std::search(field, field + len, needle.begin(), needle.end()) != field + len;
}

bool matches(const _VELK_CONTACT_RECORD& r, const QByteArray& needle) {
    return contains(r.name, sizeof r.name, needle) || contains(r.text2, sizeof r.text2, needle) ||
           contains(r.email, sizeof r.email, needle) ||
           contains(r.numbers[SLOT_MOBILE].number, sizeof r.numbers[0].number, needle) ||
           contains(r.numbers[SLOT_HOME].number, sizeof r.numbers[0].number, needle) ||
           contains(r.numbers[SLOT_PHONE1].number, sizeof r.numbers[0].number, needle);
}
}  // namespace

const _VELK_CONTACT_RECORD* TFrmContacts::RecordOf(const QTreeWidgetItem* row) {
    return TContactRow::Of(row);
}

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
    syncing_ = true;
    LvContacts->setUpdatesEnabled(false);
    LvContacts->clear();
    const QHash<std::int32_t, QString> groups = groupNames(listStorage_);
    const bool all = pbclip::IsRoot(listTag_);
    QList<QTreeWidgetItem*> rows;
    const _VELK_CONTACT_RECORD* r = nullptr;
    for (auto code = BL_GetFirstContactRef(&r, listStorage_); code == 0 && r;
         code = BL_GetNextContactRef(&r, listStorage_)) {
        if (!all && static_cast<std::int32_t>(r->groupId) != listTag_) continue;
        auto* row = new TContactRow(*r, static_cast<std::size_t>(rows.size()));
        row->setText(1, text(r->name, sizeof r->name));
        row->setText(2, number(*r, SLOT_MOBILE));
        row->setText(3, number(*r, SLOT_HOME));
        row->setText(4, number(*r, SLOT_PHONE1));
        row->setText(5, groups.value(static_cast<std::int32_t>(r->groupId)));
        rows.push_back(row);
    }
    keys_.Reset();
    filled_ = static_cast<std::size_t>(rows.size());
    sortItems(rows);
    LvContacts->addTopLevelItems(rows);
    LvContacts->header()->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    LvContacts->setUpdatesEnabled(true);
    syncing_ = false;
    UpdateCommands();
}

void TFrmContacts::ColumnClick(int column) {
    // The first click on a column sorts it ascending; each further one turns it round.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    sortRows();
}

void TFrmContacts::sortRows() {
    QTreeWidgetItem* root = LvContacts->invisibleRootItem();
    QList<QTreeWidgetItem*> rows = root->takeChildren();
    sortItems(rows);
    root->addChildren(rows);
    LvContacts->header()->setSortIndicator(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFrmContacts::sortItems(QList<QTreeWidgetItem*>& rows) {
    // The keys come from the rows' own texts, once per filling and column.
    if (!keys_.Has(sortColumn_)) {
        std::vector<QTreeWidgetItem*> byFill(filled_, nullptr);
        for (QTreeWidgetItem* row : rows) byFill[static_cast<const TContactRow*>(row)->at] = row;
        keys_.Ensure(sortColumn_, filled_, [&](std::size_t at) { return byFill[at] ? byFill[at]->text(sortColumn_) : QString(); });
    }
    keys_.Sort(rows, sortColumn_, !sortAscending_, [](const QTreeWidgetItem* row) { return static_cast<const TContactRow*>(row)->at; });
}

void TFrmContacts::BtSearchClick() {
    const QByteArray needle = codepage::FromQString(EdSearchText->text().left(32));
    if (needle.isEmpty() || LvContacts->topLevelItemCount() == 0) return;
    syncing_ = true;
    LvContacts->setUpdatesEnabled(false);
    QTreeWidgetItem* root = LvContacts->invisibleRootItem();
    QList<QTreeWidgetItem*> rows = root->takeChildren();
    QList<QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* row : rows) {
        const _VELK_CONTACT_RECORD* r = RecordOf(row);
        if (r && matches(*r, needle)) kept.push_back(row);
        else delete row;
    }
    root->addChildren(kept);
    LvContacts->setUpdatesEnabled(true);
    syncing_ = false;
    updateStatus();
    UpdateCommands();
}

void TFrmContacts::SelectAll(bool on) {
    syncing_ = true;
    if (on) LvContacts->selectAll();
    else LvContacts->clearSelection();
    syncing_ = false;
    syncChecks(on);  // every box takes the same state: no need to ask each row
    UpdateCommands();
}

// Selecting a row checks it and unselecting unchecks it. The boxes change
// without a signal per row; the list is repainted once.
void TFrmContacts::syncChecks(std::optional<bool> all) {
    syncing_ = true;
    {
        const QSignalBlocker quiet(LvContacts->model());
        for (int i = 0; i < LvContacts->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = LvContacts->topLevelItem(i);
            const Qt::CheckState want = all.value_or(row->isSelected()) ? Qt::Checked : Qt::Unchecked;
            if (row->checkState(0) != want) row->setCheckState(0, want);
        }
    }
    LvContacts->viewport()->update();
    syncing_ = false;
}

std::vector<_VELK_CONTACT_RECORD> TFrmContacts::CheckedRecords() const {
    std::vector<_VELK_CONTACT_RECORD> out;
    const QModelIndexList rows = LvContacts->selectionModel()->selectedRows();
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& i : rows) order.push_back(i.row());
    std::sort(order.begin(), order.end());  // list order
    out.reserve(order.size());
    for (int r : order)
        if (const _VELK_CONTACT_RECORD* record = RecordOf(LvContacts->topLevelItem(r))) out.push_back(*record);
    return out;
}

QTreeWidgetItem* TFrmContacts::selectedRow() const {
    const QModelIndexList rows = LvContacts->selectionModel()->selectedRows();
    return rows.size() == 1 ? LvContacts->itemFromIndex(rows.front()) : nullptr;
}

void TFrmContacts::updateStatus() {
    LbSumTips->setText(GetString(4009).arg(LvContacts->topLevelItemCount()));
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
    const QModelIndexList selected = LvContacts->selectionModel()->selectedRows();
    const int checked = static_cast<int>(selected.size());
    const bool rows = LvContacts->topLevelItemCount() > 0;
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
    updateDetails(checked == 1 ? LvContacts->itemFromIndex(selected.front()) : nullptr);
}

void TFrmContacts::updateDetails(QTreeWidgetItem* row) {
    const _VELK_CONTACT_RECORD* stored = row ? RecordOf(row) : nullptr;
    if (!stored) {
        for (QLabel* l : {LbName, LbPhoneNum, LbHomePhone, LbEmail, LbGroup, LbNote}) l->clear();
        return;
    }
    const _VELK_CONTACT_RECORD& r = *stored;
    LbName->setText(row->text(1));
    LbPhoneNum->setText(row->text(2));
    LbHomePhone->setText(row->text(3));
    LbEmail->setText(text(r.email, sizeof r.email));
    // Under the captions "Group" and "Note": the group name and the note.
    LbGroup->setText(row->text(5));
    LbNote->setText(text(r.note, sizeof r.note));
}
