// The home screen with 2,000 matches in a tab, run by bench/home in a real window under Xvfb against an
// in-process reference service on fixed ports (so logo addresses stay the same from run to run):
//   - frame times over a scripted scroll from the top of the list to its end;
//   - how many times the team logos were fetched from the service in this run (the disk cache is
//     kept under $HOME between runs, so a second run should fetch none);
//   - tab switches: the time from the new list reaching the screen's controller to the next frame
//     shown, and whether that frame already held the new grid;
//   - the longest the GUI thread is held while a tab's list arrives, while the shown tab's list
//     arrives again, and with nothing arriving (the floor set by the frames themselves).
// Usage: bench_home DATA_DIR [scroll px per second = 5000]

#include "platform/render_path.h"
#include "app/orvane_desktop_app.h"
#include "features/home/desktop_home_page.h"
#include "fakes.h"
#include "app/app_entry.h"
#include "platform/qt_platform.h"
#include "reference_server.h"
#include "bench_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdio>

using namespace orvane;
using bench::waitFor;

namespace {

constexpr int matchCount = 2000;
constexpr int teamCount = 60;

QByteArray matchList(const QString &tab)
{
    QJsonArray matches;
    const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    for (int i = 0; i < matchCount; ++i) {
        const int home = (i * 7) % teamCount;
        const int away = (i * 7 + 3) % teamCount;
        matches.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("%1-%2").arg(tab).arg(i)},
            {QStringLiteral("league_name"), QStringLiteral("Bench League %1").arg(i % 12)},
            {QStringLiteral("home_team"), QStringLiteral("%1 Home %2").arg(tab).arg(home)},
            {QStringLiteral("away_team"), QStringLiteral("%1 Away %2").arg(tab).arg(away)},
            {QStringLiteral("home_logo"), QStringLiteral("team/t%1.svg").arg(home)},
            {QStringLiteral("away_logo"), QStringLiteral("team/t%1.svg").arg(away)},
            {QStringLiteral("live_now"), i % 5 == 0},
            {QStringLiteral("is_highlight"), false},
            {QStringLiteral("time"), base.addSecs(i * 600).toString(Qt::ISODate)},
            {QStringLiteral("score"), i % 3 == 0 ? QStringLiteral("%1 - %2").arg(i % 4).arg(i % 3) : QString()},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("status"), true},
                                     {QStringLiteral("message"), QStringLiteral("Matches")},
                                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("matches"), matches}}}})
        .toJson(QJsonDocument::Compact);
}

// Starts something and runs the event loop for `ms`: the longest the GUI thread went without getting
// to a 1 ms timer, in ms (a frame is 16 ms).
double longestStall(const std::function<void()> &start, int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    ticker.start();
    last = clock.nsecsElapsed();
    start();
    loop.exec();
    return double(longest) / 1e6;
}

QQuickItem *findItem(QQuickView &window, const QString &name)
{
    QQuickItem *root = window.rootObject();
    return root ? root->findChild<QQuickItem *>(name) : nullptr;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    platform::tuneProcessHeap(); // as the app does
    platform::cacheLocalTimeZone();
    // Drawn as the app would draw on this machine (ORVANE_RENDERER chooses, as for the app).
    const platform::RenderChoice drawing = platform::chooseRenderPath(0, nullptr);
    platform::prepareRenderPath(drawing);
    QGuiApplication app(argc, argv);
    platform::confirmRenderPath(drawing);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_home DATA_DIR [scroll px per second]\n");
        return 2;
    }
    const double velocity = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 5000;

    reference::ServerOptions options;
    options.accountPort = 47870;
    options.contentPort = 47871;
    options.dataDir = QString::fromLocal8Bit(argv[1]);
    options.adminToken = "bench-admin";
    const QString content = QStringLiteral("http://127.0.0.1:47871");
    options.configOverrides = {
        {QStringLiteral("app_message"), QJsonValue::Null},
        {QStringLiteral("live_tabs"),
         QJsonArray{
             QJsonObject{{QStringLiteral("name"), QStringLiteral("First")}, {QStringLiteral("url"), content + QStringLiteral("/bench/a")}},
             QJsonObject{{QStringLiteral("name"), QStringLiteral("Second")},
                         {QStringLiteral("url"), content + QStringLiteral("/bench/b")}}}},
    };
    reference::ReferenceServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "reference service: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString &tab : {QStringLiteral("a"), QStringLiteral("b")}) {
        reference::FaultRule list;
        list.status = 200;
        list.body = matchList(tab.toUpper());
        server.contentServer().setFault(QStringLiteral("/bench/") + tab, list);
    }

    QQuickView window;
    window.resize(1280, 800);
    test::TestPlatform platform(&window);
    auto root =
        startApp(platform.platform, window, OrvaneEndpoints{server.accountBaseUrl(), server.contentBaseUrl()}, server.contentBaseUrl());
    if (!waitFor([&] { return root->home() && findItem(window, QStringLiteral("homePage")); }, 20000)) {
        std::fprintf(stderr, "the home screen did not show\n");
        return 1;
    }
    DesktopHomePage *home = root->home();
    home->setSection(HomeSection::Live);
    QQuickItem *grid = nullptr;
    if (!waitFor(
            [&] {
                grid = findItem(window, QStringLiteral("matchGrid"));
                return !home->loading() && grid && grid->isVisible() && grid->property("count").toInt() == matchCount;
            },
            20000)) {
        std::fprintf(stderr, "the match list did not show\n");
        return 1;
    }
    QTest::qWait(1500); // the first rows' logos

    // Scroll from the top to the end, noting when each frame is shown.
    // frameSwapped comes from the render thread when the scene graph renders on its own thread.
    std::mutex swapsLock;
    std::vector<qint64> swaps;
    QElapsedTimer clock;
    clock.start();
    const auto swapped = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            const std::lock_guard lock(swapsLock);
            swaps.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    QPropertyAnimation scroll(grid, "contentY");
    scroll.setStartValue(0.0);
    scroll.setEndValue(end);
    scroll.setDuration(int(end / velocity * 1000));
    scroll.start();
    waitFor([&] { return scroll.state() == QAbstractAnimation::Stopped; }, 600000);
    QObject::disconnect(swapped);
    const std::lock_guard lock(swapsLock);
    std::vector<double> intervals;
    for (size_t i = 1; i < swaps.size(); ++i)
        intervals.push_back(double(swaps[i] - swaps[i - 1]) / 1e6);
    const auto slow = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 25.0; });
    std::printf("scroll: %.0f px at %.0f px/s, %zu frames, frame interval ms median %.1f p95 %.1f p99 %.1f max %.1f, "
                "over 25 ms: %lld (%.1f %%)\n",
                end, velocity, swaps.size(), percentile(intervals, 0.5), percentile(intervals, 0.95), percentile(intervals, 0.99),
                intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()), static_cast<long long>(slow),
                intervals.empty() ? 0.0 : 100.0 * double(slow) / double(intervals.size()));

    // Scroll back to the top: the logos seen on the way down are not fetched again.
    grid->setProperty("contentY", 0.0);
    QTest::qWait(2000);
    int logoRequests = 0;
    int logoPaths = 0;
    const auto &counts = server.contentServer().requestCounts();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.key().startsWith(QLatin1StringView("/images/team/"))) {
            logoRequests += it.value();
            ++logoPaths;
        }
    std::printf("logos: %d requests to the service for %d addresses (of %d teams) this run\n", logoRequests, logoPaths, teamCount);

    // Tab switches: from the new list reaching the controller to the next frame the window prepares,
    // and whether that frame already held the new grid.
    std::vector<double> toFrame;
    int framesHoldingTheList = 0;
    for (int i = 0; i < 10; ++i) {
        const int tab = (i + 1) % 2;
        std::atomic<qint64> arrived = -1;
        std::atomic<qint64> shown = -1;
        std::atomic<bool> held = false;
        bool loadStarted = false;
        const auto changed = QObject::connect(home, &DesktopHomePage::changed, &window, [&] {
            loadStarted = loadStarted || home->loading();
            if (loadStarted && !home->loading() && home->selectedTab() == tab && arrived < 0)
                arrived = clock.nsecsElapsed();
        });
        // beforeSynchronizing: the items are laid out for the coming frame and this thread is blocked
        // while the scene graph copies them, so they can be read from the render thread.
        const auto frame = QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [&] {
                if (arrived >= 0 && shown < 0) {
                    shown = clock.nsecsElapsed();
                    const QLatin1StringView prefix = tab == 0 ? QLatin1StringView("A ") : QLatin1StringView("B ");
                    // The first card's home team name, as drawn. Delegates are found through the item tree
                    // (the view does not make them QObject children).
                    bool found = false;
                    std::function<void(QQuickItem *, bool)> visit = [&](QQuickItem *item, bool inCard) {
                        if (!item->isVisible())
                            return;
                        inCard = inCard || item->objectName() == QLatin1StringView("matchCard0");
                        if (inCard && item->inherits("QQuickText") && item->property("text").toString().startsWith(prefix))
                            found = true;
                        for (QQuickItem *child : item->childItems())
                            visit(child, inCard);
                    };
                    visit(grid, false);
                    held = found && grid->isVisible();
                }
            },
            Qt::DirectConnection);
        if (i == 0) // the list scrolled down first: another tab's list shows from its top
            grid->setProperty("contentY", 20000.0);
        home->chooseTab(tab);
        waitFor([&] { return shown >= 0; }, 20000);
        if (i == 0 && grid->property("contentY").toDouble() > grid->property("originY").toDouble() + 1) {
            std::fprintf(stderr, "another tab's list did not show from its top\n");
            return 1;
        }
        QObject::disconnect(changed);
        QObject::disconnect(frame);
        toFrame.push_back(double(shown.load() - arrived.load()) / 1e6);
        framesHoldingTheList += held;
        QTest::qWait(300);
    }
    std::printf("tab switch: list at the controller to the next frame prepared, ms median %.1f max %.1f; that frame held the new list %d "
                "of %zu times\n",
                percentile(toFrame, 0.5), *std::max_element(toFrame.begin(), toFrame.end()), framesHoldingTheList, toFrame.size());

    // The floor: the longest the GUI thread is held with nothing arriving, over the same time. With
    // something animating (the notice strip) it waits for the render thread at each frame.
    std::vector<double> idleStalls;
    for (int i = 0; i < 5; ++i)
        idleStalls.push_back(longestStall([] {}, 1500));
    std::printf("idle: longest GUI-thread stall over 1.5 s with nothing arriving, ms median %.1f max %.1f\n", percentile(idleStalls, 0.5),
                *std::max_element(idleStalls.begin(), idleStalls.end()));

    // A 2,000-match list arriving (a tab chosen, its answer decoded, read, and shown): the longest
    // time the GUI thread is held, over the whole arrival.
    std::vector<double> stalls;
    for (int i = 0; i < 10; ++i) {
        const int tab = (i + 1) % 2;
        stalls.push_back(longestStall([&] { home->chooseTab(tab); }, 1500));
        if (home->loading() || home->selectedTab() != tab || grid->property("count").toInt() != matchCount) {
            std::fprintf(stderr, "the list did not arrive within 1.5 s\n");
            return 1;
        }
    }
    std::printf("list arrival: longest GUI-thread stall while a %d-match list arrives, ms median %.1f max %.1f\n", matchCount,
                percentile(stalls, 0.5), *std::max_element(stalls.begin(), stalls.end()));

    // The shown tab loaded again (the same matches): the cards on screen stay, and rows no view has
    // read are not made.
    std::vector<double> reloadStalls;
    for (int i = 0; i < 10; ++i) {
        reloadStalls.push_back(longestStall([&] { home->load(); }, 1500));
        if (home->loading() || grid->property("count").toInt() != matchCount) {
            std::fprintf(stderr, "the list did not arrive again within 1.5 s\n");
            return 1;
        }
    }
    std::printf("list reload: longest GUI-thread stall while the shown %d-match list arrives again, ms median %.1f max %.1f\n", matchCount,
                percentile(reloadStalls, 0.5), *std::max_element(reloadStalls.begin(), reloadStalls.end()));
    window.setSource(QUrl());
    root.reset();
    return 0;
}
