#include "phonebook/pb_listmodel.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <algorithm>
#include <cstddef>
#include <numeric>

#include "phonebook/domain/bl_pb.h"
#include "platform/codepage.h"

namespace {
constexpr const char* kDragType = "application/x-linkora-contacts";

QString number(const _VELK_CONTACT_RECORD& r, int slot) {
    return codepage::ToQString(r.numbers[slot].number, sizeof r.numbers[slot].number);
}

// How many records ahead of the one at work are asked for from memory: they
// lie kilobytes apart, out of the processor's cache in a big storage, and
// the wait for them overlaps the work on the ones before.
constexpr std::size_t kAhead = 8;

struct Field {
    std::size_t offset, width;
};
constexpr std::size_t kNumbers = offsetof(_VELK_CONTACT_RECORD, numbers), kSlot = sizeof(_VELK_NUMBER_SLOT),
                      kNumber = sizeof(_VELK_NUMBER_SLOT::number);
// The fields a search looks in.
constexpr Field kSearched[] = {{offsetof(_VELK_CONTACT_RECORD, name), sizeof(_VELK_CONTACT_RECORD::name)},
                               {offsetof(_VELK_CONTACT_RECORD, text2), sizeof(_VELK_CONTACT_RECORD::text2)},
                               {offsetof(_VELK_CONTACT_RECORD, email), sizeof(_VELK_CONTACT_RECORD::email)},
                               {kNumbers + SLOT_MOBILE * kSlot, kNumber},
                               {kNumbers + SLOT_HOME * kSlot, kNumber},
                               {kNumbers + SLOT_PHONE1 * kSlot, kNumber}};

// A case-sensitive byte search in the searched fields.
bool contains(const _VELK_CONTACT_RECORD& r, const QByteArray& needle) {
    const char* base = reinterpret_cast<const char*>(&r);
    for (const Field& f : kSearched) {
        const char* field = base + f.offset;
        const std::size_t len = codepage::FieldLength(field, f.width);
        if (len >= static_cast<std::size_t>(needle.size()) &&
            std::search(field, field + len, needle.begin(), needle.end()) != field + len)
            return true;
    }
    return false;
}

// Where in the record a column's text starts.
std::size_t fieldOffset(int column) {
    switch (column) {
    case 1: return offsetof(_VELK_CONTACT_RECORD, name);
    case 2: return kNumbers + SLOT_MOBILE * kSlot;
    case 3: return kNumbers + SLOT_HOME * kSlot;
    case 4: return kNumbers + SLOT_PHONE1 * kSlot;
    default: return offsetof(_VELK_CONTACT_RECORD, groupId);
    }
}
}  // namespace

TContactListModel::TContactListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TContactListModel::SetHeaders(const QStringList& labels) {
    headers_ = labels;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void TContactListModel::Fill(std::uint8_t storage, const std::vector<const _VELK_CONTACT_RECORD*>& records,
                             QHash<std::int32_t, QString> groups, int column, bool descending) {
    beginResetModel();
    storage_ = storage;
    groups_ = std::move(groups);
    keys_.Reset();
    // The first order's keys come from the records at hand; their indexes
    // are read after, while the records are still in the processor's cache.
    makeKeys(column, records);
    indexes_.resize(records.size());
    for (std::size_t at = 0; at < records.size(); ++at) indexes_[at] = records[at]->index;
    shown_.resize(indexes_.size());
    std::iota(shown_.begin(), shown_.end(), 0u);
    sortedColumn_ = -1;
    order(column, descending);
    endResetModel();
}

void TContactListModel::Sort(int column, bool descending) {
    beginResetModel();
    order(column, descending);
    endResetModel();
}

void TContactListModel::order(int column, bool descending) {
    if (column == sortedColumn_ && descending == sortedDescending_) return;
    // Keys come from the stored records, once per filling and column.
    if (!keys_.Has(column)) makeKeys(column, storedRecords());
    const auto fillPosition = [](std::uint32_t at) { return std::size_t{at}; };
    // Turning the shown order round needs no comparison sort, and without
    // equal texts no look at the keys either.
    if (column == sortedColumn_ && sortedDistinct_) {
        std::reverse(shown_.begin(), shown_.end());
    } else if (column == sortedColumn_) {
        keys_.Reverse(shown_, column, fillPosition);
    } else {
        keys_.Sort(shown_, column, descending, fillPosition);
        sortedDistinct_ = std::adjacent_find(shown_.begin(), shown_.end(), [&](std::uint32_t a, std::uint32_t b) {
                              return keys_.Key(column, a) == keys_.Key(column, b);
                          }) == shown_.end();
    }
    sortedColumn_ = column;
    sortedDescending_ = descending;
}

void TContactListModel::makeKeys(int column, const std::vector<const _VELK_CONTACT_RECORD*>& records) {
    const std::size_t field = fieldOffset(column);
    keys_.Ensure(column, records.size(), [&](std::size_t at) {
        if (at + kAhead < records.size() && records[at + kAhead])
            __builtin_prefetch(reinterpret_cast<const char*>(records[at + kAhead]) + field);
        return records[at] ? textOf(*records[at], column) : QString();
    });
}

std::vector<const _VELK_CONTACT_RECORD*> TContactListModel::storedRecords() const {
    std::vector<const _VELK_CONTACT_RECORD*> records(indexes_.size(), nullptr);
    // The rows were filled in store order: a walk of the store meets them in
    // filling order and reads the records in the order they lie in memory,
    // where a look-up per row would jump about them. Records the filling did
    // not take are passed over.
    std::vector<const _VELK_CONTACT_RECORD*> walked;
    walked.reserve(indexes_.size());
    const _VELK_CONTACT_RECORD* r = nullptr;
    for (auto code = BL_GetFirstContactRef(&r, storage_); code == 0 && r; code = BL_GetNextContactRef(&r, storage_))
        walked.push_back(r);
    std::size_t at = 0;
    for (std::size_t w = 0; w < walked.size() && at < indexes_.size(); ++w) {
        if (w + kAhead < walked.size()) __builtin_prefetch(walked[w + kAhead]);
        if (walked[w]->index == indexes_[at]) records[at++] = walked[w];
    }
    // The store changed since the filling (a row's contact is gone or moved):
    // the rest are looked up one by one.
    for (; at < indexes_.size(); ++at) records[at] = BL_GetContactRef(storage_, indexes_[at]);
    return records;
}

void TContactListModel::KeepContaining(const QByteArray& needle) {
    const std::vector<const _VELK_CONTACT_RECORD*> records = storedRecords();
    // Tried in filling order, which is the order of the records in memory,
    // with the searched fields of records a few ahead asked for.
    std::vector<char> kept(records.size(), 0);
    for (std::size_t at = 0; at < records.size(); ++at) {
        if (at + kAhead < records.size() && records[at + kAhead])
            for (const Field& f : kSearched) __builtin_prefetch(reinterpret_cast<const char*>(records[at + kAhead]) + f.offset);
        kept[at] = records[at] && contains(*records[at], needle);
    }
    beginResetModel();
    std::erase_if(shown_, [&](std::uint32_t at) { return !kept[at]; });
    endResetModel();
}

const _VELK_CONTACT_RECORD* TContactListModel::Record(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return nullptr;
    return BL_GetContactRef(storage_, indexes_[shown_[static_cast<std::size_t>(row)]]);
}

QString TContactListModel::Text(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return {};
    return textAt(shown_[static_cast<std::size_t>(row)], column);
}

QString TContactListModel::textAt(std::size_t at, int column) const {
    const _VELK_CONTACT_RECORD* r = BL_GetContactRef(storage_, indexes_[at]);
    return r ? textOf(*r, column) : QString();
}

QString TContactListModel::textOf(const _VELK_CONTACT_RECORD& r, int column) const {
    switch (column) {
    case 1: return codepage::ToQString(r.name, sizeof r.name);
    case 2: return number(r, SLOT_MOBILE);
    case 3: return number(r, SLOT_HOME);
    case 4: return number(r, SLOT_PHONE1);
    case 5: return groups_.value(static_cast<std::int32_t>(r.groupId));
    default: return {};  // the check box column has no text
    }
}

int TContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TContactListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TContactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole && index.column() > 0) return Text(index.row(), index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return selection_ && selection_->isSelected(index) ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant TContactListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return headers_.value(section);
}

Qt::ItemFlags TContactListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TContactListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    emit CheckClicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QStringList TContactListModel::mimeTypes() const { return {QString::fromLatin1(kDragType)}; }

QMimeData* TContactListModel::mimeData(const QModelIndexList&) const {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kDragType), QByteArray());
    return data;
}
