// The card's stored messages as TS 27.005 shows them: store names, <stat>
// values, and records turned into the PDUs a card lists and back.
#pragma once

#include <cstdint>
#include <string>

#include "velkdev/pdu/sms_pdu.h"
#include "velkdev/velkdev.h"

namespace atsim {

using Record = _VELK_MESSAGE_RECORD;

// "SM" for the SIM (storage 0), "ME" for the card's memory (1).
const char* MemName(std::uint8_t storage);

// AT <stat> (0 received unread .. 3 stored sent, 4 all) and the record's status.
constexpr int kStatAll = 4;
int AtStat(std::uint8_t status);
std::uint8_t VelkStatus(int at);

// A text as plain ASCII ('?' for the rest), and whether it is a dialling number.
std::string Plain(const std::u16string& text);
bool IsNumber(const std::string& s);
// Record time words (year 0: now) with the local zone.
pdu::Timestamp TimestampOf(const std::uint16_t words[7]);
pdu::UserData UserDataOf(const Record& r);
// A stored record as the PDU a card lists: a DELIVER for a received
// message (class 0 when it came so), a SUBMIT for one stored to be sent.
pdu::Bytes PduOf(const Record& r, bool class0 = false);
void PutText(char* field, std::size_t width, const std::string& text);
// The user data as a record keeps it; false when it does not fit.
bool PutBody(Record& r, const pdu::UserData& ud);
// A record from a PDU the TE wrote or sent; false for one the card cannot keep.
bool RecordOf(const pdu::Message& m, std::uint8_t storage, std::uint8_t status, Record& r);

}  // namespace atsim
