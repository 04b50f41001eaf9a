// The earphone and microphone levels and "volconfig.ran" (microphone,
// earphone, saved earphone: three little-endian 32-bit integers).
#include <QSlider>
#include <QSignalBlocker>
#include <algorithm>
#include <cstring>

#include "app/messagebox.h"
#include "calls/call_managerform.h"
#include "core/strings.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {
// Builds the path of the level file inside the application's folder.
QString volPath() { return paths::InFolder(QStringLiteral("\\volconfig.ran")); }

void setBar(QSlider* bar, int level) {
    // The blocker stops the slider from emitting signals while its value is set, so a level set
    // from code does not arrive at EarphoneChanged or MicrophoneChanged as if the user had moved
    // the bar.
    const QSignalBlocker quiet(bar);
    bar->setValue(level);
}

// The level of a raw earphone reading; unknown readings count as 0.
int levelOfRaw(std::uint32_t raw) {
    // Searches the six known raw readings, and the index found is the level (0 to 5); a reading
    // that is not among them gives level 0.
    for (int i = 0; i < 6; ++i)
        if (VELK_EARPHONE_RAW[i] == raw) return i;
    return 0;
}
}  // namespace

TCall_managerform::VolConfig TCall_managerform::ReadVolConfig() {
    const auto bytes = files::ReadAll(volPath());
    VolConfig c;
    // The file is used only when it is exactly the size of VolConfig. The bytes are copied as they
    // are and then clamped, so a stored earphone of 9 becomes 5 and a microphone of -2 becomes 0.
    if (bytes && bytes->size() == static_cast<qsizetype>(sizeof c)) {
        std::memcpy(&c, bytes->constData(), sizeof c);
        c.microphone = std::clamp(c.microphone, 0, 3);
        c.earphone = std::clamp(c.earphone, 0, 5);
        c.savedEarphone = std::clamp(c.savedEarphone, 0, 5);
        return c;
    }
    // Missing or damaged: the defaults, written back whole.
    WriteVolConfig(c);
    return c;
}

bool TCall_managerform::WriteVolConfig(const VolConfig& c) { return files::WriteAtomic(volPath(), &c, sizeof c); }

void TCall_managerform::loadLevels() {
    const VolConfig c = ReadVolConfig();
    // The bar shows the saved earphone level, not the card's last reading kept in earphone.
    earphoneLevel_ = c.savedEarphone;
    microphoneLevel_ = c.microphone;
    setBar(EarphoneTrackBar, earphoneLevel_);
    setBar(MicrophoneTrackBar, microphoneLevel_);
}

void TCall_managerform::readEarphoneFromCard() {
    std::uint32_t raw = 0;
    // A nonzero return from the card counts as failure, and nothing changes.
    if (Velk_ReadEarPhoneVol(&raw) != 0) return;
    const int level = levelOfRaw(raw);
    VolConfig c = ReadVolConfig();
    // Only a reading that differs from the file's earphone value is written, and savedEarphone is
    // left alone so the user's level can be restored later.
    if (level == c.earphone) return;
    c.earphone = level;
    WriteVolConfig(c);
    earphoneLevel_ = level;
    setBar(EarphoneTrackBar, level);
}

void TCall_managerform::setCardEarphone(int level) {
    if (Velk_SetEarphoneVol(static_cast<std::uint8_t>(level)) == 0) {
        earphoneLevel_ = level;
        setBar(EarphoneTrackBar, level);
    }
}

// A dialled call that connects, or ends unconnected, gets the user's level back.
void TCall_managerform::restoreEarphoneAfterDial() {
    // Emergency calls keep the level they have.
    if (emergency_) return;
    const VolConfig c = ReadVolConfig();
    setBar(EarphoneTrackBar, c.savedEarphone);
    // The card gets the value read back from the bar, and earphoneLevel_ follows it.
    Velk_SetEarphoneVol(static_cast<std::uint8_t>(EarphoneTrackBar->value()));
    earphoneLevel_ = EarphoneTrackBar->value();
}

void TCall_managerform::EarphoneChanged(int level) {
    if (level == earphoneLevel_) return;
    // If the card refuses the level, the bar goes back to the last accepted level, error 5011 is
    // shown, and the file is not touched.
    if (Velk_SetEarphoneVol(static_cast<std::uint8_t>(level)) != 0) {
        setBar(EarphoneTrackBar, earphoneLevel_);
        error(5011);
        return;
    }
    earphoneLevel_ = level;
    VolConfig c = ReadVolConfig();
    // A level the user sets becomes both the current and the saved earphone level, and the file is
    // rewritten only if either one differs.
    if (c.earphone != level || c.savedEarphone != level) {
        c.earphone = level;
        c.savedEarphone = level;
        WriteVolConfig(c);
    }
}

void TCall_managerform::MicrophoneChanged(int level) {
    if (level == microphoneLevel_) return;
    // On failure the bar reverts and error 5012 is shown; on success the file's microphone value
    // is updated only if it changed.
    if (Velk_SetMicrophoneVol(static_cast<std::uint8_t>(level)) != 0) {
        setBar(MicrophoneTrackBar, microphoneLevel_);
        error(5012);
        return;
    }
    microphoneLevel_ = level;
    VolConfig c = ReadVolConfig();
    if (c.microphone != level) {
        c.microphone = level;
        WriteVolConfig(c);
    }
}
