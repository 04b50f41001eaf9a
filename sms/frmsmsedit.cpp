/*
 * Builds the message editor page and keeps its boxes, counter and buttons in step with a held
 * record, a mode and the device state. SetMode copies the record and calls refresh, which fills
 * the recipient and text boxes by mode and reruns the counter. Every text change goes through
 * MeContentChange, which measures the text against the card's limits, cuts whatever is over and
 * paints the counter; eventFilter refuses keys once the text sits at its limit. closeEditor resets
 * mode and record, then returns to the messages overview or posts a notice to the window that
 * opened the editor. showEvent and hideEvent take the main title and hand it back.
 */
#include "sms/frmsmsedit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "app/messagebox.h"
#include "app/windows.h"
#include "core/messages.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "phonebook/frmsel.h"
#include "platform/codepage.h"
#include "sms/domain/sms_coding.h"
#include "sms/domain/sms_limits.h"
#include "sms/frmsmslist.h"
#include "sms/smsui.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;
// Cap on the recipient line, applied both as the line edit's max length and to every text put into
// it by code (NewMessageTo, the picker).
constexpr int kMostRecipientChars = 20000;
// Character cap applied before any measuring, so a huge paste is cut to this size in one step
// rather than one character at a time.
constexpr int kMostMessageChars = 1550;
// The most parts a message may take: the counter's limit is this times the per-part size for the
// text's coding, e.g. a part size of 150 gives a limit of 750.
constexpr int kMostParts = 5;
// The counter turns this colour only when the measured length equals the limit exactly.
const QColor kAtLimit(255, 0, 0);
const QColor kBelowLimit(0, 0, 128);

// The titles the editor leaves in place when it hides (data connection,
// phonebook and the call windows put their own back).
constexpr unsigned kKeptTitles[] = {1003, 1006, 7013, 7014, 7015};
}  // namespace

// The editor is built hidden and registered by name, so other windows reach it through
// windows::Find or windows::Get rather than holding a pointer.
TFrmSmsEdit::TFrmSmsEdit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmSmsEdit"));
    setGeometry(0, 0, kWidth, kHeight);
    setAutoFillBackground(true);
    setWindowTitle(GetString(2004));
    buildControls();
    // Runs with state_ still 0, so the send button starts disabled until DeviceStateChanged
    // reports the ready state.
    refresh();
    hide();
    windows::Register("TFrmSmsEdit", this);
}

// Unregisters so that lookups by name stop returning this widget once it is destroyed.
TFrmSmsEdit::~TFrmSmsEdit() { windows::Unregister("TFrmSmsEdit"); }

void TFrmSmsEdit::buildControls() {
    btnReceiveBox = smsui::LeftButton(this, "btnReceiveBox", 2001, 0);
    btnSendBox = smsui::LeftButton(this, "btnSendBox", 2002, 1);
    btnDraftBox = smsui::LeftButton(this, "btnDraftBox", 2003, 2);
    btnWriteSms = smsui::LeftButton(this, "btnWriteSms", 2004, 3);

    const int left = smsui::kContentLeft;
    Label1 = new QLabel(GetString(2017), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(left, 16, 40, 26);
    Label1->setStyleSheet(QStringLiteral("color: #154f82; font-weight: bold;"));
    EdRecvPer = new QLineEdit(this);
    EdRecvPer->setObjectName(QStringLiteral("EdRecvPer"));
    EdRecvPer->setMaxLength(kMostRecipientChars);
    EdRecvPer->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The line's width leaves 42 pixels for the label on its left, 84 for the picker button on its
    // right and a 10-pixel margin.
    EdRecvPer->setGeometry(left + 42, 16, kWidth - left - 10 - 42 - 84, 26);
    btnSearchNum = new TImageButton(this, "btnSearchNum");
    btnSearchNum->setText(QStringLiteral("..."));
    btnSearchNum->setGeometry(kWidth - 88, 15, 78, 28);

    MeContent = new QPlainTextEdit(this);
    MeContent->setObjectName(QStringLiteral("MeContent"));
    MeContent->setAttribute(Qt::WA_InputMethodEnabled, false);
    MeContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MeContent->setGeometry(left, 50, kWidth - left - 10, 250);
    // The editor filters its own text box's key presses; see eventFilter for the rules at the
    // limit.
    MeContent->installEventFilter(this);

    SMSCharacterCount_Items = new QLabel(this);
    SMSCharacterCount_Items->setObjectName(QStringLiteral("SMSCharacterCount_Items"));
    SMSCharacterCount_Items->setGeometry(left, 304, 300, 22);

    const struct {
        TImageButton** button;
        const char* name;
        unsigned caption;
        int x;
        void (TFrmSmsEdit::*click)();
    } buttons[] = {{&btnSent, "btnSent", 2013, kWidth - 250, &TFrmSmsEdit::btnSentClick},
                   {&btnSaveas, "btnSaveas", 2008, kWidth - 170, &TFrmSmsEdit::btnSaveasClick},
                   {&btnCancel, "btnCancel", 2012, kWidth - 90, &TFrmSmsEdit::btnCancelClick}};
    for (const auto& b : buttons) {
        *b.button = new TImageButton(this, b.name);
        (*b.button)->setText(GetString(b.caption));
        (*b.button)->setGeometry(b.x, 332, 74, 28);
        connect(*b.button, &QAbstractButton::clicked, this, b.click);
    }
    connect(btnSearchNum, &QAbstractButton::clicked, this, &TFrmSmsEdit::btnSearchNumClick);
    connect(btnReceiveBox, &QAbstractButton::clicked, this, &TFrmSmsEdit::btnReceiveBoxClick);
    connect(btnSendBox, &QAbstractButton::clicked, this, &TFrmSmsEdit::btnSendBoxClick);
    connect(btnDraftBox, &QAbstractButton::clicked, this, &TFrmSmsEdit::btnDraftBoxClick);
    connect(MeContent, &QPlainTextEdit::textChanged, this, &TFrmSmsEdit::MeContentChange);
    // textEdited fires only for user edits, not for setText, so refresh, NewMessageTo and the
    // picker fill the line without this warning. It warns as soon as the typed text parses to more
    // than 200 numbers; the pieces themselves are thrown away.
    connect(EdRecvPer, &QLineEdit::textEdited, this, [this] {
        std::vector<QByteArray> numbers;
        if (ParseRecipients(codepage::FromQString(EdRecvPer->text()), &numbers) == SMS_E_TOO_MANY)
            ShowMessageBox(this, QStringLiteral("%1: %2").arg(GetString(2038)).arg(200), 2);
    });
}

// ---- modes ---------------------------------------------------------------

void TFrmSmsEdit::SetMode(int mode, const SmsRecord* record) {
    // A copy is kept, so the caller's record may change or go away afterwards; a null record drops
    // any held one.
    held_ = record ? std::make_unique<SmsRecord>(*record) : nullptr;
    mode_ = mode;
    // Cleared so that deleteHeldUnsent may remove the newly held unsent record once after it is
    // sent or saved again.
    sourceDeleted_ = false;
    refresh();
}

void TFrmSmsEdit::refresh() {
    // Send is enabled only in device state 12; the same test appears in DeviceStateChanged.
    const bool ready = state_ == 12;
    btnSent->setEnabled(ready);
    // When not in state 12, a held record whose storage is not the PC makes a visible editor close
    // instead of refilling; closeEditor drops the record and resets the mode.
    if (!ready && held_ && held_->storage != STORAGE_PC && isVisible()) {
        closeEditor();
        return;
    }
    const QString number = held_ ? codepage::ToQString(held_->number, sizeof held_->number) : QString();
    const QString text = held_ ? codepage::ToQString(held_->body, sizeof held_->body) : QString();
    switch (mode_) {
    case kNew:
        EdRecvPer->clear();
        MeContent->clear();
        break;
    // Mode 0 fills the boxes the same way as an edit: both number and text from the held record.
    case 0:
    case kEdit:
        EdRecvPer->setText(number);
        MeContent->setPlainText(text);
        break;
    // A reply keeps the number and starts an empty text; a forward keeps the text and starts with
    // no recipient.
    case kReply:
        EdRecvPer->setText(number);
        MeContent->clear();
        break;
    case kForward:
        EdRecvPer->clear();
        MeContent->setPlainText(text);
        break;
    default: break;
    }
    setWindowTitle(GetString(2004));
    // The write button exists on this page only to keep the shared left-hand layout; it is always
    // disabled and hidden here.
    btnWriteSms->setEnabled(false);
    btnWriteSms->hide();
    // The "..." picker works only when a TFrmSel window is registered.
    btnSearchNum->setEnabled(windows::Find("TFrmSel") != nullptr);
    // Recounts even when setPlainText has already fired textChanged, so the counter also updates
    // after clear() on an already empty box.
    MeContentChange();
}

// Unlike refresh, this only updates the send button and may close the editor; the recipient and
// text boxes are left as they are.
void TFrmSmsEdit::DeviceStateChanged(std::uint8_t state) {
    state_ = state;
    // Only the ready state and the record matter here; the boxes keep their text.
    const bool ready = state_ == 12;
    btnSent->setEnabled(ready);
    if (!ready && held_ && held_->storage != STORAGE_PC && isVisible()) closeEditor();
}

void TFrmSmsEdit::NewMessage() {
    // A new, reply or forward text already in progress is kept; any other mode (an edit, or mode
    // 0) is replaced by an empty new message.
    if (mode_ != kNew && mode_ != kReply && mode_ != kForward) SetMode(kNew, nullptr);
    smsui::ShowWindow("TFrmSmsEdit");
}

void TFrmSmsEdit::NewMessageTo(const QString& recipients) {
    SetMode(kNew, nullptr);
    EdRecvPer->setText(recipients.left(kMostRecipientChars));
    smsui::ShowWindow("TFrmSmsEdit");
}

void TFrmSmsEdit::SetReturnNotice(int who) { returnNotice_ = who; }

void TFrmSmsEdit::OpenedFromMainWindow() {
    returnNotice_ = 0;
    titleFlags_ = true;
}

void TFrmSmsEdit::ClearCallRecordsNotice() {
    if (returnNotice_ == 2) returnNotice_ = 0;
}

void TFrmSmsEdit::ClearTitleFlags() { titleFlags_ = false; }

void TFrmSmsEdit::ForgetOpenerAndTitle() {
    returnNotice_ = 0;
    titleFlags_ = false;
}

// ---- the counter -------------------------------------------------------------

QByteArray TFrmSmsEdit::body() const { return codepage::FromQString(MeContent->toPlainText()); }

// The text is measured as code-page bytes. A negative coding from GetSmsLength gives length 0 and
// the GSM limits. Parts come out as 0 for empty text, 1 while the length fits a single message,
// and otherwise whatever GetSmsPartCount returns for the coding and length.
void TFrmSmsEdit::measure(const QString& text, int* length, int* most, int* parts) const {
    const QByteArray bytes = codepage::FromQString(text);
    const SmsLength len = GetSmsLength(bytes.constData());
    const SmsLimits limits = CurrentSmsLimits();
    const int coding = len.coding < 0 ? SMS_CODING_GSM : len.coding;
    *length = len.coding < 0 ? 0 : len.length;
    *most = kMostParts * limits.Part(coding);
    // No limits (no card): no parts, and nothing is cut or sent.
    if (limits.Single(coding) <= 0 || limits.Part(coding) <= 0) *parts = 0;
    else if (*length <= limits.Single(coding)) *parts = *length > 0 ? 1 : 0;
    else *parts = GetSmsPartCount(coding, *length, limits);
}

void TFrmSmsEdit::MeContentChange() {
    // setPlainText below fires textChanged synchronously; this guard makes that nested call return
    // at once instead of measuring and cutting again.
    if (counting_) return;
    counting_ = true;
    QString text = MeContent->toPlainText();
    int length = 0, most = 0, parts = 0;
    measure(text, &length, &most, &parts);
    // Cut in a loop rather than once per change: a large paste would
    // otherwise recurse once per character removed.
    bool cut = false;
    if (text.size() > kMostMessageChars) {
        text.truncate(kMostMessageChars);
        cut = true;
        measure(text, &length, &most, &parts);
    }
    while (most > 0 && length > most && !text.isEmpty()) {
        // Removing a trailing low surrogate together with its high surrogate keeps a character
        // outside the BMP from being split in half.
        text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
        cut = true;
        measure(text, &length, &most, &parts);
    }
    if (cut) {
        // The text is written back only when something was cut, and the caret goes to the end,
        // where the cut happened.
        MeContent->setPlainText(text);
        MeContent->moveCursor(QTextCursor::End);
        cut_ = true;
    }
    length_ = length;
    most_ = most;
    parts_ = parts;
    QPalette pal = SMSCharacterCount_Items->palette();
    // Red only at exactly the limit; with no limits (most 0) the counter stays in the normal
    // colour.
    pal.setColor(QPalette::WindowText, most > 0 && length == most ? kAtLimit : kBelowLimit);
    SMSCharacterCount_Items->setPalette(pal);
    SMSCharacterCount_Items->setStyleSheet(
        QStringLiteral("color: %1;").arg((most > 0 && length == most ? kAtLimit : kBelowLimit).name()));
    // The counter reads as the label text plus "length/parts", e.g. 160/2, and is blank when
    // either value is 0.
    SMSCharacterCount_Items->setText(length == 0 || parts == 0
                                         ? QString()
                                         : GetString(2061) + QStringLiteral("%1/%2").arg(length).arg(parts));
    // Cleared before the message box runs, because the modal box processes events and further text
    // changes must be counted again.
    counting_ = false;
    if (cut_) {
        cut_ = false;
        MeContent->moveCursor(QTextCursor::End);
        ShowMessageBox(this, GetString(2043), 1);
    }
}

// Applies only to key presses in the text box and uses the values the last count stored, so it
// depends on MeContentChange having run for the current text.
bool TFrmSmsEdit::eventFilter(QObject* watched, QEvent* e) {
    if (watched != MeContent || e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keys that produce no text, such as arrows, always pass, even at the limit.
    if (!enter && key->text().isEmpty()) return false;  // moving the caret changes nothing
    if (most_ <= 0) return false;
    // Enter is swallowed when the text is one short of the limit.
    if (enter && length_ == most_ - 1) return true;
    // Only the exact limit with no selection is guarded; typing over a selection replaces text, so
    // it passes.
    if (length_ != most_ || MeContent->textCursor().hasSelection()) return false;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // At the limit, only Backspace and Ctrl with Z, C, V or X pass; a paste that goes over is then
    // cut by MeContentChange.
    const bool allowed = key->key() == Qt::Key_Backspace ||
                         (ctrl && (key->key() == Qt::Key_Z || key->key() == Qt::Key_C || key->key() == Qt::Key_V ||
                                   key->key() == Qt::Key_X));
    if (allowed) return false;
    // The flag stops a second box from opening while the first one's modal loop is still handling
    // key presses; the key is swallowed either way.
    if (!limitBoxShown_) {
        limitBoxShown_ = true;
        ShowMessageBox(this, GetString(2056), 1);
        limitBoxShown_ = false;
    }
    return true;
}

// ---- closing, title, box buttons, picker ------------------------------------------------

void TFrmSmsEdit::closeEditor() {
    // Read before hide(), which is why the overview is shown only when the editor was actually on
    // screen.
    const bool wasShown = isVisible();
    hide();
    mode_ = kNew;
    held_.reset();
    sourceDeleted_ = false;
    const int notice = returnNotice_;
    returnNotice_ = 0;
    // Notice 1 goes to the phonebook window, notice 2 to the call records window; any other value
    // means no opener is told.
    const char* target = notice == 1 ? "TFrmContacts" : notice == 2 ? "TCrForm" : nullptr;
    // Back to the messages overview, not to whatever page lay under the editor;
    // a window that opened the editor is told instead and shows itself.
    if (wasShown && !target) smsui::ShowWindow("TFrmSmsMain");
    if (target)
        if (auto* t = dynamic_cast<MessageTarget*>(windows::Find(target)))
            PostMessage(t->Handle(), notice == 1 ? UM_PB_SMS_CLOSED : UM_CR_SMS_CLOSED, 1, 0);
}

void TFrmSmsEdit::btnCancelClick() { closeEditor(); }

// The opener notice is cleared so it does not survive the move to another box. press receives a
// captureless lambda that calls the list's matching box button, when a list is registered.
void TFrmSmsEdit::toListBox(void (*press)()) {
    returnNotice_ = 0;
    hide();
    press();
}

void TFrmSmsEdit::btnReceiveBoxClick() {
    toListBox([] { if (auto* l = windows::Get<TFrmSmsList>("TFrmSmsList")) l->btnReceiveBoxClick(); });
}
void TFrmSmsEdit::btnSendBoxClick() {
    toListBox([] { if (auto* l = windows::Get<TFrmSmsList>("TFrmSmsList")) l->btnSendBoxClick(); });
}
void TFrmSmsEdit::btnDraftBoxClick() {
    toListBox([] { if (auto* l = windows::Get<TFrmSmsList>("TFrmSmsList")) l->btnDraftBoxClick(); });
}

void TFrmSmsEdit::btnSearchNumClick() {
    auto* picker = windows::Get<TFrmSel>("TFrmSel");
    if (!picker) return;
    QString numbers;
    // Only a positive result with at least one number changes the line; the picked numbers are
    // appended after a ";" separator and the result is cut to the recipient cap.
    if (picker->Run(&numbers) <= 0 || numbers.isEmpty()) return;
    const QString now = EdRecvPer->text();
    EdRecvPer->setText((now.isEmpty() ? numbers : now + QLatin1Char(';') + numbers).left(kMostRecipientChars));
}

void TFrmSmsEdit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The main title in place before showing is saved so hideEvent can put it back.
    savedTitle_ = smsui::MainTitle();
    smsui::SetMainTitle(windowTitle());
    // The cursor where typing starts: the recipients, or the text when they
    // are already there (a reply). Once the window is placed on top.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        QWidget* start = EdRecvPer->text().isEmpty() ? static_cast<QWidget*>(EdRecvPer) : MeContent;
        if (start->isEnabled()) start->setFocus(Qt::OtherFocusReason);
    });
}

// After ClearTitleFlags, one hide leaves the main title alone and sets the flags again, so only
// the next hide restores. A null saved title, or one that matches any of kKeptTitles, also leaves
// the title unchanged.
void TFrmSmsEdit::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!titleFlags_) {
        titleFlags_ = true;
        return;
    }
    if (savedTitle_.isNull()) return;
    for (unsigned id : kKeptTitles)
        if (savedTitle_ == GetString(id)) return;
    smsui::SetMainTitle(savedTitle_);
}
