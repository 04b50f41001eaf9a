// Window messages between threads: a payload whose message is never handled
// is freed once, a message sent from a worker waits for its answer, and a
// receiver that goes while a worker sends to it never leaves the worker
// waiting or touching freed memory. Also the language table made on first
// use from many threads at once.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/messages.h"
#include "core/payloads.h"
#include "core/strings.h"
#include "platform/winmsg.h"
#include "sms/domain/sms_record.h"
#include "tests/fixture/core_fixture.h"

namespace {

constexpr UINT kCounted = 40001;  // a message number of this test only
std::atomic<int> g_unhandledFrees{0};

void countedFree(WPARAM w, LPARAM) {
    delete reinterpret_cast<int*>(w);
    ++g_unhandledFrees;
}

// Takes each kCounted payload it handles, as a receiver must.
class Receiver : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM) override {
        if (msg == kCounted) {
            std::unique_ptr<int> p(reinterpret_cast<int*>(w));
            ++handled;
            return *p;
        }
        if (msg == kAnswer) return 42;
        return 0;
    }
    static constexpr UINT kAnswer = 40002;
    int handled = 0;
};

class PayloadFrees : public ::testing::Test {
protected:
    void SetUp() override {
        SetPayloadFree(kCounted, countedFree);
        g_unhandledFrees = 0;
    }
    void TearDown() override { SetPayloadFree(kCounted, nullptr); }
};

TEST_F(PayloadFrees, OnlyAMessageNeverHandledIsFreedByThePoster) {
    auto target = std::make_unique<Receiver>();
    ASSERT_TRUE(PostMessage(target->Handle(), kCounted, reinterpret_cast<WPARAM>(new int(1)), 0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target->handled, 1);
    EXPECT_EQ(g_unhandledFrees, 0) << "a handled payload is the receiver's";

    ASSERT_TRUE(PostMessage(target->Handle(), kCounted, reinterpret_cast<WPARAM>(new int(2)), 0));
    ASSERT_TRUE(PostMessage(target->Handle(), kCounted, reinterpret_cast<WPARAM>(new int(3)), 0));
    target.reset();  // the two still queued go with their receiver
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(g_unhandledFrees, 2);
}

TEST_F(PayloadFrees, TheCorePayloadsQueuedForAGoneWindowDoNotLeak) {
    // The leak check at exit sees any of these left behind.
    payloads::RegisterUnhandledFrees();
    auto window = std::make_unique<MessageTarget>();
    const HWND h = window->Handle();
    EXPECT_TRUE(PostMessage(h, UM_SMS_NEW, reinterpret_cast<WPARAM>(new SmsRecord{}), 0));
    EXPECT_TRUE(PostMessage(h, UM_SMS_REPORT, reinterpret_cast<WPARAM>(payloads::MakeReport(0, "1", "t")), 0));
    EXPECT_TRUE(PostMessage(h, UM_SMS_CLASS0, reinterpret_cast<WPARAM>(payloads::MakeClass0("1", "x")), 0));
    EXPECT_TRUE(PostMessage(h, UM_CALL_INCOMING, 0, reinterpret_cast<LPARAM>(payloads::CopyString("1"))));
    EXPECT_TRUE(PostMessage(h, UM_CALL_INCOMING, 0, 0));  // no caller text: nothing to free
    EXPECT_TRUE(PostMessage(h, UM_NET_TYPE, 0, reinterpret_cast<LPARAM>(payloads::CopyString("HSDPA"))));
    EXPECT_TRUE(PostMessage(h, UM_OPERATOR_INFO, 0, reinterpret_cast<LPARAM>(new OperatorRecord{})));
    window.reset();
    EXPECT_FALSE(PostMessage(h, UM_SMS_NEW, 0, 0)) << "a gone window takes nothing";
}

TEST(SendMessageTest, FromAWorkerItWaitsForTheAnswer) {
    Receiver target;
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = SendMessage(target.Handle(), Receiver::kAnswer, 0, 0); });
    while (answer.load() == -1) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(SendMessage(target.Handle(), Receiver::kAnswer, 0, 0), 42) << "on its own thread at once";
}

TEST(SendMessageTest, AReceiverGoneWhileAWorkerSendsAnswers0) {
    // The receiver is destroyed, without handling anything, while the worker
    // is about to send or already waits: either way the worker gets 0 and
    // goes on, and nothing touches the receiver after it went.
    for (int round = 0; round < 20; ++round) {
        auto target = std::make_unique<Receiver>();
        const HWND h = target->Handle();
        std::atomic<bool> started{false};
        std::atomic<LRESULT> answer{-1};
        std::thread worker([&] {
            started = true;
            answer = SendMessage(h, Receiver::kAnswer, 0, 0);
        });
        while (!started) std::this_thread::yield();
        target.reset();
        worker.join();
        EXPECT_EQ(answer.load(), 0);
        EXPECT_EQ(SendMessage(h, Receiver::kAnswer, 0, 0), 0);
    }
}

class LanguageTable : public CoreFixture {};

TEST_F(LanguageTable, FirstUseFromManyThreadsMakesOneTable) {
    ResetStringManager();
    const QString expected = [] {
        TResStringManager m;
        return m.GetString(1001);
    }();
    ASSERT_FALSE(expected.isEmpty());
    ResetStringManager();
    std::vector<std::thread> threads;
    std::vector<const TResStringManager*> seen(8, nullptr);
    std::vector<QString> texts(8);
    std::atomic<bool> go{false};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            texts[i] = GetString(1001);
            seen[i] = &StringManager();
        });
    go = true;
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(texts[i], expected);
        EXPECT_EQ(seen[i], seen[0]);
    }
}

}  // namespace
