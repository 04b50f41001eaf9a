/*
 * Picks and records the per-user program folder, where configuration and state live, and resolves
 * names against it. InitProgramFolder takes the folder from --folder or from XDG_DATA_HOME (or
 * ~/.local/share), and UseProgramFolder creates it, copies in shipped defaults and language files,
 * makes it the working directory and stores it under g_lock. ProgramFolder, NativePath and
 * InFolder resolve against it, using the working directory until a folder is set. Shipped sources
 * come from beside the executable in a build tree, or from under the install prefix.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <dlfcn.h>
#include <mutex>

namespace paths {
namespace {
// Guards g_folder, which ProgramFolder reads from any thread.
std::mutex g_lock;
QString g_folder;

// Without a QCoreApplication, the working directory stands in.
QString exeDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// Copies every file of src into dst. Files the user may change (configuration)
// are copied only when missing; shipped read-only files (language, pictures,
// sounds, help) are refreshed when the installed copy differs in size or is newer.
bool seed(const QString& src, const QString& dst) {
    QDir s(src);
    if (!s.exists()) return true;
    bool ok = true;
    QDirIterator it(src, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = s.relativeFilePath(from);
        const QString to = QDir(dst).filePath(rel);
        QFileInfo fi(to), si(from);
        const bool userFile = rel.endsWith(QLatin1String(".ran"));
        if (fi.exists()) {
            if (userFile) continue;
            if (fi.size() == si.size() && fi.lastModified() >= si.lastModified()) continue;
            // QFile::copy does not overwrite an existing file, so the stale copy is removed first.
            QFile::remove(to);
        }
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to)) {
            ok = false;
            continue;
        }
        // Profiles hold credentials: readable by their owner only.
        QFile::setPermissions(to, userFile ? (QFile::ReadOwner | QFile::WriteOwner)
                                           : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
    }
    return ok;
}
}  // namespace

// Beside the program in a build folder; under the prefix once installed
// (<prefix>/bin/linkora, <prefix>/share/linkora, <prefix>/lib/linkora).
static QString besideOrInstalled(const char* beside, const char* installed) {
    const QDir exe(exeDir());
    const QString here = exe.filePath(QString::fromLatin1(beside));
    if (QFileInfo(here).isDir()) return here;
    return QDir::cleanPath(exe.filePath(QString::fromLatin1(installed)));
}

QString SharedDefaultsFolder() {
    const QByteArray env = qgetenv("LINKORA_SHARE");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return besideOrInstalled("share", "../share/linkora");
}

QString InstalledLanguageFolder() { return besideOrInstalled("language", "../lib/linkora/language"); }

QString BesideProgram(const QString& name) {
    // The folder of this library, which the program's other libraries share
    // in a build folder and once installed alike.
    Dl_info info{};
    // dladdr on this function gives the path of the library that contains it.
    if (dladdr(reinterpret_cast<void*>(&BesideProgram), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(name);
    return QDir(exeDir()).filePath(name);
}

// Seeding failures are ignored; only a failure to create or enter the folder fails the call.
bool UseProgramFolder(const QString& dir, QString* error) {
    QDir d(dir);
    if (!d.exists() && !QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QString abs = QFileInfo(dir).absoluteFilePath();
    seed(SharedDefaultsFolder(), abs);
    seed(InstalledLanguageFolder(), QDir(abs).filePath(QStringLiteral("language")));
    if (!QDir::setCurrent(abs)) {
        if (error) *error = QStringLiteral("cannot enter %1").arg(abs);
        return false;
    }
    std::lock_guard<std::mutex> g(g_lock);
    g_folder = abs;
    return true;
}

bool InitProgramFolder(const QStringList& args, QString* error) {
    QString dir;
    for (int i = 0; i < args.size(); ++i) {
        // The last --folder given wins; the 9 skipped characters are "--folder=".
        if (args[i] == QLatin1String("--folder") && i + 1 < args.size()) dir = args[i + 1];
        else if (args[i].startsWith(QLatin1String("--folder="))) dir = args[i].mid(9);
    }
    if (dir.isEmpty()) {
        QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".local/share"));
        dir = QDir(base).filePath(QStringLiteral("linkora"));
    }
    return UseProgramFolder(dir, error);
}

QString ProgramFolder() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_folder.isEmpty() ? QDir::currentPath() : g_folder;
}

// Example: "./data\x.ini" becomes "<folder>/data/x.ini"; absolute paths are returned unchanged.
QString NativePath(const QString& stored) {
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(QLatin1String("./"))) p = p.mid(2);
    if (QDir::isAbsolutePath(p)) return p;
    return QDir(ProgramFolder()).filePath(p);
}

// Leading slashes are stripped, so even "/etc/x" lands inside the folder as "<folder>/etc/x".
QString InFolder(const QString& storedName) {
    QString n = storedName;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (n.startsWith(QLatin1Char('/'))) n = n.mid(1);
    return QDir(ProgramFolder()).filePath(n);
}

}  // namespace paths
