/*
 * Dialogs for adding and editing a connection profile. TSet_netpopbase lays out the shared inputs,
 * keeps each manual field enabled only when its manual radio is chosen, validates the inputs and
 * turns them into a ProfileRecord. TSet_netpopform adds a record with profiles::Append.
 * TSet_netpopeditform fills the inputs with LoadRecord and saves changes with profiles::Replace.
 * Both OK handlers run CheckInputs, refuse a name already in ListNames, and close with done(1)
 * only once the store has accepted the record; Cancel and the close glyph close with done(2). A
 * responder set through SetResponder takes the place of the modal loop in exec.
 */
#include "connect/set_netpop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <cstring>

#include "app/messagebox.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"
#include "widgets/ipedit.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 440;
// Address text that CheckInputs treats as no address and that BuildRecord(true) stores as an empty
// field.
const QString kZero = QStringLiteral("0.0.0.0");

// One responder shared by every dialog in this file. It is empty until SetResponder sets it.
std::function<int(TSet_netpopbase&)>& responder() {
    static std::function<int(TSet_netpopbase&)> r;
    return r;
}

// Length limits are checked on these codepage bytes rather than on QString characters, since a
// double-byte character counts twice.
std::string bytes(const QString& s) { return codepage::FromQString(s).toStdString(); }
QString text(const char* field, std::size_t width) { return codepage::ToQString(field, width); }

template <class W>
W* make(QWidget* parent, const char* name, const QRect& r) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}

// The group is owned by the dialog and makes each auto/manual or either/or pair exclusive.
void pair(QObject* owner, QRadioButton* a, QRadioButton* b) {
    auto* g = new QButtonGroup(owner);
    g->addButton(a);
    g->addButton(b);
    g->setExclusive(true);
}
}  // namespace

void TSet_netpopbase::SetResponder(std::function<int(TSet_netpopbase&)> r) { responder() = std::move(r); }

TSet_netpopbase::TSet_netpopbase(QWidget* owner, const char* name)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(kWidth, kHeight);
    auto* title = new TTitleStrip(this);
    title->setGeometry(0, 0, kWidth, skin::kTitleHeight);
    title->SetCaption(GetString(3054));
    ImImage_Close = new TImageButton(this, "ImImage_Close", TImageButton::Glyph::Close);
    ImImage_Close->setGeometry(kWidth - 22, 4, 18, 18);

    // L and R are the left and right columns, split by the line paintEvent draws at x 262. W is
    // the input width.
    const int L = 20, R = 276, W = 230;
    Label_name = make<QLabel>(this, "Label_name", QRect(L, 36, W, 18));
    Edit_filename = make<QLineEdit>(this, "Edit_filename", QRect(L, 54, W, 24));
    // setMaxLength counts characters, and SetField later cuts the bytes to 19, so a name of
    // double-byte characters can still be shortened.
    Edit_filename->setMaxLength(18);
    Label_number = make<QLabel>(this, "Label_number", QRect(L, 84, W, 18));
    Edit_login_no = make<QLineEdit>(this, "Edit_login_no", QRect(L, 102, W, 24));
    Edit_login_no->setMaxLength(18);
    Check_Save = make<QCheckBox>(this, "Check_Save", QRect(L, 136, W + 20, 22));
    Label_user = make<QLabel>(this, "Label_user", QRect(L, 160, W, 18));
    Edit_user_name = make<QLineEdit>(this, "Edit_user_name", QRect(L, 178, W, 24));
    // 100 characters can exceed 103 bytes, which is why CheckInputs checks the byte length again.
    Edit_user_name->setMaxLength(100);
    Label_password = make<QLabel>(this, "Label_password", QRect(L, 206, W, 18));
    Edit_password = make<QLineEdit>(this, "Edit_password", QRect(L, 224, W, 24));
    Edit_password->setMaxLength(100);
    Edit_password->setEchoMode(QLineEdit::Password);
    // Its caption is a whole sentence: it gets the dialog's full width.
    Check_Ask = make<QCheckBox>(this, "Check_Ask", QRect(L, 352, kWidth - 2 * L, 22));

    auto* pdpTypeLabel = make<QLabel>(this, "Label_PdpType", QRect(L, 268, 104, 22));
    Radio_IP_PDP = make<QRadioButton>(this, "Radio_IP_PDP", QRect(L + 108, 268, 54, 22));
    Radio_PPP_PDP = make<QRadioButton>(this, "Radio_PPP_PDP", QRect(L + 166, 268, 64, 22));
    auto* authLabel = make<QLabel>(this, "Label_Auth", QRect(L, 298, 104, 22));
    Radio_PAP = make<QRadioButton>(this, "Radio_PAP", QRect(L + 108, 298, 54, 22));
    Radio_CHAP = make<QRadioButton>(this, "Radio_CHAP", QRect(L + 166, 298, 64, 22));

    Radio_auto_APN = make<QRadioButton>(this, "Radio_auto_APN", QRect(R, 36, W, 22));
    Radio_manul_APN = make<QRadioButton>(this, "Radio_manul_APN", QRect(R, 58, W, 22));
    Label_APN = make<QLabel>(this, "Label_APN", QRect(R, 84, W, 18));
    Edit_manual_APN = make<QLineEdit>(this, "Edit_manual_APN", QRect(R, 102, W, 24));
    Edit_manual_APN->setMaxLength(100);

    Radio_auto_DNS = make<QRadioButton>(this, "Radio_auto_DNS", QRect(R, 136, W, 22));
    Radio_manual_DNS = make<QRadioButton>(this, "Radio_manual_DNS", QRect(R, 158, W, 22));
    // The address inputs sit 120 x 21 in their panels, DNS at x 88 and the
    // PDP address at x 56, both ending at the same right edge. Their captions
    // belong to the dialog, right-aligned before the inputs, so a longer
    // caption is never cut by the panel.
    const int inputRight = kWidth - 12;
    // With inputRight 508, captionWidth is 508 - 120 - 4 - 276 = 108. The DNS panel starts at x
    // 300, so its inputs span 388 to 508 and the captions end 4 pixels before them.
    const int captionWidth = inputRight - 120 - 4 - R;
    DnsPanel = make<QFrame>(this, "DnsPanel", QRect(inputRight - 120 - 88, 180, 88 + 120, 70));
    PrimaryDns = new TIPAddressEdit(DnsPanel, "PrimaryDns");
    PrimaryDns->setGeometry(88, 10, 120, 21);
    AlternateDns = new TIPAddressEdit(DnsPanel, "AlternateDns");
    AlternateDns->setGeometry(88, 42, 120, 21);
    Label_PrimaryDns = make<QLabel>(this, "Label_PrimaryDns", QRect(R, 180 + 11, captionWidth, 18));
    Label_AlternateDns = make<QLabel>(this, "Label_AlternateDns", QRect(R, 180 + 43, captionWidth, 18));

    Radio_auto_PDP = make<QRadioButton>(this, "Radio_auto_PDP", QRect(R, 256, W, 22));
    Radio_manual_PDP = make<QRadioButton>(this, "Radio_manual_PDP", QRect(R, 278, W, 22));
    PdpPanel = make<QFrame>(this, "PdpPanel", QRect(inputRight - 120 - 56, 300, 56 + 120, 40));
    PdpAddress = new TIPAddressEdit(PdpPanel, "PdpAddress");
    PdpAddress->setGeometry(56, 10, 120, 21);
    Label_PdpAddress = make<QLabel>(this, "Label_PdpAddress", QRect(R, 300 + 11, captionWidth, 18));
    for (QLabel* l : {Label_PrimaryDns, Label_AlternateDns, Label_PdpAddress}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The captions overlap the panels (276 to 384 against a panel from 300), so raising them
        // keeps them drawn above.
        l->raise();
    }

    OkButton = new TImageButton(this, "OkButton");
    OkButton->setGeometry(kWidth - 212, kHeight - 48, 92, 30);
    CancelButton = new TImageButton(this, "CancelButton");
    CancelButton->setGeometry(kWidth - 112, kHeight - 48, 92, 30);

    pair(this, Radio_auto_APN, Radio_manul_APN);
    pair(this, Radio_auto_DNS, Radio_manual_DNS);
    pair(this, Radio_auto_PDP, Radio_manual_PDP);
    pair(this, Radio_IP_PDP, Radio_PPP_PDP);
    pair(this, Radio_PAP, Radio_CHAP);

    Label_name->setText(GetString(3055));
    Label_number->setText(GetString(3056));
    Label_user->setText(GetString(3057));
    Label_password->setText(GetString(3058));
    Radio_auto_APN->setText(GetString(3061));
    Radio_manul_APN->setText(GetString(3062));
    Radio_auto_DNS->setText(GetString(3063));
    Radio_manual_DNS->setText(GetString(3064));
    Radio_auto_PDP->setText(GetString(3065));
    Radio_manual_PDP->setText(GetString(3066));
    pdpTypeLabel->setText(GetString(3067));
    Label_APN->setText(GetString(3068));
    Label_PrimaryDns->setText(GetString(3069));
    Label_AlternateDns->setText(GetString(3070));
    Label_PdpAddress->setText(GetString(3071));
    Radio_IP_PDP->setText(GetString(3072));
    Radio_PPP_PDP->setText(GetString(3073));
    Radio_PAP->setText(QStringLiteral("PAP"));
    Radio_CHAP->setText(QStringLiteral("CHAP"));
    authLabel->setText(GetString(3125));
    Check_Ask->setText(GetString(3126));
    Check_Ask->setToolTip(GetString(3126));
    Check_Save->setText(GetString(3127));
    OkButton->setText(GetString(6));
    CancelButton->setText(GetString(7));

    // toggled on the auto radio fires when it is checked and when it is unchecked, so each change
    // of the pair reaches the Follow method.
    connect(Radio_auto_APN, &QRadioButton::toggled, this, [this] { FollowApnChoice(); });
    connect(Radio_auto_DNS, &QRadioButton::toggled, this, [this] { FollowDnsChoice(); });
    connect(Radio_auto_PDP, &QRadioButton::toggled, this, [this] { FollowPdpChoice(); });
    // clicked, not toggled, so setChecked in LoadRecord or FormShow does not fire it. Those
    // methods set the credential inputs' enabled state themselves.
    connect(Check_Save, &QCheckBox::clicked, this, [this] { FollowSaveChoice(); });
    connect(OkButton, &QAbstractButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
    connect(ImImage_Close, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
}

// With a responder set, the dialog is never shown, so the add dialog's FormShow is called here in
// place of its showEvent. The responder's value becomes the result.
int TSet_netpopbase::exec() {
    if (responder()) {
        if (auto* add = dynamic_cast<TSet_netpopform*>(this)) add->FormShow();
        return responder()(*this);
    }
    // Centred on the desktop.
    return QDialog::exec();
}

// 2 is the cancel code. The OK paths use 1.
void TSet_netpopbase::CancelButtonClick() { done(2); }

void TSet_netpopbase::FollowApnChoice() {
    const bool manual = Radio_manul_APN->isChecked();
    Edit_manual_APN->setEnabled(manual);
    Label_APN->setEnabled(manual);
    // A disabled manual APN also gets a grey background so it reads as inactive.
    Edit_manual_APN->setStyleSheet(manual ? QStringLiteral("background: white;") : QStringLiteral("background: #eceff2;"));
}

void TSet_netpopbase::FollowDnsChoice() {
    const bool manual = Radio_manual_DNS->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(PrimaryDns), static_cast<QWidget*>(AlternateDns),
                       static_cast<QWidget*>(Label_PrimaryDns), static_cast<QWidget*>(Label_AlternateDns)})
        w->setEnabled(manual);
}

void TSet_netpopbase::FollowPdpChoice() {
    const bool manual = Radio_manual_PDP->isChecked();
    PdpAddress->setEnabled(manual);
    Label_PdpAddress->setEnabled(manual);
}

void TSet_netpopbase::FollowSaveChoice() {
    const bool save = Check_Save->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Edit_user_name), static_cast<QWidget*>(Edit_password),
                       static_cast<QWidget*>(Label_user), static_cast<QWidget*>(Label_password)})
        w->setEnabled(save);
    // Unticking discards whatever credentials were typed.
    if (!save) {
        Edit_user_name->clear();
        Edit_password->clear();
    }
}

void TSet_netpopbase::refuse(unsigned id) { ShowMessageBox(this, GetString(id), 1); }

// Checks run in order and the first one to fail shows its message. Manual DNS needs at least one
// of the two addresses to be other than 0.0.0.0.
bool TSet_netpopbase::CheckInputs() {
    if (Radio_manul_APN->isChecked() && Edit_manual_APN->text().isEmpty()) {
        refuse(3111);
        return false;
    }
    if (Radio_manual_DNS->isChecked() && PrimaryDns->Text() == kZero && AlternateDns->Text() == kZero) {
        refuse(3112);
        return false;
    }
    if (Radio_manual_PDP->isChecked() && PdpAddress->Text() == kZero) {
        refuse(3113);
        return false;
    }
    if (Edit_filename->text().trimmed().isEmpty()) {
        refuse(3059);
        return false;
    }
    // The card refuses a longer APN; the scrambling a longer credential.
    if (Radio_manul_APN->isChecked() && bytes(Edit_manual_APN->text()).size() > profiles::kMaxApnBytes) {
        refuse(3162);
        return false;
    }
    if (Check_Save->isChecked() && (bytes(Edit_user_name->text()).size() > profiles::kMaxCredentialBytes ||
                                    bytes(Edit_password->text()).size() > profiles::kMaxCredentialBytes)) {
        refuse(3161);
        return false;
    }
    return true;
}

// The name exactly as it will be stored after SetField's cut, so a name longer than 19 bytes is
// compared against ListNames in its stored form.
QString TSet_netpopbase::StoredName() const {
    ProfileRecord r{};
    profiles::SetField(r.name, bytes(Edit_filename->text()));
    return text(r.name, sizeof r.name);
}

ProfileRecord TSet_netpopbase::BuildRecord(bool emptyForZero) const {
    using profiles::SetField;
    ProfileRecord r{};
    auto address = [emptyForZero](const TIPAddressEdit* e) {
        const QString t = e->Text();
        return emptyForZero && t == kZero ? std::string() : bytes(t);
    };
    SetField(r.name, bytes(Edit_filename->text()));
    SetField(r.number, bytes(Edit_login_no->text()));
    if (Radio_auto_APN->isChecked()) {
        SetField(r.apnMode, "1");
    } else {
        SetField(r.apnMode, "0");
        SetField(r.apn, bytes(Edit_manual_APN->text()));
    }
    if (Radio_auto_DNS->isChecked()) {
        SetField(r.dnsMode, "1");
    } else {
        SetField(r.dnsMode, "0");
        SetField(r.dns1, address(PrimaryDns));
        SetField(r.dns2, address(AlternateDns));
    }
    if (Radio_auto_PDP->isChecked()) {
        SetField(r.pdpMode, "1");
    } else {
        SetField(r.pdpMode, "0");
        SetField(r.pdpAddress, address(PdpAddress));
    }
    SetField(r.pdpType, Radio_IP_PDP->isChecked() ? "IP" : "PPP");
    SetField(r.auth, Radio_PAP->isChecked() ? "PAP" : "CHAP");
    SetField(r.askFlag, Check_Ask->isChecked() ? "1" : "0");
    if (Check_Save->isChecked()) {
        profiles::Scramble(bytes(Edit_user_name->text()), r.userName);
        profiles::Scramble(bytes(Edit_password->text()), r.password);
        SetField(r.saveFlag, "1");
    } else {
        SetField(r.saveFlag, "0");
    }
    return r;
}

void TSet_netpopbase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect());
    p.setPen(QPen(skin::kAccentLight, 1));
    p.drawLine(QPointF(262, 40), QPointF(262, 340));
}

// --- add ----------------------------------------------------------------------

TSet_netpopform::TSet_netpopform(QWidget* owner) : TSet_netpopbase(owner, "TSet_netpopform") {}

// Runs on every show, so each opening starts from the defaults.
void TSet_netpopform::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TSet_netpopform::FormShow() {
    for (QLineEdit* e : {Edit_filename, Edit_login_no, Edit_user_name, Edit_password, Edit_manual_APN}) {
        e->setEnabled(true);
        e->clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Radio_auto_APN, Radio_manul_APN, Radio_auto_DNS, Radio_manual_DNS,
                                                      Radio_auto_PDP, Radio_manual_PDP, Radio_IP_PDP, Radio_PPP_PDP,
                                                      Radio_PAP, Radio_CHAP, Check_Ask, Check_Save, Label_name,
                                                      Label_number})
        w->setEnabled(true);
    Radio_auto_APN->setChecked(true);
    Radio_auto_DNS->setChecked(true);
    Radio_auto_PDP->setChecked(true);
    Radio_IP_PDP->setChecked(true);
    Radio_PAP->setChecked(true);
    // The address inputs keep their last text; Check_Ask and Check_Save keep their tick.
    FollowApnChoice();
    FollowDnsChoice();
    FollowPdpChoice();
    // The credential inputs follow the Save tick, which is kept from the last use.
    const bool save = Check_Save->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Edit_user_name), static_cast<QWidget*>(Edit_password),
                       static_cast<QWidget*>(Label_user), static_cast<QWidget*>(Label_password)})
        w->setEnabled(save);
}

void TSet_netpopform::OkButtonClick() {
    if (!CheckInputs()) return;
    // An exact match against the list refuses the name before anything is written.
    if (ListNames.contains(StoredName())) {
        refuse(3060);
        return;
    }
    const ProfileRecord r = BuildRecord(false);
    // On failure the dialog stays open with its inputs intact.
    if (!profiles::Append(r)) {
        ShowMessageBox(this, GetString(3050), 2);
        return;
    }
    // Read back from the stored record, so the caller gets the name in the form it was saved
    // under.
    AddedName = codepage::ToQString(r.name, sizeof r.name);
    done(1);
}

// --- edit ---------------------------------------------------------------------

TSet_netpopeditform::TSet_netpopeditform(QWidget* owner) : TSet_netpopbase(owner, "TSet_netpopeditform") {}

void TSet_netpopeditform::LoadRecord(const ProfileRecord& r, bool readOnly) {
    // Kept as the key for Replace, which matches on the old record's name.
    OldRecord = r;
    Edit_filename->setText(text(r.name, sizeof r.name));
    Edit_login_no->setText(text(r.number, sizeof r.number));
    Edit_user_name->setText(codepage::ToQString(QByteArray::fromStdString(profiles::Unscramble(r.userName))));
    Edit_password->setText(codepage::ToQString(QByteArray::fromStdString(profiles::Unscramble(r.password))));
    const bool autoApn = profiles::Field(r.apnMode) == "1";
    (autoApn ? Radio_auto_APN : Radio_manul_APN)->setChecked(true);
    Edit_manual_APN->setText(autoApn ? QString() : text(r.apn, sizeof r.apn));
    const bool autoDns = profiles::Field(r.dnsMode) == "1";
    (autoDns ? Radio_auto_DNS : Radio_manual_DNS)->setChecked(true);
    // With automatic DNS the address inputs keep their earlier text.
    if (!autoDns) {
        PrimaryDns->SetText(text(r.dns1, sizeof r.dns1));
        AlternateDns->SetText(text(r.dns2, sizeof r.dns2));
    }
    const bool autoPdp = profiles::Field(r.pdpMode) == "1";
    (autoPdp ? Radio_auto_PDP : Radio_manual_PDP)->setChecked(true);
    if (!autoPdp) PdpAddress->SetText(text(r.pdpAddress, sizeof r.pdpAddress));
    (profiles::Field(r.pdpType) == "IP" ? Radio_IP_PDP : Radio_PPP_PDP)->setChecked(true);
    (profiles::Field(r.auth) == "PAP" ? Radio_PAP : Radio_CHAP)->setChecked(true);
    Check_Ask->setChecked(profiles::Field(r.askFlag) == "1");
    Check_Save->setChecked(profiles::Field(r.saveFlag) == "1");

    const QList<QWidget*> inputs{Edit_filename,  Edit_login_no,    Edit_user_name, Edit_password,    Edit_manual_APN,
                                 Radio_auto_APN, Radio_manul_APN,  Radio_auto_DNS, Radio_manual_DNS, Radio_auto_PDP,
                                 Radio_manual_PDP, Radio_IP_PDP,   Radio_PPP_PDP,  Radio_PAP,        Radio_CHAP,
                                 Check_Ask,      Check_Save,       PrimaryDns,     AlternateDns,     PdpAddress,
                                 Label_APN,      Label_PrimaryDns, Label_AlternateDns, Label_PdpAddress, Label_user,
                                 Label_password};
    // When read-only, the method returns before the Follow calls, so every input stays disabled.
    // Otherwise the Follow calls then disable the manual fields whose mode is automatic.
    for (QWidget* w : inputs) w->setEnabled(!readOnly);
    if (readOnly) {
        Edit_manual_APN->setStyleSheet(QStringLiteral("background: #eceff2;"));
        return;
    }
    FollowApnChoice();
    FollowDnsChoice();
    FollowPdpChoice();
    const bool save = Check_Save->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Edit_user_name), static_cast<QWidget*>(Edit_password),
                       static_cast<QWidget*>(Label_user), static_cast<QWidget*>(Label_password)})
        w->setEnabled(save);
}

void TSet_netpopeditform::OkButtonClick() {
    if (!CheckInputs()) return;
    // Untrimmed names in ListNames never match here. The record keeps the untrimmed text, and only
    // TrimmedName is trimmed.
    const QString trimmed = StoredName().trimmed();
    const QString oldName = text(OldRecord.name, sizeof OldRecord.name);
    for (const QString& n : ListNames) {
        if (n != oldName && n == trimmed) {
            refuse(3060);
            return;
        }
    }
    // The record is built only after the duplicate check, and is kept in NewRecord for the caller
    // after done(1).
    NewRecord = BuildRecord(true);
    // The list must never show values that were not stored.
    if (!profiles::Replace(OldRecord, NewRecord)) {
        ShowMessageBox(this, GetString(3050), 2);
        return;
    }
    // Set only after a successful Replace, just before closing with 1.
    TrimmedName = trimmed;
    done(1);
}
