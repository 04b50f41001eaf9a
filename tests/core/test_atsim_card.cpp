// The AT face of the simulated card, without ModemManager: the command-line
// syntax and what a card refuses, PIN handling, messages in PDU mode,
// unsolicited results, quirks, calls and the data call. Each test runs a
// fresh card in its own folder, in instant timing.
#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/fixture/mm_session.h"
#include "tools/linkora-atsim/at_card.h"
#include "tools/linkora-atsim/at_control.h"
#include "velkdev/pdu/sms_pdu.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_network.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/control_ussd.h"
#include "velkdev/sim/control_voice.h"

namespace {

using atsim::AtCard;
using atsim::AtSession;

// "ERROR" also matches "+CME ERROR:" and "+CMS ERROR:" lines. The "> " prompt counts as final, so
// a command that asks for a PDU returns as soon as the prompt arrives.
bool hasFinal(const std::string& out) {
    for (const char* f : {"\r\nOK\r\n", "ERROR", "\r\nCONNECT\r\n", "\r\nNO CARRIER\r\n", "\r\n> "})
        if (out.find(f) != std::string::npos) return true;
    return false;
}

class AtCardTest : public ::testing::Test {
protected:
    // The program folder, the device selection and a reset scenario must all be in place before
    // the card is built, because start() runs with them.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(paths::UseProgramFolder(folder.path()));
        qputenv("LINKORA_DEVICE", "sim");
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        card = std::make_unique<AtCard>();
        ASSERT_EQ(card->start(), VELK_OK);
        // Every byte the card writes is appended to out, which run() and expectOutput() then
        // search.
        session = std::make_unique<AtSession>(*card, [this](const std::string& b) { out += b; });
        // The settle lets start-up events through before ATE0. ATE0 turns echo off, so later
        // answers do not begin with the command itself; QuirksOnDemand turns echo back on to check
        // that.
        settle();
        run("ATE0");
    }
    void TearDown() override {
        // The session holds a reference to the card, so it is destroyed first.
        session.reset();
        card.reset();
        velk_sim::ResetScenario();
    }
    // Lets the card's events reach the AT face.
    void settle() {
        velk_sim::Flush();
        QCoreApplication::processEvents();
        // The second round delivers whatever the handlers of the first round queued.
        velk_sim::Flush();
        QCoreApplication::processEvents();
    }
    // Sends a command line; returns what the card answered up to its final result.
    std::string run(const std::string& line) {
        // Unsolicited output collected earlier is dropped, so the answer holds only what followed
        // this line.
        out.clear();
        session->receive(line + "\r");
        // The result of WaitFor is ignored. After 5 seconds without a final result, whatever
        // arrived is returned, and the caller's find() then fails.
        MmSession::WaitFor([&] {
            settle();
            return hasFinal(out);
        }, 5000);
        std::string answer;
        // The swap leaves out empty, so later unsolicited output gathers there for expectOutput().
        answer.swap(out);
        return answer;
    }
    // Waits for text to appear among unsolicited output.
    bool expectOutput(const std::string& text) {
        // out is not cleared here, so text that already arrived counts as found.
        return MmSession::WaitFor([&] {
            settle();
            return out.find(text) != std::string::npos;
        }, 5000);
    }
    std::string sendPdu(const std::string& command, const pdu::Bytes& bytes) {
        // EXPECT rather than ASSERT: without a prompt the PDU is still sent, and the caller's
        // check on the answer reports the failure.
        EXPECT_NE(run(command).find("> "), std::string::npos);
        // Ctrl-Z (0x1A) ends the PDU input.
        return run(pdu::ToHex(bytes) + "\x1A");
    }

    QTemporaryDir folder;
    std::unique_ptr<AtCard> card;
    std::unique_ptr<AtSession> session;
    std::string out;
};

TEST_F(AtCardTest, CommandLinesAndWhatTheCardRefuses) {
    struct Case {
        const char* line;
        const char* expected;  // a piece of the answer
    } cases[] = {
        {"AT", "\r\nOK\r\n"},
        {"at+cgmi", "Linkora\r\n"},
        {"AT+CGMI;+CGSN", "357391001234561"},
        {"ATV1Q0X4&C1", "\r\nOK\r\n"},
        {"AT+CMEE=1;+CLCK=\"SC\",x", "+CME ERROR: 50"},
        {"AT+CMEE=2;+CLCK=\"SC\",x", "+CME ERROR: incorrect parameters"},
        {"AT+", "\r\nERROR\r\n"},
        {"AT+CPIN=\"1234", "\r\nERROR\r\n"},
        {"AT&", "\r\nERROR\r\n"},
        {"XYZ", "\r\nERROR\r\n"},
        {"AT+NOPE", "\r\nERROR\r\n"},
        {"AT+CSQ=5", "\r\nERROR\r\n"},
        {"AT+CEREG?", "\r\nERROR\r\n"},
        {"ATD12a;", "\r\nERROR\r\n"},
        {"AT+CGDCONT=1,\"X25\",\"apn\"", "ERROR"},
        {"AT+CSCS=\"UCS2\";+COPS=3,0;+COPS?", "+COPS: 0,0,\"004C0069006E006B006F007200610020004D006F00620069006C0065\",2"},
    };
    // Each case only needs its piece to appear somewhere in the answer, so the chained commands
    // are judged by one part of their combined output.
    for (const Case& c : cases) EXPECT_NE(run(c.line).find(c.expected), std::string::npos) << c.line;
    // Inside quotes, a backslash followed by two hex digits stands for one character: \22 gives
    // the quote. An empty argument is kept but marked not present. A quote escape cut short makes
    // the whole split fail.
    const auto args = atsim::SplitArgs("\"a\\22b\",,5");
    ASSERT_TRUE(args);
    ASSERT_EQ(args->size(), 3u);
    EXPECT_EQ((*args)[0].text, "a\"b");
    EXPECT_FALSE((*args)[1].present);
    EXPECT_FALSE(atsim::SplitArgs("\"a\\2\"").has_value());
}

TEST_F(AtCardTest, PinEntryRetriesChangeAndPuk) {
    // The card now asks for PIN 1111, with PUK 22222222 to unlock it.
    velk_sim::RequirePin("1111", "22222222");
    settle();
    run("AT+CMEE=1");
    EXPECT_NE(run("AT+CPIN?").find("+CPIN: SIM PIN"), std::string::npos);
    EXPECT_NE(run("AT+CPIN=\"0000\"").find("+CME ERROR: 16"), std::string::npos);
    // One wrong PIN leaves two tries.
    EXPECT_EQ(velk_sim::GetPinCounters().pinLeft, 2);
    EXPECT_NE(run("AT+CSIM=10,\"0020000100\"").find("\"63C2\""), std::string::npos);
    EXPECT_NE(run("AT+CPIN=\"1111\"").find("OK"), std::string::npos);
    EXPECT_NE(run("AT+CPIN?").find("READY"), std::string::npos);
    // Mode 2 queries the lock; 1 means PIN checking is on.
    EXPECT_NE(run("AT+CLCK=\"SC\",2").find("+CLCK: 1"), std::string::npos);
    EXPECT_NE(run("AT+CPWD=\"SC\",\"1111\",\"9876\"").find("OK"), std::string::npos);
    EXPECT_EQ(velk_sim::GetPin(), "9876");
    // Three wrong PINs lead to the PUK, which sets a new PIN.
    velk_sim::RequirePin("9876", "22222222");
    settle();
    // The answers are ignored; only the state that three wrong PINs leave behind is checked next.
    for (int i = 0; i < 3; ++i) run("AT+CPIN=\"0000\"");
    EXPECT_NE(run("AT+CPIN?").find("+CPIN: SIM PUK"), std::string::npos);
    EXPECT_NE(run("AT+CPIN=\"22222222\",\"5555\"").find("OK"), std::string::npos);
    EXPECT_EQ(velk_sim::GetPin(), "5555");
    // Mode 0 with the new PIN turns PIN checking off.
    EXPECT_NE(run("AT+CLCK=\"SC\",0,\"5555\"").find("OK"), std::string::npos);
    EXPECT_FALSE(velk_sim::GetPinCounters().pinEnabled);
}

TEST_F(AtCardTest, MessagesWriteListReadDeleteAndSend) {
    // CMGF=0 selects PDU mode, which the hex PDUs below need.
    run("AT+CMEE=1;+CMGF=0");
    ASSERT_NE(run("AT+CPMS=\"SM\",\"SM\",\"SM\"").find("OK"), std::string::npos);
    pdu::Submit m;
    m.destination = pdu::Address{"+8613900000001"};
    m.userData.coding = pdu::Coding::Ucs2;
    m.userData.text = u"草稿 draft";
    const pdu::Bytes b = pdu::Encode(m);
    // The length given to +CMGW counts only the TPDU, as TpduLength computes. Stat 2 stores the
    // message as unsent.
    const std::string written = sendPdu("AT+CMGW=" + std::to_string(pdu::TpduLength(b)) + ",2", b);
    const auto at = written.find("+CMGW: ");
    ASSERT_NE(at, std::string::npos) << written;
    // The index follows "+CMGW: ", which is 7 characters long.
    const int index = std::stoi(written.substr(at + 7));

    // 4 lists messages of every status. The header for the written one must show stat 2 and an
    // empty alpha field.
    const std::string listed = run("AT+CMGL=4");
    const auto line = listed.find("+CMGL: " + std::to_string(index) + ",2,,");
    ASSERT_NE(line, std::string::npos) << listed;
    // The PDU hex is the line that follows the header line.
    const auto pduStart = listed.find("\r\n", line) + 2;
    const std::string hex = listed.substr(pduStart, listed.find("\r\n", pduStart) - pduStart);
    // A stored outgoing message is a SUBMIT, so it is decoded in the network-bound direction.
    const pdu::Decoded d = pdu::Decode(*pdu::FromHex(hex), pdu::Direction::ToNetwork);
    ASSERT_TRUE(d.message) << d.error;
    EXPECT_EQ(std::get<pdu::Submit>(*d.message).userData.text, u"草稿 draft");
    EXPECT_EQ(std::get<pdu::Submit>(*d.message).destination.number, "+8613900000001");

    // Sending from storage must reach the network once, through +CMSS.
    EXPECT_NE(run("AT+CMSS=" + std::to_string(index)).find("+CMSS: "), std::string::npos);
    EXPECT_EQ(velk_sim::SentMessages().size(), 1u);
    EXPECT_NE(run("AT+CMGD=" + std::to_string(index)).find("OK"), std::string::npos);
    // Once the message is deleted, reading its index fails with +CMS ERROR: 321.
    EXPECT_NE(run("AT+CMGR=" + std::to_string(index)).find("+CMS ERROR: 321"), std::string::npos);

    // A PDU shorter than announced, and one that is no SUBMIT, are refused;
    // escape cancels. Nothing more reaches the network.
    EXPECT_NE(sendPdu("AT+CMGS=40", b).find("+CMS ERROR: 304"), std::string::npos);
    pdu::Deliver wrong;
    wrong.originator = pdu::Address{"123"};
    const pdu::Bytes w = pdu::Encode(wrong);
    // The length here matches, but the message is a DELIVER, which cannot be sent.
    EXPECT_NE(sendPdu("AT+CMGS=" + std::to_string(pdu::TpduLength(w)), w).find("+CMS ERROR: 304"), std::string::npos);
    EXPECT_NE(run("AT+CMGS=10").find("> "), std::string::npos);
    // ESC (0x1B) instead of Ctrl-Z drops the partial PDU and answers OK.
    EXPECT_NE(run("0011\x1B").find("OK"), std::string::npos);
    EXPECT_EQ(velk_sim::SentMessages().size(), 1u);
}

TEST_F(AtCardTest, ArrivalsAndReportsAreIndicated) {
    // Mode 2,1 reports stored arrivals as +CMTI; the fourth value, 1, sends status reports as +CDS
    // lines, which the last part of this test reads.
    run("AT+CNMI=2,1,2,1,0");
    velk_sim::IncomingSms sms;
    sms.text = "Hello";
    const int index = velk_sim::DeliverSms(0, sms);
    ASSERT_GT(index, 0);
    EXPECT_TRUE(expectOutput("+CMTI: \"SM\"," + std::to_string(index)));

    // The receive store +CPMS names takes the next ones, class 0 too: stored
    // and indicated, and read back with its class.
    ASSERT_NE(run("AT+CPMS=\"SM\",\"SM\",\"ME\"").find("OK"), std::string::npos);
    out.clear();
    velk_sim::DeliverClass0("+8613900000007", "Flash");
    ASSERT_TRUE(expectOutput("+CMTI: \"ME\","));
    // 12 is the length of +CMTI: "ME", so stoi reads the index that follows it.
    const int flash = std::stoi(out.substr(out.find("+CMTI: \"ME\",") + 12));
    // The class-0 message was stored and indicated only, not also passed on whole as +CMT.
    EXPECT_EQ(out.find("+CMT: "), std::string::npos);
    // Switching the read store to ME lets +CMGR find the flash message there.
    run("AT+CPMS=\"ME\"");
    const std::string read = run("AT+CMGR=" + std::to_string(flash));
    // If the header is missing, find() gives npos, npos + 2 wraps round to 1, and the ASSERT below
    // stops the test.
    const auto pduStart = read.find("\r\n", read.find("+CMGR: 0,,")) + 2;
    ASSERT_GT(pduStart, 1u) << read;
    const pdu::Decoded d = pdu::Decode(*pdu::FromHex(read.substr(pduStart, read.find("\r\n", pduStart) - pduStart)),
                                       pdu::Direction::FromNetwork);
    ASSERT_TRUE(d.message) << d.error;
    EXPECT_EQ(std::get<pdu::Deliver>(*d.message).userData.messageClass, 0);
    EXPECT_EQ(std::get<pdu::Deliver>(*d.message).userData.text, u"Flash");
    EXPECT_NE(run("AT+CMGD=" + std::to_string(flash)).find("OK"), std::string::npos);
    EXPECT_TRUE(velk_sim::StoredMessages(1).empty());

    // A plain message stored later at the same place is no flash message.
    out.clear();
    pdu::Deliver plainOne;
    plainOne.originator = pdu::Address{"10086"};
    plainOne.userData.text = u"plain";
    // The control command stores the encoded DELIVER and reports where it put it. The place freed
    // by the deletion is reused.
    const auto reply = atsim::RunControl(*card, {"deliver-pdu", pdu::ToHex(pdu::Encode(plainOne))});
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "stored in ME at " + std::to_string(flash));
    ASSERT_TRUE(expectOutput("+CMTI: \"ME\"," + std::to_string(flash)));
    const std::string again = run("AT+CMGR=" + std::to_string(flash));
    const auto againStart = again.find("\r\n", again.find("+CMGR: ")) + 2;
    const pdu::Decoded p = pdu::Decode(*pdu::FromHex(again.substr(againStart, again.find("\r\n", againStart) - againStart)),
                                       pdu::Direction::FromNetwork);
    ASSERT_TRUE(p.message) << p.error;
    // -1 means the message carries no class, so the reused place keeps no trace of the earlier
    // flash message.
    EXPECT_EQ(std::get<pdu::Deliver>(*p.message).userData.messageClass, -1);

    // With no room left, a class-0 message still reaches the TE, directly.
    ASSERT_TRUE(atsim::RunControl(*card, {"capacity", "card", "1"}).ok);
    out.clear();
    velk_sim::DeliverClass0("+8613900000007", "No room");
    ASSERT_TRUE(expectOutput("+CMT: ,"));
    EXPECT_EQ(out.find("+CMTI: "), std::string::npos);

    // A message sent with a report request: the report names its reference.
    pdu::Submit m;
    m.statusReportRequest = true;
    m.destination = pdu::Address{"+8613900000001"};
    m.userData.text = u"report me";
    const pdu::Bytes b = pdu::Encode(m);
    const std::string sent = sendPdu("AT+CMGS=" + std::to_string(pdu::TpduLength(b)), b);
    const auto at = sent.find("+CMGS: ");
    ASSERT_NE(at, std::string::npos) << sent;
    // The message reference follows "+CMGS: ", which is 7 characters long.
    const int mr = std::stoi(sent.substr(at + 7));
    // A +CDS that arrived during run() is part of the returned answer, so the answer from its OK
    // onward is put back in front of out.
    out = sent.substr(sent.find("OK")) + out;  // the report may follow the answer at once
    ASSERT_TRUE(expectOutput("+CDS: "));
    // At least three line breaks are waited for, so that the PDU line after the +CDS header is
    // there to be cut out.
    ASSERT_TRUE(MmSession::WaitFor([&] { settle(); return std::count(out.begin(), out.end(), '\n') >= 3; }, 5000));
    const auto reportStart = out.find("\r\n", out.find("+CDS: ")) + 2;
    const std::string report = out.substr(reportStart, out.find("\r\n", reportStart) - reportStart);
    const pdu::Decoded r = pdu::Decode(*pdu::FromHex(report), pdu::Direction::FromNetwork);
    ASSERT_TRUE(r.message) << r.error;
    // The report must name the reference given by +CMGS, and status 0.
    EXPECT_EQ(std::get<pdu::StatusReport>(*r.message).reference, mr);
    EXPECT_EQ(std::get<pdu::StatusReport>(*r.message).status, 0);
}

TEST_F(AtCardTest, QuirksOnDemand) {
    EXPECT_TRUE(atsim::RunControl(*card, {"quirk", "echo", "on"}).ok);
    // With echo on, the answer starts with the echoed command; rfind at position 0 tests that
    // prefix.
    EXPECT_EQ(run("AT").rfind("AT\r", 0), 0u);
    EXPECT_TRUE(atsim::RunControl(*card, {"quirk", "echo", "off"}).ok);

    // With sim-busy at 1, only the next query is refused with error 14, and the one after it
    // answers READY.
    EXPECT_TRUE(atsim::RunControl(*card, {"quirk", "sim-busy", "1"}).ok);
    run("AT+CMEE=1");
    EXPECT_NE(run("AT+CPIN?").find("+CME ERROR: 14"), std::string::npos);
    EXPECT_NE(run("AT+CPIN?").find("+CPIN: READY"), std::string::npos);

    // With the quirk on, a result waiting comes between the answer's lines and OK.
    run("AT+CUSD=1");
    EXPECT_TRUE(atsim::RunControl(*card, {"quirk", "urc-inside", "on"}).ok);
    EXPECT_TRUE(atsim::RunControl(*card, {"ussd-notify", "Welcome"}).ok);
    settle();
    const std::string answer = run("AT+CSQ");
    const auto urc = answer.find("+CUSD: 0,\"Welcome\",15");
    ASSERT_NE(urc, std::string::npos) << answer;
    // The URC must come after the +CSQ line and before the OK.
    EXPECT_LT(answer.find("+CSQ: "), urc);
    EXPECT_LT(urc, answer.find("OK"));
    // An unknown quirk name is refused.
    EXPECT_FALSE(atsim::RunControl(*card, {"quirk", "sideways", "on"}).ok);
}

// +CUSD strings are read, and answers written, in the character set +CSCS
// chose; a string that is not in it never reaches the network.
TEST_F(AtCardTest, UssdInTheTesCharacterSet) {
    run("AT+CMEE=1;+CUSD=1");
    struct Case {
        const char* charset;
        const char* command;
        const char* answer;  // a piece of what follows, empty for a refusal
    } cases[] = {
        {"GSM", "AT+CUSD=1,\"*100#\",15", "+CUSD: 0,\"Your balance is 12.50 EUR"},
        {"IRA", "AT+CUSD=1,\"*100#\"", "+CUSD: 0,\"Your balance is 12.50 EUR"},
        {"UCS2", "AT+CUSD=1,\"002A0031003000300023\",15", "+CUSD: 0,\"0059006F00750072"},
        {"UCS2", "AT+CUSD=1,\"002a0031003000300023\",15", "+CUSD: 0,\"0059006F00750072"},
        {"UCS2", "AT+CUSD=1,\"*100#\",15", ""},
        {"UCS2", "AT+CUSD=1,\"002A00310030003\",15", ""},
        {"UCS2", "AT+CUSD=1,\"002A0031003000ZZ\",15", ""},
        {"UCS2", "AT+CUSD=1,\"002A0031003000300023\",x", ""},
        {"UCS2", "AT+CUSD=1,\"002A000D0030\",15", ""},  // a control character
    };
    // This counts the accepted cases, so after each case the network must have received exactly
    // that many USSD strings and no refused one.
    std::size_t taken = 0;
    for (const Case& c : cases) {
        run("AT+CSCS=\"" + std::string(c.charset) + "\"");
        const std::string answer = run(c.command);
        // An empty expected answer marks a case that must be refused with +CME ERROR: 50.
        if (!*c.answer) {
            EXPECT_NE(answer.find("+CME ERROR: 50"), std::string::npos) << c.command << answer;
        } else {
            ++taken;
            EXPECT_NE(answer.find("OK"), std::string::npos) << c.command << answer;
            // The answer may follow the OK at once, or a moment later.
            EXPECT_TRUE(answer.find(c.answer) != std::string::npos || expectOutput(c.answer)) << c.command;
        }
        // A late answer left in out must not satisfy the next case's expectOutput.
        out.clear();
        EXPECT_EQ(velk_sim::UssdSent().size(), taken) << c.command;
    }
    // The last accepted case sent lowercase UCS2 hex, so the network receives the decoded text,
    // not the hex.
    EXPECT_EQ(velk_sim::UssdSent().back(), "*100#");
}

TEST_F(AtCardTest, RegistrationIsReported) {
    run("AT+CREG=2");
    // Mode 2 adds the location area to the registration status.
    EXPECT_NE(run("AT+CREG?").find("+CREG: 2,1,\"1A2B\""), std::string::npos);
    velk_sim::SetCoverage(false);
    // Losing coverage reports status 2 on its own, without a location.
    EXPECT_TRUE(expectOutput("+CREG: 2\r\n"));
    out.clear();
    velk_sim::SetCoverage(true);
    // Back in coverage, the status is 1, with location area, cell id and access technology 2.
    EXPECT_TRUE(expectOutput("+CREG: 1,\"1A2B\",\"00C3D4E5\",2"));
    run("AT+CMEE=1");
    EXPECT_NE(run("AT+COPS=1,2,\"00104\"").find("+CME ERROR: 32"), std::string::npos);  // forbidden
    const std::string found = run("AT+COPS=?");
    EXPECT_NE(found.find("(2,\"Linkora Mobile\",\"Linkora\",\"00101\",2)"), std::string::npos) << found;
    EXPECT_NE(found.find("(3,\"Redline Networks\""), std::string::npos) << found;
    // +COPS=3,2 switches the operator format to numeric, so +COPS? shows the chosen code.
    const std::string chose = run("AT+COPS=1,2,\"00102\";+COPS=3,2;+COPS?");
    EXPECT_NE(chose.find("+COPS: 1,2,\"00102\""), std::string::npos);
    EXPECT_EQ(velk_sim::GetNetwork().current, "00102");
    // On the other network (a partner's: roaming) the card registers anew,
    // searching first, even when both reports waited behind the command.
    out = chose + out;
    EXPECT_TRUE(MmSession::WaitFor([&] {
        settle();
        // The searching report must come before the roaming registration (status 5).
        const auto searching = out.find("+CREG: 2\r\n");
        return searching != std::string::npos && out.find("+CREG: 5,\"", searching) != std::string::npos;
    }, 5000)) << QByteArray::fromStdString(out).toPercentEncoding().toStdString();
    EXPECT_NE(run("AT+COPS=0").find("OK"), std::string::npos);
    // Going back to automatic selection happens asynchronously, so the test waits until the home
    // network is current again.
    EXPECT_TRUE(MmSession::WaitFor([&] { settle(); return velk_sim::GetNetwork().current == "00101"; }, 5000));
    EXPECT_NE(run("AT+COPS?").find("+COPS: 0,2,\"00101\""), std::string::npos);
}

TEST_F(AtCardTest, CallsAndTheDataCall) {
    // +CLIP=1 adds the caller's number to incoming calls; +CRC=1 turns RING into +CRING with the
    // call type.
    run("AT+CLIP=1;+CRC=1");
    EXPECT_NE(run("ATD+8613900000002;").find("OK"), std::string::npos);
    // The entry is call 1, outgoing, active, voice, not a conference, with number type 145 for a
    // number that starts with '+'.
    EXPECT_NE(run("AT+CLCC").find("+CLCC: 1,0,0,0,0,\"+8613900000002\",145"), std::string::npos);
    EXPECT_NE(run("AT+VTS=1;+VTS=\"#\"").find("OK"), std::string::npos);
    // Both the bare and the quoted form of +VTS are sent as tones, in order.
    EXPECT_EQ(velk_sim::DtmfSent(), "1#");
    EXPECT_NE(run("AT+CHUP").find("OK"), std::string::npos);
    EXPECT_TRUE(velk_sim::Calls().empty());

    out.clear();
    ASSERT_TRUE(velk_sim::Ring("+8613900000003"));
    EXPECT_TRUE(expectOutput("+CRING: VOICE"));
    EXPECT_TRUE(expectOutput("+CLIP: \"+8613900000003\",145"));
    EXPECT_NE(run("ATA").find("OK"), std::string::npos);
    ASSERT_EQ(velk_sim::Calls().size(), 1u);
    EXPECT_EQ(velk_sim::Calls()[0].status, 0);
    run("ATH");

    velk_sim::FailNextDial(0);
    // With the next dial set to fail with 0, the voice call ends with NO CARRIER instead of OK.
    EXPECT_NE(run("ATD123;").find("NO CARRIER"), std::string::npos);
    EXPECT_NE(run("ATD*99***1#").find("CONNECT"), std::string::npos);
    // +++ leaves the data call and returns to command mode with OK.
    EXPECT_NE(run("+++").find("OK"), std::string::npos);
    EXPECT_NE(run("ATD*99***7#").find("ERROR"), std::string::npos);  // no such context
}

}  // namespace
