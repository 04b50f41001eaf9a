/*
 * Shows the messages of one folder and one storage in a tree view over TSmsListModel, with
 * clickable labels above the columns that sort them. ReloadList refills the model through the
 * BL_GetFirstSms and BL_GetNextSms walk, asks the messages overview to refresh its counts, and
 * updates the caption and buttons; during a run over the selection it only marks a reload as due.
 * The device state picks the storage: the PC when not ready, and the SIM once on the first ready
 * state. Box buttons, the storage combo and the PC-reloaded message all lead back to ReloadList;
 * Enter and double-click open the editor.
 */
#include "sms/frmsmslist.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

#include "app/windows.h"
#include "core/messages.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "sms/domain/bl_sms.h"
#include "sms/frmsmsedit.h"
#include "sms/smslistmodel.h"
#include "sms/smsui.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
constexpr int kColumns = TSmsListModel::kColumnCount;
// Wider than the classic layout where today's fonts need it (the time).
constexpr int kWidths[kColumns] = {104, 96, 152, 44, 56};
constexpr int kTimeColumn = 2;
// Set on the first ready state, when the list switches to the SIM; ForgetFirstSimSwitch clears it
// so the next ready state switches again.
bool g_firstSimSwitchDone = false;
}  // namespace

namespace smsui {
QString StatusText(const SmsRecord& r) {
    // Only unread and read records get a status text; every other status shows empty.
    if (r.status == SMS_UNREAD) return QStringLiteral("New");
    if (r.status == SMS_READ) return QStringLiteral("Read");
    return {};
}

// Gives "parts/total", e.g. 2/3, for a concatenated record with at least one part counted;
// otherwise empty.
QString PartsText(const SmsRecord& r) {
    const int parts = SmsPartCount(r);
    if (!r.concatenated || parts == 0) return {};
    return QStringLiteral("%1/%2").arg(parts).arg(r.total);
}
}  // namespace smsui

void TFrmSmsList::ForgetFirstSimSwitch() { g_firstSimSwitchDone = false; }

TFrmSmsList::TFrmSmsList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmSmsList"));
    setGeometry(0, 0, kWidth, kHeight);
    setAutoFillBackground(true);
    // Holds a callable that processes pending Qt events.
    PumpMessages = [] { QCoreApplication::processEvents(); };
    buildControls();
    hide();
    windows::Register("TFrmSmsList", this);
}

TFrmSmsList::~TFrmSmsList() { windows::Unregister("TFrmSmsList"); }

void TFrmSmsList::buildControls() {
    using smsui::LeftButton;
    btnReceiveBox = LeftButton(this, "btnReceiveBox", 2001, 0);
    btnSendBox = LeftButton(this, "btnSendBox", 2002, 1);
    btnDraftBox = LeftButton(this, "btnDraftBox", 2003, 2);
    btnWriteSms = LeftButton(this, "btnWriteSms", 2004, 3);

    const int left = smsui::kContentLeft;
    HeadImage = new QLabel(this);
    HeadImage->setObjectName(QStringLiteral("HeadImage"));
    HeadImage->setGeometry(left, 14, kWidth - left - 10, 24);
    HeadImage->setStyleSheet(QStringLiteral("background: #d9e8f5; border: 1px solid #b8c6d3; border-radius: 3px;"));
    const struct {
        QLabel** label;
        const char* name;
        unsigned text;
        int column;
    } heads[] = {{&Label1, "Label1", 2014, 0}, {&Label2, "Label2", 2015, 1}, {&Label3, "Label3", 7011, 2},
                 {&Label4, "Label4", 2060, 3}};
    int x = left + 4;
    int columnLeft[kColumns] = {};
    // Left edges are running sums of the column widths, e.g. column 2 starts at left + 4 + 104 +
    // 96 = left + 204.
    for (int c = 0; c < kColumns; ++c) {
        columnLeft[c] = x;
        x += kWidths[c];
    }
    for (const auto& h : heads) {
        *h.label = new QLabel(GetString(h.text), this);
        (*h.label)->setCursor(Qt::PointingHandCursor);
        (*h.label)->installEventFilter(this);
        (*h.label)->setProperty("sortColumn", h.column);
        (*h.label)->setObjectName(QString::fromLatin1(h.name));
        (*h.label)->setGeometry(columnLeft[h.column], 16, kWidths[h.column] + (h.column == 3 ? 20 : 0), 20);
        (*h.label)->setStyleSheet(QStringLiteral("color: #154f82; font-weight: bold;"));
    }

    cbbChooseStorage = new QComboBox(this);
    cbbChooseStorage->setObjectName(QStringLiteral("cbbChooseStorage"));
    cbbChooseStorage->addItems({GetString(2045), GetString(2046)});
    cbbChooseStorage->setGeometry(kWidth - 130, 15, 118, 22);

    Model = new TSmsListModel(this);
    ListViewSms = new QTreeView(this);
    ListViewSms->setObjectName(QStringLiteral("ListViewSms"));
    ListViewSms->setGeometry(left, 42, kWidth - left - 10, 282);
    ListViewSms->setModel(Model);
    ListViewSms->setHeaderHidden(true);
    ListViewSms->setRootIsDecorated(false);
    ListViewSms->setUniformRowHeights(true);
    ListViewSms->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewSms->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewSms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewSms->setAlternatingRowColors(true);
    ListViewSms->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #e3e9ef; padding: 2px 0; }"
                                              "QTreeView::item:selected { background: #1f6fb2; color: white; }"));
    for (int c = 0; c < kColumns; ++c) ListViewSms->setColumnWidth(c, kWidths[c]);
    ListViewSms->viewport()->installEventFilter(this);
    ListViewSms->installEventFilter(this);

    const struct {
        TImageButton** button;
        const char* name;
        unsigned caption;
        void (TFrmSmsList::*click)();
    } buttons[] = {{&btnEditSms, "btnEditSms", 2005, &TFrmSmsList::btnEditSmsClick},
                   {&btnReplySms, "btnReplySms", 2006, &TFrmSmsList::btnReplySmsClick},
                   {&btnForwordSms, "btnForwordSms", 2007, &TFrmSmsList::btnForwordSmsClick},
                   {&btnSaveTo, "btnSaveTo", 2009, &TFrmSmsList::btnSaveToClick},
                   {&btnDelSms, "btnDelSms", 2010, &TFrmSmsList::btnDelSmsClick},
                   {&btnSaveNum, "btnSaveNum", 2011, &TFrmSmsList::btnSaveNumClick},
                   {&btnCancel, "btnCancel", 2012, &TFrmSmsList::btnCancelClick}};
    x = left;
    for (const auto& b : buttons) {
        *b.button = new TImageButton(this, b.name);
        (*b.button)->setText(GetString(b.caption));
        // The button with caption 2011 is 92 pixels wide, all others 70; each following button
        // starts 5 pixels after the one before it.
        const int w = b.caption == 2011 ? 92 : 70;
        (*b.button)->setGeometry(x, 332, w, 28);
        x += w + 5;
        connect(*b.button, &QAbstractButton::clicked, this, b.click);
    }
    connect(btnReceiveBox, &QAbstractButton::clicked, this, &TFrmSmsList::btnReceiveBoxClick);
    connect(btnSendBox, &QAbstractButton::clicked, this, &TFrmSmsList::btnSendBoxClick);
    connect(btnDraftBox, &QAbstractButton::clicked, this, &TFrmSmsList::btnDraftBoxClick);
    connect(btnWriteSms, &QAbstractButton::clicked, this, &TFrmSmsList::btnWriteSmsClick);
    // activated fires only on user choice, so setCurrentIndex in updateCaptionAndButtons does not
    // trigger a second reload.
    connect(cbbChooseStorage, QOverload<int>::of(&QComboBox::activated), this, &TFrmSmsList::cbbChooseStorageChange);
    connect(ListViewSms, &QAbstractItemView::doubleClicked, this, [this] { btnEditSmsClick(); });
    updateCaptionAndButtons();
}

// When the PC store is reloaded, the list refills only while it shows the PC storage; every other
// message goes to the base handler.
LRESULT TFrmSmsList::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_PC_RELOADED) {
        if (storage_ == STORAGE_PC) ReloadList();
        return 0;
    }
    return MessageTarget::WndProc(msg, wParam, lParam);
}

// ---- filling ---------------------------------------------------------------

void TFrmSmsList::ReloadList() {
    // A run over the selection finishes first; it reloads once at its end.
    if (running_) {
        // fill is skipped entirely now; the run's end is expected to reload once for all the
        // changes made during it.
        reloadDue_ = true;
        return;
    }
    fill();
    if (QWidget* main = windows::Find("TFrmSmsMain"))
        QMetaObject::invokeMethod(main, "RefreshCounts", Qt::DirectConnection);
    updateCaptionAndButtons();
}

void TFrmSmsList::fill() {
    // Newest first: the time text sorts as the time does.
    sortColumn_ = kTimeColumn;
    sortDescending_ = true;
    Model->Refill(
        [this](SmsRecord& r, bool first) {
            // Folder and storage are written into the record before each call, so the walk stays
            // in the current box. It stops at the first non-zero result, and the count is passed
            // alongside.
            r.folder = folder_;
            r.storage = storage_;
            return (first ? BL_GetFirstSms(&r) : BL_GetNextSms(&r)) == 0;
        },
        BL_GetSmsCount(folder_, storage_), sortColumn_, sortDescending_);
}

void TFrmSmsList::SortBy(int column) {
    if (column < 0 || column >= kColumns) return;
    // A click on the current column reverses its order; a click on another column sorts it
    // ascending. Out-of-range columns are ignored.
    sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = column;
    Model->Sort(sortColumn_, sortDescending_);
}

const SmsRecord* TFrmSmsList::recordAt(int row) const { return Model->At(row); }

std::vector<SmsRecord> TFrmSmsList::Rows() const {
    std::vector<SmsRecord> out;
    out.reserve(static_cast<std::size_t>(Model->rowCount()));
    // Each record is copied out, so callers keep valid rows after the model refills.
    for (int i = 0; i < Model->rowCount(); ++i) out.push_back(*recordAt(i));
    return out;
}

QString TFrmSmsList::CellText(int row, int column) const {
    const SmsRecord* r = recordAt(row);
    return r ? TSmsListModel::CellText(*r, column) : QString();
}

// ---- caption, buttons and states ------------------------------------------------

QString TFrmSmsList::caption() const {
    // Folders inbox through drafts get the string 2000 plus the folder value; any other folder
    // gives an empty caption.
    return folder_ >= FOLDER_INBOX && folder_ <= FOLDER_DRAFTS ? GetString(2000 + folder_) : QString();
}

void TFrmSmsList::updateCaptionAndButtons() {
    setWindowTitle(caption());
    const bool ready = state_ == 12;
    // Not ready always forces the PC storage; the first ready state switches to the SIM once, and
    // later ready states keep whatever storage was chosen.
    if (ready) {
        if (!g_firstSimSwitchDone) {
            g_firstSimSwitchDone = true;
            storage_ = STORAGE_SIM;
        }
    } else {
        storage_ = STORAGE_PC;
    }
    // Reply, forward and write need the editor; without it they stay off.
    const bool editor = windows::Find("TFrmSmsEdit") != nullptr;
    // Reply needs the inbox; forward and save-to need the inbox or sent box; all three need the
    // ready state, and reply and forward also need the editor.
    btnReplySms->setEnabled(ready && editor && folder_ == FOLDER_INBOX);
    btnForwordSms->setEnabled(ready && editor && (folder_ == FOLDER_INBOX || folder_ == FOLDER_SENT));
    btnSaveTo->setEnabled(ready && (folder_ == FOLDER_INBOX || folder_ == FOLDER_SENT));
    cbbChooseStorage->setEnabled(ready);
    btnWriteSms->setEnabled(editor);
    btnSaveNum->setEnabled(windows::Find("TFrmContacts") != nullptr);
    // The combo shows the storage chosen above, which may differ from what the user last picked.
    cbbChooseStorage->setCurrentIndex(storage_ == STORAGE_PC ? 0 : 1);
}

void TFrmSmsList::DeviceStateChanged(std::uint8_t state) {
    state_ = state;
    // While ready, or already on the PC, the caption and buttons decide the storage, and the list
    // reloads only if the storage changed. Leaving the ready state while on the SIM switches to
    // the PC and reloads.
    if (state == 12 || storage_ == STORAGE_PC) {
        const std::uint8_t before = storage_;
        updateCaptionAndButtons();
        // The first switch to the SIM shows the SIM's messages.
        if (storage_ != before) ReloadList();
        return;
    }
    storage_ = STORAGE_PC;
    ReloadList();
}

// Sets the box and storage from the caller, so the first-SIM rule is bypassed unless
// updateCaptionAndButtons changes the storage during ReloadList.
void TFrmSmsList::ShowBox(int folder, int storage) {
    folder_ = static_cast<std::uint8_t>(folder);
    storage_ = static_cast<std::uint8_t>(storage);
    smsui::ShowWindow("TFrmSmsList");
    ReloadList();
    smsui::SetMainTitle(caption());
}

// Hides the other SMS pages and brings the list to the front; the storage stays as it was.
void TFrmSmsList::chooseBox(std::uint8_t folder) {
    folder_ = folder;
    for (const char* other : {"TFrmSmsRead", "TFrmSmsEdit", "TFrmSmsMain"})
        if (QWidget* w = windows::Find(other)) w->hide();
    if (!isVisible()) show();
    raise();
    HeadImage->update();
    ReloadList();
    smsui::SetMainTitle(caption());
}

void TFrmSmsList::btnReceiveBoxClick() { chooseBox(FOLDER_INBOX); }
void TFrmSmsList::btnSendBoxClick() { chooseBox(FOLDER_SENT); }
void TFrmSmsList::btnDraftBoxClick() { chooseBox(FOLDER_DRAFTS); }

void TFrmSmsList::btnWriteSmsClick() {
    // Does nothing when no editor is registered; otherwise the list hides first and the editor
    // decides whether to keep a text in progress.
    if (auto* editor = windows::Get<TFrmSmsEdit>("TFrmSmsEdit")) {
        hide();
        editor->NewMessage();
    }
}

void TFrmSmsList::cbbChooseStorageChange(int index) {
    storage_ = index == 1 ? STORAGE_SIM : STORAGE_PC;
    ReloadList();
}

void TFrmSmsList::btnCancelClick() {
    hide();
    smsui::ShowWindow("TFrmSmsMain");
}

void TFrmSmsList::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The title in place before showing is saved so hideEvent can restore it; a null saved title
    // leaves the main title unchanged on hide.
    savedTitle_ = smsui::MainTitle();
    smsui::SetMainTitle(caption());
}

void TFrmSmsList::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!savedTitle_.isNull()) smsui::SetMainTitle(savedTitle_);
}

bool TFrmSmsList::eventFilter(QObject* watched, QEvent* e) {
    // A click on a column label sorts by that column.
    if (e->type() == QEvent::MouseButtonRelease && watched->property("sortColumn").isValid()) {
        SortBy(watched->property("sortColumn").toInt());
        return true;
    }
    if (!ListViewSms) return QWidget::eventFilter(watched, e);  // still being built
    // The tooltip shows the full text of the hovered cell, the column taken from the header's
    // position; an empty cell hides any tooltip, and the event is consumed in both cases.
    if (watched == ListViewSms->viewport() && e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex at = ListViewSms->indexAt(help->pos());
        const int column = ListViewSms->header()->logicalIndexAt(help->pos().x());
        const QString text = at.isValid() ? CellText(at.row(), column) : QString();
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, ListViewSms, {}, -1);
        return true;
    }
    if (watched == ListViewSms && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter in the list acts like the edit button, as a double-click does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnEditSmsClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
