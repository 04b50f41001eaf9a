/*
 * Shows the call data log kept by the BL_ call-entry store as a list page with totals, and lets
 * the user delete selected entries, clear them all or go back to the connection page. Load is the
 * one path that refills the list. It walks the store entry by entry, builds a LogRow for each one,
 * sorts the rows by sortColumn_ and sortDirection_, and then refreshes the totals and button
 * states. Append, Prune, DeleteButtonClick and ClearAllButtonClick each change the store and then
 * call Load, so the list shows what the store returned. A header click only re-sorts the rows
 * already shown.
 */
#include "connect/datalogform.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

#include "app/messagebox.h"
#include "app/windows.h"
#include "calls/domain/bl_cr.h"
#include "connect/connect_host.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
// Design size of the page. resizeEvent places every widget relative to it: height beyond kHeight
// goes to the list, and the buttons keep their distance from the right edge.
constexpr int kWidth = 628;
constexpr int kHeight = 319;

// A row keeps its own copy of its entry.
class LogRow : public QTreeWidgetItem {
public:
    explicit LogRow(const _VELK_CALL_ENTRY& e) : entry(e) {}
    // Sorting, totals and deletion read these fields rather than the cell text. EntryOf and the
    // static_casts below assume every top-level item is a LogRow, which holds because makeRow is
    // the only source of rows.
    _VELK_CALL_ENTRY entry;
};

// Three-way comparison for sortList. Columns 4 to 6 compare the raw numbers rather than their
// formatted text, so 200 sorts before 1000. Other columns compare the cell text
// case-insensitively.
int compareRows(const LogRow* a, const LogRow* b, int column) {
    // Compares instead of subtracting, because x - y on uint32 values would wrap and give the
    // wrong sign.
    auto num = [](std::uint32_t x, std::uint32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (column) {
    case 4: return num(a->entry.duration, b->entry.duration);
    case 5: return num(a->entry.thirdValue, b->entry.thirdValue);
    case 6: return num(a->entry.secondValue, b->entry.secondValue);
    default:
        // When either row has no data in the column, rows are ordered by their column count
        // instead of by empty text.
        if (column >= a->columnCount() || column >= b->columnCount())
            return num(static_cast<std::uint32_t>(a->columnCount()), static_cast<std::uint32_t>(b->columnCount()));
        return QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive);
    }
}
}  // namespace

// Builds the page hidden at its design size and registers it as "TDataLogForm" so other pages can
// reach it through windows::Find. The destructor unregisters the same name.
TDataLogForm::TDataLogForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TDataLogForm"));
    setGeometry(0, 0, kWidth, kHeight);
    // Replaceable clock. cutoffKey derives the retention cutoff from it, so Prune and the totals
    // both follow this function.
    Today = [] { return QDate::currentDate(); };

    ListViewDataLog = new QTreeWidget(this);
    ListViewDataLog->setObjectName(QStringLiteral("ListViewDataLog"));
    ListViewDataLog->setGeometry(10, 12, kWidth - 20, 222);
    ListViewDataLog->setColumnCount(7);
    ListViewDataLog->setRootIsDecorated(false);
    ListViewDataLog->setUniformRowHeights(true);
    ListViewDataLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewDataLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewDataLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewDataLog->setAlternatingRowColors(true);
    // Qt's own sorting stays off and order comes only from sortList. Sections remain clickable so
    // that header clicks still reach ColumnClick.
    ListViewDataLog->setSortingEnabled(false);
    ListViewDataLog->header()->setSectionsClickable(true);
    ListViewDataLog->header()->setStretchLastSection(false);
    // A report view with grid lines between the cells; the compact type of a
    // report lets a whole date and time fit its 118-pixel column.
    ListViewDataLog->setStyleSheet(
        QStringLiteral("QTreeView, QHeaderView::section { font-family: 'DejaVu Sans Condensed', sans-serif; font-size: 8pt; }"
                       "QTreeView::item { padding: 0 1px; border-right: 1px solid %1; border-bottom: 1px solid %1; }")
            .arg(skin::kBorder.name()));
    // Column 0 has no text and is hidden. Columns 1 to 6 hold what makeRow fills: number, start,
    // end, duration and the two KB values.
    const int widths[] = {0, 103, 118, 118, 80, 92, 92};
    for (int c = 0; c < 7; ++c) ListViewDataLog->setColumnWidth(c, widths[c]);
    ListViewDataLog->setColumnHidden(0, true);
    connect(ListViewDataLog->header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(ListViewDataLog, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });

    auto label = [this](const char* name, const QRect& r) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    TotleLabel = label("TotleLabel", QRect(20, 244, 120, 22));
    TotleDataValue = label("TotleDataValue", QRect(142, 244, 120, 22));
    TotalTimeLabel = label("TotalTimeLabel", QRect(20, 270, 120, 22));
    TotalTime = label("TotalTime", QRect(142, 270, 120, 22));
    for (QLabel* l : {TotleDataValue, TotalTime}) l->setStyleSheet(QStringLiteral("font-weight: bold; color: #154f82;"));

    DeleteButton = new TImageButton(this, "DeleteButton");
    DeleteButton->setGeometry(300, 262, 96, 30);
    ClearAllButton = new TImageButton(this, "ClearAllButton");
    ClearAllButton->setGeometry(404, 262, 96, 30);
    ReturnButton = new TImageButton(this, "ReturnButton");
    ReturnButton->setGeometry(508, 262, 96, 30);
    connect(DeleteButton, &QAbstractButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(ClearAllButton, &QAbstractButton::clicked, this, [this] { ClearAllButtonClick(); });
    connect(ReturnButton, &QAbstractButton::clicked, this, [this] { ReturnButtonClick(); });

    // Placeholder totals until the first Load runs computeTotals.
    TotleDataValue->setText(QString::fromLatin1(datalog::kNothing));
    TotalTime->setText(QString::fromLatin1(datalog::kNothing));
    // With no rows yet, this disables both Delete and Clear All.
    updateButtons();
    hide();
    windows::Register("TDataLogForm", this);
    // The page fills the main panel it lives in.
    if (parent) resize(std::max(parent->width(), kWidth), std::max(parent->height(), kHeight));
}

TDataLogForm::~TDataLogForm() { windows::Unregister("TDataLogForm"); }

// Precondition: row must be a LogRow from this list.
const _VELK_CALL_ENTRY& TDataLogForm::EntryOf(const QTreeWidgetItem* row) { return static_cast<const LogRow*>(row)->entry; }

// The date key of the cutoff day. Prune deletes entries whose DateKey compares below it, and
// computeTotals passes it to AddToTotals.
QString TDataLogForm::cutoffKey() const { return datalog::DateKey(datalog::CutoffDay(Today())); }

// Saves without refreshing the list. Returns false without touching the store when MakeEntry
// rejects the record.
bool TDataLogForm::Store(const datalog::ConnectionRecord& record) {
    _VELK_CALL_ENTRY e;
    if (!datalog::MakeEntry(record, &e)) return false;
    return BL_SaveCallEntry(&e) == 0;
}

// Unlike Store, reloads the list even when the save fails, then returns only the save's result.
bool TDataLogForm::Append(const datalog::ConnectionRecord& record) {
    _VELK_CALL_ENTRY e;
    if (!datalog::MakeEntry(record, &e)) return false;
    const bool ok = BL_SaveCallEntry(&e) == 0;
    Load();
    return ok;
}

namespace {
QTreeWidgetItem* makeRow(const _VELK_CALL_ENTRY& e) {
    auto* row = new LogRow(e);
    row->setText(1, codepage::ToQString(e.number, sizeof e.number));
    row->setText(2, datalog::TimeText(datalog::StartOf(e)));
    row->setText(3, datalog::TimeText(datalog::EndOf(e)));
    row->setText(4, datalog::DurationText(e.duration));
    row->setText(5, datalog::KbText(e.thirdValue));
    row->setText(6, datalog::KbText(e.secondValue));
    for (int c = 4; c < 7; ++c) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void sortList(QList<QTreeWidgetItem*>& rows, int column, int direction) {
    std::stable_sort(rows.begin(), rows.end(), [column, direction](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return compareRows(static_cast<LogRow*>(a), static_cast<LogRow*>(b), column) * direction < 0;
    });
}
}  // namespace

// Updates stay off while the list is cleared and refilled, so it does not repaint row by row.
void TDataLogForm::Load() {
    ListViewDataLog->setUpdatesEnabled(false);
    ListViewDataLog->clear();
    // The entry is zeroed, then its list kind and storage 2 are set. Storage 2 is the same storage
    // that ClearAllButtonClick empties.
    _VELK_CALL_ENTRY e{};
    e.listKind = VELK_CALLS_DATA_LOG;
    e.storage = 2;
    QList<QTreeWidgetItem*> rows;
    std::uint16_t r = BL_GetFirstCallEntry(VELK_CALLS_DATA_LOG, &e);
    // The walk ends at the first nonzero status, whether that means end of list or an error.
    while (r == 0) {
        rows.append(makeRow(e));
        r = BL_GetNextCallEntry(&e);
    }
    // Rows are sorted before insertion, so a reload keeps the order the user last chose.
    sortList(rows, sortColumn_, sortDirection_);
    ListViewDataLog->addTopLevelItems(rows);
    computeTotals();
    ListViewDataLog->setUpdatesEnabled(true);
    updateButtons();
}

void TDataLogForm::Prune() {
    const QString cutoff = cutoffKey();
    // Walks backwards so that deleting a row does not shift the indices still to be visited.
    for (int i = ListViewDataLog->topLevelItemCount() - 1; i >= 0; --i) {
        auto* row = static_cast<LogRow*>(ListViewDataLog->topLevelItem(i));
        // A row goes only when the store confirms the delete. The Load that follows rebuilds the
        // list from the store either way.
        if (datalog::DateKey(row->entry) < cutoff && BL_DeleteCallEntry(row->entry.index, row->entry.storage) == 0)
            delete row;
    }
    Load();
}

// Totals cover exactly the rows now in the list, each judged against the same cutoff.
void TDataLogForm::computeTotals() {
    const QString cutoff = cutoffKey();
    datalog::Totals t;
    for (int i = 0; i < ListViewDataLog->topLevelItemCount(); ++i)
        datalog::AddToTotals(t, EntryOf(ListViewDataLog->topLevelItem(i)), cutoff);
    TotleDataValue->setText(datalog::TotalDataText(t));
    TotalTime->setText(datalog::TotalTimeText(t));
}

void TDataLogForm::sortRows() {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(ListViewDataLog->topLevelItemCount());
    while (ListViewDataLog->topLevelItemCount() > 0) rows.append(ListViewDataLog->takeTopLevelItem(ListViewDataLog->topLevelItemCount() - 1));
    std::reverse(rows.begin(), rows.end());
    sortList(rows, sortColumn_, sortDirection_);
    ListViewDataLog->addTopLevelItems(rows);
}

// The direction flips on every click, even on a different column. Starting from 1, a first click
// sorts with -1 and a second with 1.
void TDataLogForm::ColumnClick(int column) {
    sortColumn_ = column;
    sortDirection_ = -sortDirection_;
    sortRows();
}

void TDataLogForm::updateButtons() {
    const bool any = ListViewDataLog->topLevelItemCount() > 0;
    ClearAllButton->setEnabled(any);
    // Delete needs at least one row and a selection. Clear All needs only a row.
    DeleteButton->setEnabled(any && !ListViewDataLog->selectedItems().isEmpty());
}

void TDataLogForm::DeleteButtonClick() {
    const auto selected = ListViewDataLog->selectedItems();
    if (selected.isEmpty()) return;
    // Continues only when AskMessageBox answers 1.
    if (AskMessageBox(this, GetString(6046), 4) != 1) return;
    // Backwards for the same index reason as Prune. Each selected row is removed only after the
    // store has deleted its entry.
    for (int i = ListViewDataLog->topLevelItemCount() - 1; i >= 0; --i) {
        auto* row = static_cast<LogRow*>(ListViewDataLog->topLevelItem(i));
        if (row->isSelected() && BL_DeleteCallEntry(row->entry.index, row->entry.storage) == 0) delete row;
    }
    Load();
}

void TDataLogForm::ClearAllButtonClick() {
    if (AskMessageBox(this, GetString(6048), 4) != 1) return;
    // The list is cleared only when the store clear succeeds. Load then shows whatever the store
    // still holds.
    if (BL_ClearCallEntries(VELK_CALLS_DATA_LOG, 2) == 0) ListViewDataLog->clear();
    Load();
}

void TDataLogForm::ReturnButtonClick() {
    hide();
    // Hiding first makes show() deliver a fresh show event even if the page was already visible,
    // so the page runs its own show handling again.
    if (QWidget* page = windows::Find("TData_connectform")) {
        page->hide();
        page->show();
    }
    host::SetMainTitle(GetString(1003));
}

// Runs on every show, so the captions follow the current strings. Caption id 0 leaves the hidden
// column 0 untitled.
void TDataLogForm::FormShow() {
    host::SetMainTitle(GetString(6035));
    const unsigned captions[] = {0, 6039, 6036, 6037, 6038, 6040, 6041};
    QStringList headers;
    for (unsigned id : captions) headers << (id ? GetString(id) : QString());
    ListViewDataLog->setHeaderLabels(headers);
    TotleLabel->setText(GetString(6042));
    TotalTimeLabel->setText(GetString(6045));
    TotleDataValue->setToolTip(GetString(6049));
    TotalTime->setToolTip(GetString(6049));
    DeleteButton->setText(GetString(6043));
    ClearAllButton->setText(GetString(7008));
    ReturnButton->setText(GetString(6044));
}

void TDataLogForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

void TDataLogForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // For example, a height of 419 gives bottom 100: the list becomes 322 high, the labels move to
    // y 344 and 370, and the buttons to y 362.
    const int bottom = height() - kHeight;   // extra height goes to the list
    ListViewDataLog->setGeometry(14, 12, width() - 28, 222 + bottom);
    for (QLabel* l : {TotleLabel, TotleDataValue}) l->move(l->x(), 244 + bottom);
    for (QLabel* l : {TotalTimeLabel, TotalTime}) l->move(l->x(), 270 + bottom);
    // Buttons are laid right to left, 104 apart. At width 628 this puts Return at x 508, Clear All
    // at 404 and Delete at 300, the same as the constructor.
    int x = width() - 120;
    for (TImageButton* b : {ReturnButton, ClearAllButton, DeleteButton}) {
        b->move(x, 262 + bottom);
        x -= 104;
    }
}

void TDataLogForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::kSurface);
}
