#pragma once

#include "models/link_model.h"

#include <QList>
#include <QString>

#include <utility>

namespace orvane {

// Request headers in insertion order; setting a present name again keeps its first position.
class HeaderMap
{
public:
    void set(const QString &name, const QString &value);
    bool contains(const QString &name) const;
    QString value(const QString &name) const;
    const QList<std::pair<QString, QString>> &entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool operator==(const HeaderMap &) const = default;

private:
    QList<std::pair<QString, QString>> entries_;
};

// A stream address without its header suffix, with the headers to send on every request for it.
struct StreamMediaSource
{
    QString url;
    HeaderMap headers;
};

// Sent when neither the address suffix nor the link gives a user agent.
inline const QString defaultStreamUserAgent =
    QStringLiteral("Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                   "Version/16.6 Mobile/15E148 Safari/604.1");

// The address and headers of a link: the suffix after the first "|" ("Name=value&..."), then the
// link's own referer and user agent (they win), then the default user agent if none was given.
StreamMediaSource streamMediaSourceFor(const LinkModel &link);
// "Referer" and "User-Agent" from the link's own fields, when not blank.
HeaderMap streamHeadersFor(const LinkModel &link);
// The headers of an address suffix (without its leading bar).
HeaderMap headersFromPipe(const QString &text);

// Headers safe to hand to a player: a name or value holding a line break would let the address
// smuggle extra header lines into the request, so such entries are left out.
HeaderMap withoutLineBreaks(const HeaderMap &headers);

} // namespace orvane
