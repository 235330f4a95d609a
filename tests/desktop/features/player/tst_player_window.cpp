// The built-in player screen in the real app window under Xvfb: libmpv renders a local HLS stream into
// the page, the controls work from the keyboard (also right after the quality menu), a dead address
// walks the retries to the error card, a stream that dies in the mini-player shows the same states
// there, and Esc leaves.

#include "features/dispatch/stream_dispatch.h"
#include "features/player/desktop_player_page.h"
#include "features/player/mini_player.h"
#include "features/player/mpv/hls_master.h"
#include "features/player/mpv/mpv_player.h"
#include "features/player/mpv/mpv_video_item.h"
#include "features/player/mpv/rewind_cache.h"
#include "platform/mpris_session.h"
#include "ui_harness.h"

#include "test_http_server.h"
#include "test_media.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QJSEngine>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// Serves the test's HLS files; with `referer` set, a request without that Referer gets 403.
void serveMedia(TestHttpServer &server, const QString &dir, const QByteArray &referer = {})
{
    server.setHandler([dir, referer](const RecordedRequest &r) {
        if (!referer.isEmpty() && r.header("Referer") != referer)
            return CannedReply::text(403, "forbidden");
        QFile f(dir + r.path);
        if (!f.open(QIODevice::ReadOnly))
            return CannedReply::text(404, "missing");
        return CannedReply{.body = f.readAll(),
                           .contentType = r.path.endsWith(QLatin1StringView(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t",
                           .headers = {}};
    });
}

// The desktop's side of the media controls: calls and property reads on the app's MPRIS name.
struct MprisClient
{
    QString name = QStringLiteral("org.mpris.MediaPlayer2.orvane");
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
        m.setArguments(args);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
    }
    QDBusMessage player(const QString &method, const QVariantList &args = {}) const
    {
        return call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method, args);
    }
    QVariant get(const QString &interface, const QString &property) const
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, property});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return value;
    }
    QVariant playerProperty(const QString &property) const { return get(QStringLiteral("org.mpris.MediaPlayer2.Player"), property); }
    bool present() const { return QDBusConnection::sessionBus().interface()->isServiceRegistered(name); }
};
} // namespace

class TestPlayerWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsInTheWindow();
    void deadAddressEndsOnTheErrorCard();
    void liveLayout();
    void failsOverToTheNextServer();
    void qualityChoice();
    void miniPlayer();
    void miniPlayerShowsFailures();
    void desktopMediaControls();
    void liveRewind();

private:
    // The reference service's media, made once for the cases that play it.
    void prepareReference();
    bool referencePrepared_ = false;
    QCoro::Task<QVariant> openPage(UiHarness &ui, DesktopPlayerPage *page);
    QTemporaryDir media_;
    QTemporaryDir reference_; // the reference service's own media, multi-variant
};

void TestPlayerWindow::initTestCase()
{
    const int rc = makeMedia(u"-f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 60 -c:v "
                             u"libx264 -c:a aac -b:a 64k -preset ultrafast -g 50 -f hls -hls_time 2 -hls_playlist_type vod",
                             media_.filePath(QStringLiteral("index.m3u8")));
    QCOMPARE(rc, 0);
}

QCoro::Task<QVariant> TestPlayerWindow::openPage(UiHarness &ui, DesktopPlayerPage *page)
{
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    co_return co_await ui.root->navigator()->push(Screen::player,
                                                  {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                                   {QStringLiteral("navigator"), QVariant::fromValue(ui.root->navigator())}});
}

void TestPlayerWindow::playsInTheWindow()
{
    TestHttpServer media;
    QVERIFY(media.start());
    serveMedia(media, media_.path(), "https://ref.example/");

    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    LinkModel link;
    link.url = media.baseUrl() + QStringLiteral("/index.m3u8|Referer=https%3A%2F%2Fref.example%2F");
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    DesktopPlayerPage page(link, QStringLiteral("Riverside FC vs Northgate Town"), false, &players,
                           ui.platform().platform.windowManager.get(), ui.platform().prefs);
    bool closed = false;
    QCoro::connect(openPage(ui, &page), &page, [&closed](const QVariant &) { closed = true; });

    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Controls, 15000);
    auto *video = qobject_cast<MpvVideoItem *>(ui.item(QStringLiteral("videoItem")));
    QVERIFY(video);
    QSignalSpy frames(video, &MpvVideoItem::frameReady);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 15000);
    // Fitted: 640 x 360 into 1280 x 800 is 1280 x 720.
    QCOMPARE(QSize(int(video->width()), int(video->height())), QSize(1280, 720));
    QVERIFY(ui.shows(QStringLiteral("progressBar")));
    QVERIFY(!ui.shows(QStringLiteral("liveBadge")));
    QTest::qWait(600);
    ui.screenshot(QStringLiteral("10-player-controls"));

    // The picture is really there: the middle of the window, as the screen shows it, is not black.
    // (The screen's own pixels: with Qt 6.8's threaded render loop, QQuickWindow::grabWindow draws the
    // scene again apart from the window and can miss the video's texture of the moment.)
    QTest::qWait(200);
    const QImage shot = ui.window.screen()->grabWindow(ui.window.winId()).toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    QVERIFY2(middle.lightness() > 10, qPrintable(middle.name()));
    QCOMPARE(middle.alpha(), 255);
    // On the software path the picture came without any graphics driver in the process.
    if (orvane::test::drawing.path == orvane::platform::RenderPath::software)
        QVERIFY2(orvane::test::graphicsDriverLibraries().isEmpty(), qPrintable(orvane::test::graphicsDriverLibraries().join(u' ')));

    QVERIFY(page.player()->value().playing);
    QTest::keyClick(&ui.window, Qt::Key_Down);
    QCOMPARE(page.volume(), 95);
    QCOMPARE(ui.platform().prefs->values.value(DesktopPlayerPage::volumeKey), QStringLiteral("95"));
    QTest::keyClick(&ui.window, Qt::Key_Space);
    QTRY_VERIFY(!page.player()->value().playing);
    QTest::keyClick(&ui.window, Qt::Key_F);
    QTRY_VERIFY(page.fullscreen());
    QTest::keyClick(&ui.window, Qt::Key_F);
    QTRY_VERIFY(!page.fullscreen());

    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
    QTRY_VERIFY(ui.shows(QStringLiteral("homePage")));
    QTRY_VERIFY(!ui.item(QStringLiteral("playerPage"))); // the page has gone before its controller
}

void TestPlayerWindow::deadAddressEndsOnTheErrorCard()
{
    TestHttpServer dead;
    QVERIFY(dead.start());
    dead.answer(CannedReply::text(404, "gone"));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    LinkModel link;
    link.url = dead.baseUrl() + QStringLiteral("/gone/index.m3u8");
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    DesktopPlayerPage page(link, QStringLiteral("Dead"), true, &players, ui.platform().platform.windowManager.get());
    page.setRetryDelay(std::chrono::milliseconds(250));
    // What each drawn frame shows: the counter's text, or what stands in its place.
    QStringList painted;
    const auto record = connect(&ui.window, &QQuickWindow::afterAnimating, &ui.window, [&] {
        QQuickItem *counter = ui.item(QStringLiteral("retryCounter"));
        const QString now = counter && counter->isVisible() ? counter->property("text").toString()
            : ui.shows(QStringLiteral("playerErrorCard"))   ? QStringLiteral("error card")
                                                            : QStringLiteral("no counter");
        if (painted.isEmpty() || painted.last() != now)
            painted << now;
    });
    bool closed = false;
    QCoro::connect(openPage(ui, &page), &page, [&closed](const QVariant &) { closed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("retryingOverlay")), 5000);
    QTRY_VERIFY(ui.item(QStringLiteral("retryCounter")));
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool()); // the push transition ended
    ui.screenshot(QStringLiteral("11-player-retrying"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerErrorCard")), 20000);
    // The card is in the scene; the frame that draws it may come a moment later.
    QTRY_VERIFY(!painted.isEmpty() && painted.last() == QLatin1StringView("error card"));
    disconnect(record);
    QCOMPARE(page.retryCount(), 10);
    QCOMPARE(dead.requests().size(), 11);
    // The counter stood on screen through every retry and gave way only to the error card: the frames
    // show rising counts up to 10 / 10 with no bare spinner between them (the first retry follows the
    // first failure at once, so its count may last too short a time for a frame of its own).
    if (!painted.isEmpty() && painted.first() == QLatin1StringView("no counter"))
        painted.removeFirst();
    QVERIFY2(!painted.isEmpty() && painted.last() == QLatin1StringView("error card"), qPrintable(painted.join(QLatin1Char('|'))));
    painted.removeLast();
    QVERIFY2(!painted.contains(QStringLiteral("no counter")), qPrintable(painted.join(QLatin1Char('|'))));
    QList<int> counts;
    for (const QString &text : painted)
        counts << text.section(QLatin1Char(' '), -3, -3).toInt();
    QVERIFY2(counts.size() >= 9 && counts.first() <= 2 && counts.last() == 10, qPrintable(painted.join(QLatin1Char('|'))));
    for (int i = 1; i < counts.size(); ++i)
        QVERIFY(counts[i] > counts[i - 1]);
    QCOMPARE(painted.last(), QStringLiteral("ကြိုးစားမှု 10 / 10"));
    ui.screenshot(QStringLiteral("12-player-error-card"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
}

void TestPlayerWindow::liveLayout()
{
    TestHttpServer media;
    QVERIFY(media.start());
    serveMedia(media, media_.path());
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    LinkModel link;
    link.url = media.baseUrl() + QStringLiteral("/index.m3u8");
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    DesktopPlayerPage page(link, QStringLiteral("Orvane News"), true, &players, ui.platform().platform.windowManager.get());
    bool closed = false;
    QCoro::connect(openPage(ui, &page), &page, [&closed](const QVariant &) { closed = true; });
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Controls, 15000);
    QTRY_VERIFY(ui.shows(QStringLiteral("liveBadge")));
    QVERIFY(!ui.shows(QStringLiteral("progressBar")));
    QVERIFY(!ui.shows(QStringLiteral("replayButton")));
    QVERIFY(!ui.shows(QStringLiteral("forwardButton")));
    ui.screenshot(QStringLiteral("13-player-live"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
}

void TestPlayerWindow::failsOverToTheNextServer()
{
    // Three servers of one match, each behind its own headers, with a web page between them that the
    // built-in player skips. The first two are dead; the third plays once the test lets it.
    TestHttpServer media;
    QVERIFY(media.start());
    bool thirdUp = false;
    const QString dir = media_.path();
    media.setHandler([dir, &thirdUp](const RecordedRequest &r) {
        if (!r.path.startsWith(QLatin1StringView("/three/")) || !thirdUp || r.header("Referer") != "https://three.example/")
            return CannedReply{404, "gone", "text/plain", false, 0, {}};
        QFile f(dir + r.path.mid(6));
        if (!f.open(QIODevice::ReadOnly))
            return CannedReply::text(404, "missing");
        return CannedReply{.body = f.readAll(),
                           .contentType = r.path.endsWith(QLatin1StringView(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t",
                           .headers = {}};
    });
    LinkModel one, page, two, three;
    one.url = media.baseUrl() + QStringLiteral("/one/index.m3u8");
    one.referer = QStringLiteral("https://one.example/");
    page.url = media.baseUrl() + QStringLiteral("/page.html");
    page.type = QStringLiteral("embed");
    two.url = media.baseUrl() + QStringLiteral("/two/index.m3u8");
    two.userAgent = QStringLiteral("AgentTwo/1.0");
    three.url = media.baseUrl() + QStringLiteral("/three/index.m3u8|Referer=https%3A%2F%2Fthree.example%2F");
    const QList<PlayerSource> servers{{one, QStringLiteral("Server 1")},
                                      {page, QStringLiteral("Web player")},
                                      {two, QStringLiteral("Server 2")},
                                      {three, QStringLiteral("Server 3")}};

    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    DesktopPlayerPage player(one, QStringLiteral("Riverside FC vs Northgate Town"), true, &players,
                             ui.platform().platform.windowManager.get());
    player.setAlternatives(servers, 0);
    QCOMPARE(player.sources().size(), 3);
    player.setRetryDelay(std::chrono::milliseconds(20));
    QStringList notices, drawn;
    connect(&player, &DesktopPlayerPage::noticeChanged, &player, [&] {
        if (!player.notice().isEmpty())
            notices << player.notice();
    });
    const auto record = connect(&ui.window, &QQuickWindow::afterAnimating, &ui.window, [&] {
        QQuickItem *text = ui.item(QStringLiteral("failoverNoticeText"));
        if (text && text->isVisible() && (drawn.isEmpty() || drawn.last() != text->property("text").toString()))
            drawn << text->property("text").toString();
    });
    bool closed = false;
    QCoro::connect(openPage(ui, &player), &player, [&closed](const QVariant &) { closed = true; });

    // Every server dead: the chosen one gets its ten retries, each one after it a short round, then
    // the error card says that every server was tried.
    const QStringList handOvers{QStringLiteral("Server 1 is not answering — trying Server 2"),
                                QStringLiteral("Server 2 is not answering — trying Server 3")};
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerErrorCard")), 60000);
    QCOMPARE(notices, handOvers);
    QTRY_COMPARE(drawn, handOvers);
    QCOMPARE(player.retryCount(), DesktopPlayerPage::handOverRetries);
    const auto countOf = [&media](const QString &folder) {
        return std::count_if(media.requests().cbegin(), media.requests().cend(),
                             [&folder](const RecordedRequest &r) { return r.path.startsWith(folder); });
    };
    QCOMPARE(countOf(QStringLiteral("/one/")), 1 + DesktopPlayerPage::maximumRetries);
    QCOMPARE(countOf(QStringLiteral("/two/")), 1 + DesktopPlayerPage::handOverRetries);
    QCOMPARE(countOf(QStringLiteral("/three/")), 1 + DesktopPlayerPage::handOverRetries);
    QCOMPARE(countOf(QStringLiteral("/page")), 0);
    QQuickItem *detail = ui.item(QStringLiteral("errorDetail"));
    QVERIFY(detail && detail->isVisible());
    QCOMPARE(detail->property("text").toString(), QStringLiteral("All 3 servers were tried."));
    QTRY_VERIFY(!ui.shows(QStringLiteral("failoverNotice"))); // the last hand-over's notice went with the card
    ui.screenshot(QStringLiteral("14-player-failover-card"));

    // Retry starts over from the first server; this time the third answers and plays.
    thirdUp = true;
    notices.clear();
    const qsizetype before = media.requests().size();
    QVERIFY(ui.click(ui.item(QStringLiteral("playerErrorCard"))->findChild<QQuickItem *>(QStringLiteral("retryButton"))));
    QVERIFY(!ui.shows(QStringLiteral("failoverNotice")));
    drawn.clear();
    QTRY_VERIFY(media.requests().size() > before);
    QCOMPARE(media.requests().at(before).path, QStringLiteral("/one/index.m3u8"));
    QTRY_COMPARE_WITH_TIMEOUT(player.layer(), DesktopPlayerPage::Layer::Controls, 60000);
    QCOMPARE(player.sourceIndex(), 2);
    QTRY_VERIFY(ui.shows(QStringLiteral("failoverNotice")));
    ui.screenshot(QStringLiteral("14-player-failover-notice"));
    QTRY_VERIFY_WITH_TIMEOUT(player.player()->value().playing, 10000);
    QCOMPARE(notices, handOvers);
    QTRY_COMPARE(drawn, handOvers);
    disconnect(record);

    // Each server got its own headers and nothing of another's.
    for (const RecordedRequest &r : media.requests()) {
        const QString folder = r.path.section(QLatin1Char('/'), 1, 1);
        const QByteArray referer = folder == QLatin1StringView("one") ? "https://one.example/"
            : folder == QLatin1StringView("three")                    ? "https://three.example/"
                                                                      : QByteArray();
        QCOMPARE(r.header("Referer"), referer);
        QCOMPARE(r.header("User-Agent") == "AgentTwo/1.0", folder == QLatin1StringView("two"));
    }
    // The notice leaves a few seconds after the picture came.
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("failoverNotice")), 8000);
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
}

void TestPlayerWindow::prepareReference()
{
    if (!referencePrepared_)
        QCOMPARE(QProcess::execute(QStringLiteral(ORVANE_PREPARE_MEDIA), {reference_.path()}), 0);
    referencePrepared_ = true;
}

void TestPlayerWindow::qualityChoice()
{
    prepareReference();
    UiHarness ui(reference_.path());
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    const QString base = ui.server->contentBaseUrl();
    const auto demoLink = [&base](const QString &folder) {
        LinkModel link;
        link.url = base + QStringLiteral("/media/%1/index.m3u8").arg(folder);
        link.referer = base + QStringLiteral("/");
        link.userAgent = QStringLiteral("OrvaneDemo/1.0");
        if (folder == QLatin1StringView("live"))
            link.url = *link.url + QStringLiteral("|X-Demo-Key=orvane-demo-key");
        return link;
    };
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    const auto height = [](DesktopPlayerPage &page) {
        auto *mpv = qobject_cast<MpvPlayer *>(page.player());
        return mpv ? mpv->propertyText("video-params/h").toInt() : 0;
    };

    // The on-demand stream's master playlist: Auto plays what mpv picks, the tallest.
    {
        DesktopPlayerPage page(demoLink(QStringLiteral("vod")), QStringLiteral("Replay"), false, &players,
                               ui.platform().platform.windowManager.get(), ui.platform().prefs);
        bool closed = false;
        QCoro::connect(openPage(ui, &page), &page, [&closed](const QVariant &) { closed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(page.showsQuality(), 20000);
        // The bitrates come from the master playlist, read with the stream's own headers.
        QTRY_VERIFY(page.qualityOptions().size() == 4
                    && page.qualityOptions().last().toMap().value(QStringLiteral("label")).toString().contains(QStringLiteral("kb/s")));
        QStringList labels;
        for (const QVariant &option : page.qualityOptions())
            labels << option.toMap().value(QStringLiteral("label")).toString();
        // Each variant's bitrate as the master playlist the service serves announces it (ffmpeg's
        // versions reckon it differently: 3.2 Mb/s at 720p with Debian 12's, 1.1 Mb/s with 13's).
        QFile master(reference_.filePath(QStringLiteral("vod/index.m3u8")));
        QVERIFY(master.open(QIODevice::ReadOnly));
        const QList<HlsVariant> announced = readHlsMaster(master.readAll());
        QCOMPARE(announced.size(), 3);
        QStringList expected{QStringLiteral("Auto")};
        for (const int tall : {720, 480, 360}) {
            const auto v = std::find_if(announced.cbegin(), announced.cend(), [tall](const HlsVariant &a) { return a.height == tall; });
            QVERIFY(v != announced.cend());
            expected << DesktopPlayerPage::variantLabel(VideoVariant{.height = tall, .bitrate = v->bandwidth});
        }
        QCOMPARE(labels, expected);
        QCOMPARE(page.qualityLabel(), QStringLiteral("Auto"));
        QTRY_COMPARE_WITH_TIMEOUT(height(page), 720, 15000);

        // The menu from the bar; 360p takes over on the same player, where the picture was. The demo
        // stream is 20 s long: it starts over first, so that a slow machine does not reach its end
        // (where it stops) before the keys below have been tried.
        QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
        page.player()->seekTo(std::chrono::milliseconds(0));
        // The bar hides after a few idle seconds, which a busy machine can reach between finding the
        // button and clicking it: the pointer wakes it, and the click is tried again.
        for (int attempt = 0; attempt < 3 && !ui.shows(QStringLiteral("qualityMenuContent")); ++attempt) {
            QTest::mouseMove(&ui.window, QPoint(ui.window.width() / 2, ui.window.height() / 2 + attempt));
            QTRY_VERIFY(ui.shows(QStringLiteral("qualityButton")));
            ui.click(QStringLiteral("qualityButton"));
            // Not yet open: the loop's condition tries again.
            (void)QTest::qWaitFor([&ui] { return ui.shows(QStringLiteral("qualityMenuContent")); }, 2000);
        }
        QVERIFY(ui.shows(QStringLiteral("qualityMenuContent")));
        QQuickItem *lowest = UiHarness::visualChild(ui.item(QStringLiteral("qualityMenuContent")), QStringLiteral("qualityOption3"));
        QVERIFY(lowest);
        QTest::qWait(300);
        ui.screenshot(QStringLiteral("15-player-quality-menu"));
        VideoPlayer *before = page.player();
        QVERIFY(ui.click(lowest));
        QTRY_COMPARE_WITH_TIMEOUT(height(page), 360, 15000);
        QCOMPARE(page.player(), before);
        QCOMPARE(page.layer(), DesktopPlayerPage::Layer::Controls);
        QTRY_COMPARE(page.qualityLabel(), QStringLiteral("360p"));
        QCOMPARE(ui.platform().prefs->values.value(DesktopPlayerPage::qualityKey), QStringLiteral("360"));
        page.player()->seekTo(std::chrono::milliseconds(0));

        // The player's keys work at once after the menu has gone, however it went: Space pauses and
        // plays rather than opening the menu again. Then from the keyboard alone: Tab to the quality
        // control, Space (or Enter) opens the menu, Esc (or a choice) closes it.
        const auto spaceToggles = [&ui, &page] {
            const bool before = page.player()->value().playing;
            QTest::keyClick(&ui.window, Qt::Key_Space);
            return QTest::qWaitFor([&] { return page.player()->value().playing != before; }, 5000)
                && !ui.shows(QStringLiteral("qualityMenuContent"));
        };
        const auto tabToQuality = [&ui] {
            QQuickItem *button = ui.item(QStringLiteral("qualityButton"));
            for (int i = 0; i < 20 && !button->hasActiveFocus(); ++i)
                QTest::keyClick(&ui.window, Qt::Key_Tab);
            return button->hasActiveFocus();
        };
        QVERIFY(spaceToggles()); // paused: the bar stays
        QVERIFY(!page.player()->value().playing);
        QVERIFY(tabToQuality());
        QTest::keyClick(&ui.window, Qt::Key_Space);
        QTRY_VERIFY(ui.shows(QStringLiteral("qualityMenuContent")));
        QTest::keyClick(&ui.window, Qt::Key_Escape);
        QTRY_VERIFY(!ui.shows(QStringLiteral("qualityMenuContent")));
        QVERIFY(ui.shows(QStringLiteral("playerPage"))); // Esc closed the menu, not the screen
        QVERIFY(spaceToggles());
        QVERIFY(spaceToggles());
        QVERIFY(tabToQuality());
        QTest::keyClick(&ui.window, Qt::Key_Return);
        QTRY_VERIFY(ui.shows(QStringLiteral("qualityMenuContent")));
        QQuickItem *lowestByKeys = UiHarness::visualChild(ui.item(QStringLiteral("qualityMenuContent")), QStringLiteral("qualityOption3"));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&ui.window, Qt::Key_Down); // past "Auto", 720p and 480p
        QTRY_VERIFY(lowestByKeys->hasActiveFocus());
        QTest::keyClick(&ui.window, Qt::Key_Return);
        QTRY_VERIFY(!ui.shows(QStringLiteral("qualityMenuContent")));
        QTRY_COMPARE_WITH_TIMEOUT(height(page), 360, 15000);
        QVERIFY(spaceToggles());
        QVERIFY(spaceToggles());
        QTest::keyClick(&ui.window, Qt::Key_Escape);
        QTRY_VERIFY(closed);
        QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
    }

    // The next stream, the live one, starts on the remembered height.
    DesktopPlayerPage live(demoLink(QStringLiteral("live")), QStringLiteral("Live"), true, &players,
                           ui.platform().platform.windowManager.get(), ui.platform().prefs);
    bool closed = false;
    QCoro::connect(openPage(ui, &live), &live, [&closed](const QVariant &) { closed = true; });
    QTRY_COMPARE_WITH_TIMEOUT(live.layer(), DesktopPlayerPage::Layer::Controls, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(height(live) > 0, 15000);
    QCOMPARE(height(live), 360);
    QCOMPARE(live.qualityLabel(), QStringLiteral("360p"));

    // The stream fails while the menu, opened from the keyboard, is open: the controls and the menu
    // go, and the screen keeps the keys (Esc still leaves).
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    QQuickItem *button = ui.item(QStringLiteral("qualityButton"));
    QVERIFY(button);
    for (int i = 0; i < 20 && !button->hasActiveFocus(); ++i)
        QTest::keyClick(&ui.window, Qt::Key_Tab);
    QVERIFY(button->hasActiveFocus());
    QTest::keyClick(&ui.window, Qt::Key_Space);
    QTRY_VERIFY(ui.shows(QStringLiteral("qualityMenuContent")));
    for (const char *variant : {"/media/live/v0.m3u8", "/media/live/v1.m3u8", "/media/live/v2.m3u8"})
        addReferenceFault(base, "ui-admin", QByteArray(R"({"status":404,"times":1000,"path":")") + variant + "\"}");
    QTRY_VERIFY_WITH_TIMEOUT(live.layer() != DesktopPlayerPage::Layer::Controls, 60000);
    QTRY_VERIFY(!ui.shows(QStringLiteral("qualityMenuContent")));
    QTRY_VERIFY(ui.item(QStringLiteral("playerPage"))->hasActiveFocus());
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
}

namespace {
QQuickWindow *miniWindow()
{
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1StringView("miniPlayerWindow") && w->isVisible())
            return qobject_cast<QQuickWindow *>(w);
    return nullptr;
}
QQuickItem *inWindow(QQuickWindow *window, const QString &name)
{
    return window ? UiHarness::visualChild(window->contentItem(), name) : nullptr;
}
// Whether the mini window was tied to another window (its transient parent) as it was shown: the
// native window takes its owner then, and on some desktops keeps it whatever is set later.
class MiniShowWatch : public QObject
{
public:
    int shown = 0;
    int tied = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1StringView("miniPlayerWindow"))
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                ++shown;
                tied += window->transientParent() != nullptr;
            }
        return false;
    }
};
} // namespace

void TestPlayerWindow::miniPlayer()
{
    TestHttpServer media;
    QVERIFY(media.start());
    serveMedia(media, media_.path());
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    const auto playlistRequests = [&media] {
        return std::count_if(media.requests().cbegin(), media.requests().cend(),
                             [](const RecordedRequest &r) { return r.path == QLatin1StringView("/index.m3u8"); });
    };

    LinkModel link;
    link.url = media.baseUrl() + QStringLiteral("/index.m3u8");
    DispatchRequest request;
    request.title = QStringLiteral("Riverside FC vs Northgate Town");
    bool ended = false;
    QCoro::connect(ui.root->dispatcher()->dispatch(link, request), ui.root.get(), [&ended] { ended = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    auto *page = qobject_cast<DesktopPlayerPage *>(ui.item(QStringLiteral("playerPage"))->property("controller").value<QObject *>());
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->player() && page->player()->value().playing, 15000);
    QPointer<VideoPlayer> player = page->player();
    const auto opened = playlistRequests(); // mpv probes, then its demuxer reads the playlist
    QVERIFY(opened >= 1);
    QVERIFY(ui.shows(QStringLiteral("miniPlayerButton")));

    MiniShowWatch showWatch;
    qApp->installEventFilter(&showWatch);
    for (int round = 0; round < 2; ++round) {
        // To the corner: the main window shows what was beneath the player; the stream plays on in
        // an always-on-top 16:9 window at the bottom-right of the screen, on the same player.
        QTest::keyClick(&ui.window, Qt::Key_P);
        QTRY_VERIFY(miniWindow());
        QQuickWindow *mini = miniWindow();
        QVERIFY(mini->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(mini->flags() & Qt::FramelessWindowHint);
        // Its own window from the first moment it is shown, not the main window's.
        QVERIFY(!mini->transientParent());
        QVERIFY(showWatch.shown >= round + 1);
        QCOMPARE(showWatch.tied, 0);
        QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
        QVERIFY(ui.shows(QStringLiteral("homePage")));
        if (round == 0) {
            QCOMPARE(mini->size(), QSize(480, 270));
            const QRect screen = mini->screen()->availableGeometry();
            QCOMPARE(mini->geometry().bottomRight(), screen.bottomRight() - QPoint(MiniPlayer::margin, MiniPlayer::margin));
        }
        auto *video = qobject_cast<MpvVideoItem *>(inWindow(mini, QStringLiteral("miniVideoItem")));
        QVERIFY(video);
        QSignalSpy frames(video, &MpvVideoItem::frameReady);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 15000);
        QVERIFY2(player && page->player() == player, "the same player plays on");
        QVERIFY(player->value().playing);
        QTRY_VERIFY_WITH_TIMEOUT(player->videoHeight() == 360, 5000); // the picture is back on
        QTest::qWait(300);
        const QImage picture = mini->screen()->grabWindow(mini->winId()).toImage();
        QVERIFY2(picture.pixelColor(picture.width() / 2, picture.height() / 4).lightness() > 10, "the mini window shows the picture");
        if (round == 0) {
            const QString shots = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("/tmp"));
            picture.save(shots + QStringLiteral("/16-mini-player.png"));
            mini->screen()->grabWindow(0).save(shots + QStringLiteral("/16-mini-player-desktop.png"));
            ui.screenshot(QStringLiteral("16-mini-player-main-window"));
            // Resized by the viewer: it stays 16:9, and the place is remembered.
            mini->setWidth(640);
            QTRY_COMPARE(mini->height(), 360);
            QTRY_COMPARE(ui.platform().prefs->values.value(MiniPlayer::geometryKey).section(QLatin1Char(','), 2),
                         QStringLiteral("640,360"));
        }

        // Back: P in the mini window (the second time, a double-click) brings the full screen back.
        mini->requestActivate();
        if (round == 0) {
            QTRY_COMPARE(QGuiApplication::focusWindow(), mini);
            QTest::keyClick(mini, Qt::Key_P);
        } else {
            QTest::mouseDClick(mini, Qt::LeftButton, {}, QPoint(mini->width() / 2, mini->height() - 20));
        }
        QTRY_VERIFY2(!page->miniPlayer(), qPrintable(QStringLiteral("round %1").arg(round)));
        QTRY_VERIFY(!miniWindow());
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
        auto *full = qobject_cast<MpvVideoItem *>(ui.item(QStringLiteral("videoItem")));
        QVERIFY(full);
        QSignalSpy fullFrames(full, &MpvVideoItem::frameReady);
        QTRY_VERIFY_WITH_TIMEOUT(fullFrames.count() > 5, 15000);
        QVERIFY2(player && page->player() == player, "the same player plays on");
        QCOMPARE(playlistRequests(), opened); // never reopened
        QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
        ui.window.requestActivate();
        QTRY_VERIFY(ui.window.isActive());
    }

    // Closing the mini window closes the player, as Esc does on the screen.
    QTest::keyClick(&ui.window, Qt::Key_P);
    QTRY_VERIFY(miniWindow());
    QQuickItem *closeButton = inWindow(miniWindow(), QStringLiteral("miniCloseButton"));
    QVERIFY(closeButton);
    QQuickWindow *mini = miniWindow();
    // The controls show on hover. The pointer comes in from the middle of the window and is moved
    // again (by a pixel, back and forth: a move to where the pointer already is changes nothing)
    // until they do: a move that reaches the window before it is shown is lost. The button's place
    // is read at each move: a window just shown may not have laid its controls out at its size yet.
    QVERIFY(QTest::qWaitForWindowExposed(mini));
    QTest::mouseMove(mini, QPoint(mini->width() / 2, mini->height() / 2));
    const auto closeCentre = [closeButton] {
        return closeButton->mapToScene(QPointF(closeButton->width() / 2, closeButton->height() / 2)).toPoint();
    };
    int moves = 0;
    const auto hoverState = [&] {
        return QStringLiteral("layer %1, opacity %2, window %3x%4, button at %5,%6, moves %7")
            .arg(int(page->layer()))
            .arg(closeButton->parentItem()->opacity())
            .arg(mini->width())
            .arg(mini->height())
            .arg(closeCentre().x())
            .arg(closeCentre().y())
            .arg(moves);
    };
    QTRY_VERIFY2_WITH_TIMEOUT((QTest::mouseMove(mini, closeCentre() + QPoint(++moves % 2, 0)), closeButton->parentItem()->opacity() == 1.0),
                              qPrintable(hoverState()), 10000);
    mini->grabWindow().save(qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("/tmp"))
                            + QStringLiteral("/16-mini-player-controls.png"));
    const QPoint centre = closeCentre();
    QTest::mouseClick(mini, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(ended);
    QTRY_VERIFY(!miniWindow());
    QVERIFY(ui.shows(QStringLiteral("homePage")));

    // Closed from outside: the desktop closing the mini window (Alt+F4, say), or the app's window
    // going (closed, not minimised), closes the player too.
    for (const bool appWindow : {false, true}) {
        ended = false;
        QCoro::connect(ui.root->dispatcher()->dispatch(link, request), ui.root.get(), [&ended] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
        QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
        QTest::keyClick(&ui.window, Qt::Key_P);
        QTRY_VERIFY(miniWindow());
        if (appWindow)
            ui.window.hide();
        else
            miniWindow()->close();
        QTRY_VERIFY(ended);
        QTRY_VERIFY(!miniWindow());
    }
}

void TestPlayerWindow::miniPlayerShowsFailures()
{
    // A channel's two servers: the first a live stream whose server the test can stop (it then
    // answers 404 to everything), the second dead from the start. The stream dies while it plays in
    // the mini-player.
    TestHttpServer media;
    QVERIFY(media.start());
    std::atomic_bool alive = true;
    const QString dir = media_.path();
    media.setHandler([dir, &alive](const RecordedRequest &r) {
        if (!alive || !r.path.startsWith(QLatin1StringView("/live/")))
            return CannedReply{404, "gone", "text/plain", false, 0, {}};
        if (r.path == QLatin1StringView("/live/index.m3u8")) {
            QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
            for (int i = 0; i < 6; ++i)
                playlist += "#EXTINF:2.000000,\nindex" + QByteArray::number(i) + ".ts\n";
            return CannedReply{200, playlist, "application/vnd.apple.mpegurl", false, 0, {}}; // no end: live
        }
        QFile f(dir + r.path.mid(5));
        if (!f.open(QIODevice::ReadOnly))
            return CannedReply::text(404, "missing");
        return CannedReply{200, f.readAll(), "video/mp2t", false, 0, {}};
    });
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    LinkModel first, second;
    first.url = media.baseUrl() + QStringLiteral("/live/index.m3u8");
    second.url = media.baseUrl() + QStringLiteral("/dead/index.m3u8");
    DispatchRequest request;
    request.title = QStringLiteral("Orvane News");
    request.alternatives = {{first, QStringLiteral("Server 1")}, {second, QStringLiteral("Server 2")}};
    request.chosen = 0;
    bool ended = false;
    QCoro::connect(ui.root->dispatcher()->dispatch(first, request), ui.root.get(), [&ended] { ended = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("playerPage")), 5000);
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    QPointer<DesktopPlayerPage> page =
        qobject_cast<DesktopPlayerPage *>(ui.item(QStringLiteral("playerPage"))->property("controller").value<QObject *>());
    QVERIFY(page);
    page->setRetryDelay(std::chrono::milliseconds(300));
    QTRY_VERIFY_WITH_TIMEOUT(page->player() && page->player()->value().playing, 15000);
    QTest::keyClick(&ui.window, Qt::Key_P);
    QTRY_VERIFY(miniWindow());
    QQuickWindow *mini = miniWindow();
    QCOMPARE(mini->size(), MiniPlayer::defaultSize);
    QVERIFY(QTest::qWaitForWindowExposed(mini));

    const QString shots = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("/tmp"));
    const QString handOver = QStringLiteral("Server 1 is not answering — trying Server 2");
    const auto shownText = [&mini](const QString &name) {
        QQuickItem *item = inWindow(mini, name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    };
    for (const QString &suffix : {QString(), QStringLiteral("-small")}) {
        // What each drawn frame of the mini window shows: the counter, the hand-over, the card.
        QStringList drawn;
        QObject recording; // ends the recording when this round ends, however it ends
        connect(mini, &QQuickWindow::afterAnimating, &recording, [&] {
            QString now = shownText(QStringLiteral("retryCounter"));
            if (!shownText(QStringLiteral("failoverNoticeText")).isEmpty())
                now += QStringLiteral(" + ") + shownText(QStringLiteral("failoverNoticeText"));
            if (inWindow(mini, QStringLiteral("playerErrorCard")))
                now = QStringLiteral("card: ") + shownText(QStringLiteral("errorDetail"));
            if (!now.isEmpty() && (drawn.isEmpty() || drawn.last() != now))
                drawn << now;
        });
        alive = false;
        QTRY_VERIFY_WITH_TIMEOUT(!shownText(QStringLiteral("retryCounter")).isEmpty(), 30000);
        mini->grabWindow().save(shots + QStringLiteral("/mini-retrying%1.png").arg(suffix));
        QTRY_VERIFY_WITH_TIMEOUT(shownText(QStringLiteral("failoverNoticeText")) == handOver, 15000);
        mini->grabWindow().save(shots + QStringLiteral("/mini-handover%1.png").arg(suffix));
        QTRY_VERIFY_WITH_TIMEOUT(inWindow(mini, QStringLiteral("playerErrorCard")), 15000);
        QTRY_VERIFY(!drawn.isEmpty() && drawn.last().startsWith(QLatin1StringView("card")));
        QTest::qWait(200);
        mini->grabWindow().save(shots + QStringLiteral("/mini-error%1.png").arg(suffix));
        QCOMPARE(drawn.last(), QStringLiteral("card: All 2 servers were tried."));
        QVERIFY2(drawn.contains(QStringLiteral("ကြိုးစားမှု 10 / 10")), qPrintable(drawn.join(QLatin1Char('|'))));
        QVERIFY2(drawn.contains(QStringLiteral("ကြိုးစားမှု 3 / 3 + ") + handOver), qPrintable(drawn.join(QLatin1Char('|'))));
        QVERIFY(page && page->miniPlayer() && miniWindow() == mini);
        // The card fits the window.
        QQuickItem *card = inWindow(mini, QStringLiteral("playerErrorCard"));
        const QRectF onScreen = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        QVERIFY2(QRectF(0, 0, mini->width(), mini->height()).contains(onScreen),
                 qPrintable(QStringLiteral("%1x%2").arg(onScreen.width()).arg(onScreen.height())));

        QQuickItem *button = inWindow(mini, suffix.isEmpty() ? QStringLiteral("retryButton") : QStringLiteral("errorCloseButton"));
        QVERIFY(button && button->isVisible());
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseMove(mini, centre);
        QTest::mouseClick(mini, Qt::LeftButton, {}, centre);
        if (!suffix.isEmpty())
            break;
        // Retry: the chosen server again, back up; it plays on in the mini-player. Then the
        // smallest size for the second death.
        alive = true;
        QTRY_VERIFY_WITH_TIMEOUT(page->layer() == DesktopPlayerPage::Layer::Controls && page->player()->value().playing, 20000);
        QVERIFY(!inWindow(mini, QStringLiteral("playerErrorCard")));
        QCOMPARE(miniWindow(), mini);
        mini->setWidth(256);
        QTRY_COMPARE(mini->size(), QSize(256, 144));
    }
    // Close on the card closes the player, as × does.
    QTRY_VERIFY(ended);
    QTRY_VERIFY(!miniWindow());
    QVERIFY(ui.shows(QStringLiteral("homePage")));
}

void TestPlayerWindow::desktopMediaControls()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("needs a session bus (run under dbus-run-session)");
    TestHttpServer media;
    QVERIFY(media.start());
    serveMedia(media, media_.path());
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    platform::MprisSession session(ui.platform().platform.windowManager.get());
    MprisClient desktop;
    QVERIFY(!desktop.present());

    LinkModel link;
    link.url = media.baseUrl() + QStringLiteral("/index.m3u8");
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    DesktopPlayerPage page(link, QStringLiteral("Bago Falcons vs Hill Town FC"), false, &players,
                           ui.platform().platform.windowManager.get(), ui.platform().prefs);
    page.publishTo(&session, QStringLiteral("Myanmar National League"));
    bool closed = false;
    QCoro::connect(openPage(ui, &page), &page, [&closed](const QVariant &) { closed = true; });
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Controls, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(page.player()->value().playing, 10000);

    // What the media panel shows.
    QTRY_VERIFY(desktop.present());
    QCOMPARE(desktop.get(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(), QStringLiteral("Orvane"));
    QCOMPARE(desktop.get(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("DesktopEntry")).toString(),
             QStringLiteral(ORVANE_APP_ID));
    QTRY_COMPARE(desktop.playerProperty(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    const QVariantMap metadata = desktop.playerProperty(QStringLiteral("Metadata")).toMap();
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Bago Falcons vs Hill Town FC"));
    QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Myanmar National League")});
    QVERIFY(metadata.value(QStringLiteral("mpris:length")).toLongLong() > 55'000'000); // a 60-second stream, in µs
    QCOMPARE(desktop.playerProperty(QStringLiteral("CanSeek")).toBool(), true);

    // The desktop's commands reach the real player.
    QCOMPARE(desktop.player(QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(!page.player()->value().playing);
    QTRY_COMPARE(desktop.playerProperty(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    const qint64 before = page.player()->value().position.count();
    desktop.player(QStringLiteral("Seek"), {qlonglong(8'000'000)});
    QTRY_VERIFY_WITH_TIMEOUT(page.player()->value().position.count() >= before + 7000, 10000);
    QTRY_VERIFY(desktop.playerProperty(QStringLiteral("Position")).toLongLong() >= (before + 7000) * 1000);
    QDBusMessage setVolume = QDBusMessage::createMethodCall(desktop.name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    setVolume << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(0.4));
    QCOMPARE(QDBusConnection::sessionBus().call(setVolume, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(page.volume(), 40);
    QCOMPARE(ui.platform().prefs->values.value(DesktopPlayerPage::volumeKey), QStringLiteral("40"));
    QCOMPARE(desktop.playerProperty(QStringLiteral("Volume")).toDouble(), 0.4);
    desktop.player(QStringLiteral("Play"));
    QTRY_VERIFY(page.player()->value().playing);

    // Stop closes the player screen, and the name goes with it.
    desktop.player(QStringLiteral("Stop"));
    QTRY_VERIFY(closed);
    QTRY_VERIFY(ui.shows(QStringLiteral("homePage")));
    QTRY_VERIFY(!desktop.present());

    // A live channel cannot seek.
    session.claim({QStringLiteral("Orvane Sports"), {}, true});
    QTRY_VERIFY(desktop.present());
    QCOMPARE(desktop.playerProperty(QStringLiteral("CanSeek")).toBool(), false);
    QVERIFY(!desktop.playerProperty(QStringLiteral("Metadata")).toMap().contains(QStringLiteral("xesam:artist")));
    session.release();
    QTRY_VERIFY(!desktop.present());
}

void TestPlayerWindow::liveRewind()
{
    // The reference service's live stream, on one clock, its playlist listing the last minute.
    prepareReference();
    UiHarness ui(reference_.path());
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    const QString base = ui.server->contentBaseUrl();
    LinkModel link;
    link.url = base + QStringLiteral("/media/live/index.m3u8|X-Demo-Key=orvane-demo-key");
    link.referer = base + QStringLiteral("/");
    link.userAgent = QStringLiteral("OrvaneDemo/1.0");
    const bool bus = QDBusConnection::sessionBus().isConnected();
    platform::MprisSession session(ui.platform().platform.windowManager.get());
    MpvPlayerFactory players(ui.platform().platform.video->playerProperties());
    DesktopPlayerPage page(link, QStringLiteral("Orvane Sports"), true, &players, ui.platform().platform.windowManager.get(),
                           ui.platform().prefs);
    if (bus)
        page.publishTo(&session, QStringLiteral("Live"));
    bool closed = false;
    QCoro::connect(openPage(ui, &page), &page, [&closed](const QVariant &) { closed = true; });
    QTRY_COMPARE_WITH_TIMEOUT(page.layer(), DesktopPlayerPage::Layer::Controls, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(page.canRewind() && page.rewindSpan() >= 6000, 20000);
    QTRY_VERIFY(page.atLiveEdge());
    QCOMPARE(ui.item(QStringLiteral("liveBadgeText"))->property("text").toString(), QStringLiteral("LIVE"));
    // The controls hide in the live layout after a few seconds; the pointer brings them back.
    const auto showControls = [&ui] {
        QTest::mouseMove(&ui.window, QPoint(ui.window.width() / 2 + 7, ui.window.height() / 2));
        QTest::mouseMove(&ui.window, QPoint(ui.window.width() / 2, ui.window.height() / 2));
    };
    showControls();
    QTRY_VERIFY(ui.shows(QStringLiteral("liveSeekBar")));
    QVERIFY(!ui.shows(QStringLiteral("backToLiveButton")));
    QTest::qWait(400); // faded in
    ui.screenshot(QStringLiteral("13c-player-live-edge"));

    // What it receives is kept in one file of the user's, in a folder of the app's.
    const QString root = RewindCache::defaultRoot();
    const QStringList folders = QDir(root).entryList({QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-*")},
                                                     QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    const QString folder = root + QLatin1Char('/') + folders.first();
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    struct stat st = {};
    QCOMPARE(::lstat(QFile::encodeName(folder + QLatin1Char('/') + QDir(folder).entryList(QDir::Files).first()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);

    // Paused for 20 s and a little more, play resumes there, behind the edge, and says so. (The edge
    // is known to a second or two: the lag learned at the start may run a little over the distance
    // the picture keeps from the newest segment, so a pause of exactly 20 s can read "−0:19".)
    QTest::keyClick(&ui.window, Qt::Key_Space);
    QTRY_VERIFY(!page.player()->value().playing);
    QTest::qWait(22000);
    QTest::keyClick(&ui.window, Qt::Key_Space);
    QTRY_VERIFY(page.player()->value().playing);
    QTRY_VERIFY2_WITH_TIMEOUT(QRegularExpression(QStringLiteral("^−0:2[0-9]$")).match(page.liveBadge()).hasMatch(),
                              qPrintable(page.liveBadge()), 4000);
    QCOMPARE(ui.item(QStringLiteral("liveBadgeText"))->property("text").toString(), page.liveBadge());
    showControls();
    QTRY_VERIFY(ui.shows(QStringLiteral("backToLiveButton")));
    QVERIFY(page.handleKey(Qt::Key_I)); // the stream information over the picture
    QTest::qWait(1200);
    ui.screenshot(QStringLiteral("13d-player-live-behind"));
    QVERIFY(page.handleKey(Qt::Key_I));

    // The desktop's media controls can move in the window too: 10 s on.
    if (bus) {
        MprisClient desktop;
        QTRY_VERIFY(desktop.present());
        QTRY_COMPARE(desktop.playerProperty(QStringLiteral("CanSeek")).toBool(), true);
        QVERIFY(desktop.playerProperty(QStringLiteral("Metadata")).toMap().value(QStringLiteral("mpris:length")).toLongLong() > 20'000'000);
        const auto before = page.behindLive();
        QCOMPARE(desktop.player(QStringLiteral("Seek"), {qlonglong(10'000'000)}).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(std::chrono::abs(before - page.behindLive() - std::chrono::seconds(10)) <= std::chrono::seconds(2), 5000);
    }

    // "Back to live": within two segments of the edge, the badge "LIVE" again.
    showControls();
    QTRY_VERIFY(ui.shows(QStringLiteral("backToLiveButton")));
    QVERIFY(ui.click(ui.item(QStringLiteral("backToLiveButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(page.atLiveEdge(), 5000);
    QCOMPARE(page.liveBadge(), QStringLiteral("LIVE"));
    QTRY_VERIFY(!ui.shows(QStringLiteral("backToLiveButton")));
    QTest::qWait(1000);
    QVERIFY(page.atLiveEdge());
    // Checked against the player itself, not the screen's estimate: the picture is no further
    // behind the newest segment received than a player that opens at live (three segments, and one
    // on its way).
    const auto &v = page.player()->value();
    QVERIFY(v.window && v.window->second - v.position <= std::chrono::seconds(10));

    // Left three times: about 30 s behind.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&ui.window, Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(page.behindLive() >= std::chrono::seconds(27) && page.behindLive() <= std::chrono::seconds(33), 5000);

    // Another quality, behind live: the new stream holds the moment, and the distance stays.
    QTRY_VERIFY(page.showsQuality());
    const auto behind = page.behindLive();
    const QVariantList options = page.qualityOptions();
    int other = 0;
    for (const QVariant &option : options)
        if (!option.toMap().value(QStringLiteral("inUse")).toBool() && option.toMap().value(QStringLiteral("entryId")).toInt() != 0)
            other = option.toMap().value(QStringLiteral("entryId")).toInt();
    QVERIFY(other != 0);
    page.chooseQuality(other);
    QTest::qWait(1000);
    QTRY_VERIFY_WITH_TIMEOUT(page.canRewind() && std::chrono::abs(page.behindLive() - behind) <= std::chrono::seconds(2), 20000);
    QTest::qWait(2000);
    QVERIFY2(std::chrono::abs(page.behindLive() - behind) <= std::chrono::seconds(2), qPrintable(page.liveBadge()));
    showControls();
    QTest::qWait(500);
    ui.screenshot(QStringLiteral("13e-after-quality-switch-behind"));

    // A seek before the window's start lands on its start.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&ui.window, Qt::Key_J);
    QTRY_VERIFY_WITH_TIMEOUT(page.rewindOffset() <= 1500, 5000);
    QVERIFY(page.player()->value().window
            && page.player()->value().position + std::chrono::seconds(1) >= page.player()->value().window->first);

    // End: the edge.
    QTest::keyClick(&ui.window, Qt::Key_End);
    QTRY_VERIFY_WITH_TIMEOUT(page.atLiveEdge(), 5000);

    // The file goes with the player.
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!QFileInfo::exists(folder));
}

QTEST_MAIN(TestPlayerWindow)
#include "tst_player_window.moc"
