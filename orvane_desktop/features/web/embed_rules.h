#pragma once

// The embed screen's pure rules: where a link's page really lives (its initial address and host),
// how addresses are compared, which navigations leave the stream and are refused, and the 16:9 box.

#include <QSizeF>
#include <QString>

#include <optional>

namespace orvane {

// The link text's page address: the text itself when it is an http(s) address with a host, else the
// first absolute http(s) `src` or `href` of the markup that has a host; always normalised.
std::optional<QString> inferDesktopEmbedInitialUrl(const QString &text);
// The lower-case host of that address; empty when there is none.
QString inferDesktopEmbedInitialHost(const QString &text);
// An address without its fragment, re-serialised (scheme and host in lower case); text that is not an
// address with a host comes back trimmed; blank gives none.
std::optional<QString> normalizeDesktopEmbedUrl(const std::optional<QString> &text);
// Whether two normalised addresses name the same page as the web engine sees it: the engine writes
// an empty path as "/", drops a default port, and a server may add a trailing slash or move plain
// http to https on the same host. Scheme, host, effective port, path and query are compared.
bool isSameDesktopEmbedAddress(const QString &a, const QString &b);

struct EmbedNavigation
{
    bool isMainFrame = true;
    bool isLinkActivation = false;
    std::optional<QString> targetHost;
    std::optional<QString> targetUrl;
};

// Main-frame navigations that change host or address, or that follow a link once the page has
// loaded, leave the stream and are blocked; sub-frames go anywhere.
bool shouldBlockDesktopEmbedNavigation(const QString &initialHost, bool pageLoaded, const std::optional<QString> &initialUrl,
                                       const EmbedNavigation &navigation);

// The largest 16:9 box that fits the available area.
QSizeF desktopEmbedViewSize(const QSizeF &available);

} // namespace orvane
