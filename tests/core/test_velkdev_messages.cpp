// Message bodies in the library's stores: a body keeps what its 320-byte
// field holds, whichever store it is in and however it got there.
#include <cstring>
#include <functional>
#include <string>

#include "tests/core/test_velkdev_env.h"
#include "velkdev/sim/control_sms.h"

namespace {

// "é" in the default code page (CP936): two bytes a character.
std::string accented(int characters) {
    std::string s;
    for (int i = 0; i < characters; ++i) s += "\xA8\xA6";
    return s;
}

class MessageBodies : public VelkdevEnv {
protected:
    static _VELK_MESSAGE_RECORD Text(std::uint8_t storage, const std::string& text) {
        _VELK_MESSAGE_RECORD m{};
        m.cbSize = sizeof m;
        m.storage = storage;
        m.status = 3;
        m.coding = VELK_CODING_UCS2;  // code-page text
        std::strcpy(m.recipient, "+4912345");
        std::memcpy(m.body, text.data(), std::min(text.size(), sizeof m.body));
        m.bodyLength = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
        return m;
    }
    static std::string Read(std::uint8_t storage, int index) {
        _VELK_MESSAGE_RECORD r{};
        r.storage = storage;
        if (Velk_GetMessage(static_cast<std::uint32_t>(index), &r) != 0) return "<none>";
        EXPECT_EQ(r.body[sizeof r.body - 1], 0) << "the body is terminated inside its field";
        return std::string(reinterpret_cast<const char*>(r.body));
    }
    static std::string Walked(std::uint8_t storage) {
        _VELK_MESSAGE_RECORD r{};
        r.storage = storage;
        if (Velk_GetFirstMessage(0, &r) != 0) return "<none>";
        return std::string(reinterpret_cast<const char*>(r.body));
    }
};

TEST_F(MessageBodies, LongBodiesKeepEveryByteTheFieldHolds) {
    struct Way {
        const char* name;
        std::function<int(std::uint8_t storage, const std::string& text)> store;
    };
    const Way ways[] = {
        {"saved",
         [](std::uint8_t storage, const std::string& text) {
             auto m = Text(storage, text);
             return Velk_SaveMessage(&m) == 0 ? static_cast<int>(m.index) : -1;
         }},
        {"arrived",
         [](std::uint8_t storage, const std::string& text) {
             velk_sim::IncomingSms in;
             in.text = text;
             return velk_sim::DeliverSms(storage, in);
         }},
    };
    struct Body {
        std::string text;
        std::string kept;
    };
    const Body bodies[] = {
        {accented(130), accented(130)},            // 260 bytes: past the old 255-byte cut
        {std::string(319, 'x'), std::string(319, 'x')},  // the most the field holds with its terminator
        {accented(160), accented(159)},            // 320 bytes: no half character at the end
    };
    for (const Way& way : ways) {
        for (std::uint8_t storage : {0, 1, 2}) {
            for (const Body& b : bodies) {
                SCOPED_TRACE(std::string(way.name) + " in storage " + std::to_string(storage) + ", " +
                             std::to_string(b.text.size()) + " bytes");
                ASSERT_EQ(Velk_LoadMessages(storage), 0);
                const int index = way.store(storage, b.text);
                ASSERT_GT(index, 0);
                EXPECT_EQ(Read(storage, index), b.kept);
                Restart();  // the card's memory file and db.dat keep it too
                EXPECT_EQ(Read(storage, index), b.kept);
                EXPECT_EQ(Walked(storage), b.kept);
                ASSERT_EQ(Velk_DeleteMessage(static_cast<std::uint16_t>(index), storage), 0);
            }
        }
    }
}

}  // namespace
