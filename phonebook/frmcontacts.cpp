/*
 * Builds the phonebook window and follows the card's state. The tree on the left, the contact list
 * with a check column, the details panel, the search row and the menus are built in the
 * constructor, which then registers the window as "TFrmContacts" so other windows, such as the
 * contact form after a save, can find it. DeviceStateChanged moves the window between card ready
 * (6) and no card (7). While the card is ready but the SIM phonebook is not loaded, a timer
 * retries the load. Each change is passed on to the selection window and the contact form, if they
 * exist, and ends in RefreshList. The syncing_ and renaming_ flags keep changes made by the
 * program from re-entering the list and tree handlers.
 */
#include "phonebook/frmcontacts.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>

#include "app/mainform.h"
#include "app/windows.h"
#include "core/bl.h"
#include "core/messages.h"
#include "core/strings.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmsel.h"
#include "platform/timer.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
// The retry interval handed to TTimer for loading the SIM phonebook.
constexpr int kLoadSimInterval = 10000;

// The tree takes drops of rows dragged from the contact list only.
class ContactTree : public QTreeWidget {
public:
    // drop receives the tree node that rows from the source list were dropped on.
    ContactTree(QWidget* parent, QTreeWidget* source, std::function<void(QTreeWidgetItem*)> drop)
        : QTreeWidget(parent), source_(source), drop_(std::move(drop)) {
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    // A drop is taken only when it comes from the contact list and lands on a node; empty space in
    // the tree does not count.
    bool accepts(QDropEvent* e) const { return e->source() == source_ && itemAt(e->position().toPoint()); }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Entering is allowed for any drag from the list, even away from a node, so dragMoveEvent
        // can judge each position as the pointer moves.
        if (e->source() == source_) e->acceptProposedAction();
        else e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (accepts(e)) e->acceptProposedAction();
        else e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        QTreeWidgetItem* node = accepts(e) ? itemAt(e->position().toPoint()) : nullptr;
        // The drop is accepted as a copy even when it does not land on a node, so the list never
        // treats it as a move of its rows. drop_ runs only for a real node.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (node) drop_(node);
    }

private:
    QTreeWidget* source_;
    std::function<void(QTreeWidgetItem*)> drop_;
};

// The action is owned by owner and named, so its handler can be wired and its caption set by name
// later.
QAction* action(QObject* owner, const char* name) {
    auto* a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
}  // namespace

// The order of the steps matters. buildMenus connects signals of widgets made in buildControls;
// setCaptions writes texts on the buttons and actions of both; the timer must exist before
// setNoCard, which disables it and refreshes the list.
TFrmContacts::TFrmContacts(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmContacts"));
    setGeometry(0, 0, kWidth, kHeight);
    // The default file question is the platform file dialog; an empty answer means cancel.
    AskFileName = [this](bool save, const QString& proposed, const QString& filter) {
        return save ? QFileDialog::getSaveFileName(this, QString(), proposed, filter)
                    : QFileDialog::getOpenFileName(this, QString(), proposed, filter);
    };
    buildControls();
    buildMenus();
    setCaptions();
    TimerLoadSIMData = new TTimer(this, "TimerLoadSIMData", kLoadSimInterval, false, [this] { TimerLoadSIMDataTimer(); });
    buildTree();
    setNoCard();
    hide();
    windows::Register("TFrmContacts", this);
    // The window is at least 698×373 and grows to the parent's size.
    if (parent) resize(std::max(parent->width(), kWidth), std::max(parent->height(), kHeight));
}

TFrmContacts::~TFrmContacts() { windows::Unregister("TFrmContacts"); }

void TFrmContacts::buildControls() {
    using pbui::Make;
    int x = 8;
    // Lays the toolbar buttons out from left to right with a 4 px gap. BtNewContact is at x 8,
    // BtEditContact at 82 and BtViewContact at 156, and after the two 96-wide buttons BtDial is at
    // 504.
    auto button = [this, &x](const char* name, int width) {
        auto* b = new TImageButton(this, name);
        b->setGeometry(x, 8, width, 28);
        x += width + 4;
        return b;
    };
    BtNewContact = button("BtNewContact", 70);
    BtEditContact = button("BtEditContact", 70);
    BtViewContact = button("BtViewContact", 70);
    BtDeleteContact = button("BtDeleteContact", 70);
    BtSaveContactAs = button("BtSaveContactAs", 96);
    BtNewMessage = button("BtNewMessage", 96);
    BtDial = button("BtDial", 70);

    LvContacts = Make<QTreeWidget>(this, "LvContacts", QRect(178, 76, kWidth - 186, 196));
    LvContacts->setColumnCount(6);
    LvContacts->setRootIsDecorated(false);
    LvContacts->setUniformRowHeights(true);
    // Several rows can be selected. Column 0 holds a check box that the handlers below keep equal
    // to each row's selection.
    LvContacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LvContacts->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LvContacts->setAlternatingRowColors(true);
    LvContacts->setDragEnabled(true);
    LvContacts->setDragDropMode(QAbstractItemView::DragOnly);
    LvContacts->setContextMenuPolicy(Qt::CustomContextMenu);
    LvContacts->header()->setSectionsClickable(true);
    LvContacts->header()->setSortIndicatorShown(true);
    LvContacts->setStyleSheet(QStringLiteral("QTreeWidget { show-decoration-selected: 1; }"
                                             "QTreeView::item { border-right: 1px solid #e3e9ef; padding: 2px 0; }"
                                             "QTreeView::item:selected { background: #1f6fb2; color: white; }"));
    // Column 0 is the narrow check column; it has no header text (see setCaptions).
    const int widths[] = {26, 120, 96, 90, 90, 60};
    for (int c = 0; c < 6; ++c) LvContacts->setColumnWidth(c, widths[c]);
    LvContacts->header()->setStretchLastSection(true);
    LvContacts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Rows dropped on a node are handed to DropOnNode, which pastes them there.
    TvPC = new ContactTree(this, LvContacts, [this](QTreeWidgetItem* n) { DropOnNode(n); });
    TvPC->setObjectName(QStringLiteral("TvPC"));
    TvPC->setGeometry(8, 44, 162, 228);
    TvPC->setHeaderHidden(true);
    TvPC->setContextMenuPolicy(Qt::CustomContextMenu);
    // Node texts can be edited in place; each finished edit arrives as itemChanged and goes to
    // GroupTextEdited.
    TvPC->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

    EdSearchText = Make<QLineEdit>(this, "EdSearchText", QRect(178, 44, 200, 26));
    EdSearchText->setMaxLength(32);
    BtSearch = new TImageButton(this, "BtSearch");
    BtSearch->setGeometry(384, 43, 70, 28);
    LbSumTips = Make<QLabel>(this, "LbSumTips", QRect(464, 44, kWidth - 472, 26));
    LbSumTips->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbSumTips->setStyleSheet(QStringLiteral("color: #6b7885;"));

    LbTreeHint = Make<QLabel>(this, "LbTreeHint", QRect(8, 276, 162, 46));
    LbTreeHint->setWordWrap(true);
    LbTreeHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LbTreeHint->setStyleSheet(QStringLiteral("color: #6b7885; font-size: 8pt;"));
    LbStorageInfoPC = Make<QLabel>(this, "LbStorageInfoPC", QRect(8, 324, 162, 18));
    LbStorageInfoSIM = Make<QLabel>(this, "LbStorageInfoSIM", QRect(8, 344, 162, 18));

    // The details of the one selected contact, in two columns.
    auto* details = Make<QWidget>(this, "PnDetails", QRect(178, 278, kWidth - 186, 66));
    details->setStyleSheet(QStringLiteral("#PnDetails { background: #eef4fa; border: 1px solid #d9e8f5; border-radius: 4px; }"));
    const struct {
        QLabel** label;
        const char* name;
        unsigned caption;
        int col, row;
    } cells[] = {{&LbName, "LbName", 4091, 0, 0},     {&LbPhoneNum, "LbPhoneNum", 4092, 0, 1},
                 {&LbHomePhone, "LbHomePhone", 4093, 0, 2}, {&LbEmail, "LbEmail", 4082, 1, 0},
                 {&LbGroup, "LbGroup", 4023, 1, 1},   {&LbNote, "LbNote", 4024, 1, 2}};
    for (const auto& c : cells) {
        // Two columns 252 px apart and three rows 20 px apart; for example the note cell (column
        // 1, row 2) starts at left 260, top 43, with its value 66 px further right.
        const int left = 8 + c.col * 252, top = 3 + c.row * 20;
        auto* caption = new QLabel(GetString(c.caption), details);
        caption->setGeometry(left, top, 64, 20);
        caption->setStyleSheet(QStringLiteral("color: #6b7885;"));
        *c.label = Make<QLabel>(details, c.name, QRect(left + 66, top, 178, 20));
        (*c.label)->setStyleSheet(QStringLiteral("color: #154f82; font-weight: bold;"));
    }
    LbStatus = Make<QLabel>(this, "LbStatus", QRect(178, 348, kWidth - 186, 20));
    LbStatus->setStyleSheet(QStringLiteral("color: #6b7885;"));

    // While the program renames a node, the change of current item must not reload the list.
    connect(TvPC, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n, QTreeWidgetItem*) {
        if (n && !renaming_) SelectNode(n);
    });
    connect(TvPC, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* n, int) {
        if (!renaming_) GroupTextEdited(n);
    });
    connect(LvContacts->header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    // A selection change copies the selection into the check boxes. syncing_ is set while the
    // program changes the selection itself, so that change does not loop back.
    connect(LvContacts, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        syncChecks();
        UpdateCommands();
    });
    connect(LvContacts, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        // Only a user change of the check column counts. syncing_ stays set while the row's
        // selection follows its check box, so the selection handler does not write the checks
        // back.
        if (syncing_ || column != 0) return;
        syncing_ = true;
        row->setSelected(row->checkState(0) == Qt::Checked);
        syncing_ = false;
        UpdateCommands();
    });
    connect(LvContacts, &QTreeWidget::itemDoubleClicked, this, [this] { MIEditContactClick(); });
    connect(EdSearchText, &QLineEdit::returnPressed, this, [this] { BtSearchClick(); });
    const struct {
        TImageButton* button;
        void (TFrmContacts::*handler)();
    } clicks[] = {{BtEditContact, &TFrmContacts::MIEditContactClick}, {BtViewContact, &TFrmContacts::BtViewContactClick},
                  {BtDeleteContact, &TFrmContacts::MIDeleteContactClick}, {BtSaveContactAs, &TFrmContacts::MISaveContactAsClick},
                  {BtNewMessage, &TFrmContacts::MINewMessageClick}, {BtDial, &TFrmContacts::BtDialClick},
                  {BtSearch, &TFrmContacts::BtSearchClick}};
    // BtNewContact is not in this table: in buildMenus it opens the menu for a new contact or a
    // new group.
    for (const auto& c : clicks) connect(c.button, &QAbstractButton::clicked, this, c.handler);
}

void TFrmContacts::buildMenus() {
    PMContacts = new QMenu(this);
    PMContacts->setObjectName(QStringLiteral("PMContacts"));
    const struct {
        QAction** item;
        const char* name;
        void (TFrmContacts::*handler)();
        bool separatorBefore;
    } items[] = {{&MINewContact, "MINewContact", &TFrmContacts::MINewContactClick, false},
                 {&MIEditContact, "MIEditContact", &TFrmContacts::MIEditContactClick, false},
                 {&MIDeleteContact, "MIDeleteContact", &TFrmContacts::MIDeleteContactClick, false},
                 {&MICopy, "MICopy", &TFrmContacts::MICopyClick, true},
                 {&MICut, "MICut", &TFrmContacts::MICutClick, false},
                 {&MIPaste, "MIPaste", &TFrmContacts::MIPasteClick, false},
                 {&MISelectAll, "MISelectAll", nullptr, true},
                 {&MIUnSelectAll, "MIUnSelectAll", nullptr, false},
                 {&MINewMessage, "MINewMessage", &TFrmContacts::MINewMessageClick, true},
                 {&MIDial, "MIDial", &TFrmContacts::BtDialClick, false},
                 {&MISaveContactAs, "MISaveContactAs", &TFrmContacts::MISaveContactAsClick, true},
                 {&MIExportContact, "MIExportContact", &TFrmContacts::MIExportContactClick, false},
                 {&MIImportContact, "MIImportContact", &TFrmContacts::MIImportContactClick, false},
                 {&MIExportVCard, "MIExportVCard", &TFrmContacts::MIExportVCardClick, false},
                 {&MIImportVCard, "MIImportVCard", &TFrmContacts::MIImportVCardClick, false}};
    // An item with a null handler is wired below, because Select all and Unselect all pass an
    // argument.
    for (const auto& i : items) {
        if (i.separatorBefore) PMContacts->addSeparator();
        *i.item = action(this, i.name);
        PMContacts->addAction(*i.item);
        if (i.handler) connect(*i.item, &QAction::triggered, this, i.handler);
    }
    connect(MISelectAll, &QAction::triggered, this, [this] { SelectAll(true); });
    connect(MIUnSelectAll, &QAction::triggered, this, [this] { SelectAll(false); });
    connect(LvContacts, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PMContacts->popup(LvContacts->viewport()->mapToGlobal(at)); });

    PMNewContact = new QMenu(this);
    PMNewContact->setObjectName(QStringLiteral("PMNewContact"));
    MINewContactEx = action(this, "MINewContactEx");
    MINewGroupEx = action(this, "MINewGroupEx");
    PMNewContact->addAction(MINewContactEx);
    PMNewContact->addAction(MINewGroupEx);
    connect(MINewContactEx, &QAction::triggered, this, &TFrmContacts::MINewContactClick);
    connect(MINewGroupEx, &QAction::triggered, this, &TFrmContacts::MINewGroupClick);
    connect(BtNewContact, &QAbstractButton::clicked, this,
            [this] { PMNewContact->popup(BtNewContact->mapToGlobal(QPoint(0, BtNewContact->height()))); });

    PMGroupsMenu = new QMenu(this);
    PMGroupsMenu->setObjectName(QStringLiteral("PMGroupsMenu"));
    MINewGroup = action(this, "MINewGroup");
    MIRenameGroup = action(this, "MIRenameGroup");
    MIDeleteGroup = action(this, "MIDeleteGroup");
    for (QAction* a : {MINewGroup, MIRenameGroup, MIDeleteGroup}) PMGroupsMenu->addAction(a);
    connect(MINewGroup, &QAction::triggered, this, &TFrmContacts::MINewGroupClick);
    connect(MIRenameGroup, &QAction::triggered, this, &TFrmContacts::MIRenameGroupClick);
    connect(MIDeleteGroup, &QAction::triggered, this, &TFrmContacts::MIDeleteGroupClick);
    connect(TvPC, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu works on the node it opened over.
        if (QTreeWidgetItem* n = TvPC->itemAt(at)) TvPC->setCurrentItem(n);
        // A new group can be added only under a PC node. Rename needs a node with a parent, that
        // is a group, while Delete group is always enabled.
        const bool onPc = currentNode() && pbclip::StorageOfNode(currentNode()->data(0, Qt::UserRole).toInt()) == STORAGE_PC;
        MINewGroup->setEnabled(onPc);
        const bool group = currentNode() && currentNode()->parent();
        MIRenameGroup->setEnabled(group);
        PMGroupsMenu->popup(TvPC->viewport()->mapToGlobal(at));
    });
}

void TFrmContacts::setCaptions() {
    setWindowTitle(GetString(1006));
    const struct {
        TImageButton* b;
        unsigned id;
    } buttons[] = {{BtNewContact, 4013}, {BtEditContact, 4014},   {BtDeleteContact, 4015}, {BtSaveContactAs, 4016},
                   {BtNewMessage, 4032}, {BtDial, 4065},          {BtViewContact, 4068},   {BtSearch, 4066}};
    for (const auto& b : buttons) b.b->setText(GetString(b.id));
    const struct {
        QAction* a;
        unsigned id;
    } items[] = {{MINewContact, 4013},    {MIEditContact, 4014},   {MIDeleteContact, 4015}, {MICopy, 4026},
                 {MICut, 4027},           {MIPaste, 4028},         {MIExportContact, 4029}, {MIImportContact, 4030},
                 {MISelectAll, 4031},     {MIUnSelectAll, 4067},   {MINewMessage, 4032},    {MIDial, 4065},
                 {MISaveContactAs, 4016}, {MIExportVCard, 4083},   {MIImportVCard, 4084},   {MINewContactEx, 4070},
                 {MINewGroupEx, 4071},    {MINewGroup, 4063},      {MIRenameGroup, 4062},   {MIDeleteGroup, 4064}};
    for (const auto& i : items) i.a->setText(GetString(i.id));
    // The check column has an empty header.
    LvContacts->setHeaderLabels({QString(), GetString(4019), GetString(4020), GetString(4021), GetString(4036), GetString(4096)});
    EdSearchText->setPlaceholderText(GetString(4097));
}

// --- card states -----------------------------------------------------------

void TFrmContacts::DeviceStateChanged(std::uint8_t state) {
    // State 12 means the card is ready. The SIM phonebook is loaded only once; if that load fails,
    // simLoaded_ stays false and setCardReady starts the retry timer. Any other state goes to no
    // card, unless the window is already there.
    if (state == 12) {
        if (!simLoaded_ && BL_LoadSIMPhonebook() == 0) simLoaded_ = true;
        setCardReady();
    } else if (cardState_ != 7) {
        setNoCard();
    }
}

void TFrmContacts::setCardReady() {
    cardState_ = 6;
    LbTreeHint->setText(GetString(4008));
    if (auto* sel = windows::Get<TFrmSel>("TFrmSel")) sel->SetCardReady(true);
    if (auto* edit = windows::Get<TFmEditPB>("TFmEditPB")) edit->SetCardReady(true);
    if (simLoaded_) {
        TimerLoadSIMData->SetEnabled(false);
        // The SIM root is added only if it is missing, so a repeated ready state keeps the user's
        // current node.
        if (!Node(pbclip::kSimRoot)) {
            addSimRoot();
            std::uint32_t count = 0;
            BL_GetContactCount(&count, STORAGE_SIM);
            SettingRecord limits{};
            BL_GetSetting(&limits, STORAGE_SIM, KIND_TEXT);
            // Compared in 64 bits so a count above the int32 range cannot wrap. With 250 contacts
            // and a capacity of 250 the SIM is full, so the PC root is chosen.
            const bool room = static_cast<std::int64_t>(count) < limits.contactCapacity;
            TvPC->setCurrentItem(Node(room ? pbclip::kSimRoot : pbclip::kPcRoot));
        }
    } else {
        // Without the SIM phonebook there is no SIM node; the timer keeps trying to load it.
        removeSimRoot();
        TimerLoadSIMData->SetEnabled(true);
    }
    RefreshList();
}

void TFrmContacts::setNoCard() {
    cardState_ = 7;
    simLoaded_ = false;
    TimerLoadSIMData->SetEnabled(false);
    LbTreeHint->setText(GetString(4007));
    removeSimRoot();
    if (auto* sel = windows::Get<TFrmSel>("TFrmSel")) sel->SetCardReady(false);
    if (auto* edit = windows::Get<TFmEditPB>("TFmEditPB")) edit->SetCardReady(false);
    // SIM contacts are gone with the card.
    std::erase_if(clip_.records, [](const _VELK_CONTACT_RECORD& r) { return r.storage != STORAGE_PC; });
    // With no records left, the clipboard is cleared completely, not just emptied of records.
    if (clip_.records.empty()) clip_.Clear();
    RefreshList();
}

void TFrmContacts::TimerLoadSIMDataTimer() {
    // The timer is stopped before each attempt and started again only after a failed load while
    // the card is still ready. Any other card state ends the retries.
    TimerLoadSIMData->SetEnabled(false);
    if (cardState_ != 6) return;
    if (BL_LoadSIMPhonebook() == 0) {
        simLoaded_ = true;
        setCardReady();
        return;
    }
    TimerLoadSIMData->SetEnabled(true);
}

void TFrmContacts::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setEnabled(true);
    // The clipboard never outlives a hiding of the window. A card that is ready but not loaded
    // restarts the retries.
    clip_.Clear();
    if (cardState_ == 6 && !simLoaded_) TimerLoadSIMData->SetEnabled(true);
    RefreshList();
}

void TFrmContacts::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::kSurface);
}

QString TFrmContacts::storageName(std::uint8_t storage) const {
    switch (storage) {
    case STORAGE_SIM: return GetString(4003);
    case STORAGE_ME: return GetString(4002);
    // Any storage other than SIM or ME is named as PC.
    default: return GetString(4001);
    }
}

QString TFrmContacts::fileName(bool save, const QString& proposed, const QString& filter) {
    // Without a file question set, the answer is empty, which callers take as a cancel.
    return AskFileName ? AskFileName(save, proposed, filter) : QString();
}

LRESULT TFrmContacts::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the message that the SMS editor has closed is handled here; every other message goes to
    // the base class.
    if (msg != UM_PB_SMS_CLOSED) return MessageTarget::WndProc(msg, wParam, lParam);
    if (auto* m = windows::Get<TMainform>("TMainform")) m->SetMainTitle(windowTitle());
    return 0;
}
