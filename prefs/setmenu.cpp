/*
 * Builds the settings menu: a column of buttons that switch between sibling settings pages. The
 * pages are looked up by name through the windows registry, not held as pointers. Choosing a page
 * hides the other pages, brings the chosen one to the front and marks its button as current and
 * disabled. For some pages it also enables or disables controls by object name, according to the
 * device state and whether a data connection or a call is busy. The static helpers give pages
 * their frame, heading, Apply/Cancel buttons and the way back to the profiles page.
 */
#include "prefs/setmenu.h"

#include <QLabel>
#include <QPainter>
#include <QVariant>

#include "app/windows.h"
#include "connect/connect_host.h"
#include "connect/data_connectform.h"
#include "core/strings.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 628;
constexpr int kHeight = 319;

// The busy flag the network page keeps, else what the program knows itself.
bool pageFlag(const char* name, const std::function<bool()>& fallback) {
    // A property set on the network page wins over the fallback. An unset property gives an
    // invalid QVariant, and the fallback answers instead.
    if (QWidget* net = windows::Find("TSet_netform")) {
        const QVariant v = net->property(name);
        if (v.isValid()) return v.toBool();
    }
    return fallback();
}

// A missing page or a missing child is skipped. With white set, every control that is found also
// gets a white background, whatever enable is.
void enableNamed(QWidget* page, std::initializer_list<const char*> names, bool enable, bool white = false) {
    if (!page) return;
    for (const char* n : names) {
        if (auto* w = page->findChild<QWidget*>(QString::fromLatin1(n))) {
            w->setEnabled(enable);
            if (white) w->setStyleSheet(QStringLiteral("background: white;"));
        }
    }
}
}  // namespace

TSetMenuForm::TSetMenuForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSetMenuForm"));
    // The menu covers the whole central panel, so the page under it never shows through.
    setGeometry(0, 0, parent ? qMax(kWidth, parent->width()) : kWidth, parent ? qMax(kHeight, parent->height()) : kHeight);
    // The default busy tests; pageFlag uses them only when the network page has no property of the
    // same name.
    DataBusy = [] {
        auto* data = windows::Get<TData_connectform>("TData_connectform");
        return data && data->ConnectionState() != TData_connectform::Idle;
    };
    CallBusy = [] { return host::CallInProgress(); };

    struct Item {
        TImageButton** button;
        const char* name;
        unsigned text;
    };
    // Each entry binds a member, its object name and its string number; the loop below fills the
    // members in this order.
    const Item items[] = {{&CfgfileButton, "CfgfileButton", 3155}, {&SafecfgButton, "SafecfgButton", 3019},
                          {&NetcfgButton, "NetcfgButton", 3020},   {&MsgcfgButton, "MsgcfgButton", 3021},
                          {&SoundcfgButton, "SoundcfgButton", 3022}, {&SscfgButton, "SscfgButton", 5000},
                          {&RestorecfgButton, "RestorecfgButton", 3023}};
    int y = 14;
    for (const Item& it : items) {
        *it.button = new TImageButton(this, it.name);
        (*it.button)->setGeometry(14, y, 156, 36);
        (*it.button)->setText(GetString(it.text));
        // Each button is 36 high with a 10-pixel gap, so the tops run 14, 60, 106 and so on up to
        // 290 for the seventh button.
        y += 46;
    }
    RestorecfgButton->setToolTip(GetString(3108));
    RestorecfgButton->hide();
    connect(CfgfileButton, &QAbstractButton::clicked, this, [this] { CfgfileButtonClick(); });
    connect(SafecfgButton, &QAbstractButton::clicked, this, [this] { SafecfgButtonClick(); });
    connect(NetcfgButton, &QAbstractButton::clicked, this, [this] { NetcfgButtonClick(); });
    connect(MsgcfgButton, &QAbstractButton::clicked, this, [this] { MsgcfgButtonClick(); });
    connect(SoundcfgButton, &QAbstractButton::clicked, this, [this] { SoundcfgButtonClick(); });
    connect(SscfgButton, &QAbstractButton::clicked, this, [this] { SscfgButtonClick(); });
    // Starts hidden and registers itself under its class name, so that LeavePage and others can
    // find it.
    hide();
    windows::Register("TSetMenuForm", this);
}

TSetMenuForm::~TSetMenuForm() { windows::Unregister("TSetMenuForm"); }

TImageButton* TSetMenuForm::buttonOf(Page page) const {
    switch (page) {
    case PageProfiles: return CfgfileButton;
    case PageSecurity: return SafecfgButton;
    case PageNetwork: return NetcfgButton;
    case PageSms: return MsgcfgButton;
    case PageSounds: return SoundcfgButton;
    case PageServices: return SscfgButton;
    // Only the six pages that MarkPageShown walks have a button.
    default: return nullptr;
    }
}

void TSetMenuForm::MarkPageShown(Page page) {
    page_ = page;
    for (Page p : {PageProfiles, PageSecurity, PageNetwork, PageSms, PageSounds, PageServices}) {
        TImageButton* b = buttonOf(p);
        // Disabling the focused button would hand the focus on to the next
        // button as if by Tab, which would then show the keyboard ring.
        if (p == page && b->hasFocus()) b->clearFocus();
        // Only the shown page's button is disabled, so clicking it again cannot run its handler.
        b->setEnabled(p != page);
        // The shown page's button keeps the look of a current choice.
        b->setProperty("current", p == page);
        b->update();
    }
}

void TSetMenuForm::showPage(Page page, const char* windowName) {
    MarkPageShown(page);
    // The pages are siblings in the main panel: only one is shown at a time.
    for (const char* other : {"TSet_netsub", "TSet_securityform", "TSet_netform", "TSet_msgform", "TSet_soundform", "TSet_SS"}) {
        // Every page except the chosen one is hidden; a name with no registered window is skipped.
        if (QWidget* w = windows::Find(other); w && std::string(other) != windowName) w->hide();
    }
    if (QWidget* w = windows::Find(windowName)) {
        // Hiding before showing makes the page receive a fresh show event even when it was already
        // visible.
        w->hide();
        w->show();
        w->raise();
    }
    // Marked again after the page is shown, so the buttons end up in this state whatever showing
    // the page did.
    MarkPageShown(page);
}

void TSetMenuForm::CfgfileButtonClick() { showPage(PageProfiles, "TSet_netsub"); }

void TSetMenuForm::SafecfgButtonClick() {
    showPage(PageSecurity, "TSet_securityform");
    const bool dataBusy = pageFlag("DataBusy", DataBusy);
    QWidget* page = windows::Find("TSet_securityform");
    // Device state 12 with no busy data connection enables the PIN controls. A busy connection
    // disables them in any state, and any other state leaves them as they are.
    if (deviceState_ == 12 && !dataBusy) enableNamed(page, {"CheckBox_EnablePIN", "ImButton_ModPIN"}, true);
    if (dataBusy) enableNamed(page, {"CheckBox_EnablePIN", "ImButton_ModPIN"}, false);
}

void TSetMenuForm::NetcfgButtonClick() {
    showPage(PageNetwork, "TSet_netform");
    const bool dataBusy = pageFlag("DataBusy", DataBusy);
    const bool callBusy = pageFlag("CallBusy", CallBusy);
    QWidget* page = windows::Find("TSet_netform");
    // A call in progress also disables these controls, but only a busy data connection stops state
    // 12 from enabling them.
    if (deviceState_ == 12 && !dataBusy) enableNamed(page, {"RadioGroup_NetOpt", "RadioGroup_Auto", "ManualSelectBtn"}, true);
    if (dataBusy || callBusy) enableNamed(page, {"RadioGroup_NetOpt", "RadioGroup_Auto", "ManualSelectBtn"}, false);
}

void TSetMenuForm::MsgcfgButtonClick() {
    showPage(PageSms, "TSet_msgform");
    if (deviceState_ == 12) enableNamed(windows::Find("TSet_msgform"), {"Edit_MSGCen", "Combo_SMSStore"}, true, true);
}

void TSetMenuForm::SoundcfgButtonClick() { showPage(PageSounds, "TSet_soundform"); }

void TSetMenuForm::SscfgButtonClick() { showPage(PageServices, "TSet_SS"); }

// The menu is brought to the front afresh and the profiles page is chosen. The security page's PIN
// controls are then set as in SafecfgButtonClick, even though that page stays hidden.
void TSetMenuForm::OpenFromToolbar() {
    hide();
    show();
    raise();
    showPage(PageProfiles, "TSet_netsub");
    host::SetMainTitle(GetString(3155));
    QWidget* security = windows::Find("TSet_securityform");
    const bool dataBusy = pageFlag("DataBusy", DataBusy);
    if (deviceState_ == 12 && !dataBusy) enableNamed(security, {"CheckBox_EnablePIN", "ImButton_ModPIN"}, true);
    if (dataBusy) enableNamed(security, {"CheckBox_EnablePIN", "ImButton_ModPIN"}, false);
}

void TSetMenuForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), skin::kSurface);
    skin::PaintNavRail(p, QRect(2, 2, width() - 4, height() - 4), 180);
}

void TSetMenuForm::PaintPage(QWidget* page) {
    QPainter p(page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(skin::kBorder, 1));
    p.setBrush(Qt::white);
    // The half-pixel inset keeps the 1-pixel antialiased border inside the page instead of cutting
    // it at the edge.
    p.drawRoundedRect(QRectF(page->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void TSetMenuForm::LeavePage(QWidget* page) {
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) {
        // Returning through the menu keeps the buttons and the pages in step.
        menu->CfgfileButtonClick();
    } else if (QWidget* list = windows::Find("TSet_netsub")) {
        list->hide();
        list->show();
    }
    // The page being left is hidden last, including when neither the menu nor the profiles list
    // exists.
    page->hide();
}

void TSetMenuForm::AddApplyCancel(QWidget* page, int width, int height, TImageButton*& apply,
                                  TImageButton*& cancel) {
    apply = new TImageButton(page, "ApplyButton");
    apply->setText(GetString(10));
    // Example: on a 430×300 page, Apply sits at (226, 262) and Cancel at (324, 262), 8 pixels
    // apart and 8 pixels above the bottom.
    apply->setGeometry(width - 204, height - 38, 90, 30);
    cancel = new TImageButton(page, "CancelButton");
    cancel->setText(GetString(7));
    cancel->setGeometry(width - 106, height - 38, 90, 30);
}

void TSetMenuForm::SetUpPage(QWidget* page, int width, int height, unsigned caption, const char* headingName) {
    // x 183 places the page to the right of the menu's buttons, which end at x 170.
    page->setGeometry(183, 10, width, height);
    page->setWindowTitle(GetString(caption));
    auto* heading = new QLabel(GetString(caption), page);
    heading->setObjectName(QString::fromLatin1(headingName));
    heading->setGeometry(16, 10, 300, 24);
    heading->setStyleSheet(QStringLiteral("color: #154f82; font-size: 11pt; font-weight: bold;"));
}
