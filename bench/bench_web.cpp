// Whole-process web page benchmark, run by bench/web:
//   bench_web load URL        open the embed screen on URL, exit at its load stop (prints the time from
//                             opening the screen to load stop, in ms)
//   bench_web cycles URL N    open the screen, wait for its load stop, close it; N times, printing the
//                             proportional memory (PSS, KiB) of the app and all its web engine
//                             processes before the first open and after each open and each close

#include "platform/render_path.h"
#include "core/navigator.h"
#include "features/web/desktop_embed_page.h"
#include "platform/qt_platform.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

#include "bench_support.h"

using namespace orvane;

namespace {

long pssKb(qint64 pid) { return bench::procFieldKiB(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:"); }

// The app and every process below it (the web engine's renderer, GPU and utility processes).
long treePssKb()
{
    const qint64 self = QCoreApplication::applicationPid();
    QMap<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(pid, fields[1].toLongLong());
    }
    long total = 0;
    for (auto it = parentOf.begin(); it != parentOf.end(); ++it) {
        for (qint64 p = it.key(); p > 1; p = parentOf.value(p, 0)) {
            if (p == self) {
                total += pssKb(it.key());
                break;
            }
        }
    }
    return total;
}

struct EmbedScreen
{
    std::unique_ptr<DesktopEmbedPage> controller;
    std::unique_ptr<QQuickItem> item;
};

EmbedScreen open(QQmlEngine *engine, QQuickItem *root, Navigator *navigator, const QString &url)
{
    EmbedScreen s;
    LinkModel link;
    link.url = url;
    s.controller = std::make_unique<DesktopEmbedPage>(link, nullptr, QStringLiteral("bench"), nullptr);
    QJSEngine::setObjectOwnership(s.controller.get(), QJSEngine::CppOwnership);
    QQmlComponent component(engine, ScreenCatalog().url(orvane::Screen::embed));
    QObject *object = component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(s.controller.get())},
                                                             {QStringLiteral("navigator"), QVariant::fromValue(navigator)}});
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(2);
    }
    s.item.reset(qobject_cast<QQuickItem *>(object));
    s.item->setParentItem(root);
    s.item->setSize(root->size());
    return s;
}

QCoro::Task<> waitLoaded(DesktopEmbedPage *page)
{
    while (!page->pageLoaded())
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

QCoro::Task<int> run(QQuickView *view, QStringList args)
{
    const QString mode = args.value(1);
    const QString url = args.value(2);
    Navigator navigator;
    QQuickItem *root = view->rootObject();
    if (mode == QLatin1StringView("load")) {
        QElapsedTimer clock;
        clock.start();
        EmbedScreen s = open(view->engine(), root, &navigator, url);
        co_await waitLoaded(s.controller.get());
        std::printf("%lld\n", clock.elapsed());
        co_return 0;
    }
    if (mode == QLatin1StringView("cycles")) {
        const int n = args.value(3, QStringLiteral("20")).toInt();
        co_await QCoro::sleepFor(std::chrono::seconds(1));
        std::printf("before %ld\n", treePssKb());
        for (int i = 1; i <= n; ++i) {
            EmbedScreen s = open(view->engine(), root, &navigator, url);
            co_await waitLoaded(s.controller.get());
            co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
            const long open = treePssKb();
            s.item.reset();
            s.controller.reset();
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            // What the app's screen stack does once a screen has gone.
            view->engine()->collectGarbage();
            orvane::platform::trimProcessHeap();
            co_await QCoro::sleepFor(std::chrono::milliseconds(1000));
            std::printf("cycle %d open %ld closed %ld app %ld\n", i, open, treePssKb(), pssKb(QCoreApplication::applicationPid()));
            std::fflush(stdout);
        }
        co_return 0;
    }
    std::fprintf(stderr, "usage: bench_web load URL | cycles URL N\n");
    co_return 2;
}

} // namespace

extern void qml_register_types_Orvane();

int main(int argc, char **argv)
{
    // As the host does.
    orvane::platform::tuneProcessHeap();
    // Drawn as the app would draw on this machine (ORVANE_RENDERER chooses, as for the app).
    const orvane::platform::RenderChoice drawing = orvane::platform::chooseRenderPath(0, nullptr);
    orvane::platform::prepareRenderPath(drawing);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    orvane::platform::confirmRenderPath(drawing);
    qml_register_types_Orvane();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent root(view.engine());
    root.setData("import QtQuick\nRectangle { color: \"black\" }", QUrl());
    view.setContent(QUrl(), &root, root.create());
    view.resize(1280, 800);
    view.show();
    int code = 0;
    QCoro::connect(run(&view, app.arguments()), &app, [&code](int result) {
        code = result;
        QCoreApplication::quit();
    });
    app.exec();
    return code;
}
