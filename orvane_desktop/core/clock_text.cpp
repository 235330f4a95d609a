/*
 * Turns millisecond counts into clock labels by integer division, so a started second is dropped,
 * not rounded up.
 */
#include "core/clock_text.h"

#include <algorithm>

namespace orvane {

QString clockText(qint64 ms)
{
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    // Minutes are padded even below an hour: 65000 ms gives 01:05.
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString behindLiveText(qint64 ms)
{
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    const QString minus(QChar(0x2212));
    if (h > 0)
        return minus + QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    // Minutes stay unpadded here: 65999 ms gives −1:05, and zero still carries the sign.
    return minus + QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace orvane
