// libFuzzer target: console messages from a YouTube player page. A line is taken only with the
// document's own prefix, for a known event, with two finite times within the protocol's range.

#include "features/web/youtube_player_view.h"

#include "fuzz_input.h"

#include <cmath>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QString> in = fuzz::texts(data, size, 2);
    // The first text is the prefix; the second, the message (or the prefix and the first text).
    const QString prefix = in[0];
    for (const QString &message : {in[1], prefix + in[1]}) {
        const auto line = YoutubePlayerBridge::parseConsoleLine(message, prefix);
        if (!line)
            continue;
        if (prefix.isEmpty() || !message.startsWith(prefix))
            fuzz::broken();
        for (double t : {line->duration, line->current})
            if (!std::isfinite(t) || t < 0 || t > YoutubePlayerBridge::maxSeconds)
                fuzz::broken();
        static const QStringList events{QStringLiteral("onReady"), QStringLiteral("onPlay"), QStringLiteral("onPause"),
                                        QStringLiteral("onFinish"), QStringLiteral("onTimeUpdate")};
        if (!events.contains(line->event))
            fuzz::broken();
    }
    return 0;
}
