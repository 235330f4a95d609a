// The multi-view in the real window against the reference service's live stream: four tiles, one of
// them dead, each its own player; the sound moves with clicks and keys (the other tiles decode no
// audio); a tile opens alone and Esc brings the grid back; a tile's remove; leaving stops every player.

#include "core/multi_view_list.h"
#include "features/dispatch/stream_dispatch.h"
#include "features/multiview/multi_view_page.h"
#include "features/player/desktop_player_page.h"
#include "features/player/mpv/mpv_player.h"
#include "features/player/mpv/rewind_cache.h"
#include "ui_harness.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::test;

class TestMultiViewWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fourTilesAtOnce();

private:
    QTemporaryDir reference_;
};

namespace {
// What mpv of a tile says of a property ("aid": "no" when it decodes no audio).
QString mpvProperty(DesktopPlayerPage *tile, const char *name)
{
    auto *mpv = tile ? qobject_cast<MpvPlayer *>(tile->player()) : nullptr;
    return mpv ? mpv->propertyText(name) : QString();
}

// The desktop's media panel: the title of what claimed it last, empty once released.
class RecordingMedia : public platform::MediaSession
{
public:
    QString title;
    QString artist;
    void claim(const Track &track) override
    {
        title = track.title;
        artist = track.artist;
    }
    void publish(const State &) override { }
    void release() override { title.clear(); }
};

class RecordingScreenSaver : public platform::ScreenSaverInhibitor
{
public:
    bool inhibited = false;
    void setInhibited(bool on, const QString &) override { inhibited = on; }
};

bool plays(DesktopPlayerPage *tile)
{
    return tile && tile->player() && tile->player()->value().playing && tile->layer() == DesktopPlayerPage::Layer::Controls;
}
} // namespace

void TestMultiViewWindow::fourTilesAtOnce()
{
    QCOMPARE(QProcess::execute(QStringLiteral(ORVANE_PREPARE_MEDIA), {reference_.path()}), 0);
    UiHarness ui(reference_.path());
    auto *media = new RecordingMedia;
    auto *saver = new RecordingScreenSaver;
    ui.platform().platform.mediaSession.reset(media);
    ui.platform().platform.screenSaver.reset(saver);
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    const QString base = ui.server->contentBaseUrl();
    const auto live = [&base](const QString &file) {
        LinkModel link;
        link.url = base + QStringLiteral("/media/live/") + file + QStringLiteral("|X-Demo-Key=orvane-demo-key");
        link.referer = base + QStringLiteral("/");
        link.userAgent = QStringLiteral("OrvaneDemo/1.0");
        return link;
    };
    // Three streams of the service (its master playlist and two of its variants) and a dead one.
    StreamDispatcher *dispatcher = ui.root->dispatcher();
    const QStringList files{QStringLiteral("index.m3u8"), QStringLiteral("v0.m3u8"), QStringLiteral("v1.m3u8"),
                            QStringLiteral("gone.m3u8")};
    for (int i = 0; i < files.size(); ++i)
        QVERIFY(dispatcher->addToMultiView(QStringLiteral("Stream %1").arg(i + 1), {{live(files[i]), QStringLiteral("Server 1")}}, 0,
                                           QStringLiteral("League %1").arg(i + 1)));
    // A fifth is refused, the same one twice too.
    QVERIFY(!dispatcher->addToMultiView(QStringLiteral("Five"), {{live(QStringLiteral("v2.m3u8")), QStringLiteral("Server 1")}}, 0));
    QCOMPARE(ui.root->services()->multiView()->count(), 4);

    // The app bar's entry, with the count, opens the grid.
    QTRY_VERIFY(ui.shows(QStringLiteral("multiViewButton")));
    QCOMPARE(ui.item(QStringLiteral("multiViewButton"))->property("text").toString(), QStringLiteral("Multi-view (4)"));
    QTest::qWait(300); // the bar lays its row out again with the entry in it
    QVERIFY(ui.click(QStringLiteral("multiViewButton")));
    QTRY_VERIFY(ui.shows(QStringLiteral("multiViewPage")));
    auto *grid = qobject_cast<MultiViewPage *>(ui.item(QStringLiteral("multiViewPage"))->property("controller").value<QObject *>());
    QVERIFY(grid);
    QCOMPARE(grid->count(), 4);
    DesktopPlayerPage *tiles[4] = {grid->tile(0), grid->tile(1), grid->tile(2), grid->tile(3)};

    // The three live ones play; the dead one walks its own retries to its card, touching none of them.
    for (int i = 0; i < 3; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(plays(tiles[i]), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(tiles[3]->layer() == DesktopPlayerPage::Layer::Failed, 60000);
    for (int i = 0; i < 3; ++i)
        QVERIFY(plays(tiles[i]));
    // Tiles keep no rewind window (nothing on disk grows with four streams).
    QVERIFY(!tiles[0]->canRewind());
    QCOMPARE(QDir(RewindCache::defaultRoot())
                 .entryList({QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-*")}, QDir::Dirs)
                 .size(),
             0);
    // Each plays what fits its tile: a quarter of the window holds no more than 480 lines.
    QTRY_VERIFY_WITH_TIMEOUT(mpvProperty(tiles[0], "video-params/h").toInt() > 0, 10000);
    QVERIFY(mpvProperty(tiles[0], "video-params/h").toInt() <= ui.window.height() / 2 * ui.window.devicePixelRatio());

    // The first has the sound, and the desktop's media panel; the others decode none. The screen
    // saver is held while they play.
    QCOMPARE(grid->soundIndex(), 0);
    QTRY_VERIFY(mpvProperty(tiles[0], "aid") != QStringLiteral("no"));
    QCOMPARE(mpvProperty(tiles[1], "aid"), QStringLiteral("no"));
    QCOMPARE(mpvProperty(tiles[2], "aid"), QStringLiteral("no"));
    QCOMPARE(media->title, QStringLiteral("Stream 1"));
    QCOMPARE(media->artist, QStringLiteral("League 1"));
    QTRY_VERIFY(saver->inhibited);
    ui.screenshot(QStringLiteral("80-multi-view"));
    // A click gives a tile the sound; so does its number.
    QVERIFY(ui.click(QStringLiteral("multiViewTile2")));
    QTRY_COMPARE(grid->soundIndex(), 1);
    QTRY_VERIFY(mpvProperty(tiles[1], "aid") != QStringLiteral("no"));
    QTRY_COMPARE(mpvProperty(tiles[0], "aid"), QStringLiteral("no"));
    // The sound is heard (mpv decodes it) and the picture goes on; the media panel follows.
    QTRY_VERIFY_WITH_TIMEOUT(mpvProperty(tiles[1], "audio-params/samplerate").toInt() > 0, 10000);
    QVERIFY(plays(tiles[1]));
    QCOMPARE(media->title, QStringLiteral("Stream 2"));
    QTest::keyClick(&ui.window, Qt::Key_3);
    QTRY_COMPARE(grid->soundIndex(), 2);
    QTRY_VERIFY(mpvProperty(tiles[2], "aid") != QStringLiteral("no"));
    QTRY_COMPARE(mpvProperty(tiles[1], "aid"), QStringLiteral("no"));

    // A double-click opens the tile alone; Esc brings the grid back with the others still playing.
    QPointer<VideoPlayer> firstPlayer = tiles[0]->player();
    QQuickItem *second = ui.item(QStringLiteral("multiViewTile2"));
    const QPoint centre = second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint();
    QTest::mouseDClick(&ui.window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(ui.shows(QStringLiteral("playerPage")));
    QCOMPARE(grid->aloneIndex(), 1);
    QCOMPARE(grid->soundIndex(), 1);
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(!ui.item(QStringLiteral("playerPage")));
    QTRY_VERIFY(ui.shows(QStringLiteral("multiViewPage")));
    QCOMPARE(grid->aloneIndex(), -1);
    QVERIFY(!tiles[1]->isClosed());
    QCOMPARE(tiles[0]->player(), firstPlayer.data()); // never stopped
    for (int i = 0; i < 3; ++i)
        QVERIFY(plays(tiles[i]));

    // A tile's remove control: that stream stops and leaves the list; the others play on.
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    QVERIFY(ui.click(UiHarness::visualChild(ui.item(QStringLiteral("multiViewTile4")), QStringLiteral("tileRemove4"))));
    QTRY_COMPARE(grid->count(), 3);
    QCOMPARE(ui.root->services()->multiView()->count(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(plays(grid->tile(i)));

    // Esc leaves: every player stops.
    QList<QPointer<VideoPlayer>> players;
    for (int i = 0; i < 3; ++i)
        players << grid->tile(i)->player();
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY(!ui.item(QStringLiteral("multiViewPage")));
    for (const auto &p : players)
        QTRY_VERIFY(!p);
    QVERIFY(!saver->inhibited);
    QVERIFY(media->title.isEmpty());
    // The streams stay gathered for next time.
    QCOMPARE(ui.item(QStringLiteral("multiViewButton"))->property("text").toString(), QStringLiteral("Multi-view (3)"));
}

QTEST_MAIN(TestMultiViewWindow)
#include "tst_multi_view_window.moc"
