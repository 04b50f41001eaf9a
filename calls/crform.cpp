/*
 * Shows one call record list at a time (missed, received or dialled) in a sortable tree. ShowList
 * reads the entries of the chosen kind from the call record store, and ShowRows rebuilds the rows
 * from them. Each row keeps the whole raw entry in column 0 under kRecordRole, so RowRecord can
 * recover it later for the command handlers. UpdateButtons enables the commands from the row
 * count, the selection count and whether an SMS editor window is registered. The form registers
 * itself as "TCrForm" so other windows can find it.
 */
#include "calls/crform.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <cstring>

#include "app/mainform.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "calls/domain/bl_cr.h"
#include "calls/domain/call_records.h"
#include "core/messages.h"
#include "core/strings.h"
#include "phonebook/domain/bl_pb.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
// Role under which column 0 keeps the raw entry bytes.
constexpr int kRecordRole = Qt::UserRole + 1;
// Both tables are indexed by kind 1 to 3; slot 0 is unused.
constexpr unsigned kCaption[] = {0, 7013, 7014, 7015};
constexpr unsigned kCountText[] = {0, 7018, 7017, 7016};

// Rows compare by the folded text of the sort column.
class CrItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Dates are written year first and zero-padded, so comparing them as text gives
        // chronological order; durations sort the same way while the hours stay two digits.
        return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
    }
};
}  // namespace

TCrForm::TCrForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TCrForm"));
    setGeometry(0, 0, kWidth, kHeight);
    struct Def {
        TImageButton** button;
        const char* name;
        unsigned text;
    };
    const Def defs[] = {{&CRMissed, "CRMissed", 7001},     {&CRReceived, "CRReceived", 7002},
                        {&CRDialled, "CRDialled", 7003},   {&CRDialling, "CRDialling", 7004},
                        {&CRNewMsg, "CRNewMsg", 7005},     {&CRSaveNumber, "CRSaveNumber", 7006},
                        {&CRDelete, "CRDelete", 7007},     {&CRClear, "CRClear", 7008}};
    int x = 8;
    for (const Def& d : defs) {
        *d.button = new TImageButton(this, d.name);
        (*d.button)->setText(GetString(d.text));
        // The three list buttons are 70 wide and the others 86, with 5 between buttons and 10
        // after Dialled, which places them at x = 8, 83, 158, 238, 329, and so on.
        const int w = d.text <= 7003 ? 70 : 86;
        (*d.button)->setGeometry(x, 8, w, 28);
        x += w + (d.text == 7003 ? 10 : 5);
    }
    // ShowList keeps exactly one of these three checked.
    for (TImageButton* b : {CRMissed, CRReceived, CRDialled}) b->setCheckable(true);
    connect(CRMissed, &QAbstractButton::clicked, this, [this] { ShowList(1); });
    connect(CRReceived, &QAbstractButton::clicked, this, [this] { ShowList(2); });
    connect(CRDialled, &QAbstractButton::clicked, this, [this] { ShowList(3); });
    connect(CRDialling, &QAbstractButton::clicked, this, [this] { CRDiallingClick(); });
    connect(CRNewMsg, &QAbstractButton::clicked, this, [this] { CRNewMsgClick(); });
    connect(CRSaveNumber, &QAbstractButton::clicked, this, [this] { CRSaveNumberClick(); });
    connect(CRDelete, &QAbstractButton::clicked, this, [this] { CRDeleteClick(); });
    connect(CRClear, &QAbstractButton::clicked, this, [this] { CRClearClick(); });

    LvCallRecord = new QTreeWidget(this);
    LvCallRecord->setObjectName(QStringLiteral("LvCallRecord"));
    LvCallRecord->setGeometry(8, 44, kWidth - 16, kHeight - 80);
    LvCallRecord->setRootIsDecorated(false);
    LvCallRecord->setAlternatingRowColors(true);
    LvCallRecord->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LvCallRecord->setHeaderLabels({QString(), GetString(7009), GetString(7010), GetString(7011), GetString(7012)});
    LvCallRecord->setColumnWidth(0, 26);
    LvCallRecord->setColumnWidth(1, 170);
    LvCallRecord->setColumnWidth(2, 170);
    LvCallRecord->setColumnWidth(3, 190);
    LvCallRecord->header()->setSectionsClickable(true);
    LvCallRecord->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    connect(LvCallRecord->header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(LvCallRecord, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    RecordSaved = new QLabel(this);
    RecordSaved->setObjectName(QStringLiteral("RecordSaved"));
    RecordSaved->setGeometry(10, kHeight - 32, 400, 24);
    RecordSaved->setStyleSheet(QStringLiteral("color: #6b7885;"));
    // The form starts hidden and is shown by ShowList; the destructor removes the registration
    // made here.
    hide();
    windows::Register("TCrForm", this);
    // With a parent, the form grows to at least the parent's size but never below 698×373.
    if (parent) resize(std::max(parent->width(), kWidth), std::max(parent->height(), kHeight));
}

TCrForm::~TCrForm() { windows::Unregister("TCrForm"); }

void TCrForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::kSurface);
}

void TCrForm::showEvent(QShowEvent*) {
    if (TMainform* m = main()) m->SetMainTitle(windowTitle());
}

TMainform* TCrForm::main() const { return windows::Get<TMainform>("TMainform"); }

void TCrForm::clearMissedIndicator() {
    if (TMainform* m = main(); m && m->Status()) m->Status()->ClearMissedCall();
}

QString TCrForm::DateText(const _VELK_CALL_ENTRY& e) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d  %02d:%02d:%02d", e.year, e.month, e.day, e.hour, e.minute,
                  e.second);
    return QString::fromLatin1(buf);
}

QString TCrForm::DurationText(std::uint32_t s) {
    char buf[48];
    // For example, 3725 seconds gives 01:02:05.
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", s / 3600, (s % 3600) / 60, s % 60);
    return QString::fromLatin1(buf);
}

_VELK_CALL_ENTRY TCrForm::RowRecord(const QTreeWidgetItem* row) {
    _VELK_CALL_ENTRY e{};
    // A null row, or data of the wrong size, gives a zero-filled entry.
    const QByteArray b = row ? row->data(0, kRecordRole).toByteArray() : QByteArray();
    if (b.size() == static_cast<qsizetype>(sizeof e)) std::memcpy(&e, b.constData(), sizeof e);
    return e;
}

QString TCrForm::lookUpName(const char* number) {
    // An empty number gives string 5015. Otherwise contact storages 2, 1 and 0 are tried in that
    // order, the first match supplies the name, and no match leaves the name empty.
    if (!number[0]) return GetString(5015);
    _VELK_CONTACT_RECORD contact{};
    for (std::uint8_t storage : {std::uint8_t{2}, std::uint8_t{1}, std::uint8_t{0}}) {
        contact.storage = storage;
        if (BL_FindContactByNumber(number, &contact) == 0) return codepage::ToQString(contact.name, sizeof contact.name);
    }
    return {};
}

void TCrForm::addRow(const _VELK_CALL_ENTRY& e) {
    auto* row = new CrItem();
    // The entry's number field need not end in a NUL, so it is copied into a buffer one byte
    // larger that is always terminated.
    const std::size_t n = strnlen(e.number, sizeof e.number);
    char number[sizeof e.number + 1] = {};
    std::memcpy(number, e.number, n);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    row->setText(1, lookUpName(number));
    row->setText(2, codepage::ToQString(number, n));
    row->setText(3, DateText(e));
    row->setText(4, DurationText(e.duration));
    row->setData(0, kRecordRole, QByteArray(reinterpret_cast<const char*>(&e), sizeof e));
    LvCallRecord->addTopLevelItem(row);
}

void TCrForm::ShowList(std::uint8_t kind) {
    // A kind outside 1 to 3 changes nothing.
    if (kind < 1 || kind > 3) return;
    kind_ = kind;
    CRMissed->setChecked(kind == 1);
    CRReceived->setChecked(kind == 2);
    CRDialled->setChecked(kind == 3);
    setWindowTitle(GetString(kCaption[kind]));
    if (TMainform* m = main()) {
        m->SetMainTitle(windowTitle());
        m->Mainpanel->show();
    }
    // Opening the missed list clears the main window's missed call indicator.
    if (kind == 1) clearMissedIndicator();
    refreshCount();
    std::vector<_VELK_CALL_ENTRY> entries;
    _VELK_CALL_ENTRY e{};
    // Entries are collected until the store returns nonzero.
    for (auto r = BL_GetFirstCallEntry(kind, &e); r == 0; r = BL_GetNextCallEntry(&e)) entries.push_back(e);
    ShowRows(entries);
    raise();
    show();
    if (TMainform* m = main()) m->GiveKeyboardTo(this);
    UpdateButtons();
}

void TCrForm::ShowRows(const std::vector<_VELK_CALL_ENTRY>& entries) {
    LvCallRecord->setUpdatesEnabled(false);
    // Sorting is turned off while the rows are added and then done once with the chosen column and
    // direction.
    LvCallRecord->setSortingEnabled(false);
    LvCallRecord->clear();
    for (const _VELK_CALL_ENTRY& e : entries) addRow(e);
    LvCallRecord->sortItems(sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    LvCallRecord->setUpdatesEnabled(true);
}

void TCrForm::refreshCount() {
    std::uint32_t count = 0;
    // A failed count query shows 0; the label reads like "12/capacity" followed by the kind's
    // text.
    if (Velk_GetCallEntryCount(kind_, 2, &count) != 0) count = 0;
    counts_[kind_] = count;
    RecordSaved->setText(QStringLiteral("%1/%2 %3").arg(count).arg(callrec::kShownCapacity).arg(GetString(kCountText[kind_])));
}

void TCrForm::ColumnClick(int column) {
    // The same column flips the direction. A new column also flips the current direction instead
    // of resetting it, so descending on Date followed by a click on Name sorts Name ascending.
    if (column == sortColumn_) descending_ = !descending_;
    else {
        sortColumn_ = column;
        descending_ = !descending_;
    }
    LvCallRecord->sortItems(sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TCrForm::UpdateButtons() {
    const int rows = LvCallRecord->topLevelItemCount();
    const int selected = static_cast<int>(LvCallRecord->selectedItems().size());
    const bool smsWindow = windows::Find("TFrmSmsEdit") != nullptr;
    // Call back and save number need exactly one selected row, delete needs at least one, and SMS
    // also needs a registered TFrmSmsEdit window.
    CRClear->setEnabled(rows > 0);
    CRDialling->setEnabled(rows > 0 && selected == 1);
    CRSaveNumber->setEnabled(rows > 0 && selected == 1);
    CRDelete->setEnabled(rows > 0 && selected >= 1);
    CRNewMsg->setEnabled(rows > 0 && selected >= 1 && smsWindow);
}

LRESULT TCrForm::WndProc(UINT msg, WPARAM, LPARAM) {
    // Only the SMS-closed message is handled, by putting this form's title back on the main
    // window; every message returns 0.
    if (msg == UM_CR_SMS_CLOSED)
        if (TMainform* m = main()) m->SetMainTitle(windowTitle());
    return 0;
}
