/*
 * Shows one message held as its own copy and runs the commands on it. Reply and forward hand the
 * editor a copy. Delete and move run as a one-record run through smsui::DeleteOrMove, then go back
 * to the reloaded list. Save number hands the number to the contacts window. ShowMessage sets
 * record_ and SetContactName renames it, and display() redraws every label and button state from
 * record_ and the last device state. A PC reload while a PC record is shown, or a state other than
 * 12 while another store's record is shown, takes the reader off screen.
 */
#include "sms/frmsmsread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTextEdit>

#include "app/messagebox.h"
#include "app/windows.h"
#include "core/messages.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "platform/codepage.h"
#include "sms/domain/sms_convert.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/smsui.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
constexpr int kMostShown = 20;
// Up to 20 characters show whole; a longer text keeps at most 17 and adds "...", so at most 20
// show.
constexpr int kShownBeforeDots = 17;

TFrmSmsList* list() { return windows::Get<TFrmSmsList>("TFrmSmsList"); }
}  // namespace

TFrmSmsRead::TFrmSmsRead(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmSmsRead"));
    setGeometry(0, 0, kWidth, kHeight);
    setAutoFillBackground(true);
    setWindowTitle(GetString(2019));

    const smsui::LeftColumn column = smsui::MakeLeftColumn(this);
    btnReceiveBox = column.receive;
    btnSendBox = column.send;
    btnDraftBox = column.drafts;
    btnWriteSms = column.write;

    const int left = smsui::kContentLeft;
    auto label = [this](const char* name, const QRect& r, const char* style) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setStyleSheet(QString::fromLatin1(style));
        return l;
    };
    lblSendOrRecvName = label("lblSendOrRecvName", QRect(left, 14, 200, 22), "font-weight: bold; color: #154f82;");
    lblSendOrRecvNum = label("lblSendOrRecvNum", QRect(left + 210, 14, 200, 22), "color: #222b33;");
    lblTime = label("lblTime", QRect(kWidth - 190, 14, 180, 22), "color: #6b7885;");
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mmoMsgContent = new QTextEdit(this);
    mmoMsgContent->setObjectName(QStringLiteral("mmoMsgContent"));
    mmoMsgContent->setReadOnly(true);
    mmoMsgContent->setGeometry(left, 42, kWidth - left - 10, 282);

    const struct {
        TImageButton** button;
        const char* name;
        unsigned caption;
    } buttons[] = {{&btnRes, "btnRes", 2006},       {&btnTrans, "btnTrans", 2007},     {&btnSaveTo, "btnSaveTo", 2009},
                   {&btnDelSms, "btnDelSms", 2010}, {&btnSaveNum, "btnSaveNum", 2011}, {&btnCancel, "btnCancel", 2012}};
    int x = left;
    for (const auto& b : buttons) {
        *b.button = new TImageButton(this, b.name);
        (*b.button)->setText(GetString(b.caption));
        // The save-number button is 92 wide, the others 70, with 5 between. The buttons start at
        // left, +75, +150, +225 and +300, and the last at +397.
        const int w = b.caption == 2011 ? 92 : 70;
        (*b.button)->setGeometry(x, 332, w, 28);
        x += w + 5;
    }
    for (auto [button, mode] : {std::pair{btnRes, int(TFrmSmsEdit::kReply)}, std::pair{btnTrans, int(TFrmSmsEdit::kForward)}})
        connect(button, &QAbstractButton::clicked, this, [this, mode = mode] {
            auto* editor = windows::Get<TFrmSmsEdit>("TFrmSmsEdit");
            // Nothing happens without an editor or a shown record.
            if (!editor || !record_) return;
            const SmsRecord shown = *record_;
            hide();
            editor->SetMode(mode, &shown);
            smsui::ShowWindow("TFrmSmsEdit");
        });
    connect(btnDelSms, &QAbstractButton::clicked, this, &TFrmSmsRead::btnDelSmsClick);
    connect(btnSaveTo, &QAbstractButton::clicked, this, &TFrmSmsRead::btnSaveToClick);
    connect(btnSaveNum, &QAbstractButton::clicked, this, &TFrmSmsRead::btnSaveNumClick);
    connect(btnCancel, &QAbstractButton::clicked, this, &TFrmSmsRead::btnCancelClick);
    display();
    hide();
    windows::Register("TFrmSmsRead", this);
}

TFrmSmsRead::~TFrmSmsRead() { windows::Unregister("TFrmSmsRead"); }

LRESULT TFrmSmsRead::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_PC_RELOADED) {
        // A restored store holds other records: a shown PC message may be gone.
        if (record_ && record_->storage == STORAGE_PC && isVisible()) btnCancelClick();
        return 0;
    }
    return MessageTarget::WndProc(msg, wParam, lParam);
}

QByteArray TFrmSmsRead::ShortName(const QByteArray& name) {
    // Example: a 25-byte name of one-byte characters keeps 17 bytes plus "...". If a two-byte
    // character starts at byte 16, it is left out and 16 bytes are kept.
    if (name.size() <= kMostShown) return name;
    // Count whole characters of the code page so none is cut in half.
    int cut = 0;
    while (cut < name.size()) {
        const int n = static_cast<int>(codepage::CharLength(name.constData() + cut, static_cast<std::size_t>(name.size() - cut)));
        if (cut + n > kShownBeforeDots) break;
        cut += n;
    }
    return name.left(cut) + "...";
}

QString TFrmSmsRead::ShortNumber(const QString& number) {
    // Counts QChars, not code-page characters as ShortName does.
    return number.size() <= kMostShown ? number : number.left(kShownBeforeDots) + QStringLiteral("...");
}

void TFrmSmsRead::display() {
    // Reply, forward and move need state 12 (and reply and forward an editor). Delete is always
    // enabled.
    const bool ready = state_ == 12;
    const bool editor = windows::Find("TFrmSmsEdit") != nullptr;
    btnRes->setEnabled(ready && editor);
    btnTrans->setEnabled(ready && editor);
    btnWriteSms->setEnabled(editor);
    btnSaveTo->setEnabled(ready);
    btnDelSms->setEnabled(true);
    if (!record_) {
        for (QLabel* l : {lblSendOrRecvName, lblSendOrRecvNum, lblTime}) {
            l->clear();
            l->setToolTip({});
        }
        mmoMsgContent->clear();
        return;
    }
    // Kept as bytes up to the field's length, so ShortName can cut by code-page characters. The
    // tooltip shows the whole name.
    const QByteArray name(record_->name, static_cast<qsizetype>(codepage::FieldLength(record_->name, sizeof record_->name)));
    const QString number = codepage::ToQString(record_->number, sizeof record_->number);
    const QString time = codepage::ToQString(record_->time, sizeof record_->time);
    lblSendOrRecvName->setText(codepage::ToQString(ShortName(name)));
    lblSendOrRecvName->setToolTip(codepage::ToQString(name));
    // Without a contact name the number takes the name's place.
    lblSendOrRecvNum->move(name.isEmpty() ? lblSendOrRecvName->x() : lblSendOrRecvName->x() + 210, lblSendOrRecvNum->y());
    lblSendOrRecvNum->setText(ShortNumber(number));
    lblSendOrRecvNum->setToolTip(number);
    lblTime->setText(time);
    lblTime->setToolTip(time);
    mmoMsgContent->setPlainText(codepage::ToQString(record_->body, sizeof record_->body));
}

void TFrmSmsRead::ShowMessage(const SmsRecord& record) {
    // Replaces any earlier copy; later changes to the caller's record do not reach the reader.
    record_ = std::make_unique<SmsRecord>(record);
    display();
}

void TFrmSmsRead::SetContactName(const QString& name) {
    if (!record_) return;
    const QByteArray bytes = codepage::FromQString(name);
    // Changes only the reader's copy; this call writes nothing to the store.
    smsconv::CopyField(record_->name, sizeof record_->name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    display();
}

void TFrmSmsRead::DeviceStateChanged(std::uint8_t state) {
    state_ = state;
    // Off the ready card only the PC's messages can still be read.
    if (state != 12 && record_ && record_->storage != STORAGE_PC && isVisible()) {
        // Hides without going back to the list.
        hide();
        return;
    }
    display();
}

void TFrmSmsRead::runOne(bool move) {
    if (!record_) {
        ShowMessageBox(this, GetString(2026), 2);
        return;
    }
    if (AskMessageBox(this, GetString(move ? 2028 : 2027), 4) != 1) return;
    // The record is run from a copy. Passing true picks the reader's full-store texts for joined
    // records.
    const std::vector<SmsRecord> one{*record_};
    const smsui::RunResult r = smsui::DeleteOrMove(this, one, move, QStringLiteral("MSG_BUTTON_NO"),
                                                   [] { QCoreApplication::processEvents(); }, true);
    // The summary shows and the reader leaves for the reloaded list whatever the result, cancel
    // included.
    smsui::ShowRunSummary(this, move, r.total, r.succeeded, r.failed);
    hide();
    if (TFrmSmsList* l = list()) {
        l->ReloadList();
        smsui::ShowWindow("TFrmSmsList");
    }
}

void TFrmSmsRead::btnDelSmsClick() { runOne(false); }
void TFrmSmsRead::btnSaveToClick() { runOne(true); }

void TFrmSmsRead::btnSaveNumClick() {
    // An empty number gets the same box as no record.
    if (!record_ || record_->number[0] == 0) {
        ShowMessageBox(this, GetString(2026), 2);
        return;
    }
    if (auto* contacts = windows::Get<TFrmContacts>("TFrmContacts"))
        contacts->SaveNumber(codepage::ToQString(record_->number, 128), this);
}

void TFrmSmsRead::btnCancelClick() {
    // Reloading first means the list shows the current store when it comes back.
    if (TFrmSmsList* l = list()) l->ReloadList();
    hide();
    smsui::ShowWindow("TFrmSmsList");
}

void TFrmSmsRead::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Same title save and restore as the main window; a hide before any show keeps the title.
    savedTitle_ = smsui::MainTitle();
    smsui::SetMainTitle(windowTitle());
}

void TFrmSmsRead::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!savedTitle_.isNull()) smsui::SetMainTitle(savedTitle_);
}
