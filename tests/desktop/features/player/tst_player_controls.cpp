// The player overlay's behaviour with a scripted player: when it hides, when clicks count, hover
// throttling, the live layout, and the progress bar's redraw limits.

#include "features/player/live_rewind.h"
#include "features/player/player_controls.h"

#include "scripted_player.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

class StubPlayer final : public orvane::test::ScriptedPlayerBase
{
public:
    QCoro::Task<> initialize() override { co_return; }
};

} // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pausedOnDemandKeepsTheOverlay();
    void liveHidesEvenWhilePaused();
    void clicksArmAfterHalfASecond();
    void hoverShowsAndIsThrottled();
    void progressRedrawsAtMostEvery200ms();
    void timeTexts();
    void liveEdgeIsLearnedFromArrivals();
};

void TestPlayerControls::pausedOnDemandKeepsTheOverlay()
{
    StubPlayer p;
    p.v.duration = 60s;
    PlayerControls c;
    c.setPlayer(&p);
    QVERIFY(c.shown());
    QVERIFY(!c.liveLayout());
    QVERIFY(!c.hideTimerRunning()); // paused on demand: stays
    p.play();
    QVERIFY(c.hideTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!c.shown(), 5000);
    p.pause();
    QVERIFY(!c.hideTimerRunning());
}

void TestPlayerControls::liveHidesEvenWhilePaused()
{
    StubPlayer p;
    p.v.duration = 60s;
    PlayerControls c;
    c.setLive(true);
    c.setPlayer(&p);
    QVERIFY(c.liveLayout());
    QVERIFY(c.hideTimerRunning());
    // An on-demand stream whose duration is still unknown uses the live layout until it is known.
    StubPlayer q;
    PlayerControls d;
    d.setPlayer(&q);
    QVERIFY(d.liveLayout());
    q.change([](VideoValue &v) { v.duration = 90s; });
    QVERIFY(!d.liveLayout());
}

void TestPlayerControls::clicksArmAfterHalfASecond()
{
    StubPlayer p;
    p.v.playing = true;
    PlayerControls c;
    c.setPlayer(&p);
    c.onAreaTap();
    QVERIFY(c.shown()); // not armed yet
    QTRY_VERIFY(c.tapsArmed());
    c.onAreaTap();
    QVERIFY(!c.shown());
    QVERIFY(!c.hideTimerRunning());
    c.onAreaTap();
    QVERIFY(c.shown());
    QVERIFY(c.hideTimerRunning());
}

void TestPlayerControls::hoverShowsAndIsThrottled()
{
    StubPlayer p;
    p.v.playing = true;
    PlayerControls c;
    c.setPlayer(&p);
    QTRY_VERIFY_WITH_TIMEOUT(!c.shown(), 5000);
    c.onHover();
    QVERIFY(c.shown());
    QVERIFY(c.hideTimerRunning());
}

void TestPlayerControls::progressRedrawsAtMostEvery200ms()
{
    StubPlayer p;
    PlayerProgress progress;
    progress.setPlayer(&p);
    QSignalSpy redraws(&progress, &PlayerProgress::changed);
    p.change([](VideoValue &v) { v.duration = 100s; }); // at once
    QCOMPARE(redraws.count(), 1);
    for (int i = 1; i <= 10; ++i)
        p.change([i](VideoValue &v) { v.position = std::chrono::milliseconds(i * 10); });
    QCOMPARE(redraws.count(), 1); // inside 200 ms: no position redraw
    p.change([](VideoValue &v) { v.buffered = {{0ms, 5s}}; });
    QCOMPARE(redraws.count(), 2); // the buffered end alone
    QCOMPARE(progress.buffered(), 5000);
    QCOMPARE(progress.position(), 0);
    QTest::qWait(220);
    p.change([](VideoValue &v) { v.position = 1500ms; });
    QCOMPARE(progress.position(), 1500);
    progress.seekTo(-5);
    QCOMPARE(p.seeks.last(), 0ms);
}

void TestPlayerControls::timeTexts()
{
    QCOMPARE(clockText(0), QStringLiteral("00:00"));
    QCOMPARE(clockText(65'000), QStringLiteral("01:05"));
    QCOMPARE(clockText(3'725'000), QStringLiteral("1:02:05"));
    // Behind the live edge: minutes unpadded, the true minus sign, hours from an hour on.
    const QString minus(QChar(0x2212));
    QCOMPARE(behindLiveText(0), minus + QStringLiteral("0:00"));
    QCOMPARE(behindLiveText(25'400), minus + QStringLiteral("0:25"));
    QCOMPARE(behindLiveText(754'000), minus + QStringLiteral("12:34"));
    QCOMPARE(behindLiveText(3'600'000), minus + QStringLiteral("1:00:00"));
    QCOMPARE(behindLiveText(-3'000), minus + QStringLiteral("0:00"));
}

QTEST_GUILESS_MAIN(TestPlayerControls)
void TestPlayerControls::liveEdgeIsLearnedFromArrivals()
{
    using Ms = std::chrono::milliseconds;
    LiveRewind r;
    QVERIFY(!r.available());
    QCOMPARE(r.clamp(42s, 0s), 42s); // nothing to keep it in
    VideoValue v;
    v.initialized = true;
    v.playing = true;
    // The start: segments arrive faster than they play, the distance at arrivals grows to the lag.
    const struct
    {
        Ms now, position, newest;
    } reports[] = {{0s, 10s, 12s}, {Ms(300), Ms(10300), 16s}, {Ms(600), Ms(10600), 18s}, {2s, 12s, 18s}, {Ms(2600), Ms(12600), 20s}};
    for (const auto &at : reports) {
        v.position = at.position;
        v.window = std::pair{Ms(10000), at.newest};
        r.observe(v, at.now);
    }
    QCOMPARE(r.lag(), Ms(7400)); // 18 s less 10.6 s
    QCOMPARE(r.segment(), Ms(2000)); // the steps' median (a first catch-up step of 4 s)
    // Between arrivals the edge moves on with the clock, and never past what was received.
    QCOMPARE(r.edge(Ms(2600)), Ms(12600));
    QCOMPARE(r.edge(Ms(3600)), Ms(13600));
    QCOMPARE(r.edge(60s), 20s);
    QVERIFY(r.atEdge(Ms(3600)));

    // Paused: the distance grows with the clock and with what arrives; nothing more is learned.
    r.leaveEdge();
    v.playing = false;
    v.window = std::pair{Ms(10000), 40s};
    r.observe(v, 22s);
    QCOMPARE(r.lag(), Ms(7400));
    QCOMPARE(r.behind(22s), Ms(40000 - 7400 - 12600));
    QVERIFY(!r.atEdge(22s));
    QCOMPARE(r.clamp(0s, 22s), 10s);
    QCOMPARE(r.clamp(100s, 22s), Ms(40000 - 7400));
    // A buffering report or a stream that lost its window.
    v.window.reset();
    r.observe(v, 23s);
    QVERIFY(!r.available());
    QCOMPARE(r.behind(23s), 0ms);

    // Paused at once, before the lag could be learned: the player started three segments back, so the
    // edge is taken to be that far behind the newest moment (not the newest itself, where a "Back to
    // live" would wait for segments not yet there).
    LiveRewind early;
    v.playing = true;
    v.position = 10s;
    v.window = std::pair{Ms(10000), 12s};
    early.observe(v, 0s);
    early.leaveEdge();
    v.playing = false;
    for (const Ms newest : {14s, 16s, 18s}) {
        v.window = std::pair{Ms(10000), newest};
        early.observe(v, newest - 12s);
    }
    QCOMPARE(early.segment(), 2s);
    QCOMPARE(early.lag(), 6s);
    QCOMPARE(early.edge(6s), 12s);
    QCOMPARE(early.behind(6s), 2s);
    // Handed to another player, what was taken stays.
    early.carryOver();
    QCOMPARE(early.lag(), 6s);
}

#include "tst_player_controls.moc"
