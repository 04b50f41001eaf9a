/*
 * Lets the user register on a mobile network by hand. Each showing starts a search: the selection
 * mode switches to search, and a worker shows the wait window and locks the controls through
 * message 1129. It then waits five seconds and hands the operator list back with a blocking
 * SendMessage, so the rows are copied on the interface thread while the worker's buffer still
 * exists. Select closes the window and starts a second worker that registers and posts the
 * outcome. The other ways out switch back to automatic selection.
 */
#include "services/manual_set.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>
#include <cstring>
#include <memory>
#include <vector>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/tray.h"
#include "app/windows.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/delay.h"
#include "services/set_netform.h"
#include "widgets/imagebutton.h"
#include "widgets/pendra.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

namespace {
constexpr int kWidth = 470;
constexpr int kHeight = 330;
constexpr int kSearchWaitMs = 5000;
// Shared by the header labels and the list, so each header sits over its column.
constexpr int kColumnWidths[] = {100, 110, 120, 90};
constexpr unsigned kStateTexts[] = {3009, 3010, 3011, 3012};

// The access-technology texts the card gives, and the row type each means.
struct TechRow {
    const char* text;
    const char* type;
};
// The card's "0" and "2G" both give 2G, and "2" and "3G" both give 3G; any other text gives an
// empty type.
constexpr TechRow kTechRows[] = {{"0", "2G"}, {"2G", "2G"}, {"2", "3G"}, {"3G", "3G"}};

// StateImageList: one small picture per operator state, drawn in the skin's colours.
QIcon stateIcon(int state) {
    // Indexed by state, so callers pass only 0 to 3. State 2 gets a tick, 3 a bar, 1 a dot and 0
    // the plain disc.
    static const QColor colours[] = {skin::kMuted, skin::kAccent, skin::kOk, skin::kError};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[state]);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    if (state == 2) p.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7, 10.5), QPointF(11, 5.5)}));
    if (state == 3) p.drawLine(QPointF(5, 8), QPointF(11, 8));
    if (state == 1) p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
    return QIcon(pm);
}

QString fieldText(const char* field, std::size_t size) { return codepage::ToQString(field, size); }

TMainform* main() { return MainForm(); }

// Called on every way out of the dialog; does nothing while the main window or its tray icon is
// absent.
void enableOffline() {
    if (TMainform* m = main())
        if (TTrayIcon* t = m->Tray()) t->SetItemEnabled(TTrayIcon::Item::Offline, true);
}
}  // namespace

const char* NetTypeOf(const char* accessTech) {
    for (const TechRow& r : kTechRows)
        if (std::strcmp(accessTech, r.text) == 0) return r.type;
    return "";
}

std::uint32_t AccessTechOf(const QString& netType) { return netType == QLatin1String("3G") ? 2 : 0; }

TManual_Set::TManual_Set(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TManual_Set"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    Label_Caption = new TTitleStrip(this, "Label_Caption");
    Label_Caption->setGeometry(0, 0, kWidth, skin::kTitleHeight);
    Label_Caption->SetCaption(GetString(3004));
    setWindowTitle(GetString(3004));
    Title_Close = new TImageButton(this, "Title_Close", TImageButton::Glyph::Close);
    Title_Close->setGeometry(kWidth - 22, 4, 18, 18);

    auto header = [this](const char* name, unsigned text, int left, int width) {
        auto* l = new QLabel(GetString(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, 40, width, 20);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #154f82;"));
        return l;
    };
    // Each header starts where the previous column ends: 18, 118, 228 and 348.
    int x = 18;
    State_Label = header("State_Label", 3005, x, kColumnWidths[0]);
    Name_Label = header("Name_Label", 3006, x += kColumnWidths[0], kColumnWidths[1]);
    Numeric_Label = header("Numeric_Label", 3110, x += kColumnWidths[1], kColumnWidths[2]);
    NetType_Label = header("NetType_Label", 3119, x += kColumnWidths[2], kColumnWidths[3]);

    OperatorListView = new QTreeWidget(this);
    OperatorListView->setObjectName(QStringLiteral("OperatorListView"));
    OperatorListView->setGeometry(14, 62, kWidth - 28, 210);
    OperatorListView->setColumnCount(4);
    OperatorListView->setHeaderHidden(true);
    OperatorListView->setRootIsDecorated(false);
    OperatorListView->setSortingEnabled(false);
    OperatorListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OperatorListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    OperatorListView->setSelectionMode(QAbstractItemView::SingleSelection);
    OperatorListView->setIconSize(QSize(16, 16));
    for (int c = 0; c < 4; ++c) OperatorListView->setColumnWidth(c, kColumnWidths[c]);

    auto button = [this](const char* name, unsigned text, int left) {
        auto* b = new TImageButton(this, name);
        b->setText(GetString(text));
        b->setGeometry(left, kHeight - 44, 96, 30);
        return b;
    };
    // The three buttons are 96 wide with 10 between them, at 148, 254 and 360, ending 14 pixels
    // from the right edge.
    Refresh_Btn = button("Refresh_Btn", 3001, kWidth - 322);
    Apply_Btn = button("Apply_Btn", 3002, kWidth - 216);
    Cancel_Btn = button("Cancel_Btn", 3003, kWidth - 110);
    Apply_Btn->setEnabled(false);

    connect(Title_Close, &QAbstractButton::clicked, this, [this] { Title_CloseClick(); });
    connect(Refresh_Btn, &QAbstractButton::clicked, this, [this] { Refresh_BtnClick(); });
    connect(Apply_Btn, &QAbstractButton::clicked, this, [this] { Apply_BtnClick(); });
    connect(Cancel_Btn, &QAbstractButton::clicked, this, [this] { Cancel_BtnClick(); });
    // Select works exactly while a row is selected.
    connect(OperatorListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { Apply_Btn->setEnabled(!OperatorListView->selectedItems().isEmpty()); });
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    // Registered by name so other windows can find it; the destructor first waits for any worker,
    // then removes the entry.
    windows::Register("TManual_Set", this);
}

TManual_Set::~TManual_Set() {
    finishWorker();
    windows::Unregister("TManual_Set");
}

// --- workers ------------------------------------------------------------------

template <class Work>
void TManual_Set::startWorker(Work work) {
    // Waiting first means worker_ never holds a joinable thread when it is assigned, which
    // std::thread would answer with std::terminate.
    finishWorker();
    // Set before the thread starts, so Refresh_BtnClick and reject see the dialog as busy at once.
    running_ = true;
    worker_ = std::thread([this, work] {
        work();
        running_ = false;
    });
}

// A worker may be waiting for this thread (SendMessage, the wait window):
// messages are handled until it is done.
void TManual_Set::finishWorker() {
    while (running_) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (worker_.joinable()) worker_.join();
}

// --- showing, searching, choosing ---------------------------------------------

void TManual_Set::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TManual_Set::FormShow() {
    // Every showing starts with a fresh search and forgets an earlier Select.
    selectPressed_ = false;
    closingWithOk_ = false;
    Refresh_BtnClick();
}

void TManual_Set::Refresh_BtnClick() {
    // A click during a search or a choice is ignored.
    if (running_) return;
    // If the device refuses search mode, only the message is shown and the old list stays.
    if (Velk_SetNetworkSelectMode(VELK_SELECT_SEARCH) != 0) {
        ShowMessageBox(this, GetString(3101), 1);
        return;
    }
    OperatorListView->clear();
    const HWND self = Handle();
    const QString wait = GetString(3007);
    startWorker([this, self, wait] {
        // The buffer lives until the last SendMessage returns, which happens only after WndProc
        // has copied the rows into the list.
        std::vector<_VELK_OPERATOR_RECORD> buffer(kMostOperators);
        ShowStatusWindow(1, wait, this);
        SendMessage(self, UM_OPERATOR_SEARCH, 0, 0);
        platform::Delay(kSearchWaitMs);
        _VELK_OPERATOR_RECORD* records = buffer.data();
        // The count goes in as the room in the buffer and comes back as whatever the library
        // reports.
        std::uint32_t count = kMostOperators;
        SearchResult found{Velk_GetOperaterList(&records, &count), buffer.data(), count};
        CloseStatusWindow();
        // The list is filled by the interface thread while this one waits.
        SendMessage(self, UM_OPERATOR_SEARCH, 1, reinterpret_cast<LPARAM>(&found));
    });
}

void TManual_Set::FillList(const _VELK_OPERATOR_RECORD* records, std::uint32_t count) {
    OperatorListView->clear();
    // A reported count of 130 gives 100 rows.
    const std::uint32_t rows = std::min(count, kMostOperators);
    for (std::uint32_t i = 0; i < rows; ++i) {
        _VELK_OPERATOR_RECORD r = records[i];
        // The copy's accessTech is cut at its last byte so that NetTypeOf's strcmp stays inside
        // the field.
        r.accessTech[sizeof r.accessTech - 1] = 0;
        auto* item = new QTreeWidgetItem(OperatorListView);
        // States outside 0 to 3 get no text or icon, but the raw value is still stored for
        // Apply_BtnClick.
        const bool known = r.state >= 0 && r.state <= 3;
        item->setText(0, known ? GetString(kStateTexts[r.state]) : QString());
        if (known) item->setIcon(0, stateIcon(r.state));
        item->setData(0, Qt::UserRole, r.state);
        item->setText(1, fieldText(r.shortName, sizeof r.shortName));
        item->setText(2, fieldText(r.numeric, sizeof r.numeric));
        item->setText(3, QString::fromLatin1(NetTypeOf(r.accessTech)));
    }
}

void TManual_Set::Apply_BtnClick() {
    // Recorded even when the checks below refuse, so the end of the next search gives the tray
    // commands back.
    selectPressed_ = true;
    QTreeWidgetItem* row = OperatorListView->currentItem();
    // currentItem can remain set after the selection is cleared, so both are checked.
    if (!row || !row->isSelected()) {
        ShowMessageBox(this, GetString(3153), 2);
        return;
    }
    const int state = row->data(0, Qt::UserRole).toInt();
    if (state == VELK_OPERATOR_UNKNOWN || state == VELK_OPERATOR_FORBIDDEN) {
        ShowMessageBox(this, GetString(state == VELK_OPERATOR_UNKNOWN ? 3016 : 3015), 2);
        return;
    }
    choice_ = {};
    choice_.mode = 1;
    choice_.format = 2;
    const QByteArray numeric = codepage::FromQString(row->text(2));
    codepage::CopyText(choice_.numeric, sizeof choice_.numeric, numeric.constData(), static_cast<std::size_t>(numeric.size()));
    // A 3G row gives 2; anything else gives 0.
    choice_.accessTech = AccessTechOf(row->text(3));
    // The dialog closes at once; the answer comes later as 1129 2 or 3.
    closingWithOk_ = true;
    // The window closes before the worker starts; closingWithOk_ lets reject and closeEvent pass
    // this close.
    done(QDialog::Accepted);
    const HWND self = Handle();
    const _VELK_OPERATOR_CHOICE choice = choice_;
    const QString wait = GetString(3008);
    startWorker([this, self, choice, wait] {
        ShowStatusWindow(2, wait, this);
        SendMessage(self, UM_OPERATOR_SEARCH, 0, 0);
        const VELK_RESULT r = Velk_SetOperator(&choice);
        CloseStatusWindow();
        SendMessage(self, UM_OPERATOR_SEARCH, 1, 0);
        // Posted rather than sent, so the worker does not wait for the outcome's message boxes.
        PostMessage(self, UM_OPERATOR_SEARCH, r == 0 ? 2 : 3, 0);
    });
}

void TManual_Set::setControlsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{Title_Close, Refresh_Btn, Apply_Btn, Cancel_Btn, OperatorListView})
        w->setEnabled(on);
    // Select comes back only if a row is still selected.
    if (on) Apply_Btn->setEnabled(!OperatorListView->selectedItems().isEmpty());
}

LRESULT TManual_Set::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != UM_OPERATOR_SEARCH) return MessageTarget::WndProc(msg, wParam, lParam);
    // Every 1129 message clears the flag; only an accepted choice sets it to 1.
    manualFlag_ = 0;
    // May be null; in that case the page is not told of the outcome.
    auto* page = windows::Get<TSet_netform>("TSet_netform");
    switch (wParam) {
    case 0:
        setControlsEnabled(false);
        if (TMainform* m = main()) m->DisableTrayCommands();
        break;
    case 1:
        // The choice worker sends 1 with lParam 0, which only unlocks the controls.
        if (const auto* found = reinterpret_cast<const SearchResult*>(lParam)) {
            // A failed search leaves the list empty.
            if (found->result == 0) FillList(found->records, found->count);
            listLoaded_ = true;
        }
        setControlsEnabled(true);
        // After a plain search the tray commands stay locked until the dialog is left.
        if (selectPressed_)
            if (TMainform* m = main()) m->EnableTrayCommands();
        break;
    case 2:
        enableOffline();
        closingWithOk_ = true;
        done(QDialog::Accepted);
        ShowMessageBox(page, GetString(3013), 1);
        if (page) page->ManualChoiceAccepted();
        manualFlag_ = 1;
        break;
    case 3:
        enableOffline();
        closingWithOk_ = true;
        done(QDialog::Accepted);
        ShowMessageBox(page, GetString(3014), 2);
        break;
    default: break;
    }
    return 0;
}

// --- leaving ------------------------------------------------------------------

void TManual_Set::leaveWithoutChoice() {
    auto* page = windows::Get<TSet_netform>("TSet_netform");
    // On failure the page is not told, but the window still closes.
    if (Velk_SetNetworkSelectMode(VELK_SELECT_AUTO) != 0) {
        ShowMessageBox(this, GetString(3101), 1);
    } else {
        if (page) page->AutomaticRestored();
        manualFlag_ = 0;
    }
    enableOffline();
    closingWithOk_ = true;
    // Closed as accepted, so the close does not pass through reject and its second switch to
    // automatic.
    done(QDialog::Accepted);
    if (TMainform* m = main()) m->EnableTrayCommands();
}

void TManual_Set::Cancel_BtnClick() { leaveWithoutChoice(); }

void TManual_Set::Title_CloseClick() { leaveWithoutChoice(); }

// Escape or the window system's close: refused until a search has finished.
void TManual_Set::reject() {
    // Closes that follow the dialog's own done calls pass straight through.
    if (closingWithOk_) {
        QDialog::reject();
        return;
    }
    // While a worker runs, Escape does nothing.
    if (!listLoaded_ || running_) return;
    auto* page = windows::Get<TSet_netform>("TSet_netform");
    if (Velk_SetNetworkSelectMode(VELK_SELECT_AUTO) != 0) {
        ShowMessageBox(this, GetString(3101), 1);
    } else if (page) {
        page->AutomaticRestoredOnClose();
    }
    if (TMainform* m = main()) m->EnableTrayCommands();
    // Cleared so that the next showing refuses closing again until its search ends.
    listLoaded_ = false;
    QDialog::reject();
}

void TManual_Set::closeEvent(QCloseEvent* e) {
    // A hidden window or a close after an OK path closes at once. Otherwise the close becomes
    // reject, which may refuse it.
    if (!isVisible() || closingWithOk_) {
        e->accept();
        return;
    }
    e->ignore();
    reject();
}

void TManual_Set::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect());
}
