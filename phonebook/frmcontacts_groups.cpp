// PC groups: new (named "my group", then "my group 0", "my group 1", ...),
// rename by editing a node, and delete with the group's contacts.
#include <QTreeWidget>
#include <cstring>

#include "app/messagebox.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/frmcontacts.h"
#include "platform/codepage.h"

namespace {
// Names are cut to 32 characters before conversion; CopyText further bounds the bytes by the size
// of the name field.
constexpr int kNameChars = 32;

// Uses an exact, case-sensitive comparison against the PC groups, skipping the group whose id is
// except; an unreadable table reports the name as free.
bool nameTaken(const QString& name, std::int32_t except) {
    const _VELK_GROUP_RECORD* table = nullptr;
    std::uint32_t count = 0;
    if (BL_GetGroups(&table, STORAGE_PC, &count) != 0 || !table) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (table[i].id != except && codepage::ToQString(table[i].name, sizeof table[i].name) == name) return true;
    return false;
}

_VELK_GROUP_RECORD groupRecord(std::int32_t id, const QString& name) {
    _VELK_GROUP_RECORD g{};
    g.cbSize = sizeof g;
    g.id = id;
    g.storage = STORAGE_PC;
    const QByteArray bytes = codepage::FromQString(name.left(kNameChars));
    codepage::CopyText(g.name, sizeof g.name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return g;
}

QString storedName(std::int32_t id) {
    _VELK_GROUP_RECORD g{};
    g.storage = STORAGE_PC;
    // An empty string comes back when the store cannot give the name.
    return BL_GetGroupName(id, &g) == 0 ? codepage::ToQString(g.name, sizeof g.name) : QString();
}
}  // namespace

void TFrmContacts::MINewGroupClick() {
    QTreeWidgetItem* node = currentNode();
    // A child node is taken as the PC root, so only nodes belonging to the PC storage can receive
    // a new group.
    if (!node || pbclip::StorageOfNode(node->parent() ? pbclip::kPcRoot : node->data(0, Qt::UserRole).toInt()) != STORAGE_PC)
        return;
    const QString base = QStringLiteral("my group");
    QString name = base;
    // If "my group" is taken, "my group 0" is tried, then "my group 1", and so on until one is
    // free.
    for (int n = 0; nameTaken(name, 0); ++n) name = base + QStringLiteral(" %1").arg(n);
    _VELK_GROUP_RECORD g = groupRecord(0, name);
    const std::uint16_t code = BL_AddGroup(&g);
    // Code 17 is reported as a message naming the PC storage; any other non-zero code stops
    // without a message.
    if (code == 17) {
        ShowMessageBox(this, GetString(4077).arg(storageName(STORAGE_PC)), 2);
        return;
    }
    if (code != 0) return;
    // g is passed to the store by pointer, and the node takes whatever id g holds after that call.
    QTreeWidgetItem* added = addGroupNode(g);
    Node(pbclip::kPcRoot)->setExpanded(true);
    if (added) {
        TvPC->setCurrentItem(added);
        // The name editor is only opened on a visible window, so the user can name the new group
        // at once.
        if (isVisible()) TvPC->editItem(added, 0);
    }
}

void TFrmContacts::MIRenameGroupClick() {
    QTreeWidgetItem* node = currentNode();
    if (node && node->parent()) TvPC->editItem(node, 0);
}

// Every text change made here is wrapped in renaming_, as are the tree changes in the list code.
void TFrmContacts::GroupTextEdited(QTreeWidgetItem* node) {
    if (!node || !node->parent()) return;
    const std::int32_t id = node->data(0, Qt::UserRole).toInt();
    const QString old = storedName(id);
    const QString name = node->text(0).left(kNameChars);
    auto revert = [&] {
        renaming_ = true;
        node->setText(0, old);
        renaming_ = false;
    };
    // An empty name brings back the stored name with a message, and an unchanged name does
    // nothing.
    if (name.isEmpty()) {
        revert();
        ShowMessageBox(this, GetString(4079), 2);
        return;
    }
    if (name == old) return;
    if (nameTaken(name, id)) {
        revert();
        ShowMessageBox(this, GetString(4076), 2);
        return;
    }
    const _VELK_GROUP_RECORD g = groupRecord(id, name);
    // When the store refuses the rename, the node quietly shows the stored name again.
    if (BL_RenameGroup(&g) != 0) {
        revert();
        return;
    }
    renaming_ = true;
    node->setText(0, name);
    renaming_ = false;
    RefreshList();
}

void TFrmContacts::MIDeleteGroupClick() {
    QTreeWidgetItem* node = currentNode();
    if (!node) return;
    // Top-level nodes are storages, and deleting one is refused with a message.
    if (!node->parent()) {
        ShowMessageBox(this, GetString(4073), 2);
        return;
    }
    const std::int32_t id = node->data(0, Qt::UserRole).toInt();
    if (AskMessageBox(this, GetString(4072).arg(node->text(0)), 4) != 1) return;
    if (BL_DeleteGroup(id, STORAGE_PC) != 0) return;
    // The group's contacts are removed only after the group itself was deleted.
    BL_DeleteGroupContacts(id, STORAGE_PC);
    // The clipboard forgets the contacts that went with the group.
    std::erase_if(clip_.records, [id](const _VELK_CONTACT_RECORD& r) {
        return r.storage == STORAGE_PC && static_cast<std::int32_t>(r.groupId) == id;
    });
    // With no records left, the clipboard is cleared as a whole rather than kept with an empty
    // list.
    if (clip_.records.empty()) clip_.Clear();
    renaming_ = true;
    QTreeWidgetItem* root = node->parent();
    delete node;
    TvPC->setCurrentItem(root);
    renaming_ = false;
    // The deleted group may have been the shown node, so the PC root is shown instead.
    shownNode_ = pbclip::kPcRoot;
    RefreshList();
}
