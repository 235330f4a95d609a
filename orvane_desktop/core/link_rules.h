#pragma once

#include <QUrl>

namespace orvane::link_rules {

// Addresses from the service are inert until checked. The desktop is asked to open only web pages,
// mail, phone and text-message addresses, and the messengers support contacts use (Telegram,
// Messenger, Viber, WhatsApp, Skype, LINE, Signal); any other scheme (local files, shares, scripts,
// other programs' own schemes), or none, is refused.
bool isOpenableExternally(const QUrl &url);

// The players open network streams only: http(s) and the streaming protocols (RTMP, RTSP, SRT).
// Local files, devices and the players' own pseudo-protocols (file:, av://, edl://, lavfi …) are
// refused, as is anything without a scheme.
bool isNetworkStream(const QUrl &url);

} // namespace orvane::link_rules
