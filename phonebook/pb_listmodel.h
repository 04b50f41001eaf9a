// The rows of the phonebook window's contact list. A row names its contact
// by index in the list's one storage and reads the stored record when it is
// painted, so no row holds a pointer into the store nor a copy of a record.
// Filling, sorting and searching replace the rows in one reset, so the view
// does per-row work only for the rows it shows.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/settings_store.h"
#include "velkdev/velkdev.h"
#include "widgets/sortkeys.h"

class QItemSelectionModel;

class TContactListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Check box, name, mobile, home number, phone 1, group name.
    static constexpr int kColumns = 6;

    explicit TContactListModel(QObject* parent);

    void SetHeaders(const QStringList& labels);
    // The check boxes show this selection: a selected row is a checked one.
    void SetSelection(const QItemSelectionModel* selection) { selection_ = selection; }

    // New rows: the contacts of `storage` in store order, as a walk of the
    // store has just yielded them, shown in the order of `column` (group
    // names by group id for the last column). The records are read during
    // the call only.
    void Fill(std::uint8_t storage, const std::vector<const _VELK_CONTACT_RECORD*>& records,
              QHash<std::int32_t, QString> groups, int column, bool descending);
    // Orders the rows by a column; equal texts keep the order they had.
    void Sort(int column, bool descending);
    // Keeps, in their order, the rows whose name, second text, e-mail,
    // mobile, home number or phone 1 contains the code-page bytes `needle`.
    void KeepContaining(const QByteArray& needle);

    // The stored contact of a row, or null once it is gone from its storage.
    const _VELK_CONTACT_RECORD* Record(int row) const;
    QString Text(int row, int column) const;
    // A row's place in the filling order, which stays the same through
    // sorts and searches.
    std::size_t FillPosition(int row) const { return shown_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A click on a check box asks for the row to be selected or unselected.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Dragged rows carry no data: the drop takes the checked rows.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

signals:
    void CheckClicked(int row, bool checked);

private:
    QString textAt(std::size_t at, int column) const;
    QString textOf(const _VELK_CONTACT_RECORD& r, int column) const;
    void order(int column, bool descending);
    void makeKeys(int column, const std::vector<const _VELK_CONTACT_RECORD*>& records);
    // The rows' stored records by filling position (null for one gone), for
    // use before anything else can run.
    std::vector<const _VELK_CONTACT_RECORD*> storedRecords() const;

    std::uint8_t storage_ = STORAGE_PC;
    std::vector<std::uint32_t> indexes_;  // by filling order
    std::vector<std::uint32_t> shown_;    // filling positions in list order
    QHash<std::int32_t, QString> groups_;
    QStringList headers_;
    TSortKeys keys_{kColumns};
    int sortedColumn_ = -1;  // the column shown_ is in the order of, -1 none
    bool sortedDescending_ = false;
    bool sortedDistinct_ = false;  // no two rows' texts in that column are equal
    const QItemSelectionModel* selection_ = nullptr;
};
