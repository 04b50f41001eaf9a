/*
 * Builds a modal, frameless chooser with at most ten option buttons stacked top to bottom and
 * Cancel beneath them. An option button reports its index through Choose, which records it and
 * accepts the dialog, while Cancel sets -1 and rejects it. The height follows from the option
 * count: with three options Cancel sits at 3·45+15 = 150, and the client area is 195 high.
 */
#include "calls/callhangupmsg.h"

#include <QPainter>

#include "core/strings.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

namespace {
constexpr int kWidth = 300;
constexpr int kButtonLeft = 20;
constexpr int kButtonHeight = 30;
constexpr int kGap = 15;
constexpr int kMaxOptions = 10;   // the index is one digit of the button's name
}  // namespace

TCallHangupMsgDfm::TCallHangupMsgDfm(QWidget* owner, const QStringList& options)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog), options_(options.mid(0, kMaxOptions)) {
    setObjectName(QStringLiteral("TCallHangupMsgDfm"));
    setModal(true);
    TitleStrip = new TTitleStrip(this);
    TitleStrip->setGeometry(0, 0, kWidth, skin::kTitleHeight);
    TitleStrip->SetCaption(GetString(1004));
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    CancelButton = new TImageButton(ClientPanel, "CancelButton");
    CancelButton->setText(GetString(7));
    const int width = kWidth - 2 * kButtonLeft;
    for (int i = 0; i < options_.size(); ++i) {
        // "MyButton" is eight characters long, so the index digit sits right after it.
        auto* b = new TImageButton(ClientPanel, ("MyButton" + std::to_string(i)).c_str());
        b->setText(options_[i]);
        // Button i has its top at 15 + i·45 and is 260 wide (300 less 20 on each side).
        b->setGeometry(kButtonLeft, kGap + i * (kButtonHeight + kGap), width, kButtonHeight);
        b->setFont(CancelButton->font());
        b->setStyleSheet(QStringLiteral("color: #1f6fb2;"));
        // The index comes from the ninth character of the name.
        connect(b, &QAbstractButton::clicked, this, [this, b] { Choose(b->objectName().at(8).digitValue()); });
        OptionButtons.push_back(b);
    }
    const int cancelTop = static_cast<int>(options_.size()) * (kButtonHeight + kGap) + kGap;
    CancelButton->setGeometry(kButtonLeft, cancelTop, width, kButtonHeight);
    connect(CancelButton, &QAbstractButton::clicked, this, [this] {
        chosen_ = -1;
        reject();
    });
    const int clientHeight = cancelTop + kButtonHeight + kGap;
    ClientPanel->setGeometry(0, skin::kTitleHeight, kWidth, clientHeight);
    setFixedSize(kWidth, skin::kTitleHeight + clientHeight);
}

void TCallHangupMsgDfm::Choose(int i) {
    // An index out of range leaves the dialog open and chosen_ as it was.
    if (i < 0 || i >= options_.size()) return;
    chosen_ = i;
    accept();
}

void TCallHangupMsgDfm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the skinned frame is painted; the children draw themselves.
    skin::PaintWindowFrame(p, rect());
}
