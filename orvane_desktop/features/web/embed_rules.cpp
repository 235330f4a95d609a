/*
 * Reduces link text or embed markup to one comparable page address and judges each navigation
 * against it. Everything rests on a strict parse that demands a host: normalising keeps text that
 * fails it, while inferring an address rejects it. No state is held here, so the caller must keep
 * the initial host and address and pass them in for each navigation.
 */
#include "features/web/embed_rules.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace orvane {

namespace {

std::optional<QUrl> parseWithHost(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // A relative path such as "/embed/1" is a valid URL, so the host test is what turns it away.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.port(scheme == QLatin1StringView("https") ? 443 : scheme == QLatin1StringView("http") ? 80 : -1);
}

QString comparablePath(const QUrl &url)
{
    // The encoded form keeps "%2F" distinct from a real slash, so only real trailing slashes are
    // cut: "/live//" becomes "/live".
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace

bool isSameDesktopEmbedAddress(const QString &a, const QString &b)
{
    // Identical texts match even when neither parses as an address.
    if (a == b)
        return true;
    const auto from = parseWithHost(a);
    const auto to = parseWithHost(b);
    if (!from || !to)
        return false;
    if (from->host().toLower() != to->host().toLower() || from->query(QUrl::FullyEncoded) != to->query(QUrl::FullyEncoded)
        || comparablePath(*from) != comparablePath(*to))
        return false;
    if (from->scheme() == to->scheme())
        return effectivePort(*from) == effectivePort(*to);
    // A move from plain http to https on the default ports (a server's upgrade) stays on the address.
    return from->scheme() == QLatin1StringView("http") && to->scheme() == QLatin1StringView("https") && effectivePort(*from) == 80
        && effectivePort(*to) == 443;
}

std::optional<QString> normalizeDesktopEmbedUrl(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto url = parseWithHost(trimmed)) {
        // A null fragment removes the "#" too, so addresses differing only in their fragment come
        // out equal.
        url->setFragment(QString());
        return url->toString(QUrl::FullyEncoded);
    }
    return trimmed;
}

std::optional<QString> inferDesktopEmbedInitialUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto url = parseWithHost(trimmed)) {
        const QString scheme = url->scheme();
        if (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https"))
            return normalizeDesktopEmbedUrl(url->toString(QUrl::FullyEncoded));
    }
    // The attribute name is not tied to a tag or a word start, so `data-src` matches too; unquoted
    // and scheme-less values do not.
    static const QRegularExpression attribute(QStringLiteral(R"re((?:src|href)\s*=\s*["'](https?://[^"']+)["'])re"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The first one that is a whole address: "https:///x" names no page.
    for (auto it = attribute.globalMatch(trimmed); it.hasNext();) {
        const QString candidate = it.next().captured(1).trimmed();
        if (parseWithHost(candidate))
            return normalizeDesktopEmbedUrl(candidate);
    }
    return std::nullopt;
}

QString inferDesktopEmbedInitialHost(const QString &text)
{
    const auto initial = inferDesktopEmbedInitialUrl(text);
    if (!initial)
        return {};
    return QUrl(*initial).host().toLower();
}

bool shouldBlockDesktopEmbedNavigation(const QString &initialHost, bool pageLoaded, const std::optional<QString> &initialUrl,
                                       const EmbedNavigation &navigation)
{
    if (!navigation.isMainFrame)
        return false;
    const QString target = navigation.targetHost.value_or(QString());
    // An unknown host on either side does not count as a change.
    const bool hostChanged = !initialHost.isEmpty() && !target.isEmpty() && initialHost.toLower() != target.toLower();
    const auto from = normalizeDesktopEmbedUrl(initialUrl);
    const auto to = normalizeDesktopEmbedUrl(navigation.targetUrl);
    const bool addressChanged = from && to && !isSameDesktopEmbedAddress(*from, *to);
    // Once the page has loaded, even a clicked link to the same address is blocked; before that,
    // only a changed host or address is.
    return hostChanged || addressChanged || (pageLoaded && navigation.isLinkActivation);
}

QSizeF desktopEmbedViewSize(const QSizeF &available)
{
    // Negative sizes become zero, which also keeps the upper bounds of the clamps below from
    // falling under their lower bound.
    const qreal aw = std::max<qreal>(0, available.width());
    const qreal ah = std::max<qreal>(0, available.height());
    // For 800x900 the height would allow 1600, so width is cut to 800 and height becomes 450;
    // 1920x900 gives 1600x900.
    const qreal width = std::clamp<qreal>(ah * 16 / 9, 0, aw);
    const qreal height = std::clamp<qreal>(width * 9 / 16, 0, ah);
    return {width, height};
}

} // namespace orvane
