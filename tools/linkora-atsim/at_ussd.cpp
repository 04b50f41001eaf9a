// USSD (TS 27.007 7.15, TS 22.030): the TE's strings go to the card's
// network and its answers, requests and notices come back as +CUSD.
#include "tools/linkora-atsim/at_card.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

// Data coding schemes of UCS-2 answers (TS 23.038 5): their data is hex.
bool ucs2Coding(std::uint32_t dcs) { return dcs == 0x48 || dcs == 0x11 || (dcs & 0xCC) == 0x48; }

void cusd(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CUSD: (0-2)");
    if (c.kind == Kind::Read) return a.line(std::string("+CUSD: ") + (s.settings().cusd ? "1" : "0"));
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 3) return a.cme(kCmeBadParameter);
    const auto n = ParseNumber((*args)[0].text);
    if (!n || *n > 2) return a.cme(kCmeBadParameter);
    if (*n == 2) {
        Velk_SendUssdCancel();  // nothing open is fine too
        return;
    }
    s.settings().cusd = *n == 1;
    if (args->size() < 2) return;
    // The string comes in the TE's character set (UCS2: four hex digits a
    // character); a string that is not in it is refused, as a card does.
    bool ok = true;
    const std::u16string wide = s.decodeText((*args)[1].text, &ok);
    if (!ok) return a.cme(kCmeBadParameter);
    if (args->size() == 3 && (*args)[2].present) {
        const auto dcs = ParseNumber((*args)[2].text);
        if (!dcs || *dcs > 0xFF) return a.cme(kCmeBadParameter);
    }
    std::string text;
    for (char16_t u : wide) {
        if (u < 0x20 || u > 0x7E) return a.cme(kCmeBadParameter);
        text += static_cast<char>(u);
    }
    if (text.empty() || text.size() > VELK_USSD_MAX) return a.cme(kCmeBadParameter);
    AnswerResult(a, Velk_SendUssdRequest(text.c_str(), static_cast<std::uint32_t>(text.size())));
}

}  // namespace

void AtCard::ussdAnswer(const _VELK_USSD_RESPONSE& answer) {
    const std::string data(answer.data, strnlen(answer.data, sizeof answer.data));
    broadcast([&](AtSession& s) {
        if (!s.settings().cusd) return std::pair<std::string, std::string>();
        std::string line = "+CUSD: " + std::to_string(answer.status);
        // Statuses 2 to 5 carry no text; UCS-2 data is already hex.
        if (!data.empty()) {
            const std::string shown =
                ucs2Coding(answer.coding) ? data : s.encodeText(std::u16string(data.begin(), data.end()));
            line += "," + Quote(shown) + "," + std::to_string(answer.coding);
        }
        return std::pair<std::string, std::string>(line, {});
    });
}

void AddUssdCommands(CommandTable& t) { t["+CUSD"] = cusd; }

}  // namespace atsim
