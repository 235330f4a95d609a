#include "app/app_entry.h"

#include "core/app_theme.h"
#include "app/desktop_window.h"
#include "core/image_cache.h"
#include "app/orvane_desktop_app.h"
#include "core/screen_catalog.h"
#include "core/startup_trace.h"
#include "constants/orvane_endpoints.h"

#include <QFont>
#include <QFontDatabase>

#include <atomic>
#include <cstdio>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>

extern void qml_register_types_Orvane();

namespace orvane {

namespace {

QCoro::Task<> startUp(platform::Platform *platform, QQuickView *window, OrvaneDesktopApp *root)
{
    // 4–6: the window manager, the window's options, then the window itself, in that order.
    auto init = platform->windowManager->ensureInitialized();
    co_await init;
    const WindowOptions options = desktopWindowOptions(*platform->screens);
    auto prepare = prepareWindow(*platform->windowManager, *platform->screens, options);
    co_await prepare;
    startup::mark("window-prepared");

    // 7: the app root.
    window->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(root)}});
    window->setSource(ScreenCatalog::appRoot());
    startup::mark("root-loaded");
    root->start();
}

// Marks the window's steps to the first frame that shows the app's root (the boot splash), the first
// frame after the session gate settled, and the first frame that draws the home screen, the last two
// with the resident memory then (see startup_trace.h). With ORVANE_STARTUP_TRACE=exit the app quits
// after the home screen's first frame, for the benchmark's repeated launches.
void traceStartUp(QQuickView *window, OrvaneDesktopApp *root)
{
    if (!startup::tracing())
        return;
    auto firstFrame = std::make_shared<bool>(false);
    // The session told its observers it left booting; read by the render thread too.
    auto gateLeft = std::make_shared<std::atomic<bool>>(false);
    auto traced = std::make_shared<bool>(false);
    QObject::connect(window, &QWindow::visibleChanged, root, [](bool visible) {
        if (visible)
            startup::mark("window-shown");
    });
    // The render thread's steps to the first frame, marked from that thread.
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, root, [] { startup::mark("scene-graph"); }, Qt::DirectConnection);
    auto rendered = std::make_shared<std::atomic<int>>(0);
    QObject::connect(
        window, &QQuickWindow::beforeRendering, root,
        [rendered] {
            if (rendered->load() == 0)
                startup::mark("render-start");
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, root,
        [rendered] {
            if (rendered->fetch_add(1) == 0)
                startup::mark("render-end");
        },
        Qt::DirectConnection);
    // The first frame whose scene was synchronised after the gate left: the home screen drawn.
    auto homeSynced = std::make_shared<std::atomic<int>>(0);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, root,
        [gateLeft, homeSynced] {
            if (gateLeft->load() && homeSynced->load() == 0)
                homeSynced->store(1);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, root,
        [rendered, homeSynced] {
            if (rendered->load() == 1)
                startup::mark("swapped");
            int synced = 1;
            if (homeSynced->compare_exchange_strong(synced, 2)) {
                startup::markWithMemory("home-frame");
                if (qgetenv("ORVANE_STARTUP_TRACE") == "exit")
                    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    QObject::connect(root, &OrvaneDesktopApp::phaseChanged, root, [root, gateLeft] {
        if (SessionController *session = root->session()) {
            QObject::connect(session, &SessionController::changed, root, [session, gateLeft] {
                if (session->state() != SessionController::State::booting)
                    gateLeft->store(true);
            });
        }
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, root, [window, firstFrame, gateLeft, traced] {
        if (!*firstFrame && window->rootObject()) {
            *firstFrame = true;
            startup::mark("first-frame");
        }
        if (gateLeft->load() && !*traced) {
            *traced = true;
            startup::markWithMemory("settled");
        }
    });
}

} // namespace

std::unique_ptr<OrvaneDesktopApp> startApp(platform::Platform &platform, QQuickView &window, OrvaneEndpoints endpoints, QString updateHost)
{
    // 2: the root logger shows warnings and above; QT_LOGGING_RULES can still open categories up.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    // 3: the built-in player's engine, with exactly its two protocol white lists.
    const QString whitelist = QString::fromLatin1(videoProtocolWhitelist);
    platform.video->registerPlayer(
        {{QStringLiteral("avio.protocol_whitelist"), whitelist}, {QStringLiteral("avformat.protocol_whitelist"), whitelist}});

    // The app speaks English (United States) only; dates and numbers follow it whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Text is drawn by the platform's font rasterizer (hinted glyphs): crisp at the app's small sizes,
    // and far cheaper to draw than distance-field text when a long grid scrolls under software GL.
    // Nothing in the app scales or rotates text, where distance fields would look better.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

    startup::mark("app-entry");
    QFont font(AppTheme::dark().fontFamily);
    font.setFamilies(AppTheme::dark().fontFamilies);
    QGuiApplication::setFont(font);
    // The icons are glyphs of the icon font the app carries, so that they draw whatever fonts the
    // system has (without it, each icon would show as its name).
    static const int iconFont = QFontDatabase::addApplicationFont(QStringLiteral(":/Orvane/assets/fonts/MaterialIcons-Regular.ttf"));
    if (iconFont < 0)
        qWarning("The app's icon font could not be loaded; icons fall back to the system's fonts");

    startup::mark("fonts");
    static const bool registered = (qml_register_types_Orvane(), true);
    Q_UNUSED(registered);
    QQmlEngine *engine = window.engine();
    engine->addImportPath(QStringLiteral("qrc:/"));
    if (!engine->networkAccessManagerFactory()) {
        static CachingNetworkAccessManagerFactory images(CachingNetworkAccessManagerFactory::defaultCacheDir());
        engine->setNetworkAccessManagerFactory(&images);
    }
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setColor(AppTheme::dark().background);
    QObject::connect(engine, &QQmlEngine::quit, QGuiApplication::instance(), &QCoreApplication::quit);

    auto root = std::make_unique<OrvaneDesktopApp>(&platform, std::move(endpoints), std::move(updateHost));
    root->setMainWindow(&window);
    startup::mark("engine");
    traceStartUp(&window, root.get());
    QCoro::connect(startUp(&platform, &window, root.get()), root.get(), [] {});
    return root;
}

int runApp(platform::Platform &platform, QQuickView &window)
{
    std::unique_ptr<OrvaneDesktopApp> root = startApp(platform, window, OrvaneEndpoints::fromBuildSettings(), build::updateHost());
    const int code = QGuiApplication::exec();
    window.setSource(QUrl());
    return code;
}

} // namespace orvane
