// The computer store's files on disk, handled so that neither a kill nor a
// damaged file costs what is stored: a file is judged read-only before it is
// used, a damaged one is moved aside under a name of its own, and a new or
// restored store is built whole under a side name and renamed into place.
// Every function works on closed files; the caller holds pcdb::lock().
#pragma once

#include <QString>

namespace pcdb::file {

enum class Verdict {
    Whole,       // a store of ours that reads back completely
    Empty,       // nothing to keep: absent, zero bytes, or a database with no tables and no mark
    Damaged,     // damaged, or not ours: must be kept, never written
    Unreadable,  // cannot be looked at now (no access, not a file, out of memory)
};
// How the store at path stands, read together with its write-ahead log.
// Reading only: the file and its log are left exactly as they are.
Verdict judge(const QString& path, int applicationId);

// Moves path (and its log) to the first free "<name>.damaged",
// "<name>.damaged-2", ... beside it; the file name it got, empty on failure.
QString keepAside(const QString& path);
// Renames the closed, whole database at side over path. A log still beside
// path belongs to the file being replaced and SQLite would replay it into the
// new one, so it is moved aside first.
bool moveIntoPlace(const QString& side, const QString& path);
// Deletes a side file with its log, index and journal.
void removeSide(const QString& side);

bool exists(const QString& path);          // a dangling link counts
bool sameFile(const QString& a, const QString& b);
QString logOf(const QString& path);        // the write-ahead log's name

}  // namespace pcdb::file
