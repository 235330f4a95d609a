// The app without a pointer, in the real window under Xvfb against the reference service: signing in
// and walking home → section → sub-tab → card → match → stream tile → player → back with keys only,
// and every control of every screen carrying a name and a role for assistive tools.

#include "features/home/desktop_home_page.h"
#include "ui_harness.h"

#include <QQuickWindow>

using namespace orvane;
using namespace orvane::test;

class TestKeyboardWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signsInAndWatchesByKeyboard();
    void everyControlIsNamed();
};

namespace {
bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

bool focusIsIn(UiHarness &ui, const QString &objectName)
{
    QQuickItem *target = ui.item(objectName);
    return target && within(ui.window.activeFocusItem(), target);
}

// Presses Tab (or Shift+Tab) until the named item, or an item inside it, has the keyboard focus.
bool tabTo(UiHarness &ui, const QString &objectName, bool backwards = false)
{
    for (int i = 0; i < 60; ++i) {
        if (focusIsIn(ui, objectName))
            return true;
        QTest::keyClick(&ui.window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return focusIsIn(ui, objectName);
}

void press(UiHarness &ui, Qt::Key key) { QTest::keyClick(&ui.window, key); }

void expectAllNamed(UiHarness &ui, const char *screen, int atLeast)
{
    int controls = 0;
    const QStringList unnamed = ui.unnamedControls(&controls);
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1StringView(screen), unnamed.join(QStringLiteral("; ")))));
    QVERIFY2(controls >= atLeast, qPrintable(QStringLiteral("%1: only %2 controls found").arg(QLatin1StringView(screen)).arg(controls)));
}

} // namespace

void TestKeyboardWindow::signsInAndWatchesByKeyboard()
{
    UiHarness ui;
    ui.startAsGuest();

    // Sign in: the app bar's button, then the form.
    QVERIFY(tabTo(ui, QStringLiteral("signInButton")));
    QTest::qWait(200);
    ui.screenshot(QStringLiteral("80-keyboard-focus-ring"));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("loginPage")), 5000);
    QTRY_VERIFY(focusIsIn(ui, QStringLiteral("usernameField")));
    ui.type(QStringLiteral("demo"));
    press(ui, Qt::Key_Tab);
    QVERIFY(focusIsIn(ui, QStringLiteral("passwordField")));
    ui.type(QStringLiteral("demo1234"));
    // Tab reaches the eye and the button too; Space on the button signs in.
    QVERIFY(tabTo(ui, QStringLiteral("submitButton")));
    press(ui, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("loginPage")), 5000);
    QTRY_VERIFY(ui.shows(QStringLiteral("accountButton")));
    QTest::qWait(500); // the screen's exit transition

    // The match section, its second sub-tab and back to the first, by arrows along the tab bar.
    QVERIFY(tabTo(ui, QStringLiteral("pillLive"), true));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QVERIFY(ui.root->home()->tabNames().size() >= 2);
    QVERIFY(tabTo(ui, QStringLiteral("subTabBar")));
    press(ui, Qt::Key_Right);
    press(ui, Qt::Key_Return);
    QTRY_COMPARE(ui.root->home()->selectedTab(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.root->home()->loading(), 10000);
    press(ui, Qt::Key_Left);
    press(ui, Qt::Key_Space);
    QTRY_COMPARE(ui.root->home()->selectedTab(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);

    // The grid: one Tab stop, the arrows move the current card, Enter opens it.
    QVERIFY(tabTo(ui, QStringLiteral("matchGrid")));
    auto *grid = ui.item(QStringLiteral("matchGrid"));
    QCOMPARE(grid->property("currentIndex").toInt(), 0);
    QVERIFY(ui.item(QStringLiteral("matchCard0"))->property("ringShown").toBool());
    press(ui, Qt::Key_Right);
    QCOMPARE(grid->property("currentIndex").toInt(), 1);
    press(ui, Qt::Key_Left);
    QCOMPARE(grid->property("currentIndex").toInt(), 0);
    QTest::qWait(200);
    ui.screenshot(QStringLiteral("81-keyboard-current-card"));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("streamGrid")), 10000);
    QTest::qWait(500); // the screen's entry transition

    // A stream tile opens the player; Esc leaves the player, Esc leaves the match.
    QVERIFY(tabTo(ui, QStringLiteral("streamTile0")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
    QTest::qWait(500);
    press(ui, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("playerPage")), 5000);
    QTRY_VERIFY(ui.shows(QStringLiteral("matchDetailPage")));
    QTest::qWait(500);
    press(ui, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QTest::qWait(500);

    // The account menu: opened, walked and closed with keys; focus comes back to its button.
    QVERIFY(tabTo(ui, QStringLiteral("accountButton")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY(ui.shows(QStringLiteral("accountMenuContent")));
    press(ui, Qt::Key_Down);
    QVERIFY(focusIsIn(ui, QStringLiteral("menuSettings")));
    press(ui, Qt::Key_Down);
    QVERIFY(focusIsIn(ui, QStringLiteral("menuRestart")));
    press(ui, Qt::Key_Up);
    press(ui, Qt::Key_Return);
    QTRY_VERIFY(ui.shows(QStringLiteral("accountPanel")));
    QTRY_VERIFY(!ui.shows(QStringLiteral("accountMenuContent")));

    // A dialog keeps the keyboard: Tab goes round its two buttons only, Esc dismisses it.
    QVERIFY(tabTo(ui, QStringLiteral("logoutButton")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY(ui.shows(QStringLiteral("confirmDialog")));
    for (int i = 0; i < 5; ++i) {
        press(ui, Qt::Key_Tab);
        QVERIFY(focusIsIn(ui, QStringLiteral("confirmCancel")) || focusIsIn(ui, QStringLiteral("confirmAccept")));
    }
    press(ui, Qt::Key_Escape);
    QTRY_VERIFY(!ui.item(QStringLiteral("confirmDialog")));
    QVERIFY(ui.root->session()->signedIn());
    QVERIFY(focusIsIn(ui, QStringLiteral("logoutButton")));
}

void TestKeyboardWindow::everyControlIsNamed()
{
    QAccessible::setActive(true);
    UiHarness ui;
    ui.startAsGuest();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    expectAllNamed(ui, "home", 8);

    ui.root->home()->show(DesktopHomePage::Section::Live);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    expectAllNamed(ui, "matches", 10);
    // Each card also says when its match plays: LIVE, or its time label.
    int described = 0;
    for (int i = 0; QQuickItem *card = ui.item(QStringLiteral("matchCard%1").arg(i)); ++i) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
        QVERIFY(accessible);
        const QString when = card->property("live").toBool() ? QStringLiteral("LIVE") : card->property("timeLabel").toString();
        QVERIFY(!when.isEmpty());
        QCOMPARE(accessible->text(QAccessible::Description), when);
        described += !card->property("live").toBool();
    }
    QVERIFY(described > 0);

    QVERIFY(tabTo(ui, QStringLiteral("signInButton")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("loginPage")), 5000);
    QTest::qWait(500);
    expectAllNamed(ui, "sign-in", 5);
    ui.type(QStringLiteral("demo"));
    press(ui, Qt::Key_Return);
    ui.type(QStringLiteral("demo1234"));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("accountButton")), 5000);
    QTest::qWait(500);

    ui.root->home()->show(DesktopHomePage::Section::Channels);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("channelCard0")) && !ui.root->home()->loading(), 10000);
    expectAllNamed(ui, "channels", 8);
    QVERIFY(tabTo(ui, QStringLiteral("channelGrid")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("sourcePicker")), 5000);
    expectAllNamed(ui, "source picker", 2);
    press(ui, Qt::Key_Escape);
    QTRY_VERIFY(!ui.item(QStringLiteral("sourcePicker")));

    QVERIFY(tabTo(ui, QStringLiteral("supportButton")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY(ui.shows(QStringLiteral("supportMenuContent")));
    expectAllNamed(ui, "support menu", 3);
    press(ui, Qt::Key_Escape);
    QTRY_VERIFY(!ui.shows(QStringLiteral("supportMenuContent")));

    ui.root->home()->show(DesktopHomePage::Section::Account);
    QTRY_VERIFY(ui.shows(QStringLiteral("accountPanel")));
    QTest::qWait(300);
    expectAllNamed(ui, "settings", 6);

    ui.root->home()->show(DesktopHomePage::Section::Live);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QVERIFY(tabTo(ui, QStringLiteral("matchGrid")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("streamGrid")), 10000);
    QTest::qWait(500);
    expectAllNamed(ui, "match", 4);
    QVERIFY(tabTo(ui, QStringLiteral("streamTile0")));
    press(ui, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
    QTest::qWait(500);
    expectAllNamed(ui, "player", 1);
}

QTEST_MAIN(TestKeyboardWindow)
#include "tst_keyboard_window.moc"
