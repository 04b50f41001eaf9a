// The exchange files: save as text, export and import of "phonebook.dat"
// records, and vCard files. A cancelled file dialog does nothing.
#include <QFileInfo>

#include "app/messagebox.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/domain/pb_exchange.h"
#include "phonebook/domain/pb_files.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/pb_vcard.h"
#include "platform/files.h"

namespace {
// The pointers point into the caller's vector, so they are only valid while that vector lives and
// is not resized.
std::vector<const _VELK_CONTACT_RECORD*> pointers(const std::vector<_VELK_CONTACT_RECORD>& records) {
    std::vector<const _VELK_CONTACT_RECORD*> out;
    out.reserve(records.size());
    for (const _VELK_CONTACT_RECORD& r : records) out.push_back(&r);
    return out;
}

// The comparison is case-sensitive: "list" becomes "list.txt", "list.txt" stays as it is, and
// "list.TXT" becomes "list.TXT.txt".
QString withSuffix(QString path, const char* suffix) {
    if (QFileInfo(path).suffix() != QLatin1String(suffix)) path += QLatin1Char('.') + QLatin1String(suffix);
    return path;
}

// These three codes mean a full storage; the paste code maps 4400 to PC, 4401 to ME and 4402 to
// SIM.
bool full(std::uint16_t code) { return code == 4400 || code == 4401 || code == 4402; }
}  // namespace

void TFrmContacts::MISaveContactAsClick() {
    const std::vector<_VELK_CONTACT_RECORD> checked = CheckedRecords();
    if (checked.empty()) return;
    const QString chosen = fileName(true, QString::fromLatin1(pbfile::kTextFileName), GetString(4069));
    if (chosen.isEmpty()) return;
    if (!pbfile::WriteText(withSuffix(chosen, "txt"), pointers(checked))) ShowMessageBox(this, GetString(4089), 2);
}

void TFrmContacts::MIExportContactClick() {
    const std::vector<_VELK_CONTACT_RECORD> checked = CheckedRecords();
    if (checked.empty()) return;
    const QString chosen = fileName(true, QString::fromLatin1(pbfile::kRecordFileName), GetString(4086));
    if (chosen.isEmpty()) return;
    // Unlike the text and vCard exports, the record export writes the chosen name without adding a
    // suffix.
    if (!pbfile::WriteRecords(chosen, pointers(checked))) ShowMessageBox(this, GetString(4089), 2);
}

void TFrmContacts::MIImportContactClick() {
    const QString chosen = fileName(false, QString::fromLatin1(pbfile::kRecordFileName), GetString(4086));
    if (chosen.isEmpty()) return;
    const pbfile::ImportOutcome out = pbfile::Import(chosen);
    // The list is refreshed even when the file could not be opened.
    RefreshList();
    if (!out.opened) {
        ShowMessageBox(this, GetString(4088), 2);
        return;
    }
    // For example, 2 skipped, 1 failed and leftover fragment bytes give 4 in the message; the
    // fragment counts as one.
    const std::size_t skipped = out.skipped + static_cast<std::size_t>(out.failed) + (out.fragmentBytes ? 1 : 0);
    if (skipped > 0) ShowMessageBox(this, GetString(4087).arg(out.added).arg(skipped), 2);
}

void TFrmContacts::MIExportVCardClick() {
    const std::vector<_VELK_CONTACT_RECORD> checked = CheckedRecords();
    if (checked.empty()) return;
    const QString chosen = fileName(true, QStringLiteral("phonebook.vcf"), GetString(4085));
    if (chosen.isEmpty()) return;
    if (!files::WriteAtomic(withSuffix(chosen, "vcf"), pbvcard::Write(checked))) ShowMessageBox(this, GetString(4089), 2);
}

void TFrmContacts::MIImportVCardClick() {
    const QString chosen = fileName(false, QStringLiteral("phonebook.vcf"), GetString(4085));
    if (chosen.isEmpty()) return;
    const std::optional<QByteArray> file = files::ReadAll(chosen);
    if (!file) {
        ShowMessageBox(this, GetString(4088), 2);
        return;
    }
    pbvcard::ReadResult read = pbvcard::Parse(*file);
    std::size_t skipped = read.skipped;
    int added = 0;
    std::uint16_t fullCode = 0;
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        _VELK_CONTACT_RECORD& r = read.records[i];
        // Every parsed record goes into the shown storage, and into the shown group unless a root
        // is shown, in which case its group is 0.
        r.storage = listStorage_;
        r.groupId = pbclip::IsRoot(listTag_) ? 0 : static_cast<std::uint32_t>(listTag_);
        const _VELK_CONTACT_RECORD* stored = nullptr;
        const std::uint16_t code = BL_AddContact(&r, &stored);
        // A record counts as added only when the code is 0 and the store hands back the stored
        // record.
        if (code == 0 && stored) {
            ++added;
        } else if (full(code)) {
            fullCode = code;
            // A full storage counts the current record and all later ones as skipped: with 10
            // records and a full code at i = 6, four more are skipped.
            skipped += read.records.size() - i;
            break;
        } else {
            ++skipped;
        }
    }
    RefreshList();
    // The full-storage message and the summary can both appear, the full one first.
    if (fullCode) ShowMessageBox(this, GetString(4049).arg(storageName(listStorage_)), 2);
    if (skipped > 0) ShowMessageBox(this, GetString(4087).arg(added).arg(skipped), 2);
}
