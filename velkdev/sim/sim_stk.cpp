// The simulated SIM's toolkit: a menu tree with sub-menus, texts to show,
// confirmations and text requests of every input kind, and a message the SIM
// sends. The SIM's requests reach the program as messages 3225..3231 from
// the library thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velkdev/front/events.h"
#include "velkdev/front/service_events.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/control_stk.h"
#include "velkdev/sim/families.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Every record goes through send(), which posts it with one of these delays, so it reaches the
// program later from the event queue and never from inside the call that caused it.
constexpr int kAnswerMs = 300;     // a request to the SIM's answer
constexpr int kSendingMs = 2000;   // the SIM's message on its way

// What choosing an item does.
enum class Act { Sub, Show, Confirm, Input };

// Only Input items use kind, min and max, while Confirm and Input items may carry a then text; an
// empty then means no follow-up is shown, so callers test *then before displaying it.
struct Item {
    std::uint32_t id;
    const char* text;
    Act act;
    const char* what;              // the text shown, confirmed or asked for
    std::uint32_t kind = 0;        // input kind
    std::uint32_t min = 0, max = 0;
    const char* then = "";         // shown after a confirmation or an input ("%s": the input)
};

// The tree: main-menu items (parent 0) and the items of the sub-menus.
struct Node {
    std::uint32_t parent;
    Item item;
};
// An id only has meaning with its parent: find() matches both, and a sub-menu's items carry that
// sub-menu's id as parent, so item 22 "Top up" is reached by choosing main item 2 and then 22.
const Node kTree[] = {
    {0, {1, "News and weather", Act::Sub, "News and weather"}},
    {0, {2, "My account", Act::Sub, "My account"}},
    {0, {3, "Send a greeting", Act::Input, "Your greeting (up to 20 characters)", 3, 1, 20, "Greeting sent."}},
    {0, {4, "Help", Act::Confirm, "Call 123 free of charge for help. Show this again later?", 0, 0, 0,
         "We will remind you."}},
    {1, {11, "Headlines", Act::Show, "Linkora 3G now reaches 40 countries."}},
    {1, {12, "Weather", Act::Show, "Sunny, 24 degrees, light wind from the west."}},
    {1, {13, "Daily news", Act::Confirm, "Subscribe to the daily news for 0.10 EUR a day?", 0, 0, 0,
         "You are subscribed."}},
    {2, {21, "Balance", Act::Show, "Your balance is 12.50 EUR."}},
    {2, {22, "Top up", Act::Input, "Enter the 12-digit voucher code", 2, 12, 12, "Voucher %s accepted: 10.00 EUR added."}},
    {2, {23, "Nickname", Act::Input, "Your nickname", 0, 1, 10, "Hello, %s!"}},
    {2, {24, "Offers by SMS", Act::Input, "Receive offers by SMS?", 1, 0, 0, "Your choice was saved."}},
};
constexpr const char* kTitle = "Linkora SIM";

// Shared by every call below and read and changed only under card().lock(); resetToolkit clears it
// all on Started or Stopping, but only level and pending on Removed or SimReset, so a replaced
// main menu and the action log survive a SIM reset.
struct Toolkit {
    std::uint32_t level = 0;              // 0 the main menu, else the sub-menu's item id
    std::optional<Item> pending;          // the confirmation or input being answered
    std::string title = kTitle;
    // Filled by StkUpdateMainMenu; once non-empty, selections on the main level find no tree item
    // and get the not-available text.
    std::vector<std::pair<std::uint32_t, std::string>> main;   // empty: the tree's
    // Each call appends a short text such as "select-sub 22" or "input 0 abc"; StkActions returns
    // a copy.
    std::vector<std::string> actions;
};

Toolkit& t() {
    static Toolkit state;
    return state;
}

const Item* find(std::uint32_t parent, std::uint32_t id) {
    for (const Node& n : kTree)
        if (n.parent == parent && n.item.id == id) return &n.item;
    return nullptr;
}

// Items past VELK_STK_ITEMS are left out, and count stays the number actually copied.
_VELK_STK_RECORD menuRecord(const std::string& title, const std::vector<std::pair<std::uint32_t, std::string>>& items) {
    _VELK_STK_RECORD r{};
    for (const auto& [id, text] : items) {
        if (r.count == VELK_STK_ITEMS) break;
        r.ids[r.count] = id;
        copyText(r.items[r.count++], sizeof r.items[0], text);
    }
    copyText(r.title, sizeof r.title, title);
    return r;
}

// Sub-menus always come from kTree; only the main level can be replaced.
std::vector<std::pair<std::uint32_t, std::string>> children(std::uint32_t parent) {
    if (parent == 0 && !t().main.empty()) return t().main;
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const Node& n : kTree)
        if (n.parent == parent) out.emplace_back(n.item.id, n.item.text);
    return out;
}

// The SIM generation is captured now and checked again when the record is due, under the lock, so
// a record posted before a SIM reset or a stop is dropped rather than delivered.
void send(UINT msg, const _VELK_STK_RECORD& r, int delayMs = kAnswerMs) {
    const std::uint64_t gen = live().simGen;
    velk::events().post(delayMs, [msg, r, gen] {
        {
            Guard g(card().lock());
            if (!live().started || !card().simReady() || live().simGen != gen) return;
        }
        velk::PostStkRecord(msg, r);
    });
}

// On a sub-menu the title is that item's what text, e.g. level 2 gives "My account"; on the main
// level it is the current title.
void sendMenu(UINT msg) {
    const std::uint32_t level = t().level;
    const Item* sub = level ? find(0, level) : nullptr;
    send(msg, menuRecord(sub ? sub->what : t().title, children(level)));
}

// Kind 1 is used for plain texts and kind 2 for the texts choose() waits to have confirmed.
void display(const std::string& text, std::uint32_t kind, int delayMs = kAnswerMs) {
    _VELK_STK_RECORD r{};
    r.displayKind = kind;
    copyText(r.text, sizeof r.text, text);
    send(VELK_MSG_STK_DISPLAY_TEXT, r, delayMs);
}

void request(const std::string& prompt, std::uint32_t kind, std::uint32_t min, std::uint32_t max) {
    _VELK_STK_RECORD r{};
    copyText(r.prompt, sizeof r.prompt, prompt);
    r.inputKind = kind;
    r.minLength = min;
    r.maxLength = max;
    send(VELK_MSG_STK_INPUT, r);
}

void smsState(const std::string& notice, int delayMs) {
    _VELK_STK_RECORD r{};
    copyText(r.text, sizeof r.text, notice);
    send(VELK_MSG_STK_SMS_STATE, r, delayMs);
}

// Only the first "%s" is replaced: "Hello, %s!" with "abc" gives "Hello, abc!", and a pattern
// without it comes back unchanged.
std::string fill(const char* pattern, const std::string& input) {
    std::string s = pattern;
    const auto at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, input);
    return s;
}

// Confirm and Input store the item as pending so the later answer can be matched to it; Sub moves
// level before sending so sendMenu titles and lists the new sub-menu; Show leaves pending
// untouched.
void choose(const Item& item) {
    switch (item.act) {
    case Act::Sub:
        t().level = item.id;
        sendMenu(VELK_MSG_STK_SUB_MENU);
        return;
    case Act::Show:
        display(item.what, 1);
        return;
    case Act::Confirm:
        t().pending = item;
        display(item.what, 2);
        return;
    case Act::Input:
        t().pending = item;
        request(item.what, item.kind, item.min, item.max);
        return;
    }
}

CardListener resetToolkit([](CardEvent e) {
    if (e == CardEvent::Started || e == CardEvent::Stopping) t() = Toolkit{};
    if (e == CardEvent::Removed || e == CardEvent::SimReset) {
        t().level = 0;
        t().pending.reset();
    }
});

class SimStk final : public velk::StkFamily {
public:
    VELK_RESULT SetStkMainMenu() override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        t().actions.push_back("main-menu");
        t().level = 0;
        sendMenu(VELK_MSG_STK_MAIN_MENU);
        return VELK_OK;
    }

    // Back from a question resends the menu it was asked from, e.g. an input under "My account"
    // keeps level 2 and resends that sub-menu; back with nothing pending drops to level 0 and
    // resends the main menu.
    VELK_RESULT SetStkMenuBack(std::uint8_t back) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        t().actions.push_back("back " + std::to_string(back));
        const bool answering = t().pending.has_value();
        t().pending.reset();
        if (back == 0) {
            t().level = 0;   // the session ends; the menu is asked for again next time
            return VELK_OK;
        }
        // Back from a question shows its menu again; back from a sub-menu the main menu.
        if (!answering) t().level = 0;
        sendMenu(t().level ? VELK_MSG_STK_SUB_MENU : VELK_MSG_STK_MAIN_MENU);
        return VELK_OK;
    }

    VELK_RESULT SelectStkMainMenu(std::uint32_t id) override { return select(0, id, "select-main "); }
    // The parent is the current level, so at level 0 this looks among the main-menu items.
    VELK_RESULT SelectStkSubMenu(std::uint32_t id) override { return select(t().level, id, "select-sub "); }

    VELK_RESULT StkInputText(std::uint8_t kind, const char* text) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        t().actions.push_back("input " + std::to_string(kind) + " " + text);
        const std::optional<Item> item = t().pending;
        // A refused input keeps pending, so a later input of the requested kind can still answer
        // it.
        if (!item || item->act != Act::Input || item->kind != kind) return VELK_E_NOT_ALLOWED;
        t().pending.reset();
        // Kind 3 posts three records: the sending notice after kAnswerMs, then an empty notice and
        // the then text both after kSendingMs.
        if (item->kind == 3) {
            // The greeting goes out as a message; the SIM says so while it sends.
            smsState("Sending your greeting...", kAnswerMs);
            smsState("", kSendingMs);
            display(item->then, 1, kSendingMs);
            return VELK_OK;
        }
        // Requests made through StkRequestInput have an empty then, so their answer gets no reply.
        if (*item->then) display(fill(item->then, text), 1);
        return VELK_OK;
    }

    // Pending is cleared whatever it held, so a confirm also drops an open input request.
    VELK_RESULT StkConfirmDisplayText() override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        t().actions.push_back("confirm");
        const std::optional<Item> item = t().pending;
        t().pending.reset();
        if (item && item->act == Act::Confirm && *item->then) display(item->then, 1);
        return VELK_OK;
    }

private:
    VELK_RESULT select(std::uint32_t parent, std::uint32_t id, const char* action) {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        t().actions.push_back(action + std::to_string(id));
        // With a replaced main menu a main-level choice never matches the tree; the call still
        // returns VELK_OK and only the text says no.
        const Item* item = parent == 0 && !t().main.empty() ? nullptr : find(parent, id);
        if (!item) {
            display("This service is not available.", 1);
            return VELK_OK;
        }
        choose(*item);
        return VELK_OK;
    }
};

// Runs the action under the card lock only when the SIM is ready, and tells the caller whether it
// ran.
bool whenReady(const std::function<void()>& run) {
    Guard g(card().lock());
    if (card().require(Need::Sim)) return false;
    run();
    return true;
}

}  // namespace

velk::StkFamily& stkFamily() {
    static SimStk family;
    return family;
}

}  // namespace sim

namespace velk_sim {

// The SIM's own requests are answered like those of its menus; nothing follows them.
bool StkDisplayText(const std::string& text, std::uint32_t kind) {
    return sim::whenReady([&] {
        // A kind 2 text gets a pending Confirm with an empty then, so its confirmation clears it
        // with no follow-up text.
        if (kind == 2) sim::t().pending = sim::Item{0, "", sim::Act::Confirm, ""};
        sim::display(text, kind, 0);
    });
}

bool StkRequestInput(const std::string& prompt, std::uint32_t kind, std::uint32_t minLength, std::uint32_t maxLength) {
    return sim::whenReady([&] {
        sim::t().pending = sim::Item{0, "", sim::Act::Input, "", kind, minLength, maxLength};
        sim::request(prompt, kind, minLength, maxLength);
    });
}

bool StkSmsState(const std::string& notice) {
    return sim::whenReady([&] { sim::smsState(notice, 0); });
}

bool StkUpdateMainMenu(const std::string& title, const std::vector<std::pair<std::uint32_t, std::string>>& items) {
    return sim::whenReady([&] {
        sim::t().title = title;
        sim::t().main = items;
        sim::send(VELK_MSG_STK_MENU_UPDATE, sim::menuRecord(title, items), 0);
    });
}

bool StkSendRecord(unsigned msg, const _VELK_STK_RECORD& record) {
    // Only message numbers from the main-menu message through VELK_MSG_STK_3231 are accepted;
    // anything else is refused before the SIM check.
    if (msg < VELK_MSG_STK_MAIN_MENU || msg > VELK_MSG_STK_3231) return false;
    return sim::whenReady([&] { sim::send(msg, record, 0); });
}

std::vector<std::string> StkActions() {
    // Returns a copy taken under the card lock, so the caller can read it while new actions are
    // appended.
    std::lock_guard<std::recursive_mutex> g(sim::card().lock());
    return sim::t().actions;
}

}  // namespace velk_sim
