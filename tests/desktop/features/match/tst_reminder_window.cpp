// A kick-off reminder in the real app against the reference service, on the suite's private session
// bus with a notification service the test registers there: at kick-off (an injected clock) one
// notification titled with the two teams goes out, and its "Watch" action brings up the match. A
// "Watch" while a stream plays (in its screen over another, or in the mini-player) stops it and
// closes the screens first: one stream at a time, the match's screen straight over the home.

#include "features/dispatch/stream_dispatch.h"
#include "features/home/desktop_home_page.h"
#include "features/match/kickoff_reminders.h"
#include "features/player/desktop_player_page.h"
#include "features/player/mini_player.h"
#include "ui_harness.h"

#include "test_http_server.h"
#include "test_media.h"

#include "await.h"
#include "platform/freedesktop_notifier.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::test;

namespace {
// The desktop's notification service: records each notice and answers with its id.
class NotificationServer : public QObject
{
    Q_OBJECT
public:
    struct Notice
    {
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Notice> notices;
    uint Notify(const QString &appName, uint, const QString &icon, const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int)
    {
        notices << Notice{appName, icon, summary, body, actions, hints};
        return uint(notices.size());
    }
};

class NotificationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationAdaptor(NotificationServer *server) : QDBusAbstractAdaptor(server), server_(server) { }
public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        return server_->Notify(appName, replacesId, icon, summary, body, actions, hints, timeout);
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);

private:
    NotificationServer *server_;
};
} // namespace

class TestReminderWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void kickoffNoticeOpensTheMatch();
    void watchWhileAStreamPlays_data();
    void watchWhileAStreamPlays();

private:
    QTemporaryDir media_;
};

void TestReminderWindow::initTestCase()
{
    const int rc = makeMedia(u"-f lavfi -i testsrc2=size=320x180:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 20 -c:v "
                             u"libx264 -c:a aac -preset ultrafast -g 50 -f hls -hls_time 2 -hls_playlist_type vod",
                             media_.filePath(QStringLiteral("index.m3u8")));
    QCOMPARE(rc, 0);
}

void TestReminderWindow::kickoffNoticeOpensTheMatch()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs a session bus (run under dbus-run-session)");
    // The service on a connection of its own, as a separate program would be.
    QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-server"));
    NotificationServer server;
    new NotificationAdaptor(&server);
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAdaptors));
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

    UiHarness ui;
    ui.platform().platform.notifier = std::make_unique<platform::FreedesktopNotifier>();
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    QVERIFY(await(ui.root->session()->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));

    QDateTime now = QDateTime::currentDateTime();
    KickoffReminders *reminders = ui.root->reminders();
    MatchModel match;
    match.id = QStringLiteral("m-soon-1");
    match.homeTeam = QStringLiteral("Kingsport United");
    match.awayTeam = QStringLiteral("Westfield Athletic");
    match.leagueName = QStringLiteral("Premier Demo League");
    match.time = now.addSecs(90 * 60).toString(Qt::ISODate);

    // The bell on the match's detail screen sets the reminder, and a second press clears it.
    ui.root->home()->openMatchDetail(match);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("reminderBell")), 5000);
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool()); // the push transition ended
    QQuickItem *bell = ui.item(QStringLiteral("reminderBell"));
    const QPoint centre = bell->mapToScene(QPointF(bell->width() / 2, bell->height() / 2)).toPoint();
    QTest::mouseMove(&ui.window, centre);
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(reminders->has(QStringLiteral("m-soon-1")));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(!reminders->has(QStringLiteral("m-soon-1")));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(reminders->has(QStringLiteral("m-soon-1")));
    QTest::mouseMove(&ui.window, QPoint(640, 600));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("84-reminder-bell-detail"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("matchDetailPage")), 5000);

    // The home grid marks the reminded match's card.
    ui.root->home()->show(DesktopHomePage::Section::Live);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QTest::qWait(500);
    int marked = 0;
    for (int i = 0; QQuickItem *card = ui.item(QStringLiteral("matchCard%1").arg(i)); ++i) {
        QQuickItem *mark = UiHarness::visualChild(card, QStringLiteral("reminderMark"));
        if (mark && mark->isVisible()) {
            ++marked;
            QCOMPARE(card->property("home").toString(), QStringLiteral("Kingsport United"));
        }
    }
    QCOMPARE(marked, 1);
    ui.screenshot(QStringLiteral("85-reminder-bell-card"));

    reminders->setClock([&now] { return now; });
    // Not yet; then at kick-off, once.
    now = now.addSecs(89 * 60);
    reminders->checkDue();
    QTest::qWait(300);
    QCOMPARE(server.notices.size(), 0);
    now = now.addSecs(60);
    reminders->checkDue();
    QTRY_COMPARE(server.notices.size(), 1);
    reminders->checkDue();
    QTest::qWait(300);
    QCOMPARE(server.notices.size(), 1);
    const NotificationServer::Notice &notice = server.notices.first();
    QCOMPARE(notice.summary, QStringLiteral("Kingsport United vs Westfield Athletic"));
    QCOMPARE(notice.body, QStringLiteral("Premier Demo League · Kick-off now"));
    QCOMPARE(notice.appName, QStringLiteral("Orvane"));
    QCOMPARE(notice.actions.mid(0, 2), (QStringList{QStringLiteral("watch"), QStringLiteral("Watch")}));
    QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral(ORVANE_APP_ID));
    QVERIFY(!reminders->has(QStringLiteral("m-soon-1")));

    // "Watch" brings up the match's detail screen.
    QDBusMessage action = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    action << uint(1) << QStringLiteral("watch");
    QVERIFY(desktop.send(action));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("streamGrid")) || ui.shows(QStringLiteral("streamsEmpty")), 10000);
    QTest::qWait(500);
    ui.screenshot(QStringLiteral("83-reminder-watch"));

    // A second click on an old notice does nothing.
    QVERIFY(desktop.send(action));
    QTest::qWait(300);
    desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("matchDetailPage")), 5000);

    // No notification service: the app's own notice, whose Watch opens the match.
    match.time = now.addSecs(60).toString(Qt::ISODate);
    QVERIFY(reminders->set(match));
    now = now.addSecs(60);
    reminders->checkDue();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("messageBarAction")), 10000);
    QCOMPARE(ui.root->messages()->text(), QStringLiteral("Kingsport United vs Westfield Athletic — Premier Demo League · Kick-off now"));
    QTest::qWait(400);
    ui.screenshot(QStringLiteral("86-reminder-in-window"));
    QQuickItem *watch = ui.item(QStringLiteral("messageBarAction"));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, watch->mapToScene(QPointF(watch->width() / 2, watch->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QVERIFY(!ui.root->messages()->shown());
}

namespace {
enum class Open { player, miniPlayer, dialog, menu };
}

void TestReminderWindow::watchWhileAStreamPlays_data()
{
    QTest::addColumn<int>("open");
    QTest::newRow("a stream in its screen, over a match's screen") << int(Open::player);
    QTest::newRow("a stream in the mini-player") << int(Open::miniPlayer);
    QTest::newRow("a dialog over the home") << int(Open::dialog);
    QTest::newRow("a menu of the home's bar") << int(Open::menu);
}

void TestReminderWindow::watchWhileAStreamPlays()
{
    QFETCH(int, open);
    const bool mini = Open(open) == Open::miniPlayer;
    const bool playing = Open(open) == Open::player || mini;
    TestHttpServer media;
    QVERIFY(media.start());
    const QString dir = media_.path();
    media.setHandler([dir](const RecordedRequest &r) {
        QFile f(dir + r.path);
        if (!f.open(QIODevice::ReadOnly))
            return CannedReply{404, "missing", "text/plain", false, 0, {}};
        return CannedReply{200,   f.readAll(), r.path.endsWith(QLatin1StringView(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t",
                           false, 0,           {}};
    });

    UiHarness ui;
    ui.platform().platform.notifier = std::make_unique<platform::FreedesktopNotifier>();
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    QVERIFY(await(ui.root->session()->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    QQuickItem *stack = ui.item(QStringLiteral("screenStack"));

    QPointer<DesktopPlayerPage> page;
    auto clickItem = [&ui](const QString &name) {
        QQuickItem *item = ui.item(name);
        QVERIFY(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(&ui.window, centre);
        QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre);
    };
    if (Open(open) == Open::dialog || Open(open) == Open::menu) {
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("accountButton")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.root->updateVersion().isEmpty(), 10000);
        ui.root->dismissUpdate();
        // A click while the home still settles (its first list, the sign-in's redraw) may be lost:
        // clicked again only while the menu is not open.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!ui.shows(QStringLiteral("menuLogout"))) {
                    clickItem(QStringLiteral("accountButton"));
                    QTest::qWait(700);
                }
                return ui.shows(QStringLiteral("menuLogout"));
            },
            10000));
        if (Open(open) == Open::dialog) {
            clickItem(QStringLiteral("menuLogout"));
            QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("confirmDialog")), 5000);
        }
    }
    if (playing) {
        // A match's screen, and over it a stream in the built-in player.
        MatchModel first;
        first.id = QStringLiteral("m-first");
        first.homeTeam = QStringLiteral("Bago Falcons");
        first.awayTeam = QStringLiteral("Hill Town FC");
        ui.root->home()->openMatchDetail(first);
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
        QTRY_VERIFY(!stack->property("busy").toBool());
        LinkModel link;
        link.url = media.baseUrl() + QStringLiteral("/index.m3u8");
        DispatchRequest request;
        request.title = QStringLiteral("Bago Falcons vs Hill Town FC");
        QCoro::connect(ui.root->dispatcher()->dispatch(link, request), ui.root.get(), [] {});
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
        QTRY_VERIFY(!stack->property("busy").toBool());
        page = ui.item(QStringLiteral("playerPage"))->property("controller").value<DesktopPlayerPage *>();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->player() && page->player()->value().playing, 15000);
        if (mini) {
            QTest::keyClick(&ui.window, Qt::Key_P);
            QTRY_VERIFY(ui.root->miniPlayer()->controller() == page);
            QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
            QVERIFY(page->player() && page->player()->value().playing);
        }
        QCOMPARE(ui.root->navigator()->depth(), mini ? 1 : 2);
    }

    // Kick-off of a match the service names no teams for: the notice reads "Home vs Away". No
    // notification service on this bus: the app's own notice.
    QDateTime now = QDateTime::currentDateTime();
    KickoffReminders *reminders = ui.root->reminders();
    reminders->setClock([&now] { return now; });
    MatchModel unnamed;
    unnamed.id = QStringLiteral("m-unnamed");
    unnamed.time = now.addSecs(60).toString(Qt::ISODate);
    QVERIFY(reminders->set(unnamed));
    now = now.addSecs(60);
    reminders->checkDue();
    QTRY_VERIFY_WITH_TIMEOUT(ui.root->messages()->shown(), 10000);
    QCOMPARE(ui.root->messages()->text(), QStringLiteral("Home vs Away — Kick-off now"));

    ui.root->messages()->act();
    // The stream stopped at once, before the match's screen came; the screens that were open have
    // gone, and the match's screen stands right over the home.
    QVERIFY(!page || page->isClosed());
    QVERIFY(!ui.root->miniPlayer()->controller());
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QTRY_COMPARE(ui.root->navigator()->depth(), 1);
    QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
    QTRY_VERIFY(!page);
    auto *detail = ui.item(QStringLiteral("matchDetailPage"))->property("controller").value<QObject *>();
    QVERIFY(detail);
    QCOMPARE(detail->property("homeName").toString(), QStringLiteral("Home"));
    // Nothing of the home is left over the match's screen, and the screen has the keyboard.
    QTRY_VERIFY(!ui.shows(QStringLiteral("confirmDialog")));
    QTRY_VERIFY(!ui.shows(QStringLiteral("accountMenuContent")) && !ui.shows(QStringLiteral("menuLogout")));
    QCOMPARE(ui.root->session()->stateName(), QStringLiteral("authenticated"));

    // Esc goes back to the home, as from any match's screen.
    QTRY_VERIFY(!stack->property("busy").toBool());
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QCOMPARE(ui.root->navigator()->depth(), 0);
    QVERIFY(ui.shows(QStringLiteral("homePage")));
}

QTEST_MAIN(TestReminderWindow)
#include "tst_reminder_window.moc"
