// The rows of the SMS list: copies of one box's records in the store's
// order, shown in the order of the last sort. A refill or a sort is one
// reset of the model, so the view lays out its rows once instead of making,
// moving and selecting an item per message.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "sms/domain/sms_record.h"
#include "widgets/sortkeys.h"

class TSmsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 5;
    explicit TSmsListModel(QObject* parent);

    // next(record, first) reads the first or the next record of a box into
    // record, false when there is none; the records are shown sorted by
    // `column`. Each record's sort keys are made as it is read, while it is
    // at hand, and the row vector keeps its memory from one filling to the
    // next: a large box is neither walked again for every column's keys nor
    // copied into freshly mapped pages at every reload.
    using Next = std::function<bool(SmsRecord& record, bool first)>;
    void Refill(const Next& next, std::size_t expected, int column, bool descending);
    // Orders the rows by a column's folded text; equal texts keep their order.
    void Sort(int column, bool descending);
    // The record of row `row` (view order), or null past the end.
    const SmsRecord* At(int row) const;
    // Marks the record of a row read or unread and repaints its status cell.
    void SetStatus(int row, std::uint8_t status);
    // The text of a cell, as the list and its tooltip show it.
    static QString CellText(const SmsRecord& r, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void order(int column, bool descending);

    std::vector<SmsRecord> records_;
    // order_[row] is the index into records_ shown at that row.
    std::vector<std::uint32_t> order_;
    TSortKeys keys_{kColumnCount};
};
