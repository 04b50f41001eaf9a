#pragma once
// The driver's registry keys, as a card driver's install would write them.
// The data-connection window finds the card's modem through them, so every
// backend writes them when its card appears, whichever card that is.

namespace velk {

// The modem's friendly name as the driver keys give it (the dial-up device name).
inline constexpr const char* kModemFriendlyName = "Linkora 3G Modem";
inline constexpr const char* kServiceEnumKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\QELusbmdm6k\\Enum";
inline constexpr const char* kDeviceInstance = "USB\\VID_1E0E_PID_9001\\LK3G0001";
inline constexpr const char* kDriverValue = "{4D36E96D-E325-11CE-BFC1-08002BE10318}\\0000";

// The card is attached: its enumeration, device and class keys.
void WriteDriverKeys();
// The card is gone: the service lists no attached device.
void WriteDeviceGone();

}  // namespace velk
