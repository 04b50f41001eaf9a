// The simulated card's USSD side: an operator's service strings, a menu
// dialogue of two levels, answers in 7-bit text, with a language prefix and
// in UCS-2, and the network's own requests, releases and time-outs. Answers
// reach the program as message 3125 from the library thread.
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "velkdev/front/events.h"
#include "velkdev/front/service_events.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/control_ussd.h"
#include "velkdev/sim/families.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr int kAnswerMs = 1500;   // request to the network's answer
constexpr std::uint32_t kPlain = 0x0F;       // 7-bit, language unspecified
constexpr std::uint32_t kLanguage3 = 0x10;   // 7-bit, the first 3 characters name the language
constexpr std::uint32_t kUcs2 = 0x48;        // general coding, UCS-2

enum class Menu { None, Main, Bundles, Network };

struct Ussd {
    Menu menu = Menu::None;
    bool silent = false;
    std::vector<std::string> sent;
    int cancels = 0;
    std::uint64_t gen = 0;   // bumped by a cancel: answers on their way are dropped
};

Ussd& u() {
    static Ussd state;
    return state;
}

const char* const kMainMenu = "Linkora Mobile\n1 Balance\n2 Data bundles\n3 Help";
const char* const kBundles = "Data bundles\n1 1 GB for 5 EUR\n2 5 GB for 15 EUR\n0 Back";
const char* const kBalance = "Your balance is 12.50 EUR, valid until 31.12.2026.";

struct Answer {
    std::uint32_t status;
    std::uint32_t coding;
    std::string data;
};

// UCS-2 big-endian hex digits of a UTF-8 text, as the network sends them.
std::string ucs2Hex(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : QString::fromStdString(utf8).toStdU16String())
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    return out;
}

Answer text(std::uint32_t status, const std::string& s) { return {status, kPlain, s}; }

// The operator's answer to a new request (no dialogue open).
Answer firstAnswer(const std::string& s) {
    static const std::map<std::string, Answer> fixed = {
        {"*100#", text(0, kBalance)},
        {"*101#", {0, kLanguage3, "EN Data left: 1.2 GB of 5 GB until 31.12.2026."}},
        {"*102#", {0, kUcs2, ucs2Hex("您的余额为 12.50 元。")}},
        {"*123#", text(1, kMainMenu)},
        {"*199#", {5, kPlain, ""}},
    };
    auto it = fixed.find(s);
    if (it != fixed.end()) return it->second;
    if (s == "7" || (s.size() == 2 && s[0] == '7' && s[1] >= '1' && s[1] <= '8'))
        return text(0, "Service code " + s + " accepted.");
    return {4, kPlain, ""};
}

// The operator's answer to a reply inside the dialogue.
Answer reply(const std::string& s) {
    switch (u().menu) {
    case Menu::Main:
        if (s == "1") return text(0, kBalance);
        if (s == "2") return text(1, kBundles);
        if (s == "3") return text(0, "Call 123 free of charge, or visit linkora.example.");
        return text(1, std::string("Invalid choice.\n") + kMainMenu);
    case Menu::Bundles:
        if (s == "1" || s == "2")
            return text(0, std::string(s == "1" ? "1 GB" : "5 GB") + " booked. Thank you for choosing Linkora Mobile.");
        if (s == "0") return text(1, kMainMenu);
        return text(1, std::string("Invalid choice.\n") + kBundles);
    default:
        return text(0, "Thank you, your answer \"" + s + "\" was received.");
    }
}

// Which menu an answer leaves open.
Menu menuAfter(const Answer& a) {
    if (a.status != 1 && a.status != 3) return Menu::None;
    if (a.data.find("Data bundles\n1") != std::string::npos) return Menu::Bundles;
    if (a.data.find("Linkora Mobile\n1") != std::string::npos) return Menu::Main;
    return Menu::Network;
}

// Delivers an answer after delayMs unless the card or the network went meanwhile.
void answer(const Answer& a, int delayMs) {
    _VELK_USSD_RESPONSE r{};
    r.status = a.status;
    r.coding = a.coding;
    copyText(r.data, sizeof r.data, a.data);
    u().menu = menuAfter(a);
    const std::uint64_t net = live().netGen, gen = u().gen;
    velk::events().post(delayMs, [r, net, gen] {
        {
            Guard g(card().lock());
            if (!live().started || !live().registered || live().netGen != net || u().gen != gen) return;
        }
        velk::DeliverUssdResponse(r);
    });
}

bool networkSends(const Answer& a) {
    Guard g(card().lock());
    if (card().require(Need::Network)) return false;
    answer(a, 0);
    return true;
}

CardListener forgetDialogue([](CardEvent e) {
    if (e == CardEvent::Started || e == CardEvent::Stopping) u() = Ussd{};
    // Without the network no dialogue survives.
    if (e == CardEvent::Removed || e == CardEvent::Deregistered || e == CardEvent::SimReset) u().menu = Menu::None;
});

class SimUssd final : public velk::UssdFamily {
public:
    VELK_RESULT SendUssdRequest(const char* t, std::uint32_t length) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Network)) return r;
        const std::string s(t, length);
        u().sent.push_back(s);
        if (u().silent) return VELK_OK;
        answer(u().menu == Menu::None ? firstAnswer(s) : reply(s), kAnswerMs);
        return VELK_OK;
    }

    VELK_RESULT SendUssdCancel() override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        ++u().cancels;
        // A cancel also ends a request still on its way: its answer is not wanted.
        ++u().gen;
        // Like a modem, the card takes a cancel with nothing open too.
        u().menu = Menu::None;
        return VELK_OK;
    }
};

}  // namespace

velk::UssdFamily& ussdFamily() {
    static SimUssd family;
    return family;
}

}  // namespace sim

namespace velk_sim {

using sim::Answer;

bool UssdNetworkRequest(const std::string& text, bool ucs2) {
    return sim::networkSends({1, ucs2 ? sim::kUcs2 : sim::kPlain, ucs2 ? sim::ucs2Hex(text) : text});
}

bool UssdNotify(const std::string& text, bool ucs2) {
    return sim::networkSends({0, ucs2 ? sim::kUcs2 : sim::kPlain, ucs2 ? sim::ucs2Hex(text) : text});
}

bool UssdRelease() { return sim::networkSends({2, sim::kPlain, ""}); }
bool UssdTimeout() { return sim::networkSends({5, sim::kPlain, ""}); }
bool UssdOtherClient(const std::string& text) { return sim::networkSends({3, sim::kPlain, text}); }

bool UssdRespond(std::uint32_t status, std::uint32_t coding, const std::string& data) {
    return sim::networkSends({status, coding, data});
}

void UssdSetSilent(bool silent) {
    sim::Guard g(sim::card().lock());
    sim::u().silent = silent;
}

std::vector<std::string> UssdSent() {
    sim::Guard g(sim::card().lock());
    return sim::u().sent;
}

int UssdCancels() {
    sim::Guard g(sim::card().lock());
    return sim::u().cancels;
}

bool UssdDialogueOpen() {
    sim::Guard g(sim::card().lock());
    return sim::u().menu != sim::Menu::None;
}

}  // namespace velk_sim
