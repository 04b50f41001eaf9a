/*
 * The SIM toolkit's menu page. WndProc receives toolkit messages whose lParam points at a record
 * and passes them to the menu and request handlers. Two menus are kept: the first main menu
 * received, which is reused until a card state clears it, and the latest submenu. level_ says
 * which of them the list shows and which BL_Stk call a selection uses. Each request to the toolkit
 * locks the controls until a new menu arrives or the three-second timer calls ActionEnable.
 */
#include "services/satmenudisplayform.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/windows.h"
#include "core/bl.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/timer.h"
#include "services/affixationfrm.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
constexpr int kLeft = servicebuttons::kColumnWidth + 16;

QString field(const char* text, std::size_t size) { return codepage::ToQString(text, size); }
}  // namespace

void TSatMenuDisplayForm::Menu::take(const _VELK_STK_RECORD& r) {
    // Slots past the count are emptied, so no item of an earlier menu remains.
    count = std::min<std::uint32_t>(r.count, VELK_STK_ITEMS);
    for (std::uint32_t i = 0; i < VELK_STK_ITEMS; ++i) {
        items[i] = i < count ? field(r.items[i], sizeof r.items[i]) : QString();
        ids[i] = i < count ? r.ids[i] : 0;
    }
    title = field(r.title, sizeof r.title);
}

TSatMenuDisplayForm::TSatMenuDisplayForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSatMenuDisplayForm"));
    setWindowTitle(QStringLiteral("STK"));
    setGeometry(0, 0, kWidth, kHeight);

    buttonUssdBTN = new TImageButton(this, "buttonUssdBTN");
    buttonStkBTN = new TImageButton(this, "buttonStkBTN");
    servicebuttons::Place(this, buttonUssdBTN, buttonStkBTN);
    SatMenuLabel = new QLabel(this);
    SatMenuLabel->setObjectName(QStringLiteral("SatMenuLabel"));
    SatMenuLabel->setGeometry(kLeft, 14, kWidth - kLeft - 16, 26);
    SatMenuLabel->setStyleSheet(QStringLiteral("color: #154f82; font-size: 11pt; font-weight: bold;"));
    SatMenuDisplayListBox = new QListWidget(this);
    SatMenuDisplayListBox->setObjectName(QStringLiteral("SatMenuDisplayListBox"));
    SatMenuDisplayListBox->setGeometry(kLeft, 44, kWidth - kLeft - 16, kHeight - 104);
    SatMenuDisplayListBox->setStyleSheet(QStringLiteral("QListWidget::item { padding: 5px 4px; }"));
    struct Def {
        TImageButton** button;
        const char* name;
        unsigned text;
    };
    const Def defs[] = {{&SatMenuDisplay_OkButton, "SatMenuDisplay_OkButton", 3002},
                        {&SatMenuDisplay_BackButton, "SatMenuDisplay_BackButton", 16},
                        {&SatMenuDisplay_BackEndButton, "SatMenuDisplay_BackEndButton", 8023}};
    // Three buttons 96 wide with 8 between them, at 378, 482 and 586, ending 16 pixels from the
    // right.
    int x = kWidth - 16 - 3 * 96 - 2 * 8;
    for (const Def& d : defs) {
        *d.button = new TImageButton(this, d.name);
        (*d.button)->setText(GetString(d.text));
        (*d.button)->setGeometry(x, kHeight - 48, 96, 32);
        x += 104;
    }
    // SMSSending closes the sending notice; the list-box timer unlocks the controls.
    SMSSending = new TTimer(this, "SMSSending", 3000, false, [this] { SMSSendingTimer(); });
    SatMenuDisplayListBoxTimer = new TTimer(this, "SatMenuDisplayListBoxTimer", 3000, false, [this] { ActionEnable(); });

    connect(SatMenuDisplay_OkButton, &QAbstractButton::clicked, this, [this] { SatMenuDisplay_OkButtonClick(); });
    connect(SatMenuDisplayListBox, &QListWidget::itemDoubleClicked, this, [this] { SatMenuDisplay_OkButtonClick(); });
    connect(SatMenuDisplay_BackButton, &QAbstractButton::clicked, this, [this] { SatMenuDisplay_BackButtonClick(); });
    connect(SatMenuDisplay_BackEndButton, &QAbstractButton::clicked, this, [this] { SatMenuDisplay_BackEndButtonClick(); });
    connect(buttonUssdBTN, &QAbstractButton::clicked, this, [this] { buttonUssdBTNClick(); });
    connect(buttonStkBTN, &QAbstractButton::clicked, this, [this] { STKCallBackforMain(); });
    // The service buttons wait for the ready state.
    setServiceButtons(false);
    // With the service buttons off, ActionEnable ends in ActionDisable, so the page starts locked.
    ActionEnable();
    hide();
    windows::Register("TSatMenuDisplayForm", this);
}

TSatMenuDisplayForm::~TSatMenuDisplayForm() { windows::Unregister("TSatMenuDisplayForm"); }

void TSatMenuDisplayForm::paintEvent(QPaintEvent*) { servicebuttons::PaintColumn(this); }

void TSatMenuDisplayForm::showEvent(QShowEvent*) {
    if (auto* m = windows::Get<TMainform>("TMainform")) m->SetMainTitle(windowTitle());
    servicebuttons::Mark(buttonUssdBTN, buttonStkBTN, false);
}

LRESULT TSatMenuDisplayForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto* r = reinterpret_cast<const _VELK_STK_RECORD*>(lParam);
    // Main-menu messages are handled even without a record, because the kept menu can still be
    // shown. The others need a record and otherwise go to the base.
    if (msg == UM_STK_MAIN_MENU || msg == UM_STK_MENU_UPDATE) {
        StkGetMainMenu(r);
        return 0;
    }
    if (!r) return MessageTarget::WndProc(msg, wParam, lParam);
    switch (msg) {
    case UM_STK_SUB_MENU: StkGetSubMenu(*r); return 0;
    case UM_STK_DISPLAY_TEXT: StkDisplayText(*r); return 0;
    case UM_STK_SMS_STATE: StkDisplaySmsState(*r); return 0;
    case UM_STK_INPUT: StkDisplayInputTextForm(*r); return 0;
    default: return MessageTarget::WndProc(msg, wParam, lParam);
    }
}

// --- controls --------------------------------------------------------------------

void TSatMenuDisplayForm::ActionDisable() {
    for (QWidget* w : {static_cast<QWidget*>(SatMenuDisplayListBox), static_cast<QWidget*>(SatMenuDisplay_OkButton),
                       static_cast<QWidget*>(SatMenuDisplay_BackButton), static_cast<QWidget*>(SatMenuDisplay_BackEndButton)})
        w->setEnabled(false);
    // Whether the SIM answers or not, the controls come back after 3 seconds.
    SatMenuDisplayListBoxTimer->SetEnabled(true);
}

void TSatMenuDisplayForm::ActionEnable() {
    SatMenuDisplayListBox->setEnabled(true);
    SatMenuDisplay_OkButton->setEnabled(true);
    // Back and End work only inside a submenu.
    SatMenuDisplay_BackButton->setEnabled(level_ == 1);
    SatMenuDisplay_BackEndButton->setEnabled(level_ == 1);
    SatMenuDisplayListBoxTimer->SetEnabled(false);
    // While the STK button is off, the timer keeps firing and locking again every three seconds.
    if (!buttonStkBTN->isEnabled()) ActionDisable();
}

void TSatMenuDisplayForm::setServiceButtons(bool enabled) {
    buttonStkBTN->setEnabled(enabled);
    buttonUssdBTN->setEnabled(enabled);
    // The chooser page's two buttons follow these when that page is registered.
    if (auto* chooser = windows::Get<TAffixationfrm>("TAffixationfrm")) {
        chooser->ussdBTN->setEnabled(enabled);
        chooser->stkBTN->setEnabled(enabled);
    }
}

// --- menus -----------------------------------------------------------------------

void TSatMenuDisplayForm::fillList(const Menu& m) {
    SatMenuDisplayListBox->clear();
    for (std::uint32_t i = 0; i < m.count; ++i) SatMenuDisplayListBox->addItem(m.items[i]);
}

void TSatMenuDisplayForm::STKCallBackforMain() {
    buttonStkBTN->setEnabled(true);
    buttonUssdBTN->setEnabled(true);
    SatMenuDisplayListBox->clear();
    // Inside a submenu the kept submenu is shown again. At the main level the toolkit is asked for
    // its main menu, which arrives later as a message.
    if (level_ == 1)
        fillList(sub_);
    else
        BL_StkSetMainMenu();
    hide();
    show();
    raise();
    ActionEnable();
}

void TSatMenuDisplayForm::StkGetMainMenu(const _VELK_STK_RECORD* r) {
    // The first main menu is kept; later ones (and updates) show the kept one.
    if (main_.count == 0) {
        // With nothing kept and no record, there is nothing to show.
        if (!r) return;
        main_.take(*r);
    }
    SatMenuLabel->setText(main_.title);
    fillList(main_);
    level_ = 0;
    ActionEnable();
}

void TSatMenuDisplayForm::StkGetSubMenu(const _VELK_STK_RECORD& r) {
    sub_.take(r);
    fillList(sub_);
    SatMenuLabel->setText(sub_.title);
    level_ = 1;
    ActionEnable();
}

void TSatMenuDisplayForm::SatMenuDisplay_OkButtonClick() {
    const int i = SatMenuDisplayListBox->currentRow();
    // Needs a selected row within the current menu's count; the id sent is the one the toolkit
    // gave with that item.
    if (i < 0 || SatMenuDisplayListBox->selectedItems().isEmpty()) return;
    const Menu& m = level_ == 0 ? main_ : sub_;
    if (static_cast<std::uint32_t>(i) >= m.count) return;
    if (level_ == 0)
        BL_StkSelectMainMenu(m.ids[i]);
    else
        BL_StkSelectSubMenu(m.ids[i]);
    ActionDisable();
}

void TSatMenuDisplayForm::SatMenuDisplay_BackButtonClick() {
    BL_StkMenuBack(1);
    ActionDisable();
}

void TSatMenuDisplayForm::SatMenuDisplay_BackEndButtonClick() {
    BL_StkMenuBack(0);
    ActionDisable();
}

void TSatMenuDisplayForm::buttonUssdBTNClick() {
    // Does nothing until the chooser page is registered.
    QWidget* chooser = windows::Find("TAffixationfrm");
    if (!chooser) return;
    chooser->hide();
    chooser->show();
    chooser->raise();
}

// --- device states ---------------------------------------------------------------

void TSatMenuDisplayForm::STK_OnReceiveNetCardStatusChange(std::uint8_t state) {
    // States 1 and 10 forget the kept main menu, so the next main-menu message is taken as new.
    if (state == 1 || state == 10) {
        SatMenuLabel->clear();
        SatMenuDisplayListBox->clear();
        level_ = 0;
        main_.count = 0;
    }
    if (state == 12) {
        setServiceButtons(true);
        ActionEnable();
        return;
    }
    // Out of the ready state the toolkit cannot be reached.
    setServiceButtons(false);
    ActionDisable();
}
