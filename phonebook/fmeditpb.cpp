/*
 * Dialog that creates or edits one contact. OpenNew and OpenEdit set the mode and then call open,
 * which loads the record into the edits, applies the length limits of the chosen storage and fills
 * the group list. Checking a storage radio button runs StorageClick, which applies that storage's
 * limits again and clears the group choice. The adjusting_ flag is raised around programmatic
 * changes so that the toggle and text handlers ignore them. SetCardReady follows the card state:
 * it closes an edit or moves a new contact to the PC.
 */
#include "phonebook/fmeditpb.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 400;
constexpr int kHeight = 318;

QString text(const char* field, std::size_t width) { return codepage::ToQString(field, width); }
}  // namespace

TFmEditPB::TFmEditPB(QWidget* owner) : TPbDialog(owner, "TFmEditPB", kWidth, kHeight) {
    using pbui::Make;
    // L and E are the x positions of the labels and the edits. W = 400 − 120 − 24 = 256 is the
    // width of each edit.
    const int L = 24, E = 120, W = kWidth - E - 24;
    const struct {
        QLineEdit** edit;
        const char* name;
        unsigned caption;  // 0: kept in the record but not shown
    } edits[] = {{&EdName, "EdName", 4091},          {&EdPhoneNumber, "EdPhoneNumber", 4092},
                 {&EdHomePhone, "EdHomePhone", 4093}, {&EdPhoneEx1, "EdPhoneEx1", 4094},
                 {&EdEmail, "EdEmail", 4082},         {&EdPhoneEx2, "EdPhoneEx2", 0},
                 {&EdPhoneEx3, "EdPhoneEx3", 0},      {&EdURL, "EdURL", 0},
                 {&EdNote, "EdNote", 0}};
    // Rows start below the storage row at y 34. Hidden edits take no row, so with five captions
    // the group row lands at 64 + 5·32 = 224.
    int y = 64;
    for (const auto& e : edits) {
        *e.edit = Make<QLineEdit>(this, e.name, QRect(E, y, W, 26));
        if (!e.caption) {
            (*e.edit)->hide();
            continue;
        }
        auto* label = new QLabel(GetString(e.caption), this);
        label->setGeometry(L, y, E - L - 6, 26);
        y += 32;
    }
    auto* groupLabel = new QLabel(GetString(4023), this);
    groupLabel->setGeometry(L, y, E - L - 6, 26);
    CbGroup = Make<QComboBox>(this, "CbGroup", QRect(E, y, W, 26));
    CbGroup->setEditable(false);

    auto* storageLabel = new QLabel(GetString(4095), this);
    storageLabel->setGeometry(L, 34, E - L - 6, 24);
    RBPC = Make<QRadioButton>(this, "RBPC", QRect(E, 34, 80, 24));
    RBSIM = Make<QRadioButton>(this, "RBSIM", QRect(E + 84, 34, 80, 24));
    RBME = Make<QRadioButton>(this, "RBME", QRect(E + 168, 34, 100, 24));
    RBME->hide();  // the card-memory phonebook is not offered
    RBPC->setText(GetString(4001));
    RBSIM->setText(GetString(4003));
    RBME->setText(GetString(4002));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {RBPC, RBSIM, RBME}) {
        group->addButton(b);
        // The toggled signal fires for the button turned off as well as the one turned on. Only
        // the newly checked one, outside programmatic changes, runs StorageClick.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !adjusting_) StorageClick();
        });
    }

    BtOK = new TImageButton(this, "BtOK");
    BtOK->setGeometry(kWidth - 212, kHeight - 44, 92, 30);
    BtOK->setText(GetString(6));
    BtCancel = new TImageButton(this, "BtCancel");
    BtCancel->setGeometry(kWidth - 112, kHeight - 44, 92, 30);
    BtCancel->setText(GetString(7));
    connect(BtOK, &QAbstractButton::clicked, this, &TFmEditPB::BtOKClick);
    connect(BtCancel, &QAbstractButton::clicked, this, &TFmEditPB::BtCancelClick);
    // The title bar's close button works the same as Cancel.
    connect(BtClose, &QAbstractButton::clicked, this, &TFmEditPB::BtCancelClick);

    EdName->installEventFilter(this);
    connect(EdName, &QLineEdit::textChanged, this, [this] { NameChange(); });
    for (QLineEdit* e : {EdPhoneNumber, EdHomePhone, EdPhoneEx1, EdPhoneEx2, EdPhoneEx3}) {
        e->installEventFilter(this);
        // The edit is captured so the handler knows which number field changed.
        connect(e, &QLineEdit::textChanged, this, [this, e] { NumberChange(e); });
    }
    connect(EdEmail, &QLineEdit::textChanged, this, [this] { EmailChange(); });
    setWindowModality(Qt::ApplicationModal);
    windows::Register("TFmEditPB", this);
}

TFmEditPB::~TFmEditPB() { windows::Unregister("TFmEditPB"); }

void TFmEditPB::paintEvent(QPaintEvent* e) {
    TPbDialog::paintEvent(e);
    QPainter p(this);
    // A quiet band under the storage choice sets it apart from the fields.
    p.fillRect(QRect(1, skin::kTitleHeight, width() - 2, 34), skin::kAccentLight);
}

// The checks run SIM before ME. With neither checked, the result is PC.
std::uint8_t TFmEditPB::Storage() const {
    if (RBSIM->isChecked()) return STORAGE_SIM;
    if (RBME->isChecked()) return STORAGE_ME;
    return STORAGE_PC;
}

void TFmEditPB::OpenNew(const _VELK_CONTACT_RECORD& r, bool cardReady, QWidget* caller) {
    editing_ = false;
    cardReady_ = cardReady;
    caller_ = caller;
    _VELK_CONTACT_RECORD fresh = r;
    // Without a ready card a new contact can only go to the PC.
    if (!cardReady_) fresh.storage = STORAGE_PC;
    SetCaption(GetString(4074));
    open(fresh);
}

void TFmEditPB::OpenEdit(const _VELK_CONTACT_RECORD& r) {
    editing_ = true;
    caller_ = nullptr;
    SetCaption(GetString(4045));
    open(r);
}

void TFmEditPB::open(const _VELK_CONTACT_RECORD& r) {
    record_ = r;
    char chars[32] = {};
    BL_GetNumberChars(chars);
    // The set may fill all 32 bytes without a terminator, so its length is bounded by the field.
    numberChars_ = QString::fromLatin1(chars, static_cast<int>(codepage::FieldLength(chars, sizeof chars)));
    // Raising the flag keeps these setChecked calls from running StorageClick before the fields
    // are filled.
    adjusting_ = true;
    RBSIM->setChecked(r.storage == STORAGE_SIM);
    RBME->setChecked(r.storage == STORAGE_ME);
    // Any storage other than SIM or ME is shown as PC.
    RBPC->setChecked(r.storage != STORAGE_SIM && r.storage != STORAGE_ME);
    adjusting_ = false;
    // The storage can be chosen only for a new contact while the card is ready.
    const bool choose = !editing_ && cardReady_;
    for (QRadioButton* b : {RBSIM, RBME, RBPC}) b->setEnabled(choose);
    // The edits are filled before the limits are applied, so applyLimits can cut the loaded texts
    // to the storage's maximums. The groups come last, with the record's group preselected.
    fillEdits();
    applyLimits();
    fillGroups(r.groupId);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    show();
    raise();
    EdName->setFocus();
}

void TFmEditPB::fillEdits() {
    adjusting_ = true;
    const _VELK_CONTACT_RECORD& r = record_;
    EdName->setText(text(r.name, sizeof r.name));
    QLineEdit* numbers[] = {EdPhoneNumber, EdHomePhone, EdPhoneEx1, EdPhoneEx2, EdPhoneEx3};
    // The array holds five edits, so this relies on VELK_NUMBER_SLOTS being at most five.
    for (int i = 0; i < VELK_NUMBER_SLOTS; ++i) numbers[i]->setText(text(r.numbers[i].number, sizeof r.numbers[i].number));
    EdEmail->setText(text(r.email, sizeof r.email));
    EdURL->setText(text(r.url, sizeof r.url));
    EdNote->setText(text(r.note, sizeof r.note));
    lastEmail_ = EdEmail->text();
    adjusting_ = false;
}

void TFmEditPB::applyLimits() {
    SettingRecord l{};
    BL_GetSetting(&l, Storage(), KIND_TEXT);
    // Number edit i is used only when numberCount > i. For example, with numberSlots 2 the first
    // two edits get numberLength and the other three get 0, so they are disabled and cleared.
    const int numberCount = std::clamp<std::int32_t>(l.numberSlots, 0, VELK_NUMBER_SLOTS);
    const struct {
        QLineEdit* edit;
        std::int32_t limit;
    } limits[] = {{EdName, l.nameLength},
                  {EdPhoneNumber, numberCount > 0 ? l.numberLength : 0},
                  {EdHomePhone, numberCount > 1 ? l.numberLength : 0},
                  {EdPhoneEx1, numberCount > 2 ? l.numberLength : 0},
                  {EdPhoneEx2, numberCount > 3 ? l.numberLength : 0},
                  {EdPhoneEx3, numberCount > 4 ? l.numberLength : 0},
                  {EdEmail, l.emailLength},
                  {EdURL, l.urlLength},
                  {EdNote, l.noteLength}};
    adjusting_ = true;
    for (const auto& x : limits) {
        // Limits are clamped to 0..129, and a negative limit disables the field the same way 0
        // does.
        const int max = std::min<std::int32_t>(std::max(x.limit, 0), 129);
        x.edit->setEnabled(max > 0);
        if (max == 0) {
            x.edit->clear();
            continue;
        }
        x.edit->setMaxLength(max);  // also cuts a longer text
    }
    // lastEmail_ is refreshed because clearing or cutting above may have changed the email text.
    lastEmail_ = EdEmail->text();
    adjusting_ = false;
    // SIM contacts have no group choice.
    CbGroup->setEnabled(Storage() != STORAGE_SIM);
    NameChange();
}

void TFmEditPB::fillGroups(std::uint32_t groupId) {
    CbGroup->clear();
    // The empty first entry carries id 0. A group id missing from the list falls back to it.
    CbGroup->addItem(QString(), 0);
    const _VELK_GROUP_RECORD* table = nullptr;
    std::uint32_t count = 0;
    const std::uint8_t storage = Storage();
    if (storage != STORAGE_SIM && BL_GetGroups(&table, storage, &count) == 0 && table)
        for (std::uint32_t i = 0; i < count; ++i) CbGroup->addItem(text(table[i].name, sizeof table[i].name), table[i].id);
    const int at = CbGroup->findData(static_cast<int>(groupId));
    CbGroup->setCurrentIndex(at < 0 ? 0 : at);
}

void TFmEditPB::StorageClick() {
    applyLimits();
    // Group tables differ between storages, so a storage change clears the chosen group.
    fillGroups(0);
}

void TFmEditPB::SetCardReady(bool ready) {
    cardReady_ = ready;
    // A hidden dialog only records the new state, and open uses it the next time.
    if (!isVisible()) return;
    if (ready) {
        if (!editing_) for (QRadioButton* b : {RBSIM, RBME, RBPC}) b->setEnabled(true);
        return;
    }
    if (editing_) {
        hide();
        return;
    }
    for (QRadioButton* b : {RBSIM, RBME, RBPC}) b->setEnabled(false);
    // Checking PC here, outside adjusting_, fires the toggle handler, so the PC limits and groups
    // are applied.
    if (Storage() != STORAGE_PC) RBPC->setChecked(true);
}

void TFmEditPB::closeForm() {
    hide();
    caller_ = nullptr;
}

void TFmEditPB::BtCancelClick() {
    closeForm();
    // The contacts window's list is refreshed only when that window is registered.
    if (auto* book = windows::Get<TFrmContacts>("TFrmContacts")) book->RefreshList();
}
