// The embed and YouTube screens in a real QtWebEngine inside the app window under Xvfb, against
// pages served from 127.0.0.1 that behave like hostile stream sites, and against a local stand-in for
// YouTube's IFrame Player API (YouTube's origins are settings; here they point at the test server).

#include "features/web/desktop_embed_page.h"
#include "features/web/desktop_youtube_page.h"
#include "features/web/web_view.h"
#include "ui_harness.h"

#include "await.h"
#include "test_http_server.h"
#include "test_media.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QJSEngine>
#include <QProcess>
#include <QSet>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

using namespace orvane;
using namespace orvane::test;

namespace {

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(ORVANE_TEST_FIXTURES "/web/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves the test pages; every other path answers a plain page so that a request that should never
// be made is visible in the record.
class PageServer
{
public:
    explicit PageServer(QString clip) : clip_(std::move(clip))
    {
        QVERIFY(server.start());
        other = QStringLiteral("http://localhost:%1").arg(server.port());
        server.setHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    QString url(const QString &path) const { return server.baseUrl() + path; }
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const auto &r : server.requests())
            if (r.path == path)
                found << r;
        return found;
    }
    int count(const QString &path) const { return int(requestsTo(path).size()); }
    QStringList pathsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const auto &r : server.requests())
            if (r.path.startsWith(prefix))
                found << r.path;
        return found;
    }

    TestHttpServer server;
    QString other;

private:
    CannedReply answer(const RecordedRequest &r)
    {
        if (r.path == QLatin1StringView("/hostile.html")) {
            QByteArray page = fixture(QStringLiteral("hostile.html"));
            page.replace("{{OTHER}}", other.toUtf8());
            page.replace("{{LONG}}", QByteArray(395, 'x') + " skip ad");
            return {200, page, "text/html", false, 0, {}};
        }
        if (r.path == QLatin1StringView("/schemes.html"))
            return {200,
                    "<!doctype html><body style='margin:0;background:#000'>"
                    "<a id='custom' href='orvanetest://launch' style='display:block;width:300px;height:150px;background:#fff'>open</a>"
                    "<iframe id='f' src='/quiet.html' width='200' height='100'></iframe></body>",
                    "text/html",
                    false,
                    0,
                    {}};
        if (r.path == QLatin1StringView("/dir")) {
            CannedReply moved{301, {}, "text/html", false, 0, {}};
            moved.headers = {{"Location", "/dir/"}};
            return moved;
        }
        if (r.path == QLatin1StringView("/quiet.html"))
            return {200, fixture(QStringLiteral("quiet.html")), "text/html", false, 0, {}};
        if (r.path == QLatin1StringView("/iframe_api"))
            return {200, fixture(QStringLiteral("iframe_api.js")), "application/javascript", false, 0, {}};
        if (r.path.startsWith(QLatin1StringView("/embed/")))
            return {200, fixture(QStringLiteral("yt_embed.html")), "text/html", false, 0, {}};
        if (r.path == QLatin1StringView("/clip.webm")) {
            QFile f(clip_);
            return {200, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), "video/webm", false, 0, {}};
        }
        return {200, "<!doctype html><p>elsewhere</p>", "text/html", false, 0, {}};
    }
    QString clip_;
};

// Counts what the web engine hands to the desktop for a scheme it does not know.
class SchemeHandler : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    Q_INVOKABLE void handle(const QUrl &) { ++calls; }
};

// Runs a script in the open page and gives its result.
QVariant evaluate(UiHarness &ui, const QString &objectName, const QString &script)
{
    QQuickItem *view = ui.item(objectName);
    if (!view)
        return {};
    auto *bridge = view->property("bridge").value<WebViewBridge *>();
    if (!bridge)
        return {};
    return await(bridge->evaluate(script)).value;
}

} // namespace

class TestWebPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void embedPageRefusesHostileBehaviour();
    void embedPageKeepsItsAddress();
    void embedPageAcceptsTheEnginesSpelling();
    void embedPageStaysOnTheWeb();
    void customScriptVerification();
    void leavingStopsThePage();
    void snippetAndErrorCard();
    void youtubeUnderTheAppsControls();
    void referenceServicePage();

private:
    DesktopEmbedPage *openEmbed(UiHarness &ui, const LinkModel &link, bool *closed);
    QTemporaryDir media_;
    std::vector<std::unique_ptr<QObject>> keep_;
};

void TestWebPages::initTestCase()
{
    const int rc = makeMedia(u"-f lavfi -i testsrc2=size=320x180:rate=25 -t 4 -c:v libvpx -deadline realtime -b:v 300k",
                             media_.filePath(QStringLiteral("clip.webm")));
    QCOMPARE(rc, 0);
}

DesktopEmbedPage *TestWebPages::openEmbed(UiHarness &ui, const LinkModel &link, bool *closed)
{
    auto *page = new DesktopEmbedPage(link, ui.root->services(), QStringLiteral("  Riverside FC vs Northgate Town  "),
                                      ui.platform().platform.windowManager.get());
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    keep_.emplace_back(page);
    auto task = [](UiHarness *ui, DesktopEmbedPage *page, bool *closed) -> QCoro::Task<> {
        co_await ui->root->navigator()->push(Screen::embed,
                                             {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                              {QStringLiteral("navigator"), QVariant::fromValue(ui->root->navigator())}});
        *closed = true;
    };
    QCoro::connect(task(&ui, page, closed), page, [] {});
    return page;
}

void TestWebPages::embedPageRefusesHostileBehaviour()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    LinkModel link;
    link.url = QStringLiteral("  ") + pages.url(QStringLiteral("/hostile.html")) + QStringLiteral("  ");
    link.referer = pages.url(QStringLiteral("/listing?match=42"));
    link.userAgent = QStringLiteral("OrvaneTest/2.0 (embed)");
    bool closed = false;
    DesktopEmbedPage *page = openEmbed(ui, link, &closed);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("embedPage")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(page->pageLoaded() && !page->loading(), 20000);

    // The Referer and the user agent reached the server for real.
    const auto first = pages.requestsTo(QStringLiteral("/hostile.html")).first();
    QCOMPARE(first.header("Referer"), pages.url(QStringLiteral("/listing?match=42")).toUtf8());
    QCOMPARE(first.header("User-Agent"), QByteArray("OrvaneTest/2.0 (embed)"));
    QCOMPARE(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.referrer")).toString(),
             pages.url(QStringLiteral("/listing?match=42")));

    // The corner ad went with its box; the same text beside the video stayed, as did the long box.
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.getElementById('corner') === null")).toBool(), 10000);
    QVERIFY(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.getElementById('keep') !== null")).toBool());
    QVERIFY(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.getElementById('long') !== null")).toBool());
    // The page background is black.
    QCOMPARE(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
             QStringLiteral("rgb(0, 0, 0)"));
    // window.open opened nothing; a target=_blank link opens no window either.
    QVERIFY(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("window.openResult === null")).toBool());
    evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.getElementById('blank').click(); true"));
    QTRY_VERIFY_WITH_TIMEOUT(pages.count(QStringLiteral("/hostile.html")) >= 2, 10000); // put back on its page
    QTest::qWait(500);
    QCOMPARE(pages.count(QStringLiteral("/popup")), 0);
    QCOMPARE(pages.count(QStringLiteral("/other.html")), 0);
    ui.screenshot(QStringLiteral("20-embed-hostile"));
    QVERIFY2(ui.unnamedControls().isEmpty(), qPrintable(ui.unnamedControls().join(QStringLiteral("; "))));

    // Every reload sends the Referer again.
    for (const auto &r : pages.requestsTo(QStringLiteral("/hostile.html")))
        QCOMPARE(r.header("Referer"), pages.url(QStringLiteral("/listing?match=42")).toUtf8());

    QVERIFY(page->controlsVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!page->controlsVisible(), 6000);
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Leaving waits for the page's stop script (at most 2 s), then the screen's exit transition.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
}

void TestWebPages::embedPageKeepsItsAddress()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    // The page tries to send the whole window to another host every 300 ms.
    LinkModel link;
    link.url = pages.url(QStringLiteral("/hostile.html?redirect=1"));
    bool closed = false;
    DesktopEmbedPage *page = openEmbed(ui, link, &closed);
    QTRY_VERIFY_WITH_TIMEOUT(pages.count(QStringLiteral("/hostile.html")) >= 2, 20000);
    const int atStart = pages.count(QStringLiteral("/hostile.html"));
    QTest::qWait(5000);
    const int reloads = pages.count(QStringLiteral("/hostile.html")) - atStart;
    // Put back at most once per 2 seconds, and the other host never asked.
    QVERIFY2(reloads >= 2 && reloads <= 3, qPrintable(QString::number(reloads)));
    QCOMPARE(pages.count(QStringLiteral("/ad")), 0);
    QVERIFY(!page->hasError());
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Leaving waits for the page's stop script (at most 2 s), then the screen's exit transition.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
}

// The web engine writes an address its own way (an empty path as "/", no default port) and a server
// may add a slash: the page still loads, with its Referer, instead of being put back for ever.
void TestWebPages::embedPageAcceptsTheEnginesSpelling()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    struct Form
    {
        QString url;
        TestHttpServer *server;
        QString path;
    };
    QList<Form> forms{{QStringLiteral("http://127.0.0.1:%1?page=1").arg(pages.server.port()), &pages.server, QStringLiteral("/")},
                      {pages.url(QStringLiteral("/dir")), &pages.server, QStringLiteral("/dir/")}};
    // The default port is written out only where this run may listen on it (as root).
    TestHttpServer defaultPort;
    defaultPort.answer({200, "<!doctype html><p>on port 80</p>", "text/html", false, 0, {}});
    if (defaultPort.start({}, {}, 80))
        forms << Form{QStringLiteral("http://127.0.0.1:80/plain.html"), &defaultPort, QStringLiteral("/plain.html")};
    else
        qWarning("port 80 is taken or not allowed here: the default-port form is left to the rule's table");

    for (const Form &form : forms) {
        LinkModel link;
        link.url = form.url;
        link.referer = pages.url(QStringLiteral("/listing?match=7"));
        bool closed = false;
        DesktopEmbedPage *page = openEmbed(ui, link, &closed);
        QTRY_VERIFY2_WITH_TIMEOUT(page->pageLoaded() && !page->loading(), qPrintable(form.url), 20000);
        QVERIFY(!page->hasError());
        QVERIFY(!ui.shows(QStringLiteral("embedSpinner")));
        if (form.server == &pages.server && form.path == QLatin1StringView("/")) {
            // No zoom: Ctrl+wheel over the page leaves it at its size.
            const int width = evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("window.innerWidth")).toInt();
            QQuickItem *view = ui.item(QStringLiteral("embedWebView"));
            const QPointF centre = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
            for (int i = 0; i < 3; ++i) {
                QWheelEvent wheel(centre, ui.window.mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                                  Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(&ui.window, &wheel);
            }
            QTest::qWait(500);
            QCOMPARE(view->property("zoomFactor").toReal(), 1.0);
            QCOMPARE(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("window.innerWidth")).toInt(), width);
        }
        QTest::qWait(2500); // no recovery loop: the page stays loaded
        const auto requests = [&] {
            QList<RecordedRequest> found;
            for (const auto &r : form.server->requests())
                if (r.path == form.path)
                    found << r;
            return found;
        }();
        QVERIFY2(requests.size() == 1, qPrintable(form.url + QStringLiteral(": ") + QString::number(requests.size())));
        QCOMPARE(requests.first().header("Referer"), pages.url(QStringLiteral("/listing?match=7")).toUtf8());
        QVERIFY(page->pageLoaded());
        QTest::keyClick(&ui.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
    }
}

// A link to a scheme the engine does not know, clicked by the viewer or followed by a frame, reaches
// no program of the desktop, and frames cannot leave the web.
void TestWebPages::embedPageStaysOnTheWeb()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    SchemeHandler handler;
    QDesktopServices::setUrlHandler(QStringLiteral("orvanetest"), &handler, "handle");
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    LinkModel link;
    link.url = pages.url(QStringLiteral("/schemes.html"));
    bool closed = false;
    DesktopEmbedPage *page = openEmbed(ui, link, &closed);
    QTRY_VERIFY_WITH_TIMEOUT(page->pageLoaded() && !page->loading(), 20000);
    QTRY_VERIFY(!ui.item(QStringLiteral("screenStack"))->property("busy").toBool());
    // The engine is told to hand no unknown scheme to the desktop, even after a click.
    QQuickItem *view = ui.item(QStringLiteral("embedWebView"));
    QObject *settings = view->property("settings").value<QObject *>();
    QVERIFY(settings);
    QCOMPARE(settings->property("unknownUrlSchemePolicy").toInt(), 1); // DisallowUnknownUrlSchemes
    evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.getElementById('custom').click(); true"));
    evaluate(ui, QStringLiteral("embedWebView"),
             QStringLiteral("document.getElementById('f').contentWindow.location.href = 'orvanetest://frame'; true"));
    evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("document.getElementById('f').src = 'file:///etc/hostname'; true"));
    QTest::qWait(1500);
    QCOMPARE(handler.calls, 0);
    // The frame is still a web page, and the page kept its address.
    QVERIFY(evaluate(ui, QStringLiteral("embedWebView"), QStringLiteral("location.pathname")).toString()
            == QStringLiteral("/schemes.html"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("orvanetest"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
}

void TestWebPages::customScriptVerification()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    // A script that marks the page runs once; one that never does is tried six times.
    const QString marks = QStringLiteral("(function(){navigator.sendBeacon('/beacon/marks');var "
                                         "m=document.createElement('meta');m.id='_injected';document.head.appendChild(m);})();");
    const QString silent = QStringLiteral("(function(){navigator.sendBeacon('/beacon/silent');})();");
    for (const auto &[script, beacon, times] :
         {std::tuple{marks, QStringLiteral("/beacon/marks"), 1}, std::tuple{silent, QStringLiteral("/beacon/silent"), 6}}) {
        LinkModel link;
        link.url = pages.url(QStringLiteral("/quiet.html"));
        link.customScript = script;
        bool closed = false;
        openEmbed(ui, link, &closed);
        if (times == 1) {
            QTRY_COMPARE_WITH_TIMEOUT(pages.count(beacon), 1, 20000);
            QTest::qWait(2500);
        } else {
            // 6 attempts: 900 ms each plus waits of 500, 750, 1000, 1250 and 1500 ms.
            QTRY_COMPARE_WITH_TIMEOUT(pages.count(beacon), 6, 30000);
            QTest::qWait(2000);
        }
        QCOMPARE(pages.count(beacon), times);
        QTest::keyClick(&ui.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
    }
}

void TestWebPages::leavingStopsThePage()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    LinkModel link;
    link.url = pages.url(QStringLiteral("/quiet.html"));
    bool closed = false;
    DesktopEmbedPage *page = openEmbed(ui, link, &closed);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(QStringLiteral("/beacon/playing")), 1, 20000);
    QCOMPARE(pages.count(QStringLiteral("/beacon/paused")), 0);
    // The picture is really there: the clip's colour bars at the top left of the page.
    // Usually within a few hundred milliseconds; now and then under Xvfb the web engine's software
    // compositor shows no new frame for 15-40 s (a stall whose cause is not known; the page itself
    // plays, as its beacon says), hence the limit.
    QTRY_VERIFY_WITH_TIMEOUT(ui.window.grabWindow().pixelColor(160, 130).lightness() > 40, 90000);
    ui.screenshot(QStringLiteral("21-embed-playing"));
    // Back: the video is paused and unloaded before the screen closes.
    QQuickItem *back = ui.item(QStringLiteral("embedBackButton"));
    QVERIFY(back);
    // The controls hide by themselves and come back when the pointer moves over the page.
    QTRY_VERIFY_WITH_TIMEOUT(!page->controlsVisible(), 6000);
    QTest::mouseMove(&ui.window, QPoint(ui.window.width() / 2, ui.window.height() / 2));
    QTRY_VERIFY(page->controlsVisible());
    QTest::mouseMove(&ui.window, back->mapToScene(QPointF(22, 22)).toPoint());
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, back->mapToScene(QPointF(22, 22)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(QStringLiteral("/beacon/paused")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(QStringLiteral("/beacon/unloaded")), 1, 10000);
    QCOMPARE(pages.requestsTo(QStringLiteral("/beacon/unloaded")).first().query, QStringLiteral("src=false"));
}

void TestWebPages::snippetAndErrorCard()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    // A snippet loads as a document of its own with the frame inside.
    LinkModel snippet;
    snippet.url = QStringLiteral("<iframe src=\"%1\" width=\"100%\" height=\"100%\" frameborder=\"0\"></iframe>")
                      .arg(pages.url(QStringLiteral("/quiet.html#autoplay")));
    bool closed = false;
    DesktopEmbedPage *page = openEmbed(ui, snippet, &closed);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(QStringLiteral("/beacon/playing")), 1, 20000);
    QCOMPARE(page->initialHost(), QStringLiteral("127.0.0.1"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Leaving waits for the page's stop script (at most 2 s), then the screen's exit transition.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);

    // A refused connection shows the error card; Retry tries again.
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/page.html").arg(gone.serverPort());
    gone.close();
    LinkModel dead;
    dead.url = deadUrl;
    closed = false;
    page = openEmbed(ui, dead, &closed);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("embedErrorCard")), 20000);
    QVERIFY(!page->errorMessage().isEmpty());
    QVERIFY(!ui.shows(QStringLiteral("embedOverlay")));
    QVERIFY(!ui.shows(QStringLiteral("embedSpinner")));
    ui.screenshot(QStringLiteral("22-embed-error"));
    QVERIFY2(ui.unnamedControls().isEmpty(), qPrintable(ui.unnamedControls().join(QStringLiteral("; "))));
    page->retry();
    QVERIFY(!ui.shows(QStringLiteral("embedErrorCard")));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("embedErrorCard")), 20000);
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Leaving waits for the page's stop script (at most 2 s), then the screen's exit transition.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
}

void TestWebPages::youtubeUnderTheAppsControls()
{
    PageServer pages(media_.filePath(QStringLiteral("clip.webm")));
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    // The views share one profile: an embed page's own agent before YouTube must not reach YouTube,
    // nor YouTube's (the engine's) the next embed page.
    LinkModel before;
    before.url = pages.url(QStringLiteral("/quiet.html"));
    before.userAgent = QStringLiteral("OrvaneTest/embed-agent");
    bool beforeClosed = false;
    DesktopEmbedPage *embed = openEmbed(ui, before, &beforeClosed);
    QTRY_VERIFY_WITH_TIMEOUT(embed->pageLoaded() && !embed->loading(), 20000);
    QCOMPARE(pages.requestsTo(QStringLiteral("/quiet.html")).last().header("User-Agent"), QByteArray("OrvaneTest/embed-agent"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(beforeClosed, 15000);

    const YoutubeOrigins origins{pages.server.baseUrl(), pages.other};
    auto *page = new DesktopYouTubePage(QStringLiteral("M7lc1UVf-VE"), QStringLiteral("Match highlights"),
                                        ui.platform().platform.windowManager.get(), origins);
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    keep_.emplace_back(page);
    bool closed = false;
    auto task = [](UiHarness *ui, DesktopYouTubePage *page, bool *closed) -> QCoro::Task<> {
        co_await ui->root->navigator()->push(Screen::youtube,
                                             {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                              {QStringLiteral("navigator"), QVariant::fromValue(ui->root->navigator())}});
        *closed = true;
    };
    QCoro::connect(task(&ui, page, &closed), page, [] {});

    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("youtubePage")), 5000);
    QVERIFY(ui.shows(QStringLiteral("youtubeCover")));
    QTRY_VERIFY_WITH_TIMEOUT(page->ready() && page->playing(), 20000);
    QVERIFY(!ui.shows(QStringLiteral("youtubeCover")));
    QCOMPARE(page->duration(), 212500);
    // The player frame came from the privacy-enhanced origin, with a referrer. (The stand-in API
    // reports ready without waiting for its frame, which a busy machine may not have asked for yet.)
    QTRY_VERIFY_WITH_TIMEOUT(!pages.requestsTo(QStringLiteral("/embed/M7lc1UVf-VE")).isEmpty(), 10000);
    const auto embeds = pages.requestsTo(QStringLiteral("/embed/M7lc1UVf-VE"));
    QVERIFY(embeds.last().header("Host").startsWith("localhost"));
    QVERIFY(!embeds.last().header("Referer").isEmpty());
    const QByteArray youtubeAgent = embeds.last().header("User-Agent");
    QVERIFY2(youtubeAgent.startsWith("Mozilla/5.0") && !youtubeAgent.contains("OrvaneTest"), youtubeAgent.constData());
    QTRY_VERIFY_WITH_TIMEOUT(page->position() > 0, 5000);
    ui.screenshot(QStringLiteral("23-youtube-controls"));
    QVERIFY2(ui.unnamedControls().isEmpty(), qPrintable(ui.unnamedControls().join(QStringLiteral("; "))));

    // Space pauses (the command reaches the player, which reports back).
    QTest::keyClick(&ui.window, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(QStringLiteral("/__yt/pause")), 1, 5000);
    QTRY_VERIFY(!page->playing());
    QTest::qWait(1200);
    const qint64 at = page->position() / 1000;
    // Three quick skips become one seek.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&ui.window, Qt::Key_Right);
    QCOMPARE(page->seekLabel(), QStringLiteral("+30s"));
    QVERIFY(ui.shows(QStringLiteral("seekIndicator")));
    ui.screenshot(QStringLiteral("24-youtube-seek"));
    QTRY_COMPARE_WITH_TIMEOUT(pages.pathsStartingWith(QStringLiteral("/__yt/seekTo/")).size(), 1, 3000);
    QCOMPARE(pages.pathsStartingWith(QStringLiteral("/__yt/seekTo/")).first(), QStringLiteral("/__yt/seekTo/%1").arg(at + 30));
    QTest::qWait(700);
    QCOMPARE(pages.pathsStartingWith(QStringLiteral("/__yt/seekTo/")).size(), 1);

    // Play again; a click on the picture hides the controls and hovering does not bring them back.
    QTest::keyClick(&ui.window, Qt::Key_K);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(QStringLiteral("/__yt/play")), 1, 5000);
    const QPoint middle(ui.window.width() / 2, ui.window.height() / 2);
    QTest::mouseMove(&ui.window, middle);
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, middle);
    QVERIFY(!page->controlsVisible());
    QTest::mouseMove(&ui.window, middle + QPoint(30, 10));
    QTest::qWait(100);
    QVERIFY(!page->controlsVisible());
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, middle + QPoint(30, 10));
    QVERIFY(page->controlsVisible());

    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Leaving waits for the page's stop script (at most 2 s), then the screen's exit transition.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);

    // An embed link without an agent of its own sends the embed screen's default one.
    LinkModel after;
    after.url = pages.url(QStringLiteral("/quiet.html?after=1"));
    bool afterClosed = false;
    embed = openEmbed(ui, after, &afterClosed);
    QTRY_VERIFY_WITH_TIMEOUT(embed->pageLoaded() && !embed->loading(), 20000);
    QCOMPARE(pages.requestsTo(QStringLiteral("/quiet.html")).last().header("User-Agent"), DesktopEmbedPage::defaultUserAgent.toUtf8());
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(afterClosed, 15000);
}

// How many colours a picture shows, sampled on a grid: a page not drawn is one or two.
static int distinctColours(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 8)
        for (int x = 0; x < picture.width(); x += 8)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

void TestWebPages::referenceServicePage()
{
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);

    // The reference service's own embed link: a cluttered page with a fake captcha, a corner ad,
    // pop-ups on every click and a move to another host after load; the service's configuration
    // adds ad-blocking scripts and names the link's custom script.
    LinkModel link;
    link.url = ui.server->contentBaseUrl() + QStringLiteral("/embed/hostile.html");
    link.customScript = QStringLiteral("demo_mark_page");
    bool closed = false;
    DesktopEmbedPage *page = openEmbed(ui, link, &closed);
    const QString view = QStringLiteral("embedWebView");
    QTRY_VERIFY_WITH_TIMEOUT(page->pageLoaded(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(ui, view, QStringLiteral("document.getElementById('_injected') !== null")).toBool(), 10000);
    // The overlay remover sweeps on document changes and every 1.5 s.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(ui, view, QStringLiteral("document.getElementById('robot-check') === null")).toBool(), 4000);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(ui, view, QStringLiteral("document.querySelector('.sponsor-corner') === null")).toBool(), 4000);
    QVERIFY(evaluate(ui, view, QStringLiteral("getComputedStyle(document.querySelector('.ad-banner')).display === 'none'")).toBool());
    // The page scripts run in the player frame too.
    QVERIFY(evaluate(ui, view,
                     QStringLiteral("var d = document.querySelector('iframe').contentDocument;"
                                    "Object.getOwnPropertyDescriptor(d.defaultView, 'open').writable === false"
                                    " && getComputedStyle(d.querySelector('.promo-strip')).display === 'none'"))
                .toBool());
    // The page is on screen, drawn by whichever path this machine draws with; on the software path
    // without any graphics driver in the process.
    QQuickItem *shown = ui.item(view);
    QVERIFY(shown);
    const QRect area = shown->mapRectToScene(shown->boundingRect()).toRect();
    QTRY_VERIFY_WITH_TIMEOUT(distinctColours(ui.window.grabWindow().copy(area)) > 8, 10000);
    if (drawing.path == platform::RenderPath::software)
        QVERIFY2(graphicsDriverLibraries().isEmpty(), qPrintable(graphicsDriverLibraries().join(u' ')));
    // Its move to the advertiser's host (2.5 s after load) is refused: the page stays on its stream.
    QTest::qWait(3500);
    QVERIFY(evaluate(ui, view, QStringLiteral("location.pathname")).toString() == QStringLiteral("/embed/hostile.html"));
    QVERIFY(!page->hasError());
    ui.screenshot(QStringLiteral("25-embed-reference-page"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    // Leaving waits for the page's stop script (at most 2 s), then the screen's exit transition.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 15000);
}

int main(int argc, char **argv)
{
    // As the host does.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestWebPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_pages.moc"
