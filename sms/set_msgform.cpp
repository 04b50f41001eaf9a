/*
 * The SMS settings page keeps its values in AllSettingsRecord and, when the device state is 12, on
 * the card through the Velk_ calls. DeviceStateChanged enables the centre and store inputs only in
 * state 12. In that state it copies the card's values into the record, and in every call it hands
 * the SMS configuration to the card. FormShow refills the controls from the record each time the
 * page is shown and disables Apply, and any change enables it again. ApplyButtonClick always
 * writes the validity and the report into the record, but writes the centre and the store to the
 * card only in state 12.
 */
#include "sms/set_msgform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <cstring>

#include "app/messagebox.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "core/allsettings.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "prefs/setmenu.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/validatededit.h"

namespace {
constexpr int kWidth = 433;
constexpr int kHeight = 271;
// The same limit serves the validator and the edit's maximum length.
constexpr int kMostCentreChars = 32;
const char kGrey[] = "background: rgb(192, 192, 192);";

// Accepts up to 32 characters, each a digit or '+'. "+4412" passes, "12 34" fails on the space,
// and an empty text passes.
bool centreText(const QString& t) {
    if (t.size() > kMostCentreChars) return false;
    for (QChar c : t)
        if (!QStringLiteral("+0123456789").contains(c)) return false;
    return true;
}

// One decimal digit of a stored two-byte text, or `otherwise`.
int digitOf(const char (&field)[2], int otherwise) {
    return field[0] >= '0' && field[0] <= '9' ? field[0] - '0' : otherwise;
}
}  // namespace

TSet_msgform::TSet_msgform(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSet_msgform"));
    TSetMenuForm::SetUpPage(this, kWidth, kHeight, 3021, "Label_MsgTitle");

    auto label = [this](const char* name, unsigned text, int top) {
        auto* l = new QLabel(GetString(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(16, top, 170, 24);
        return l;
    };
    Label_MSGCen = label("Label_MSGCen", 3024, 44);
    Edit_MSGCen = new TValidatedEdit(this, "Edit_MSGCen", centreText);
    Edit_MSGCen->setMaxLength(kMostCentreChars);
    Edit_MSGCen->setGeometry(190, 44, 224, 26);
    Label_MSGTime = label("Label_MSGTime", 3025, 80);
    ComboBox_MSGTime = new QComboBox(this);
    ComboBox_MSGTime->setObjectName(QStringLiteral("ComboBox_MSGTime"));
    for (unsigned id : {3027u, 3028u, 3029u, 3030u}) ComboBox_MSGTime->addItem(GetString(id));
    ComboBox_MSGTime->setGeometry(190, 80, 224, 26);
    Label_SMSStore = label("Label_SMSStore", 3123, 116);
    Combo_SMSStore = new QComboBox(this);
    Combo_SMSStore->setObjectName(QStringLiteral("Combo_SMSStore"));
    Combo_SMSStore->addItems({GetString(3121), GetString(3122)});
    Combo_SMSStore->setGeometry(190, 116, 224, 26);

    RadioGroup_MSGState = new QGroupBox(GetString(3026), this);
    RadioGroup_MSGState->setObjectName(QStringLiteral("RadioGroup_MSGState"));
    RadioGroup_MSGState->setGeometry(16, 152, 398, 54);
    reportGroup_ = new QButtonGroup(this);
    // Button ids 0 and 1 match the RadioItems indexes, and reportPosition reads index 0 as the
    // first choice.
    for (int i = 0; i < 2; ++i) {
        RadioItems[i] = new QRadioButton(GetString(i == 0 ? 3031 : 3032), RadioGroup_MSGState);
        RadioItems[i]->setGeometry(16 + i * 150, 24, 130, 22);
        reportGroup_->addButton(RadioItems[i], i);
    }

    TSetMenuForm::AddApplyCancel(this, kWidth, kHeight, ApplyButton, CancelButton);
    // Apply starts disabled, and only a change made by the user enables it.
    ApplyButton->setEnabled(false);

    auto changed = [this] { ApplyButton->setEnabled(true); };
    connect(ComboBox_MSGTime, QOverload<int>::of(&QComboBox::activated), this, changed);
    connect(Combo_SMSStore, QOverload<int>::of(&QComboBox::activated), this, changed);
    connect(reportGroup_, &QButtonGroup::idClicked, this, changed);
    // An edit enables Apply only while the text is a valid centre number. An invalid edit leaves
    // an already enabled Apply as it was.
    connect(Edit_MSGCen, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (centreText(t)) ApplyButton->setEnabled(true);
    });
    connect(ApplyButton, &QAbstractButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
    // The card inputs stay greyed until state 12 is reported.
    setCardInputs(false);
    hide();
    windows::Register("TSet_msgform", this);
}

TSet_msgform::~TSet_msgform() { windows::Unregister("TSet_msgform"); }

LRESULT TSet_msgform::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Call-state and data-state messages are consumed here and return 0, and every other message
    // goes to the base handler.
    if (msg == UM_CALL_STATE || msg == UM_DATA_STATE) return 0;
    return MessageTarget::WndProc(msg, wParam, lParam);
}

void TSet_msgform::setCardInputs(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(Edit_MSGCen), static_cast<QWidget*>(Combo_SMSStore)}) {
        w->setEnabled(on);
        // An empty style sheet restores the default look, and kGrey marks a disabled input.
        w->setStyleSheet(on ? QString() : QString::fromLatin1(kGrey));
    }
}

void TSet_msgform::SetTabStops(bool on) {
    const Qt::FocusPolicy policy = on ? Qt::StrongFocus : Qt::NoFocus;
    for (QWidget* w : {static_cast<QWidget*>(Edit_MSGCen), static_cast<QWidget*>(ComboBox_MSGTime),
                       static_cast<QWidget*>(RadioGroup_MSGState), static_cast<QWidget*>(Combo_SMSStore)})
        w->setFocusPolicy(policy);
}

void TSet_msgform::DeviceStateChanged(std::uint8_t state) {
    state_ = state;
    // Any state other than 12 greys the card inputs and skips both the card reads and the
    // hand-over of the configuration.
    if (state != 12) {
        setCardInputs(false);
        return;
    }
    setCardInputs(true);
    AllSettings& a = AllSettingsRecord();
    // The buffer is the size of the record field and starts zeroed.
    char centre[sizeof a.smsCentre] = {};
    if (Velk_GetSmsCenter(centre) == 0) {
        centre[sizeof centre - 1] = 0;  // a card's text is kept within its field
        std::memcpy(a.smsCentre, centre, sizeof a.smsCentre);
    }
    std::uint32_t location = 0;
    if (Velk_GetSmsSaveLocation(&location) == 0) {
        // Locations 1 and 2 are stored as '1' and '2'. A location of 0 is set to 1 on the card and
        // stored as '1' only when that succeeds. Any other value, or a failed read, leaves the
        // record as it was.
        if (location == 1 || location == 2) a.smsStore = static_cast<char>('0' + location);
        else if (location == 0 && Velk_SetSmsSaveLocation(1) == 0) a.smsStore = '1';
    }
    // Runs whether or not the reads above succeeded.
    PassSmsConfigToCard();
}

void TSet_msgform::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

void TSet_msgform::FormShow() {
    host::SetMainTitle(GetString(3021));
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) menu->MarkPageShown(TSetMenuForm::PageSms);
    AllSettings& a = AllSettingsRecord();
    // Only in state 12 is the centre read from the card again. Otherwise the stored centre is
    // shown.
    if (state_ == 12) {
        char centre[sizeof a.smsCentre] = {};
        if (Velk_GetSmsCenter(centre) == 0) {
            centre[sizeof centre - 1] = 0;
            std::memcpy(a.smsCentre, centre, sizeof a.smsCentre);
        }
    }
    Edit_MSGCen->setText(codepage::ToQString(a.smsCentre, sizeof a.smsCentre));
    // Any store value other than '2' selects the first entry.
    const int store = a.smsStore == '2' ? 1 : 0;
    Combo_SMSStore->setCurrentIndex(store);
    // A missing digit gives 3, and digits 4 to 9 are clamped to 3: a stored '5' shows index 3.
    const int validity = digitOf(a.smsValidity, 3);
    ComboBox_MSGTime->setCurrentIndex(validity >= 0 && validity <= 3 ? validity : 3);
    // '0' checks the first radio button, and anything else, including a missing digit, checks the
    // second.
    const int report = digitOf(a.smsReport, 1) == 0 ? 0 : 1;
    RadioItems[report]->setChecked(true);
    ApplyButton->setEnabled(false);
}

int TSet_msgform::reportPosition() const { return RadioItems[0]->isChecked() ? 0 : 1; }

void TSet_msgform::ApplyButtonClick() {
    AllSettings& a = AllSettingsRecord();
    // currentIndex is -1 for an empty combo, and std::max turns that into '0'. Each field is one
    // digit and a terminating zero.
    a.smsValidity[0] = static_cast<char>('0' + std::max(0, ComboBox_MSGTime->currentIndex()));
    a.smsValidity[1] = 0;
    a.smsReport[0] = reportPosition() == 0 ? '0' : '1';
    a.smsReport[1] = 0;
    if (state_ == 12) {
        const QByteArray centre = codepage::FromQString(Edit_MSGCen->text());
        // The record's centre changes only when the card accepts the new number. It is cleared
        // first, so a shorter number leaves no old bytes behind.
        bool centreOk = Velk_SetSmsCenter(centre.constData()) == 0;
        if (!centreOk) {
            ShowMessageBox(this, GetString(3145), 1);
        } else {
            std::memset(a.smsCentre, 0, sizeof a.smsCentre);
            codepage::CopyText(a.smsCentre, sizeof a.smsCentre, centre.constData(), static_cast<std::size_t>(centre.size()));
        }
        const int position = Combo_SMSStore->currentIndex();
        // Index 0 or 1 maps to location 1 or 2, the same mapping the read side uses.
        const bool storeOk = Velk_SetSmsSaveLocation(static_cast<std::uint32_t>(position + 1)) == 0;
        if (!storeOk) ShowMessageBox(this, GetString(3146), 1);
        else a.smsStore = position == 0 ? '1' : '2';
        // Each failure shows its own message, and the success message appears only when both steps
        // succeed. Outside state 12 the success message appears even though nothing was sent to
        // the card.
        if (centreOk && storeOk) ShowMessageBox(this, GetString(3033), 1);
    } else {
        ShowMessageBox(this, GetString(3033), 1);
    }
    ApplyButton->setEnabled(false);
    // The configuration goes to the card after every Apply, whatever the outcome above.
    PassSmsConfigToCard();
}

void TSet_msgform::CancelButtonClick() {
    TSetMenuForm::LeavePage(this);
}

void TSet_msgform::paintEvent(QPaintEvent*) {
    TSetMenuForm::PaintPage(this);
}
