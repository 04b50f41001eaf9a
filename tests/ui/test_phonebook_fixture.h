// The phonebook windows on the running core and the simulated card, with
// helpers to fill storages, pick tree nodes and check rows.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/bl.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/frmcopytips.h"
#include "phonebook/frmsel.h"
#include "phonebook/frmviewpb.h"
#include "platform/codepage.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"

class PhonebookWindow : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The code page is set before the core starts.
        codepage::SetName("CP936");
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        velk_sim::ClearFailures();
        StartCore();
        velk_sim::Flush();
        // The forms have no parent and are owned here. TearDown destroys them in reverse order of
        // creation, before the base fixture's teardown.
        tips_ = std::make_unique<TFrmCopyTips>(nullptr);
        edit_ = std::make_unique<TFmEditPB>(nullptr);
        book_ = std::make_unique<TFrmContacts>(nullptr);
        sel_ = std::make_unique<TFrmSel>(nullptr);
        view_ = std::make_unique<TFrmViewPB>(nullptr);
        // No test may fall through to a real file dialog.
        book_->AskFileName = [](bool, const QString&, const QString&) { return QString(); };
        // SetUp asserts that the SIM phonebook is loaded once device state 12 is reported.
        book_->DeviceStateChanged(12);
        ASSERT_TRUE(book_->SimLoaded());
    }
    void TearDown() override {
        // The chooser's responder is cleared, so one test's responder cannot reach the next test.
        TFrmSel::SetResponder({});
        view_.reset();
        sel_.reset();
        book_.reset();
        edit_.reset();
        tips_.reset();
        UiFixture::TearDown();
        velk_sim::ResetScenario();
    }

    static _VELK_CONTACT_RECORD Contact(std::uint8_t storage, const std::string& name,
                                        std::vector<std::string> numbers = {}, std::uint32_t group = 0) {
        // The record starts zeroed. Each copy stops one byte short of its field, so the zeroed
        // last byte ends every name and number. Longer strings are cut, and numbers beyond
        // VELK_NUMBER_SLOTS are dropped.
        _VELK_CONTACT_RECORD r{};
        r.storage = storage;
        r.groupId = group;
        std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
        for (std::size_t i = 0; i < numbers.size() && i < VELK_NUMBER_SLOTS; ++i)
            std::strncpy(r.numbers[i].number, numbers[i].c_str(), sizeof r.numbers[i].number - 1);
        return r;
    }
    static void Add(_VELK_CONTACT_RECORD r) {
        const _VELK_CONTACT_RECORD* stored = nullptr;
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_EQ(BL_AddContact(&r, &stored), 0);
    }
    static std::uint32_t Count(std::uint8_t storage) {
        std::uint32_t n = 0;
        // The result stays 0 if the count call fails.
        BL_GetContactCount(&n, storage);
        return n;
    }
    static std::vector<_VELK_CONTACT_RECORD> Stored(std::uint8_t storage) {
        std::vector<_VELK_CONTACT_RECORD> out;
        const _VELK_CONTACT_RECORD* r = nullptr;
        // The walk continues while the call returns 0 and hands back a record, and each record is
        // copied out.
        for (auto c = BL_GetFirstContactRef(&r, storage); c == 0 && r; c = BL_GetNextContactRef(&r, storage))
            out.push_back(*r);
        return out;
    }
    // Changes one storage's field sizes and lets the store see them.
    template <class F>
    void ChangeSizes(std::uint8_t storage, F change) {
        _VELK_FIELD_SIZES f{};
        f.cbSize = sizeof f;
        f.storage = storage;
        // cbSize must be set before the current sizes are read. The changed sizes go to the
        // simulator, and then the SIM phonebook is reloaded.
        ASSERT_EQ(Velk_GetFieldSizes(&f), 0);
        change(f);
        velk_sim::SetFieldSizes(storage, f);
        ASSERT_EQ(BL_LoadSIMPhonebook(), 0);
    }
    void Show(std::int32_t node) {
        QTreeWidgetItem* n = book_->Node(node);
        ASSERT_NE(n, nullptr) << node;
        book_->TvPC->setCurrentItem(n);
        // The tree's current item is set and SelectNode is then called directly, as a click would
        // do.
        book_->SelectNode(n);
    }
    int Rows() const { return book_->LvContacts->model()->rowCount(); }
    QString Cell(int row, int column) const { return book_->LvContacts->model()->index(row, column).data().toString(); }
    // Names are in column 1.
    QString RowName(int i) const { return Cell(i, 1); }
    QStringList Names() const {
        QStringList out;
        for (int i = 0; i < Rows(); ++i) out << RowName(i);
        return out;
    }
    // Checks the rows whose names are given (all rows when none), keeping
    // the rows already checked.
    void Check(const QStringList& names = {}) {
        // The rows already checked are merged with the matches, then sorted and deduplicated. For
        // example, checked {0, 2} plus matches {2, 3} gives [0, 2, 2, 3] and then [0, 2, 3].
        std::vector<int> rows = book_->CheckedRows();
        for (int i = 0; i < Rows(); ++i)
            if (names.isEmpty() || names.contains(RowName(i))) rows.push_back(i);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        book_->CheckRows(rows);
    }
    bool ShownId(unsigned id) const {
        // This is true when any box shown so far has exactly the text of id.
        for (const auto& b : boxes_)
            if (b.text == Text(id)) return true;
        return false;
    }

    std::unique_ptr<TFrmCopyTips> tips_;
    std::unique_ptr<TFmEditPB> edit_;
    std::unique_ptr<TFrmContacts> book_;
    std::unique_ptr<TFrmSel> sel_;
    std::unique_ptr<TFrmViewPB> view_;
};
