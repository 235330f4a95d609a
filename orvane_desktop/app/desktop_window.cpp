/*
 * Works out the main window's first size and place from the displays, then applies them to the
 * window. The options carry the size and limits from desktopWindowOptions to prepareWindow, which
 * asks centeredPosition for the place just before it sets it. Missing display data falls back to
 * fixed values, so each step still has something to apply.
 */
#include "app/desktop_window.h"

#include <QRectF>
#include <QTimer>

#include <algorithm>

namespace orvane {

WindowOptions desktopWindowOptions(platform::ScreenInfo &screens)
{
    QSize size(1180, 680);
    if (const std::optional<platform::DisplayInfo> primary = screens.primaryDisplay()) {
        // The full size stands in when the visible area is unknown. An area with a zero or
        // negative side leaves 1180 × 680 in place.
        const QSizeF area = primary->visibleSize.value_or(primary->size);
        if (area.isValid() && !area.isEmpty()) {
            const int w = int(area.width());
            const int h = int(area.height());
            // Leaves a margin of 88 by 96, then clamps. A visible area of 1366 × 728 gives 1278 ×
            // 632, 1920 × 1040 gives 1280 × 800, and 1024 × 600 gives 960 × 560, the same as the
            // minimum size below.
            size = QSize(std::min(1280, std::max(960, w - 88)), std::min(800, std::max(560, h - 96)));
        }
    }
    return WindowOptions{size, true, QSize(960, 560), QStringLiteral("Orvane"), platform::TitleBarStyle::normal};
}

QPoint centeredPosition(const QSize &windowSize, platform::ScreenInfo &screens)
{
    const QPointF cursor = screens.cursorPosition();
    std::optional<platform::DisplayInfo> target;
    for (const platform::DisplayInfo &d : screens.allDisplays()) {
        const QRectF rect(d.visiblePosition.value_or(QPointF(0, 0)), d.size);
        // Edges count as inside, so a pointer on an edge shared by two rectangles picks the
        // display listed first.
        if (rect.contains(cursor)) {
            target = d;
            break;
        }
    }
    if (!target)
        target = screens.primaryDisplay();
    if (!target)
        return QPoint(0, 0);
    const QPointF origin = target->visiblePosition.value_or(QPointF(0, 0));
    const QSizeF area = target->visibleSize.value_or(target->size);
    // With origin (0, 0), an area of 1920 × 1040 and a 1280 × 800 window this gives (320, 120). A
    // window larger than the area starts left of or above the origin.
    return QPoint(int(origin.x() + area.width() / 2 - windowSize.width() / 2.0),
                  int(origin.y() + area.height() / 2 - windowSize.height() / 2.0));
}

QCoro::Task<> prepareWindow(platform::WindowManager &window, platform::ScreenInfo &screens, WindowOptions options)
{
    window.waitUntilReadyToShow();
    window.setTitleBarStyle(options.titleBarStyle, true);
    // These states are left before the geometry is set, since size and position are meant for a
    // normal window.
    if (window.isFullScreen())
        window.setFullScreen(false);
    if (window.isMaximized())
        window.unmaximize();
    if (window.isMinimized())
        window.restore();
    window.setSize(options.size);
    // Centring uses the size asked for above, not one read back from the window.
    if (options.center)
        window.setPosition(centeredPosition(options.size, screens));
    window.setMinimumSize(options.minimumSize);
    window.setTitle(options.title);
    // Showing and focusing goes on by itself; the caller does not wait for it.
    QTimer::singleShot(0, &window, [w = &window] {
        w->show();
        w->focus();
    });
    co_return;
}

} // namespace orvane
