// The sign-in page's controller against an account server double that refuses every sign-in: what
// the form sends (the name trimmed, the password as typed, nothing for a blank field), and switching
// between signing in and registering.

#include "core/desktop_services.h"
#include "core/session_controller.h"
#include "features/login/desktop_login_page.h"

#include "await.h"
#include "fakes.h"
#include "test_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

class TestLoginPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signInFields();
};

void TestLoginPage::signInFields()
{
    TestPlatform platform{nullptr};
    TestHttpServer server;
    QVERIFY(server.start());
    server.setHandler([](const RecordedRequest &) { return CannedReply::json(200, R"({"status":false,"message":"nope","data":null})"); });
    const std::unique_ptr<DesktopServices> services =
        await(DesktopServices::create(&platform.platform, {server.baseUrl(), server.baseUrl()}));
    SessionController session(services.get());
    DesktopLoginPage login(&session);
    const auto logins = [&server] {
        QList<QByteArray> bodies;
        for (const auto &r : server.requests())
            if (r.path.contains(QLatin1StringView("login")))
                bodies << r.body;
        return bodies;
    };
    // A blank user name or an empty password does nothing.
    login.submit(QStringLiteral("   "), QStringLiteral("secret"));
    login.submit(QStringLiteral("bob"), QString());
    QTest::qWait(50);
    QVERIFY(logins().isEmpty());
    // The user name is sent trimmed, the password as typed.
    login.submit(QStringLiteral("  bob "), QStringLiteral(" pw "));
    QTRY_COMPARE(logins().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(logins().first()).object();
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("bob"));
    QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral(" pw "));
    QTRY_VERIFY(login.hasError()); // the double refuses this sign-in
    // Switching mode clears the error and hides the password again.
    login.togglePasswordHidden();
    QVERIFY(!login.passwordHidden());
    QSignalSpy switched(&login, &DesktopLoginPage::modeSwitched);
    login.toggleMode();
    QVERIFY(login.registering());
    QVERIFY(!login.hasError());
    QVERIFY(login.passwordHidden());
    QCOMPARE(switched.count(), 1);
}

QTEST_GUILESS_MAIN(TestLoginPage)
#include "tst_login_page.moc"
