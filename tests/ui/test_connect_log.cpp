// The connection log: the call-entry store behind it, its date rules, and the
// page with load, prune, totals, sorting, delete and clear.
#include <QLabel>
#include <QTreeWidget>
#include <cstring>

#include "calls/domain/bl_cr.h"
#include "connect/datalogform.h"
#include "connect/domain/datalog.h"
#include "core/base.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "widgets/imagebutton.h"

namespace {

// Exercises the call-entry store through its BL_ calls, the datalog helpers that turn a finished
// connection into an entry, and the TDataLogForm page that lists, totals and deletes those
// entries. entry() and at() build test records directly, skipping datalog::MakeEntry. The
// CallEntries fixture starts a simulated core before any store call, since without one every call
// answers 4001. DataLogPage then builds the form on a throwaway panel with Today fixed, so each
// test's cutoff is known. Rows are read back either through the first/next iteration or from the
// form's tree widget.
_VELK_CALL_ENTRY entry(std::uint8_t kind, const QDateTime& start, std::uint32_t duration, std::uint32_t sent = 0,
                       std::uint32_t received = 0, const char* user = "user") {
    // Value-initialised so every field not set below is zero.
    _VELK_CALL_ENTRY e{};
    e.firstWord = 174;
    // strcpy copies without a bound, so callers pass names shorter than the number field;
    // MakeEntry caps its copy at 127 characters.
    std::strcpy(e.number, user);
    e.duration = duration;
    e.secondValue = sent;
    e.thirdValue = received;
    e.listKind = kind;
    // The store refuses storage 1 (see the last save in the first store test), so helpers write 2.
    e.storage = 2;
    e.year = start.date().year();
    e.month = start.date().month();
    e.day = start.date().day();
    e.hour = start.time().hour();
    e.minute = start.time().minute();
    e.second = start.time().second();
    return e;
}

// Default hour 12 is why start cells read "12:00:00".
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0, 0)); }

TEST(CallEntryFacade, WithoutACoreEveryCallAnswers4001) {
    // No StartCore here, so the facade has no core behind it.
    ASSERT_EQ(BL_base(), nullptr);
    _VELK_CALL_ENTRY e{};
    EXPECT_EQ(BL_GetFirstCallEntry(4, &e), 4001);
    EXPECT_EQ(BL_GetNextCallEntry(&e), 4001);
    EXPECT_EQ(BL_SaveCallEntry(&e), 4001);
    EXPECT_EQ(BL_DeleteCallEntry(1, 2), 4001);
    EXPECT_EQ(BL_ClearCallEntries(4, 2), 4001);
}

class CallEntries : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Resetting the scenario before StartCore makes each test begin from the simulator's
        // default state rather than a previous test's entries.
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        StartCore();
    }
    std::vector<std::string> read(std::uint8_t kind) {
        std::vector<std::string> out;
        _VELK_CALL_ENTRY e{};
        // The first non-zero answer ends the walk. Next continues within the kind given to First,
        // which the listKind check confirms.
        for (auto r = BL_GetFirstCallEntry(kind, &e); r == 0; r = BL_GetNextCallEntry(&e)) {
            EXPECT_EQ(e.listKind, kind);
            out.push_back(e.number);
        }
        return out;
    }
    // Taken by value; the store writes the new index into this copy, which is returned for later
    // deletes.
    std::uint32_t save(_VELK_CALL_ENTRY e) {
        EXPECT_EQ(BL_SaveCallEntry(&e), 0);
        return e.index;
    }
};

TEST_F(CallEntries, ListsAreKeptApartReadInOrderDeletedAndCleared) {
    save(entry(4, at(2026, 1, 1), 10, 0, 0, "a"));
    save(entry(1, at(2026, 1, 1), 0, 0, 0, "missed"));
    const std::uint32_t b = save(entry(4, at(2026, 1, 2), 10, 0, 0, "b"));
    save(entry(4, at(2026, 1, 3), 10, 0, 0, "c"));
    EXPECT_EQ(read(4), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(BL_DeleteCallEntry(b, 2), 0);
    // A deleted index cannot be deleted again.
    EXPECT_NE(BL_DeleteCallEntry(b, 2), 0);   // already gone
    EXPECT_EQ(read(4), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(BL_ClearCallEntries(4, 2), 0);
    EXPECT_TRUE(read(4).empty());
    // Clearing list 4 leaves list 1 untouched.
    EXPECT_EQ(read(1), std::vector<std::string>{"missed"});
    // Kind 9 is refused.
    _VELK_CALL_ENTRY bad = entry(9, at(2026, 1, 1), 1);
    EXPECT_NE(BL_SaveCallEntry(&bad), 0);
    bad = entry(4, at(2026, 1, 1), 1);
    bad.storage = 1;
    EXPECT_NE(BL_SaveCallEntry(&bad), 0);
}

TEST_F(CallEntries, ACallListKeepsItsNewestFifty) {
    // Names "0".."54" are saved oldest first. Keeping the newest fifty drops "0".."4", so reading,
    // which runs oldest to newest, starts at "5".
    for (int i = 0; i < 55; ++i) save(entry(3, at(2026, 1, 1), 1, 0, 0, std::to_string(i).c_str()));
    const auto dialled = read(3);
    ASSERT_EQ(dialled.size(), 50u);
    EXPECT_EQ(dialled.front(), "5");
    EXPECT_EQ(dialled.back(), "54");
    std::uint32_t count = 0;
    ASSERT_EQ(Velk_GetCallEntryCount(3, 2, &count), 0);
    EXPECT_EQ(count, 50u);
}

// Same day number two months back, clamped to that month's last day. For example, 2024-04-30 goes
// to 2024-02-29 (leap year), 2100-04-29 goes to 2100-02-28 (not leap), and 2026-01-31 crosses the
// year to 2025-11-30.
TEST(DataLogRules, CutoffDayIsTwoMonthsBackWithinTheMonth) {
    struct Case {
        QDate today, cutoff;
    } cases[] = {
        {{2026, 12, 31}, {2026, 10, 31}}, {{2024, 4, 30}, {2024, 2, 29}}, {{2025, 4, 30}, {2025, 2, 28}},
        {{2026, 5, 31}, {2026, 3, 31}},   {{2026, 1, 31}, {2025, 11, 30}}, {{2100, 4, 29}, {2100, 2, 28}},
        {{2000, 4, 29}, {2000, 2, 29}},   {{2026, 8, 31}, {2026, 6, 30}},  {{2026, 2, 15}, {2025, 12, 15}},
    };
    for (const auto& c : cases) EXPECT_EQ(datalog::CutoffDay(c.today), c.cutoff) << c.today.toString().toStdString();
}

TEST(DataLogRules, AConnectionBecomesAnEntryStartingDurationBeforeItsEnd) {
    datalog::ConnectionRecord r;
    // The end is 00:01:30 and the duration is 120 s, so the start falls back across midnight to
    // 23:59:30 the day before.
    r.endTime = at(2026, 3, 2, 0).addSecs(90);   // 00:01:30
    r.duration = 120;
    r.userName = std::string(140, 'u');
    r.bytesSent = 7;
    r.bytesReceived = 9;
    _VELK_CALL_ENTRY e;
    ASSERT_TRUE(datalog::MakeEntry(r, &e));
    EXPECT_EQ(e.firstWord, 174u);
    EXPECT_EQ(std::strlen(e.number), 127u);
    EXPECT_EQ(datalog::TimeText(datalog::StartOf(e)), "2026-03-01  23:59:30");
    EXPECT_EQ(datalog::TimeText(datalog::EndOf(e)), "2026-03-02  00:01:30");
    EXPECT_EQ(e.listKind, 4);
    EXPECT_EQ(e.storage, 2);
    r.duration = 0;
    // A zero-length connection makes no entry.
    EXPECT_FALSE(datalog::MakeEntry(r, &e));
}

class DataLogPage : public CallEntries {
protected:
    void SetUp() override {
        CallEntries::SetUp();
        panel = new QWidget;
        log = new TDataLogForm(panel);
        log->Today = [] { return QDate(2026, 6, 15); };   // cutoff 2026-04-15
        log->FormShow();
    }
    void TearDown() override {
        // The form is the panel's child, so Qt deletes it with the panel.
        delete panel;
        CallEntries::TearDown();
    }
    int rows() const { return log->ListViewDataLog->topLevelItemCount(); }
    QString cell(int row, int col) const { return log->ListViewDataLog->topLevelItem(row)->text(col); }
    QWidget* panel = nullptr;
    TDataLogForm* log = nullptr;
};

TEST_F(DataLogPage, PruneDropsOldEntriesAndTheCutoffDayIsKeptButNotTotalled) {
    save(entry(4, at(2026, 4, 14), 3600, 10240, 20480, "old"));
    save(entry(4, at(2026, 4, 15), 3600, 10240, 20480, "cutoff"));
    save(entry(4, at(2026, 4, 16), 90, 1024, 2048, "new"));
    // Load alone does not prune, so the entry before the cutoff is still listed.
    log->Load();
    ASSERT_EQ(rows(), 3);
    log->Prune();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(0, 1), "cutoff");
    // Only "new" counts: 1024 + 2048 bytes = 3072 = 3.00 in units of 1024. The cutoff-day entry
    // stays listed but adds neither bytes nor its hour.
    EXPECT_EQ(log->TotleDataValue->text(), "3.00");
    EXPECT_EQ(log->TotalTime->text(), "0:01:30");
    EXPECT_EQ(cell(1, 2), "2026-04-16  12:00:00");
    EXPECT_EQ(cell(1, 3), "2026-04-16  12:01:30");
    EXPECT_EQ(cell(1, 4), "00:01:30");
    // Column 5 shows received bytes (2048 → 2.00) and column 6 sent bytes (1024 → 1.00).
    EXPECT_EQ(cell(1, 5), "2.00");
    EXPECT_EQ(cell(1, 6), "1.00");
}

TEST_F(DataLogPage, ColumnsHaveTheirWidthsAndGridLines) {
    const int widths[] = {0, 103, 118, 118, 80, 92, 92};
    for (int c = 1; c < 7; ++c) EXPECT_EQ(log->ListViewDataLog->columnWidth(c), widths[c]) << c;
    EXPECT_TRUE(log->ListViewDataLog->isColumnHidden(0));
    save(entry(4, at(2026, 6, 1), 90, 1024, 2048, "user"));
    log->Load();
    ASSERT_EQ(rows(), 1);
    // Unselected, so the row background is plain rather than highlight-coloured.
    log->ListViewDataLog->clearSelection();
    panel->resize(628, 319);
    panel->show();
    // Inside the row, the last pixel of each column is a grid line, darker
    // than the row's white background.
    QTreeWidget* list = log->ListViewDataLog;
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    const QImage shot = list->viewport()->grab().toImage();
    int x = 0;
    for (int c = 1; c < 4; ++c) {
        x += widths[c];
        // Compares the column's last pixel with one 3 px further left near the row top, so the
        // grid line is measured against the background.
        const QColor line = shot.pixelColor(x - 1, row.center().y());
        const QColor inside = shot.pixelColor(x - 4, row.top() + 1);
        EXPECT_LT(line.lightness(), inside.lightness()) << "after column " << c;
    }
    panel->hide();
}

TEST_F(DataLogPage, TotalsCountTwoDecimalsAndShowEveryHourDigit) {
    // Four entries of 25 h total 100 h. The hours neither wrap at 24 nor are padded.
    for (int i = 0; i < 4; ++i) save(entry(4, at(2026, 6, 1 + i), 25 * 3600, 4, 5));   // a few bytes each
    log->Load();
    // With only a few bytes per entry the data total shows the placeholder, the same text an empty
    // log shows.
    EXPECT_EQ(log->TotleDataValue->text(), "________");
    EXPECT_EQ(log->TotalTime->text(), "100:00:00");
    EXPECT_EQ(BL_ClearCallEntries(4, 2), 0);
    log->Load();
    EXPECT_EQ(log->TotleDataValue->text(), "________");
    EXPECT_EQ(log->TotalTime->text(), "________");
}

TEST_F(DataLogPage, TheFirstClickSortsDescendingAndEveryClickFlips) {
    save(entry(4, at(2026, 6, 1), 50, 0, 0, "b"));
    save(entry(4, at(2026, 6, 2), 7, 0, 0, "A"));
    save(entry(4, at(2026, 6, 3), 300, 0, 0, "c"));
    log->Load();
    EXPECT_EQ(cell(0, 1), "A");   // column 1 ascending, letter case ignored
    // A column's first click sorts descending.
    log->ColumnClick(4);
    EXPECT_EQ(log->SortDirection(), -1);
    EXPECT_EQ(cell(0, 4), "00:05:00");
    EXPECT_EQ(cell(2, 4), "00:00:07");
    // The direction flips on each click, even on another column, so this goes from -1 back to
    // ascending.
    log->ColumnClick(1);
    EXPECT_EQ(log->SortDirection(), 1);
    EXPECT_EQ(cell(0, 1), "A");
    EXPECT_EQ(cell(2, 1), "c");
    log->Load();   // a reload keeps the order chosen
    EXPECT_EQ(cell(2, 1), "c");
}

TEST_F(DataLogPage, DeleteAsksAndRemovesTheSelectedRowsAndClearAllEmptiesTheLog) {
    for (const char* u : {"x", "y", "z"}) save(entry(4, at(2026, 6, 1), 10, 0, 0, u));
    log->Load();
    // Delete stays disabled until a row is selected; Clear all needs only a non-empty list.
    EXPECT_FALSE(log->DeleteButton->isEnabled());
    EXPECT_TRUE(log->ClearAllButton->isEnabled());
    log->ListViewDataLog->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(log->DeleteButton->isEnabled());
    // Answer queues the dialog reply; 2 declines, so nothing is removed.
    Answer({2});
    log->DeleteButtonClick();
    EXPECT_EQ(rows(), 3);
    log->ListViewDataLog->topLevelItem(1)->setSelected(true);
    // Reply 1 confirms, removing "y" from both the view and the store.
    Answer({1});
    log->DeleteButtonClick();
    ASSERT_EQ(rows(), 2);
    EXPECT_TRUE(Shown(Text(6046)));
    EXPECT_EQ(read(4), (std::vector<std::string>{"x", "z"}));
    Answer({1});
    log->ClearAllButtonClick();
    EXPECT_TRUE(Shown(Text(6048)));
    EXPECT_EQ(rows(), 0);
    // Once the list is empty, both buttons turn off.
    EXPECT_FALSE(log->ClearAllButton->isEnabled());
    EXPECT_FALSE(log->DeleteButton->isEnabled());
}

TEST_F(DataLogPage, AppendStoresOnlyConnectionsOfASecondOrMore) {
    datalog::ConnectionRecord r;
    r.endTime = QDateTime(QDate(2026, 6, 10), QTime(8, 0));
    r.userName = "web";
    r.duration = 0;
    EXPECT_FALSE(log->Append(r));
    EXPECT_EQ(rows(), 0);
    r.duration = 1;
    // A one-second connection is stored and appears at once, with no Load.
    EXPECT_TRUE(log->Append(r));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, 1), "web");
}

}  // namespace
