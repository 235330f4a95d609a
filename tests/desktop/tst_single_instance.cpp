// One app per session, on the private session bus the suite runs in: the real executable, launched
// while an instance holds the app's name, brings that instance's window forward and exits 0; the name
// is free again once its holder is gone.

#include "platform/single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using orvane::platform::SingleInstance;

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondLaunchBringsTheFirstForward();
    void nameIsFreeOnceTheHolderIsGone();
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
    connect(&first, &SingleInstance::activated, &window, [&window] { orvane::platform::bringToFront(&window); });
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

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
