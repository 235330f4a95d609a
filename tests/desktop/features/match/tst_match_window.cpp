// One whole journey in the real app window under Xvfb against the reference service: open a match,
// activate its direct-stream tile, the built-in player plays, Esc returns to the match with the tile
// no longer busy. Also the upcoming match with its countdown, for review.

#include "features/match/desktop_match_detail_page.h"
#include "features/player/desktop_player_page.h"
#include "ui_harness.h"

#include "await.h"
#include "test_media.h"

#include <QDir>
#include <QJSEngine>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::test;

// Each test builds its own UiHarness, so app state doesn't carry over from one to the next. They
// share only the media folder, which Qt Test has initTestCase fill once before the first test
// runs.
class TestMatchWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void matchToPlayerAndBack();
    void upcomingMatch();
    void hiddenScore();

private:
    // A member, so the generated files outlive every harness that is given this path; the folder
    // is deleted along with the test object.
    QTemporaryDir media_;
};

void TestMatchWindow::initTestCase()
{
    // The folder has to exist before the playlist and its segments are written into it.
    QDir(media_.path()).mkpath(QStringLiteral("vod"));
    // At 25 frames a second, a key frame every 50 frames falls every 2 seconds. That matches
    // hls_time, so the 20-second clip can be cut into about ten even segments.
    const int rc = makeMedia(
        u"-f lavfi -i testsrc2=size=640x360:rate=25 -t 20 -c:v libx264 -preset ultrafast -g 50 -f hls -hls_time 2 -hls_playlist_type vod",
        media_.filePath(QStringLiteral("vod/index.m3u8")));
    QCOMPARE(rc, 0);
}

namespace {
// Returns as soon as the push is under way, while the task stays suspended until the screen is
// popped and then sets *closed. The task keeps pointers to ui and closed, so both must outlive it:
// the tests wait for closed before they return.
DesktopMatchDetailPage *openMatch(UiHarness &ui, const MatchModel &match, bool *closed)
{
    // Parented to the root, so the page goes with the harness unless a test deletes it sooner.
    auto *page = new DesktopMatchDetailPage(match, ui.root->services(), ui.root->dispatcher(), ui.root.get());
    // Keeps the QML engine from garbage-collecting a page that the test still holds by raw
    // pointer.
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    // Everything comes in as a parameter because a coroutine copies its parameters into its frame.
    // Captures would stay in the lambda object, which is gone once openMatch returns.
    auto task = [](UiHarness *ui, DesktopMatchDetailPage *page, bool *closed) -> QCoro::Task<> {
        co_await ui->root->navigator()->push(Screen::matchDetail,
                                             {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                              {QStringLiteral("navigator"), QVariant::fromValue(ui->root->navigator())}});
        *closed = true;
    };
    QCoro::connect(task(&ui, page, closed), page, [] {});
    return page;
}

// The pointer shape a control's hover handler shows.
int hoverCursor(QQuickItem *control)
{
    // The handler is matched by class name, which avoids including Qt's private headers.
    for (QObject *child : control->children())
        if (child->inherits("QQuickHoverHandler"))
            return child->property("cursorShape").toInt();
    // No Qt::CursorShape has this value, so a control without a hover handler fails the
    // comparison.
    return -1;
}

} // namespace

void TestMatchWindow::matchToPlayerAndBack()
{
    UiHarness ui(media_.path());
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    // Stream links are for premium accounts.
    QVERIFY(await(ui.root->session()->login(QStringLiteral("demo"), QStringLiteral("demo1234"))));

    // A match whose stream (its replay) comes from the content server.
    MatchModel match;
    match.id = QStringLiteral("m-finished-1");
    match.homeTeam = QStringLiteral("Bago Falcons");
    match.awayTeam = QStringLiteral("Hill Town FC");
    match.leagueName = QStringLiteral("Myanmar National League");
    match.score = QStringLiteral("2 - 1");
    match.liveNow = true;
    bool closed = false;
    DesktopMatchDetailPage *page = openMatch(ui, match, &closed);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("streamGrid")), 10000);
    QTest::qWait(600); // the screen's entry transition
    QVERIFY(ui.shows(QStringLiteral("matchLiveBadge")));
    QVERIFY(!ui.shows(QStringLiteral("countdownBanner")));
    // Stays -1 if no stream has a media URL, which fails the check after the loop. A stream
    // without a URL counts as an empty string, and if several match, the last one wins.
    int direct = -1;
    for (int i = 0; i < page->streams().size(); ++i)
        if (page->streams()[i].url.value_or(QString()).contains(QStringLiteral("/media/vod/")))
            direct = i;
    QVERIFY(direct >= 0);
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("30-match-detail"));

    // A live match's stream joins the multi-view from the corner of its tile, with the match's other
    // servers and its league; nothing plays yet.
    QVERIFY(ui.click(ui.item(QStringLiteral("addToMultiView%1").arg(direct))));
    QCOMPARE(ui.root->services()->multiView()->count(), 1);
    const MultiViewStream &gathered = ui.root->services()->multiView()->streams().first();
    QCOMPARE(gathered.title, QStringLiteral("Bago Falcons vs Hill Town FC"));
    QCOMPARE(gathered.chosen, direct);
    QCOMPARE(gathered.sources.size(), page->streams().size());
    QVERIFY(!ui.shows(QStringLiteral("playerPage")));

    // The same item is checked again after the player closes, so it must survive under the player
    // screen.
    QQuickItem *tile = ui.item(QStringLiteral("streamTile%1").arg(direct));
    QVERIFY(tile);
    QVERIFY(ui.click(tile));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 15000);
    // The tile still counts as opening with the player already on screen; its release is expected
    // only after Esc.
    QVERIFY(page->isOpening(direct));
    // While its stream opens the tile shows the not-allowed pointer, and the pointing hand after.
    QCOMPARE(hoverCursor(tile), int(Qt::ForbiddenCursor));
    auto *player = ui.item(QStringLiteral("playerPage"))->property("controller").value<DesktopPlayerPage *>();
    QVERIFY(player);
    QCOMPARE(player->title(), QStringLiteral("Bago Falcons vs Hill Town FC"));
    QVERIFY(player->live());
    QTRY_COMPARE_WITH_TIMEOUT(player->layer(), DesktopPlayerPage::Layer::Controls, 20000);
    QTest::qWait(800);
    ui.screenshot(QStringLiteral("31-match-stream-playing"));

    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Both conditions are needed, since the two pages can be visible together during the
    // transition.
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")) && !ui.shows(QStringLiteral("playerPage")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isOpening(direct), 5000);
    QCOMPARE(tile->opacity(), 1.0);
    QCOMPARE(hoverCursor(tile), int(Qt::PointingHandCursor));

    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // The wait also keeps the local flag alive until the task has written to it.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
}

void TestMatchWindow::upcomingMatch()
{
    UiHarness ui(media_.path());
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    MatchModel match;
    match.id = QStringLiteral("m-soon-2");
    match.homeTeam = QStringLiteral("Ayeyar Stars");
    match.awayTeam = QStringLiteral("Golden Valley FC");
    // 90 minutes and 5 seconds ahead is 5405 seconds, which reads 01 hours and 30 minutes. The
    // spare 5 seconds keep the minutes from dropping to 29 while the page loads.
    match.time = QDateTime::currentDateTime().addSecs(90 * 60 + 5).toUTC().toString(Qt::ISODate);
    bool closed = false;
    DesktopMatchDetailPage *page = openMatch(ui, match, &closed);
    QTRY_VERIFY_WITH_TIMEOUT(!page->loading(), 10000);
    QVERIFY(ui.shows(QStringLiteral("countdownBanner")));
    QVERIFY(ui.shows(QStringLiteral("notLiveWarning")));
    QVERIFY(ui.shows(QStringLiteral("matchTimeLabel")));
    QCOMPARE(page->countdownHours(), QStringLiteral("01"));
    QCOMPARE(page->countdownMinutes(), QStringLiteral("30"));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("32-match-upcoming"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
}

void TestMatchWindow::hiddenScore()
{
    // Spoiler-free mode on: the screen holds "Show score" in the score's place, until pressed.
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    // Set before the page is created, so the score is hidden from the first time it is shown.
    ui.root->services()->scores()->setHideScores(true);
    MatchModel match;
    match.id = QStringLiteral("m-finished");
    match.homeTeam = QStringLiteral("Bago Falcons");
    match.awayTeam = QStringLiteral("Hill Town FC");
    match.time = QDateTime::currentDateTimeUtc().addSecs(-5 * 3600).toString(Qt::ISODate);
    match.score = QStringLiteral("2 - 1");
    bool closed = false;
    DesktopMatchDetailPage *page = openMatch(ui, match, &closed);
    QTRY_VERIFY(ui.shows(QStringLiteral("showScoreButton")));
    // The button can be visible while the screen is still sliding in, and the click below needs it
    // at rest.
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    QVERIFY(!ui.shows(QStringLiteral("matchScore")));
    // The window title must not give the score away either.
    QVERIFY(!ui.window.title().contains(QStringLiteral("2 - 1")));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("33-match-score-hidden"));
    QVERIFY(ui.click(QStringLiteral("showScoreButton")));
    QTRY_VERIFY(ui.shows(QStringLiteral("matchScore")));
    QCOMPARE(ui.item(QStringLiteral("matchScore"))->property("text").toString(), QStringLiteral("2 - 1"));
    QVERIFY(!ui.shows(QStringLiteral("showScoreButton")));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
    // Safe only after closed is set, when the screen has been popped. Deleting the page also takes
    // it off the root's child list, so the harness won't delete it again.
    delete page;
}

// These tests open a real window, so they need the GUI application object that this macro creates.
QTEST_MAIN(TestMatchWindow)
#include "tst_match_window.moc"
