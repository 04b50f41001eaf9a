/*
 * A modal window that collects the user's answer to a SIM toolkit text request and passes it to
 * BL_StkInputText. The constructor shows one of two controls: the line edit with the minimum and
 * maximum, or, for the yes/no kind, only the choice box. Each user edit goes through Fits and is
 * rolled back to the last text that fitted, so OK only has to check the minimum. A too-short
 * answer closes the window with result -1 so that the caller runs it again. Cancel, Escape and
 * closing step the toolkit menu back instead.
 */
#include "services/getinput.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <vector>

#include "app/messagebox.h"
#include "core/bl.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "sms/domain/sms_coding.h"
#include "widgets/artwork.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

// Empty unless set; when set, Run calls it instead of the modal loop.
std::function<void(TgetInput&)> TgetInput::RunHook;

namespace {
constexpr int kWidth = 380;
constexpr int kHeight = 250;

// These are the input kinds as the constructor receives them. A value above 4 fits any text, skips
// the minimum check and sends the codepage bytes unchanged.
enum : std::uint32_t { kGsm = 0, kYesNo = 1, kDigits = 2, kUcs2 = 3, kUcs2Digits = 4 };

// Also true for an empty string: "12*#" passes, while "12a" fails on the letter.
bool dialChars(const QString& s) {
    for (QChar c : s)
        if (!QStringLiteral("0123456789#*+").contains(c)) return false;
    return true;
}

// Counts the septets the text takes in the GSM alphabet. The bytes become UCS-2 units, which are
// encoded into a buffer of two bytes per unit plus one. Fits treats a negative return as not
// fitting.
int septets(const QByteArray& bytes) {
    const std::vector<std::uint16_t> units = TextToUcs2(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<std::uint8_t> out(2 * units.size() + 1);
    return UnicodeToGsm(out.data(), static_cast<int>(out.size()), units.data(), static_cast<int>(units.size()));
}
}  // namespace

TgetInput::TgetInput(QWidget* owner, std::uint32_t kind, std::uint32_t minLength, std::uint32_t maxLength,
                     const QString& prompt)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog), kind_(kind), min_(minLength), max_(maxLength) {
    setObjectName(QStringLiteral("TgetInput"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    TitleStrip = new TTitleStrip(this);
    TitleStrip->setGeometry(0, 0, kWidth, skin::kTitleHeight);
    TitleStrip->SetCaption(QStringLiteral("      STK"));
    // The program's mark, as every other box has it; no close button: the
    // card waits for an answer or the Cancel button.
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("LogoImage"));
    logo->setPixmap(artwork::SmallLogo(18));
    logo->setGeometry(6, 4, 18, 18);
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label_InputBoxCaption = new QLabel(prompt, this);
    Label_InputBoxCaption->setObjectName(QStringLiteral("Label_InputBoxCaption"));
    Label_InputBoxCaption->setWordWrap(true);
    Label_InputBoxCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_InputBoxCaption->setGeometry(20, 38, kWidth - 40, 52);
    struct Row {
        QLabel** label;
        const char* name;
        QLabel** value;
        const char* valueName;
        unsigned text;
        std::uint32_t number;
        int x;
    };
    const Row rows[] = {{&MinLength, "MinLength", &MinLengthValue, "MinLengthValue", 8021, minLength, 20},
                        {&MaxLength, "MaxLength", &MaxLengthValue, "MaxLengthValue", 8022, maxLength, 200}};
    for (const Row& r : rows) {
        *r.label = new QLabel(GetString(r.text), this);
        (*r.label)->setObjectName(QString::fromLatin1(r.name));
        (*r.label)->setGeometry(r.x, 94, 120, 22);
        (*r.label)->setStyleSheet(QStringLiteral("color: #6b7885;"));
        *r.value = new QLabel(QString::number(r.number), this);
        (*r.value)->setObjectName(QString::fromLatin1(r.valueName));
        (*r.value)->setGeometry(r.x + 122, 94, 40, 22);
    }
    Edit_InputBox = new QLineEdit(this);
    Edit_InputBox->setObjectName(QStringLiteral("Edit_InputBox"));
    Edit_InputBox->setGeometry(20, 126, kWidth - 40, 30);
    ComboBoxYesOrNo = new QComboBox(this);
    ComboBoxYesOrNo->setObjectName(QStringLiteral("ComboBoxYesOrNo"));
    ComboBoxYesOrNo->setGeometry(20, 126, 160, 30);
    // A yes/no request is answered by choice: position 0 is yes.
    ComboBoxYesOrNo->addItems({GetString(5052), GetString(5053)});
    ComboBoxYesOrNo->setVisible(kind == kYesNo);
    Edit_InputBox->setVisible(kind != kYesNo);
    if (kind == kYesNo) {
        MinLength->hide();
        MaxLength->hide();
        MinLengthValue->hide();
        MaxLengthValue->hide();
    }

    ImButton_OK = new TImageButton(this, "ImButton_OK");
    ImButton_OK->setText(GetString(6));
    // The middle is 190: OK spans 80 to 180 and Cancel spans 200 to 300.
    ImButton_OK->setGeometry(kWidth / 2 - 110, kHeight - 52, 100, 30);
    ImButton_Cancel = new TImageButton(this, "ImButton_Cancel");
    ImButton_Cancel->setText(GetString(7));
    ImButton_Cancel->setGeometry(kWidth / 2 + 10, kHeight - 52, 100, 30);
    connect(ImButton_OK, &QAbstractButton::clicked, this, [this] { ImButton_OKClick(); });
    connect(ImButton_Cancel, &QAbstractButton::clicked, this, [this] { ImButton_CancelClick(); });
    // textEdited fires on typing and pasting but not on setText, so the rollback in
    // Edit_InputBoxChange does not trigger itself.
    connect(Edit_InputBox, &QLineEdit::textEdited, this, [this] { Edit_InputBoxChange(); });
    connect(Edit_InputBox, &QLineEdit::returnPressed, this, [this] { ImButton_OKClick(); });
}

void TgetInput::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect());
}

void TgetInput::Run() {
    // Cleared so that a -1 from an earlier round does not repeat the request when this round ends
    // without OK or Cancel setting it.
    result_ = 0;
    if (RunHook) RunHook(*this);
    else exec();
}

bool TgetInput::Fits(const QString& text) const {
    // An empty box always fits, so the user can clear it whatever the kind.
    if (text.isEmpty()) return true;
    const QByteArray bytes = codepage::FromQString(text);
    const auto byteLength = static_cast<std::uint32_t>(bytes.size());
    switch (kind_) {
    // GSM text must code as GSM and stay within the maximum in septets: with a maximum of 10, a
    // text that encodes to 12 septets is refused.
    case kGsm: {
        if (GetSmsCoding(bytes.constData()) != SMS_CODING_GSM) return false;
        const int n = septets(bytes);
        return n >= 0 && static_cast<std::uint32_t>(n) <= max_;
    }
    case kDigits: return byteLength <= max_ && dialChars(text);
    // The maximum counts two bytes per digit here: both 20 and 21 allow 10 dial characters.
    case kUcs2Digits: return byteLength <= max_ / 2 && dialChars(text);
    case kUcs2: return static_cast<std::uint32_t>(text.size()) <= max_;
    default: return true;
    }
}

// Example with the digits kind and a maximum of 5: "12345" is stored as the last accepted text.
// Typing a 6 gives "123456", which fails, so the box returns to "12345" with the cursor at its
// end.
void TgetInput::Edit_InputBoxChange() {
    const QString text = Edit_InputBox->text();
    if (Fits(text)) {
        lastAccepted_ = text;
        return;
    }
    Edit_InputBox->setText(lastAccepted_);
    Edit_InputBox->setCursorPosition(static_cast<int>(lastAccepted_.size()));
}

void TgetInput::ImButton_OKClick() {
    const QString text = Edit_InputBox->text();
    const QByteArray bytes = codepage::FromQString(text);
    std::uint32_t length = 0;
    // The length for the minimum is the codepage byte count for GSM and digits, and two per UTF-16
    // unit for the UCS-2 kinds. For example, "ab" as UCS-2 counts 4, so a minimum of 5 refuses it.
    if (kind_ == kGsm || kind_ == kDigits) length = static_cast<std::uint32_t>(bytes.size());
    if (kind_ == kUcs2 || kind_ == kUcs2Digits) length = 2 * static_cast<std::uint32_t>(text.size());
    // Yes/no and unknown kinds have no minimum. After a short answer the caller shows the same
    // object again, so the typed text is still there.
    if (kind_ != kYesNo && kind_ <= kUcs2Digits && length < min_) {
        ShowMessageBox(this, GetString(8001), 1);
        result_ = -1;
        accept();
        return;
    }
    // Yes is sent as "1" and no as "0"; the other kinds send the box's codepage bytes.
    const QByteArray answer = kind_ == kYesNo ? QByteArray(ComboBoxYesOrNo->currentIndex() == 0 ? "1" : "0") : bytes;
    BL_StkInputText(static_cast<std::uint8_t>(kind_), answer.constData());
    result_ = 0;   // the toolkit window turns its controls off when this closes
    accept();
}

void TgetInput::ImButton_CancelClick() {
    // Passes 1, as the menu page's Back button does. QDialog::reject is called directly because
    // reject here leads back to this method.
    BL_StkMenuBack(1);
    result_ = 0;
    QDialog::reject();
}

// Escape and closing therefore also step the toolkit back and leave the result at 0.
void TgetInput::reject() { ImButton_CancelClick(); }
