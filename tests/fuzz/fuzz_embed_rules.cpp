// libFuzzer target: the embed screen's address rules on any text: a link's page address, address
// comparison and the navigation rule.

#include "features/web/embed_rules.h"

#include "fuzz_input.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QString> in = fuzz::texts(data, size, 3);
    const std::optional<QString> initial = inferDesktopEmbedInitialUrl(in[0]);
    const QString host = inferDesktopEmbedInitialHost(in[0]);
    // A page address found in a link is http(s) with a host, and names the page it names.
    if (initial) {
        if (!initial->startsWith(QLatin1StringView("http://")) && !initial->startsWith(QLatin1StringView("https://")))
            fuzz::broken();
        if (host.isEmpty() || !isSameDesktopEmbedAddress(*initial, *initial))
            fuzz::broken();
    }
    const std::optional<QString> target = normalizeDesktopEmbedUrl(in[1]);
    (void)isSameDesktopEmbedAddress(in[1], in[2]);
    for (bool mainFrame : {true, false})
        for (bool link : {true, false})
            for (bool loaded : {true, false}) {
                EmbedNavigation n{mainFrame, link, in[2].isEmpty() ? std::nullopt : std::optional<QString>(in[2]), target};
                const bool blocked = shouldBlockDesktopEmbedNavigation(host, loaded, initial, n);
                // Sub-frames go anywhere.
                if (!mainFrame && blocked)
                    fuzz::broken();
            }
    return 0;
}
