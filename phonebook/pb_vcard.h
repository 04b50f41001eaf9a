// vCard files (".vcf"), for contacts kept in other programs. Version 3.0 is
// written; 2.1 and 3.0 are read. Texts are UTF-8 in the file and the system
// code page in the records. A card maps onto the record's name, the five
// number slots (cell -> mobile, home -> home, any other -> phone 1 to 3),
// e-mail, URL and note; everything else in a card is ignored.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <vector>

#include "velkdev/velkdev.h"

namespace pbvcard {

// One file holding every record, in order.
QByteArray Write(const std::vector<_VELK_CONTACT_RECORD>& records);

struct ReadResult {
    std::vector<_VELK_CONTACT_RECORD> records;  // storage byte and group 0
    std::size_t skipped = 0;  // cards without a name or number, or cut off
};
ReadResult Parse(const QByteArray& file);

}  // namespace pbvcard
