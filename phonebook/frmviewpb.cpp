/*
 * Builds a fixed, read-only contact card of caption and value labels from a table; ShowContact
 * fills the labels from one record and shows the window. show() is used rather than exec(), with
 * application modality, so the caller returns at once while other windows stay blocked. OK and the
 * close image both only hide the window, so the same instance is reused for the next contact.
 */
#include "phonebook/frmviewpb.h"

#include <QLabel>
#include <QRadioButton>

#include "app/windows.h"
#include "core/bl.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "widgets/imagebutton.h"

namespace {
constexpr int kWidth = 360;
constexpr int kHeight = 272;
}  // namespace

TFrmViewPB::TFrmViewPB(QWidget* owner) : TPbDialog(owner, "TFrmViewPB", kWidth, kHeight) {
    SetCaption(GetString(4090));
    // Each entry ties a member to fill, its object name and its caption string; the loop places
    // them 28 pixels apart, at y = 40, 68 and so on up to 180, leaving y = 208 for the storage
    // row.
    const struct {
        QLabel** value;
        const char* name;
        unsigned caption;
    } rows[] = {{&LbName, "LbName", 4091},   {&LbPhoneNum, "LbPhoneNum", 4092}, {&LbHomePhone, "LbHomePhone", 4093},
                {&LbTel1, "LbTel1", 4094},   {&LbEmail, "LbEmail", 4082},       {&LbGroup, "LbGroup", 4023}};
    int y = 40;
    for (const auto& r : rows) {
        auto* caption = new QLabel(GetString(r.caption), this);
        caption->setGeometry(24, y, 84, 24);
        caption->setStyleSheet(QStringLiteral("color: #6b7885;"));
        *r.value = pbui::Make<QLabel>(this, r.name, QRect(112, y, kWidth - 136, 24));
        (*r.value)->setStyleSheet(QStringLiteral("color: #154f82; font-weight: bold;"));
        (*r.value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        y += 28;
    }
    auto* storage = new QLabel(GetString(4095), this);
    storage->setGeometry(24, y, 84, 24);
    storage->setStyleSheet(QStringLiteral("color: #6b7885;"));
    RBPC = pbui::Make<QRadioButton>(this, "RBPC", QRect(112, y, 70, 24));
    RBSIM = pbui::Make<QRadioButton>(this, "RBSIM", QRect(186, y, 70, 24));
    RBPC->setText(GetString(4001));
    RBSIM->setText(GetString(4003));
    // The radio buttons only display where the contact lives; the user cannot change it.
    for (QRadioButton* b : {RBPC, RBSIM}) b->setEnabled(false);
    BtOK = new TImageButton(this, "BtOK");
    BtOK->setGeometry(kWidth - 112, kHeight - 44, 92, 30);
    BtOK->setText(GetString(6));
    connect(BtOK, &QAbstractButton::clicked, this, &QWidget::hide);
    connect(BtClose, &QAbstractButton::clicked, this, &QWidget::hide);
    setWindowModality(Qt::ApplicationModal);
    windows::Register("TFrmViewPB", this);
}

TFrmViewPB::~TFrmViewPB() { windows::Unregister("TFrmViewPB"); }

void TFrmViewPB::ShowContact(const _VELK_CONTACT_RECORD& r) {
    auto text = [](const char* f, std::size_t w) { return codepage::ToQString(f, w); };
    LbName->setText(text(r.name, sizeof r.name));
    LbPhoneNum->setText(text(r.numbers[SLOT_MOBILE].number, sizeof r.numbers[0].number));
    LbHomePhone->setText(text(r.numbers[SLOT_HOME].number, sizeof r.numbers[0].number));
    LbTel1->setText(text(r.numbers[SLOT_PHONE1].number, sizeof r.numbers[0].number));
    LbEmail->setText(text(r.email, sizeof r.email));
    // Zero-initialised, with the contact's storage passed into the group lookup; any nonzero
    // result leaves the group label empty.
    _VELK_GROUP_RECORD g{};
    g.storage = r.storage;
    LbGroup->setText(BL_GetGroupName(static_cast<std::int32_t>(r.groupId), &g) == 0 ? text(g.name, sizeof g.name) : QString());
    RBSIM->setChecked(r.storage == STORAGE_SIM);
    // Any storage other than the SIM, the ME included, shows as PC.
    RBPC->setChecked(r.storage != STORAGE_SIM);
    // Centres the card on the owner's top-level window by moving its own centre onto that window's
    // centre.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    show();
    raise();
}
