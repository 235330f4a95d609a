// The sign-in page in the real app window under Xvfb against the reference service: typing the name
// and the password, switching between signing in and registering, and the controls held still while a
// sign-in runs.

#include "ui_harness.h"

#include "reference_fixture.h"

using namespace orvane;
using namespace orvane::test;

class TestLoginWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signInForm();
};

void TestLoginWindow::signInForm()
{
    UiHarness ui;
    ui.startAsGuest();
    QVERIFY(ui.click(ui.item(QStringLiteral("signInButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("loginPage")), 5000);
    // Clicks need the page where it stays: wait for its entry transition to end.
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    QTest::qWait(300);
    ui.type(QStringLiteral("demo"));
    QTest::keyClick(&ui.window, Qt::Key_Return);
    ui.type(QStringLiteral("demo1234"));
    QQuickItem *password = ui.item(QStringLiteral("passwordField"));
    QCOMPARE(password->property("text").toString(), QStringLiteral("demo1234"));
    // Switching to registration empties the password and keeps the name.
    QVERIFY(ui.click(ui.item(QStringLiteral("switchLine"))));
    QTRY_COMPARE(ui.item(QStringLiteral("loginHeading"))->property("text").toString(), QStringLiteral("Create account"));
    QCOMPARE(password->property("text").toString(), QString());
    QCOMPARE(ui.item(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("demo"));
    QVERIFY(ui.click(ui.item(QStringLiteral("switchLine"))));
    QTRY_COMPARE(ui.item(QStringLiteral("loginHeading"))->property("text").toString(), QStringLiteral("Welcome back"));

    // While a sign-in runs, the controls ignore clicks: no second request, no mode change.
    addReferenceFault(ui.server->accountBaseUrl(), "ui-admin", R"({"path":"/api/user/login","delay_ms":2500,"times":1})");
    QVERIFY(ui.click(password));
    ui.type(QStringLiteral("demo1234"));
    const int before = ui.server->accountServer().requestCount(QStringLiteral("/api/user/login"));
    QVERIFY(ui.click(ui.item(QStringLiteral("submitButton"))));
    QTRY_VERIFY(ui.root->session()->busy());
    QVERIFY(ui.click(ui.item(QStringLiteral("submitButton"))));
    QVERIFY(ui.click(ui.item(QStringLiteral("switchLine"))));
    QCOMPARE(ui.item(QStringLiteral("loginHeading"))->property("text").toString(), QStringLiteral("Welcome back"));
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("loginPage")), 10000);
    QCOMPARE(ui.server->accountServer().requestCount(QStringLiteral("/api/user/login")), before + 1);
    QCOMPARE(ui.root->session()->stateName(), QStringLiteral("authenticated"));
}

QTEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
