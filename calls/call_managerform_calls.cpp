// Dial, incoming calls, answer, hang-up, call handling and the choosers, and
// the library's call messages.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstring>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "calls/call_managerform.h"
#include "calls/callhangupmsg.h"
#include "calls/sendspecialdtmf.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/delay.h"
#include "platform/timer.h"
#include "widgets/imagebutton.h"


using S = calls::CallState;

namespace {
constexpr int kIdTries = 3;        // a card lost mid-call must not hang the window
// With three tries and this pause between them, learnCallIds spends at most 400 ms in delays (two
// pauses of 200 ms) before it gives up.
constexpr int kIdRetryMs = 200;
// Every character of a dial text must be one of these; P and W pass the check because splitTail
// has already cut the tail of tones off at the first of them.
const QString kDialChars = QStringLiteral("#*+0123456789PW");

// A linear search of a short state list, used where a switch would repeat the same branch.
bool oneOf(S s, std::initializer_list<S> set) {
    for (S x : set)
        if (x == s) return true;
    return false;
}
}  // namespace

// --- dialling -------------------------------------------------------------------------

void TCall_managerform::DialRequest(const QString& number) {
    // Only Idle, Held and ConferenceHeld start a dial; in any other state the request is dropped
    // silently, whereas Dial itself reports error 5018.
    if (state_ == S::Idle) Dial(number);
    else if (state_ == S::Held) dialSecond(number, S::HeldDialling);
    else if (state_ == S::ConferenceHeld) dialSecond(number, S::ConferenceHeldDialling);
}

void TCall_managerform::splitTail(const QString& t) {
    const int p = t.indexOf(u'P');
    const int w = t.indexOf(u'W');
    // The earlier of P and W wins: for "123W45P6", w is 3 and p is 6, so sep is 3, numberPart_
    // becomes "123" and tail_ becomes "W45P6", which keeps the separator as its first character.
    const int sep = (w >= 0 && (p < 0 || w < p)) ? w : p;
    // With no separator the number part, tail and pending flag are cleared, so a tail from an
    // earlier dial cannot reach this one.
    if (sep < 0) {
        numberPart_.clear();
        tail_.clear();
        tailPending_ = false;
        SpicalDTMF->clear();
        return;
    }
    numberPart_ = t.left(sep);
    tail_ = t.mid(sep);
    tailPending_ = true;
    tailWaits_ = false;
    SpicalDTMF->setText(tail_);
}

// Steps shared by both dial paths: the text, emergency, device state, name,
// slot. False when the dial stops here.
bool TCall_managerform::validDialText(const QString& text, bool second) {
    // Validation and the slot use the text cut to kNumberMax, while Dial and dialSecond send up to
    // 32 characters of the uncut text.
    const QString t = text.left(static_cast<int>(calls::kNumberMax));
    if (t.isEmpty()) {
        // An empty text dials nothing; it asks the TCrForm window, if one exists, to show the
        // dialled calls. invokeMethod by name needs ShowDialledCalls to be a slot or invokable
        // there.
        if (QWidget* cr = windows::Find("TCrForm")) QMetaObject::invokeMethod(cr, "ShowDialledCalls");
        return false;
    }
    for (QChar c : t)
        if (!kDialChars.contains(c)) {
            error(5002);
            return false;
        }
    // Both callers run splitTail first, so a dial string with a tail is judged as an emergency
    // number by its number part alone.
    const QString number = tailPending_ ? numberPart_ : t;
    emergency_ = IsEmergencyNumber(number);
    static constexpr std::uint8_t kEmergencyStates[] = {4, 5, 6, 8, 9, 10, 11, 12};
    // An emergency number may be dialled in device states 4, 5, 6 and 8 to 12; any other number
    // only in 11 or 12.
    const bool allowed = emergency_ ? std::find(std::begin(kEmergencyStates), std::end(kEmergencyStates),
                                                deviceState_) != std::end(kEmergencyStates)
                                    : deviceState_ == 11 || deviceState_ == 12;
    if (!allowed) {
        // Only device state 1, and state 4 for an ordinary number, explain the refusal; other
        // refused states return without a message.
        if (deviceState_ == 1) error(11);
        else if (!emergency_ && deviceState_ == 4) error(12);
        return false;
    }
    dialName_ = lookUpName(number);
    const QByteArray n = codepage::FromQString(t);
    const QByteArray name = codepage::FromQString(dialName_);
    // Take returns a negative index when all three slots are in use, which ends the dial with
    // error 5026.
    const int slot = table_.Take(n.constData(), name.constData(), calls::kKindDialled);
    if (slot < 0) {
        error(5026, 1);
        (void)second;
        return false;
    }
    // The new slot becomes the active role; dialSecond releases it through this role when
    // Velk_Dial fails.
    table_.roles.active = slot;
    Memo1->setPlainText(dialName_.isEmpty() ? t : dialName_);
    return true;
}

void TCall_managerform::Dial(const QString& text) {
    if (state_ != S::Idle) {
        error(5018);
        return;
    }
    splitTail(text);
    if (!validDialText(text, false)) return;
    // In device state 12 the current earphone level is saved in the file before the card is set to
    // level 2; connected and dialFailed later call restoreEarphoneAfterDial.
    if (deviceState_ == 12) {
        VolConfig c = ReadVolConfig();
        c.savedEarphone = c.earphone;
        WriteVolConfig(c);
        setCardEarphone(2);
    }
    earphoneCheck();
    // The card receives the number part when a tail exists, otherwise the first 32 characters of
    // the text.
    const QByteArray number = codepage::FromQString(tailPending_ ? numberPart_ : text.left(32));
    std::uint8_t ignored = 0;
    if (Velk_Dial(number.constData(), &ignored) != 0) {
        setState(S::Idle);
        return;
    }
    // Only a successful dial arms keypad tones; connected starts the tail only when this flag and
    // tailPending_ are both set.
    keypadDtmf_ = true;
    if (TMainform* m = main()) {
        m->SetMainTitle(GetString(1004));
        m->CallButtonClick();
    }
    show();
    Memo1->moveCursor(QTextCursor::End);
    setState(S::Dialling);
    // If no dial result arrives before tmrDial fires, tmrDialTimer treats the dial as failed
    // without showing a text.
    tmrDial->SetEnabled(true);
}

// Unlike Dial, a failed second dial frees the slot taken for it and redraws the current state,
// because the held call is still there; it neither checks nor lowers the earphone.
void TCall_managerform::dialSecond(const QString& text, calls::CallState next) {
    splitTail(text);
    if (!validDialText(text, true)) return;
    const QByteArray number = codepage::FromQString(tailPending_ ? numberPart_ : text.left(32));
    std::uint8_t ignored = 0;
    if (Velk_Dial(number.constData(), &ignored) != 0) {
        table_.Release(table_.roles.active, now());
        error(5008);
        showState();
        return;
    }
    keypadDtmf_ = true;
    setState(next);
    tmrDial->SetEnabled(true);
}

void TCall_managerform::earphoneCheck() {
    std::uint8_t present = 1;
    // When the check itself fails, only error 2 is shown and no notice appears.
    if (Velk_CheckEarPhone(&present) != 0) {
        error(2);
        return;
    }
    // A notice appears only when no earphone is present and none is open; with WA_DeleteOnClose
    // the QPointer empties when the box closes, so a later check can show a new one.
    if (present || earphoneNotice_) return;
    auto* box = new TMessageBoxForm(this, 2, QStringLiteral("MSG_BUTTON_NOMODAL"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->SetText(GetString(5013));
    box->OnRelease = [this] { NoticeClosed(); };
    earphoneNotice_ = box;
    box->show();
    messagebox::NotifyShown(*box);
}

// --- incoming ---------------------------------------------------------------------------

void TCall_managerform::IncomingCall(const QString& text) {
    // Next yields no state when the transition table has no incoming step from the current state,
    // and the notification is ignored.
    const auto next = calls::Next(calls::kOnIncoming, state_);
    if (!next) return;
    const QByteArray n = codepage::FromQString(text.left(static_cast<int>(calls::kNumberMax)));
    // The card repeats the notification while a call rings.
    if (table_.FindNumber(n.constData()) >= 0) return;
    TMainform* m = main();
    if (m && m->DataState() == 1) {
        // The data connection is being dialled: note the call, show nothing.
        const int slot = table_.Take(n.constData(), "", calls::kKindIncoming);
        if (slot >= 0) table_.roles.ringing = slot;
        return;
    }
    // An empty caller number shows string 5015 in the memo, yet the slot stores an empty name.
    const QString name = text.isEmpty() ? GetString(5015) : lookUpName(text);
    const QByteArray nameBytes = codepage::FromQString(text.isEmpty() ? QString() : name);
    if (m) m->CallButtonClick();
    show();
    Memo1->setPlainText((name.isEmpty() ? text : name).left(static_cast<int>(calls::kNumberMax)));
    const QString shownNumber = name.isEmpty() ? text : name;
    // While a ringing call is already shown, a new notification overwrites that slot's number and
    // name instead of taking a second slot, and the status display gets 1 instead of 0.
    if (calls::IsRinging(shown_) && table_.InUse(table_.roles.ringing)) {
        calls::CallSlot& s = table_.slot(table_.roles.ringing);
        // The field is zeroed first, so every byte strncpy does not write stays zero.
        std::memset(s.number, 0, sizeof s.number);
        std::strncpy(s.number, n.constData(), calls::kNumberMax);
        std::memset(s.name, 0, sizeof s.name);
        std::strncpy(s.name, nameBytes.constData(), calls::kNumberMax);
        if (m && m->Status()) m->Status()->ShowIncomingCall(shownNumber, 1);
        return;
    }
    const int slot = table_.Take(n.constData(), nameBytes.constData(), calls::kKindIncoming);
    if (slot < 0) {
        error(5026, 1);
        return;
    }
    table_.roles.ringing = slot;
    // The state moves only after a slot is taken; with a full table it stays as it was and error
    // 5026 is shown.
    setState(*next);
    if (m && m->Status()) m->Status()->ShowIncomingCall(shownNumber, 0);
}

void TCall_managerform::stopNotice() {
    if (TMainform* m = main(); m && m->Status()) m->Status()->StopIncomingCall();
}

// --- answering -----------------------------------------------------------------------

void TCall_managerform::answer() {
    stopNotice();
    if (state_ == S::Incoming) earphoneCheck();
    std::uint8_t outcome = 0;
    // If the card call fails, the window changes nothing further; the notice has already stopped.
    if (Velk_Answer(&outcome) != 0) return;
    learnCallIds();
    const calls::SlotTime t = now();
    // VELK_ANSWER_DONE connects the ringing slot as the active call; any other outcome takes the
    // refused transition and frees the ringing slot, and only VELK_ANSWER_REFUSED shows error
    // 5009.
    if (outcome == VELK_ANSWER_DONE) {
        const auto next = calls::Next(calls::kOnAnswered, state_);
        if (!next) return;
        auto& r = table_.roles;
        r.active = r.ringing;
        r.ringing = -1;
        table_.Connect(r.active, calls::kKindReceived, t);
        keypadDtmf_ = true;
        setState(*next);
        return;
    }
    const auto next = calls::Next(calls::kOnRefused, state_);
    if (!next) return;
    // The rejected flag is true only while this release runs.
    table_.rejected = true;
    table_.Release(table_.roles.ringing, t);
    table_.rejected = false;
    setState(*next);
    if (outcome == VELK_ANSWER_REFUSED) error(5009);
}

void TCall_managerform::answeredElsewhere() {
    auto& r = table_.roles;
    if (!table_.InUse(r.ringing)) return;
    // Another call that was active is on hold now, as after an answer.
    if (table_.InUse(r.active) && r.active != r.ringing) r.held = r.active;
    r.active = r.ringing;
    r.ringing = -1;
    table_.Connect(r.active, calls::kKindReceived, now());
    keypadDtmf_ = true;
    stopNotice();
    learnCallIds();
    // Active is set directly, not through the transition table.
    setState(S::Active);
}

// The current-call list names the network's ids; a new call takes the id no
// other slot holds. Asked a few times only: a card that went away answers
// nothing, and the window must not wait for it.
void TCall_managerform::learnCallIds() {
    // Ids are read only in device state 12.
    if (deviceState_ != 12) return;
    _VELK_CALL_LIST list{};
    bool read = false;
    for (int i = 0; i < kIdTries && !read; ++i) {
        if (i > 0) platform::Delay(kIdRetryMs);
        std::memset(&list, 0, sizeof list);
        read = Velk_SendCLCCCmd(&list) == 0;
    }
    if (!read) return;
    // The count is clamped so a large count cannot read past the entries array.
    const std::uint32_t count = std::min<std::uint32_t>(list.count, VELK_CALL_LIST_MAX);
    int unknownEntry = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto& e = list.entries[i];
        // Only entries with status 0 or 1 are considered; the last unknown id and the last slot
        // without an id win, so one call at most gets an id per read. Example: listed ids 1 and 2,
        // slot 0 holding 1 and slot 2 holding -1, gives slot 2 the id 2.
        if (e.status != 0 && e.status != 1) continue;
        if (table_.FindId(e.id) < 0) unknownEntry = e.id;
    }
    int slotWithout = -1;
    for (int i = 0; i < calls::kSlotCount; ++i)
        if (table_.InUse(i) && table_.slot(i).id == -1) slotWithout = i;
    if (unknownEntry >= 0 && slotWithout >= 0) table_.slot(slotWithout).id = unknownEntry;
}

// --- ending ------------------------------------------------------------------------------

void TCall_managerform::hangupAll() {
    stopNotice();
    // If the card refuses the hang-up, no slot is released and the state stays.
    if (Velk_Hangup() != 0) {
        error(5010);
        return;
    }
    // Set from the Incoming state, the flag stays on through the releases below until it is
    // cleared after the ringing slot.
    if (state_ == S::Incoming) table_.rejected = true;
    stopTail();
    const calls::SlotTime t = now();
    auto& r = table_.roles;
    table_.Release(r.active, t);
    table_.Release(r.held, t);
    if (table_.InUse(r.ringing)) {
        // A ringing call that is turned away counts as received.
        table_.rejected = true;
        table_.Release(r.ringing, t);
    }
    table_.rejected = false;
    // Conference members are freed as well, so every role ends empty before Idle.
    table_.ReleaseConference(t);
    setState(S::Idle);
}

void TCall_managerform::dialFailed(bool showText) {
    tmrDial->SetEnabled(false);
    const auto next = calls::Next(calls::kOnDialFailed, state_);
    if (!next) return;
    // An emergency dial does not call restoreEarphoneAfterDial on failure.
    const bool wasEmergency = emergency_;
    table_.Release(table_.roles.active, now());
    stopTail();
    if (!wasEmergency) restoreEarphoneAfterDial();
    setState(*next);
    if (showText) error(5008);
}

void TCall_managerform::connected() {
    // The tail starts before the transition check, so it runs even when the table has no connected
    // step from this state.
    if (tailPending_ && keypadDtmf_) startTail();
    tmrDial->SetEnabled(false);
    const auto next = calls::Next(calls::kOnConnected, state_);
    if (!next) return;
    learnCallIds();
    table_.Connect(table_.roles.active, calls::kKindDialled, now());
    restoreEarphoneAfterDial();
    setState(*next);
}

void TCall_managerform::farEnd() {
    // A chooser open at this moment sees the flag and discards its answer.
    eventArrived_ = true;
    stopTail();
    auto& r = table_.roles;
    // The active slot is freed before the transition check, so it is gone even when no transition
    // follows.
    table_.Release(r.active, now());
    const auto next = calls::Next(calls::kOnFarEnd, state_);
    if (!next) return;
    if (state_ == S::HeldIncoming) {
        // The held call went: only the ringing one is left.
        table_.Release(r.held, now());
        r.held = -1;
    }
    setState(*next);
}

void TCall_managerform::ringStopped() {
    if (TMainform* m = main(); m && m->Status()) m->Status()->ShowMissedCall();
    stopNotice();
    const auto next = calls::Next(calls::kOnRingStopped, state_);
    // The missed-call display and the slot release happen whether or not a transition exists.
    table_.Release(table_.roles.ringing, now());
    if (next) setState(*next);
}

void TCall_managerform::tmrDialTimer() {
    tmrDial->SetEnabled(false);
    if (calls::IsDialling(state_)) dialFailed(false);
}

// --- buttons -------------------------------------------------------------------------

void TCall_managerform::ImButtonDialClick() {
    // While a tail waits for the user, the Dial button resumes the tail instead of acting on the
    // call.
    if (tailWaits_ && keypadDtmf_) {
        continueTail();
        return;
    }
    if (oneOf(state_, {S::Incoming, S::ActiveWaiting, S::HeldIncoming, S::ActiveHeldWaiting, S::ConferenceWaiting}))
        stopNotice();
    switch (state_) {
    case S::Idle: Dial(Memo1->toPlainText()); return;
    case S::Incoming:
    case S::HeldIncoming:
    // answer stops the notice itself, so ConferenceHeldIncoming needs no entry in the list above.
    case S::ConferenceHeldIncoming: answer(); return;
    case S::Held: dialSecond(Memo1->toPlainText(), S::HeldDialling); return;
    case S::ConferenceHeld: dialSecond(Memo1->toPlainText(), S::ConferenceHeldDialling); return;
    default: runChooser(calls::Button::Dial); return;
    }
}

void TCall_managerform::ImButtonHangupClick() {
    if (calls::IsRinging(state_)) stopNotice();
    // During dialling the dial is aborted; if the abort fails, the state stays and error 5008 is
    // shown.
    if (calls::IsDialling(state_)) {
        if (Velk_ATDAbort() != 0) {
            error(5008);
            return;
        }
        dialFailed(false);
        return;
    }
    // Incoming and Active end everything at once; every other state goes to the chooser table.
    if (state_ == S::Incoming || state_ == S::Active) {
        hangupAll();
        return;
    }
    runChooser(calls::Button::Hangup);
}

void TCall_managerform::ImButtonFucClick() { runChooser(calls::Button::Fuc); }

void TCall_managerform::runChooser(calls::Button button) {
    const calls::ChooserRow* row = calls::FindChooser(state_, button);
    if (!row) return;
    int chosen = 0;
    // A confirm row asks a yes/no question and on 1 runs action 0; other rows list their action
    // texts and run the chooser, which lives on the stack only while RunChooser runs.
    if (row->confirm) {
        if (AskMessageBox(this, GetString(static_cast<unsigned>(row->confirm)) + QLatin1Char('?'), 3) != 1) return;
    } else {
        QStringList options;
        for (int i = 0; i < row->count; ++i)
            options << GetString(static_cast<unsigned>(row->actions[static_cast<std::size_t>(i)].text));
        TCallHangupMsgDfm chooser(this, options);
        chooser_ = &chooser;
        eventArrived_ = false;
        chosen = RunChooser(chooser);
        chooser_ = nullptr;
        // A call event during the choice makes the answer stale.
        if (eventArrived_ || chosen < 0 || chosen >= row->count) return;
    }
    const calls::Action& a = row->actions[static_cast<std::size_t>(chosen)];
    // A hangup action ends every call; any other is sent as a call-handling code built from the
    // table.
    if (a.hangup) hangupAll();
    else sendCode(calls::ActionCode(a, table_));
}

void TCall_managerform::sendCode(int code) {
    // A code naming a call whose id is not known would act on another call.
    if (code < 0 || Velk_SendCHLDCommand(code) != 0) {
        error(2);
        return;
    }
    // A code of 10 or more carries a call id in its last digit: code 12 looks up the slot with id
    // 2, and x stays -1 when no slot has it.
    const int x = code >= 10 ? table_.FindId(code % 10) : -1;
    const calls::ChldRow* row = calls::FindChld(state_, code, table_, x);
    if (!row) return;
    if (x >= 0 && x == table_.roles.active) stopTail();
    calls::ApplyChld(*row, table_, x, now());
    if (row->code == 1 || row->code == 2) learnCallIds();
    setState(row->next);
}

void TCall_managerform::HangupSelClick() {
    const int row = CallListView->currentRow();
    // List row 1 aims at Member2, any other row at Member1; with no row selected (-1) nothing is
    // sent.
    const calls::Action a{0, false, 10, row == 1 ? calls::Target::Member2 : calls::Target::Member1};
    if (row >= 0) sendCode(calls::ActionCode(a, table_));
}

void TCall_managerform::HoldItemSelClick() {
    const int row = CallListView->currentRow();
    // The same as HangupSelClick, but the action carries 20 instead of 10.
    const calls::Action a{0, false, 20, row == 1 ? calls::Target::Member2 : calls::Target::Member1};
    if (row >= 0) sendCode(calls::ActionCode(a, table_));
}

// --- messages ------------------------------------------------------------------------

LRESULT TCall_managerform::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_CALL_INCOMING: {
        // lParam carries the caller number as a byte string; a null pointer counts as an empty
        // number.
        const char* caller = reinterpret_cast<const char*>(lParam);
        IncomingCall(caller ? codepage::ToQString(caller) : QString());
        return 0;
    }
    case UM_CALL_DIAL_RESULT:
        // wParam 1 means connected; any other value fails the dial only while dialling, showing
        // text when it is nonzero.
        if (wParam == 1) connected();
        else if (calls::IsDialling(state_)) dialFailed(wParam != 0);
        return 0;
    case UM_CALL_RELEASED: farEnd(); return 0;
    case UM_CALL_ANSWERED:
        eventArrived_ = true;
        answeredElsewhere();
        return 0;
    case UM_CALL_IDLE:
        eventArrived_ = true;
        stopTail();
        stopNotice();
        // The library's idle message forces Idle from any state.
        if (state_ != S::Idle) setState(S::Idle);
        return 0;
    case UM_CALL_MISSED:
        eventArrived_ = true;
        ringStopped();
        return 0;
    // Other messages are not handled and return 0.
    default: return 0;
    }
}
