// Whole-process player benchmark, run by bench/player:
//   bench_player first-frame URL     open the stream in the built-in player's view, exit at its first
//                                    rendered frame
//   bench_player play URL SECONDS    play for that long in the view, print the frames dropped
//                                    ("drops <decoder> <output>", libmpv's frame-drop-count and
//                                    vo-drop-frame-count), then exit (CPU is measured outside)
//   bench_player cycles URL N        open and close the player N times, printing the resident memory
//                                    and the heap in use after each (once the app's reclaim has run)
//   bench_player open-frame URL N    inside one running process, after one warm-up: the time from
//                                    opening the stream to its first picture on screen, N times
//   bench_player rewind URL MINUTES N
//                                    a live stream started MINUTES back in its playlist, read ahead
//                                    into the rewind window faster than real time: the resident memory
//                                    and heap in use at the first picture and once the window holds
//                                    MINUTES ("window-min"), then N seeks back 10 s inside it, each
//                                    "seek <ms to mpv's playback restart> <CPU ms of the process to the
//                                    picture on screen> <ms to the swap that showed it> <ms to the
//                                    view's frame signal>"
//   bench_player tiles URL SECONDS N N streams at once in a grid of the window, as the multi-view
//                                    plays them; prints each tile's variant height and frames dropped
//                                    ("tile <i> height <h> drops <decoder> <output>")
//   bench_player mini URL N          one stream moved to a small second window and back N times (as
//                                    the mini-player does), printing the resident memory and the heap
//                                    in use each time
// Headers come from ORVANE_BENCH_REFERER, ORVANE_BENCH_UA and ORVANE_BENCH_KEY (X-Demo-Key). The
// window is 1280×720 at the screen's corner, or ORVANE_BENCH_WINDOW=WxH. It draws as the app would on
// this machine (ORVANE_RENDERER=software|opengl chooses, as for the app).

#include "features/player/mpv/mpv_player.h"
#include "features/player/mpv/mpv_video_item.h"
#include "app/app_entry.h"
#include "platform/qt_platform.h"
#include "platform/render_path.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include <mpv/client.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_support.h"

using namespace orvane;

namespace {

HeaderMap headers()
{
    HeaderMap h;
    if (qEnvironmentVariableIsSet("ORVANE_BENCH_REFERER"))
        h.set(QStringLiteral("Referer"), qEnvironmentVariable("ORVANE_BENCH_REFERER"));
    if (qEnvironmentVariableIsSet("ORVANE_BENCH_UA"))
        h.set(QStringLiteral("User-Agent"), qEnvironmentVariable("ORVANE_BENCH_UA"));
    if (qEnvironmentVariableIsSet("ORVANE_BENCH_KEY"))
        h.set(QStringLiteral("X-Demo-Key"), qEnvironmentVariable("ORVANE_BENCH_KEY"));
    return h;
}

QList<std::pair<QString, QString>> engine()
{
    const QString list = QString::fromLatin1(videoProtocolWhitelist);
    return {{QStringLiteral("avio.protocol_whitelist"), list}, {QStringLiteral("avformat.protocol_whitelist"), list}};
}

struct Session
{
    std::unique_ptr<MpvPlayer> player;
    MpvVideoItem *item = nullptr;
};

// A view of `player` filling `view`.
MpvVideoItem *showIn(QQuickView *view, MpvPlayer *player)
{
    auto *item = new MpvVideoItem(view->contentItem());
    item->setSize(view->size());
    item->setPlayer(player);
    return item;
}

QCoro::Task<> open(QQuickView *view, Session *s, QString url)
{
    s->player = std::make_unique<MpvPlayer>(url, headers(), engine());
    s->item = showIn(view, s->player.get());
    co_await s->player->initialize();
    s->player->play();
}

// Resolves once `item` has put a picture of the stream on screen (drawn and swapped).
QCoro::Task<> firstPicture(QQuickWindow *window, MpvVideoItem *item, MpvPlayer *player)
{
    for (;;) {
        co_await qCoro(item, &MpvVideoItem::frameReady);
        const VideoValue &v = player->value();
        if (v.initialized && v.size.height() > 0)
            break;
    }
    co_await qCoro(window, &QQuickWindow::frameSwapped);
}

QCoro::Task<> pause(int ms)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

// What the app does 600 ms after a screen or the mini-player window closes: the allocator gives
// back the pages the closed player left free.
QCoro::Task<> reclaim()
{
    co_await pause(600);
    platform::trimProcessHeap();
}

// The resident memory and the part of the heap in use, in KiB: a growth of the first without the
// second is memory the allocator holds, not memory the player keeps.
void printMemory(const char *what, int step)
{
    std::size_t heap = 0;
#if defined(__GLIBC__)
    heap = mallinfo2().uordblks / 1024;
#endif
    std::printf("%s %d rss-kb %ld heap-kb %zu\n", what, step, bench::residentKiB(), heap);
    std::fflush(stdout);
}

// The process's CPU time (every thread), in milliseconds.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void close(Session *s)
{
    delete s->item;
    s->item = nullptr;
    s->player.reset();
}

} // namespace

int main(int argc, char **argv)
{
    platform::tuneProcessHeap(); // as the app does
    const platform::RenderChoice drawing = platform::chooseRenderPath(0, nullptr);
    platform::prepareRenderPath(drawing);
    QGuiApplication app(argc, argv);
    platform::confirmRenderPath(drawing);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    const QString url = args[2];
    QQuickView view;
    QSize size(1280, 720);
    if (const QStringList wh = qEnvironmentVariable("ORVANE_BENCH_WINDOW").split(u'x'); wh.size() == 2)
        size = QSize(wh[0].toInt(), wh[1].toInt());
    view.setFlags(Qt::Window | Qt::FramelessWindowHint);
    view.setGeometry(QRect(QPoint(0, 0), size));
    view.show();
    auto *session = new Session;

    if (mode == QLatin1StringView("first-frame") || mode == QLatin1StringView("play")) {
        const int seconds = args.value(3).toInt();
        QCoro::connect(open(&view, session, url), &app, [] {});
        QObject::connect(&view, &QQuickWindow::sceneGraphError, &app, [] { QCoreApplication::exit(3); });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (!session->item)
                return;
            QObject::connect(session->item, &MpvVideoItem::frameReady, &app, [&] {
                if (mode == QLatin1StringView("first-frame") && session->player && session->player->value().position.count() >= 0
                    && session->player->value().initialized)
                    QCoreApplication::exit(0);
            });
            poll.stop();
        });
        poll.start(1);
        if (mode == QLatin1StringView("play"))
            QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        const int rc = QGuiApplication::exec();
        if (mode == QLatin1StringView("play") && session->player) {
            mpv_handle *mpv = session->player->core()->handle;
            int64_t decoder = -1, output = -1;
            mpv_get_property(mpv, "frame-drop-count", MPV_FORMAT_INT64, &decoder);
            mpv_get_property(mpv, "vo-drop-frame-count", MPV_FORMAT_INT64, &output);
            std::printf("drops %lld %lld\n", static_cast<long long>(decoder), static_cast<long long>(output));
        }
        close(session);
        return rc;
    }

    if (mode == QLatin1StringView("open-frame")) {
        const int n = args.value(3).toInt();
        auto run = [&]() -> QCoro::Task<> {
            for (int i = 0; i <= n; ++i) {
                QElapsedTimer clock;
                clock.start();
                // The player and its view are made as the player screen makes them when it opens.
                session->player = std::make_unique<MpvPlayer>(url, headers(), engine());
                session->item = showIn(&view, session->player.get());
                auto shown = firstPicture(&view, session->item, session->player.get());
                co_await session->player->initialize();
                session->player->play();
                co_await shown;
                if (i > 0) // the first run warms up the process (libraries, shader caches)
                    std::printf("open-frame-ms %lld\n", static_cast<long long>(clock.elapsed()));
                std::fflush(stdout);
                close(session);
                co_await pause(300);
            }
            QCoreApplication::exit(0);
        };
        QCoro::connect(run(), &app, [] {});
        return QGuiApplication::exec();
    }

    if (mode == QLatin1StringView("tiles")) {
        // As the multi-view plays N streams: each its own player in its own tile of the window (one,
        // two side by side, or 2×2), on the tallest variant not above the 16:9 picture the tile holds,
        // the sound decoded for the first alone.
        const int seconds = args.value(3).toInt();
        const int n = std::clamp(args.value(4).toInt(), 1, 4);
        const int columns = n == 1 ? 1 : 2, rows = n <= 2 ? 1 : 2, gap = 4;
        const qreal ratio = view.effectiveDevicePixelRatio();
        const qreal tileW = (size.width() - (columns - 1) * gap) / qreal(columns);
        const qreal tileH = (size.height() - (rows - 1) * gap) / qreal(rows);
        const int fitted = int(std::lround(std::min(tileH, tileW * 9 / 16) * ratio));
        std::vector<std::unique_ptr<MpvPlayer>> players;
        for (int i = 0; i < n; ++i) {
            auto player = std::make_unique<MpvPlayer>(url, headers(), engine());
            player->setPreferredHeight(fitted);
            player->setAudioEnabled(i == 0);
            player->setBesideOthers(true);
            auto *item = new MpvVideoItem(view.contentItem());
            item->setPosition(QPointF((i % columns) * (tileW + gap), (i / columns) * (tileH + gap)));
            // The picture fitted in the tile, as the tile lays it out.
            item->setSize(QSizeF(std::min(tileW, tileH * 16 / 9), std::min(tileH, tileW * 9 / 16)));
            item->setPosition(item->position() + QPointF((tileW - item->width()) / 2, (tileH - item->height()) / 2));
            item->setPlayer(player.get());
            players.push_back(std::move(player));
        }
        auto run = [&]() -> QCoro::Task<> {
            for (auto &p : players) {
                co_await p->initialize();
                p->play();
            }
        };
        QCoro::connect(run(), &app, [] {});
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        const int rc = QGuiApplication::exec();
        for (std::size_t i = 0; i < players.size(); ++i) {
            mpv_handle *mpv = players[i]->core()->handle;
            int64_t decoder = -1, output = -1, height = 0;
            mpv_get_property(mpv, "frame-drop-count", MPV_FORMAT_INT64, &decoder);
            mpv_get_property(mpv, "vo-drop-frame-count", MPV_FORMAT_INT64, &output);
            mpv_get_property(mpv, "video-params/h", MPV_FORMAT_INT64, &height);
            std::printf("tile %zu height %lld drops %lld %lld\n", i + 1, static_cast<long long>(height), static_cast<long long>(decoder),
                        static_cast<long long>(output));
        }
        std::fflush(stdout);
        for (QQuickItem *item : view.contentItem()->childItems())
            delete item;
        players.clear();
        return rc;
    }

    if (mode == QLatin1StringView("mini")) {
        const int n = args.value(3).toInt();
        auto run = [&]() -> QCoro::Task<> {
            co_await open(&view, session, url);
            co_await firstPicture(&view, session->item, session->player.get());
            printMemory("start", 0);
            for (int i = 0; i < n; ++i) {
                // To the small window: the full view's item goes, a new window shows the same player.
                delete session->item;
                session->item = nullptr;
                auto mini = std::make_unique<QQuickView>();
                mini->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                mini->resize(480, 270);
                MpvVideoItem *small = showIn(mini.get(), session->player.get());
                mini->show();
                co_await firstPicture(mini.get(), small, session->player.get());
                co_await pause(500);
                // And back.
                mini.reset();
                session->item = showIn(&view, session->player.get());
                co_await firstPicture(&view, session->item, session->player.get());
                co_await reclaim();
                printMemory("toggle", i + 1);
            }
            close(session);
            QCoreApplication::exit(0);
        };
        QCoro::connect(run(), &app, [] {});
        return QGuiApplication::exec();
    }

    if (mode == QLatin1StringView("rewind")) {
        const int wanted = args.value(3).toInt(); // minutes
        const int seeks = args.value(4).toInt();
        using namespace std::chrono;
        auto run = [&]() -> QCoro::Task<> {
            // Before the player: the upper bound of what the window costs counts the player too.
            printMemory("before", 0);
            session->player = std::make_unique<MpvPlayer>(url, headers(), engine());
            session->player->setLive(true);
            session->player->setLiveStart(wanted * 30 + 3); // 2-second segments
            session->item = showIn(&view, session->player.get());
            auto shown = firstPicture(&view, session->item, session->player.get());
            co_await session->player->initialize();
            session->player->play();
            co_await shown;
            printMemory("start", 0);
            const auto span = [&] {
                const auto &w = session->player->value().window;
                return w ? w->second - w->first : milliseconds(0);
            };
            QElapsedTimer filling;
            filling.start();
            int reported = 0;
            while (span() < std::chrono::minutes(wanted) && filling.elapsed() < 30 * 60 * 1000) {
                co_await pause(1000);
                if (const int m = int(duration_cast<std::chrono::minutes>(span()).count()); m >= reported + 5) {
                    reported = m;
                    printMemory("window-min", m);
                }
            }
            std::printf("filled %lld s of media in %lld s\n", static_cast<long long>(duration_cast<seconds>(span()).count()),
                        static_cast<long long>(filling.elapsed() / 1000));
            co_await reclaim();
            printMemory("window-min", int(duration_cast<std::chrono::minutes>(span()).count()));
            // From the middle of the window, N seeks back 10 s each, every one to its picture.
            MpvPlayer *player = session->player.get();
            // mpv's "playback-restart" event, as the mpv command line's script sees it: a client of
            // the same core of the bench's own, waited on by a thread, takes its time exactly.
            mpv_handle *watch = mpv_create_client(player->core()->handle, "bench-watch");
            std::atomic<qint64> restartedAt{0};
            std::atomic<bool> stop{false};
            std::thread watcher([&] {
                while (!stop) {
                    const mpv_event *e = mpv_wait_event(watch, -1);
                    if (e->event_id == MPV_EVENT_SHUTDOWN)
                        break;
                    if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
                        restartedAt = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
                }
            });
            const auto window = *player->value().window;
            milliseconds target = window.first + (window.second - window.first) / 2;
            for (int i = 0; i <= seeks; ++i) {
                const double cpu = cpuMs();
                QElapsedTimer clock;
                clock.start();
                // The picture is made when mpv's core has restarted playback at the target (its
                // playback-restart event); then the window shows it.
                bool drawn = false;
                qint64 ready = -1, made = -1, lastSwap = -1, onScreen = -1;
                // Drawing in software the window takes the picture, draws and shows it in one step on
                // this thread, and the item's "frame ready" comes after it: the picture was on screen
                // at the swap before. With OpenGL the swap comes after, on the render thread.
                const bool swapBefore = drawing.path == platform::RenderPath::software;
                QMetaObject::Connection swaps = QObject::connect(
                    &view, &QQuickWindow::frameSwapped, &view,
                    [&] {
                        lastSwap = clock.elapsed();
                        if (made >= 0 && onScreen < 0)
                            onScreen = lastSwap;
                    },
                    Qt::DirectConnection);
                restartedAt = 0;
                QMetaObject::Connection frames = QObject::connect(session->item, &MpvVideoItem::frameReady, &view, [&] {
                    if (restartedAt != 0 && !drawn) {
                        drawn = true;
                        made = clock.elapsed();
                        if (swapBefore && lastSwap >= 0)
                            onScreen = lastSwap;
                    }
                });
                const qint64 sent = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
                player->seekTo(target);
                while (restartedAt == 0 && clock.elapsed() < 10000)
                    co_await pause(1);
                if (restartedAt != 0)
                    ready = (restartedAt - sent) / 1000;
                while (!drawn && clock.elapsed() < 10000)
                    co_await pause(1);
                QObject::disconnect(frames);
                while (onScreen < 0 && clock.elapsed() < 10000)
                    co_await pause(1);
                QObject::disconnect(swaps);
                // To the picture made (what mpv's own playback restart stands for), then to the
                // window showing it, and the CPU of the whole.
                if (i > 0) // the first goes to the middle
                    std::printf("seek %lld %.0f %lld %lld\n", static_cast<long long>(ready), cpuMs() - cpu,
                                static_cast<long long>(onScreen), static_cast<long long>(made));
                std::fflush(stdout);
                co_await pause(1000);
                target = player->value().position - seconds(10);
            }
            stop = true;
            mpv_wakeup(watch);
            watcher.join();
            mpv_destroy(watch);
            close(session);
            QCoreApplication::exit(0);
        };
        QCoro::connect(run(), &app, [] {});
        return QGuiApplication::exec();
    }

    if (mode == QLatin1StringView("cycles")) {
        const int n = args.value(3).toInt();
        auto run = [&]() -> QCoro::Task<> {
            for (int i = 0; i < n; ++i) {
                co_await open(&view, session, url);
                QTimer t;
                t.setSingleShot(true);
                t.start(1500);
                co_await t;
                close(session);
                co_await reclaim();
                printMemory("cycle", i + 1);
            }
            QCoreApplication::exit(0);
        };
        QCoro::connect(run(), &app, [] {});
        return QGuiApplication::exec();
    }
    return 2;
}
