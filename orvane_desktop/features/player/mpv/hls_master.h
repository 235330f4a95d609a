#pragma once

#include <QByteArray>
#include <QList>

namespace orvane {

// One variant stream of an HLS master playlist, as its EXT-X-STREAM-INF tag describes it.
struct HlsVariant
{
    qint64 bandwidth = 0; // bits per second
    int width = 0;
    int height = 0;

    bool operator==(const HlsVariant &) const = default;
};

// The variants of an HLS master playlist in the order it lists them; empty for a media playlist or
// for anything that is not a playlist. Attribute values may be quoted (and hold commas there).
QList<HlsVariant> readHlsMaster(const QByteArray &text);

} // namespace orvane
