// The account panel: days until expiry and the labels, colours and banner texts that follow from
// them; dates, icons and contact labels; the player choice with its install check; and one real
// device removal against the reference service (confirmation, ring, refreshed list, token refused).

#include "core/desktop_services.h"
#include "core/navigator.h"
#include "core/session_controller.h"
#include "features/account/account_panel.h"
#include "fakes.h"
#include "reference_fixture.h"

#include "await.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace orvane;
using namespace orvane::test;
namespace rules = orvane::account_rules;

namespace {

// Checks the account panel in two layers. The pure rules turn an account and a given moment into
// labels, colours and banner texts, and are called directly with made-up accounts. The panel
// itself is then run over fake platform services, mostly with a signed-in session on the reference
// server, while dialogs are answered automatically from the event loop. Because of that, whatever
// follows a dialog is waited for rather than checked at once. Time is passed in or replaced by a
// test clock, so no test waits for a real expiry.
AccountModel expiring(const QDateTime &now, qint64 seconds)
{
    AccountModel a;
    // This format drops the milliseconds, so the expiry can fall up to a second earlier than
    // asked. Callers should keep some margin around day boundaries.
    a.expiryDate = now.addSecs(seconds).toUTC().toString(Qt::ISODate);
    return a;
}

// Dialogs answered by the test: records what was asked.
struct Answering
{
    DialogService dialogs;
    QList<std::pair<QUrl, QVariantMap>> asked;
    // Read when the dialog is closed, not when it opens, so a test has to set it before the event
    // loop runs again.
    QVariant answer = true;
    Answering()
    {
        QObject::connect(&dialogs, &DialogService::openRequested, &dialogs, [this](int token, const QUrl &url, const QVariantMap &props) {
            asked << std::pair{url, props};
            // The answer comes on a later turn of the event loop, after the code that opened the
            // dialog has returned, as with a real user. Closing inside the signal would answer
            // while the dialog was still being opened.
            QTimer::singleShot(0, &dialogs, [this, token] { dialogs.notifyClosed(token, answer); });
        });
    }
};

} // namespace

class TestAccountPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void expiryRules_data();
    void expiryRules();
    void datesIconsAndContacts();
    void playerChoice();
    void guestAndProfile();
    void expiryTextsFollowTheClock();
    void realDeviceRemoval();
};

void TestAccountPanel::initTestCase()
{
    // The date tests expect local dates at UTC+6:30, so the zone is fixed whatever the machine's
    // setting. tzset() makes the C library read the new value, and initTestCase runs before the
    // other tests.
    qputenv("TZ", "Asia/Yangon");
    tzset();
}

void TestAccountPanel::expiryRules_data()
{
    QTest::addColumn<qint64>("seconds"); // expiry relative to now; a huge value for "absent"
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("expired");
    const QString tail = QStringLiteral(" — ဆက်လက် အသုံးပြုရန် သက်တမ်းတိုးပါ");
    const qint64 h = 3600, d = 24 * h;
    // Whole days are cut towards zero: half a day past gives 0, hence "Expires today". The expired
    // flag compares the moments themselves and is already true.
    QTest::newRow("12 h past") << -12 * h << "Expires today" << rules::amber << QStringLiteral("ယနေ့ သက်တမ်းကုန်မည်") + tail << true;
    // With 8 whole days left there is no banner yet and the label is green. The next row, at 7, is
    // the first with both amber and a banner.
    QTest::newRow("8 d 1 h") << 8 * d + h << "8 days left" << rules::green << "" << false;
    QTest::newRow("7 d 1 h") << 7 * d + h << "7 days left" << rules::amber << QStringLiteral("သက်တမ်းကုန်ရန် 7 ရက်သာ လိုပါတော့သည်") + tail << false;
    // 1.9 days are cut to 1, not rounded to 2, and the label uses the singular.
    QTest::newRow("1.9 days") << qint64(1.9 * d) << "1 day left" << rules::amber << QStringLiteral("သက်တမ်းကုန်ရန် 1 ရက်သာ လိုပါတော့သည်") + tail
                              << false;
    // Minus 1.5 days is cut to minus 1, and a negative count reads "Expired" in red.
    QTest::newRow("1.5 days past") << -qint64(1.5 * d) << "Expired" << rules::red << QStringLiteral("သက်တမ်းကုန်သွားပါပြီ") + tail << true;
    // The extra 60 seconds make up for the lost milliseconds: at exactly 12 days the expiry could
    // fall just short and count as 11.
    QTest::newRow("12 days") << 12 * d + 60 << "12 days left" << rules::green << "" << false;
}

void TestAccountPanel::expiryRules()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    QFETCH(QString, banner);
    QFETCH(bool, expired);
    const QDateTime now = QDateTime::currentDateTime();
    const AccountModel a = expiring(now, seconds);
    // All rules get the same moment, so a second passing between two calls cannot make them
    // disagree.
    QCOMPARE(rules::remainingLabel(a, now), label);
    // The colour is worked out from the label text alone, so a change to a label's wording has to
    // be matched in expiryColor.
    QCOMPARE(rules::expiryColor(label), colour);
    QCOMPARE(rules::hasWarning(a, now), !banner.isEmpty());
    QCOMPARE(rules::bannerText(a, now), banner);
    QCOMPARE(rules::isExpired(a, now), expired);
}

void TestAccountPanel::datesIconsAndContacts()
{
    const QDateTime now = QDateTime::currentDateTime();
    // No expiry: "Free" in grey and no banner, whatever the premium flag; an unparsable one "—" in green.
    AccountModel free;
    free.isPremium = true;
    QCOMPARE(rules::remainingLabel(free, now), QStringLiteral("Free"));
    QCOMPARE(rules::expiryColor(QStringLiteral("Free")), rules::grey);
    QVERIFY(!rules::hasWarning(free, now));
    AccountModel odd;
    odd.expiryDate = QStringLiteral("soon");
    QCOMPARE(rules::remainingLabel(odd, now), QStringLiteral("—"));
    QCOMPARE(rules::expiryColor(QStringLiteral("—")), rules::green);
    QVERIFY(!rules::hasWarning(odd, now));
    QVERIFY(rules::bannerText(odd, now).isEmpty());

    QCOMPARE(rules::formatDate(std::nullopt), QStringLiteral("—"));
    QCOMPARE(rules::formatDate(QString()), QStringLiteral("—"));
    // 21:05 UTC is 03:35 the next morning at UTC+6:30, so the date shown is the 6th, not the 5th.
    QCOMPARE(rules::formatDate(QStringLiteral("2024-03-05T21:05:00Z")), QStringLiteral("6 Mar 2024"));
    // Text that is no date is cut to its first ten characters: "yesterday-ish!" becomes
    // "yesterday-". The eight letters of "recently" fit whole.
    QCOMPARE(rules::formatDate(QStringLiteral("yesterday-ish!")), QStringLiteral("yesterday-"));
    QCOMPARE(rules::formatDate(QStringLiteral("recently")), QStringLiteral("recently"));

    QCOMPARE(rules::platformIcon(QStringLiteral("MAC")), QStringLiteral("laptop_mac"));
    QCOMPARE(rules::platformIcon(QStringLiteral("windows")), QStringLiteral("desktop_windows"));
    QCOMPARE(rules::platformIcon(std::nullopt), QStringLiteral("devices"));

    ContactLink spaces;
    spaces.type = QStringLiteral(" Telegram ");
    spaces.label = QStringLiteral("   ");
    // A label of nothing but spaces gives way to the type, which is shown as it came, spaces
    // included. The icon lookup below still finds a match despite those spaces.
    QCOMPARE(rules::contactLabel(spaces), QStringLiteral(" Telegram "));
    QCOMPARE(rules::contactIcon(spaces.type), QStringLiteral("send"));
    QCOMPARE(rules::contactLabel(ContactLink{}), QStringLiteral("Contact"));
    QCOMPARE(rules::contactIcon(std::nullopt), QStringLiteral("support_agent"));

    Devices device;
    device.deviceModel = QStringLiteral("MacBook Pro");
    QCOMPARE(rules::removeDeviceQuestion(device),
             QStringLiteral("Remove \"MacBook Pro\" from your account?\nIt will need to sign in again."));
    // A device without a model name is called "this device" inside the same sentence, so the
    // question never shows empty quotes.
    QCOMPARE(rules::removeDeviceQuestion(Devices{}),
             QStringLiteral("Remove \"this device\" from your account?\nIt will need to sign in again."));
}

void TestAccountPanel::playerChoice()
{
    TestPlatform platform{nullptr};
    auto processes = std::make_unique<FakeProcesses>();
    // The platform takes ownership in the next line. This plain pointer lets the test "install" a
    // program later, and stays valid while the platform holds the object.
    FakeProcesses *fake = processes.get();
    platform.platform.processes = std::move(processes);
    auto services =
        await(DesktopServices::create(&platform.platform, {QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9")}));
    Answering answering;
    answering.answer = true; // "download"
    AccountPanel panel(nullptr, services.get(), &answering.dialogs, nullptr);
    QAbstractItemModelTester tester(panel.playerModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The list of players depends on the system, so it is fixed here rather than taken from the
    // machine running the test.
    panel.setHostOs(HostOs::gnuLinux);
    QCOMPARE(panel.playerModel()->count(), 3); // built-in, VLC, mpv on Linux
    // Finds the player whose row is marked in the model, so the mark in the list can be checked
    // apart from the panel's own value. With no row marked it answers built-in.
    const auto selectedPlayer = [&panel] {
        for (const QVariantMap &row : panel.playerModel()->rows())
            if (row.value(QStringLiteral("selected")).toBool())
                return ExternalPlayer(row.value(QStringLiteral("player")).toInt());
        return ExternalPlayer::builtIn;
    };
    QCOMPARE(panel.chosenPlayerLabel(), QStringLiteral("Built-in player"));

    // VLC is not installed: the built-in player stays, the dialog names VLC, its download page opens.
    panel.selectPlayer(int(ExternalPlayer::vlc));
    // The install check finishes later, so the dialog has to be waited for.
    QTRY_COMPARE(answering.asked.size(), 1);
    QCOMPARE(answering.asked.first().second.value(QStringLiteral("label")).toString(), QStringLiteral("VLC"));
    QTRY_COMPARE(platform.urls->opened.size(), 1);
    QCOMPARE(panel.externalPlayer(), ExternalPlayer::builtIn);
    // The choice that failed was not saved either: a later start would still use the built-in
    // player.
    QCOMPARE(ExternalPlayerPrefs::load(platform.prefs), ExternalPlayer::builtIn);

    // Installed: chosen and remembered.
    fake->programsOnPath << QStringLiteral("vlc");
    panel.selectPlayer(int(ExternalPlayer::vlc));
    QTRY_COMPARE(panel.externalPlayer(), ExternalPlayer::vlc);
    QCOMPARE(ExternalPlayerPrefs::load(platform.prefs), ExternalPlayer::vlc);
    QCOMPARE(panel.chosenPlayerLabel(), QStringLiteral("VLC player"));
    QCOMPARE(selectedPlayer(), ExternalPlayer::vlc);
    // Still the one dialog from before: an installed player is chosen without asking.
    QCOMPARE(answering.asked.size(), 1);
}

void TestAccountPanel::guestAndProfile()
{
    QTemporaryDir data;
    auto server = startReferenceServer(data.path(), "t");
    TestPlatform platform{nullptr};
    auto services = await(DesktopServices::create(&platform.platform, {server->accountBaseUrl(), server->contentBaseUrl()}));
    SessionController session(services.get());
    await(session.bootstrap());
    Answering answering;
    AccountPanel panel(&session, services.get(), &answering.dialogs, nullptr);
    QVERIFY(!panel.signedIn());
    QSignalSpy signIn(&panel, &AccountPanel::signInRequested);
    // The panel does not sign in by itself. It only emits a request, which is why the count can be
    // checked at once.
    panel.signIn();
    QCOMPARE(signIn.count(), 1);

    QVERIFY(await(session.login(QStringLiteral("free"), QStringLiteral("free1234"))));
    QVERIFY(panel.signedIn());
    QCOMPARE(panel.name(), QStringLiteral("free"));
    QCOMPARE(panel.initial(), QStringLiteral("F"));
    QVERIFY(!panel.premium());
    // This device is listed and cannot be removed from here.
    const QVariantList devices = panel.devices();
    QCOMPARE(devices.size(), 1);
    QVERIFY(devices.first().toMap().value(QStringLiteral("isThis")).toBool());
    // Only the used part is checked; the account's limit after the slash is left open.
    QVERIFY(panel.devicesUsed().startsWith(QStringLiteral("1 / ")));

    // Logout asks first; "Cancel" keeps the session.
    answering.answer = false;
    panel.logout();
    QTRY_COMPARE(answering.asked.size(), 1);
    QCOMPARE(answering.asked.last().second.value(QStringLiteral("text")).toString(), QStringLiteral("အကောင့်ထွက်ရန် သေချာပါသလား?"));
    // A cancelled logout leaves nothing to wait for. The pause gives the dialog's answer time to
    // arrive, so that a logout wrongly started by it has a chance to show.
    QTest::qWait(50);
    QVERIFY(panel.signedIn());
    answering.answer = true;
    panel.logout();
    QTRY_VERIFY(!panel.signedIn());
}

void TestAccountPanel::expiryTextsFollowTheClock()
{
    // The next change of the expiry texts: a day boundary before expiry, the expiry itself, then the
    // day boundaries after it.
    const QDateTime now = QDateTime::currentDateTime();
    constexpr qint64 day = 86'400'000;
    // Each pair is the time left and the wait until a text changes. With 9 days and 5 hours left,
    // the count is still 9 after 5 hours exactly and drops to 8 one millisecond later, hence the +
    // 1. After expiry there is no extra millisecond: one hour past, the count reaches minus 1
    // exactly 23 hours later.
    for (const auto &[leftMs, next] : {std::pair{9 * day + 5 * 3600'000LL, 5 * 3600'000LL + 1}, std::pair{7 * day, 1LL},
                                       std::pair{600'000LL, 600'001LL}, std::pair{0LL, 1LL}, std::pair{-3600'000LL, day - 3600'000}}) {
        AccountModel a;
        // Milliseconds are kept here, since the expected waits are exact to one millisecond.
        a.expiryDate = now.addMSecs(leftMs).toUTC().toString(Qt::ISODateWithMs);
        QCOMPARE(rules::msecsToNextExpiryChange(a, now), std::optional<qint64>(next));
    }
    // Without an expiry date no text can change, so there is no wait to return.
    QCOMPARE(rules::msecsToNextExpiryChange(AccountModel{}, now), std::nullopt);

    // The panel's timer re-reads the banner while the app runs: it appears in the last days and turns
    // red at expiry, with no other change.
    QTemporaryDir data;
    auto server = startReferenceServer(data.path(), "t");
    TestPlatform platform{nullptr};
    auto services = await(DesktopServices::create(&platform.platform, {server->accountBaseUrl(), server->contentBaseUrl()}));
    SessionController session(services.get());
    await(session.bootstrap());
    AccountPanel panel(&session, services.get(), nullptr, nullptr);
    QVERIFY(await(session.login(QStringLiteral("expiring"), QStringLiteral("expiring1234"))));
    // The expiry is whatever the server gave this account. The test moves the clock around it
    // instead of changing the account.
    const QDateTime expiry = *rules::parseDateTime(*session.account()->expiryDate);
    QDateTime clock = expiry.addDays(-8).addSecs(-1200);
    // The clock is captured by reference, so assigning to it later moves the panel's time. The
    // timer must be set again at this call, because its interval is checked just below.
    panel.setClock([&clock] { return clock; });
    QVERIFY(panel.bannerText().isEmpty());
    QVERIFY(panel.expiryTimer()->isActive());
    // The clock stands 8 days and 1200 seconds before expiry, so the count falls below 8 after
    // 1,200,000 ms plus one.
    QCOMPARE(panel.expiryTimer()->interval(), 1200 * 1000 + 1);
    QSignalSpy changed(&panel, &AccountPanel::changed);
    // 7 days and 30 seconds are left, so the next change is only 30,001 ms away, less than the
    // shortest wait the timer accepts.
    clock = expiry.addDays(-7).addSecs(-30);
    // Fires the timer almost at once instead of after its real wait. This also overwrites the
    // interval with 1, so a later value shows that the panel set the timer again.
    panel.expiryTimer()->start(1);
    QTRY_VERIFY(changed.count() >= 1);
    QVERIFY(!panel.bannerText().isEmpty());
    QVERIFY(!panel.bannerExpired());
    QCOMPARE(panel.remainingLabel(), QStringLiteral("7 days left"));
    // Never sooner than a minute apart, whatever the next threshold.
    QCOMPARE(panel.expiryTimer()->interval(), 60'000);
    clock = expiry.addSecs(1);
    // Without this the wait below would be met by the earlier signal, before the panel had read
    // the new time.
    changed.clear();
    panel.expiryTimer()->start(1);
    QTRY_VERIFY(changed.count() >= 1);
    QVERIFY(panel.bannerExpired());
    // Signed out: nothing to follow.
    await(session.logout(true));
    QVERIFY(!panel.expiryTimer()->isActive());
}

void TestAccountPanel::realDeviceRemoval()
{
    QTemporaryDir data;
    auto server = startReferenceServer(data.path(), "t");
    const OrvaneEndpoints endpoints{server->accountBaseUrl(), server->contentBaseUrl()};
    // Another computer signed in to the same account.
    TestPlatform other{nullptr};
    // The id has to differ from the other platform's, or the server would see one device signing
    // in twice. It is set before the services are created, as they read the identity then.
    other.device->details->systemGuid = QStringLiteral("fedcba9876543210fedcba9876543210");
    other.device->details->modelName = QStringLiteral("Office iMac");
    auto otherServices = await(DesktopServices::create(&other.platform, endpoints));
    SessionController otherSession(otherServices.get());
    await(otherSession.bootstrap());
    // This computer signs in first, so the account that the second login receives already lists
    // both devices.
    QVERIFY(await(otherSession.login(QStringLiteral("demo"), QStringLiteral("demo1234"))));

    TestPlatform platform{nullptr};
    auto services = await(DesktopServices::create(&platform.platform, endpoints));
    SessionController session(services.get());
    await(session.bootstrap());
    QVERIFY(await(session.login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    Answering answering;
    MessageBar messages;
    AccountPanel panel(&session, services.get(), &answering.dialogs, &messages);
    QAbstractItemModelTester tester(panel.deviceModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVariantList devices = panel.devices();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(panel.deviceModel()->count(), 2);
    QString otherId;
    // The other device is found by its flag, not its place, as the order of the list is not
    // assumed.
    for (const QVariant &d : devices)
        if (!d.toMap().value(QStringLiteral("isThis")).toBool())
            otherId = d.toMap().value(QStringLiteral("deviceId")).toString();
    QVERIFY(!otherId.isEmpty());
    QVariantMap otherRow;
    // The same device is looked up in the model, since the list and the model have to show the
    // same devices.
    for (const QVariantMap &row : panel.deviceModel()->rows())
        if (row.value(QStringLiteral("deviceId")) == otherId)
            otherRow = row;
    QCOMPARE(otherRow.value(QStringLiteral("name")).toString(), QStringLiteral("Office iMac"));
    // The row of the device that stays keeps its place in the model while the other goes (views keep
    // its delegate).
    QSignalSpy reset(panel.deviceModel(), &QAbstractItemModel::modelReset);

    answering.answer = true;
    // The ring shows only while the request runs and could be missed by a check afterwards. It is
    // looked for at each changed signal, and once seen the flag stays true.
    bool sawRing = false;
    connect(&panel, &AccountPanel::changed, &panel, [&] {
        for (const QVariant &d : panel.devices())
            sawRing = sawRing || d.toMap().value(QStringLiteral("removing")).toBool();
    });
    panel.removeDevice(QStringLiteral("no-such-device")); // nothing to ask about
    panel.removeDevice(otherId);
    // One question after two calls: the unknown id was dropped without a dialog.
    QTRY_COMPARE(answering.asked.size(), 1);
    QCOMPARE(answering.asked.first().second.value(QStringLiteral("text")).toString(),
             QStringLiteral("Remove \"Office iMac\" from your account?\nIt will need to sign in again."));
    QTRY_COMPARE(panel.devices().size(), 1);
    QCOMPARE(panel.deviceModel()->count(), 1);
    // The row was taken out on its own. A reset would have made views rebuild the remaining row as
    // well.
    QCOMPARE(reset.count(), 0);
    QVERIFY(panel.deviceModel()->rows().first().value(QStringLiteral("isThis")).toBool());
    QVERIFY(sawRing);
    QVERIFY(!panel.devices().first().toMap().value(QStringLiteral("removing")).toBool());
    QVERIFY(!messages.shown());

    // The removed computer's token is refused: its session ends.
    await(otherSession.refreshProfile());
    QCOMPARE(otherSession.stateName(), QStringLiteral("guest"));
}

QTEST_MAIN(TestAccountPanel)
#include "tst_account_panel.moc"
