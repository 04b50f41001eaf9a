// velkdev: network selection (selection mode, band, operator search and
// manual choice) and the caller-identity setting of the supplementary
// services. Included by velkdev.h; every call returns VELK_OK (0) on success.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One operator found by a search (Velk_GetOperaterList), 128 bytes; texts
// NUL-terminated. One row per operator and access technology.
struct _VELK_OPERATOR_RECORD {
    std::int32_t state;               // 0   VELK_OPERATOR_*
    char longName[68];                // 4
    char shortName[20];               // 72
    char numeric[12];                 // 92  MCC followed by MNC ("00101")
    char accessTech[24];              // 104 "0" GSM (2G), "2" UTRAN (3G); other values: other technologies
};
static_assert(sizeof(_VELK_OPERATOR_RECORD) == 128);
static_assert(offsetof(_VELK_OPERATOR_RECORD, longName) == 4);
static_assert(offsetof(_VELK_OPERATOR_RECORD, shortName) == 72);
static_assert(offsetof(_VELK_OPERATOR_RECORD, numeric) == 92);
static_assert(offsetof(_VELK_OPERATOR_RECORD, accessTech) == 104);

// A manual operator choice (Velk_SetOperator), 76 bytes.
struct _VELK_OPERATOR_CHOICE {
    std::uint32_t mode;               // 0   1: manual
    std::uint32_t format;             // 4   2: numeric identity
    char numeric[64];                 // 8   NUL-terminated
    std::uint32_t accessTech;         // 72  0 GSM (2G), 2 UTRAN (3G)
};
static_assert(sizeof(_VELK_OPERATOR_CHOICE) == 76);
static_assert(offsetof(_VELK_OPERATOR_CHOICE, format) == 4);
static_assert(offsetof(_VELK_OPERATOR_CHOICE, numeric) == 8);
static_assert(offsetof(_VELK_OPERATOR_CHOICE, accessTech) == 72);
#pragma pack(pop)

inline constexpr std::int32_t VELK_OPERATOR_UNKNOWN = 0;
inline constexpr std::int32_t VELK_OPERATOR_AVAILABLE = 1;
inline constexpr std::int32_t VELK_OPERATOR_CURRENT = 2;
inline constexpr std::int32_t VELK_OPERATOR_FORBIDDEN = 3;

// Selection modes (Velk_SetNetworkSelectMode / Velk_GetNetworkSelectMode).
inline constexpr std::uint8_t VELK_SELECT_MANUAL = 0;      // read back only: an operator was chosen by hand
inline constexpr std::uint8_t VELK_SELECT_AUTO_2G = 1;     // automatic, GSM networks only
inline constexpr std::uint8_t VELK_SELECT_AUTO_3G = 2;     // automatic, UMTS networks only
inline constexpr std::uint8_t VELK_SELECT_SEARCH = 4;      // ready for a search and a manual choice
inline constexpr std::uint8_t VELK_SELECT_AUTO = 5;        // automatic, 3G preferred, else 2G

// Bands (Velk_SetNetworkSelectMode_Varenta / Velk_GetBandSelectMode; 2 read
// back means no band is fixed).
inline constexpr std::uint8_t VELK_BAND_STANDARD = 0;
inline constexpr std::uint8_t VELK_BAND_ALTERNATIVE = 1;
inline constexpr std::uint8_t VELK_BAND_NONE = 2;

VELK_API VELK_RESULT Velk_GetNetworkSelectMode(std::uint8_t* mode);
// 1, 2, 5: automatic selection, which registers again on the best allowed
// network; 4: the card stays where it is, ready for a search.
VELK_API VELK_RESULT Velk_SetNetworkSelectMode(std::uint8_t mode);
// The band the card listens on (0 or 1); the card registers again.
VELK_API VELK_RESULT Velk_SetNetworkSelectMode_Varenta(std::uint8_t band);
VELK_API VELK_RESULT Velk_GetBandSelectMode(std::uint8_t* band);
// Searches the networks in reach and fills *list (the caller's buffer) with
// at most *count records; *count comes back as the number of rows found,
// which may exceed the room given. The search takes some seconds: call it
// from a worker thread. 7314 from the library thread.
VELK_API VELK_RESULT Velk_GetOperaterList(_VELK_OPERATOR_RECORD** list, std::uint32_t* count);
// Registers on the chosen operator and returns when that succeeded (0) or
// failed: 7310 a forbidden network, 1 not found or not reached. Blocks for
// the registration: call it from a worker thread.
VELK_API VELK_RESULT Velk_SetOperator(const _VELK_OPERATOR_CHOICE* choice);

// Caller identity presentation on incoming calls: 1 on, 0 off.
VELK_API VELK_RESULT Velk_CallerModeSetCmd(std::uint8_t mode);
