// Orvane_Live: the host executable. It chooses how the app draws (OpenGL or software, see
// platform/render_path.h), makes the application object (QtWebEngine initialised first, as it asks),
// the main window, hidden until the app has
// sized, centred and shown it, and the real platform facilities, then runs the app's entry routine.
// Closing the main window quits. A launch while the app already runs brings the running window
// forward and ends.

#include "app/app_entry.h"
#include "core/startup_trace.h"
#include "platform/qt_platform.h"
#include "platform/render_path.h"
#include "platform/single_instance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQuickView>
#include <QQuickWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

int main(int argc, char **argv)
{
    orvane::startup::mark("main");
    orvane::platform::tuneProcessHeap();
    orvane::platform::cacheLocalTimeZone();
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    const orvane::platform::RenderChoice drawing = orvane::platform::chooseRenderPath(argc, argv);
    orvane::platform::prepareRenderPath(drawing);
    // Before the application object, as the web engine asks; its QML module (and with it the engine's
    // page machinery) is loaded only with the first web view.
    QtWebEngineQuick::initialize();

    QGuiApplication app(argc, argv);
    orvane::startup::mark("application");
    orvane::platform::confirmRenderPath(drawing);
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVANE_APP_ID));
    // Two apps would share one preference store and one credential entry and race each other.
    orvane::platform::SingleInstance instance(QStringLiteral(ORVANE_APP_ID));
    if (instance.claim() == orvane::platform::SingleInstance::Outcome::forwarded)
        return 0;
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Orvane/assets/images/icon_app.png")));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QQuickView window; // not shown here: the app shows it once it is ready
    orvane::platform::Platform platform = orvane::platform::createQtPlatform(&window, &instance);
    orvane::platform::WindowManager *windowManager = platform.windowManager.get();
    QObject::connect(&instance, &orvane::platform::SingleInstance::activated, windowManager,
                     [windowManager] { windowManager->bringForward(); });
    orvane::startup::mark("platform");
    return orvane::runApp(platform, window);
}
