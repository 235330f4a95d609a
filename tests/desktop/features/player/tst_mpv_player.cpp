// The libmpv player for real: it plays HLS served from 127.0.0.1 and sends the stream's headers on the
// playlist and on every segment; a missing stream and a refused connection fail its start; another
// variant of a stream with several takes over where the picture was; a player that closes does not
// wait for its instance to go.

#include "features/player/mpv/mpv_frames.h"
#include "features/player/mpv/mpv_player.h"
#include "features/player/mpv/rewind_cache.h"
#include "app/app_entry.h"

#include "await.h"
#include "test_http_server.h"
#include "test_media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {

// The same protocol list goes in under both the avio and the avformat key, so the two layers agree
// on what may be opened. Each player in these tests is built with it.
QList<std::pair<QString, QString>> engineOptions()
{
    const QString list = QString::fromLatin1(videoProtocolWhitelist);
    return {{QStringLiteral("avio.protocol_whitelist"), list}, {QStringLiteral("avformat.protocol_whitelist"), list}};
}

} // namespace

// The streams are encoded once and only read afterwards. Each test starts a server and players of
// its own, so requests and player state do not carry over between tests.
class TestMpvPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsWithTheStreamsHeaders();
    void failuresFailTheStart();
    void qualitySwitchKeepsThePlace();
    void onlyALiveStreamsEndFails();
    void liveKeepsARewindWindowOnDisk();
    void closingDoesNotWaitForTheInstance();

private:
    // A 6 s stream at 320x240: index.m3u8 with its segments beside it. The size and the length are
    // what the tests compare against.
    QTemporaryDir media_;
    QTemporaryDir variants_; // a master playlist over two variants
};

// Qt Test runs this before the first test and skips the tests if it fails, so a missing encoder
// shows up here and not as a playback time-out.
void TestMpvPlayer::initTestCase()
{
    qputenv("ORVANE_MPV_VO", "null"); // decode without a window
    // At 25 frames a second, a key frame every 50 frames falls every 2 s, which matches hls_time:
    // the 6 s are cut into three whole segments. The vod type closes the playlist, so its full
    // duration can be known.
    const int rc = makeMedia(
        u"-f lavfi -i testsrc=size=320x240:rate=25 -t 6 -c:v libx264 -preset ultrafast -g 50 -f hls -hls_time 2 -hls_playlist_type vod",
        media_.filePath(QStringLiteral("index.m3u8")));
    QCOMPARE(rc, 0);
    const QString dir = variants_.path();
    // One source is split in two: stream 0 stays at 320x240, stream 1 is scaled to 160x120. %v
    // becomes the variant's number and %d the segment's, giving v0.m3u8 with v0_0.ts and so on,
    // under the master index.m3u8. The arguments go as a list, which keeps "v:0 v:1" one argument
    // despite its space. execute() returns a negative number when ffmpeg cannot start or crashes,
    // so that fails the comparison too.
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-hide_banner"),
                                QStringLiteral("-loglevel"),
                                QStringLiteral("error"),
                                QStringLiteral("-f"),
                                QStringLiteral("lavfi"),
                                QStringLiteral("-i"),
                                QStringLiteral("testsrc=size=320x240:rate=25"),
                                QStringLiteral("-t"),
                                QStringLiteral("10"),
                                QStringLiteral("-filter_complex"),
                                QStringLiteral("[0:v]split=2[a][b];[b]scale=160:120[b2]"),
                                QStringLiteral("-map"),
                                QStringLiteral("[a]"),
                                QStringLiteral("-map"),
                                QStringLiteral("[b2]"),
                                QStringLiteral("-c:v"),
                                QStringLiteral("libx264"),
                                QStringLiteral("-preset"),
                                QStringLiteral("ultrafast"),
                                QStringLiteral("-g"),
                                QStringLiteral("25"),
                                QStringLiteral("-b:v:0"),
                                QStringLiteral("600k"),
                                QStringLiteral("-b:v:1"),
                                QStringLiteral("150k"),
                                QStringLiteral("-f"),
                                QStringLiteral("hls"),
                                QStringLiteral("-hls_time"),
                                QStringLiteral("2"),
                                QStringLiteral("-hls_playlist_type"),
                                QStringLiteral("vod"),
                                QStringLiteral("-master_pl_name"),
                                QStringLiteral("index.m3u8"),
                                QStringLiteral("-var_stream_map"),
                                QStringLiteral("v:0 v:1"),
                                QStringLiteral("-hls_segment_filename"),
                                dir + QStringLiteral("/v%v_%d.ts"),
                                dir + QStringLiteral("/v%v.m3u8")}),
             0);
}

namespace {
void serveFiles(TestHttpServer &server, const QString &dir)
{
    // The directory is captured by value because the handler runs long after this function has
    // returned. The request path brings its own slash: "/index.m3u8" is simply appended to it.
    server.setHandler([dir](const RecordedRequest &r) {
        QFile f(dir + r.path);
        if (!f.open(QIODevice::ReadOnly))
            return CannedReply{404, "missing", "text/plain", false, 0, {}};
        // Anything that is not a playlist is sent as MPEG-TS, which fits both the HLS segments and
        // the single clip.ts. The whole file goes out with status 200 each time.
        return CannedReply{200,   f.readAll(), r.path.endsWith(QLatin1StringView(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t",
                           false, 0,           {}};
    });
}
} // namespace

void TestMpvPlayer::playsWithTheStreamsHeaders()
{
    TestHttpServer server;
    QVERIFY(server.start());
    serveFiles(server, media_.path());
    HeaderMap headers;
    headers.set(QStringLiteral("Referer"), QStringLiteral("https://ref.example/"));
    // A comma separates entries in mpv's own list of header fields, so this value shows that one
    // inside a header arrives unsplit.
    headers.set(QStringLiteral("X-Demo-Key"), QStringLiteral("a,b"));
    headers.set(QStringLiteral("User-Agent"), QStringLiteral("OrvaneTest/2"));
    MpvPlayer player(server.baseUrl() + QStringLiteral("/index.m3u8"), headers, engineOptions());
    await(player.initialize());
    QVERIFY(player.value().initialized);
    player.play();
    // Passing 500 ms shows that the picture really advances; a start alone would leave the
    // position near zero.
    QTRY_VERIFY_WITH_TIMEOUT(player.value().position.count() > 500, 15000);
    QVERIFY(player.value().playing);
    QCOMPARE(player.value().size, QSize(320, 240));
    QTRY_VERIFY(player.value().duration.count() >= 5000);

    // Without this flag the loop below would also pass if only the playlist had been requested,
    // and the headers on segments would go unchecked.
    bool sawSegment = false;
    for (const RecordedRequest &r : server.requests()) {
        QCOMPARE(r.header("User-Agent"), QByteArray("OrvaneTest/2"));
        QCOMPARE(r.header("Referer"), QByteArray("https://ref.example/"));
        QCOMPARE(r.header("X-Demo-Key"), QByteArray("a,b"));
        sawSegment |= r.path.endsWith(QLatin1StringView(".ts"));
    }
    QVERIFY(sawSegment);

    player.pause();
    QTRY_VERIFY(!player.value().playing);
    player.seekTo(std::chrono::milliseconds(4000));
    // Playback was paused before the seek, so the position can only get here by seeking, not by
    // playing on. 100 ms of tolerance is left below the 4000 asked for.
    QTRY_VERIFY(player.value().position.count() >= 3900);
}

void TestMpvPlayer::failuresFailTheStart()
{
    TestHttpServer server;
    QVERIFY(server.start());
    server.answer(CannedReply::text(404, "gone"));
    MpvPlayer missing(server.baseUrl() + QStringLiteral("/gone/index.m3u8"), {}, engineOptions());
    // The failure has to come out of initialize() itself as an exception; an error noted only in
    // the player's value would not pass.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(missing.initialize()));

    // Listening on port 0 lets the system pick a free port. Closing the socket again leaves a port
    // number with no listener behind it, so the connection is refused rather than left to time
    // out.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    MpvPlayer refused(QStringLiteral("http://127.0.0.1:%1/x.m3u8").arg(port), {}, engineOptions());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(refused.initialize()));
}

void TestMpvPlayer::qualitySwitchKeepsThePlace()
{
    // The stream opens again on the chosen variant where the picture was, not from the start; the
    // command that does it reads the same in every libmpv the app supports.
    TestHttpServer server;
    QVERIFY(server.start());
    serveFiles(server, variants_.path());
    MpvPlayer player(server.baseUrl() + QStringLiteral("/index.m3u8"), {}, engineOptions());
    await(player.initialize());
    QTRY_VERIFY_WITH_TIMEOUT(player.value().variants.size() == 2 && player.value().duration.count() >= 9000, 15000);
    // Starting on the 240-line variant is what makes the later 120 proof of a switch. Before a
    // picture is decoded the text is no number, toInt() gives 0 and the wait goes on.
    QTRY_COMPARE_WITH_TIMEOUT(player.propertyText("video-params/h").toInt(), 240, 15000);
    player.seekTo(std::chrono::milliseconds(3000));
    QTRY_VERIFY_WITH_TIMEOUT(player.value().position.count() >= 2900, 15000);
    player.play();
    QTRY_VERIFY(player.value().playing);
    const auto low = std::find_if(player.value().variants.cbegin(), player.value().variants.cend(),
                                  [](const VideoVariant &v) { return v.height == 120; });
    QVERIFY(low != player.value().variants.cend());
    player.chooseVariant(low->id);
    QTRY_COMPARE_WITH_TIMEOUT(player.propertyText("video-params/h").toInt(), 120, 15000);
    // The reopened stream may report zero before its first picture, so the place is read only once
    // it is above that.
    QTRY_VERIFY_WITH_TIMEOUT(player.value().position.count() > 0, 15000);
    const qint64 at = player.value().position.count();
    // The seek went to 3 s and playback ran on during the switch. Opening from the start would
    // give a value near 0, below the range; the upper bound leaves 4.5 s for a slow switch.
    QVERIFY2(at >= 2500 && at <= 7500, qPrintable(QString::number(at)));
    QVERIFY(player.value().playing); // and says so
    QVERIFY(!player.value().error);
}

void TestMpvPlayer::onlyALiveStreamsEndFails()
{
    // One MPEG-TS file served whole, without ranges: mpv cannot seek in it. Played to its end, it is
    // a recording that ended, or a live stream whose server stopped sending.
    QTemporaryDir dir;
    QCOMPARE(
        makeMedia(u"-f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v libx264 -preset ultrafast", dir.filePath(QStringLiteral("clip.ts"))),
        0);
    TestHttpServer server;
    QVERIFY(server.start());
    serveFiles(server, dir.path());
    // File, server and calls are the same in both rounds, so the live flag alone accounts for the
    // different outcome.
    for (const bool live : {false, true}) {
        MpvPlayer player(server.baseUrl() + QStringLiteral("/clip.ts"), {}, engineOptions());
        player.setLive(live);
        await(player.initialize());
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.value().playing, 15000);
        // Either sign of the end finishes the wait: the recording stops playing, the live stream
        // may report its error first.
        QTRY_VERIFY_WITH_TIMEOUT(!player.value().playing || player.value().error, 15000);
        // An error that arrives just after playing turned false still has time to show; without
        // the pause the recording's round could pass too early.
        QTest::qWait(200);
        QVERIFY2(player.value().error.has_value() == live, live ? "the live stream's end is a failure" : "the recording just ended");
    }
}

void TestMpvPlayer::liveKeepsARewindWindowOnDisk()
{
    TestHttpServer server;
    QVERIFY(server.start());
    serveFiles(server, media_.path());
    // lstat looks at the entry itself and not at what a link points to. The mask keeps the
    // permission bits only, and -1 for a missing path matches no expected mode.
    const auto modeOf = [](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString root = RewindCache::defaultRoot();
    // A recording keeps no window.
    {
        MpvPlayer recording(server.baseUrl() + QStringLiteral("/index.m3u8"), {}, engineOptions());
        recording.setLive(false);
        await(recording.initialize());
        recording.play();
        QTRY_VERIFY_WITH_TIMEOUT(recording.value().position > 500ms, 15000);
        QVERIFY(!recording.value().window);
        // The recording's player is still open here. An empty root also matters later, where
        // exactly one folder is expected in it.
        QVERIFY(!QFileInfo::exists(root) || QDir(root).isEmpty());
    }
    // Declared outside the block so that the path outlives the player and its removal can be
    // checked.
    QString folder;
    {
        MpvPlayer live(server.baseUrl() + QStringLiteral("/index.m3u8"), {}, engineOptions());
        live.setLive(true);
        await(live.initialize());
        live.play();
        // What it received is kept in one private file, in a private folder of its own.
        QTRY_VERIFY_WITH_TIMEOUT(live.value().window && live.value().window->second >= 2s, 15000);
        QVERIFY(live.value().window->first <= live.value().position + 1s); // its start is rounded up to a second
        const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        folder = root + QLatin1Char('/') + folders.first();
        QCOMPARE(modeOf(root), 0700);
        QCOMPARE(modeOf(folder), 0700);
        QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        const QString file = folder + QLatin1Char('/') + QDir(folder).entryList(QDir::Files).first();
        QCOMPARE(modeOf(file), 0600);
        // Each try builds a new QFileInfo, since one object may keep the size it read first.
        QTRY_VERIFY(QFileInfo(file).size() > 0);
    }
    // Gone with the player.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestMpvPlayer::closingDoesNotWaitForTheInstance()
{
    // An instance with its pictures takes a while to go (mpv's render context and its threads), and
    // a player closes on the GUI thread: both go on the pictures' drawing thread. Held back there,
    // they do not hold the close.
    qputenv("ORVANE_MPV_VO", "libmpv");
    qputenv("QT_QUICK_BACKEND", "software"); // pictures in memory: no window needed
    // Runs on an early failure too, so later tests get their settings back. Guards unwind in
    // reverse order: the one further down has opened the gate and waited before the hook is
    // removed here.
    const auto restore = qScopeGuard([] {
        qputenv("ORVANE_MPV_VO", "null");
        qunsetenv("QT_QUICK_BACKEND");
        MpvFrameSource::setBeforeRetiring({});
    });
    TestHttpServer server;
    QVERIFY(server.start());
    serveFiles(server, media_.path());
    auto player = std::make_unique<MpvPlayer>(server.baseUrl() + QStringLiteral("/index.m3u8"), HeaderMap(), engineOptions());
    await(player->initialize());
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(player->value().position.count() > 500, 15000);

    // Held on the drawing thread until released (or, should the test fail first, for 20 s at most).
    struct Gate
    {
        // The mutex guards open alone; the two atomics are read by the test without it.
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> held = false;
        std::atomic<bool> onTheGuiThread = false;
    };
    // Shared between the test, the hook and the guard, so the gate lives as long as any of them
    // can still touch it.
    auto gate = std::make_shared<Gate>();
    const std::thread::id self = std::this_thread::get_id();
    MpvFrameSource::setBeforeRetiring([gate, self] {
        // Stored before held, so once the test sees held as true this answer is already there to
        // read.
        gate->onTheGuiThread = std::this_thread::get_id() == self;
        gate->held = true;
        std::unique_lock lock(gate->mutex);
        // The condition is checked before sleeping: if the gate was opened first, the thread
        // passes at once.
        gate->opened.wait_for(lock, 20s, [&] { return gate->open; });
    });
    // The gate must open before waitForRetired(), or that wait would last until the hook's 20 s
    // run out.
    const auto release = qScopeGuard([gate] {
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        MpvFrameSource::waitForRetired();
    });
    QElapsedTimer closing;
    closing.start();
    player.reset(); // returns while the instance is held back
    // Taken before the wait below, so the time until the drawing thread reaches the hook is not
    // counted.
    const qint64 closedIn = closing.elapsed();
    QTRY_VERIFY(gate->held.load());
    QVERIFY(!gate->onTheGuiThread.load());
    // A close that waited for the instance would take about the 20 s of the hold, far above this
    // limit, which still leaves room for a slow machine.
    QVERIFY2(closedIn < 5000, qPrintable(QString::number(closedIn)));
}

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpv_player.moc"
