// Routing of the call families: a backend that offers only the device family
// leaves the card's stores unsupported while the computer store works in full.
#include <cstring>
#include <functional>
#include <string>

#include "tests/core/test_velkdev_env.h"
#include "tests/fixture/core_device_only.h"

namespace {

// Fixture that starts the library on DeviceOnlyBackend, which it registers under the name
// "device-only" and selects through the LINKORA_DEVICE environment variable.
class DeviceOnly : public VelkdevEnv {
protected:
    void SetUp() override {
        // With the automatic start off, the backend is registered and named before Start() runs.
        // Otherwise the base SetUp would start the library before either step.
        autoStart_ = false;
        VelkdevEnv::SetUp();
        velk::RegisterBackend(QStringLiteral("device-only"), &backend_);
        qputenv("LINKORA_DEVICE", "device-only");
        Start();
    }
    void TearDown() override {
        // The library is torn down first, while "device-only" still resolves to backend_. Only
        // after that are the variable and the registration taken back.
        VelkdevEnv::TearDown();
        qunsetenv("LINKORA_DEVICE");
        velk::RegisterBackend(QStringLiteral("device-only"), nullptr);
    }
    DeviceOnlyBackend backend_;
};

// Builds a message for the given storage with status 2 and a fixed sender. strcpy does not check
// length, so text must fit m.body. bodyLength is cast to one byte, so text must stay under 256
// bytes.
_VELK_MESSAGE_RECORD message(std::uint8_t storage, const char* text) {
    _VELK_MESSAGE_RECORD m{};
    m.cbSize = sizeof m;
    m.storage = storage;
    m.status = 2;
    std::strcpy(m.sender, "+4912345");
    std::strcpy(reinterpret_cast<char*>(m.body), text);
    m.bodyLength = static_cast<std::uint8_t>(std::strlen(text));
    return m;
}

// A contact in the given storage with one name and a single fixed number in its first number slot.
_VELK_CONTACT_RECORD contact(std::uint8_t storage, const char* name) {
    _VELK_CONTACT_RECORD c{};
    c.storage = storage;
    std::strcpy(c.name, name);
    std::strcpy(c.numbers[0].number, "+4912345");
    return c;
}

// A group record with cbSize, id, storage and name filled in; every other field is zero.
_VELK_GROUP_RECORD group(std::uint8_t storage, std::int32_t id, const char* name) {
    _VELK_GROUP_RECORD g{};
    g.cbSize = sizeof g;
    g.id = id;
    g.storage = storage;
    std::strcpy(g.name, name);
    return g;
}

// Storages 0 and 1 are the card's stores, which this backend cannot serve. Every call in the table
// must answer VELK_E_UNSUPPORTED on both.
TEST_F(DeviceOnly, CardStoresAnswerNotSupported) {
    struct Case {
        const char* name;
        std::function<VELK_RESULT(std::uint8_t storage)> call;
    };
    const Case cases[] = {
        {"load messages", [](std::uint8_t s) { return Velk_LoadMessages(s); }},
        {"first message",
         [](std::uint8_t s) {
             _VELK_MESSAGE_RECORD m{};
             m.storage = s;
             return Velk_GetFirstMessage(0, &m);
         }},
        {"save message",
         [](std::uint8_t s) {
             auto m = message(s, "hello");
             return Velk_SaveMessage(&m);
         }},
        {"delete message", [](std::uint8_t s) { return Velk_DeleteMessage(1, s); }},
        {"message status", [](std::uint8_t s) { return Velk_SetMessageStatus(1, 1, s); }},
        {"contact count",
         [](std::uint8_t s) {
             // n starts at 7, so the check below proves that the unsupported call still writes 0
             // into the count.
             std::uint32_t n = 7;
             const VELK_RESULT r = Velk_GetContactCount(s, &n);
             EXPECT_EQ(n, 0u);
             return r;
         }},
        {"load contacts", [](std::uint8_t s) { return Velk_LoadContacts(s); }},
        {"new contact",
         [](std::uint8_t s) {
             auto c = contact(s, "Ann");
             return Velk_NewContact(&c);
         }},
        {"first contact",
         [](std::uint8_t s) {
             _VELK_CONTACT_RECORD c{};
             c.storage = s;
             return Velk_GetFirstContact(&c);
         }},
        {"load groups", [](std::uint8_t s) { return Velk_LoadGroup(s); }},
        {"save group",
         [](std::uint8_t s) {
             auto g = group(s, 3, "Work");
             return Velk_SaveGroup(&g);
         }},
        {"delete group", [](std::uint8_t s) { return Velk_DeleteGroup(3, s); }},
        {"save call entry",
         [](std::uint8_t s) {
             _VELK_CALL_ENTRY e{};
             e.listKind = VELK_CALLS_DIALLED;
             e.storage = s;
             return Velk_SaveCallEntry(&e);
         }},
        {"call entry count",
         [](std::uint8_t s) {
             std::uint32_t n = 0;
             return Velk_GetCallEntryCount(VELK_CALLS_DIALLED, s, &n);
         }},
    };
    for (const Case& c : cases) {
        for (std::uint8_t storage : {0, 1}) {
            // Names the call and the storage in any failure, since one loop runs 28 checks.
            SCOPED_TRACE(std::string(c.name) + " on storage " + std::to_string(storage));
            EXPECT_EQ(c.call(storage), VELK_E_UNSUPPORTED);
        }
    }
    // The card's SMS settings belong to the same family.
    char centre[34] = {};
    std::uint32_t location = 0;
    // These settings calls take no storage, so each is checked once, outside the loop.
    EXPECT_EQ(Velk_InitSmsSet(), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_GetSmsCenter(centre), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SetSmsCenter("+4912"), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_GetSmsSaveLocation(&location), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SetSmsSaveLocation(2), VELK_E_UNSUPPORTED);
    // Arguments are still checked first, and an unknown storage is still refused.
    EXPECT_EQ(Velk_GetSmsCenter(nullptr), VELK_E_BAD_ARGUMENT);
    // Storage 3 is outside the accepted range, so the call answers VELK_E_BAD_ARGUMENT rather than
    // VELK_E_UNSUPPORTED.
    EXPECT_EQ(Velk_LoadMessages(3), VELK_E_BAD_ARGUMENT);
}

// Storage 2 is the computer store. Messages, contacts, groups, the data log and field sizes all
// work there with only the device family present.
TEST_F(DeviceOnly, TheComputerStoreWorksInFull) {
    auto m = message(2, "kept on the computer");
    ASSERT_EQ(Velk_SaveMessage(&m), VELK_OK);
    _VELK_MESSAGE_RECORD read{};
    read.storage = 2;
    ASSERT_EQ(Velk_GetFirstMessage(0, &read), VELK_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(read.body), "kept on the computer");
    // m.index was filled in by the save above and identifies the stored message.
    EXPECT_EQ(Velk_SetMessageStatus(m.index, 1, 2), VELK_OK);

    auto c = contact(2, "Ann");
    ASSERT_EQ(Velk_NewContact(&c), VELK_OK);
    std::uint32_t count = 0;
    ASSERT_EQ(Velk_GetContactCount(2, &count), VELK_OK);
    EXPECT_EQ(count, 1u);
    auto g = group(2, 5, "Family");
    ASSERT_EQ(Velk_SaveGroup(&g), VELK_OK);
    _VELK_GROUP_RECORD gr{};
    gr.storage = 2;
    ASSERT_EQ(Velk_GetFirstGroup(&gr), VELK_OK);
    EXPECT_STREQ(gr.name, "Family");

    _VELK_CALL_ENTRY e{};
    e.listKind = VELK_CALLS_DATA_LOG;
    e.storage = 2;
    std::strcpy(e.number, "user");
    ASSERT_EQ(Velk_SaveCallEntry(&e), VELK_OK);
    _VELK_CALL_ENTRY er{};
    ASSERT_EQ(Velk_GetFirstCallEntry(VELK_CALLS_DATA_LOG, &er), VELK_OK);
    EXPECT_STREQ(er.number, "user");

    _VELK_FIELD_SIZES sizes{};
    sizes.cbSize = sizeof sizes;
    sizes.storage = 2;
    ASSERT_EQ(Velk_GetFieldSizes(&sizes), VELK_OK);
    EXPECT_EQ(sizes.messageCapacity, 10000u);  // the computer store's own, not the card's
}

// The device family is still routed to the backend: it reports operation mode 5, and field sizes
// for storage 1 succeed with the storage kept.
TEST_F(DeviceOnly, TheDeviceFamilyStillAnswers) {
    std::uint8_t mode = 0;
    EXPECT_EQ(Velk_GetOperationMode(&mode), VELK_OK);
    EXPECT_EQ(mode, 5);
    _VELK_FIELD_SIZES sizes{};
    sizes.cbSize = sizeof sizes;
    sizes.storage = 1;
    EXPECT_EQ(Velk_GetFieldSizes(&sizes), VELK_OK);
    EXPECT_EQ(sizes.storage, 1);
}

// USSD and SIM toolkit calls also reach no family here, so each answers not-supported.
TEST_F(DeviceOnly, UssdAndToolkitCallsAnswerNotSupported) {
    EXPECT_EQ(Velk_SendUssdRequest("*100#", 5), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SendUssdCancel(), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SetStkMainMenu(), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SetStkMenuBack(1), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SelectStkMainMenu(1), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_SelectStkSubMenu(1), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_StkInputText(0, "a"), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_StkConfirmDisplayText(), VELK_E_UNSUPPORTED);
}


// A backend without even the device family: the library starts (the computer
// store needs no card) and every device call answers not-supported.
class NoFamilies final : public velk::Backend {
public:
    // A Start that succeeds is enough for Velk_Startup to succeed; both stop steps do nothing.
    VELK_RESULT Start() override { return VELK_OK; }
    void BeginStop() override {}
    void FinishStop() override {}
};

TEST(BackendRegistry, AMissingDeviceFamilyAnswersNotSupported) {
    QTemporaryDir dir;
    // The program folder is a fresh temporary directory, so the computer store starts empty and
    // the contact count below reads 0.
    ASSERT_TRUE(paths::UseProgramFolder(dir.path()));
    NoFamilies none;
    velk::RegisterBackend(QStringLiteral("none"), &none);
    qputenv("LINKORA_DEVICE", "none");
    ASSERT_EQ(Velk_Startup(0, 400, 0), VELK_OK);
    std::uint8_t mode = 0;
    EXPECT_EQ(Velk_GetOperationMode(&mode), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_Echo(), VELK_E_UNSUPPORTED);
    // count starts at 9, so the check proves that the call wrote 0 rather than leaving the value
    // alone.
    std::uint32_t count = 9;
    EXPECT_EQ(Velk_GetContactCount(2, &count), VELK_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Velk_Shutdown(), VELK_OK);
    // A name that is taken back chooses nothing any more; "sim" cannot be taken.
    velk::RegisterBackend(QStringLiteral("none"), nullptr);
    // LINKORA_DEVICE still names "none", but that name is no longer registered, so startup finds
    // no backend and fails.
    EXPECT_EQ(Velk_Startup(0, 400, 0), VELK_E_UNSUPPORTED);
    // This registration does not replace the built-in backend: looking up "sim" still returns
    // velk::SimBackend().
    velk::RegisterBackend(QStringLiteral("sim"), &none);
    qunsetenv("LINKORA_DEVICE");
    EXPECT_EQ(velk::BackendNamed(QStringLiteral("sim")), &velk::SimBackend());
}

}  // namespace
