// The call families of the library, one small table of operations each.
//
// The front (front.cpp, front_stores.cpp) owns the Velk_ functions: it checks
// what every call needs (the library started, a known storage code), serves
// the computer store (storage code 2) itself and hands storages 0 and 1 to
// the chosen backend's family. A backend that offers no such family makes the
// call answer VELK_E_UNSUPPORTED; a window never learns which backend it has.
//
// The signatures are those of the Velk_ calls, so a family is filled in by
// copying the call list of its header. A later family (sending, voice,
// network, USSD, toolkit) adds one interface here and one accessor to Backend.
#pragma once

#include <cstdint>

#include "velkdev/velkdev.h"

namespace velk {

// Card state, power, SIM, PIN, lock, signal, operator, versions, modem, AT port.
class DeviceFamily {
public:
    virtual ~DeviceFamily() = default;
    virtual VELK_RESULT Echo() = 0;
    virtual VELK_RESULT ClearEcho() = 0;
    virtual VELK_RESULT Poweroff(std::uint8_t untilReinserted) = 0;
    virtual VELK_RESULT EnableCheckCard(bool enable) = 0;
    virtual VELK_RESULT GetOperationMode(std::uint8_t* mode) = 0;
    virtual VELK_RESULT SetOperationMode(std::uint8_t mode) = 0;
    virtual VELK_RESULT NetcardStart() = 0;
    virtual VELK_RESULT NetcardStop() = 0;
    virtual VELK_RESULT TestSimState() = 0;
    virtual VELK_RESULT GetPinState(std::uint8_t* state) = 0;
    virtual VELK_RESULT QueryPINLeftTimes(std::uint8_t* pinLeft, std::uint8_t* pukLeft) = 0;
    virtual VELK_RESULT SetPin(const char* code, const char* newPin) = 0;
    virtual VELK_RESULT IfPinEnable(std::uint8_t* enabled) = 0;
    virtual VELK_RESULT SetPinEnable(std::uint8_t enable, const char* pin) = 0;
    virtual VELK_RESULT ChangePinPasswd(const char* oldPin, const char* newPin) = 0;
    virtual VELK_RESULT IsNetSupportLock(std::uint8_t* supported) = 0;
    virtual VELK_RESULT GetNetLockStatus(std::uint8_t* status) = 0;
    virtual VELK_RESULT UnlockNet(const char* code, std::uint8_t* outcome) = 0;
    virtual VELK_RESULT QueryImei(char* imei36) = 0;
    virtual VELK_RESULT GetSoftwareVersion(char* version100, char* inner100) = 0;
    virtual VELK_RESULT GetBoardVersion(char* version100) = 0;
    virtual VELK_RESULT GetCsq(std::uint32_t* signal) = 0;
    virtual VELK_RESULT GetNetworkPara(_VELK_NETWORK_PARA* para) = 0;
    virtual VELK_RESULT GetZdonPara(_VELK_ZDON_PARA* para) = 0;
    virtual VELK_RESULT GetEmergencyCall(_VELK_EMERGENCY_LIST* list) = 0;
    // Storages 0 and 1; the front answers storage 2.
    virtual VELK_RESULT GetFieldSizes(_VELK_FIELD_SIZES* sizes) = 0;
    virtual VELK_RESULT SetSmsConfig(const _VELK_SMS_CONFIG& config) = 0;
    virtual VELK_RESULT SetModemPara(const char* pdpType, const char* apn, const char* pdpAddress) = 0;
    virtual VELK_RESULT OpenAT() = 0;
    virtual VELK_RESULT CloseAT(std::uint8_t forConnection) = 0;
    virtual VELK_RESULT SetIsDialing(std::uint8_t dialing) = 0;
    virtual VELK_RESULT ATDAbort() = 0;
};

// One message store, addressed by storage code: the card's two (0 SIM,
// 1 card memory) in a backend, the computer's (2) in the front. Records are
// not null; the front has checked that.
class MessageStore {
public:
    virtual ~MessageStore() = default;
    virtual VELK_RESULT LoadMessages(std::uint8_t storage) = 0;
    virtual VELK_RESULT GetFirstMessage(_VELK_MESSAGE_RECORD* record) = 0;
    virtual VELK_RESULT GetNextMessage(_VELK_MESSAGE_RECORD* record) = 0;
    virtual VELK_RESULT GetMessage(std::uint32_t index, _VELK_MESSAGE_RECORD* record) = 0;
    virtual VELK_RESULT SaveMessage(_VELK_MESSAGE_RECORD* record) = 0;
    virtual VELK_RESULT DeleteMessage(std::uint16_t index, std::uint8_t storage) = 0;
    virtual VELK_RESULT SetMessageStatus(std::uint16_t index, std::uint8_t read, std::uint8_t storage) = 0;
};

// The card's message family: its stores and its SMS settings.
class MessageFamily : public MessageStore {
public:
    virtual VELK_RESULT InitSmsSet() = 0;
    virtual VELK_RESULT GetSmsCenter(char* number34) = 0;
    virtual VELK_RESULT SetSmsCenter(const char* number) = 0;
    virtual VELK_RESULT GetSmsSaveLocation(std::uint32_t* location) = 0;
    virtual VELK_RESULT SetSmsSaveLocation(std::uint32_t location) = 0;
};

// Sending: one message (one part of a concatenated one) handed to the
// network. Delivery reports come later through the send-report callback.
// The record is not null, its size is checked and its texts are terminated.
class SendFamily {
public:
    virtual ~SendFamily() = default;
    virtual VELK_RESULT SendMessage(_VELK_MESSAGE_RECORD* record) = 0;
};

// Contacts and groups of one storage (the record's storage byte, or the
// storage argument). Pointers are not null.
class ContactFamily {
public:
    virtual ~ContactFamily() = default;
    virtual VELK_RESULT GetContactCount(std::uint8_t storage, std::uint32_t* count) = 0;
    virtual VELK_RESULT LoadContacts(std::uint8_t storage) = 0;
    virtual VELK_RESULT GetFirstContact(_VELK_CONTACT_RECORD* record) = 0;
    virtual VELK_RESULT GetNextContact(_VELK_CONTACT_RECORD* record) = 0;
    virtual VELK_RESULT NewContact(_VELK_CONTACT_RECORD* record) = 0;
    virtual VELK_RESULT SetContact(std::uint32_t index, const _VELK_CONTACT_RECORD* record) = 0;
    virtual VELK_RESULT DeleteContact(std::uint32_t index, std::uint8_t storage) = 0;
    virtual VELK_RESULT LoadGroup(std::uint8_t storage) = 0;
    virtual VELK_RESULT GetFirstGroup(_VELK_GROUP_RECORD* record) = 0;
    virtual VELK_RESULT GetNextGroup(_VELK_GROUP_RECORD* record) = 0;
    virtual VELK_RESULT SaveGroup(const _VELK_GROUP_RECORD* record) = 0;
    virtual VELK_RESULT SetGroup(const _VELK_GROUP_RECORD* record) = 0;
    virtual VELK_RESULT DeleteGroup(std::int32_t id, std::uint8_t storage) = 0;
};

// Call entries (call lists and the connection log). The lists are read from
// the computer store only, so the walk is not part of a card's family.
class CallEntryFamily {
public:
    virtual ~CallEntryFamily() = default;
    virtual VELK_RESULT SaveCallEntry(_VELK_CALL_ENTRY* entry) = 0;
    virtual VELK_RESULT DeleteCallEntry(std::uint32_t index, std::uint8_t storage) = 0;
    virtual VELK_RESULT ClearCallEntries(std::uint8_t listKind, std::uint8_t storage) = 0;
    virtual VELK_RESULT GetCallEntryCount(std::uint8_t listKind, std::uint8_t storage, std::uint32_t* count) = 0;
};

// The computer store's call entries: the family plus the walk.
class CallEntryStore : public CallEntryFamily {
public:
    virtual VELK_RESULT GetFirstCallEntry(std::uint8_t listKind, _VELK_CALL_ENTRY* entry) = 0;
    virtual VELK_RESULT GetNextCallEntry(_VELK_CALL_ENTRY* entry) = 0;
};

// Voice calls on the network: dialling, answering, call handling, the
// current-call list, tones and levels. Pointers are not null.
class VoiceFamily {
public:
    virtual ~VoiceFamily() = default;
    virtual VELK_RESULT Dial(const char* number) = 0;
    virtual VELK_RESULT Answer(std::uint8_t* outcome) = 0;
    virtual VELK_RESULT Hangup() = 0;
    virtual VELK_RESULT SendCHLDCommand(std::int32_t code) = 0;
    virtual VELK_RESULT SendCLCCCmd(_VELK_CALL_LIST* list) = 0;
    virtual VELK_RESULT SetDTMF(char tone) = 0;
    virtual VELK_RESULT CheckEarPhone(std::uint8_t* present) = 0;
    virtual VELK_RESULT SetEarphoneVol(std::uint8_t level) = 0;
    virtual VELK_RESULT ReadEarPhoneVol(std::uint32_t* raw) = 0;
    virtual VELK_RESULT SetMicrophoneVol(std::uint8_t level) = 0;
};

// --- Network selection and supplementary services -----------------------------
// Selection mode, band, operator search and manual choice. GetOperaterList
// and SetOperator take seconds, as a real card's do; the front keeps them off
// the library thread. Pointers are not null; list has room for *count records.
class NetworkFamily {
public:
    virtual ~NetworkFamily() = default;
    virtual VELK_RESULT GetNetworkSelectMode(std::uint8_t* mode) = 0;
    virtual VELK_RESULT SetNetworkSelectMode(std::uint8_t mode) = 0;
    virtual VELK_RESULT SetBand(std::uint8_t band) = 0;
    virtual VELK_RESULT GetBandSelectMode(std::uint8_t* band) = 0;
    virtual VELK_RESULT GetOperaterList(_VELK_OPERATOR_RECORD* list, std::uint32_t* count) = 0;
    virtual VELK_RESULT SetOperator(const _VELK_OPERATOR_CHOICE& choice) = 0;
};

// The supplementary services the program sets: caller identity presentation.
class ServiceFamily {
public:
    virtual ~ServiceFamily() = default;
    virtual VELK_RESULT CallerModeSetCmd(std::uint8_t mode) = 0;
};

// --- USSD and SIM toolkit ------------------------------------------------

// USSD: requests and replies to the network, the end of a dialogue. Answers
// come later as message 3125 (front/service_events.h). The text is checked.
class UssdFamily {
public:
    virtual ~UssdFamily() = default;
    virtual VELK_RESULT SendUssdRequest(const char* text, std::uint32_t length) = 0;
    virtual VELK_RESULT SendUssdCancel() = 0;
};

// The SIM toolkit: the user's side of the toolkit dialogue. The SIM's
// requests come later as messages 3225..3231 (front/service_events.h).
class StkFamily {
public:
    virtual ~StkFamily() = default;
    virtual VELK_RESULT SetStkMainMenu() = 0;
    virtual VELK_RESULT SetStkMenuBack(std::uint8_t back) = 0;
    virtual VELK_RESULT SelectStkMainMenu(std::uint32_t id) = 0;
    virtual VELK_RESULT SelectStkSubMenu(std::uint32_t id) = 0;
    virtual VELK_RESULT StkInputText(std::uint8_t kind, const char* text) = 0;
    virtual VELK_RESULT StkConfirmDisplayText() = 0;
};

}  // namespace velk
