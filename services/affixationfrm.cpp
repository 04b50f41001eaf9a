/*
 * Builds the USSD/STK page and the button column that both service windows share. Each show sets
 * the main title, shows the panel and moves the registered USSD window into the panel, then marks
 * the USSD button. The STK button hands control to the toolkit window's callback. The column
 * helpers place, mark and paint two checkable buttons 130 pixels wide.
 */
#include "services/affixationfrm.h"

#include <QPainter>

#include "app/mainform.h"
#include "app/windows.h"
#include "core/strings.h"
#include "services/satmenudisplayform.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
}  // namespace

namespace servicebuttons {

void Place(QWidget* page, TImageButton* ussd, TImageButton* stk) {
    ussd->setText(GetString(5050));
    stk->setText(GetString(5051));
    // Buttons are 106 pixels wide, leaving a 12-pixel margin on each side of the column.
    ussd->setGeometry(12, 16, kColumnWidth - 24, 34);
    stk->setGeometry(12, 58, kColumnWidth - 24, 34);
    for (TImageButton* b : {ussd, stk}) {
        b->setParent(page);
        // Checkable so that Mark can show which window is on screen.
        b->setCheckable(true);
    }
}

// Exactly one of the two buttons ends up checked.
void Mark(TImageButton* ussd, TImageButton* stk, bool ussdShown) {
    ussd->setChecked(ussdShown);
    stk->setChecked(!ussdShown);
}

void PaintColumn(QWidget* page) {
    QPainter p(page);
    p.fillRect(page->rect(), skin::kSurface);
    skin::PaintNavRail(p, page->rect(), kColumnWidth);
}

}  // namespace servicebuttons

TAffixationfrm::TAffixationfrm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TAffixationfrm"));
    setWindowTitle(QStringLiteral("USSD/STK"));
    setGeometry(0, 0, kWidth, kHeight);
    ussdBTN = new TImageButton(this, "ussdBTN");
    stkBTN = new TImageButton(this, "stkBTN");
    servicebuttons::Place(this, ussdBTN, stkBTN);
    AffixationPanel = new QWidget(this);
    AffixationPanel->setObjectName(QStringLiteral("AffixationPanel"));
    // The panel starts one pixel right of the column, at x 131, and is 567 pixels wide.
    AffixationPanel->setGeometry(servicebuttons::kColumnWidth + 1, 0, kWidth - servicebuttons::kColumnWidth - 1, kHeight);
    connect(ussdBTN, &QAbstractButton::clicked, this, [this] { ussdBTNClick(); });
    connect(stkBTN, &QAbstractButton::clicked, this, [this] { stkBTNClick(); });
    hide();
    windows::Register("TAffixationfrm", this);
}

TAffixationfrm::~TAffixationfrm() { windows::Unregister("TAffixationfrm"); }

void TAffixationfrm::paintEvent(QPaintEvent*) { servicebuttons::PaintColumn(this); }

void TAffixationfrm::showEvent(QShowEvent*) {
    if (auto* m = windows::Get<TMainform>("TMainform")) m->SetMainTitle(windowTitle());
    AffixationPanel->show();
    // Every show of the page opens on the USSD window.
    ussdBTNClick();
}

void TAffixationfrm::ussdBTNClick() {
    QWidget* ussd = windows::Find("Tussdfrm");
    // With no USSD window registered, nothing moves and the buttons keep their marks.
    if (!ussd) return;
    if (ussd->parentWidget() != AffixationPanel) ussd->setParent(AffixationPanel);
    ussd->move(0, 0);
    // Hiding first makes show raise a fresh show event even when the window is already visible.
    ussd->hide();
    ussd->show();
    servicebuttons::Mark(ussdBTN, stkBTN, true);
}

void TAffixationfrm::stkBTNClick() {
    // Does nothing when no toolkit window is registered.
    if (auto* stk = windows::Get<TSatMenuDisplayForm>("TSatMenuDisplayForm")) stk->STKCallBackforMain();
}
