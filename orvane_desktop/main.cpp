/*
 * Prepares the process-wide settings and the QML engine, then runs the event loop until the app
 * quits. Logging, the video backend, the font and the engine are set up synchronously; a coroutine
 * then prepares the window and loads the root QML into it. The app object lives on the stack of
 * the entry routine and is shared with QML, so the QML has to be gone before that routine returns.
 */
#include "main.h"

#include "app/app_theme.h"
#include "app/desktop_window.h"
#include "app/image_cache.h"
#include "app/orvane_desktop_app.h"
#include "constants/orvane_endpoints.h"

#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>

extern void qml_register_types_Orvane();

namespace orvane {

namespace {

QCoro::Task<> startUp(platform::Platform *platform, QQuickView *window, OrvaneDesktopApp *root)
{
    // 4–6: the window manager, the window's options, then the window itself, in that order.
    auto init = platform->windowManager->ensureInitialized();
    co_await init;
    // Kept in a local, and so in the coroutine frame, because prepareWindow's task may still use
    // it after suspending.
    const WindowOptions options = desktopWindowOptions(*platform->screens);
    auto prepare = prepareWindow(*platform->windowManager, *platform->screens, options);
    co_await prepare;

    // 7: the app root.
    window->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(root)}});
    // Loading creates the root object, so its initial properties have to be set before this.
    window->setSource(QUrl(QStringLiteral("qrc:/Orvane/qml/OrvaneDesktopApp.qml")));
    root->start();
}

} // namespace

int main(platform::Platform &platform, QQuickView &window)
{
    // 2: the root logger shows warnings and above; QT_LOGGING_RULES can still open categories up.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    // 3: the built-in player's engine, with exactly its two protocol white lists.
    const QString whitelist = QString::fromLatin1(videoProtocolWhitelist);
    platform.video->registerPlayer({{QStringLiteral("avio.protocol_whitelist"), whitelist},
                                    {QStringLiteral("avformat.protocol_whitelist"), whitelist}});

    QFont font(AppTheme::dark().fontFamily);
    font.setFamilies(AppTheme::dark().fontFamilies);
    QGuiApplication::setFont(font);

    qml_register_types_Orvane();
    QQmlEngine *engine = window.engine();
    engine->addImportPath(QStringLiteral("qrc:/"));
    // The engine does not own its factory and belongs to a window that outlives this call, hence
    // static storage.
    static CachingNetworkAccessManagerFactory images(CachingNetworkAccessManagerFactory::defaultCacheDir());
    engine->setNetworkAccessManagerFactory(&images);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setColor(AppTheme::dark().background);
    // Qt.quit() in QML just emits this signal; without the connection it would not end the event
    // loop.
    QObject::connect(engine, &QQmlEngine::quit, QGuiApplication::instance(), &QCoreApplication::quit);

    OrvaneDesktopApp root(&platform, OrvaneEndpoints::fromBuildSettings(), build::updateHost());
    // The coroutine runs at once up to its first suspension, and the event loop started below
    // resumes it.
    QCoro::connect(startUp(&platform, &window, &root), &root, [] {});
    const int code = QGuiApplication::exec();
    // Destroys the QML tree while `root`, which it refers to as `app`, still exists.
    window.setSource(QUrl());
    return code;
}

} // namespace orvane
