// The real app in a real window under Xvfb: the window's size, place and title, the boot splash, then
// the gate's next screen, against the reference service.

#include "ui_harness.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

class TestAppWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsSizedCentredAndSettlesAsGuest();
    void settlesSignedInWithAStoredSession();
    void navigationAndDialogsCanBeAwaited();
    void failedStartShowsTheBootError();
};

void TestAppWindow::startsSizedCentredAndSettlesAsGuest()
{
    UiHarness ui;
    // One display whose visible area equals its full size, so the expected position is plain
    // centring: (1440 - 1280) / 2 = 80 across and (900 - 800) / 2 = 50 down.
    ui.platform().screens->displays = {{QSizeF(1440, 900), QSizeF(1440, 900), QPointF(0, 0)}};
    QVERIFY(!ui.window.isVisible()); // hidden until the app shows it
    ui.start();
    QVERIFY(QTest::qWaitForWindowExposed(&ui.window));
    QCOMPARE(ui.window.size(), QSize(1280, 800));
    QCOMPARE(ui.window.position(), QPoint(80, 50));
    QCOMPARE(ui.window.title(), QStringLiteral("Orvane"));
    QCOMPARE(ui.window.minimumSize(), QSize(960, 560));

    // Looked for before the home page, because the splash belongs to start-up only and a later
    // check could miss it.
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("bootSplash")), 5000);
    ui.screenshot(QStringLiteral("01-boot-splash"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    QCOMPARE(ui.root->session()->stateName(), QStringLiteral("guest"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("signInButton")), 5000);
    QVERIFY(!ui.shows(QStringLiteral("accountButton")));
    // The update check ran once the home screen was made, and the reference feed offers 1.1.0.
    QTRY_COMPARE_WITH_TIMEOUT(ui.root->updateVersion(), QStringLiteral("1.1.0"), 10000);
    ui.screenshot(QStringLiteral("02-home-guest"));
    ui.root->openUpdatePage();
    // Checked without polling: the address must have been handed over by the time
    // `openUpdatePage()` returns.
    QCOMPARE(ui.platform().urls->opened.size(), 1);

    // The message bar shows a failure and hides itself.
    ui.root->messages()->showError(QStringLiteral("Could not open link"));
    QTRY_VERIFY(ui.shows(QStringLiteral("messageBar")));
    ui.screenshot(QStringLiteral("03-message-bar"));
}

void TestAppWindow::settlesSignedInWithAStoredSession()
{
    UiHarness ui;
    // Sign in once through the services to have stored tokens, as a previous run would.
    {
        QNetworkAccessManager nam;
        // Uses the same preferences and secret stores as the app. The tokens outlive this block,
        // while the session object's in-memory copy does not, so the app has to load them from the
        // stores.
        SessionStore store(ui.platform().prefs, ui.platform().secrets);
        OrvaneApiClient client(&nam, &store, OrvaneEndpoints{ui.server->accountBaseUrl(), ui.server->contentBaseUrl()});
        AccountApi accounts(&client);
        bool done = false;
        // `done` tells only that the call ended, as the response is not looked at. A refused login
        // shows up further down, when the state is not "authenticated".
        QCoro::connect(accounts.login(QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("Test Model"),
                                      QStringLiteral("demo"), QStringLiteral("demo1234"), QStringLiteral("mac")),
                       &nam, [&done](const ResponseModel &) { done = true; });
        QTRY_VERIFY(done);
    }
    ui.start();
    QVERIFY(QTest::qWaitForWindowExposed(&ui.window));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    QCOMPARE(ui.root->session()->stateName(), QStringLiteral("authenticated"));
    QTRY_VERIFY(ui.shows(QStringLiteral("accountButton")));
    QVERIFY(!ui.shows(QStringLiteral("signInButton")));
    ui.screenshot(QStringLiteral("04-home-signed-in"));

    // Signing out from the view returns to guest.
    QMetaObject::invokeMethod(ui.root->session(), "requestLogout");
    QTRY_COMPARE_WITH_TIMEOUT(ui.root->session()->stateName(), QStringLiteral("guest"), 5000);
}

void TestAppWindow::navigationAndDialogsCanBeAwaited()
{
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    // A stand-in screen and dialog through the catalog.
    ui.root->navigator()->catalog().replace(Screen::matchDetail, QUrl::fromLocalFile(QStringLiteral(ORVANE_TEST_QML "/TestPage.qml")));
    ui.root->dialogs()->catalog().replace(Screen::confirm, QUrl::fromLocalFile(QStringLiteral(ORVANE_TEST_QML "/TestDialog.qml")));
    // The optional keeps "not popped yet" apart from a pop that delivers an empty QVariant.
    std::optional<QVariant> popped;
    QCoro::connect(ui.root->navigator()->push(Screen::matchDetail, {{QStringLiteral("label"), QStringLiteral("pushed")}}), ui.root.get(),
                   [&popped](const QVariant &result) { popped = result; });
    QTRY_VERIFY(ui.shows(QStringLiteral("testPage")));
    QCOMPARE(ui.item(QStringLiteral("testPage"))->property("label").toString(), QStringLiteral("pushed"));
    // The home page is not counted: one pushed screen makes the depth 1, and popping it brings
    // back 0.
    QCOMPARE(ui.root->navigator()->depth(), 1);
    // Runs the event loop for a moment, so that a result delivered too early would be noticed by
    // the next check.
    QTest::qWait(50);
    QVERIFY(!popped); // still open
    ui.root->navigator()->pop(QStringLiteral("closed with this"));
    QTRY_VERIFY(popped.has_value());
    QCOMPARE(popped->toString(), QStringLiteral("closed with this"));
    QCOMPARE(ui.root->navigator()->depth(), 0);
    QTRY_VERIFY(ui.shows(QStringLiteral("homePage")));

    std::optional<QVariant> answered;
    QCoro::connect(ui.root->dialogs()->open(Screen::confirm, {{QStringLiteral("question"), QStringLiteral("Sure?")}}), ui.root.get(),
                   [&answered](const QVariant &result) { answered = result; });
    QTRY_VERIFY(ui.item(QStringLiteral("testDialog")));
    QQuickItem *dialog = ui.item(QStringLiteral("testDialog"));
    QVERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("question").toString(), QStringLiteral("Sure?"));
    // The argument is wrapped in a QVariant because an untyped parameter of a QML function is
    // exposed as one, and the call is matched by argument type.
    QMetaObject::invokeMethod(dialog, "answer", Q_ARG(QVariant, QVariant(true)));
    QTRY_VERIFY(answered.has_value());
    QCOMPARE(answered->toBool(), true);
    // Waits until the item can no longer be found, which asks for more than being hidden. `dialog`
    // must not be used from here on.
    QTRY_VERIFY(!ui.item(QStringLiteral("testDialog")));
}

void TestAppWindow::failedStartShowsTheBootError()
{
    UiHarness ui;
    // Has to come before `start()`, so that start-up itself meets the missing store.
    ui.platform().platform.preferences.reset(); // the preferences store cannot be had
    ui.start();
    // The window must appear even when start-up fails, or the error would have nowhere to show.
    QVERIFY(QTest::qWaitForWindowExposed(&ui.window));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("bootError")), 5000);
    QCOMPARE(ui.item(QStringLiteral("bootError"))->property("text").toString(), QStringLiteral("The preferences store is not available"));
    QCOMPARE(ui.root->phaseName(), QStringLiteral("failed"));
    ui.screenshot(QStringLiteral("05-boot-error"));
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
