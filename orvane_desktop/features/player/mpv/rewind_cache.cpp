#include "features/player/mpv/rewind_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRewind, "orvane.player.rewind", QtWarningMsg)

namespace orvane {

namespace {

// A folder made here, or already there, that is a real folder of this user with no one else's
// access (it is set to 0700 if it was wider). A symbolic link or someone else's folder is refused:
// the cache would leave the user's own space.
bool privateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st = {};
    // lstat examines the entry itself, so a link to a directory fails the S_ISDIR test; stat would
    // follow it.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists under
// another user. Zero and negative ids would address process groups, hence the guard.
bool processRuns(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Whether the folder's process is gone. Its lock tells, whatever became of its process id (which may
// run again, or belong to a process this one cannot see); a folder without a lock file is judged by
// its process id alone.
bool abandoned(const QString &folder, qint64 pid)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1StringView(RewindCache::lockName));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT && !processRuns(pid);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

const QRegularExpression &folderName()
{
    // Also the name a folder is made under, left by a process that died while making it.
    static const QRegularExpression name(QStringLiteral("^(?:\\.making-)?([0-9]+)-[0-9]+$"));
    return name;
}

} // namespace

QString RewindCache::defaultRoot() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/rewind"); }

RewindCache::RewindCache(const QString &root)
{
    static std::atomic<int> serial{0};
    if (!QDir().mkpath(QFileInfo(root).path()) || !privateFolder(root)) {
        qCWarning(lcRewind) << "no private folder for the rewind window; live streams play without one";
        return;
    }
    // Made under a name the sweep does not take, locked, then given its name: a sweep never sees it
    // unlocked. Only a folder this made is ever removed here; a name already taken moves on to the
    // next number.
    const qint64 pid = QCoreApplication::applicationPid();
    for (int tries = 0; tries < 100 && path_.isEmpty(); ++tries) {
        const int n = ++serial;
        const QString making = root + QStringLiteral("/.making-%1-%2").arg(pid).arg(n);
        const QString path = root + QStringLiteral("/%1-%2").arg(pid).arg(n);
        if (QFileInfo::exists(path) || ::mkdir(QFile::encodeName(making).constData(), 0700) != 0)
            continue;
        // Held until the folder goes (and by the system for a process that dies), so a sweep knows
        // the folder is in use whatever becomes of the process id.
        const QByteArray lock = QFile::encodeName(making + QLatin1Char('/') + QLatin1StringView(lockName));
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0
            || ::renameat2(AT_FDCWD, QFile::encodeName(making).constData(), AT_FDCWD, QFile::encodeName(path).constData(), RENAME_NOREPLACE)
                != 0) {
            if (fd >= 0)
                ::close(fd);
            QDir(making).removeRecursively();
            continue;
        }
        lock_ = fd;
        path_ = path;
    }
    if (path_.isEmpty())
        qCWarning(lcRewind) << "the rewind window's folder could not be made";
}

RewindCache::~RewindCache()
{
    if (!path_.isEmpty())
        QDir(path_).removeRecursively();
    if (lock_ >= 0)
        ::close(lock_);
}

int RewindCache::sweep(const QString &root)
{
    QFileInfo info(root);
    if (!info.isDir() || info.isSymLink())
        return 0;
    int removed = 0;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = folderName().match(name);
        const QString path = root + QLatin1Char('/') + name;
        if (!m.hasMatch() || !abandoned(path, m.captured(1).toLongLong()))
            continue;
        if (!QFileInfo(path).isSymLink() && QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace orvane
