#pragma once

#include <QString>

namespace orvane {

// A playback time as the players show it: "mm:ss", or "h:mm:ss" from an hour on; negative is zero.
QString clockText(qint64 ms);

} // namespace orvane
