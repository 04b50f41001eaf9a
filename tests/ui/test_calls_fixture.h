// The call window on the running core and the simulated card's network: a
// stand-in main window that hands the library's call messages on (and frees
// the caller text as the main window does), the chooser answered from a
// queue, the clock under the test's control.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <memory>
#include <string>
#include <vector>

#include "calls/call_managerform.h"
#include "calls/callhangupmsg.h"
#include "calls/domain/bl_cr.h"
#include "core/base.h"
#include "core/messages.h"
#include "core/payloads.h"
#include "platform/timer.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_voice.h"
#include "widgets/imagebutton.h"

// Hands the library's messages to the call window as the main window does.
class CallRelay : public MessageTarget {
public:
    TCall_managerform* form = nullptr;
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_CALL_INCOMING) {
            std::unique_ptr<char[]> caller(reinterpret_cast<char*>(l));
            if (form) form->WndProc(msg, 0, reinterpret_cast<LPARAM>(caller ? caller.get() : ""));
            return 0;
        }
        // The status line's payloads are the main window's to free.
        if (msg == UM_NET_TYPE) delete[] reinterpret_cast<char*>(l);
        if (msg == UM_OPERATOR_INFO) delete reinterpret_cast<OperatorRecord*>(l);
        if (form && msg >= UM_CALL_RELEASED && msg <= UM_CALL_DIAL_RESULT) form->WndProc(msg, w, l);
        return 0;
    }
};

struct RecordRow {
    std::string number;
    std::uint32_t duration;
    int hour, minute, second;
};

class CallWindow : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        StartCore();
        BL_RegisterWindow(relay_.Handle(), 0);
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Pump();
        form_ = std::make_unique<TCall_managerform>(nullptr);
        relay_.form = form_.get();
        form_->Now = [this] { return now_; };
        form_->Ticks = [this] { return ticks_; };
        form_->RunChooser = [this](TCallHangupMsgDfm& c) {
            chooserOptions_.push_back(c.Options());
            chooserHeights_.push_back(c.height());
            if (choices_.empty()) return -1;
            const int i = choices_.front();
            choices_.erase(choices_.begin());
            if (onChooser_) onChooser_();
            return i;
        };
        form_->DeviceStateChanged(12);
    }
    void TearDown() override {
        relay_.form = nullptr;
        form_.reset();
        BL_RegisterWindow(nullptr, 1);
        UiFixture::TearDown();
    }
    void Pump(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            velk_sim::Flush();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Waits for the tone thread, then lets its updates arrive.
    void FinishTones() {
        for (int i = 0; i < 5; ++i) {
            if (SendSpecialDTMF* t = form_->DtmfThread()) t->wait(5000);
            Pump();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    calls::CallState State() const { return form_->State(); }
    void Ring(const char* number) {
        ASSERT_TRUE(velk_sim::Ring(number));
        Pump();
    }
    void DialConnected(const char* number) {
        form_->Dial(QString::fromLatin1(number));
        Pump();
    }
    std::vector<RecordRow> Records(std::uint8_t kind) {
        std::vector<RecordRow> out;
        _VELK_CALL_ENTRY e{};
        for (auto r = BL_GetFirstCallEntry(kind, &e); r == 0; r = BL_GetNextCallEntry(&e))
            out.push_back({e.number, e.duration, e.hour, e.minute, e.second});
        return out;
    }
    std::vector<std::string> Numbers(std::uint8_t kind) {
        std::vector<std::string> out;
        for (const RecordRow& r : Records(kind)) out.push_back(r.number);
        return out;
    }
    // A copy of a slot: its packed fields cannot be bound by reference.
    calls::CallSlot Slot(int index) const { return form_->Table().slot(index); }
    int Boxes(unsigned id) const {
        int n = 0;
        for (const auto& b : boxes_) n += b.text == Text(id) ? 1 : 0;
        return n;
    }

    CallRelay relay_;
    std::unique_ptr<TCall_managerform> form_;
    QDateTime now_{QDate(2026, 3, 14), QTime(10, 0, 0)};
    qint64 ticks_ = 0;
    std::vector<int> choices_;
    std::function<void()> onChooser_;
    std::vector<QStringList> chooserOptions_;
    std::vector<int> chooserHeights_;
};

using CS = calls::CallState;
