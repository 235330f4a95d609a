// One app per session, on the private session bus the suite runs in: the real executable, launched
// while an instance holds the app's name, brings that instance's window forward and exits 0; the name
// is free again once its holder is gone; a restart hands the name to the new copy, which runs on.

#include "platform/qt_platform.h"
#include "platform/single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <sys/types.h>

using orvane::platform::SingleInstance;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondLaunchBringsTheFirstForward();
    void nameIsFreeOnceTheHolderIsGone();
    void restartLeavesTheNewCopyRunning();
};

void TestSingleInstance::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs a session bus (run under dbus-run-session)");
}

void TestSingleInstance::secondLaunchBringsTheFirstForward()
{
    const QString appId = QStringLiteral(ORVANE_APP_ID);
    SingleInstance first(appId);
    QCOMPARE(first.claim(), SingleInstance::Outcome::first);
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(appId));

    QWindow window;
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowStates(Qt::WindowMinimized);
    orvane::platform::QtWindowManager manager(&window);
    connect(&first, &SingleInstance::activated, &manager, [&manager] { manager.bringForward(); });
    QSignalSpy activated(&first, &SingleInstance::activated);

    // The real executable, as a menu entry or a terminal would start it.
    QTemporaryDir home;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-from-the-launcher"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(ORVANE_HOST_EXE), {});
    QVERIFY(second.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 30000);
    // The second launch exits straight after handing over; it may be gone already (waitForFinished
    // answers false for a process that has finished).
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The launcher's token reached this instance (the window system uses it to grant the focus).
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("token-from-the-launcher"));
    QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    QVERIFY(window.isVisible());
}

void TestSingleInstance::nameIsFreeOnceTheHolderIsGone()
{
    const QString appId = QStringLiteral(ORVANE_APP_ID);
    {
        SingleInstance first(appId);
        QCOMPARE(first.claim(), SingleInstance::Outcome::first);
    }
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(appId));
    SingleInstance next(appId);
    QCOMPARE(next.claim(), SingleInstance::Outcome::first);
    // The object path follows the id.
    QCOMPARE(SingleInstance::objectPath(QStringLiteral("com.example.My-App")), QStringLiteral("/com/example/My_App"));
}

void TestSingleInstance::restartLeavesTheNewCopyRunning()
{
    const QString appId = QStringLiteral(ORVANE_APP_ID);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QTemporaryDir home;
    const QByteArray ownHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8()); // the new copy's settings stay in the test's folder

    // Both cores busy: the new copy starts while the old one is still there, as on a loaded machine.
    std::vector<std::unique_ptr<QProcess>> load;
    for (int i = 0; i < 2; ++i) {
        load.push_back(std::make_unique<QProcess>());
        load.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    }

    // A file this process holds open (without close-on-exec, as a library's socket may be): the
    // new copy must not inherit it.
    const QString held = home.filePath(QStringLiteral("held-open"));
    QVERIFY(QFile(held).open(QIODevice::WriteOnly));
    const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    QVERIFY(heldFd >= 0);

    for (int round = 0; round < 2; ++round) {
        SingleInstance old(appId);
        QCOMPARE(old.claim(), SingleInstance::Outcome::first);
        QSignalSpy activated(&old, &SingleInstance::activated);
        qint64 pid = 0;
        QVERIFY(old.handOverTo(QStringLiteral(ORVANE_HOST_EXE), {}, &pid));
        QVERIFY(pid > 0);
        QVERIFY(!old.owns());
        // The old instance lives on for now (an app takes a moment to end): the new copy still
        // takes the name rather than handing itself over to the old one and exiting.
        QTRY_COMPARE_WITH_TIMEOUT(bus->servicePid(appId).value(), uint(pid), 60000);
        QTest::qWait(1000);
        QCOMPARE(::kill(pid_t(pid), 0), 0);
        QCOMPARE(activated.size(), 0);
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        QVERIFY(fds.exists());
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            QVERIFY2(fd.symLinkTarget() != held, "the new copy holds a file of the old one");
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(appId), 30000);
    }
    ::close(heldFd);
    for (auto &p : load) {
        p->kill();
        p->waitForFinished();
    }
    qputenv("HOME", ownHome);

    // A program that does not start leaves the name with its holder.
    SingleInstance holder(appId);
    QCOMPARE(holder.claim(), SingleInstance::Outcome::first);
    QVERIFY(!holder.handOverTo(home.filePath(QStringLiteral("no-such-program")), {}));
    QVERIFY(holder.owns());
    QVERIFY(bus->isServiceRegistered(appId));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
