// Resident memory after every kind of screen has been opened and closed once, run by bench/home in a
// real window under Xvfb against an in-process reference service (with its demo media):
//   - on the home screen once it has settled (signed in);
//   - after the list sections (live, highlights, channels) and the account settings;
//   - after a match's detail screen and each of its stream links in turn (the built-in player, the
//     embedded web page, the YouTube page, a dead link's error card), each closed with Esc, then the
//     detail screen closed;
//   - after the premium contact dialog;
// each read on the home screen, 5 s after the last screen closed.
// Usage: bench_tour DATA_DIR MEDIA_DIR

#include "platform/render_path.h"
#include "app/app_entry.h"
#include "app/orvane_desktop_app.h"
#include "core/navigator.h"
#include "core/dialog_service.h"
#include "core/session_controller.h"
#include "features/home/desktop_home_page.h"
#include "features/match/desktop_match_detail_page.h"
#include "fakes.h"
#include "platform/qt_platform.h"
#include "reference_server.h"
#include "bench_support.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <algorithm>
#include <functional>

using namespace orvane;
using bench::visualChild;
using bench::waitFor;

namespace {

QQuickItem *findItem(QQuickView &window, const QString &name)
{
    QQuickItem *root = window.rootObject();
    return root ? visualChild(root, name) : nullptr;
}

bool shows(QQuickView &window, const QString &name)
{
    QQuickItem *item = findItem(window, name);
    return item && item->isVisible();
}

void click(QQuickView &window, QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(&window, centre);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
}

double residentMiB() { return double(bench::residentKiB()) / 1024.0; }

// The largest shares of the resident memory by what is mapped (a library, the heap, anonymous).
void printLargestMappings()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QString, qint64> byName;
    QString current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's first line starts with its address range (lower-case hex); its fields with a
        // capitalised name.
        const char first = line.at(0);
        if ((first >= '0' && first <= '9') || (first >= 'a' && first <= 'f')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            current = parts.size() >= 6 ? QString::fromLocal8Bit(parts.mid(5).join(' ')).section(QLatin1Char('/'), -1)
                                        : QStringLiteral("[anonymous]");
            continue;
        }
        if (line.startsWith("Rss:"))
            byName[current] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    QList<std::pair<qint64, QString>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(10, sorted.size()); ++i)
        std::printf("    %6.1f MiB  %s\n", sorted[i].first / 1024.0, qPrintable(sorted[i].second));
}

void report(const char *step)
{
    QTest::qWait(5000);
    std::printf("resident after %s: %.0f MiB\n", step, residentMiB());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    platform::tuneProcessHeap(); // as the app does
    platform::cacheLocalTimeZone();
    // Drawn as the app would draw on this machine (ORVANE_RENDERER chooses, as for the app).
    const platform::RenderChoice drawing = platform::chooseRenderPath(0, nullptr);
    platform::prepareRenderPath(drawing);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    platform::confirmRenderPath(drawing);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_tour DATA_DIR MEDIA_DIR\n");
        return 2;
    }
    reference::ServerOptions options;
    options.dataDir = QString::fromLocal8Bit(argv[1]);
    options.mediaDir = QString::fromLocal8Bit(argv[2]);
    options.adminToken = "bench-admin";
    options.accountPort = 47880;
    options.contentPort = 47881;
    options.configOverrides = {{QStringLiteral("app_message"), QJsonValue::Null}};
    reference::ReferenceServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "reference service: %s\n", qPrintable(error));
        return 1;
    }

    QQuickView window;
    window.resize(1280, 800);
    window.show();
    test::TestPlatform platform(&window);
    auto root =
        startApp(platform.platform, window, OrvaneEndpoints{server.accountBaseUrl(), server.contentBaseUrl()}, server.contentBaseUrl());
    if (!waitFor([&] { return root->home() && shows(window, QStringLiteral("homePage")); }, 20000)) {
        std::fprintf(stderr, "the home screen did not show\n");
        return 1;
    }
    bool signedIn = false;
    QCoro::connect(root->session()->login(QStringLiteral("demo"), QStringLiteral("demo1234")), &window, [&](bool ok) { signedIn = ok; });
    if (!waitFor([&] { return signedIn; }, 20000)) {
        std::fprintf(stderr, "could not sign in\n");
        return 1;
    }
    waitFor([&] { return !root->updateVersion().isEmpty(); }, 5000);
    root->dismissUpdate();
    DesktopHomePage *home = root->home();
    report("the home screen settled, signed in");

    // The live list's match with a stream of each kind (built-in, web page, YouTube, a dead one).
    MatchModel match;
    for (const char *section : {"live", "highlight", "channels", "account"}) {
        home->setSection(QString::fromLatin1(section));
        waitFor([&] { return !home->loading(); }, 10000);
        for (const MatchModel &m : home->matches())
            if (m.id == QStringLiteral("m-live-1"))
                match = m;
        QTest::qWait(1500);
    }
    home->setSection(QStringLiteral("home"));
    report("the list sections and the settings");
    if (!match.id) {
        std::fprintf(stderr, "the live list had no match with streams of each kind\n");
        return 1;
    }
    auto *page = new DesktopMatchDetailPage(match, root->services(), root->dispatcher(), root.get());
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    bool detailClosed = false;
    auto open = [](OrvaneDesktopApp *app, DesktopMatchDetailPage *page, bool *closed) -> QCoro::Task<> {
        co_await app->navigator()->push(Screen::matchDetail,
                                        {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                         {QStringLiteral("navigator"), QVariant::fromValue(app->navigator())}});
        *closed = true;
    };
    QCoro::connect(open(root.get(), page, &detailClosed), page, [] {});
    if (!waitFor([&] { return shows(window, QStringLiteral("streamGrid")); }, 10000)) {
        std::fprintf(stderr, "the match screen did not show its links\n");
        return 1;
    }
    QTest::qWait(800);
    const QStringList screens{QStringLiteral("playerPage"), QStringLiteral("embedPage"), QStringLiteral("youtubePage")};
    QStringList opened;
    for (int i = 0; i < page->streams().size(); ++i) {
        QQuickItem *tile = findItem(window, QStringLiteral("streamTile%1").arg(i));
        if (!tile)
            continue;
        click(window, tile);
        QString shown;
        waitFor(
            [&] {
                for (const QString &s : screens)
                    if (shows(window, s))
                        shown = s;
                return !shown.isEmpty();
            },
            10000);
        if (shown.isEmpty()) {
            QTest::keyClick(&window, Qt::Key_Escape);
            QTest::qWait(800);
            continue; // a dialog (another app, say) or nothing: not a screen of its own
        }
        opened << shown;
        QTest::qWait(4000);
        QTest::keyClick(&window, Qt::Key_Escape);
        waitFor([&] { return !shows(window, shown); }, 10000);
        QTest::qWait(2000);
        std::printf("  resident after link %d (%s) closed: %.0f MiB\n", i, qPrintable(shown), residentMiB());
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    waitFor([&] { return detailClosed; }, 10000);
    std::printf("screens opened from the match: %s\n", qPrintable(opened.join(QStringLiteral(", "))));
    report("the match screen and its streams");

    QCoro::connect(root->dialogs()->open(Screen::premiumContact, {{QStringLiteral("contacts"), home->property("contactLinks")}}), &window,
                   [](const QVariant &) {});
    QTest::qWait(1500);
    QTest::keyClick(&window, Qt::Key_Escape);
    report("the premium contact dialog");
    std::printf("  largest shares now:\n");
    printLargestMappings();

    window.setSource(QUrl());
    root.reset();
    return 0;
}
