// The network page and the operator dialog on the simulated network: what a
// ready card reports, Apply with and without a band change, automatic mode
// during a manual choice, the search behind the wait window, rows that cannot
// be chosen, the access-technology mapping, the late answer of a choice, and
// the busy locking.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "core/allsettings.h"
#include "core/messages.h"
#include "services/manual_set.h"
#include "services/set_netform.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control_network.h"
#include "widgets/imagebutton.h"
#include "widgets/pendra.h"
#include "widgets/radiogroup.h"

namespace {

// Polls done while processing events in rounds of at most 5 ms, so results posted back from a
// worker are delivered. After 20 seconds it returns false, so an ASSERT_TRUE fails instead of the
// test hanging.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer limit(20000);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Counts recorded delays of one length, e.g. 4000 for the band wait and 5000 for the search.
int countOf(const std::vector<int>& v, int x) { return static_cast<int>(std::count(v.begin(), v.end(), x)); }

class NetworkPage : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The simulated card must start (0) and its pending notices must be delivered before any
        // page exists. The settings record is then reset to defaults so earlier tests leave
        // nothing behind.
        StartCore();
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Deliver();
        AllSettingsRecord() = AllSettings{};
        // The dialog is made first because the page keeps a pointer to it.
        manual_ = std::make_unique<TManual_Set>(nullptr);
        page_ = std::make_unique<TSet_netform>(nullptr, manual_.get());
        // Replaces the modal run with a counter that returns 0 at once, so opening the operator
        // dialog neither blocks nor shows anything.
        page_->ExecModal = [this](QDialog*) {
            ++dialogsOpened_;
            return 0;
        };
    }
    void TearDown() override {
        // The page goes first since it holds the dialog's pointer. The simulated scenario is reset
        // last so the next test starts from the default network.
        page_.reset();
        manual_.reset();
        UiFixture::TearDown();
        velk_sim::ResetScenario();
    }
    void Ready() {
        // State 12 is the ready state used throughout: 11 leaves the groups disabled and 12
        // enables them.
        page_->DeviceStateChanged(12);
        page_->show();
    }
    // A search as the dialog's showing starts it, waited for.
    void Search() {
        manual_->FormShow();
        ASSERT_TRUE(waitFor([this] { return manual_->ListLoaded() && !manual_->WorkerRunning(); }));
    }
    QTreeWidgetItem* Row(const char* numeric) const {
        // Column 2 holds the numeric code. A code listed for two technologies yields its first
        // row, and an absent code yields null.
        auto found = manual_->OperatorListView->findItems(QString::fromLatin1(numeric), Qt::MatchExactly, 2);
        return found.isEmpty() ? nullptr : found.first();
    }
    void Select(QTreeWidgetItem* row) {
        manual_->OperatorListView->setCurrentItem(row);
        row->setSelected(true);
    }
    // Chooses the row and waits for the answer (1129 with 2 or 3).
    void Choose(const char* numeric, const char* type) {
        // Matches on column 3 as well, because one numeric code can appear on both a 3G and a 2G
        // row.
        for (QTreeWidgetItem* r : manual_->OperatorListView->findItems(QString::fromLatin1(numeric), Qt::MatchExactly, 2))
            if (r->text(3) == QLatin1String(type)) Select(r);
        // The answer arrives later, so the wait is for a box beyond the count taken before Apply
        // and for the worker to stop.
        const auto before = boxes_.size();
        manual_->Apply_BtnClick();
        ASSERT_TRUE(waitFor([&] { return boxes_.size() > before && !manual_->WorkerRunning(); }));
    }

    std::unique_ptr<TManual_Set> manual_;
    std::unique_ptr<TSet_netform> page_;
    int dialogsOpened_ = 0;
};

TEST_F(NetworkPage, AccessTechnologyTextsGiveTheRowTypeAndTheChoiceValue) {
    struct Case {
        const char* tech;
        const char* type;
        std::uint32_t value;
    } cases[] = {{"2", "3G", 2}, {"3G", "3G", 2}, {"0", "2G", 0}, {"2G", "2G", 0}, {"7", "", 0}, {"", "", 0}, {"3g", "", 0}};
    for (const Case& c : cases) {
        EXPECT_STREQ(NetTypeOf(c.tech), c.type) << c.tech;
        EXPECT_EQ(AccessTechOf(QString::fromLatin1(NetTypeOf(c.tech))), c.value) << c.tech;
    }
}

TEST_F(NetworkPage, ReadyCardGivesWayModeAndBand) {
    struct Case {
        std::uint8_t code;
        int way, automatic;
    } cases[] = {{5, 0, 0}, {2, 0, 1}, {1, 0, 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(Velk_SetNetworkSelectMode(c.code), 0);
        page_->DeviceStateChanged(11);
        EXPECT_FALSE(page_->RadioGroup_NetOpt->isEnabled());
        page_->DeviceStateChanged(12);
        EXPECT_TRUE(page_->RadioGroup_NetOpt->isEnabled());
        EXPECT_EQ(page_->RadioGroup_NetOpt->ItemIndex(), c.way) << int(c.code);
        EXPECT_EQ(page_->RadioGroup_Auto->ItemIndex(), c.automatic) << int(c.code);
        EXPECT_EQ(page_->AppliedAuto(), c.automatic);
        EXPECT_EQ(AllSettingsRecord().autoNetMode, c.automatic);
    }
    ASSERT_EQ(Velk_SetNetworkSelectMode_Varenta(1), 0);
    // Band 1, plus a manual registration on 00102 with access technology 2 (the 3G value), so the
    // next ready state reads way 1 and band 1.
    _VELK_OPERATOR_CHOICE choice{1, 2, "00102", 2};
    ASSERT_EQ(Velk_SetOperator(&choice), 0);
    page_->DeviceStateChanged(11);
    page_->DeviceStateChanged(12);
    EXPECT_EQ(page_->RadioGroup_NetOpt->ItemIndex(), 1) << "mode 0 reads as manual";
    EXPECT_EQ(page_->AppliedWay(), 1);
    EXPECT_EQ(manual_->ManualFlag(), 1);
    EXPECT_EQ(AllSettingsRecord().netSelectWay, 1);
    EXPECT_EQ(page_->RadioGroup_BandSle->ItemIndex(), 1);
    EXPECT_EQ(page_->AppliedBand(), 1);
}

TEST_F(NetworkPage, ManualWithoutBandChangeOpensTheDialogAtOnce) {
    Ready();
    page_->RadioGroup_NetOpt->SetItemIndex(1);
    // Choosing manual hides the automatic group. With the band unchanged, Apply opens the dialog
    // with no 4000 ms wait and no message.
    EXPECT_FALSE(page_->RadioGroup_Auto->isVisible());
    EXPECT_TRUE(page_->ApplyButton->isEnabled());
    page_->ApplyButtonClick();
    EXPECT_EQ(dialogsOpened_, 1);
    EXPECT_EQ(countOf(delays_, 4000), 0) << "no band change, no band wait";
    EXPECT_EQ(AllSettingsRecord().netSelectWay, 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(NetworkPage, ManualWithABandChangeWaitsForTheBandOrStopsWhenItFails) {
    struct Case {
        bool fails;
        int dialogs;
        int appliedBand;
    } cases[] = {{false, 1, 1}, {true, 0, 0}};
    for (const Case& c : cases) {
        // Both cases run on the same page, so each resets the card's band to 0 and clears the
        // counters before Apply.
        ASSERT_EQ(Velk_SetNetworkSelectMode_Varenta(0), 0);
        Ready();
        dialogsOpened_ = 0;
        delays_.clear();
        boxes_.clear();
        // FailNext refuses only the next band call. On failure no dialog opens, the band group
        // falls back to 0 and Apply is disabled.
        if (c.fails) velk_sim::FailNext("Velk_SetNetworkSelectMode_Varenta", VELK_E_FAILED);
        page_->RadioGroup_NetOpt->SetItemIndex(1);
        page_->RadioGroup_BandSle->SetItemIndex(1);
        page_->ApplyButtonClick();
        EXPECT_EQ(countOf(delays_, 4000), 1) << "the band wait is taken in any case";
        EXPECT_EQ(dialogsOpened_, c.dialogs);
        EXPECT_EQ(page_->AppliedBand(), c.appliedBand);
        EXPECT_EQ(velk_sim::GetNetwork().band, c.appliedBand);
        EXPECT_EQ(Shown(Text(3101)), c.fails);
        if (c.fails) {
            EXPECT_EQ(page_->RadioGroup_BandSle->ItemIndex(), 0) << "the applied band is shown again";
            EXPECT_FALSE(page_->ApplyButton->isEnabled());
        }
    }
}

TEST_F(NetworkPage, AutomaticDuringAManualChoiceIsSentEvenWithTheSameMode) {
    Ready();
    page_->RadioGroup_NetOpt->SetItemIndex(1);
    page_->ApplyButtonClick();
    ASSERT_EQ(dialogsOpened_, 1);
    Search();
    Choose("00102", "3G");
    ASSERT_TRUE(Shown(Text(3013)));
    ASSERT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_MANUAL);
    ASSERT_EQ(manual_->ManualFlag(), 1);
    page_->RadioGroup_NetOpt->SetItemIndex(0);
    page_->RadioGroup_Auto->SetItemIndex(0);
    // The automatic index 0 equals the applied one, yet Apply is enabled because ManualFlag is 1.
    // The mode is then sent, and the card returns to 00101.
    EXPECT_TRUE(page_->ApplyButton->isEnabled()) << "the manual choice is to be undone";
    page_->ApplyButtonClick();
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_AUTO);
    EXPECT_EQ(velk_sim::GetNetwork().current, "00101") << "back on the home network";
    EXPECT_EQ(manual_->ManualFlag(), 0);
    EXPECT_EQ(page_->AppliedWay(), 0);
    EXPECT_EQ(page_->AppliedAuto(), 0);
    EXPECT_TRUE(Shown(Text(3033)));
}

TEST_F(NetworkPage, AutomaticWithNothingChangedSendsNothingAndStillConfirms) {
    Ready();
    // A call would meet this failure and show 3101.
    velk_sim::FailNext("Velk_SetNetworkSelectMode", VELK_E_FAILED);
    page_->ApplyButtonClick();
    EXPECT_TRUE(Shown(Text(3033)));
    EXPECT_FALSE(Shown(Text(3101)));
    // Disarms the failure that no call consumed.
    velk_sim::ClearFailures();
}

TEST_F(NetworkPage, ARefusedModePutsTheAppliedChoicesBack) {
    Ready();
    // A refused mode puts the group and the settings record back to the applied 0 and leaves the
    // card automatic. FailNext covers only one call, so the same choice sent again is taken.
    velk_sim::FailNext("Velk_SetNetworkSelectMode", VELK_E_FAILED);
    page_->RadioGroup_Auto->SetItemIndex(2);
    page_->ApplyButtonClick();
    EXPECT_TRUE(Shown(Text(3101)));
    EXPECT_EQ(page_->RadioGroup_Auto->ItemIndex(), 0);
    EXPECT_EQ(AllSettingsRecord().autoNetMode, 0);
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_AUTO);
    // Sent again, the mode is taken: 2G only puts the card on the home network's GSM.
    page_->RadioGroup_Auto->SetItemIndex(2);
    page_->ApplyButtonClick();
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_AUTO_2G);
    EXPECT_EQ(velk_sim::GetNetwork().currentTech, "0");
    EXPECT_EQ(AllSettingsRecord().autoNetMode, 2);
}

TEST_F(NetworkPage, TheSearchRunsBehindTheWaitWindowAndFillsTheList) {
    Ready();
    // Read first, so the check counts only this search's showing.
    const int shown = pendra::TimesShown();
    Search();
    EXPECT_EQ(pendra::TimesShown(), shown + 1);
    EXPECT_EQ(pendra::StatusWindow(), nullptr) << "closed after the search";
    // One 5000 ms wait is taken for the search, which leaves the card in search mode.
    EXPECT_EQ(countOf(delays_, 5000), 1);
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_SEARCH);
    // Band 0 hears six rows: home and Northwind on both technologies, Bluefield, Redline, Coastal.
    ASSERT_EQ(manual_->OperatorListView->topLevelItemCount(), 7);
    // Row 3 is not checked; the others give state, name, numeric code and type in columns 0 to 3.
    struct Row {
        int index;
        const char *state, *name, *numeric, *type;
    } rows[] = {{0, "Current", "Linkora", "00101", "3G"},   {1, "Available", "Linkora", "00101", "2G"},
                {2, "Available", "Northwind", "00102", "3G"}, {4, "Available", "Bluefield", "00103", "2G"},
                {5, "Forbidden", "Redline", "00104", "3G"},   {6, "Unknown", "Coastal", "00105", "2G"}};
    for (const Row& r : rows) {
        QTreeWidgetItem* item = manual_->OperatorListView->topLevelItem(r.index);
        EXPECT_EQ(item->text(0), QString::fromLatin1(r.state));
        EXPECT_EQ(item->text(1), QString::fromLatin1(r.name));
        EXPECT_EQ(item->text(2), QString::fromLatin1(r.numeric));
        EXPECT_EQ(item->text(3), QString::fromLatin1(r.type));
    }
    EXPECT_TRUE(manual_->Refresh_Btn->isEnabled());
    EXPECT_TRUE(manual_->OperatorListView->isEnabled());
    EXPECT_FALSE(manual_->Apply_Btn->isEnabled()) << "nothing selected yet";
}

TEST_F(NetworkPage, MoreRowsThanTheBufferHoldsAreCutAtOneHundred) {
    // Counts on both sides of 100: 99 and 100 stay whole, while 101 and 140 keep 100 rows. The
    // first row is still 10000, so the cut drops the end of the list.
    for (int n : {99, 100, 101, 140}) {
        std::vector<velk_sim::SimOperator> many;
        for (int i = 0; i < n; ++i)
            many.push_back({std::to_string(10000 + i), "Op", "Op", velk_sim::OperatorKind::Partner, {"0"}, 3});
        velk_sim::SetOperators(many);
        Ready();
        Search();
        EXPECT_EQ(manual_->OperatorListView->topLevelItemCount(), std::min(n, 100)) << n;
        EXPECT_EQ(manual_->OperatorListView->topLevelItem(0)->text(2), QStringLiteral("10000"));
    }
}

TEST_F(NetworkPage, UnknownForbiddenAndMissingRowsCannotBeChosen) {
    Ready();
    Search();
    struct Case {
        const char* numeric;
        unsigned text;
    } cases[] = {{"00104", 3015}, {"00105", 3016}, {nullptr, 3153}};
    for (const Case& c : cases) {
        boxes_.clear();
        manual_->OperatorListView->clearSelection();
        if (c.numeric) Select(Row(c.numeric));
        manual_->Apply_BtnClick();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(c.text));
        EXPECT_EQ(boxes_[0].kind, 2);
        // No worker starts, yet SelectPressed is set, and the card stays in search mode
        // throughout.
        EXPECT_FALSE(manual_->WorkerRunning()) << "nothing is sent";
        EXPECT_TRUE(manual_->SelectPressed());
    }
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_SEARCH);
}

TEST_F(NetworkPage, AChoiceClosesTheDialogAndItsAnswerComesLater) {
    Ready();
    Search();
    Choose("00103", "2G");
    const _VELK_OPERATOR_CHOICE& sent = manual_->LastChoice();
    // The sent choice is mode 1, format 2 and access technology 0, the value of the row's 2G type.
    EXPECT_EQ(std::uint32_t{sent.mode}, 1u);
    EXPECT_EQ(std::uint32_t{sent.format}, 2u);
    EXPECT_STREQ(sent.numeric, "00103");
    EXPECT_EQ(std::uint32_t{sent.accessTech}, 0u);
    EXPECT_EQ(manual_->result(), QDialog::Accepted);
    EXPECT_EQ(boxes_.back().text, Text(3013));
    EXPECT_EQ(page_->AppliedWay(), 1);
    // After a manual choice, AppliedAuto holds -1 instead of an automatic index.
    EXPECT_EQ(page_->AppliedAuto(), -1);
    EXPECT_EQ(manual_->ManualFlag(), 1);
    const auto net = velk_sim::GetNetwork();
    EXPECT_EQ(net.current, "00103");
    EXPECT_TRUE(net.registered);

    // Refused by the network: 3014, the manual choice not in effect.
    Search();
    // FailNext refuses just this one SetOperator call.
    velk_sim::FailNext("Velk_SetOperator", VELK_E_FAILED);
    Choose("00102", "3G");
    EXPECT_EQ(boxes_.back().text, Text(3014));
    EXPECT_EQ(boxes_.back().kind, 2);
    EXPECT_EQ(manual_->ManualFlag(), 0);
}

TEST_F(NetworkPage, LeavingTheDialogWithoutAChoiceRestoresAutomaticMode) {
    Ready();
    // Automatic index 1 is chosen but not applied. Cancelling after the search sets the card to
    // automatic, brings both groups and AppliedAuto back to 0, and disables Apply.
    page_->RadioGroup_Auto->SetItemIndex(1);
    Search();
    manual_->Cancel_BtnClick();
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_AUTO);
    EXPECT_EQ(page_->RadioGroup_NetOpt->ItemIndex(), 0);
    EXPECT_EQ(page_->RadioGroup_Auto->ItemIndex(), 0);
    EXPECT_EQ(page_->AppliedAuto(), 0);
    EXPECT_FALSE(page_->ApplyButton->isEnabled());
    // Cancel still ends the dialog as Accepted.
    EXPECT_EQ(manual_->result(), QDialog::Accepted);
}

TEST_F(NetworkPage, EscapeIsRefusedUntilASearchHasFinished) {
    Ready();
    velk_sim::FailNext("Velk_SetNetworkSelectMode", VELK_E_FAILED);
    manual_->FormShow();  // the search cannot start
    EXPECT_TRUE(Shown(Text(3101)));
    manual_->show();
    // Reject is ignored while no search has finished. Once a search has finished, it closes the
    // dialog, sets the card to automatic with way 0, and clears ListLoaded.
    manual_->reject();
    EXPECT_TRUE(manual_->isVisible()) << "no search has finished";
    Search();
    manual_->reject();
    EXPECT_FALSE(manual_->isVisible());
    EXPECT_EQ(velk_sim::GetNetwork().selectMode, VELK_SELECT_AUTO);
    EXPECT_EQ(AllSettingsRecord().netSelectWay, 0);
    EXPECT_FALSE(manual_->ListLoaded());
}

TEST_F(NetworkPage, BusyNotificationsLockTheChoicesUntilEverythingIsFree) {
    Ready();
    struct Step {
        UINT msg;
        WPARAM busy;
        bool groupsEnabled;
    } steps[] = {{UM_CALL_STATE, 5, false}, {UM_DATA_STATE, 3, false}, {UM_CALL_STATE, 0, false},
                 {UM_USSD_BUSY, 1, false},  {UM_DATA_STATE, 0, false}, {UM_USSD_BUSY, 0, true}};
    for (const Step& s : steps) {
        page_->WndProc(s.msg, s.busy, 0);
        EXPECT_EQ(page_->RadioGroup_NetOpt->isEnabled(), s.groupsEnabled) << s.msg << " " << s.busy;
        EXPECT_EQ(page_->RadioGroup_BandSle->isEnabled(), s.groupsEnabled);
    }
    page_->WndProc(UM_DATA_STATE, 1, 0);
    EXPECT_TRUE(page_->property("DataBusy").toBool());
    // State 7 is not ready, so freeing data afterwards leaves the automatic group disabled.
    // DataBusy follows the last data notice.
    page_->DeviceStateChanged(7);
    page_->WndProc(UM_DATA_STATE, 0, 0);
    EXPECT_FALSE(page_->RadioGroup_Auto->isEnabled()) << "free, but the card is not ready";
    EXPECT_FALSE(page_->property("DataBusy").toBool());
}

}  // namespace
