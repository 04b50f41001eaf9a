// Copy, cut, paste and drag and drop. The clipboard keeps copies of the
// records and the list is rebuilt after each run.
#include <QLabel>
#include <QTreeWidget>

#include "app/messagebox.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"

void TFrmContacts::MICopyClick() {
    clip_.Put(CheckedRecords(), pbclip::kCopy);
    UpdateCommands();
}

void TFrmContacts::MICutClick() {
    clip_.Put(CheckedRecords(), pbclip::kCut);
    UpdateCommands();
}

void TFrmContacts::MIPasteClick() { paste(listStorage_, listTag_); }

void TFrmContacts::paste(std::uint8_t target, std::int32_t tag) {
    if (clip_.Empty()) return;
    const int held = static_cast<int>(clip_.records.size());
    const bool cut = clip_.mode == pbclip::kCut;
    const bool drop = clip_.mode == pbclip::kDrop;
    // A PC contact going to the SIM is asked about before the progress box comes up.
    if (target == STORAGE_SIM && clip_.records.front().storage == STORAGE_PC &&
        AskMessageBox(this, GetString(4081), 4) != 1) {
        if (cut) clip_.Clear();
        UpdateCommands();
        return;
    }
    const pbclip::RunHooks hooks = progressHooks(GetString(cut ? 4078 : 4005), "AVI_Paste", held > 2);
    const pbclip::PasteOutcome out = pbclip::Paste(clip_, target, tag, hooks);
    finishProgress();
    if (out.done > 0 && !drop) RefreshList();
    const QString status = GetString(cut ? 4080 : 4010).arg(out.done);
    LbStatus->setText(status);
    if (out.fullCode || out.done < held) {
        const std::uint8_t fullStorage = out.fullCode == 4400 ? STORAGE_PC : out.fullCode == 4401 ? STORAGE_ME : STORAGE_SIM;
        ShowMessageBox(this, out.fullCode ? GetString(4049).arg(storageName(fullStorage)) : status, 2);
    }
    UpdateCommands();
}

void TFrmContacts::DropOnNode(QTreeWidgetItem* node) {
    if (!node) return;
    const std::int32_t data = node->data(0, Qt::UserRole).toInt();
    const std::uint8_t target = pbclip::StorageOfNode(node->parent() ? pbclip::kPcRoot : data);
    if (target != STORAGE_PC && !CardReady()) return;
    std::vector<_VELK_CONTACT_RECORD> dragged = CheckedRecords();
    if (dragged.empty()) return;
    // The drop is a paste of its own: the window's clipboard is left as it was.
    pbclip::Clipboard kept = clip_;
    clip_.Put(std::move(dragged), pbclip::kDrop);
    paste(target, data);
    clip_ = kept;
    RefreshList();
}
