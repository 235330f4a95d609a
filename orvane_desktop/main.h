#pragma once

#include "platform/platform.h"

class QQuickView;

namespace orvane {

// The app's entry routine, run once by the host after it has made the application object, the hidden
// main window and the platform facilities. Returns the application's exit code.
int main(platform::Platform &platform, QQuickView &window);

// The protocol white list given to the video backend for both of its protocol options.
inline constexpr const char *videoProtocolWhitelist =
    "file,ftp,rtmp,http,https,tls,rtp,tcp,udp,crypto,httpproxy,data,concatf,concat,subfile";

} // namespace orvane
