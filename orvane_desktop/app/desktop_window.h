#pragma once

#include "platform/platform.h"

#include <QCoroTask>

namespace orvane {

struct WindowOptions
{
    QSize size;
    bool center = true;
    QSize minimumSize;
    QString title;
    platform::TitleBarStyle titleBarStyle = platform::TitleBarStyle::normal;
};

// The main window's options: its size follows the primary display's visible area (1180 × 680 when
// the display cannot be read), at least 960 × 560, titled "Orvane".
WindowOptions desktopWindowOptions(platform::ScreenInfo &screens);

// Where a window of `windowSize` is centred: on the display under the pointer, else the primary one.
QPoint centeredPosition(const QSize &windowSize, platform::ScreenInfo &screens);

// Prepares the window in the fixed order (ready, title bar, out of full screen / maximised /
// minimised, size, centre, minimum size, title), then starts showing and focusing it.
QCoro::Task<> prepareWindow(platform::WindowManager &window, platform::ScreenInfo &screens, WindowOptions options);

} // namespace orvane
