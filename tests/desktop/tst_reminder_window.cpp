// A kick-off reminder in the real app against the reference service, on the suite's private session
// bus with a notification service the test registers there: at kick-off (an injected clock) one
// notification titled with the two teams goes out, and its "Watch" action brings up the match.

#include "features/match/kickoff_reminders.h"
#include "ui_harness.h"

#include "await.h"
#include "platform/freedesktop_notifier.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QQuickWindow>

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
    // In order of arrival. The size after an append is also the id of the newest notice, so
    // entries must not be removed.
    QList<Notice> notices;
    // Ignores the replaced id and the timeout: a notice meant to replace another still adds an
    // entry, so the list size counts calls.
    uint Notify(const QString &appName, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        notices << Notice{appName, icon, summary, body, actions, hints};
        // The first notice gets id 1, the id the test later puts in its "Watch" signal.
        return uint(notices.size());
    }
};

// Puts the server on the bus. The class info sets the interface name callers address, and calls
// are passed on to the plain object that keeps the records.
class NotificationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The server is also the QObject parent, so it deletes the adaptor and the pointer stays valid
    // for the adaptor's life.
    explicit NotificationAdaptor(NotificationServer *server) : QDBusAbstractAdaptor(server), server_(server) {}
public Q_SLOTS:
    // Qt derives the D-Bus signature from these parameter types, so changing one makes the method
    // unreachable for callers using the standard signature.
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
    // The graphics API has to be chosen before the first Qt Quick window sets up its scene graph.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }
    void kickoffNoticeOpensTheMatch();
};

void TestReminderWindow::kickoffNoticeOpensTheMatch()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs a session bus (run under dbus-run-session)");
    // The service on a connection of its own, as a separate program would be.
    QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-server"));
    NotificationServer server;
    new NotificationAdaptor(&server);
    // The object goes up before the name, so a client that sees the name finds the object behind
    // it.
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAdaptors));
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

    UiHarness ui;
    // Set before start(), so the app comes up with the D-Bus notifier in place.
    ui.platform().platform.notifier = std::make_unique<platform::FreedesktopNotifier>();
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    QVERIFY(await(ui.root->session()->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));

    QDateTime now = QDateTime::currentDateTime();
    KickoffReminders *reminders = ui.root->reminders();
    // The clock reads this variable by reference: moving it on moves the reminders' time without
    // any real waiting.
    reminders->setClock([&now] { return now; });
    MatchModel match;
    match.id = QStringLiteral("m-soon-1");
    match.homeTeam = QStringLiteral("Kingsport United");
    match.awayTeam = QStringLiteral("Westfield Athletic");
    match.leagueName = QStringLiteral("Premier Demo League");
    // ISODate drops the milliseconds, so kick-off is at most a second early. From 12:00:00.700 it
    // is 13:30:00; 89 minutes on, at 13:29:00.700, it is still ahead, and a minute later it has
    // passed.
    match.time = now.addSecs(90 * 60).toString(Qt::ISODate);
    QVERIFY(reminders->set(match));

    // Not yet; then at kick-off, once.
    now = now.addSecs(89 * 60);
    reminders->checkDue();
    // A notice would arrive through the event loop, so its absence means something only after some
    // time has passed.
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
    // Actions are a flat list of key and label pairs; only the first pair is checked, so others
    // may follow.
    QCOMPARE(notice.actions.mid(0, 2), (QStringList{QStringLiteral("watch"), QStringLiteral("Watch")}));
    QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral(ORVANE_APP_ID));
    QVERIFY(!reminders->has(QStringLiteral("m-soon-1")));

    // "Watch" brings up the match's detail screen.
    QDBusMessage action = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    action << uint(1) << QStringLiteral("watch");
    // Sent from the connection that owns the service name, so the signal carries the sender a
    // client of that service expects.
    QVERIFY(desktop.send(action));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
    // Either outcome of loading the streams will do: a filled grid or the empty notice.
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("streamGrid")) || ui.shows(QStringLiteral("streamsEmpty")), 10000);
    QTest::qWait(500);
    ui.screenshot(QStringLiteral("83-reminder-watch"));

    // A second click on an old notice does nothing.
    QVERIFY(desktop.send(action));
    QTest::qWait(300);
    // The bus keeps a named connection open after this handle goes, so the name is given up
    // explicitly.
    desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
}

QTEST_MAIN(TestReminderWindow)
#include "tst_reminder_window.moc"
