// The main window's part in messages: new messages and the indication with
// its notice window, the notice window of both kinds, delivery reports and
// class-0 messages shown one box after another.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <cstring>

#include "core/payloads.h"
#include "core/settings_store.h"
#include "sms/domain/sms_record.h"
#include "sms/newmsgform.h"
#include "sms/smsnotices.h"
#include "tests/ui/test_mainform_fixture.h"
#include "velkdev/sim/control_sms.h"
#include "widgets/imagebutton.h"

namespace {

// Tests, on the main-window fixture, how incoming messages reach the user: the new-message
// indication and its notice window, the notice window built directly as a call notice,
// delivery-report text and boxes, and class-0 messages shown one box at a time. Record builds an
// inbox record on the heap with its size field filled, and each is passed to the window by pointer
// through UM_SMS_NEW; the window keeps the latest one, read back by KeptNewSms. Notice reads the
// notice window from the status area and returns null when none is open.
class SmsArrival : public MainformTest {
protected:
    SmsRecord* Record(const char* number) {
        auto* r = new SmsRecord{};
        r->size = sizeof *r;
        std::strcpy(r->number, number);
        r->folder = FOLDER_INBOX;
        r->storage = STORAGE_PC;
        return r;
    }
    TNewMsgForm* Notice() { return qobject_cast<TNewMsgForm*>(form_->Status()->SmsNotice()); }
};

// With the window active, the new-message image shows and its timer runs, but no notice window is
// created.
TEST_F(SmsArrival, ANewMessageWhileTheWindowIsActiveOpensNoNotice) {
    TMainform& f = Start();
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    Pump();
    ASSERT_TRUE(f.isActiveWindow());
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(Record("+8613900000001")));
    EXPECT_TRUE(f.Status()->ImImage_NewSms->isVisibleTo(&f));
    EXPECT_TRUE(f.Status()->Timer_NewSms->Enabled());
    EXPECT_EQ(f.Status()->SmsNotice(), nullptr);
}

// While hidden, the first message opens a kind-1 notice that closes after 15 s, and later messages
// reuse it.
TEST_F(SmsArrival, ANewMessageWhileHiddenOpensOneNoticeThatTheSecondOnlyKeeps) {
    TMainform& f = Start();
    f.hide();
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(Record("+8613900000001")));
    TNewMsgForm* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->NoticeKind(), 1);
    EXPECT_EQ(notice->Label_Number->text(), QStringLiteral("+8613900000001"));
    EXPECT_EQ(notice->Label_MsgTitle->text(), Text(1012));
    EXPECT_EQ(notice->Label_Caption->text(), Text(1064));
    EXPECT_FALSE(notice->SMS_IMbutton->isHidden());
    EXPECT_TRUE(notice->Call_IMbutton->isHidden());
    EXPECT_EQ(notice->Timer_Close->Interval(), 15000);
    EXPECT_TRUE(notice->Timer_Close->Enabled());
    // The notice has a fixed 179 by 113 size and sits at the screen's right edge, 60 pixels above
    // the bottom: on a 1920 by 1080 screen that puts it at (1741, 907).
    EXPECT_EQ(notice->size(), QSize(179, 113));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(notice->pos(), QPoint(screen.width() - 179, screen.height() - 113 - 60));

    auto* second = Record("+8613900000002");
    // The second message changes only the kept record; the open notice is left as it is.
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(second));
    EXPECT_EQ(Notice(), notice) << "no second notice window";
    EXPECT_EQ(f.KeptNewSms(), second);

    // The time-out closes the notice and the main window forgets it.
    notice->Timer_Close->Fire();
    Pump();
    EXPECT_EQ(f.Status()->SmsNotice(), nullptr);
    EXPECT_EQ(f.KeptNewSms(), second) << "the indication stays until cleared";
}

// The notice's SMS button restores the main window, drops the kept record, stops the indication
// timer and closes the notice, all in one click.
TEST_F(SmsArrival, TheNoticesSmsButtonShowsTheWindowAndClearsTheIndication) {
    TMainform& f = Start();
    f.hide();
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(Record("+8613900000001")));
    ASSERT_NE(Notice(), nullptr);
    Notice()->SMS_IMbutton->click();
    Pump();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Mainpanel->isVisibleTo(&f));
    EXPECT_EQ(f.KeptNewSms(), nullptr);
    EXPECT_FALSE(f.Status()->Timer_NewSms->Enabled());
    EXPECT_EQ(f.Status()->SmsNotice(), nullptr);
}

// Each case builds a kind-2 notice directly and resets the call counters, so each button must move
// exactly one of them.
TEST_F(SmsArrival, TheCallNoticeAnswersAndRejectsThroughTheCallWindow) {
    Start();
    struct Case {
        const char* button;
        int answered, rejected;
    } cases[] = {{"Call_IMbutton", 1, 0}, {"Reject_IMbutton", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        call_.answered = call_.rejected = 0;
        TNewMsgForm notice(2, QStringLiteral("10086"));
        // Kind 2 uses a 60 s close timer where kind 1 uses 15 s, and it hides the SMS button.
        EXPECT_EQ(notice.Label_MsgTitle->text(), Text(1013));
        EXPECT_EQ(notice.Timer_Close->Interval(), 60000);
        EXPECT_TRUE(notice.SMS_IMbutton->isHidden());
        notice.SetNumber(QStringLiteral("10010"));
        EXPECT_EQ(notice.Label_Number->text(), QStringLiteral("10010"));
        notice.show();
        notice.findChild<TImageButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_FALSE(notice.isVisible());
        EXPECT_EQ(call_.answered, c.answered);
        EXPECT_EQ(call_.rejected, c.rejected);
    }
}

// The responder runs while each box is shown: it counts boxes open at once and, during the first
// box only, sends the second message, so the window must queue that message rather than open a
// second box inside the first.
TEST_F(SmsArrival, TwoClass0MessagesShowTwoBoxesOneAfterTheOther) {
    TMainform& f = Start();
    int open = 0, most = 0;
    bool injected = false;
    messagebox::SetResponder([&](const messagebox::Shown& s) {
        boxes_.push_back(s);
        most = std::max(most, ++open);
        if (!injected) {
            // The second arrives while the first box is up.
            injected = true;
            SendMessage(f.Handle(), UM_SMS_CLASS0, reinterpret_cast<WPARAM>(payloads::MakeClass0("10010", "second")), 0);
        }
        --open;
        return 1;
    });
    Post(UM_SMS_CLASS0, reinterpret_cast<WPARAM>(payloads::MakeClass0("10086", "first")));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(most, 1) << "never two boxes at once";
    // Box text is the number, a colon and CRLF, then the body and CRLF.
    EXPECT_EQ(boxes_[0].text, QStringLiteral("10086:\r\nfirst\r\n"));
    EXPECT_EQ(boxes_[1].text, QStringLiteral("10010:\r\nsecond\r\n"));
    EXPECT_EQ(boxes_[0].mode, QStringLiteral("MSG_BUTTON_SINGLE"));
    EXPECT_EQ(boxes_[0].kind, 1);
    // After both boxes the queue is empty, so the third message opens a box at once.
    EXPECT_EQ(f.Class0Queued(), 0u);
    // Drained: the next one shows again.
    Post(UM_SMS_CLASS0, reinterpret_cast<WPARAM>(payloads::MakeClass0("10000", "third")));
    EXPECT_EQ(boxes_.size(), 3u);
}

// A flash message delivered by the simulated card goes through the same class-0 path to a box.
TEST_F(SmsArrival, AFlashMessageFromTheCardReachesABox) {
    Start();
    velk_sim::DeliverClass0("10086", "flash");
    Pump();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("10086:\r\nflash\r\n"));
}

// The time field is 24 bytes with no terminator, so DeliveryReportText must take at most those 24
// bytes.
TEST_F(SmsArrival, AReportWithAFullTimeFieldIsReadWithinItsField) {
    SmsReportRecord r{};
    r.status = 0;
    std::strcpy(r.number, "10086");
    std::memset(r.time, '7', sizeof r.time);  // all 24 bytes, no terminator
    // The bytes after the field must never be read: an unbounded read would
    // run into whatever follows the record in memory.
    struct {
        SmsReportRecord report;
        char after[8];
    } block{};
    block.report = r;
    std::memcpy(block.after, "GARBAGE", 8);
    const QString text = DeliveryReportText(block.report);
    EXPECT_EQ(text, Text(2054) + QStringLiteral("10086\r\n") + QString(24, QLatin1Char('7')));
    // Status 3 selects the Text(2055) heading where status 0 gives Text(2054).
    block.report.status = 3;
    EXPECT_TRUE(DeliveryReportText(block.report).startsWith(Text(2055)));
}

// With no messages window open, a report is shown in a non-modal box.
TEST_F(SmsArrival, AReportWithoutTheSmsWindowShowsANonModalBox) {
    Start();
    Post(UM_SMS_REPORT, reinterpret_cast<WPARAM>(payloads::MakeReport(0, "10086", "2026-12-12 10:00:00")));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].mode, QStringLiteral("MSG_NONE_MODAL"));
    EXPECT_EQ(boxes_[0].text, Text(2054) + QStringLiteral("10086\r\n2026-12-12 10:00:00"));
    // The non-modal report box stays open on its own, so the test closes it before the fixture is
    // torn down.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TMessageBoxForm*>(w)) box->close();
    Pump();
}

}  // namespace
