// The phonebook in the main window: the toolbar button shows it on a ready
// card, and a long run keeps the program from being closed halfway.
#include <gtest/gtest.h>

#include <QTreeView>
#include <QTreeWidget>
#include <cstring>

#include "core/bl.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/frmcopytips.h"
#include "tests/ui/test_mainform_fixture.h"

namespace {

TEST_F(MainformTest, PhonebookButtonShowsTheBookAndARunHoldsOffClosing) {
    TMainform& f = Create();
    new TFrmCopyTips(&f);
    new TFmEditPB(&f);
    auto* book = new TFrmContacts(f.Mainpanel);
    Pump();
    ASSERT_EQ(f.GetDeviceState(), 12);
    EXPECT_TRUE(book->SimLoaded());

    for (const char* name : {"A", "B", "C"}) {
        _VELK_CONTACT_RECORD r{};
        r.storage = STORAGE_PC;
        std::strcpy(r.name, name);
        std::strcpy(r.numbers[SLOT_MOBILE].number, "123");
        const _VELK_CONTACT_RECORD* stored = nullptr;
        ASSERT_EQ(BL_AddContact(&r, &stored), 0);
    }
    f.PonebookButtonClick();
    EXPECT_FALSE(book->isHidden());
    EXPECT_EQ(f.GetMainTitle(), Text(1006));
    book->TvPC->setCurrentItem(book->Node(pbclip::kPcRoot));
    ASSERT_EQ(book->LvContacts->model()->rowCount(), 3);

    book->SelectAll(true);
    ASSERT_FALSE(f.Busy());
    bool busyDuringRun = false;
    // Runs inside the run, when the progress box lets messages through.
    QMetaObject::invokeMethod(&f, [&] { busyDuringRun = f.Busy(); }, Qt::QueuedConnection);
    book->MIDeleteContactClick();
    EXPECT_TRUE(busyDuringRun);
    EXPECT_FALSE(f.Busy());
    EXPECT_EQ(book->LvContacts->model()->rowCount(), 0);
}

}  // namespace
