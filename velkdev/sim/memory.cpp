/*
 * Holds the card's memory file as one JSON object of named sections in a single process-wide
 * state. load sets the path, then reads and checks the file; setSection changes one section and
 * rewrites the whole file atomically; unload drops everything. Writes are refused until load has
 * run, and a failed write restores the section it changed, so the held sections do not run ahead
 * of the file. encode and decode carry raw bytes as Base64 text inside sections.
 */
#include "velkdev/sim/memory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "platform/files.h"
#include "velkdev/pc/pcfile.h"

namespace sim {
namespace {

const QString kFormat = QStringLiteral("linkora-simcard");
constexpr int kVersion = 1;

struct State {
    QString path;
    QJsonObject sections;
    bool loaded = false;
};
State& state() {
    static State s;
    return s;
}

bool write(const State& s) {
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("sections"), s.sections);
    // The format tag and version written here are exactly what parse checks, so a file of another
    // kind or version is not read as sections.
    return files::WriteAtomic(s.path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

// The sections of a well-formed file, or nothing for anything else.
std::optional<QJsonObject> parse(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat) return std::nullopt;
    // A missing or non-integer version reads as -1 and is rejected like a wrong one.
    if (root.value(QStringLiteral("version")).toInt(-1) != kVersion) return std::nullopt;
    const QJsonValue sections = root.value(QStringLiteral("sections"));
    if (!sections.isObject()) return std::nullopt;
    return sections.toObject();
}

}  // namespace

QJsonValue Memory::section(const QString& name) const { return state().sections.value(name); }

bool Memory::setSection(const QString& name, const QJsonValue& value) {
    State& s = state();
    // Before load there is no file to write to, so nothing is changed.
    if (!s.loaded) return false;
    const QJsonValue previous = s.sections.value(name);
    s.sections.insert(name, value);
    if (write(s)) return true;
    // A section that was absent before is removed again rather than left holding the new value.
    if (previous.isUndefined())
        s.sections.remove(name);
    else
        s.sections.insert(name, previous);
    return false;
}

QString Memory::encode(const void* data, std::size_t size) {
    return QString::fromLatin1(
        QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)).toBase64());
}

QByteArray Memory::decode(const QJsonValue& text) {
    if (!text.isString()) return {};
    // Any non-Base64 character makes the result empty, the same as a missing or non-string value.
    auto r = QByteArray::fromBase64Encoding(text.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

void Memory::load(const QString& path) {
    State& s = state();
    s.path = path;
    s.sections = QJsonObject();
    // Marked loaded even when no file exists yet, so the first setSection creates the file.
    s.loaded = true;
    if (!QFile::exists(path)) return;
    const auto bytes = files::ReadAll(path);
    if (bytes) {
        if (auto sections = parse(*bytes)) {
            s.sections = *sections;
            return;
        }
    }
    // Damaged or foreign: keep it aside for inspection under a name of its
    // own (an earlier damaged file is kept too) and start empty, so the next
    // write cannot destroy what was there.
    if (pcdb::file::keepAside(path).isEmpty()) QFile::copy(path, path + QStringLiteral(".damaged"));
}

void Memory::unload() {
    State& s = state();
    s.sections = QJsonObject();
    // After this, setSection fails until the next load.
    s.loaded = false;
}

bool Memory::loaded() const { return state().loaded; }

Memory& memory() {
    static Memory m;
    return m;
}

}  // namespace sim
