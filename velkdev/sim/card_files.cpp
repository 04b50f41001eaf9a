// The card model's own files: its memory sections.
#include <QDir>
#include <QJsonObject>
#include <QString>
#include <algorithm>

#include "platform/paths.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/memory.h"

namespace sim {

// --- Persistence -------------------------------------------------------------

void saveSim() {
    // Hands the SIM codes, counters and blocked flag to memory() as the "sim" section; loadMemory
    // reads the same keys back.
    const Live& l = live();
    QJsonObject o;
    o.insert(QStringLiteral("pin"), QString::fromStdString(l.pin));
    o.insert(QStringLiteral("puk"), QString::fromStdString(l.puk));
    o.insert(QStringLiteral("pinEnabled"), l.pinEnabled);
    o.insert(QStringLiteral("pinLeft"), l.pinLeft);
    o.insert(QStringLiteral("pukLeft"), l.pukLeft);
    o.insert(QStringLiteral("blocked"), l.blockedForGood);
    memory().setSection(QStringLiteral("sim"), o);
}

// Hands the network-lock status, unlock code and attempts left to memory() as the "card" section.
void saveCard() {
    const Live& l = live();
    QJsonObject o;
    o.insert(QStringLiteral("lockStatus"), l.lockStatus);
    o.insert(QStringLiteral("unlockCode"), QString::fromStdString(l.unlockCode));
    o.insert(QStringLiteral("unlockLeft"), l.unlockLeft);
    memory().setSection(QStringLiteral("card"), o);
}

namespace {
// Length within [min, max] and every character a digit. QChar::isDigit accepts any Unicode decimal
// digit, not only ASCII 0-9.
bool digits(const QString& s, int min, int max) {
    if (s.size() < min || s.size() > max) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}
}  // namespace

void loadMemory() {
    Live& l = live();
    memory().load(QDir(paths::ProgramFolder()).filePath(QStringLiteral("simcard.dat")));
    // Each value is taken only when it makes sense; a bad one keeps its default.
    const QJsonObject s = memory().section(QStringLiteral("sim")).toObject();
    const QString pin = s.value(QStringLiteral("pin")).toString();
    const QString puk = s.value(QStringLiteral("puk")).toString();
    if (digits(pin, 4, 8)) l.pin = pin.toStdString();
    if (digits(puk, 8, 8)) l.puk = puk.toStdString();
    l.pinEnabled = s.value(QStringLiteral("pinEnabled")).toBool(false);
    // Counters are clamped rather than refused: a stored pinLeft of 7 becomes 3, and a missing
    // value gives the default 3.
    l.pinLeft = std::clamp(s.value(QStringLiteral("pinLeft")).toInt(3), 0, 3);
    l.pukLeft = std::clamp(s.value(QStringLiteral("pukLeft")).toInt(10), 0, 10);
    // A PUK counter at 0 counts as blocked for good, even when the stored flag says false.
    l.blockedForGood = s.value(QStringLiteral("blocked")).toBool(false) || l.pukLeft == 0;
    const QJsonObject c = memory().section(QStringLiteral("card")).toObject();
    const int status = c.value(QStringLiteral("lockStatus")).toInt(VELK_LOCK_NONE);
    // A status outside the lock range is replaced by VELK_LOCK_NONE, not clamped, so a bad value
    // never leaves the card locked.
    l.lockStatus = status >= VELK_LOCK_NONE && status <= VELK_LOCK_FOR_GOOD ? static_cast<std::uint8_t>(status)
                                                                            : VELK_LOCK_NONE;
    const QString code = c.value(QStringLiteral("unlockCode")).toString();
    // The unlock code must be exactly 16 digits; otherwise the default already held in live is
    // kept.
    if (digits(code, 16, 16)) l.unlockCode = code.toStdString();
    l.unlockLeft = std::clamp(c.value(QStringLiteral("unlockLeft")).toInt(5), 0, 5);
    // A section that is missing from the file is written back with the values now in live, so the
    // defaults are stored for the next load.
    if (memory().section(QStringLiteral("sim")).isUndefined()) saveSim();
    if (memory().section(QStringLiteral("card")).isUndefined()) saveCard();
}

}  // namespace sim
