#pragma once

#include "constants/orvane_endpoints.h"
#include "platform/platform.h"

#include <memory>

class QQuickView;

namespace orvane {

class OrvaneDesktopApp;

// The app's entry routine, run once by the host after it has made the application object, the hidden
// main window and the platform facilities. Returns the application's exit code.
int runApp(platform::Platform &platform, QQuickView &window);

// Everything the entry routine does before it runs the event loop: logging, the video backend, the
// window (prepared asynchronously), then the app root. Tests drive the app through this, with their
// own platform facilities and servers.
std::unique_ptr<OrvaneDesktopApp> startApp(platform::Platform &platform, QQuickView &window, OrvaneEndpoints endpoints, QString updateHost);

// The protocol white list given to the video backend for both of its protocol options.
inline constexpr const char *videoProtocolWhitelist =
    "file,ftp,rtmp,http,https,tls,rtp,tcp,udp,crypto,httpproxy,data,concatf,concat,subfile";

} // namespace orvane
