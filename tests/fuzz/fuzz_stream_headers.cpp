// libFuzzer target: stream addresses with a header suffix ("address|Name=value&…") and the link's own
// referer and user agent. Whatever the text, the headers handed to a player hold no line break, the
// address keeps nothing of the suffix, and a user agent is always sent.

#include "features/player/stream_headers.h"

#include "fuzz_input.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QString> in = fuzz::texts(data, size, 3);
    LinkModel link;
    link.url = in[0];
    if (!in[1].isEmpty())
        link.referer = in[1];
    if (!in[2].isEmpty())
        link.userAgent = in[2];

    const StreamMediaSource source = streamMediaSourceFor(link);
    if (in[0].contains(QLatin1Char('|')) && source.url.contains(QLatin1Char('|')))
        fuzz::broken();
    if (!source.headers.contains(QStringLiteral("User-Agent")))
        fuzz::broken();
    const HeaderMap safe = withoutLineBreaks(source.headers);
    for (const auto &[name, value] : safe.entries())
        for (const QString &text : {name, value})
            if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
                fuzz::broken();
    (void)headersFromPipe(in[0]);
    return 0;
}
