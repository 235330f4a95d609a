// The stream dispatch as a table over link types, addresses, player choices and launch results for
// both callers (the home screen's channel road and the match detail screen's tiles), and the match
// detail screen's controller: where its streams come from, its errors, the countdown and the refresh
// at kick-off (with an injected clock), the time label across zones, and re-entry on a busy tile.

#include "core/match_texts.h"
#include "core/desktop_services.h"
#include "core/session_controller.h"
#include "core/navigator.h"
#include "features/dispatch/stream_dispatch.h"
#include "features/match/desktop_match_detail_page.h"
#include "features/player/desktop_player_page.h"
#include "features/player/mini_player.h"
#include "features/web/desktop_embed_page.h"
#include "features/web/desktop_youtube_page.h"
#include "fakes.h"
#include "reference_fixture.h"

#include "await.h"
#include "test_http_server.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace orvane;
using namespace orvane::test;

namespace {

// Gives no player for any address, so a player page can be opened and asked for its title, live
// flag and sources without a video backend.
class NoPlayers final : public VideoPlayerFactory
{
public:
    std::unique_ptr<VideoPlayer> create(const QString &, const HeaderMap &) override { return nullptr; }
};

// What a screen stack would do: records each pushed screen, lets the page close its controller as it
// goes, and pops it right away. Dialogs answer with `pick`.
struct Opened
{
    // The file name alone, without its directory, for example DesktopPlayerPage.qml.
    QString page;
    QString title;
    QString detail; // the YouTube id, or the built-in player's live flag
    QStringList servers; // the built-in player's links in the order it tries them, by name
};

// Everything a dispatcher needs, with the user's side played by signal handlers. Members are
// destroyed in reverse order, so the dispatcher goes before the navigator, dialogs, message bar,
// players and services it points to; keep it declared after them.
struct Rig
{
    QTemporaryDir data;
    TestPlatform platform{nullptr};
    // Not owned: the constructor moves the object into the platform and keeps this pointer so that
    // tests can set the programs on the path and read what was started.
    FakeProcesses *processes;
    TestHttpServer content;
    std::unique_ptr<DesktopServices> services;
    Navigator navigator;
    DialogService dialogs;
    MessageBar messages;
    NoPlayers players;
    std::unique_ptr<StreamDispatcher> dispatcher;
    QList<Opened> opened;
    QStringList notices;
    // The result each dialog closes with. For the source picker it is the zero-based index of the
    // link, and an invalid QVariant means dismissed.
    QVariant pick = 0;
    QVariantMap lastPicker;
    // When true, pushed screens stay open and are listed in `held` until the test passes them to
    // closeScreen().
    bool holdScreens = false;
    QList<std::pair<int, QObject *>> held;

    Rig()
    {
        auto p = std::make_unique<FakeProcesses>();
        processes = p.get();
        // The fake is in place before create() receives the platform.
        platform.platform.processes = std::move(p);
        content.start();
        services = await(DesktopServices::create(&platform.platform, {content.baseUrl(), content.baseUrl()}));
        // The origins use the reserved .invalid domain, which never resolves, so no YouTube page
        // can reach a real host.
        dispatcher =
            std::make_unique<StreamDispatcher>(services.get(), &navigator, &dialogs, &messages, &players,
                                               YoutubeOrigins{QStringLiteral("http://yt.invalid"), QStringLiteral("http://nc.invalid")});
        // Fixes the host system, so the expected routes do not depend on the machine that runs the
        // test.
        dispatcher->setHostOs(HostOs::gnuLinux);
        QObject::connect(&navigator, &Navigator::pushRequested, &navigator, [this](int token, const QUrl &page, const QVariantMap &props) {
            navigator.notifyPushed(token);
            QObject *controller = props.value(QStringLiteral("controller")).value<QObject *>();
            // The title is read as a property by name, which works for every kind of page
            // controller without knowing its class.
            Opened o{page.fileName(), controller->property("title").toString(), {}, {}};
            // The detail stays empty for a page that is neither a YouTube page nor a player page,
            // such as the embed page.
            if (auto *yt = qobject_cast<DesktopYouTubePage *>(controller))
                o.detail = yt->videoId();
            if (auto *player = qobject_cast<DesktopPlayerPage *>(controller)) {
                o.detail = player->live() ? QStringLiteral("live") : QStringLiteral("not live");
                for (const PlayerSource &source : player->sources())
                    o.servers << source.name;
            }
            opened << o;
            if (holdScreens) {
                held << std::pair{token, controller};
                return;
            }
            // Closing waits for the event loop, so the push has returned before its screen is
            // popped. With the controller as context, the call is dropped if the controller is
            // destroyed first.
            QTimer::singleShot(0, controller, [this, token, controller] { closeScreen(token, controller); });
        });
        QObject::connect(&dialogs, &DialogService::openRequested, &dialogs, [this](int token, const QUrl &, const QVariantMap &props) {
            lastPicker = props;
            // `pick` is read when the timer fires, not when the dialog is requested. The answer
            // comes from the event loop, after openRequested has returned.
            QTimer::singleShot(0, &dialogs, [this, token] { dialogs.notifyClosed(token, pick); });
        });
        QObject::connect(&messages, &MessageBar::changed, &messages, [this] {
            // Changes that leave the bar hidden are not recorded, so `notices` holds only texts
            // that were on show.
            if (messages.shown())
                notices << messages.text();
        });
    }
    // Closes the controller first and then reports the pop with an empty result. close() is
    // invoked by name because the controller is known only as a QObject, so it has to stay a slot
    // or an invokable method.
    void closeScreen(int token, QObject *controller)
    {
        QMetaObject::invokeMethod(controller, "close");
        navigator.notifyPopped(token, {});
    }
    // Writes the choice to the platform's preferences. The tests call it after the services and
    // the dispatcher exist, so a dispatch has to pick up the stored value rather than one read at
    // construction.
    void setPlayer(ExternalPlayer player) { ExternalPlayerPrefs::save(platform.prefs, player); }
};

// A type or name of nullopt means the field is absent, which is not the same as an empty text: the
// picker labels an absent name "Source 2" but leaves an empty one empty.
LinkModel link(const QString &url, const std::optional<QString> &type, const std::optional<QString> &name = std::nullopt)
{
    LinkModel l;
    l.url = url;
    l.type = type;
    l.name = name;
    return l;
}

using OptText = std::optional<QString>;

} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void routes_data();
    void routes();
    void successfulLaunchWaitsOnTheMatchScreen();
    void pickerRules();
    void pickerDismissedOpensNothing();

    void streamsFromTheRecord();
    void streamsRequested();
    void errorViewAndRetry();
    void countdownAndKickoffRefresh();
    void timeLabels();
    void liveAndHighlightRules();
    void tileRules();
    void busyTileIgnoresReentry();
    void failoverOrder();
    void screensClosedTogether();
};

void TestDispatch::initTestCase()
{
    // The time label's zone example: Yangon is UTC+06:30 all year.
    qputenv("TZ", "Asia/Yangon");
    // Makes the C library read the TZ value just set; without it, local time conversions could
    // keep the zone the process started with.
    tzset();
}

void TestDispatch::routes_data()
{
    QTest::addColumn<bool>("home");
    QTest::addColumn<QString>("url");
    QTest::addColumn<OptText>("type");
    QTest::addColumn<int>("player"); // ExternalPlayer
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("page"); // the screen opened, empty for none
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("notice");

    const QString yt = QStringLiteral("https://www.youtube.com/watch?v=M7lc1UVf-VE");
    // The part after the pipe is a Referer header for the stream, with its value percent-encoded.
    const QString hls = QStringLiteral("http://127.0.0.1:9/live.m3u8|Referer=https%3A%2F%2Fref.example%2F");
    const int builtIn = int(ExternalPlayer::builtIn), vlc = int(ExternalPlayer::vlc), iina = int(ExternalPlayer::iina);
    // Every row is added twice, once per caller. The two sides differ in the live flag of the
    // player page and in whether a refused link is explained.
    for (const bool home : {true, false}) {
        const QString side = home ? QStringLiteral("home ") : QStringLiteral("match ");
        // Starts a row with the `home` column already filled, so the values streamed into it begin
        // at `url`.
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(side + QLatin1StringView(name))) << home; };
        row("youtube, case and spaces") << yt << OptText(QStringLiteral(" YouTube ")) << builtIn << false << "DesktopYouTubePage.qml"
                                        << "M7lc1UVf-VE"
                                        << "";
        // A YouTube id has 11 characters and "short" has 5, so no id is found and no screen opens.
        // The home screen says so; the match screen stays silent because its request turns
        // explanations off.
        row("youtube without id") << QStringLiteral("https://www.youtube.com/watch?v=short") << OptText(QStringLiteral("youtube"))
                                  << builtIn << false << ""
                                  << "" << (home ? "Cannot extract YouTube video ID" : "");
        row("embed") << QStringLiteral("https://s.example/live") << OptText(QStringLiteral("EMBED")) << builtIn << false
                     << "DesktopEmbedPage.qml"
                     << ""
                     << "";
        row("blank address") << QStringLiteral("   ") << OptText(QStringLiteral("embed")) << builtIn << false << ""
                             << "" << (home ? "Invalid stream URL" : "");
        row("direct, built-in") << hls << OptText() << builtIn << false << "DesktopPlayerPage.qml" << (home ? "live" : "not live") << "";
        // A successful launch in the other program opens no screen and shows no notice; routes()
        // checks that exactly one process was started.
        row("direct, VLC starts") << hls << OptText(QStringLiteral("m3u8")) << vlc << true << ""
                                  << ""
                                  << "";
        // A chosen player that is missing does not end the attempt: the notice is shown and the
        // built-in page opens as well.
        row("direct, VLC missing") << hls << OptText(QStringLiteral("m3u8")) << vlc << false << "DesktopPlayerPage.qml"
                                   << (home ? "live" : "not live") << "VLC: VLC not found. Install from videolan.org";
        // IINA is chosen while the host is set to Linux. The stream falls back to the built-in
        // page without a notice, unlike the missing VLC above.
        row("direct, silent failure") << hls << OptText(QStringLiteral("hls")) << iina << false << "DesktopPlayerPage.qml"
                                      << (home ? "live" : "not live") << "";
        // A local file or device is never handed to another program; the built-in page refuses it.
        row("local file, VLC chosen") << QStringLiteral("file:///etc/passwd") << OptText() << vlc << false << "DesktopPlayerPage.qml"
                                      << (home ? "live" : "not live") << "";
    }
}

void TestDispatch::routes()
{
    QFETCH(bool, home);
    QFETCH(QString, url);
    QFETCH(OptText, type);
    QFETCH(int, player);
    QFETCH(bool, installed);
    QFETCH(QString, page);
    QFETCH(QString, detail);
    QFETCH(QString, notice);

    Rig rig;
    rig.setPlayer(ExternalPlayer(player));
    // The local file row also gets VLC on the path, although its `installed` is false. VLC could
    // therefore start, and the expected count of zero processes shows that the address is what
    // keeps the file from it.
    if (installed || url.startsWith(QLatin1StringView("file:")))
        rig.processes->programsOnPath << QStringLiteral("vlc");
    // A stream plays in the mini-player meanwhile: whatever starts now closes it first (one sound at
    // a time); a link that starts nothing leaves it playing.
    MiniPlayer mini(nullptr);
    rig.dispatcher->setMiniPlayer(&mini, nullptr);
    DesktopPlayerPage playing(link(QStringLiteral("http://127.0.0.1:9/other.m3u8"), std::nullopt), QStringLiteral("Other"), true,
                              &rig.players, nullptr, nullptr);
    // `playing` is now the mini-player's controller. It uses its own address and title, so it
    // cannot be mistaken for the stream under test.
    mini.show(&playing, nullptr);
    if (home) {
        // Goes through the picker, where the rig answers with index 0. The link's name is only
        // spaces, so the opened screen takes the channel's name as its title.
        await(rig.dispatcher->chooseSource({link(url, type, QStringLiteral("  "))}, QStringLiteral("Channel One")));
    } else {
        DispatchRequest request;
        request.title = QStringLiteral("Riverside FC vs Northgate Town");
        request.live = false;
        // Refusals give no notice on this road, which is why the match rows for a blank address
        // and a missing YouTube id expect an empty one.
        request.explainRefusals = false;
        await(rig.dispatcher->dispatch(link(url, type), request));
    }
    QCOMPARE(rig.opened.size(), page.isEmpty() ? 0 : 1);
    if (!page.isEmpty()) {
        QCOMPARE(rig.opened.first().page, page);
        QCOMPARE(rig.opened.first().title, home ? QStringLiteral("Channel One") : QStringLiteral("Riverside FC vs Northgate Town"));
        QCOMPARE(rig.opened.first().detail, detail);
    }
    QCOMPARE(rig.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(rig.processes->started.size(), installed ? 1 : 0);
    // Something has started when a screen opened or a process was launched. For "blank address"
    // neither happens, so the mini-player must keep its controller and the page must stay open; in
    // the other case both are let go.
    const bool started = !page.isEmpty() || installed;
    QCOMPARE(mini.controller() == nullptr, started);
    QCOMPARE(playing.isClosed(), started);
}

void TestDispatch::successfulLaunchWaitsOnTheMatchScreen()
{
    Rig rig;
    rig.setPlayer(ExternalPlayer::vlc);
    rig.processes->programsOnPath << QStringLiteral("vlc");
    MatchModel match;
    match.homeTeam = QStringLiteral("A");
    match.streams = QList<LinkModel>{link(QStringLiteral("http://127.0.0.1:9/a.m3u8"), QStringLiteral("m3u8"))};
    DesktopMatchDetailPage page(match, rig.services.get(), rig.dispatcher.get());
    page.start();
    page.openLink(0);
    QVERIFY(page.isOpening(0));
    // The two waits bracket the hold: still busy after 2.5 seconds, free at the latest about 4.5
    // seconds after the click.
    QTest::qWait(2500);
    QVERIFY(page.isOpening(0)); // held for 3 seconds after the launch
    QTRY_VERIFY_WITH_TIMEOUT(!page.isOpening(0), 2000);
    QCOMPARE(rig.processes->started.size(), 1);
    // The launch took the stream, so the built-in player must not open beside it.
    QVERIFY(rig.opened.isEmpty());
}

void TestDispatch::pickerRules()
{
    Rig rig;
    // One link still shows the picker; its count has no plural "s".
    rig.pick = 0;
    await(rig.dispatcher->chooseSource({link(QStringLiteral("https://s.example/x"), QStringLiteral("embed"), QStringLiteral("Web"))},
                                       QStringLiteral("Channel One")));
    QCOMPARE(rig.lastPicker.value(QStringLiteral("countText")).toString(), QStringLiteral("1 source available"));
    QCOMPARE(rig.opened.size(), 1);
    // The link has a real name, which wins over the channel's name as the title.
    QCOMPARE(rig.opened.first().title, QStringLiteral("Web"));

    // Labels: the name unchanged (also empty), "Source <n>" without one; icons from the type,
    // lower-cased but not trimmed.
    rig.pick = 2;
    // Index 2 picks the third link. The first has a name that is present but empty, the other two
    // have none.
    await(rig.dispatcher->chooseSource({link(QStringLiteral("a"), QStringLiteral("youtube"), QString()),
                                        link(QStringLiteral("b"), QStringLiteral(" YouTube ")),
                                        link(QStringLiteral("https://s.example/c"), QStringLiteral("Embed"))},
                                       QStringLiteral("Channel Two")));
    QCOMPARE(rig.lastPicker.value(QStringLiteral("countText")).toString(), QStringLiteral("3 sources available"));
    const QVariantList rows = rig.lastPicker.value(QStringLiteral("sources")).toList();
    QCOMPARE(rows[0].toMap().value(QStringLiteral("label")).toString(), QString());
    QCOMPARE(rows[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Source 2"));
    QCOMPARE(rows[2].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Source 3"));
    // " YouTube " is not "youtube": a stream icon, as before.
    QCOMPARE(rows[0].toMap().value(QStringLiteral("glyph")).toString(), QStringLiteral("smart_display"));
    QCOMPARE(rows[1].toMap().value(QStringLiteral("glyph")).toString(), QStringLiteral("play_circle_filled"));
    QCOMPARE(rows[2].toMap().value(QStringLiteral("glyph")).toString(), QStringLiteral("web"));
    QCOMPARE(rig.opened.last().page, QStringLiteral("DesktopEmbedPage.qml"));
    // The title falls back to the channel's name, not to the label "Source 3" that the picker
    // showed for this link.
    QCOMPARE(rig.opened.last().title, QStringLiteral("Channel Two"));

    // No links: a notice and no picker.
    rig.lastPicker.clear();
    await(rig.dispatcher->chooseSource({}, QStringLiteral("Empty")));
    QVERIFY(rig.lastPicker.isEmpty());
    QCOMPARE(rig.notices.last(), QStringLiteral("No stream sources available"));
}

void TestDispatch::pickerDismissedOpensNothing()
{
    Rig rig;
    // An invalid QVariant stands for closing the picker without a choice; 0 would choose the first
    // link.
    rig.pick = QVariant();
    await(rig.dispatcher->chooseSource({link(QStringLiteral("https://s.example/x"), QStringLiteral("embed"))}, QStringLiteral("C")));
    QVERIFY(rig.opened.isEmpty());
    QVERIFY(rig.notices.isEmpty());
}

// --- The match detail screen's controller ---

void TestDispatch::streamsFromTheRecord()
{
    Rig rig;
    MatchModel match;
    match.id = QStringLiteral("m1");
    match.streams = QList<LinkModel>{link(QStringLiteral("a"), std::nullopt), link(QStringLiteral("b"), std::nullopt)};
    DesktopMatchDetailPage page(match, rig.services.get(), rig.dispatcher.get());
    page.start();
    QVERIFY(!page.loading());
    QCOMPARE(page.streams().size(), 2);
    // Even an explicit fetch keeps the two links that came with the record and sends no request to
    // the content server.
    page.fetchStreams();
    QCOMPARE(page.streams().size(), 2);
    QVERIFY(rig.content.requests().isEmpty());
}

void TestDispatch::streamsRequested()
{
    QTemporaryDir data;
    auto server = startReferenceServer(data.path(), "t");
    TestPlatform platform{nullptr};
    auto services = await(DesktopServices::create(&platform.platform, {server->accountBaseUrl(), server->contentBaseUrl()}));
    // Stream links are for premium accounts.
    SessionController session(services.get());
    // The page below is given only the services, so the login has to go through a session built on
    // those same services.
    QVERIFY(await(session.login(QStringLiteral("demo"), QStringLiteral("demo1234"))));
    struct Case
    {
        QString id;
        std::optional<QString> type;
        std::optional<QStringList> streamers;
        bool highlight;
    };
    // `type` with streamers asks the automatic route; `type` without streamers, and plain matches and
    // highlights, ask the main route of their kind.
    for (const Case &c : {Case{QStringLiteral("m-soon-1"), QStringLiteral("football"), QStringList{QStringLiteral("alpha")}, false},
                          Case{QStringLiteral("m-live-2"), QStringLiteral("football"), QStringList{}, false},
                          Case{QStringLiteral("m-live-2"), std::nullopt, std::nullopt, false},
                          Case{QStringLiteral("h-1"), std::nullopt, std::nullopt, true}}) {
        MatchModel match;
        match.id = c.id;
        match.type = c.type;
        match.streamers = c.streamers;
        match.isHighlight = c.highlight;
        // Without a dispatcher the page can still load its streams; this test opens no link.
        DesktopMatchDetailPage page(match, services.get(), nullptr);
        page.start();
        // start() sets the loading flag before it returns, so the wait that follows cannot pass
        // before the request has begun.
        QVERIFY(page.loading());
        QTRY_VERIFY(!page.loading());
        QVERIFY2(!page.hasError(), qPrintable(c.id + QStringLiteral(": ") + page.errorText()));
        QVERIFY2(!page.streams().isEmpty(), qPrintable(c.id));
    }
}

void TestDispatch::errorViewAndRetry()
{
    Rig rig;
    // The HTTP status is 200 and the failure is told by "status": false in the body. The message
    // from the body is shown with "Exception: " in front.
    rig.content.answer(CannedReply::json(200, R"({"status":false,"message":"Match not found","data":null})"));
    MatchModel match;
    match.id = QStringLiteral("nope");
    DesktopMatchDetailPage page(match, rig.services.get(), nullptr);
    // Watches the tile model for the rest of the test and fails it if rows and change signals ever
    // disagree.
    QAbstractItemModelTester tester(page.tileModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    page.start();
    QTRY_VERIFY(!page.loading());
    QCOMPARE(page.errorText(), QStringLiteral("Exception: Match not found"));
    rig.content.answer(CannedReply::json(200, R"({"status":true,"message":"ok","data":[{"url":"http://x/a.m3u8","name":" "}]})"));
    page.fetchStreams();
    // A retry clears the old error at once, before the answer arrives.
    QVERIFY(page.loading());
    QVERIFY(!page.hasError());
    QTRY_VERIFY(!page.loading());
    QCOMPARE(page.streams().size(), 1);
    // The answer names the stream with a single space, which counts as no name, so the tile is
    // called by its number.
    QCOMPARE(page.tiles().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Server 1"));
    QCOMPARE(page.tileModel()->count(), 1);
    QCOMPARE(page.tileModel()->rows().first().value(QStringLiteral("name")).toString(), QStringLiteral("Server 1"));
    // An answer that is not a list is an error; the streams shown stay.
    rig.content.answer(CannedReply::json(200, R"({"status":true,"message":"ok","data":{"url":"x"}})"));
    page.fetchStreams();
    QTRY_VERIFY(!page.loading());
    QVERIFY(page.hasError());
    QCOMPARE(page.streams().size(), 1);
    // The tile row from the previous answer is kept along with the stream.
    QCOMPARE(page.tileModel()->count(), 1);
}

void TestDispatch::countdownAndKickoffRefresh()
{
    Rig rig;
    rig.content.answer(CannedReply::json(200, R"({"status":true,"message":"ok","data":[]})"));
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(18, 0));
    MatchModel match;
    match.id = QStringLiteral("m");
    // 18:00 in Yangon plus 90 minutes is 19:30 local time, written as 13:00 UTC. The page has to
    // turn it back into local time to count down correctly.
    match.time = now.addSecs(90 * 60).toUTC().toString(Qt::ISODate);
    DesktopMatchDetailPage page(match, rig.services.get(), nullptr);
    // The clock captures `now` by reference, so each later change of `now` moves the page's time
    // without waiting. It is set before start(), which schedules the refresh.
    page.setClock([&now] { return now; });
    page.start();
    QVERIFY(page.isUpcoming());
    QVERIFY(!page.isLive());
    QVERIFY(page.showCountdown());
    QCOMPARE(QStringList({page.countdownHours(), page.countdownMinutes(), page.countdownSeconds()}),
             QStringList({QStringLiteral("01"), QStringLiteral("30"), QStringLiteral("00")}));
    // One second later 1:29:59 is left. The cells are worked out from the clock on each call, so
    // no tick is needed to see it.
    now = now.addSecs(1);
    QCOMPARE(page.countdownSeconds(), QStringLiteral("59"));
    QCOMPARE(page.countdownMinutes(), QStringLiteral("29"));
    // The refresh is scheduled for exactly kick-off.
    QVERIFY(page.kickoffTimer()->isActive());
    QCOMPARE(page.kickoffTimer()->interval(), 90 * 60 * 1000);
    // The first fetch has to finish before requests are counted, or it could be taken for the
    // refresh.
    QTRY_VERIFY(!page.loading());
    const auto before = rig.content.requests().size();
    // Kick-off: live, no countdown, streams fetched again.
    now = now.addSecs(90 * 60);
    QSignalSpy redraws(&page, &DesktopMatchDetailPage::clockChanged);
    // The timer runs on real time and does not follow the injected clock, so it is restarted with
    // 1 ms instead of waiting out the 90 minutes.
    page.kickoffTimer()->start(1);
    QTRY_COMPARE(rig.content.requests().size(), before + 1);
    QTRY_VERIFY(!page.loading());
    QVERIFY(redraws.count() >= 1);
    QVERIFY(page.isLive());
    QVERIFY(!page.isUpcoming());
    QVERIFY(!page.showCountdown());

    // Hours are not limited to 24.
    QCOMPARE(DesktopMatchDetailPage::countdownCells(30LL * 3600 * 1000)[0], QStringLiteral("30"));
    // 100 hours and 61 seconds: the hours cell grows to three digits instead of rolling over into
    // days.
    QCOMPARE(DesktopMatchDetailPage::countdownCells(100LL * 3600 * 1000 + 61000)[0], QStringLiteral("100"));
    // A time already past counts as zero and never shows a negative cell.
    QCOMPARE(DesktopMatchDetailPage::countdownCells(-5000)[2], QStringLiteral("00"));
}

void TestDispatch::timeLabels()
{
    // Gives the label for a time text, or "none" when match_texts::kickoff() cannot read it as a
    // time.
    auto label = [](const QString &time) {
        MatchModel match;
        match.time = time;
        const auto local = match_texts::kickoff(match);
        return local ? match_texts::formatTimeLabel(*local) : QStringLiteral("none");
    };
    // 21:05 UTC plus 6:30 is 3:35 on the next day, so the date moves as well.
    QCOMPARE(label(QStringLiteral("2024-03-05T21:05:00Z")), QStringLiteral("6 Mar · 3:35 AM"));
    // A time without an offset is taken as local and is not shifted. Midnight is written as 12 AM,
    // and noon in the next line as 12 PM.
    QCOMPARE(label(QStringLiteral("2024-03-05T00:00:00")), QStringLiteral("5 Mar · 12:00 AM"));
    QCOMPARE(label(QStringLiteral("2024-03-05T12:07:00")), QStringLiteral("5 Mar · 12:07 PM"));
    // A date alone counts as local midnight.
    QCOMPARE(label(QStringLiteral("2024-12-31")), QStringLiteral("31 Dec · 12:00 AM"));
    // 10:00 at +01:00 is 09:00 UTC, which is 15:30 in Yangon.
    QCOMPARE(label(QStringLiteral("2024-03-05T10:00:00+01:00")), QStringLiteral("5 Mar · 3:30 PM"));
    QCOMPARE(label(QStringLiteral("tonight")), QStringLiteral("none"));
    MatchModel match;
    match.time = QStringLiteral("tonight");
    DesktopMatchDetailPage page(match, nullptr, nullptr);
    // A text that is not a time is shown unchanged, and the match is then neither live nor
    // upcoming.
    QCOMPARE(page.timeLabel(), QStringLiteral("tonight"));
    QVERIFY(!page.isLive() && !page.isUpcoming());
}

void TestDispatch::liveAndHighlightRules()
{
    const QDateTime now = QDateTime::currentDateTime();
    MatchModel live;
    // The flag wins over the time: kick-off is an hour ahead, yet the match is live and has no
    // countdown.
    live.liveNow = true;
    live.time = now.addSecs(3600).toString(Qt::ISODate);
    DesktopMatchDetailPage a(live, nullptr, nullptr);
    QVERIFY(a.isLive());
    QVERIFY(!a.isUpcoming());
    QVERIFY(!a.showCountdown());
    MatchModel highlight;
    // A highlight whose time has passed is not live, whereas the plain match in
    // countdownAndKickoffRefresh() turns live once kick-off is past.
    highlight.isHighlight = true;
    highlight.time = now.addSecs(-3600).toString(Qt::ISODate);
    DesktopMatchDetailPage b(highlight, nullptr, nullptr);
    QVERIFY(!b.isLive());
    QVERIFY(!b.isUpcoming());
    MatchModel names;
    // A score of spaces counts as no score and shows "VS". The league's name serves as the title,
    // and missing teams become "Home" and "Away".
    names.score = QStringLiteral("   ");
    names.league = LeagueModel{};
    names.league->name = QStringLiteral("Premier");
    DesktopMatchDetailPage c(names, nullptr, nullptr);
    QCOMPARE(c.scoreText(), QStringLiteral("VS"));
    QCOMPARE(c.appBarTitle(), QStringLiteral("Premier"));
    QCOMPARE(c.homeName() + QStringLiteral(" vs ") + c.awayName(), QStringLiteral("Home vs Away"));
    DesktopMatchDetailPage d(MatchModel{}, nullptr, nullptr);
    QCOMPARE(d.appBarTitle(), QStringLiteral("Match Detail"));
}

void TestDispatch::tileRules()
{
    // The second argument is the number shown, counted from one, not the index of the link.
    QCOMPARE(DesktopMatchDetailPage::tileName(link(QStringLiteral("a"), std::nullopt), 2), QStringLiteral("Server 2"));
    QCOMPARE(DesktopMatchDetailPage::tileName(link(QStringLiteral("a"), std::nullopt, QStringLiteral("  ")), 3),
             QStringLiteral("Server 3"));
    // Tile names are trimmed, while the picker in chooseSource() shows a link's name unchanged.
    QCOMPARE(DesktopMatchDetailPage::tileName(link(QStringLiteral("a"), std::nullopt, QStringLiteral(" HD ")), 1), QStringLiteral("HD"));
    QCOMPARE(DesktopMatchDetailPage::tileIcon(link(QStringLiteral("a"), QStringLiteral("YouTube"))), QStringLiteral("smart_display"));
    // The type is compared in lower case but not trimmed, so the spaces make this an ordinary
    // stream. Dispatch itself does accept " YouTube " with spaces as YouTube.
    QCOMPARE(DesktopMatchDetailPage::tileIcon(link(QStringLiteral("a"), QStringLiteral(" youtube "))), QStringLiteral("play_arrow"));
    QCOMPARE(DesktopMatchDetailPage::tileIcon(link(QStringLiteral("a"), QStringLiteral("embed"))), QStringLiteral("web"));
}

void TestDispatch::busyTileIgnoresReentry()
{
    Rig rig;
    // The screen has to stay up, or the tile would be free again before its busy state could be
    // checked.
    rig.holdScreens = true;
    MatchModel match;
    match.homeTeam = QStringLiteral("Riverside FC");
    match.awayTeam = QStringLiteral("Northgate Town");
    match.streams = QList<LinkModel>{link(QStringLiteral("https://s.example/x"), QStringLiteral("embed"))};
    DesktopMatchDetailPage page(match, rig.services.get(), rig.dispatcher.get());
    page.start();
    page.openLink(0);
    // The second call comes while the first is still under way and must not open another screen.
    page.openLink(0);
    QTRY_COMPARE(rig.opened.size(), 1);
    // Gives a wrongly opened second screen time to appear before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(rig.opened.size(), 1);
    QCOMPARE(rig.opened.first().title, QStringLiteral("Riverside FC vs Northgate Town"));
    QVERIFY(page.isOpening(0));
    // Busy while the screen is up; free once it has closed.
    rig.closeScreen(rig.held.first().first, rig.held.first().second);
    QTRY_VERIFY(!page.isOpening(0));
}

void TestDispatch::failoverOrder()
{
    // The built-in player gets the other links of the match or channel after the chosen one, in the
    // order shown and wrapping round, under the names shown, without web pages, YouTube or unusable
    // addresses.
    Rig rig;
    rig.setPlayer(ExternalPlayer::builtIn);
    const QList<LinkModel> links{link(QStringLiteral("https://s.example/a.m3u8"), std::nullopt, QStringLiteral("Main")),
                                 link(QStringLiteral("https://s.example/page"), QStringLiteral("embed")),
                                 link(QStringLiteral("https://youtu.be/abcdefghijk"), QStringLiteral("youtube")),
                                 link(QStringLiteral("file:///etc/passwd"), std::nullopt),
                                 link(QStringLiteral("https://s.example/e.m3u8"), QStringLiteral("hls")),
                                 link(QStringLiteral("https://s.example/f.m3u8"), std::nullopt, QStringLiteral("  "))};
    // Index 4 is chosen, so the order is 4, 5, then round to 0. Links 1, 2 and 3 drop out as a web
    // page, a YouTube link and a local file.
    rig.pick = 4;
    await(rig.dispatcher->chooseSource(links, QStringLiteral("Channel One")));
    // These are the picker's labels: "Source 5" for a link without a name, and the two spaces left
    // as they are.
    QCOMPARE(rig.opened.last().servers, (QStringList{QStringLiteral("Source 5"), QStringLiteral("  "), QStringLiteral("Main")}));

    MatchModel match;
    match.streams = links;
    DesktopMatchDetailPage page(match, rig.services.get(), rig.dispatcher.get());
    page.start();
    page.openLink(5);
    QTRY_COMPARE(rig.opened.size(), 2);
    // Starting from index 5 the order is 5, 0, 4. The names are now those of the tiles, so the
    // blank name becomes "Server 6" and the unnamed link "Server 5".
    QCOMPARE(rig.opened.last().servers, (QStringList{QStringLiteral("Server 6"), QStringLiteral("Main"), QStringLiteral("Server 5")}));

    // A link opened on its own has no others to move on to.
    DispatchRequest alone;
    await(rig.dispatcher->dispatch(links[0], alone));
    // The single entry has an empty name although the link itself is called "Main".
    QCOMPARE(rig.opened.last().servers, QStringList{QString()});
}

void TestDispatch::screensClosedTogether()
{
    // Two screens open, both closed in one go (as when the top one takes the one beneath with it):
    // each opener learns of its own screen's result, and nothing is resumed from inside the report.
    Navigator navigator;
    QList<int> tokens;
    // Only acknowledges each push and keeps its token, so both screens stay open until the test
    // pops them.
    connect(&navigator, &Navigator::pushRequested, &navigator, [&](int token, const QUrl &, const QVariantMap &) {
        tokens << token;
        navigator.notifyPushed(token);
    });
    std::optional<QVariant> lower, upper;
    // The callback runs when the pushed screen's result arrives; until then the optional stays
    // empty, which shows whether a result has been delivered.
    QCoro::connect(navigator.push(Screen::matchDetail), &navigator, [&](const QVariant &r) { lower = r; });
    QCoro::connect(navigator.push(Screen::player), &navigator, [&](const QVariant &r) { upper = r; });
    // Both tokens are there before the event loop runs, the lower screen's first and the upper
    // one's second.
    QCOMPARE(tokens.size(), 2);
    navigator.notifyPopped(tokens[1], QStringLiteral("top"));
    navigator.notifyPopped(tokens[0], QStringLiteral("beneath"));
    // Both pops have been reported, but neither opener has been resumed yet. The results are
    // delivered later by the event loop, so no opener runs while the stack is still being taken
    // down.
    QVERIFY(!lower && !upper);
    QTRY_VERIFY(lower && upper);
    // Each result is matched by its token: the upper screen was popped first although it was
    // pushed last.
    QCOMPARE(*upper, QVariant(QStringLiteral("top")));
    QCOMPARE(*lower, QVariant(QStringLiteral("beneath")));
    QCOMPARE(navigator.depth(), 0);
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
