/*
 * Turns a link into a bare stream address plus an ordered set of request headers.
 * streamMediaSourceFor splits the address at its first bar, parses the suffix with
 * headersFromPipe, lays the link's own headers over the result and fills in a user agent if there
 * is still none. withoutLineBreaks is a separate filter for a finished map. HeaderMap compares
 * names exactly, so the parser first brings the spellings of the two overridable headers into one
 * form.
 */
#include "features/player/stream_headers.h"

#include <QStringDecoder>

#include <optional>

namespace orvane {

void HeaderMap::set(const QString &name, const QString &value)
{
    for (auto &entry : entries_) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

bool HeaderMap::contains(const QString &name) const
{
    for (const auto &entry : entries_)
        if (entry.first == name)
            return true;
    return false;
}

// An absent name gives a null string; contains() tells that apart from a stored empty value.
QString HeaderMap::value(const QString &name) const
{
    for (const auto &entry : entries_)
        if (entry.first == name)
            return entry.second;
    return {};
}

namespace {

// Gives 0 to 15, or -1 for a character that is not a hex digit: 'b' is 98 - 97 + 10 = 11.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Decodes a URI query component: "+" is a space, "%XX" escapes are UTF-8 bytes. None when an escape
// is malformed or the bytes are not UTF-8.
std::optional<QString> decodeQueryComponent(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('+')) {
            bytes.append(' ');
        } else if (c == QLatin1Char('%')) {
            // Both digits must lie inside the text: in "a%4" the escape is at 1 and 1 + 2 reaches
            // the size 3, so it is malformed.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // Escapes are collected as raw bytes and decoded together at the end, since one
            // character may span several: "%C3%A9" is a single "é".
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has to be read after it.
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

QString normalisedName(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1StringView("referer") || lower == QLatin1StringView("referrer"))
        return QStringLiteral("Referer");
    if (lower == QLatin1StringView("user-agent") || lower == QLatin1StringView("user_agent"))
        return QStringLiteral("User-Agent");
    return name;
}

} // namespace

HeaderMap headersFromPipe(const QString &text)
{
    HeaderMap map;
    for (const QString &item : text.split(QLatin1Char('&'))) {
        // Only the first "=" separates, so "a=b=c" has the name "a" and the value "b=c".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // no "=", or the name is empty
        const QString rawName = item.left(eq);
        const QString rawValue = item.mid(eq + 1);
        // An item whose escapes are malformed is kept as written rather than dropped.
        const QString name = decodeQueryComponent(rawName).value_or(rawName).trimmed();
        const QString value = decodeQueryComponent(rawValue).value_or(rawValue).trimmed();
        // Checked again after decoding, because an item such as "%20=x" has a name that trims to
        // nothing.
        if (name.isEmpty() || value.isEmpty())
            continue;
        map.set(normalisedName(name), value);
    }
    return map;
}

HeaderMap streamHeadersFor(const LinkModel &link)
{
    HeaderMap map;
    const QString referer = link.referer.value_or(QString()).trimmed();
    if (!referer.isEmpty())
        map.set(QStringLiteral("Referer"), referer);
    const QString userAgent = link.userAgent.value_or(QString()).trimmed();
    if (!userAgent.isEmpty())
        map.set(QStringLiteral("User-Agent"), userAgent);
    return map;
}

StreamMediaSource streamMediaSourceFor(const LinkModel &link)
{
    const QString text = link.url.value_or(QString()).trimmed();
    StreamMediaSource source;
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        source.url = text;
    } else {
        source.url = text.left(bar).trimmed();
        source.headers = headersFromPipe(text.mid(bar + 1));
    }
    const HeaderMap own = streamHeadersFor(link); // kept alive for the loop (entries() is a view into it)
    for (const auto &[name, value] : own.entries())
        source.headers.set(name, value);
    // Comes last so that it only fills a gap. The exact lookup also finds a suffix's "user_agent",
    // which normalisedName has already renamed.
    if (!source.headers.contains(QStringLiteral("User-Agent")))
        source.headers.set(QStringLiteral("User-Agent"), defaultStreamUserAgent);
    return source;
}

HeaderMap withoutLineBreaks(const HeaderMap &headers)
{
    HeaderMap out;
    for (const auto &[name, value] : headers.entries()) {
        const auto hasBreak = [](const QString &s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); };
        if (!hasBreak(name) && !hasBreak(value))
            out.set(name, value);
    }
    return out;
}

} // namespace orvane
