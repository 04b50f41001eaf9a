/*
 * Shows a frameless prompt for the current profile's user name and password, filled in from the
 * profile's scrambled fields when its save flag is "1". OK rejects credentials longer than the
 * profile can hold, then compares the scrambled input and the flag with what is stored and writes
 * only on a difference. A write stores scrambled credentials when saving and zeroed fields
 * otherwise, plus the dial data, the flag and the stored profile. The dialog ends with 1 after OK
 * and 2 after cancel, close or Escape. A responder set through SetResponder, shared by every
 * instance, answers exec in place of the modal loop.
 */
#include "connect/checkpasswordform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <cstring>

#include "app/messagebox.h"
#include "connect/dialdata.h"
#include "connect/domain/profile.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "widgets/artwork.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

namespace {
constexpr int kWidth = 340;
constexpr int kHeight = 190;
// A function-local static, so it is built on first use and stays empty until SetResponder fills
// it.
std::function<int(TCheckPasswordForm&)>& responder() {
    static std::function<int(TCheckPasswordForm&)> r;
    return r;
}
// Converts the text through the code page, so the lengths checked in OK are byte counts, not
// characters.
std::string bytes(const QLineEdit* e) { return codepage::FromQString(e->text()).toStdString(); }
}  // namespace

void TCheckPasswordForm::SetResponder(std::function<int(TCheckPasswordForm&)> r) { responder() = std::move(r); }

TCheckPasswordForm::TCheckPasswordForm(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TCheckPasswordForm"));
    setFixedSize(kWidth, kHeight);
    auto* title = new TTitleStrip(this);
    title->setGeometry(0, 0, kWidth, skin::kTitleHeight);
    title->SetCaption(QStringLiteral("      Linkora"));
    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setPixmap(artwork::SmallLogo(18));
    LogoImage->setGeometry(6, 4, 18, 18);
    ImImage_Close = new TImageButton(this, "ImImage_Close", TImageButton::Glyph::Close);
    ImImage_Close->setGeometry(kWidth - 22, 4, 18, 18);

    Label_username = new QLabel(this);
    Label_username->setObjectName(QStringLiteral("Label_username"));
    Label_username->setGeometry(20, 44, 90, 22);
    Edit_username = new QLineEdit(this);
    Edit_username->setObjectName(QStringLiteral("Edit_username"));
    Edit_username->setGeometry(112, 42, 208, 24);
    // The limit of 100 counts characters, while the OK check counts encoded bytes.
    Edit_username->setMaxLength(100);
    Label_password = new QLabel(this);
    Label_password->setObjectName(QStringLiteral("Label_password"));
    Label_password->setGeometry(20, 78, 90, 22);
    Edit_password = new QLineEdit(this);
    Edit_password->setObjectName(QStringLiteral("Edit_password"));
    Edit_password->setGeometry(112, 76, 208, 24);
    Edit_password->setMaxLength(100);
    Edit_password->setEchoMode(QLineEdit::Password);
    CheckBox_Save = new QCheckBox(this);
    CheckBox_Save->setObjectName(QStringLiteral("CheckBox_Save"));
    CheckBox_Save->setGeometry(112, 110, 220, 22);
    ImButton_OK = new TImageButton(this, "ImButton_OK");
    ImButton_OK->setGeometry(136, 146, 88, 28);
    ImButton_Cancel = new TImageButton(this, "ImButton_Cancel");
    ImButton_Cancel->setGeometry(232, 146, 88, 28);

    Label_username->setText(GetString(3057));
    Label_password->setText(GetString(3058));
    CheckBox_Save->setText(GetString(6034));
    ImButton_OK->setText(GetString(6));
    ImButton_Cancel->setText(GetString(7));

    const ProfileRecord& p = profiles::CurrentProfile();
    if (profiles::Field(p.saveFlag) == "1") {
        Edit_username->setText(codepage::ToQString(QByteArray::fromStdString(profiles::Unscramble(p.userName))));
        Edit_password->setText(codepage::ToQString(QByteArray::fromStdString(profiles::Unscramble(p.password))));
        CheckBox_Save->setChecked(true);
    }
    connect(ImButton_OK, &QAbstractButton::clicked, this, [this] { ImButton_OKClick(); });
    connect(ImButton_Cancel, &QAbstractButton::clicked, this, [this] { ImButton_CancelClick(); });
    connect(ImImage_Close, &QAbstractButton::clicked, this, [this] { ImButton_CancelClick(); });
}

int TCheckPasswordForm::exec() {
    // With a responder set, no dialog loop runs and the responder's return value is the result.
    if (responder()) return responder()(*this);
    return QDialog::exec();
}

void TCheckPasswordForm::ImButton_OKClick() {
    ProfileRecord& p = profiles::CurrentProfile();
    const std::string save = CheckBox_Save->isChecked() ? "1" : "0";
    const std::string user = bytes(Edit_username);
    const std::string password = bytes(Edit_password);
    // Longer credentials cannot be stored; the prompt stays open to shorten them.
    if (user.size() > profiles::kMaxCredentialBytes || password.size() > profiles::kMaxCredentialBytes) {
        ShowMessageBox(this, GetString(3161), 2);
        return;
    }
    // The scrambled copies are 104 bytes wide and are compared over that width with the stored
    // fields.
    char scUser[104], scPassword[104];
    profiles::Scramble(user, scUser);
    profiles::Scramble(password, scPassword);
    const bool unchanged = profiles::Field(scUser, 104) == profiles::Field(p.userName) &&
                           profiles::Field(scPassword, 104) == profiles::Field(p.password) &&
                           save == profiles::Field(p.saveFlag);
    // When nothing differs, neither the profile nor the dial data is written.
    if (!unchanged) {
        if (save == "1") {
            std::memcpy(p.userName, scUser, sizeof p.userName);
            std::memcpy(p.password, scPassword, sizeof p.password);
        } else {
            // Not saving wipes any stored credentials, while the dial data below still receives
            // the typed ones.
            std::memset(p.userName, 0, sizeof p.userName);
            std::memset(p.password, 0, sizeof p.password);
        }
        dialdata::UserName() = dialdata::Limit(user);
        dialdata::Password() = dialdata::Limit(password);
        profiles::SetField(p.saveFlag, save);
        // A failed store is reported, yet the dialog still ends with 1.
        if (!profiles::StoreCurrent()) ShowMessageBox(this, GetString(3051), 2);
    }
    done(1);
}

void TCheckPasswordForm::ImButton_CancelClick() { done(2); }

// Escape and any other reject end with 2 like Cancel, not with QDialog's 0.
void TCheckPasswordForm::reject() { done(2); }

void TCheckPasswordForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect());
}
