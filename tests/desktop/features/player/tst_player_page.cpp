// The built-in player screen's rules with scripted players: unusable addresses, the retry sequence
// and its counter, one retry per failed attempt, the manual retry, moving on through a match's or a
// channel's servers, keys and seek limits, fullscreen with its guard and time-out, and closing.

#include "features/player/desktop_player_page.h"
#include "features/player/mpv/mpv_player.h"
#include "platform/qt_platform.h"

#include "memory_stores.h"
#include "scripted_player.h"

#include <QCoroTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(orvane::VideoValue)
Q_DECLARE_METATYPE(orvane::StreamStats)

namespace {

// How one scripted attempt ends. With fail the attempt throws and nothing else; with failAndReport
// it first puts an error in the player's value and then throws, so the page hears of one failure
// twice.
enum class Outcome { succeed, fail, failAndReport };

class ScriptedPlayer final : public orvane::test::ScriptedPlayerBase
{
public:
    Outcome outcome;
    explicit ScriptedPlayer(Outcome o) : outcome(o) { }

    // Waits a millisecond on a timer before it ends as scripted, so the result reaches the page
    // through the event loop, as a real load's would. The player may be deleted during that wait
    // or while a signal is handled, so no member is touched after either unless the guard has been
    // checked.
    QCoro::Task<> initialize() override
    {
        QPointer<ScriptedPlayer> guard(this); // the page may drop the player while it loads
        // The timer is a local of the coroutine and not a child of the player, so it still fires,
        // and the coroutine still ends, when the player is deleted during the wait.
        QTimer t;
        t.setSingleShot(true);
        t.start(1);
        co_await t;
        if (!guard)
            throw std::runtime_error("the player was closed");
        const Outcome o = outcome; // the page may drop the player when it hears of the error
        if (o == Outcome::failAndReport) {
            v.error = QStringLiteral("HTTP error 404");
            Q_EMIT valueChanged();
        }
        if (o != Outcome::succeed)
            throw std::runtime_error("loading failed");
        v.initialized = true;
        Q_EMIT valueChanged();
    }
    // Lets a test change the value from outside while the page is listening, for instance to make
    // a playing stream fail.
    void set(const std::function<void(VideoValue &)> &f) { change(f); }
};

class ScriptedFactory final : public VideoPlayerFactory
{
public:
    std::function<Outcome(int)> script = [](int) { return Outcome::fail; };
    // ms since the factory was made. Its length tells a new player from the last: a new one may
    // take the address of one the page has let go.
    QList<qint64> createdAt;
    QList<QString> addresses;
    ScriptedPlayer *last = nullptr;
    QElapsedTimer clock;
    ScriptedFactory() { clock.start(); }

    std::unique_ptr<VideoPlayer> create(const QString &address, const HeaderMap &) override
    {
        // The time is recorded before the script is asked, so the index is the new size less one:
        // 0 for the first attempt, 1 for the first retry.
        createdAt << clock.elapsed();
        addresses << address;
        auto p = std::make_unique<ScriptedPlayer>(script(int(createdAt.size()) - 1));
        last = p.get();
        return p;
    }
};

// A window that changes to fullscreen with a delay, or not at all, and notes what was asked of it.
// The rest of the interface does nothing.
class FakeWindow final : public platform::WindowManager
{
public:
    // When false, a request is still noted but the window neither switches nor signals.
    bool obey = true;
    // Public so that a test can change it without a request, as when the system itself ends
    // fullscreen.
    bool full = false;
    QList<bool> requests;
    QCoro::Task<> ensureInitialized() override { co_return; }
    void waitUntilReadyToShow() override { }
    void setTitleBarStyle(platform::TitleBarStyle, bool) override { }
    bool isFullScreen() const override { return full; }
    bool isMaximized() const override { return false; }
    bool isMinimized() const override { return false; }
    void setFullScreen(bool on) override
    {
        requests << on;
        if (!obey)
            return;
        // The 20 ms leave a stretch in which a change is asked for but not finished, which the
        // test needs for its second key press. The state is set before the signal, so a listener
        // that asks isFullScreen() gets the new answer.
        QTimer::singleShot(20, this, [this, on] {
            full = on;
            Q_EMIT on ? enteredFullScreen() : leftFullScreen();
        });
    }
    void unmaximize() override { }
    void restore() override { }
    void setSize(const QSize &) override { }
    QSize size() const override { return {}; }
    void setPosition(const QPoint &) override { }
    QPoint position() const override { return {}; }
    void setMinimumSize(const QSize &) override { }
    void setTitle(const QString &) override { }
    void show() override { }
    void focus() override { }
    void bringForward() override { }
};

LinkModel linkTo(const QString &url)
{
    LinkModel l;
    l.url = url;
    return l;
}

// The part after the bar is a header for the stream. The factory must receive the address without
// it, which the retry test checks.
const QString stream = QStringLiteral("https://cdn.example/live/index.m3u8|Referer=https://r/");

// A live page whose first stream followed live (6 s of lag, segments of 2 s) and then went back to
// the oldest moment of its window: 10 s behind the edge. Its clock is `now`.
struct TenSecondsBehind
{
    ScriptedFactory players;
    FakeWindow window;
    std::chrono::milliseconds now = 0ms;
    DesktopPlayerPage page{linkTo(stream), QStringLiteral("T"), true, &players, &window};
    ScriptedPlayer *first = nullptr;

    // False when the page did not get there.
    bool open()
    {
        players.script = [](int) { return Outcome::succeed; };
        page.setRetryDelay(1ms);
        page.setClock([this] { return now; });
        page.start();
        if (!QTest::qWaitFor([this] { return page.layer() == DesktopPlayerPage::Layer::Controls; }))
            return false;
        first = players.last;
        first->set([](VideoValue &v) {
            v.position = 20s;
            v.window = std::pair{12000ms, 26000ms}; // 6 s of lag
        });
        first->set([](VideoValue &v) { // segments of 2 s
            v.position = 22s;
            v.window = std::pair{12000ms, 28000ms};
        });
        if (!page.atLiveEdge())
            return false;
        page.seekInWindow(0); // back to the oldest moment
        first->set([](VideoValue &v) { v.position = 12s; });
        return page.liveBadge() == QStringLiteral("−0:10");
    }
};

} // namespace

// A screen saver service that takes its time to answer, on a bus connection of its own.
class SlowScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public Q_SLOTS:
    // Qt fills in the message argument itself; it is not part of the D-Bus call. Marking the reply
    // as delayed makes Qt ignore the value returned here, so the caller gets 42 after 400 ms and
    // not 0 at once.
    uint Inhibit(const QString &application, const QString &reason, const QDBusMessage &message)
    {
        calls << QStringLiteral("Inhibit ") + reason;
        message.setDelayedReply(true);
        const QDBusMessage reply = message.createReply(uint(42));
        // Sends over the connection that screenSaverCallsNeverWait() opened under this name; the
        // two names must stay the same.
        QTimer::singleShot(400, this, [reply] { QDBusConnection(QStringLiteral("orvane-test-saver")).send(reply); });
        return 0;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class TestPlayerPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unusableAddressShowsTheErrorCardAtOnce_data();
    void unusableAddressShowsTheErrorCardAtOnce();
    void retriesThenErrorCardThenManualRetry();
    void oneRetryPerFailedAttempt();
    void countContinuesAfterAPlayingAttempt();
    void deadServersGetAShortRoundEach();
    void keysAndSeekLimits();
    void liveRewindStaysInsideTheWindow();
    void handOversKeepTheDistanceBehindLive();
    void aPausedHandOverStaysPaused();
    void aPausedPlaceCountsTheRetryWait();
    void streamInformation_data();
    void streamInformation();
    void fullscreen();
    void describeUri();
    void volumeIsRememberedAndTheScreenSaverKeptAway();
    void screenSaverCallsNeverWait();
    void qualityRules();
};

void TestPlayerPage::unusableAddressShowsTheErrorCardAtOnce_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    // Nothing is left once the header suffix is cut off, so this counts as an empty address.
    QTest::newRow("only a header suffix") << QStringLiteral("|Referer=https://x/");
    // The bracket of the IPv6 host is never closed, so the text does not parse as a URL.
    QTest::newRow("not a URI") << QStringLiteral("http://[::1");
    // Not network streams: local files, devices and the player's own pseudo-protocols.
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("bare path") << QStringLiteral("/etc/hostname");
    QTest::newRow("camera device") << QStringLiteral("av://v4l2:/dev/video0");
    QTest::newRow("edit list") << QStringLiteral("edl://%0%/etc/hostname");
    QTest::newRow("generated") << QStringLiteral("lavfi://testsrc");
    QTest::newRow("memory") << QStringLiteral("memory://secret");
}

void TestPlayerPage::unusableAddressShowsTheErrorCardAtOnce()
{
    QFETCH(QString, url);
    ScriptedFactory players;
    FakeWindow window;
    DesktopPlayerPage page(linkTo(url), QStringLiteral("T"), true, &players, &window);
    QSignalSpy left(&page, &DesktopPlayerPage::leaveRequested);
    page.start();
    // Checked directly after start(), without running the event loop: the address is judged before
    // any loading, and no player may be made for it.
    QCOMPARE(page.layer(), DesktopPlayerPage::Layer::Failed);
    QVERIFY(players.createdAt.isEmpty());
    // With no player, the playback keys and the fullscreen key are reported as not handled, and
    // the window receives no request. Escape still works, as it is the way out of the error card.
    for (int key : {Qt::Key_Space, Qt::Key_K, Qt::Key_Left, Qt::Key_Right, Qt::Key_J, Qt::Key_L, Qt::Key_F})
        QVERIFY(!page.handleKey(key));
    QVERIFY(window.requests.isEmpty());
    QVERIFY(page.handleKey(Qt::Key_Escape));
    QCOMPARE(left.count(), 1);
}

void TestPlayerPage::retriesThenErrorCardThenManualRetry()
{
    ScriptedFactory players;
    FakeWindow window;
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window);
    page.setRetryDelay(300ms);
    QList<int> countersShown;
    // The state may be signalled more than once for the same retry, so a count is noted only when
    // it differs from the last one noted.
    connect(&page, &DesktopPlayerPage::stateChanged, &page, [&] {
        if (page.layer() == DesktopPlayerPage::Layer::Retrying && (countersShown.isEmpty() || countersShown.last() != page.retryCount()))
            countersShown << page.retryCount();
    });
    page.start();
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Failed, 20000);
    QCOMPARE(players.createdAt.size(), 11); // the first attempt and ten retries
    QCOMPARE(countersShown, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(players.addresses.first(), QStringLiteral("https://cdn.example/live/index.m3u8"));
    // The first retry follows at once; the others wait.
    QVERIFY2(players.createdAt[1] - players.createdAt[0] < 200, qPrintable(QString::number(players.createdAt[1] - players.createdAt[0])));
    // Qt's coarse timers may be off by 5 percent, and 300 ms less 15 ms gives the 285 used here.
    // The loop begins at 2 because the gap before attempt 1 is the immediate retry.
    for (int i = 2; i < 11; ++i)
        QVERIFY(players.createdAt[i] - players.createdAt[i - 1] >= 285); // timers may fire a little early

    // Emptied so that the next entry comes from the manual retry. It has to be 1: the count starts
    // over and does not go on from 10.
    countersShown.clear();
    page.manualRetry();
    QTRY_VERIFY(!countersShown.isEmpty());
    QCOMPARE(countersShown.first(), 1);
    QVERIFY(page.handleKey(Qt::Key_Escape));
}

// The first attempt fails as an error in the value and as an exception. Were both counted, the
// counter would show 2; it has to be 1, with two players made in all.
void TestPlayerPage::oneRetryPerFailedAttempt()
{
    ScriptedFactory players;
    players.script = [](int i) { return i == 0 ? Outcome::failAndReport : Outcome::succeed; };
    FakeWindow window;
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window);
    page.start();
    QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
    QCOMPARE(page.retryCount(), 1);
    QCOMPARE(players.createdAt.size(), 2);
    QVERIFY(page.player()->value().playing);
}

// Attempts 0 and 1 fail and attempt 2 plays, which leaves the count at 2. An error while playing
// then makes it 3: reaching playback does not give a stream a new set of retries.
void TestPlayerPage::countContinuesAfterAPlayingAttempt()
{
    ScriptedFactory players;
    players.script = [](int i) { return i < 2 ? Outcome::fail : Outcome::succeed; };
    FakeWindow window;
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window);
    page.setRetryDelay(10ms);
    page.start();
    QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
    QCOMPARE(page.retryCount(), 2);
    players.last->set([](VideoValue &v) { v.error = QStringLiteral("connection lost"); });
    // Read straight after the error was set, so the page has to change its state within the signal
    // and not on a later turn of the event loop.
    QCOMPARE(page.layer(), DesktopPlayerPage::Layer::Retrying);
    QCOMPARE(page.retryCount(), 3);
    players.last->set([](VideoValue &v) { v.error = QStringLiteral("again"); }); // same attempt: ignored
    QCOMPARE(page.retryCount(), 3);
    QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
}

namespace {
// Notes the title of each claim, which shows how often the page took the media panel and under
// which name. The state and the release are not noted.
class FakeMediaSession final : public platform::MediaSession
{
public:
    QStringList titles; // each claim's title
    void claim(const Track &track) override { titles << track.title; }
    void publish(const State &) override { }
    void release() override { }
};
} // namespace

void TestPlayerPage::deadServersGetAShortRoundEach()
{
    // Five servers of one channel, all dead. The chosen one gets its ten retries; each one moved to
    // after it a short round; then the card says that every server was tried. Where the title is the
    // chosen server's name (a channel's source), the title and the media panel follow the server.
    struct Case
    {
        QString title;
        bool titleFollows;
    };
    // The first title equals the name of the server chosen below, so it has to change with the
    // server. The second is a match's title, which no server bears, and has to stay.
    for (const Case &c : {Case{QStringLiteral("HD 2"), true}, Case{QStringLiteral("Riverside FC vs Northgate Town"), false}}) {
        ScriptedFactory players;
        FakeWindow window;
        FakeMediaSession media;
        QList<PlayerSource> servers;
        // Server i gets the host cdn<i>.example and the name "HD i". The chosen one is at index 1,
        // so it is HD 2 on cdn2.example.
        for (int i = 1; i <= 5; ++i)
            servers << PlayerSource{linkTo(QStringLiteral("https://cdn%1.example/live.m3u8").arg(i)), QStringLiteral("HD %1").arg(i)};
        DesktopPlayerPage page(servers[1].link, c.title, true, &players, &window);
        page.setAlternatives(servers, 1);
        page.publishTo(&media, {});
        page.setRetryDelay(1ms);
        QList<std::pair<QString, QString>> rounds; // server tried, "retry / max" shown
        QStringList titles{page.title()};
        // A failed attempt's address is still the last one created when its retry is announced, so
        // the host names the server being retried. Comparing counters is enough to drop repeats: a
        // new server goes from "10 / 10" or "3 / 3" to "1 / 3", which always differs.
        connect(&page, &DesktopPlayerPage::stateChanged, &page, [&] {
            const QString counter = QStringLiteral("%1 / %2").arg(page.retryCount()).arg(page.maxRetries());
            if (page.layer() == DesktopPlayerPage::Layer::Retrying && (rounds.isEmpty() || rounds.last().second != counter))
                rounds << std::pair{QUrl(players.addresses.last()).host(), counter};
        });
        connect(&page, &DesktopPlayerPage::titleChanged, &page, [&] { titles << page.title(); });
        QStringList notices;
        // Clearing the notice is signalled as well; those empty texts are left out of the list.
        connect(&page, &DesktopPlayerPage::noticeChanged, &page, [&] {
            if (!page.notice().isEmpty())
                notices << page.notice();
        });
        page.start();
        QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Failed, 10000);

        QList<std::pair<QString, QString>> expected;
        for (int i = 1; i <= DesktopPlayerPage::maximumRetries; ++i)
            expected << std::pair{QStringLiteral("cdn2.example"), QStringLiteral("%1 / 10").arg(i)};
        // After the last server the order wraps to the first and stops before the chosen one,
        // which has had its turn. That makes 10 + 4 × 3 = 22 retries to be seen.
        for (const int server : {3, 4, 5, 1})
            for (int i = 1; i <= DesktopPlayerPage::handOverRetries; ++i)
                expected << std::pair{QStringLiteral("cdn%1.example").arg(server), QStringLiteral("%1 / 3").arg(i)};
        QCOMPARE(rounds, expected);
        QCOMPARE(DesktopPlayerPage::handOverRetries, 3);
        // The chosen server takes 1 + 10 attempts and each of the other four takes 1 + 3, which
        // makes 27 players.
        QCOMPARE(players.addresses.size(), 11 + 4 * 4); // each server's first attempt and its retries
        QCOMPARE(
            notices,
            (QStringList{QStringLiteral("HD 2 is not answering — trying HD 3"), QStringLiteral("HD 3 is not answering — trying HD 4"),
                         QStringLiteral("HD 4 is not answering — trying HD 5"), QStringLiteral("HD 5 is not answering — trying HD 1")}));
        QCOMPARE(page.failureDetail(), QStringLiteral("All 5 servers were tried."));
        QVERIFY(page.notice().isEmpty()); // the card, not the last hand-over, has the last word
        const QStringList serverTitles{QStringLiteral("HD 2"), QStringLiteral("HD 3"), QStringLiteral("HD 4"), QStringLiteral("HD 5"),
                                       QStringLiteral("HD 1")};
        // The list starts with the title the page was built with, so four hand-overs give five
        // names. A title that does not follow must cause no change at all, and the media panel is
        // then claimed once.
        QCOMPARE(titles, c.titleFollows ? serverTitles : QStringList{c.title});
        QCOMPARE(media.titles, c.titleFollows ? serverTitles : QStringList{c.title});

        // The card's retry starts over from the chosen server, with its full round.
        page.manualRetry();
        // The title has to be back at once, before the new attempt has had time to fail.
        QCOMPARE(page.title(), c.titleFollows ? QStringLiteral("HD 2") : c.title);
        QVERIFY(page.failureDetail().isEmpty());
        QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Retrying);
        QCOMPARE(page.maxRetries(), 10);
        QCOMPARE(QUrl(players.addresses.last()).host(), QStringLiteral("cdn2.example"));
        page.close();
    }
    // A single server: the card has no such line.
    ScriptedFactory players;
    FakeWindow window;
    // No alternatives are set here, so the page gives up after the first attempt and its ten
    // retries, with no server to move to.
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window);
    page.setRetryDelay(1ms);
    page.start();
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Failed, 10000);
    QCOMPARE(players.addresses.size(), 11);
    QVERIFY(page.failureDetail().isEmpty());
}

void TestPlayerPage::keysAndSeekLimits()
{
    ScriptedFactory players;
    players.script = [](int) { return Outcome::succeed; };
    FakeWindow window;
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window);
    page.start();
    QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
    ScriptedPlayer *p = players.last;
    // Ten seconds back from 4 s would be -6 s, so the seek has to stop at 0.
    p->set([](VideoValue &v) {
        v.duration = 60s;
        v.position = 4s;
    });
    QVERIFY(page.handleKey(Qt::Key_Left));
    QCOMPARE(p->seeks.last(), 0ms);
    // Ten seconds on from 57 s would be 67 s, so the seek stops at the duration, 60 s. The
    // scripted player notes a seek without moving, which is why J below still counts from 57 s and
    // gives 47 s.
    p->set([](VideoValue &v) { v.position = 57s; });
    QVERIFY(page.handleKey(Qt::Key_L));
    QCOMPARE(p->seeks.last(), 60s);
    QVERIFY(page.handleKey(Qt::Key_J));
    QCOMPARE(p->seeks.last(), 47s);
    // A duration of 0 means that the length is not known, so there is no upper limit: 100 s and
    // ten more give 110 s, not 0.
    p->set([](VideoValue &v) {
        v.duration = 0ms;
        v.position = 100s;
    });
    QVERIFY(page.handleKey(Qt::Key_Right));
    QCOMPARE(p->seeks.last(), 110s);
    QVERIFY(!page.handleKey(Qt::Key_Right, true)); // repeats are ignored
    // Left, L, J and Right made one seek each; the repeated Right added none.
    QCOMPARE(p->seeks.size(), 4);

    // The page has started playback by itself after loading. Space and K then each turn it round,
    // so the two together end where they began.
    QVERIFY(p->value().playing);
    QVERIFY(page.handleKey(Qt::Key_Space));
    QVERIFY(!p->value().playing);
    QVERIFY(page.handleKey(Qt::Key_K));
    QVERIFY(p->value().playing);
    QVERIFY(!page.handleKey(Qt::Key_A));
    QCOMPARE(page.fit(), QStringLiteral("contain"));
    page.toggleFit();
    QCOMPARE(page.fit(), QStringLiteral("cover"));
}

void TestPlayerPage::liveRewindStaysInsideTheWindow()
{
    ScriptedFactory players;
    players.script = [](int) { return Outcome::succeed; };
    FakeWindow window;
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), true, &players, &window);
    std::chrono::milliseconds now = 0ms;
    page.setClock([&now] { return now; });
    page.start();
    QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
    ScriptedPlayer *p = players.last;
    // No window (a stream that keeps nothing): the keys seek as before, End is not the screen's.
    p->set([](VideoValue &v) { v.position = 100s; });
    QVERIFY(!page.canRewind());
    QCOMPARE(page.liveBadge(), QStringLiteral("LIVE"));
    QVERIFY(!page.handleKey(Qt::Key_End));
    QVERIFY(page.handleKey(Qt::Key_Right));
    QCOMPARE(p->seeks.last(), 110s);
    p->seeks.clear();

    // Following live, the picture 8 s behind the newest moment received: that is the live edge.
    p->set([](VideoValue &v) { v.window = std::pair{60000ms, 108000ms}; });
    QVERIFY(page.canRewind());
    QVERIFY(page.atLiveEdge());
    QCOMPARE(page.liveBadge(), QStringLiteral("LIVE"));
    // At the edge there is nowhere further to go.
    QVERIFY(page.handleKey(Qt::Key_Right));
    QVERIFY(p->seeks.isEmpty());

    // Presses in quick succession add up, before the picture has moved.
    QSignalSpy wanted(&page, &DesktopPlayerPage::controlsWanted);
    for (int i = 0; i < 3; ++i)
        QVERIFY(page.handleKey(Qt::Key_Left));
    QCOMPARE(p->seeks, (QList<std::chrono::milliseconds>{90s, 80s, 70s}));
    QCOMPARE(wanted.size(), 0); // keyboard seeks leave the controls as they are
    p->set([](VideoValue &v) { v.position = 70s; });
    QVERIFY(!page.atLiveEdge());
    QCOMPARE(page.liveBadge(), QStringLiteral("−0:30"));
    QCOMPARE(page.rewindSpan(), 40000.0); // 60 s to the edge at 100 s
    QCOMPARE(page.rewindOffset(), 10000.0);

    // Right stops at the live edge; a seek before the window's start lands on its start.
    p->set([](VideoValue &v) { v.position = 95s; });
    QVERIFY(page.handleKey(Qt::Key_L));
    QCOMPARE(p->seeks.last(), 100s);
    p->set([](VideoValue &v) { v.position = 65s; });
    now += 2s; // the last press is no longer on its way; the edge moved on by 2 s meanwhile
    QVERIFY(page.handleKey(Qt::Key_J));
    QCOMPARE(p->seeks.last(), 60s);
    page.seekInWindow(-5000);
    QCOMPARE(p->seeks.last(), 60s);
    page.seekInWindow(20000);
    QCOMPARE(p->seeks.last(), 80s);

    // End (and "Back to live") goes to the edge and plays.
    QVERIFY(page.handleKey(Qt::Key_Space));
    QVERIFY(!p->value().playing);
    QVERIFY(page.handleKey(Qt::Key_End));
    QCOMPARE(p->seeks.last(), 102s);
    QVERIFY(p->value().playing);

    // Paused for longer than the window holds, the paused picture moves to the oldest moment kept.
    QVERIFY(page.handleKey(Qt::Key_Space));
    p->set([](VideoValue &v) { v.position = 100s; });
    now += 2s;
    const qsizetype before = p->seeks.size();
    p->set([](VideoValue &v) { v.window = std::pair{60000ms, 2000000ms}; }); // 33 minutes on
    QCOMPARE(p->seeks.size(), before + 1);
    QCOMPARE(p->seeks.last(), 2000000ms - 8s - 30min);
    // Resumed after the oldest moments went: at the oldest one still kept.
    p->set([](VideoValue &v) {
        v.position = 50s;
        v.window = std::pair{95000ms, 2002000ms};
    });
    QVERIFY(page.handleKey(Qt::Key_Space));
    QCOMPARE(p->seeks.last(), 95s);
    QVERIFY(p->value().playing);
}

void TestPlayerPage::handOversKeepTheDistanceBehindLive()
{
    // The stream fails 10 s behind live: the retry opens far enough back and seeks to the same
    // distance behind the new player's edge (each load has a clock of its own).
    TenSecondsBehind live;
    QVERIFY(live.open());
    auto &[players, window, now, page, first] = live;
    const qsizetype made1 = players.createdAt.size();
    first->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    QTRY_VERIFY(players.createdAt.size() > made1);
    ScriptedPlayer *second = players.last;
    QTRY_VERIFY(second->value().initialized);
    // 10 s behind and 6 s of lag: 8 whole segments of 2 s, and the three more the page asks for.
    QCOMPARE(second->liveStart, 11);
    // The new load's own clock, starting at the segment it was told to start at, catching up.
    second->set([](VideoValue &v) {
        v.position = 0s;
        v.window = std::pair{0ms, 4000ms};
    });
    QVERIFY(second->seeks.isEmpty());
    // The eleven segments asked for reach ten back: the window's end is where the newest starts.
    second->set([](VideoValue &v) { v.window = std::pair{0ms, 20000ms}; });
    QCOMPARE(second->seeks.size(), 1);
    QCOMPARE(second->seeks.last(), 20000ms - 6s - 10s); // its edge less the distance
    second->set([](VideoValue &v) { v.position = 4s; });
    QCOMPARE(page.liveBadge(), QStringLiteral("−0:10"));

    // A stream that does not reach that far back: once it has caught up, the live edge.
    const qsizetype made2 = players.createdAt.size();
    second->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    QTRY_VERIFY(players.createdAt.size() > made2);
    ScriptedPlayer *third = players.last;
    QTRY_VERIFY(third->value().initialized);
    third->set([](VideoValue &v) {
        v.position = 0s;
        v.window = std::pair{0ms, 8000ms};
    });
    QVERIFY(third->seeks.isEmpty());
    now += 1500ms; // nothing more arrives: the playlist listed no more
    third->set([](VideoValue &v) { v.position = 1500ms; });
    QCOMPARE(third->seeks.size(), 1);
    QCOMPARE(third->seeks.last(), 3500ms); // the edge: 8 s less the lag, moved on by 1.5 s
}

void TestPlayerPage::aPausedHandOverStaysPaused()
{
    TenSecondsBehind live;
    QVERIFY(live.open());
    auto &[players, window, now, page, first] = live;
    // Paused 10 s behind; 5 s later the server fails, and 3 s after that the next stream has caught
    // up: it waits, paused, 18 s behind its edge.
    QVERIFY(page.handleKey(Qt::Key_Space));
    now += 5s;
    const qsizetype made3 = players.createdAt.size();
    first->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    QTRY_VERIFY(players.createdAt.size() > made3);
    ScriptedPlayer *second = players.last;
    QTRY_VERIFY(second->value().initialized);
    QTest::qWait(50);
    QVERIFY(!second->value().playing);
    QCOMPARE(second->liveStart, 13); // 15 s behind and 6 s of lag: 10 whole segments, and three more
    second->set([](VideoValue &v) {
        v.position = 0s;
        v.window = std::pair{0ms, 4000ms};
    });
    now += 3s;
    // Twelve segments back, and one more arrived in the 3 s.
    second->set([](VideoValue &v) { v.window = std::pair{0ms, 26000ms}; });
    QCOMPARE(second->seeks.size(), 1);
    QCOMPARE(second->seeks.last(), 26000ms - 6s - 18s);
    QVERIFY(!second->value().playing);
    QVERIFY(page.handleKey(Qt::Key_Space));
    QVERIFY(second->value().playing);

    // Paused at the live edge (no place to keep): the next stream opens paused all the same; the
    // manual retry after the error card plays.
    QVERIFY(page.handleKey(Qt::Key_End));
    QVERIFY(page.handleKey(Qt::Key_Space));
    const qsizetype made4 = players.createdAt.size();
    second->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    QTRY_VERIFY(players.createdAt.size() > made4);
    ScriptedPlayer *third = players.last;
    QTRY_VERIFY(third->value().initialized);
    QTest::qWait(50);
    QVERIFY(!third->value().playing);
    players.script = [](int) { return Outcome::fail; };
    third->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Failed, 10000);
    players.script = [](int) { return Outcome::succeed; };
    page.manualRetry();
    QTRY_VERIFY(players.last->value().initialized);
    QTRY_VERIFY(players.last->value().playing);
}

void TestPlayerPage::aPausedPlaceCountsTheRetryWait()
{
    // Paused 10 s behind, the stream fails, and so does the first retry before it has read
    // anything; the next waits 8 s. Paused, the place is 18 s behind by then: the new player is
    // asked for that much, not for the 10 s there were at the failure.
    TenSecondsBehind live;
    QVERIFY(live.open());
    auto &[players, window, now, page, first] = live;
    QVERIFY(page.handleKey(Qt::Key_Space));
    const qsizetype made5 = players.createdAt.size();
    first->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    QTRY_VERIFY(players.createdAt.size() > made5);
    ScriptedPlayer *second = players.last;
    QTRY_VERIFY(second->value().initialized);
    QCOMPARE(second->liveStart, 11);
    const qsizetype made6 = players.createdAt.size();
    second->set([](VideoValue &v) { v.error = QStringLiteral("HTTP error 503"); });
    now += 8s; // before the retry's wait is over
    QTRY_VERIFY(players.createdAt.size() > made6);
    ScriptedPlayer *third = players.last;
    QTRY_VERIFY(third->value().initialized);
    QCOMPARE(third->liveStart, 15); // 18 s and 6 s of lag: 12 whole segments, and three more
    third->set([](VideoValue &v) {
        v.position = 0s;
        v.window = std::pair{0ms, 28000ms};
    });
    QCOMPARE(third->seeks.size(), 1);
    QCOMPARE(third->seeks.last(), 28000ms - 6s - 18s);
    third->set([](VideoValue &v) { v.position = 4s; });
    QCOMPARE(page.liveBadge(), QStringLiteral("−0:18"));
}

void TestPlayerPage::streamInformation_data()
{
    QTest::addColumn<VideoValue>("value");
    QTest::addColumn<StreamStats>("stats");
    QTest::addColumn<qint64>("window");
    QTest::addColumn<QString>("lines");
    VideoValue playing;
    playing.size = QSize(1280, 720);
    playing.variants = {VideoVariant{1, 720, 1280, 3'200'000, true}, VideoVariant{2, 360, 640, 900'000, false}};
    StreamStats stats{QStringLiteral("h264"), 2'900'000, 12300ms, 3, QStringLiteral("software")};
    QTest::newRow("a variant of a master playlist")
        << playing << stats << qint64(95000) << QStringLiteral("Server 1\n720p · h264 · 3.2 Mb/s\n12.3 s\n01:35\n3\nsoftware");
    VideoValue single = playing;
    single.variants.clear();
    QTest::newRow("one stream: the bitrate received")
        << single << stats << qint64(0) << QStringLiteral("Server 1\n720p · h264 · 2.9 Mb/s\n12.3 s\nnone\n3\nsoftware");
    QTest::newRow("nothing known yet") << VideoValue{} << StreamStats{} << qint64(0) << QStringLiteral("Server 1\n—\n0.0 s\nnone\n0\n—");
}

void TestPlayerPage::streamInformation()
{
    QFETCH(VideoValue, value);
    QFETCH(StreamStats, stats);
    QFETCH(qint64, window);
    QFETCH(QString, lines);
    QCOMPARE(DesktopPlayerPage::formatInfo(QStringLiteral("Server 1"), value, stats, std::chrono::milliseconds(window)), lines);
    QCOMPARE(DesktopPlayerPage::infoLabels().count(QLatin1Char('\n')), lines.count(QLatin1Char('\n')));

    // I shows and hides it.
    ScriptedFactory players;
    players.script = [](int) { return Outcome::succeed; };
    FakeWindow w;
    DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), true, &players, &w);
    page.start();
    QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
    QVERIFY(!page.showsInfo());
    QVERIFY(page.handleKey(Qt::Key_I));
    QVERIFY(page.showsInfo());
    QVERIFY(page.infoValues().count(QLatin1Char('\n')) == 5);
    QVERIFY(page.handleKey(Qt::Key_I));
    QVERIFY(!page.showsInfo());
}

void TestPlayerPage::fullscreen()
{
    ScriptedFactory players;
    players.script = [](int) { return Outcome::succeed; };
    // The window is declared outside the block, so it outlives the page and its requests can be
    // read after the page is gone.
    FakeWindow window;
    {
        DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window);
        page.start();
        QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
        QVERIFY(page.handleKey(Qt::Key_F));
        QVERIFY(page.handleKey(Qt::Key_F)); // while the first change runs: ignored
        // The page shows the new state at once, while the window still needs its 20 ms. The second
        // key press was accepted as handled but must not have sent the window back.
        QVERIFY(page.fullscreen());
        QTRY_VERIFY(window.full);
        QCOMPARE(window.requests, QList<bool>{true});
        // A change made by the system is mirrored.
        window.full = false;
        // Sent without any request from the page, which has to follow it and not ask for
        // fullscreen again.
        Q_EMIT window.leftFullScreen();
        QVERIFY(!page.fullscreen());
        // A window that does not switch: after the time-out the window's answer counts.
        window.obey = false;
        // Shortened before the request so that the test does not have to sit out the usual time.
        // The page says fullscreen at first, then asks the window, which still says no, and goes
        // back.
        page.setFullscreenTimeout(100ms);
        page.toggleFullscreen();
        QVERIFY(page.fullscreen());
        QTRY_VERIFY(!page.fullscreen());
        window.obey = true;
        page.toggleFullscreen();
        QTRY_VERIFY(window.full);
        // Emptied so that the check after the block sees only what leaving sends. It has to be one
        // request, although the page is both closed and destroyed.
        window.requests.clear();
        page.close();
    }
    // Leaving while fullscreen returns the window to normal.
    QCOMPARE(window.requests, QList<bool>{false});
}

// The description keeps the scheme, the host and the ending, and leaves out the folders and the
// query. The ending is what follows the last dot; a last part without a dot, such as "stream", is
// given whole, and no path gives an empty one.
void TestPlayerPage::describeUri()
{
    QCOMPARE(DesktopPlayerPage::describeUri(QStringLiteral("https://cdn.example/a/b/index.m3u8?t=1")),
             QStringLiteral("scheme=https, host=cdn.example, ext=m3u8"));
    QCOMPARE(DesktopPlayerPage::describeUri(QStringLiteral("rtmp://live.example/app/stream")),
             QStringLiteral("scheme=rtmp, host=live.example, ext=stream"));
    QCOMPARE(DesktopPlayerPage::describeUri(QStringLiteral("http://h.example")), QStringLiteral("scheme=http, host=h.example, ext="));
}

namespace {
class FakeInhibitor final : public platform::ScreenSaverInhibitor
{
public:
    QList<bool> calls;
    void setInhibited(bool on, const QString &) override { calls << on; }
};
} // namespace

void TestPlayerPage::volumeIsRememberedAndTheScreenSaverKeptAway()
{
    ScriptedFactory players;
    players.script = [](int) { return Outcome::succeed; };
    FakeWindow window;
    orvane::test::MemoryPreferencesStore prefs;
    // Stored as text, and read when the page is built: the volume is 40 before start() is called,
    // and the player is given it on loading.
    prefs.values.insert(DesktopPlayerPage::volumeKey, QStringLiteral("40"));
    FakeInhibitor saver;
    {
        DesktopPlayerPage page(linkTo(stream), QStringLiteral("T"), false, &players, &window, &prefs, &saver);
        QCOMPARE(page.volume(), 40);
        page.start();
        QTRY_COMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
        QCOMPARE(players.last->volume, 40);
        QCOMPARE(saver.calls, QList<bool>{true}); // playing
        QVERIFY(page.handleKey(Qt::Key_Up));
        QCOMPARE(players.last->volume, 45);
        // One press changes the volume by 5, so 30 presses would take 150 from 45. The volume has
        // to stop at 0.
        for (int i = 0; i < 30; ++i)
            page.handleKey(Qt::Key_Down);
        QCOMPARE(page.volume(), 0);
        QVERIFY(page.handleKey(Qt::Key_M));
        QVERIFY(players.last->muted);
        page.handleKey(Qt::Key_Space); // pause: the screen saver may come back
        QCOMPARE(saver.calls, (QList<bool>{true, false}));
        // Plays again so that the screen saver is held back once more when the block ends; the
        // false expected below can then come only from closing.
        page.handleKey(Qt::Key_Space);
    }
    QCOMPARE(saver.calls.last(), false); // closing lets it go
    QCOMPARE(prefs.values.value(DesktopPlayerPage::volumeKey), QStringLiteral("0"));
    QCOMPARE(prefs.values.value(DesktopPlayerPage::mutedKey), QStringLiteral("true"));
    // The next screen starts from there.
    DesktopPlayerPage next(linkTo(stream), QStringLiteral("T"), false, &players, &window, &prefs, &saver);
    // Read without start(): both values come from the store as the page is built, so 0 and muted
    // must not be taken for missing settings.
    QCOMPARE(next.volume(), 0);
    QVERIFY(next.muted());
}

void TestPlayerPage::screenSaverCallsNeverWait()
{
    // The real inhibitor against a service on the session bus that answers after 400 ms: asking never
    // holds the caller, and the cookie it gets back is the one it gives back.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("orvane-test-saver"));
    if (!bus.isConnected())
        QSKIP("no session bus here (the test command provides one)");
    SlowScreenSaver saver;
    // The process id keeps the name free when several runs share one session bus.
    const QString name = QStringLiteral("org.orvane.TestScreenSaver%1").arg(QCoreApplication::applicationPid());
    QVERIFY(bus.registerService(name));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots));
    {
        platform::DBusScreenSaverInhibitor inhibitor(name);
        QSignalSpy answered(&inhibitor, &platform::DBusScreenSaverInhibitor::answered);
        QElapsedTimer took;
        took.start();
        inhibitor.setInhibited(true, QStringLiteral("Playing a stream"));
        inhibitor.setInhibited(true, QStringLiteral("Playing a stream")); // already asked: no second call
        // The service takes 400 ms to answer, so staying under 100 ms for both calls shows that
        // neither waited for it.
        QVERIFY2(took.elapsed() < 100, qPrintable(QString::number(took.elapsed())));
        // Asking is not holding: until the reply brings the cookie there is nothing that could be
        // given back.
        QVERIFY(!inhibitor.holdsInhibition());
        QTRY_COMPARE(answered.count(), 1);
        QVERIFY(inhibitor.holdsInhibition());
        took.restart();
        inhibitor.setInhibited(false, {});
        QVERIFY(took.elapsed() < 100);
        // Polled, since the release is sent without waiting and reaches the service through the
        // event loop. A single Inhibit in the list shows that the second request above was not
        // sent on.
        QTRY_COMPARE(saver.calls, (QStringList{QStringLiteral("Inhibit Playing a stream"), QStringLiteral("UnInhibit 42")}));

        // Stopped before the service answered: the late cookie is given back at once.
        saver.calls.clear();
        inhibitor.setInhibited(true, QStringLiteral("again"));
        // There is no cookie yet, so the release cannot be sent now. It has to follow when the
        // answer comes, or the service would keep the screen awake for a stream that has stopped.
        inhibitor.setInhibited(false, {});
        QTRY_COMPARE(answered.count(), 2);
        QVERIFY(!inhibitor.holdsInhibition());
        QTRY_COMPARE(saver.calls, (QStringList{QStringLiteral("Inhibit again"), QStringLiteral("UnInhibit 42")}));
    }
    // No service at all: nothing waits, nothing fails.
    platform::DBusScreenSaverInhibitor absent(QStringLiteral("org.orvane.NoSuchService"));
    QElapsedTimer took;
    took.start();
    absent.setInhibited(true, QStringLiteral("x"));
    QVERIFY(took.elapsed() < 100);
    QSignalSpy answered(&absent, &platform::DBusScreenSaverInhibitor::answered);
    // A failed call also counts as answered, but leaves nothing held. The spy can be attached
    // after the call because the answer arrives only when the event loop runs.
    QTRY_COMPARE(answered.count(), 1);
    QVERIFY(!absent.holdsInhibition());
    bus.unregisterService(name);
    QDBusConnection::disconnectFromBus(QStringLiteral("orvane-test-saver"));
}

void TestPlayerPage::qualityRules()
{
    // A remembered height picks the tallest variant not above it (the richest of equal heights),
    // the lowest when every variant is taller; Auto, or a single variant, picks nothing.
    const QList<VideoVariant> variants{{11, 720, 1280, 3'000'000},
                                       {12, 480, 854, 1'500'000},
                                       {13, 480, 854, 1'100'000},
                                       {14, 360, 640, 800'000},
                                       {15, 1080, 1920, 6'000'000}};
    struct Case
    {
        int height;
        int id;
    };
    // A height of 719 rules out 720 and 1080, leaving 480 twice, and id 12 wins with 1,500,000
    // over 1,100,000. For 240 every variant is too tall, so the lowest, 14, is taken; for 4320
    // none is, so 15. A height of 0 stands for Auto and gives 0, the answer for no choice.
    for (const Case &c :
         {Case{0, 0}, Case{1080, 15}, Case{720, 11}, Case{719, 12}, Case{500, 12}, Case{360, 14}, Case{240, 14}, Case{4320, 15}})
        QCOMPARE(MpvPlayer::variantFor(variants, c.height), c.id);
    // With one variant there is nothing to choose, so the answer is 0 even though the
    // lowest-variant rule would have named id 11.
    QCOMPARE(MpvPlayer::variantFor({variants.first()}, 360), 0);

    // From a million bits a second the rate is shown in megabits with one decimal, so 5,234,000
    // becomes 5.2. Below that it is rounded to whole kilobits: 985,600 becomes 986. A rate of 0 is
    // unknown and leaves the height alone.
    QCOMPARE(DesktopPlayerPage::variantLabel({1, 1080, 1920, 5'234'000}), QStringLiteral("1080p · 5.2 Mb/s"));
    QCOMPARE(DesktopPlayerPage::variantLabel({1, 360, 640, 985'600}), QStringLiteral("360p · 986 kb/s"));
    QCOMPARE(DesktopPlayerPage::variantLabel({1, 720, 1280, 0}), QStringLiteral("720p"));

    // The master playlist's variants, in its order; quoted values may hold commas; a media
    // playlist or anything else has none.
    QCOMPARE(readHlsMaster("#EXTM3U\n#EXT-X-VERSION:3\n"
                           "#EXT-X-STREAM-INF:BANDWIDTH=3185600,RESOLUTION=1280x720,CODECS=\"avc1.64001f,mp4a.40.2\"\nv0.m3u8\n"
                           "#EXT-X-STREAM-INF:CODECS=\"avc1,mp4a\",RESOLUTION=640x360,BANDWIDTH=985600\r\nv2.m3u8\r\n"
                           "#EXT-X-STREAM-INF:BANDWIDTH=64000\naudio.m3u8\n"),
             (QList<HlsVariant>{{3185600, 1280, 720}, {985600, 640, 360}, {64000, 0, 0}}));
    QVERIFY(readHlsMaster("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n").isEmpty());
    // The tag is present, but the text does not begin with #EXTM3U, so it is not read as a
    // playlist. An error page sent in place of one yields no variants.
    QVERIFY(readHlsMaster("<html>#EXT-X-STREAM-INF:BANDWIDTH=1</html>").isEmpty());
    // A quote left open swallows the rest of the line, BANDWIDTH included. The stream still counts
    // as one entry, with its rate and size at 0, and the parser does not run past the end.
    QCOMPARE(readHlsMaster("#EXTM3U\n#EXT-X-STREAM-INF:CODECS=\"unterminated,BANDWIDTH=5\n"), (QList<HlsVariant>{{}}));
}

QTEST_GUILESS_MAIN(TestPlayerPage)
#include "tst_player_page.moc"
