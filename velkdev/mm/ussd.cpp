// The ModemManager backend's USSD: requests and replies through
// Modem3gpp.Ussd (Initiate, Respond, Cancel), the network's own requests and
// notices from its NetworkRequest and NetworkNotification properties; every
// answer reaches the program as message 3125, as the simulated card sends it.
#include <cstring>
#include <string>

#include "velkdev/front/events.h"
#include "velkdev/front/service_events.h"
#include "velkdev/mm/bus.h"
#include "velkdev/mm/client.h"
#include "velkdev/mm/families.h"
#include "velkdev/mm/mapping.h"
#include "velkdev/mm/modem.h"

namespace mm {
namespace {

constexpr int kAnswerMs = 60000;            // the network may think a while
constexpr std::uint32_t kSessionIdle = 1, kSessionUserResponse = 3;
constexpr std::uint32_t kPlain = 0x0F;      // 7-bit, language unspecified
constexpr std::uint32_t kUcs2 = 0x48;       // UCS-2 as hex digits
// Answer statuses of _VELK_USSD_RESPONSE.
constexpr std::uint32_t kNoAction = 0, kUserAction = 1, kEnded = 2, kNotSupported = 4, kTimeOut = 5;

// A text the way the program reads it: plain when it is ASCII, else UCS-2
// hex digits, as networks send such answers.
_VELK_USSD_RESPONSE responseOf(std::uint32_t status, const QString& text) {
    _VELK_USSD_RESPONSE r{};
    r.status = status;
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    std::string data;
    if (ascii) {
        r.coding = kPlain;
        data = text.toStdString();
    } else {
        r.coding = kUcs2;
        static const char kHex[] = "0123456789ABCDEF";
        for (QChar c : text)
            for (int shift = 12; shift >= 0; shift -= 4) data += kHex[(c.unicode() >> shift) & 0xF];
    }
    const std::size_t n = std::min(data.size(), sizeof r.data - 1);
    std::memcpy(r.data, data.data(), n);
    return r;
}

void deliver(const _VELK_USSD_RESPONSE& r) {
    velk::events().post(0, [r] { velk::DeliverUssdResponse(r); });
}

std::uint32_t sessionState() {
    const Reply r = Get(Read().modem.path, Iface("Modem.Modem3gpp.Ussd"), QStringLiteral("State"));
    return r.result ? 0 : r.first().toUInt();
}

// The network starts a dialogue or sends a notice on its own.
void onNetwork(const QString& path, const QVariantMap& changed) {
    if (path != Read().modem.path) return;
    const QString request = changed.value(QStringLiteral("NetworkRequest")).toString();
    const QString notice = changed.value(QStringLiteral("NetworkNotification")).toString();
    if (!request.isEmpty()) deliver(responseOf(kUserAction, request));
    else if (!notice.isEmpty()) deliver(responseOf(kNoAction, notice));
}

const bool kHooked = [] {
    UssdHooks().changed = onNetwork;
    return true;
}();

bool printable(const char* text, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20) return false;
    return true;
}

class MmUssd final : public velk::UssdFamily {
public:
    VELK_RESULT SendUssdRequest(const char* text, std::uint32_t length) override {
        if (length == 0 || length > VELK_USSD_MAX || std::strlen(text) < length) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = Require(Read(), Need::Network)) return r;
        if (!Read().modem.hasUssd) return VELK_E_UNSUPPORTED;
        const std::string s(text, length);
        const bool reply = sessionState() == kSessionUserResponse;
        // A new request is a service code; a reply in a dialogue may be any text.
        if (reply ? !printable(text, length) : s.find_first_not_of("0123456789*#") != std::string::npos)
            return VELK_E_BAD_ARGUMENT;
        const QString path = Read().modem.path;
        const QString request = QString::fromLatin1(s);
        OnClientThread([path, request, reply] {
            const Reply r = Call(path, Iface("Modem.Modem3gpp.Ussd"), reply ? QStringLiteral("Respond") : QStringLiteral("Initiate"),
                                 {request}, kAnswerMs);
            if (r.result) {
                const std::uint32_t status = r.result == VELK_E_UNSUPPORTED ? kNotSupported
                                             : r.error.endsWith(QLatin1String("NoReply"))  ? kTimeOut
                                                                                           : kEnded;
                deliver(responseOf(status, QString()));
                return;
            }
            const bool more = sessionState() == kSessionUserResponse;
            deliver(responseOf(more ? kUserAction : kNoAction, r.first().toString()));
        });
        return VELK_OK;
    }

    VELK_RESULT SendUssdCancel() override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        const std::uint32_t state = sessionState();
        if (state == 0 || state == kSessionIdle) return VELK_E_NOT_ALLOWED;
        return Call(Read().modem.path, Iface("Modem.Modem3gpp.Ussd"), QStringLiteral("Cancel")).result;
    }
};

}  // namespace

velk::UssdFamily& ussdFamily() {
    static MmUssd f;
    return f;
}

}  // namespace mm
