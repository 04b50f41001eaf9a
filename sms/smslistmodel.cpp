/*
 * Keeps one box's records in the order they were read, with order_ mapping each view row to a
 * record. Refill pulls the records through the Next callback and builds each cell's sort key as
 * the record is read. Sort and SetStatus change only the order or the status keys, never the
 * records vector. Every row lookup goes through order_.
 */
#include "sms/smslistmodel.h"

#include <numeric>

#include "platform/codepage.h"
#include "sms/frmsmslist.h"

TSmsListModel::TSmsListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSmsListModel::Refill(const Next& next, std::size_t expected, int column, bool descending) {
    beginResetModel();
    records_.clear();
    records_.reserve(expected + 1);
    keys_.Clear(expected);
    // The loop calls next until it returns false, passing first as true only on the first call.
    // Each record is put in place before it is read, so three records mean four calls and four
    // placements, and the empty fourth is dropped.
    for (bool first = true;; first = false) {
        SmsRecord& r = records_.emplace_back();
        if (!next(r, first)) {
            records_.pop_back();  // the last record received nothing
            break;
        }
        for (int c = 0; c < kColumnCount; ++c) keys_.Add(c, CellText(r, c));
    }
    // order_ starts as the identity permutation (0, 1, 2 and so on) before it is sorted.
    order_.resize(records_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    order(column, descending);
    endResetModel();
}

void TSmsListModel::Sort(int column, bool descending) {
    if (column < 0 || column >= kColumnCount) return;
    beginResetModel();
    order(column, descending);
    endResetModel();
}

void TSmsListModel::order(int column, bool descending) {
    // The column's keys are made from the records only where they are missing, as after SetStatus
    // has dropped the status keys.
    keys_.Ensure(column, records_.size(), [&](std::size_t at) { return CellText(records_[at], column); });
    keys_.Sort(order_, column, descending, [](std::uint32_t at) { return at; });
}

const SmsRecord* TSmsListModel::At(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= order_.size()) return nullptr;
    return &records_[order_[static_cast<std::size_t>(row)]];
}

void TSmsListModel::SetStatus(int row, std::uint8_t status) {
    if (!At(row)) return;
    // The status text changes, so the status column's keys are dropped. The row keeps its place
    // until the next sort.
    records_[order_[static_cast<std::size_t>(row)]].status = status;
    constexpr int kStatusColumn = 3;
    keys_.Reset(kStatusColumn);
    const QModelIndex cell = index(row, kStatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

QString TSmsListModel::CellText(const SmsRecord& r, int column) {
    switch (column) {
    case 0: return codepage::ToQString(r.number, sizeof r.number);
    case 1: return codepage::ToQString(r.name, sizeof r.name);
    case 2: return codepage::ToQString(r.time, sizeof r.time);
    case 3: return smsui::StatusText(r);
    case 4: return smsui::PartsText(r);
    default: return {};
    }
}

int TSmsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int TSmsListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TSmsListModel::data(const QModelIndex& index, int role) const {
    // Only the rows on screen are asked, so their texts are made on demand.
    if (role != Qt::DisplayRole || index.column() >= kColumnCount) return {};
    const SmsRecord* r = At(index.row());
    return r ? QVariant(CellText(*r, index.column())) : QVariant();
}
