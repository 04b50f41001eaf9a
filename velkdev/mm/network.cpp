// The ModemManager backend's network choice: selection by allowed modes
// (SetCurrentModes, where the modem offers it), automatic registration,
// the operator search (Modem3gpp.Scan) and a manual choice (Register).
// Searching and registering take seconds; the front runs them off the
// library thread and the program off the interface thread.
#include <QDBusArgument>
#include <QDBusMetaType>
#include <cstring>

#include "platform/codepage.h"
#include "velkdev/mm/bus.h"
#include "velkdev/mm/families.h"
#include "velkdev/mm/mapping.h"
#include "velkdev/mm/modem.h"

namespace mm {
namespace {

constexpr int kScanMs = 120000;  // a search may take two minutes on a real network

// ModemManager's modes: allowed and preferred, per selection mode.
struct Modes {
    std::uint8_t select;
    std::uint32_t allowed, preferred;
};
constexpr std::uint32_t k2g = 2, k3g = 4;
constexpr Modes kModes[] = {
    {VELK_SELECT_AUTO_2G, k2g, 0},
    {VELK_SELECT_AUTO_3G, k3g, 0},
    {VELK_SELECT_AUTO, k2g | k3g, k3g},
};

// Access technology of a search row as the program shows it: "0" GSM,
// "2" UTRAN, "7" E-UTRAN (TS 27.007 <AcT>).
const char* actOf(std::uint32_t tech) {
    if (tech & ((1u << 14) | (1u << 15))) return "7";
    if (tech & 0x3E0u) return "2";  // UMTS .. HSPA+
    return "0";
}

struct Selection {
    std::mutex m;
    bool manual = false;  // the last choice was an operator chosen by hand
};
Selection& sel() {
    static Selection s;
    return s;
}

VELK_RESULT setModes(std::uint32_t allowed, std::uint32_t preferred) {
    QDBusArgument modes;
    modes.beginStructure();
    modes << allowed << preferred;
    modes.endStructure();
    return Call(Read().modem.path, Iface("Modem"), QStringLiteral("SetCurrentModes"), {QVariant::fromValue(modes)}).result;
}

VELK_RESULT registerOn(const QString& code, int timeoutMs) {
    return Call(Read().modem.path, Iface("Modem.Modem3gpp"), QStringLiteral("Register"), {code}, timeoutMs).result;
}

class MmNetwork final : public velk::NetworkFamily {
public:
    VELK_RESULT GetNetworkSelectMode(std::uint8_t* mode) override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        {
            std::lock_guard<std::mutex> g(sel().m);
            if (sel().manual) {
                *mode = VELK_SELECT_MANUAL;
                return VELK_OK;
            }
        }
        const Reply r = Get(Read().modem.path, Iface("Modem"), QStringLiteral("CurrentModes"));
        std::uint32_t allowed = 0, preferred = 0;
        if (!r.result && r.first().userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument a = r.first().value<QDBusArgument>();
            a.beginStructure();
            a >> allowed >> preferred;
            a.endStructure();
        }
        *mode = VELK_SELECT_AUTO;
        for (const Modes& m : kModes)
            if ((allowed & (k2g | k3g)) == m.allowed) *mode = m.select;
        return VELK_OK;
    }

    VELK_RESULT SetNetworkSelectMode(std::uint8_t mode) override {
        if (VELK_RESULT r = Require(Read(), Need::Online)) return r;
        if (mode == VELK_SELECT_SEARCH) return VELK_OK;  // the card stays where it is
        for (const Modes& m : kModes) {
            if (m.select != mode) continue;
            const VELK_RESULT r = setModes(m.allowed, m.preferred);
            // Without a vendor plugin the generic modem has one mode: automatic still works.
            if (r && !(r == VELK_E_UNSUPPORTED && mode == VELK_SELECT_AUTO)) return r;
            {
                std::lock_guard<std::mutex> g(sel().m);
                sel().manual = false;
            }
            return registerOn(QString(), kLongMs);
        }
        return VELK_E_BAD_ARGUMENT;
    }

    // Bands are a vendor plugin's: ModemManager's generic modem has none to choose.
    VELK_RESULT SetBand(std::uint8_t) override { return unsupported(); }
    VELK_RESULT GetBandSelectMode(std::uint8_t*) override { return unsupported(); }

    VELK_RESULT GetOperaterList(_VELK_OPERATOR_RECORD* list, std::uint32_t* count) override {
        if (VELK_RESULT r = Require(Read(), Need::Online)) return r;
        const Reply r = Call(Read().modem.path, Iface("Modem.Modem3gpp"), QStringLiteral("Scan"), {}, kScanMs);
        if (r.result) return r.result;
        std::uint32_t found = 0;
        const std::uint32_t room = *count;
        if (r.first().userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument a = r.first().value<QDBusArgument>();
            a.beginArray();
            while (!a.atEnd()) {
                QVariantMap row;
                a >> row;
                if (found < room) fill(list[found], ToMap(QVariant(row)));
                ++found;
            }
            a.endArray();
        }
        *count = found;
        return VELK_OK;
    }

    VELK_RESULT SetOperator(const _VELK_OPERATOR_CHOICE& choice) override {
        if (VELK_RESULT r = Require(Read(), Need::Online)) return r;
        char numeric[sizeof choice.numeric + 1] = {};
        std::memcpy(numeric, choice.numeric, sizeof choice.numeric);
        if (!IsDigits(numeric, 5, 6)) return VELK_E_BAD_ARGUMENT;
        const VELK_RESULT r = registerOn(QString::fromLatin1(numeric), kScanMs);
        if (r == VELK_OK) {
            std::lock_guard<std::mutex> g(sel().m);
            sel().manual = true;
        }
        return r;
    }

private:
    static VELK_RESULT unsupported() {
        if (VELK_RESULT r = Require(Read(), Need::Started)) return r;
        return VELK_E_UNSUPPORTED;
    }

    static void fill(_VELK_OPERATOR_RECORD& r, const QVariantMap& row) {
        r.state = static_cast<std::int32_t>(row.value(QStringLiteral("status")).toUInt());
        if (r.state < VELK_OPERATOR_UNKNOWN || r.state > VELK_OPERATOR_FORBIDDEN) r.state = VELK_OPERATOR_UNKNOWN;
        auto put = [](char* field, std::size_t size, const QString& text) {
            codepage::CopyText(field, size, codepage::FromQString(text).constData());
        };
        put(r.longName, sizeof r.longName, row.value(QStringLiteral("operator-long")).toString());
        put(r.shortName, sizeof r.shortName, row.value(QStringLiteral("operator-short")).toString());
        put(r.numeric, sizeof r.numeric, row.value(QStringLiteral("operator-code")).toString());
        put(r.accessTech, sizeof r.accessTech,
            QString::fromLatin1(actOf(row.value(QStringLiteral("access-technology")).toUInt())));
    }
};

}  // namespace

velk::NetworkFamily& networkFamily() {
    static MmNetwork f;
    return f;
}

}  // namespace mm
