// The rewind window's folder on disk: private (0700 inside a 0700 root, a wider root narrowed), gone
// with what is in it when the player lets go, refused under a symbolic link; and the sweep at start
// that removes what a process that died left, and only that.

#include "features/player/mpv/rewind_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orvane;

class TestRewindCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void privateAndRemovedWithItsContents();
    void refusesALinkedRoot();
    void sweepTakesOnlyTheDeadsFolders();
};

namespace {
int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

bool writeFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("media") == 5;
}
} // namespace

void TestRewindCache::privateAndRemovedWithItsContents()
{
    QTemporaryDir home;
    const QString root = home.filePath(QStringLiteral("cache/rewind"));
    QString kept;
    {
        RewindCache first(root);
        RewindCache second(root);
        QVERIFY(first.isValid() && second.isValid());
        QVERIFY(first.path() != second.path()); // two players, two windows
        QCOMPARE(QFileInfo(first.path()).path(), root);
        QCOMPARE(modeOf(root), 0700);
        QCOMPARE(modeOf(first.path()), 0700);
        QVERIFY(writeFile(first.path() + QStringLiteral("/mpv-cache-1.dat")));
        QVERIFY(QDir().mkpath(first.path() + QStringLiteral("/deeper")));
        kept = second.path();
    }
    QVERIFY(QFileInfo::exists(root));
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(kept));

    // A root someone made wider is narrowed before it is used.
    QVERIFY(QFile::setPermissions(
        root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
    RewindCache again(root);
    QVERIFY(again.isValid());
    QCOMPARE(modeOf(root), 0700);
}

void TestRewindCache::refusesALinkedRoot()
{
    QTemporaryDir home;
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString root = home.filePath(QStringLiteral("rewind"));
    QVERIFY(QFile::link(elsewhere, root));
    RewindCache cache(root);
    QVERIFY(!cache.isValid());
    QVERIFY(cache.path().isEmpty());
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(RewindCache::sweep(root), 0); // nor is a linked root swept
}

void TestRewindCache::sweepTakesOnlyTheDeadsFolders()
{
    QTemporaryDir home;
    const QString root = home.filePath(QStringLiteral("rewind"));
    RewindCache mine(root);
    QVERIFY(mine.isValid());
    // A process that has ended (and been reaped): its id no longer runs.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(ended.waitForStarted(10000));
    const qint64 deadPid = ended.processId();
    QVERIFY(deadPid > 0);
    ended.kill();
    QVERIFY(ended.waitForFinished(10000));
    const QString dead = root + QStringLiteral("/%1-1").arg(deadPid);
    QVERIFY(QDir().mkpath(dead + QStringLiteral("/inner")));
    QVERIFY(writeFile(dead + QStringLiteral("/mpv-cache-2.dat")));
    // A folder whose process id runs again (here: this process's own id) but whose lock nobody holds
    // is a dead run's too; one without a lock file counts as held.
    const QString reused = root + QStringLiteral("/%1-900").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(reused));
    QVERIFY(writeFile(reused + QStringLiteral("/.lock")));
    const QString unlocked = root + QStringLiteral("/%1-901").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(unlocked));
    // Names this code never makes stay as they are.
    const QString other = root + QStringLiteral("/notes");
    QVERIFY(QDir().mkpath(other));
    QVERIFY(writeFile(root + QStringLiteral("/12345-1.txt")));

    QCOMPARE(RewindCache::sweep(root), 2);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(!QFileInfo::exists(reused));
    QVERIFY(QFileInfo::exists(unlocked));
    QVERIFY(QFileInfo::exists(mine.path())); // this process runs and holds its lock
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/12345-1.txt")));
    QCOMPARE(RewindCache::sweep(home.filePath(QStringLiteral("absent"))), 0);
}

QTEST_GUILESS_MAIN(TestRewindCache)
#include "tst_rewind_cache.moc"
