/*
 * Builds the SMS recipient chooser, whose left list shows the contacts of the storage picked in
 * the combo and whose right list holds the chosen ones. The arrow buttons move checked rows
 * between the lists, and a per-list handler keeps each row's check in step with its selection.
 * That same handler lays a hidden number combo over the single selected PC row so its shown number
 * can be swapped. Run empties the right list, refills the left, waits for OK or Cancel, and
 * returns the right list's numbers joined by ";". phoneRow_ is the row the combo writes to;
 * fillLeft, move and PlacePhoneList each hide the combo and null it before rows can vanish.
 */
#include "phonebook/frmsel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>

#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/pb_row.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"

namespace {
constexpr int kWidth = 560;
constexpr int kHeight = 360;
constexpr int kListWidth = 226;

// A function-local static, so one hook serves every TFrmSel and outlives any single window; while
// it is empty, Run falls back to exec().
std::function<int(TFrmSel&)>& responder() {
    static std::function<int(TFrmSel&)> r;
    return r;
}

// Passes the field's byte width as the bound of the conversion, since the stored number is a
// fixed-width field.
QString numberOf(const _VELK_CONTACT_RECORD& r, int slot) {
    return codepage::ToQString(r.numbers[slot].number, sizeof r.numbers[slot].number);
}

// Shared setup of both lists: column 0 holds the name and the check box, column 1 the number that
// Chosen reads. NoEditTriggers leaves the number combo as the only way to change column 1.
QTreeWidget* makeList(QWidget* parent, const char* name, int x) {
    auto* l = pbui::Make<QTreeWidget>(parent, name, QRect(x, 86, kListWidth, 220));
    l->setColumnCount(2);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setAlternatingRowColors(true);
    l->setHeaderLabels({GetString(4019), GetString(4020)});
    l->setColumnWidth(0, 96);
    l->setStyleSheet(QStringLiteral("QTreeView::item { padding: 2px 0; }"));
    l->header()->setSectionsClickable(true);
    l->header()->setSortIndicatorShown(true);
    // Both lists sort by the column clicked, turning round on a second click.
    l->setSortingEnabled(true);
    // With sorting on, rows added later by move are placed by the current sort order instead of at
    // the end.
    l->sortByColumn(0, Qt::AscendingOrder);
    return l;
}
}  // namespace

void TFrmSel::SetResponder(std::function<int(TFrmSel&)> r) { responder() = std::move(r); }

TFrmSel::TFrmSel(QWidget* owner) : TPbDialog(owner, "TFrmSel", kWidth, kHeight) {
    SetCaption(GetString(4040));
    CbSelectLocation = pbui::Make<QComboBox>(this, "CbSelectLocation", QRect(20, 36, 140, 26));
    // The item data is the storage code that fillLeft reads back; SetCardReady relies on index 0
    // being the PC.
    CbSelectLocation->addItem(GetString(4001), int(STORAGE_PC));
    CbSelectLocation->addItem(GetString(4003), int(STORAGE_SIM));
    auto* left = new QLabel(GetString(4041), this);
    left->setGeometry(20, 66, kListWidth, 18);
    auto* right = new QLabel(GetString(4042), this);
    // The right list sits at 560 - 20 - 226 = 314, so it mirrors the left list's 20-pixel margin.
    right->setGeometry(kWidth - 20 - kListWidth, 66, kListWidth, 18);
    LvLeft = makeList(this, "LvLeft", 20);
    LvRight = makeList(this, "LvRight", kWidth - 20 - kListWidth);
    BtLtoR = new TImageButton(this, "BtLtoR");
    // 560 / 2 - 22 = 258 centres the 44-wide buttons in the gap between the left list (ending at
    // 246) and the right list (starting at 314).
    BtLtoR->setGeometry(kWidth / 2 - 22, 160, 44, 30);
    BtLtoR->setText(QStringLiteral(">>"));
    BtRtoL = new TImageButton(this, "BtRtoL");
    BtRtoL->setGeometry(kWidth / 2 - 22, 200, 44, 30);
    BtRtoL->setText(QStringLiteral("<<"));
    // Created without a place; PlacePhoneList moves it into a list's viewport over the number cell
    // each time it is needed.
    CbPhoneList = new QComboBox(this);
    CbPhoneList->setObjectName(QStringLiteral("CbPhoneList"));
    CbPhoneList->hide();
    BtOK = new TImageButton(this, "BtOK");
    BtOK->setGeometry(kWidth - 212, kHeight - 44, 92, 30);
    BtOK->setText(GetString(4043));
    BtCancel = new TImageButton(this, "BtCancel");
    BtCancel->setGeometry(kWidth - 112, kHeight - 44, 92, 30);
    BtCancel->setText(GetString(4044));

    connect(CbSelectLocation, &QComboBox::currentIndexChanged, this, [this] { LocationChange(); });
    connect(BtLtoR, &QAbstractButton::clicked, this, &TFrmSel::BtLtoRClick);
    connect(BtRtoL, &QAbstractButton::clicked, this, &TFrmSel::BtRtoLClick);
    connect(BtOK, &QAbstractButton::clicked, this, &TFrmSel::BtOKClick);
    connect(BtCancel, &QAbstractButton::clicked, this, &TFrmSel::BtCancelClick);
    // The close image counts as Cancel, so Run returns 0.
    connect(BtClose, &QAbstractButton::clicked, this, &TFrmSel::BtCancelClick);
    for (QTreeWidget* list : {LvLeft, LvRight}) {
        // A selected row is a checked row, and the other way round.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            // The signal does not say which rows changed, so every row is brought in line; move
            // reads only the check state, so the selection decides what the arrow buttons carry.
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = list->topLevelItem(i);
                row->setCheckState(0, row->isSelected() ? Qt::Checked : Qt::Unchecked);
            }
            PlacePhoneList(list);
        });
    }
    connect(CbPhoneList, &QComboBox::activated, this, [this](int at) {
        // The null check covers a combo event arriving after its row was cleared; the chosen text
        // becomes the number that Chosen returns.
        if (phoneRow_ && at >= 0) phoneRow_->setText(1, CbPhoneList->itemText(at));
        CbPhoneList->hide();
    });
    // Starts on the PC with the combo disabled; the window is not visible yet, so nothing is
    // rejected.
    SetCardReady(false);
    windows::Register("TFrmSel", this);
}

TFrmSel::~TFrmSel() { windows::Unregister("TFrmSel"); }

void TFrmSel::SetCardReady(bool ready) {
    cardReady_ = ready;
    // Changing the index from SIM to PC fires currentIndexChanged, which refills the left list
    // with PC contacts; rejecting a visible chooser makes Run return 0.
    if (!ready) {
        // The SIM is gone: back to the PC, and the chooser closes.
        CbSelectLocation->setCurrentIndex(0);
        if (isVisible()) BtCancelClick();
    }
    CbSelectLocation->setEnabled(ready);
}

void TFrmSel::LocationChange() { fillLeft(); }

void TFrmSel::fillLeft() {
    // Clearing the list deletes its items, so the combo and phoneRow_ are let go first.
    CbPhoneList->hide();
    phoneRow_ = nullptr;
    LvLeft->clear();
    const auto storage = static_cast<std::uint8_t>(CbSelectLocation->currentData().toInt());
    QList<QTreeWidgetItem*> rows;
    const _VELK_CONTACT_RECORD* r = nullptr;
    // The walk stops at the first nonzero code or null record. Rows are gathered and added in one
    // call, and each row starts with its mobile number.
    for (auto code = BL_GetFirstContactRef(&r, storage); code == 0 && r; code = BL_GetNextContactRef(&r, storage)) {
        auto* row = new TContactRow(*r, static_cast<std::size_t>(rows.size()));
        row->setText(0, codepage::ToQString(r->name, sizeof r->name));
        row->setText(1, numberOf(*r, SLOT_MOBILE));
        rows.push_back(row);
    }
    LvLeft->addTopLevelItems(rows);
}

void TFrmSel::move(QTreeWidget* from, QTreeWidget* to) {
    CbPhoneList->hide();
    phoneRow_ = nullptr;
    QList<QTreeWidgetItem*> moving;
    // Checked rows are collected before any is taken, because taking rows while counting through
    // them would shift the indexes.
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        if (from->topLevelItem(i)->checkState(0) == Qt::Checked) moving.push_back(from->topLevelItem(i));
    for (QTreeWidgetItem* row : moving) {
        from->takeTopLevelItem(from->indexOfTopLevelItem(row));
        // Moved rows arrive unchecked and unselected. They keep their number, and the right list
        // is not refilled on a location change, so PC and SIM picks can sit there together.
        row->setSelected(false);
        row->setCheckState(0, Qt::Unchecked);
        to->addTopLevelItem(row);
    }
}

void TFrmSel::BtLtoRClick() { move(LvLeft, LvRight); }
void TFrmSel::BtRtoLClick() { move(LvRight, LvLeft); }

void TFrmSel::PlacePhoneList(QTreeWidget* list) {
    CbPhoneList->hide();
    phoneRow_ = nullptr;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // The choice appears only for exactly one selected row, never for SIM contacts, and never for
    // contacts with no number at all.
    if (selected.size() != 1) return;
    const _VELK_CONTACT_RECORD* stored = TContactRow::Of(selected.front());
    if (!stored || stored->storage == STORAGE_SIM) return;
    const _VELK_CONTACT_RECORD& r = *stored;
    QStringList numbers;
    for (int slot = 0; slot < VELK_NUMBER_SLOTS; ++slot)
        if (const QString n = numberOf(r, slot); !n.isEmpty()) numbers << n;
    if (numbers.isEmpty()) return;
    phoneRow_ = selected.front();
    CbPhoneList->clear();
    CbPhoneList->addItems(numbers);
    // Preselects the number the row shows; if it is not in the list, indexOf gives -1 and max
    // makes it 0. For example, with numbers 111 and 222 and a row showing 222, the index is 1.
    CbPhoneList->setCurrentIndex(std::max<int>(0, static_cast<int>(numbers.indexOf(phoneRow_->text(1)))));
    const QRect cell = list->visualItemRect(phoneRow_);
    const int x = list->columnViewportPosition(1);
    // visualItemRect and columnViewportPosition are viewport coordinates, so the combo is
    // reparented there; reparenting hides it, hence the show at the end.
    CbPhoneList->setParent(list->viewport());
    CbPhoneList->setGeometry(x, cell.top(), list->columnWidth(1), cell.height() + 2);
    CbPhoneList->show();
}

QString TFrmSel::Chosen() const {
    QStringList numbers;
    // Rows are read in the right list's current sort order, and empty numbers are skipped, so two
    // rows showing 111 and 222 give "111;222".
    for (int i = 0; i < LvRight->topLevelItemCount(); ++i)
        if (const QString n = LvRight->topLevelItem(i)->text(1); !n.isEmpty()) numbers << n;
    return numbers.join(QLatin1Char(';'));
}

void TFrmSel::BtOKClick() { accept(); }
void TFrmSel::BtCancelClick() { reject(); }

int TFrmSel::Run(QString* numbers) {
    LvRight->clear();  // fillLeft below drops the number choice with its row
    // The card state is applied again on each run, so a SIM lost while the chooser was closed
    // still falls back to the PC.
    CbSelectLocation->setEnabled(cardReady_);
    if (!cardReady_) CbSelectLocation->setCurrentIndex(0);
    fillLeft();
    // A responder answer of 1 stands for OK; any other value stands for Cancel.
    const int answer = responder() ? (responder()(*this) == 1 ? QDialog::Accepted : QDialog::Rejected) : exec();
    if (answer != QDialog::Accepted) return 0;
    const QString chosen = Chosen();
    if (numbers) *numbers = chosen;
    // The count is the number of separators plus one, so "111;222" gives 2; an empty result counts
    // as 0 even after OK.
    return chosen.isEmpty() ? 0 : static_cast<int>(chosen.count(QLatin1Char(';'))) + 1;
}
