// The session holder against the reference service on 127.0.0.1: start-up as guest or signed in,
// the 401 path, both servers down, sign-in, registration, sign-out and profile refresh, and exactly
// which steps notify observers.

#include "core/desktop_services.h"
#include "core/session_controller.h"
#include "reference_server.h"

#include "await.h"
#include "fakes.h"
#include "reference_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// Starts a reference server on a temporary folder, builds the desktop services over a fake
// platform pointed at it, and puts a SessionController on top. The tests drive that controller
// through bootstrap, login, logout and refresh, and wait for each step before checking. They look
// at the result from several sides: the controller's state and error, the fake secret store, the
// server's own records, and the number of changed signals. Failures are injected as one-time rules
// on the server, so a rule has to be added just before the request it is meant for.
struct Rig
{
    // Members are destroyed in reverse order: the controller goes before the services it points
    // to, those before the platform, and the server before its data folder.
    QTemporaryDir data;
    std::unique_ptr<reference::ReferenceServer> server;
    TestPlatform platform{nullptr};
    std::unique_ptr<DesktopServices> services;
    std::unique_ptr<SessionController> session;

    explicit Rig(bool serversUp = true)
    {
        OrvaneEndpoints endpoints;
        if (serversUp) {
            server = startReferenceServer(data.path(), "t");
            endpoints = {server->accountBaseUrl(), server->contentBaseUrl()};
        } else {
            QTcpServer probe; // a port nobody listens on
            probe.listen(QHostAddress::LocalHost, 0);
            // The port has to be read before close(), since a closed server reports port 0.
            // Listening on port 0 let the system pick a free one.
            const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
            probe.close();
            endpoints = {dead, dead};
        }
        services = await(DesktopServices::create(&platform.platform, endpoints));
        session = std::make_unique<SessionController>(services.get());
    }
    // The account server's raw route for a fault.
    void fault(const QByteArray &json) { addReferenceFault(server->accountBaseUrl(), "t", json); }
};

} // namespace

class TestSessionController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bootstrapAsGuestWithConfiguration();
    void bootstrapRestoresASignedInSession();
    void unauthorizedAtStartClearsTokensQuietly();
    void bothServersDown();
    void loginAndRegister();
    void logout();
    void refreshProfile();
    void clearError();
    void expiryAnywhereSignsOut();
};

void TestSessionController::bootstrapAsGuestWithConfiguration()
{
    Rig rig;
    QSignalSpy spy(rig.session.get(), &SessionController::changed);
    QElapsedTimer clock;
    clock.start();
    await(rig.session->bootstrap());
    QVERIFY(clock.elapsed() >= 570); // the 600 ms pause (timers may fire a little early)
    QCOMPARE(rig.session->state(), SessionController::State::guest);
    QVERIFY(!rig.session->account());
    QVERIFY(!rig.session->error());
    QVERIFY(rig.services->config());
    QCOMPARE(spy.count(), 2); // booting, then once after the pause
}

void TestSessionController::bootstrapRestoresASignedInSession()
{
    Rig rig;
    QVERIFY(await(rig.session->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    // A new run over the same stored tokens.
    auto next = std::make_unique<SessionController>(rig.services.get());
    // The second controller has no account of its own yet. It shares the services, and through
    // them the secret store that the login filled, so the stored tokens are all it has to start
    // from.
    await(next->bootstrap());
    QCOMPARE(next->state(), SessionController::State::authenticated);
    QCOMPARE(next->account()->name, QStringLiteral("demo"));
    QCOMPARE(next->stateName(), QStringLiteral("authenticated"));
}

void TestSessionController::unauthorizedAtStartClearsTokensQuietly()
{
    Rig rig;
    // The tokens go in after the services are built but before bootstrap, as if left over from an
    // earlier run. The server did not issue them, so it refuses them.
    rig.platform.secrets->values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("stale"));
    rig.platform.secrets->values.insert(QStringLiteral("REFRESH_TOKEN"), QStringLiteral("stale-r"));
    await(rig.session->bootstrap());
    QCOMPARE(rig.session->state(), SessionController::State::guest);
    // A stale session at start is no error to show: the user is simply a guest.
    QVERIFY(!rig.session->error());
    QVERIFY(rig.platform.secrets->values.isEmpty());
}

void TestSessionController::bothServersDown()
{
    Rig rig(false);
    QSignalSpy spy(rig.session.get(), &SessionController::changed);
    QElapsedTimer clock;
    clock.start();
    await(rig.session->bootstrap());
    // The pause holds even when both connections are refused at once, so start-up takes no less
    // time without servers.
    QVERIFY(clock.elapsed() >= 570);
    QCOMPARE(rig.session->state(), SessionController::State::guest);
    QVERIFY(!rig.services->config());
    QVERIFY(!rig.session->error());
    QCOMPARE(spy.count(), 2);
}

void TestSessionController::loginAndRegister()
{
    Rig rig;
    await(rig.session->bootstrap());
    QSignalSpy spy(rig.session.get(), &SessionController::changed);
    QVERIFY(!await(rig.session->login(QStringLiteral("demo"), QStringLiteral("nope-nope"))));
    QCOMPARE(rig.session->state(), SessionController::State::guest); // unchanged
    QCOMPARE(rig.session->error(), QStringLiteral("Incorrect user name or password"));
    QVERIFY(!rig.session->busy());
    QCOMPARE(spy.count(), 2); // busy, then the outcome

    // Registering also signs in, and clears the error left by the failed login above.
    QVERIFY(await(rig.session->registerAccount(QStringLiteral("brandnew"), QStringLiteral("brandnew1"))));
    QCOMPARE(rig.session->state(), SessionController::State::authenticated);
    QCOMPARE(rig.session->account()->name, QStringLiteral("brandnew"));
    QVERIFY(!rig.session->error());
    // The server lists this device under the id that the services worked out at creation, so the
    // panel can recognise it later.
    QCOMPARE(rig.session->account()->devices->at(0).deviceId, rig.services->identity().id);
    QCOMPARE(rig.session->account()->devices->at(0).deviceModel, QStringLiteral("Test Model"));

    // The server's own message for a refused registration.
    QVERIFY(!await(rig.session->registerAccount(QStringLiteral("demo"), QStringLiteral("whatever1"))));
    QCOMPARE(rig.session->error(), QStringLiteral("This user name is already taken"));
    // A refused registration leaves the session that was already open as it was.
    QCOMPARE(rig.session->state(), SessionController::State::authenticated);

    // A 401 during sign-in: its message, no sign-in.
    rig.fault("{\"path\":\"/api/user/login\",\"status\":401,\"body\":\"{}\",\"times\":1}");
    // The password is right, so only the injected 401 can make this fail. The rule applies once
    // and is then used up.
    QVERIFY(!await(rig.session->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    QCOMPARE(rig.session->error(), QStringLiteral("Sessions expired"));
}

void TestSessionController::logout()
{
    Rig rig;
    QVERIFY(await(rig.session->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    // This is the number of devices registered for "demo", read straight from the server's store.
    // It is 1 because the login registered this one.
    const int accountRequestsBefore =
        int(rig.server->store().devices(rig.server->store().accountByName(QStringLiteral("demo"))->id).size());
    QCOMPARE(accountRequestsBefore, 1);

    // Local only: nothing is sent (the device stays registered), the session still ends.
    await(rig.session->logout(true));
    QCOMPARE(rig.session->state(), SessionController::State::guest);
    QVERIFY(!rig.session->account());
    QVERIFY(rig.platform.secrets->values.isEmpty());
    // Still 1: the server was not told, although the tokens are gone on this side.
    QCOMPARE(rig.server->store().devices(rig.server->store().accountByName(QStringLiteral("demo"))->id).size(), 1);

    // A full sign-out tells the server, which removes the device.
    QVERIFY(await(rig.session->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    await(rig.session->logout());
    QCOMPARE(rig.server->store().devices(rig.server->store().accountByName(QStringLiteral("demo"))->id).size(), 0);
    QVERIFY(rig.platform.secrets->values.isEmpty());
}

void TestSessionController::refreshProfile()
{
    Rig rig;
    QVERIFY(await(rig.session->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    // The spy is attached after the login, so the login's own signals are not counted.
    QSignalSpy spy(rig.session.get(), &SessionController::changed);
    await(rig.session->refreshProfile());
    // One signal for the whole refresh: unlike a login, it does not announce a busy step first.
    QCOMPARE(spy.count(), 1);

    // A failed answer changes nothing and tells nobody.
    rig.fault(R"({"path":"/api/user/device-profile","status":503,"times":1})");
    await(rig.session->refreshProfile());
    // The count is a running total, so 1 here means that the failed refresh added nothing.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(rig.session->state(), SessionController::State::authenticated);

    // An expired session signs out locally.
    rig.fault(R"({"path":"/api/user/device-profile","status":401,"times":1})");
    await(rig.session->refreshProfile());
    QCOMPARE(rig.session->state(), SessionController::State::guest);
    QVERIFY(!rig.session->account());
}

void TestSessionController::clearError()
{
    Rig rig;
    QSignalSpy spy(rig.session.get(), &SessionController::changed);
    rig.session->clearError();
    // With no error to clear, observers are not woken.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!await(rig.session->login(QStringLiteral("x"), QStringLiteral("y"))));
    // Drops the signals of the failed login, so that the next count is that of clearError alone.
    spy.clear();
    rig.session->clearError();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!rig.session->error());
}

void TestSessionController::expiryAnywhereSignsOut()
{
    // A 401 met by any screen's request (here the match streams and the device removal) ends the
    // session in one place: the holder is a guest at once, with no tokens left.
    for (const char *path : {"/v1/match/streams", "/api/user/remove-device"}) {
        // Each path needs a fresh rig, because the first pass ends with the session signed out.
        Rig rig;
        await(rig.session->bootstrap());
        QVERIFY(await(rig.session->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
        QCOMPARE(rig.session->state(), SessionController::State::authenticated);
        // The raw strings join into one JSON rule, for example
        // {"path":"/v1/match/streams","status":401,"times":1}.
        const QByteArray rule = QByteArray(R"({"path":")") + path + R"(","status":401,"times":1})";
        const bool account = QByteArray(path).startsWith("/api/");
        // The rule must sit on the server that will get the request: paths under /api/ belong to
        // the account server, the other one to the content server.
        addReferenceFault(account ? rig.server->accountBaseUrl() : rig.server->contentBaseUrl(), "t", rule);
        bool threw = false;
        try {
            // The ids "x" and "m1" need not exist, as the injected rule decides the answer.
            if (account)
                await(rig.services->accountApi()->removeDevice(QStringLiteral("x")));
            else
                await(rig.services->matchApi()->mainStreams(QStringLiteral("m1"), false));
        } catch (const ApiSessionExpiredException &) {
            threw = true;
        }
        // The caller still gets the exception, besides the session being ended. The flag is
        // checked outside the try block so that a call which returns normally fails the test too.
        QVERIFY(threw);
        QCOMPARE(rig.session->state(), SessionController::State::guest);
        QVERIFY(!rig.session->account());
        QVERIFY(!rig.platform.secrets->values.contains(QStringLiteral("ACCESS_TOKEN")));
    }
}

QTEST_GUILESS_MAIN(TestSessionController)
#include "tst_session_controller.moc"
