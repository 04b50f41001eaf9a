#include "velkdev/pc/pcfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pcdb::file {
namespace {

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// SQLite's word for a file that is not a sound database, as against one it
// could not get at.
Verdict fromError(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return Verdict::Damaged;
    default:
        return Verdict::Unreadable;
    }
}

// The first column of the first row of sql, or the SQLite error.
int firstValue(sqlite3* db, const char* sql, std::string* text) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            *text = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            text->clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

std::uint32_t bigEndian32(const QByteArray& b, int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The SQLite file header: magic text, and at offset 56 the text encoding.
constexpr int kHeaderSize = 100;
constexpr int kEncodingAt = 56;
constexpr std::uint32_t kUtf8 = 1;

Verdict judgeOpen(sqlite3* db, std::uint32_t encoding, int applicationId) {
    std::string value;
    if (int rc = firstValue(db, "PRAGMA application_id", &value)) return fromError(rc);
    if (std::strtoll(value.c_str(), nullptr, 10) != applicationId) {
        // No mark and no tables: a store whose first start was cut short.
        std::string objects;
        if (int rc = firstValue(db, "SELECT COUNT(*) FROM sqlite_master", &objects)) return fromError(rc);
        return value == "0" && objects == "0" ? Verdict::Empty : Verdict::Damaged;
    }
    // Ours are UTF-8; SQLite would take an unknown value for UTF-8 on its own
    // and then refuse to copy between this file and a store.
    if (encoding != kUtf8) return Verdict::Damaged;
    if (int rc = firstValue(db, "PRAGMA quick_check", &value)) return fromError(rc);
    return value == "ok" ? Verdict::Whole : Verdict::Damaged;
}

// Makes the renames in folder last through a power cut.
void syncFolder(const QString& path) {
    const int fd = ::open(local(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The first name "<path><tag>", "<path><tag>-2", ... that is free, with its log.
QString freeName(const QString& path, const QString& tag) {
    for (int n = 1; n < 10000; ++n) {
        const QString name = path + tag + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (!exists(name) && !exists(logOf(name))) return name;
    }
    return {};
}

bool renameFile(const QString& from, const QString& to) {
    return ::rename(local(from).constData(), local(to).constData()) == 0;
}

}  // namespace

QString logOf(const QString& path) { return path + QStringLiteral("-wal"); }

bool exists(const QString& path) {
    struct stat st;
    return ::lstat(local(path).constData(), &st) == 0;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::stat(local(a).constData(), &sa) == 0 && ::stat(local(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Verdict judge(const QString& path, int applicationId) {
    struct stat st;
    if (::stat(local(path).constData(), &st) != 0) return errno == ENOENT ? Verdict::Empty : Verdict::Unreadable;
    if (!S_ISREG(st.st_mode)) return Verdict::Unreadable;
    // SQLite itself drops a log beside an empty file.
    if (st.st_size == 0) return Verdict::Empty;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Verdict::Unreadable;
    const QByteArray header = f.read(kHeaderSize);
    f.close();
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Verdict::Damaged;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(local(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const Verdict v = rc == SQLITE_OK ? judgeOpen(db, bigEndian32(header, kEncodingAt), applicationId) : fromError(rc);
    sqlite3_close_v2(db);
    return v;
}

QString keepAside(const QString& path) {
    const QString kept = freeName(path, QStringLiteral(".damaged"));
    if (kept.isEmpty() || !renameFile(path, kept)) return {};
    // Without its log a store may lack its last commits; a log that cannot
    // follow is moved aside later, before anything is put in place.
    if (exists(logOf(path))) renameFile(logOf(path), logOf(kept));
    QFile::remove(path + QStringLiteral("-shm"));
    syncFolder(path);
    return QFileInfo(kept).fileName();
}

bool moveIntoPlace(const QString& side, const QString& path) {
    if (QFileInfo(logOf(path)).size() == 0) QFile::remove(logOf(path));
    if (exists(logOf(path))) {
        const QString aside = freeName(logOf(path), QStringLiteral(".orphaned"));
        if (aside.isEmpty() || !renameFile(logOf(path), aside)) return false;
    }
    QFile::remove(path + QStringLiteral("-shm"));
    if (!renameFile(side, path)) return false;
    syncFolder(path);
    return true;
}

void removeSide(const QString& side) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(side + QLatin1String(suffix));
}

}  // namespace pcdb::file
