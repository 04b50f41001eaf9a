// The simulated card's sending: a message handed to the network when the
// card is registered, and a delivery report some time later when the SMS
// configuration asks for reports (for a concatenated message, once its last
// part went). What the network does with each recipient is set through
// control_sms.h; every message that went is kept for readings.
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "velkdev/front/events.h"
#include "velkdev/sim/card.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/families.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using Record = _VELK_MESSAGE_RECORD;

constexpr int kReportDelayMs = 1500;

struct Network {
    std::mutex m;
    std::map<std::string, velk_sim::SendRule> rules;
    std::vector<Record> sent;
};
Network& network() {
    static Network n;
    return n;
}

velk_sim::SendRule ruleFor(const std::string& number) {
    Network& n = network();
    std::lock_guard<std::mutex> g(n.m);
    auto it = n.rules.find(number);
    return it == n.rules.end() ? velk_sim::SendRule::Deliver : it->second;
}

std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

class SimSending final : public velk::SendFamily {
public:
    VELK_RESULT SendMessage(Record* record) override {
        bool wantReport = false;
        {
            Guard g(card().lock());
            if (VELK_RESULT r = card().require(Need::Network)) return r;
            wantReport = card().smsConfig().statusReport == 1;
        }
        const std::string number = record->recipient;
        const velk_sim::SendRule rule = ruleFor(number);
        if (rule == velk_sim::SendRule::Refuse) return VELK_E_FAILED;
        {
            Network& n = network();
            std::lock_guard<std::mutex> g(n.m);
            n.sent.push_back(*record);
        }
        const bool lastPart = !record->concatenated || record->partNumber >= record->total;
        if (wantReport && lastPart) {
            const std::uint8_t status = rule == velk_sim::SendRule::Undeliverable ? 1 : 0;
            velk::events().post(kReportDelayMs, [number, status] {
                if (auto cb = velk::callbacks().smsSendReport.load()) cb(status, number.c_str(), nowText().c_str());
            });
        }
        return VELK_OK;
    }
};

}  // namespace

velk::SendFamily& sendFamily() {
    static SimSending f;
    return f;
}

}  // namespace sim

namespace velk_sim {

VELK_SIM_API void SetSendRule(const std::string& number, SendRule rule) {
    sim::Network& n = sim::network();
    std::lock_guard<std::mutex> g(n.m);
    if (rule == SendRule::Deliver) n.rules.erase(number);
    else n.rules[number] = rule;
}

VELK_SIM_API void ClearSendRules() {
    sim::Network& n = sim::network();
    std::lock_guard<std::mutex> g(n.m);
    n.rules.clear();
}

VELK_SIM_API std::vector<_VELK_MESSAGE_RECORD> SentMessages() {
    sim::Network& n = sim::network();
    std::lock_guard<std::mutex> g(n.m);
    return n.sent;
}

VELK_SIM_API void ClearSentMessages() {
    sim::Network& n = sim::network();
    std::lock_guard<std::mutex> g(n.m);
    n.sent.clear();
}

}  // namespace velk_sim
