// A list row of the phonebook windows: it keeps its own copy of the contact
// it shows, so no row points into the store.
#pragma once

#include <QTreeWidgetItem>

#include "velkdev/velkdev.h"

class TContactRow : public QTreeWidgetItem {
public:
    explicit TContactRow(const _VELK_CONTACT_RECORD& r) : record(r) {
        setFlags(flags() | Qt::ItemIsUserCheckable);
        setCheckState(0, Qt::Unchecked);
    }
    static const _VELK_CONTACT_RECORD& Of(const QTreeWidgetItem* row) {
        return static_cast<const TContactRow*>(row)->record;
    }
    _VELK_CONTACT_RECORD record;
};
