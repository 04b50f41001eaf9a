// Commands on single contacts and runs over the checked ones: new, edit,
// view, delete, dial and new message.
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <cstring>

#include "app/callseam.h"
#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/frmcopytips.h"
#include "phonebook/frmviewpb.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"

namespace {
// Runs of more than this many contacts show the progress window.
constexpr int kQuietRun = 2;
}  // namespace

// Looks up the edit window by its registered name and does nothing when there is none; editing
// opens the record for change, otherwise the record only prefills a new contact, and the card
// state and caller are passed along.
void TFrmContacts::openEditor(const _VELK_CONTACT_RECORD& record, bool editing, QWidget* caller) {
    auto* form = windows::Get<TFmEditPB>("TFmEditPB");
    if (!form) return;
    if (editing) form->OpenEdit(record);
    else form->OpenNew(record, CardReady(), caller);
}

void TFrmContacts::MINewContactClick() {
    _VELK_CONTACT_RECORD r{};
    r.storage = listStorage_;
    // A root node stands for a whole storage, so only a group node puts the new contact into a
    // group; under a root the group stays zero.
    if (!pbclip::IsRoot(listTag_)) r.groupId = static_cast<std::uint32_t>(listTag_);
    openEditor(r, false, nullptr);
}

void TFrmContacts::SaveNumber(const QString& number, QWidget* caller) {
    _VELK_CONTACT_RECORD r{};
    r.storage = STORAGE_PC;
    const QByteArray bytes = codepage::FromQString(number);
    // The number is converted to code-page bytes and copied into the mobile slot, bounded by the
    // width of the number field.
    codepage::CopyText(r.numbers[SLOT_MOBILE].number, sizeof r.numbers[0].number, bytes.constData(),
                       static_cast<std::size_t>(bytes.size()));
    openEditor(r, false, caller);
}

void TFrmContacts::MIEditContactClick() {
    if (const _VELK_CONTACT_RECORD* r = RecordOf(selectedRow())) openEditor(*r, true, nullptr);
}

void TFrmContacts::BtViewContactClick() {
    const _VELK_CONTACT_RECORD* r = RecordOf(selectedRow());
    if (!r) return;
    if (auto* view = windows::Get<TFrmViewPB>("TFrmViewPB")) view->ShowContact(*r);
}

// The main window is marked busy before anything else, so finishProgress must follow every run,
// even one without a progress window.
pbclip::RunHooks TFrmContacts::progressHooks(const QString& text, const char* animation, bool show) {
    pbclip::RunHooks hooks;
    // The program is not closed halfway through a run.
    if (auto* main = windows::Get<TMainform>("TMainform")) main->SetBusy(true);
    auto* tips = show ? windows::Get<TFrmCopyTips>("TFrmCopyTips") : nullptr;
    // When show is false or no progress window is registered, the hooks carry no progress
    // callback.
    if (!tips) return hooks;
    tips->Start(text, animation);
    // The callback returns false once close has been pressed in the progress window, which is how
    // a run learns it was cancelled.
    hooks.progress = [tips](int percent) { return tips->Advance(percent); };
    return hooks;
}

void TFrmContacts::finishProgress() {
    if (auto* main = windows::Get<TMainform>("TMainform")) main->SetBusy(false);
    // The progress window is only finished when it is showing, so quiet runs of two or fewer
    // contacts just clear the busy flag.
    if (auto* tips = windows::Get<TFrmCopyTips>("TFrmCopyTips"); tips && tips->isVisible()) tips->Finish();
}

void TFrmContacts::MIDeleteContactClick() {
    std::vector<pbclip::ContactKey> checked;
    for (int row : CheckedRows())
        if (const _VELK_CONTACT_RECORD* r = RecordOf(row)) checked.push_back({r->storage, r->index});
    if (checked.empty()) return;
    if (AskMessageBox(this, GetString(4011), 4) != 1) return;
    // With kQuietRun at 2, three checked contacts bring up the progress window and two do not.
    const pbclip::RunHooks hooks = progressHooks(GetString(4006), "AVI_Delete", checked.size() > kQuietRun);
    const pbclip::DeleteOutcome out = pbclip::Delete(checked, clip_, hooks);
    finishProgress();
    RefreshList();
    // The list is refreshed first, then a single general message reports that at least one delete
    // failed.
    if (out.failed > 0) ShowMessageBox(this, GetString(2), 2);
}

void TFrmContacts::Dial(const QString& number) {
    if (!number.isEmpty()) callseam::Current().Dial(number);
}

void TFrmContacts::BtDialClick() {
    const _VELK_CONTACT_RECORD* stored = RecordOf(selectedRow());
    if (!stored) return;
    const _VELK_CONTACT_RECORD r = *stored;  // dialling may reload the store
    const struct {
        int slot;
        const char* item;
        unsigned caption;
    } phones[] = {{SLOT_MOBILE, "MIPhoneNum", 4020}, {SLOT_HOME, "MIHomePhone", 4021}, {SLOT_PHONE1, "MITel1", 4036}};
    QStringList captions, numbers, items;
    for (const auto& p : phones) {
        const QString n = codepage::ToQString(r.numbers[p.slot].number, sizeof r.numbers[0].number);
        if (n.isEmpty()) continue;
        captions << GetString(p.caption) + QStringLiteral(": ") + n;
        numbers << n;
        items << QString::fromLatin1(p.item);
    }
    // With no number nothing happens; a single number is dialled at once without asking.
    if (numbers.isEmpty()) return;
    if (numbers.size() == 1) {
        Dial(numbers.front());
        return;
    }
    // When ChooseNumber is set, it replaces the popup menu; an empty answer dials nothing because
    // Dial ignores empty numbers.
    if (ChooseNumber) {
        Dial(ChooseNumber(captions, numbers));
        return;
    }
    QMenu PMPhonesMenu(this);
    PMPhonesMenu.setObjectName(QStringLiteral("PMPhonesMenu"));
    for (int i = 0; i < numbers.size(); ++i) {
        QAction* a = PMPhonesMenu.addAction(captions[i]);
        a->setObjectName(items[i]);
        a->setData(numbers[i]);
    }
    // The menu opens under the bottom-left corner of BtDial; dismissing it returns null and
    // nothing is dialled.
    if (QAction* chosen = PMPhonesMenu.exec(BtDial->mapToGlobal(QPoint(0, BtDial->height()))))
        Dial(chosen->data().toString());
}

bool TFrmContacts::NewMessage(const QString& recipients) {
    QWidget* editor = windows::Find("TFrmSmsEdit");
    // The editor tells this window when it closes (1224), so the title comes back.
    return editor && QMetaObject::invokeMethod(editor, "SetReturnNotice", Q_ARG(int, 1)) &&
           QMetaObject::invokeMethod(editor, "NewMessageTo", Q_ARG(QString, recipients));
}

void TFrmContacts::MINewMessageClick() {
    QStringList numbers;
    for (const _VELK_CONTACT_RECORD& r : CheckedRecords())
        numbers << codepage::ToQString(r.numbers[SLOT_MOBILE].number, sizeof r.numbers[0].number);
    // Each checked contact gives its mobile number, in row order, joined with semicolons; with
    // nothing checked the editor is not called.
    if (!numbers.isEmpty()) NewMessage(numbers.join(QLatin1Char(';')));
}
