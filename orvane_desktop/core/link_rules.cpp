/*
 * Judges an address by its parsed parts alone, opening and fetching nothing, before it goes to the
 * desktop or to a player. Both functions look the lower-cased scheme up in their own fixed list,
 * so a scheme missing there is refused, and then ask that the address names some target.
 */
#include "core/link_rules.h"

#include <QUrlQuery>

#include <QStringList>

namespace orvane::link_rules {

bool isOpenableExternally(const QUrl &url)
{
    static const QStringList schemes{QStringLiteral("http"),         QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"),          QStringLiteral("sms"),   QStringLiteral("tg"),
                                     QStringLiteral("fb-messenger"), QStringLiteral("viber"), QStringLiteral("whatsapp"),
                                     QStringLiteral("skype"),        QStringLiteral("line"),  QStringLiteral("sgnl")};
    if (!url.isValid() || !schemes.contains(url.scheme().toLower()))
        return false;
    // Some mail programs attach the local file a mail address names: such an address opens nothing.
    if (url.scheme().compare(QLatin1StringView("mailto"), Qt::CaseInsensitive) == 0) {
        // Items are compared by name whatever their value, so a query of subject=x&Attach=y is
        // refused for its second item.
        for (const auto &item : QUrlQuery(url).queryItems())
            if (item.first.compare(QLatin1StringView("attach"), Qt::CaseInsensitive) == 0
                || item.first.compare(QLatin1StringView("attachment"), Qt::CaseInsensitive) == 0)
                return false;
    }
    // Web addresses need a host; the others carry their target in the path.
    const bool web = url.scheme().compare(QLatin1StringView("http"), Qt::CaseInsensitive) == 0
        || url.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) == 0;
    return web ? !url.host().isEmpty() : !url.path().isEmpty() || url.hasQuery() || !url.host().isEmpty();
}

bool isNetworkStream(const QUrl &url)
{
    static const QStringList schemes{QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("rtmp"),
                                     QStringLiteral("rtmps"), QStringLiteral("rtmpe"), QStringLiteral("rtmpt"),
                                     QStringLiteral("rtsp"),  QStringLiteral("rtsps"), QStringLiteral("srt")};
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

} // namespace orvane::link_rules
