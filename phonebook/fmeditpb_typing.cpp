// What the contact form's edits accept while typing, and saving the form.
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QRadioButton>
#include <cstring>

#include "app/messagebox.h"
#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/domain/pb_fit.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "platform/codepage.h"
#include "sms/domain/sms_coding.h"

namespace {
// A SIM name is fitted to this many bytes of 7-bit text and this UCS-2 budget.
constexpr std::int32_t kSimNameBytes = 49;
// Names of 7-bit text are checked by character count and all other names by two bytes per
// character; this constant caps that byte count, so a UCS-2 name stops at 64 characters whatever
// the storage allows.
constexpr std::size_t kSimNameBudget = 50;
constexpr int kUcs2NameBytes = 128;

// Keys with no text, such as arrows or modifiers, and control characters below 0x20, such as
// Backspace (0x08) and Enter (0x0D), are not printable, so the key filters never block editing
// keys.
bool printable(const QString& typed) { return !typed.isEmpty() && typed.front().unicode() >= 0x20; }

// Converts the text to the platform code page, then copies the bytes into the record's fixed-width
// field.
void put(char* field, std::size_t width, const QString& text) {
    const QByteArray bytes = codepage::FromQString(text);
    codepage::CopyText(field, width, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// When BL_AddContact returns one of these three codes, the save failure shows message 4049 with
// the storage's name; any other nonzero code shows the general message 4046.
bool full(std::uint16_t code) { return code == 4400 || code == 4401 || code == 4402; }
}  // namespace

// Returning true swallows the key press. Only key presses are filtered: the name edit gets the
// name check, and every other watched line edit gets the number check.
bool TFmEditPB::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (watched == EdName && refuseNameKey(typed)) return true;
        if (watched != EdName && qobject_cast<QLineEdit*>(watched) && refuseNumberKey(typed)) return true;
    }
    return TPbDialog::eventFilter(watched, event);
}

// Judges the text as it is before the key. A key typed over a selection is never refused, because
// it replaces text rather than adding to it. Coding 1 is limited in characters; any other coding
// is limited in bytes at two per character.
bool TFmEditPB::refuseNameKey(const QString& typed) const {
    if (!printable(typed) || EdName->hasSelectedText()) return false;
    SettingRecord l2{}, l4{};
    BL_GetSetting(&l2, Storage(), KIND_TEXT);
    BL_GetSetting(&l4, Storage(), KIND_UCS2);
    const QString name = EdName->text();
    const QByteArray bytes = codepage::FromQString(name);
    if (GetSmsCoding(bytes.constData()) == 1)
        return name.size() >= std::min(l2.nameLength, static_cast<std::int32_t>(EdName->maxLength()));
    // On a SIM with l4.nameLength 30 the limit is min(60, 128) = 60 bytes, so a 30-character name
    // refuses the next key. On PC the limit is always 128 bytes, and an empty name is never
    // refused.
    const int ucs2Limit = Storage() == STORAGE_PC ? kUcs2NameBytes : std::min(2 * l4.nameLength, kUcs2NameBytes);
    return !name.isEmpty() && name.size() * 2 >= ucs2Limit;
}

bool TFmEditPB::refuseNumberKey(const QString& typed) const {
    // An empty numberChars_ means no card limit, so any key is accepted.
    return printable(typed) && !numberChars_.isEmpty() && !numberChars_.contains(typed.front());
}

void TFmEditPB::NameChange() {
    // Only SIM names are fitted while typing, and a change made by the form itself is ignored.
    if (adjusting_ || Storage() != STORAGE_SIM) return;
    SettingRecord l2{}, l4{};
    BL_GetSetting(&l2, STORAGE_SIM, KIND_TEXT);
    BL_GetSetting(&l4, STORAGE_SIM, KIND_UCS2);
    const QByteArray bytes = codepage::FromQString(EdName->text());
    const std::size_t keep = pbfit::FitLength(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                              std::min(l2.nameLength, kSimNameBytes), l4.nameLength, kSimNameBudget);
    // A name that already fits is left alone, so the cursor does not move.
    if (keep >= static_cast<std::size_t>(bytes.size())) return;
    // setText raises the change again, and adjusting_ stops that second change from being fitted
    // once more.
    adjusting_ = true;
    EdName->setText(codepage::ToQString(bytes.left(static_cast<qsizetype>(keep))));
    adjusting_ = false;
}

// Re-checks the whole text on every change, which also catches pasted text that the key filter
// never saw.
void TFmEditPB::NumberChange(QLineEdit* edit) {
    if (adjusting_ || numberChars_.isEmpty()) return;
    // A pasted text with a character the card does not take is refused whole.
    for (QChar c : edit->text())
        if (!numberChars_.contains(c)) {
            adjusting_ = true;
            edit->clear();
            adjusting_ = false;
            return;
        }
}

void TFmEditPB::EmailChange() {
    if (adjusting_) return;
    const QString now = EdEmail->text();
    bool wide = false;
    for (QChar c : now) wide |= c.unicode() > 0x7F;
    // On a SIM, a character above 0x7F or a text longer than maxLength puts the last accepted text
    // back. Other storages accept any email text.
    if (Storage() == STORAGE_SIM && (wide || now.size() > EdEmail->maxLength())) {
        adjusting_ = true;
        EdEmail->setText(lastEmail_);
        adjusting_ = false;
        return;
    }
    // Only accepted text is remembered, so a refused change goes back exactly one step.
    lastEmail_ = now;
}

void TFmEditPB::buildRecord() {
    // Starts from a zeroed record, so any field not copied or filled below is empty.
    _VELK_CONTACT_RECORD r{};
    // What the program does not interpret survives an edit.
    r.first = record_.first;
    r.index = record_.index;
    r.reserved16 = record_.reserved16;
    std::memcpy(r.reserved782, record_.reserved782, sizeof r.reserved782);
    std::memcpy(r.reserved1432, record_.reserved1432, sizeof r.reserved1432);
    // The third phone slot's extra bytes are carried over, while its number is rewritten below
    // like the other slots.
    std::memcpy(r.numbers[SLOT_PHONE3].rest, record_.numbers[SLOT_PHONE3].rest, sizeof r.numbers[0].rest);
    put(r.name, sizeof r.name, EdName->text());
    // The order of this array pairs each number slot index with its edit.
    QLineEdit* numbers[] = {EdPhoneNumber, EdHomePhone, EdPhoneEx1, EdPhoneEx2, EdPhoneEx3};
    for (int i = 0; i < VELK_NUMBER_SLOTS; ++i) put(r.numbers[i].number, sizeof r.numbers[i].number, numbers[i]->text());
    put(r.email, sizeof r.email, EdEmail->text());
    put(r.note, sizeof r.note, EdNote->text());
    put(r.url, sizeof r.url, EdURL->text());
    r.groupId = static_cast<std::uint32_t>(CbGroup->currentData().toInt());
    r.storage = Storage();
    record_ = r;
}

void TFmEditPB::BtOKClick() {
    // A name or main number made only of spaces counts as missing, and the form stays open.
    if (EdName->text().trimmed().isEmpty() || EdPhoneNumber->text().trimmed().isEmpty()) {
        ShowMessageBox(this, GetString(4048), 2);
        return;
    }
    buildRecord();
    // The store works on this copy. record_ takes it back only after a successful change or add,
    // so on a failure the form and its text stay as they are.
    _VELK_CONTACT_RECORD r = record_;
    if (editing_) {
        if (BL_ChangeContact(&r) != 0) {
            ShowMessageBox(this, GetString(4047), 2);
            return;
        }
    } else {
        const _VELK_CONTACT_RECORD* stored = nullptr;
        const std::uint16_t code = BL_AddContact(&r, &stored);
        if (code != 0 || !stored) {
            // Picks the storage name for message 4049; for example STORAGE_SIM gives text 4003.
            // Any storage other than SIM or ME gives the PC text.
            const unsigned storageText = r.storage == STORAGE_SIM ? 4003 : r.storage == STORAGE_ME ? 4002 : 4001;
            ShowMessageBox(this, full(code) ? GetString(4049).arg(GetString(storageText)) : GetString(4046), 2);
            return;
        }
    }
    record_ = r;
    // A QPointer turns null if the calling window is destroyed, so the checks below never touch a
    // deleted window.
    QPointer<QWidget> caller = caller_;
    closeForm();
    if (caller) {
        // An SMS window refreshes the names it shows; then it comes forward again.
        if (caller->metaObject()->indexOfMethod("ContactSaved()") >= 0) QMetaObject::invokeMethod(caller, "ContactSaved");
        caller->hide();
        caller->show();
    }
    // The phonebook list is refreshed only if that window is registered.
    if (auto* book = windows::Get<TFrmContacts>("TFrmContacts")) book->RefreshList();
}
