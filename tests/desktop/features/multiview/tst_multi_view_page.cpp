// The multi-view's controller with players a test drives: the sound, the desktop's media panel and
// the screen saver follow the tiles as they are chosen, removed and shown alone; the streams the
// viewer gathered stay in step with the tiles.

#include "core/multi_view_list.h"
#include "features/multiview/multi_view_page.h"
#include "scripted_player.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {

class TilePlayer final : public ScriptedPlayerBase
{
public:
    bool audio = true;
    bool beside = false;
    int height = 0;
    QCoro::Task<> initialize() override
    {
        change([](VideoValue &x) { x.initialized = true; });
        co_return;
    }
    void setAudioEnabled(bool on) override { audio = on; }
    void setBesideOthers(bool on) override { beside = on; }
    void setPreferredHeight(int h) override { height = h; }
};

class TileFactory final : public VideoPlayerFactory
{
public:
    QList<TilePlayer *> made;
    std::unique_ptr<VideoPlayer> create(const QString &, const HeaderMap &) override
    {
        auto p = std::make_unique<TilePlayer>();
        made << p.get();
        return p;
    }
};

class RecordingMedia final : public platform::MediaSession
{
public:
    QString title;
    void claim(const Track &track) override { title = track.title; }
    void publish(const State &) override { }
    void release() override { title.clear(); }
};

class RecordingScreenSaver final : public platform::ScreenSaverInhibitor
{
public:
    bool inhibited = false;
    void setInhibited(bool on, const QString &) override { inhibited = on; }
};

MultiViewStream streamOf(int n)
{
    LinkModel link;
    link.url = QStringLiteral("https://cdn.example/%1/index.m3u8").arg(n);
    return MultiViewStream{QStringLiteral("Match %1").arg(n), {{link, QStringLiteral("Server 1")}}, 0, QStringLiteral("League")};
}

TilePlayer *playerOf(DesktopPlayerPage *tile) { return tile ? static_cast<TilePlayer *>(tile->player()) : nullptr; }

} // namespace

class TestMultiViewPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void soundFollowsTheTiles();
};

void TestMultiViewPage::soundFollowsTheTiles()
{
    MultiViewList list;
    for (int n = 1; n <= 4; ++n)
        QVERIFY(list.add(streamOf(n)));
    TileFactory players;
    platform::Platform platform;
    auto *media = new RecordingMedia;
    auto *saver = new RecordingScreenSaver;
    platform.mediaSession.reset(media);
    platform.screenSaver.reset(saver);
    MultiViewPage grid(&list, &players, &platform);
    grid.start();
    QCOMPARE(grid.count(), 4);
    QTRY_COMPARE(players.made.size(), 4);
    for (int i = 0; i < 4; ++i)
        QTRY_VERIFY(playerOf(grid.tile(i)) && playerOf(grid.tile(i))->value().playing);
    // The first has the sound and the media panel; every tile decodes beside the others.
    QCOMPARE(grid.soundIndex(), 0);
    QCOMPARE(media->title, QStringLiteral("Match 1"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(playerOf(grid.tile(i))->audio, i == 0);
        QVERIFY(playerOf(grid.tile(i))->beside);
    }
    QTRY_VERIFY_WITH_TIMEOUT(saver->inhibited, 3000);
    // Each plays what its picture fits.
    grid.setTileSize(958, 539);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(playerOf(grid.tile(i))->height, 539);

    // Keys give a tile the sound; a number past the tiles is not the grid's.
    QVERIFY(grid.handleKey(Qt::Key_4));
    QCOMPARE(grid.soundIndex(), 3);
    QVERIFY(!playerOf(grid.tile(0))->audio);
    QVERIFY(playerOf(grid.tile(3))->audio);
    QCOMPARE(media->title, QStringLiteral("Match 4"));

    // A tile in the middle goes: the one with the sound keeps it under its new number, and the
    // gathered streams lose the same one.
    grid.remove(1);
    QCOMPARE(grid.count(), 3);
    QCOMPARE(grid.soundIndex(), 2);
    QCOMPARE(grid.tile(2)->title(), QStringLiteral("Match 4"));
    QCOMPARE(list.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list.streams()[i].title, grid.tile(i)->title());
    QVERIFY(!grid.handleKey(Qt::Key_4));
    QCOMPARE(grid.soundIndex(), 2);

    // The tile with the sound goes: the first takes it, with the media panel.
    grid.remove(2);
    QCOMPARE(grid.soundIndex(), 0);
    QVERIFY(playerOf(grid.tile(0))->audio);
    QCOMPARE(media->title, QStringLiteral("Match 1"));

    // Shown alone, a tile has the sound and fits the full window; the grid's tiles cannot go meanwhile.
    QSignalSpy alone(&grid, &MultiViewPage::openAloneRequested);
    grid.openAlone(1, 1080);
    QCOMPARE(alone.size(), 1);
    QCOMPARE(grid.aloneIndex(), 1);
    QCOMPARE(grid.soundIndex(), 1);
    QCOMPARE(playerOf(grid.tile(1))->height, 1080);
    grid.remove(0);
    QCOMPARE(grid.count(), 2);
    // Paused there, it plays again back in the grid, which has no pause of its own.
    grid.tile(1)->togglePlay();
    QVERIFY(!playerOf(grid.tile(1))->value().playing);
    grid.aloneClosed();
    QCOMPARE(grid.aloneIndex(), -1);
    QCOMPARE(playerOf(grid.tile(1))->height, 539);
    QVERIFY(playerOf(grid.tile(1))->value().playing);

    // Leaving stops every player; the streams stay gathered.
    QSignalSpy closed(&grid, &MultiViewPage::closed);
    grid.close();
    QCOMPARE(closed.size(), 1);
    QVERIFY(grid.tile(0)->isClosed() && grid.tile(1)->isClosed());
    QVERIFY(!grid.tile(0)->player() && !grid.tile(1)->player());
    QVERIFY(!saver->inhibited);
    QVERIFY(media->title.isEmpty());
    QCOMPARE(list.count(), 2);
}

QTEST_GUILESS_MAIN(TestMultiViewPage)
#include "tst_multi_view_page.moc"
