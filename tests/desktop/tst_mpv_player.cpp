// The libmpv player for real: it plays HLS served from 127.0.0.1 and sends the stream's headers on the
// playlist and on every segment; a missing stream and a refused connection fail its start.

#include "features/player/mpv/mpv_player.h"
#include "app/app_entry.h"

#include "await.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// Plays a short generated clip through the real player and watches both its state and the requests
// that reach a local HTTP server. The clip is made once as HLS files before the tests, and a
// handler serves them from the temporary directory. Starting is awaited, while later effects such
// as position, pause and seek are polled, since they arrive through the event loop. Every player
// gets the options built here, which give the same list of allowed protocols to both the I/O layer
// and the format layer.
QList<std::pair<QString, QString>> engineOptions()
{
    const QString list = QString::fromLatin1(videoProtocolWhitelist);
    return {{QStringLiteral("avio.protocol_whitelist"), list}, {QStringLiteral("avformat.protocol_whitelist"), list}};
}

} // namespace

class TestMpvPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsWithTheStreamsHeaders();
    void failuresFailTheStart();

private:
    // Holds the playlist and segments for as long as the test object lives; the directory is
    // removed with it.
    QTemporaryDir media_;
};

void TestMpvPlayer::initTestCase()
{
    // Set before any player is created, as this method runs ahead of the tests.
    qputenv("ORVANE_MPV_VO", "null"); // decode without a window
    // Six seconds at 25 frames make 150 frames. A keyframe every 50 frames falls every 2 s,
    // matching the segment length, so the clip can be cut into three segments. The ffmpeg program
    // must be on the path.
    const int rc = QProcess::execute(QStringLiteral("ffmpeg"),
                                     {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25"),
                                      QStringLiteral("-t"), QStringLiteral("6"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                      QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("50"),
                                      QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("2"),
                                      QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"), media_.filePath(QStringLiteral("index.m3u8"))});
    // A program that can't be started gives a negative code. A failure here keeps the other tests
    // from running without a clip.
    QCOMPARE(rc, 0);
}

void TestMpvPlayer::playsWithTheStreamsHeaders()
{
    TestHttpServer server;
    QVERIFY(server.start());
    const QString dir = media_.path();
    // The request path starts with a slash, so it is appended to the directory as it is. The
    // directory is captured by value for calls that come later.
    server.setHandler([dir](const RecordedRequest &r) {
        QFile f(dir + r.path);
        if (!f.open(QIODevice::ReadOnly))
            return CannedReply{404, "missing", "text/plain", false};
        return CannedReply{200, f.readAll(), r.path.endsWith(QLatin1StringView(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t", false};
    });
    HeaderMap headers;
    headers.set(QStringLiteral("Referer"), QStringLiteral("https://ref.example/"));
    // The comma matters: mpv takes header fields as a comma-separated list, so an unescaped value
    // would be split in two.
    headers.set(QStringLiteral("X-Demo-Key"), QStringLiteral("a,b"));
    headers.set(QStringLiteral("User-Agent"), QStringLiteral("OrvaneTest/2"));
    MpvPlayer player(server.baseUrl() + QStringLiteral("/index.m3u8"), headers, engineOptions());
    await(player.initialize());
    QVERIFY(player.value().initialized);
    player.play();
    // A position that moves past half a second shows that segments are fetched and decoded, not
    // merely that the playlist was read.
    QTRY_VERIFY_WITH_TIMEOUT(player.value().position.count() > 500, 15000);
    QVERIFY(player.value().playing);
    QCOMPARE(player.value().size, QSize(320, 240));
    // The clip lasts 6 s; the lower bound leaves room for how the length is measured.
    QTRY_VERIFY(player.value().duration.count() >= 5000);

    // The headers are checked on every recorded request. The flag makes sure that segments were
    // among them, as a loop over the playlist alone would pass too.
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
    // The player is paused, so it can't reach this place by playing on. The target is the start of
    // the third segment, with 100 ms allowed below it.
    player.seekTo(std::chrono::milliseconds(4000));
    QTRY_VERIFY(player.value().position.count() >= 3900);
}

void TestMpvPlayer::failuresFailTheStart()
{
    TestHttpServer server;
    QVERIFY(server.start());
    server.answer(CannedReply::text(404, "gone"));
    MpvPlayer missing(server.baseUrl() + QStringLiteral("/gone/index.m3u8"), {}, engineOptions());
    // The failure comes out of await as an exception, so a caller sees it while starting and not
    // later as a silent stop.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(missing.initialize()));

    // Listening for a moment finds a free port, and closing the socket leaves nobody on it. A
    // connection there is refused at once, which tests a failure without any HTTP answer.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    MpvPlayer refused(QStringLiteral("http://127.0.0.1:%1/x.m3u8").arg(port), {}, engineOptions());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(refused.initialize()));
}

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpv_player.moc"
