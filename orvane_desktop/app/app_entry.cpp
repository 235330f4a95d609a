#include "app/app_entry.h"

#include "app/app_theme.h"
#include "app/desktop_window.h"
#include "app/image_cache.h"
#include "app/orvane_desktop_app.h"
#include "app/screen_catalog.h"
#include "constants/orvane_endpoints.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QTimer>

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

    // 7: the app root.
    window->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(root)}});
    window->setSource(ScreenCatalog::appRoot());
    root->start();
}

// With ORVANE_STARTUP_TRACE set, writes the wall-clock times of the first frame that shows the app's
// root (the boot splash) and of the first frame after the session gate settled, with the resident
// memory then, for the start-up benchmark (bench/startup). With the value "exit" it then quits.
void traceStartUp(QQuickView *window, OrvaneDesktopApp *root)
{
    const QByteArray mode = qgetenv("ORVANE_STARTUP_TRACE");
    if (mode.isEmpty())
        return;
    auto firstFrame = std::make_shared<bool>(false);
    auto gateSettled = std::make_shared<bool>(false); // the session told its observers it left booting
    auto traced = std::make_shared<bool>(false);
    QObject::connect(root, &OrvaneDesktopApp::phaseChanged, root, [root, gateSettled] {
        if (SessionController *session = root->session()) {
            QObject::connect(session, &SessionController::changed, root, [session, gateSettled] {
                if (session->state() != SessionController::State::booting)
                    *gateSettled = true;
            });
        }
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, root, [window, firstFrame, gateSettled, traced, mode] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!*firstFrame && window->rootObject()) {
            *firstFrame = true;
            std::fprintf(stderr, "orvane-startup first-frame %lld\n", static_cast<long long>(now));
        }
        if (*gateSettled && !*traced) {
            *traced = true;
            long long rssKb = 0;
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:"))
                        rssKb = line.mid(6).trimmed().split(' ').first().toLongLong();
            }
            std::fprintf(stderr, "orvane-startup settled %lld rss-kb %lld\n", static_cast<long long>(now), rssKb);
            if (mode == "exit")
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    });
}

} // namespace

std::unique_ptr<OrvaneDesktopApp> startApp(platform::Platform &platform, QQuickView &window, OrvaneEndpoints endpoints,
                                           QString updateHost)
{
    // 2: the root logger shows warnings and above; QT_LOGGING_RULES can still open categories up.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    // 3: the built-in player's engine, with exactly its two protocol white lists.
    const QString whitelist = QString::fromLatin1(videoProtocolWhitelist);
    platform.video->registerPlayer({{QStringLiteral("avio.protocol_whitelist"), whitelist},
                                    {QStringLiteral("avformat.protocol_whitelist"), whitelist}});

    // The app speaks English (United States) only; dates and numbers follow it whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Text is drawn by the platform's font rasterizer (hinted glyphs): crisp at the app's small sizes,
    // and far cheaper to draw than distance-field text when a long grid scrolls under software GL.
    // Nothing in the app scales or rotates text, where distance fields would look better.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

    QFont font(AppTheme::dark().fontFamily);
    font.setFamilies(AppTheme::dark().fontFamilies);
    QGuiApplication::setFont(font);
    // The icons are glyphs of the icon font the app carries, so that they draw whatever fonts the
    // system has (without it, each icon would show as its name).
    static const int iconFont = QFontDatabase::addApplicationFont(QStringLiteral(":/Orvane/assets/fonts/MaterialIcons-Regular.ttf"));
    if (iconFont < 0)
        qWarning("The app's icon font could not be loaded; icons fall back to the system's fonts");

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
