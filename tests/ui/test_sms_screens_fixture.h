// The SMS screens on the running core and the simulated card: the main
// window brought through states 11 and 12 (service set up, stores loaded),
// the list and the reader, and helpers to fill the stores.
#pragma once

#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "core/base.h"
#include "core/settings_store.h"
#include "platform/timer.h"
#include "sms/domain/bl_sms.h"
#include "sms/frmsmslist.h"
#include "sms/frmsmsmain.h"
#include "sms/frmsmsread.h"
#include "sms/progressbox.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control_sms.h"

class SmsScreens : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        StartCore();
        velk_sim::Flush();
        TFrmSmsList::ForgetFirstSimSwitch();
        main_ = std::make_unique<TFrmSmsMain>(nullptr);
        list_ = std::make_unique<TFrmSmsList>(nullptr);
        read_ = std::make_unique<TFrmSmsRead>(nullptr);
        ASSERT_EQ(BL_base()->set->RefreshCapacities(), 0);
    }
    void TearDown() override {
        read_.reset();
        list_.reset();
        main_.reset();
        UiFixture::TearDown();
        velk_sim::ResetScenario();
    }
    // States 11 then 12 with their timers run: the stores are loaded.
    void Ready() {
        main_->DeviceStateChanged(11);
        main_->tmrSmsInitSet->Fire();
        main_->tmrLoadMeMsg->Fire();
        main_->DeviceStateChanged(12);
        main_->tmrLoadSimMsg->Fire();
        ASSERT_TRUE(main_->SimStoreLoaded());
    }
    static velk_sim::IncomingSms Sms(const std::string& text, const std::string& time, std::uint8_t status = 2) {
        velk_sim::IncomingSms m;
        m.text = text;
        m.status = status;
        // "YYYY-MM-DD hh:mm:ss" into the six words.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        m.time = {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo), static_cast<std::uint16_t>(d),
                  static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s)};
        return m;
    }
    // Stores messages and reads the store again, as a card would have them.
    void Fill(std::uint8_t storage, const std::vector<velk_sim::IncomingSms>& messages) {
        ASSERT_EQ(velk_sim::StoreSms(storage, messages), static_cast<int>(messages.size()));
        ASSERT_EQ(BL_LoadSms(storage), 0);
    }
    static void SetCapacity(std::uint8_t storage, std::uint32_t capacity) {
        _VELK_FIELD_SIZES f{};
        f.cbSize = sizeof f;
        f.storage = storage;
        ASSERT_EQ(Velk_GetFieldSizes(&f), 0);
        f.messageCapacity = capacity;
        velk_sim::SetFieldSizes(storage, f);
        ASSERT_EQ(BL_base()->set->RefreshCapacities(), 0);
    }
    int Rows() const { return list_->ListViewSms->model()->rowCount(); }
    // The text the view shows in a cell.
    QString Cell(int row, int column) const {
        const QAbstractItemModel* m = list_->ListViewSms->model();
        return m->data(m->index(row, column)).toString();
    }
    // Adds a row to the selection, as a ctrl-click does.
    void SelectRow(int row) {
        list_->ListViewSms->selectionModel()->select(list_->ListViewSms->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Row by row, so the selection holds one range per row.
    void SelectAll() {
        for (int i = 0; i < Rows(); ++i) SelectRow(i);
    }
    static TProgressBoxForm* ProgressBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TProgressBoxForm*>(w)) return b;
        return nullptr;
    }
    QString Summary(unsigned totalId, int total, int succeeded, int failed) const {
        return QStringLiteral("%1: %2, %3: %4, %5: %6")
            .arg(Text(totalId))
            .arg(total)
            .arg(Text(1))
            .arg(succeeded)
            .arg(Text(2))
            .arg(failed);
    }

    std::unique_ptr<TFrmSmsMain> main_;
    std::unique_ptr<TFrmSmsList> list_;
    std::unique_ptr<TFrmSmsRead> read_;
};
