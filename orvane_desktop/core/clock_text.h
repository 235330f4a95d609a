#pragma once

#include <QString>

namespace orvane {

// A playback time as the players show it: "mm:ss", or "h:mm:ss" from an hour on; negative is zero.
QString clockText(qint64 ms);
// How far behind the live edge the picture is, as the live badge shows it: "−M:SS", or "−H:MM:SS"
// from an hour on (with the minus sign, U+2212); negative is zero.
QString behindLiveText(qint64 ms);

} // namespace orvane
