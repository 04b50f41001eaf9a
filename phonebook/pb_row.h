// A list row of the phonebook windows. It names its contact by storage and
// index and reads the stored record when asked, so no row holds a pointer
// into the store, nor a copy of a 3494-byte record per row. `at` is the
// row's place in the filling order, which the sort keys go by.
#pragma once

#include <QTreeWidgetItem>
#include <cstddef>
#include <cstdint>

#include "phonebook/domain/bl_pb.h"
#include "velkdev/velkdev.h"

class TContactRow : public QTreeWidgetItem {
public:
    TContactRow(const _VELK_CONTACT_RECORD& r, std::size_t at) : storage(r.storage), index(r.index), at(at) {
        setFlags(flags() | Qt::ItemIsUserCheckable);
        setCheckState(0, Qt::Unchecked);
    }
    // The stored contact, or null once it is gone from its storage.
    static const _VELK_CONTACT_RECORD* Of(const QTreeWidgetItem* row) {
        const auto* r = static_cast<const TContactRow*>(row);
        return r ? BL_GetContactRef(r->storage, r->index) : nullptr;
    }
    std::uint8_t storage;
    std::uint32_t index;
    std::size_t at;
};
