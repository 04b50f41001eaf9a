// The main window on a backend that offers only the device family: the card
// comes up as usual, the card's stores report their failure and nothing else
// is disturbed.
#include <cstring>

#include "phonebook/domain/bl_pb.h"
#include "sms/domain/bl_sms.h"
#include "tests/fixture/core_device_only.h"
#include "tests/ui/test_mainform_fixture.h"

namespace {

using States = std::vector<int>;

class DeviceOnlyMainform : public MainformTest {
protected:
    void SetUp() override {
        MainformTest::SetUp();
        velk::RegisterBackend(QStringLiteral("device-only"), &backend_);
        qputenv("LINKORA_DEVICE", "device-only");
    }
    void TearDown() override {
        MainformTest::TearDown();
        qunsetenv("LINKORA_DEVICE");
        velk::RegisterBackend(QStringLiteral("device-only"), nullptr);
    }
    DeviceOnlyBackend backend_;
};

TEST_F(DeviceOnlyMainform, ReachesReadyAndTheCardStoresReportNotSupported) {
    TMainform& f = Start();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 11, 12}));
    EXPECT_EQ(f.GetDeviceState(), 12);
    EXPECT_TRUE(boxes_.empty());

    EXPECT_EQ(BL_LoadSms(0), VELK_E_UNSUPPORTED);
    EXPECT_EQ(BL_LoadSIMPhonebook(), VELK_E_UNSUPPORTED);
    _VELK_CONTACT_RECORD c{};
    c.storage = 2;
    std::strcpy(c.name, "Ann");
    ASSERT_EQ(Velk_NewContact(&c), 0);
    EXPECT_EQ(BL_LoadSms(2), 0);
    EXPECT_EQ(BL_LoadPCPhonebook(), 0);
    std::uint32_t count = 0;
    EXPECT_EQ(BL_GetContactCount(&count, 2), 0);
    EXPECT_EQ(count, 1u);
    Pump();
    EXPECT_EQ(f.GetDeviceState(), 12);
}

}  // namespace
