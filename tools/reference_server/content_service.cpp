/*
 * Answers the content side of the reference service: JSON lists and stream links, media files, a
 * looping live stream, web pages, pictures and an update feed. install() ties paths to handlers;
 * the JSON ones pass the access code check first, and then free mode and viewerOf_ decide whether
 * stream links are given out. Lists and links come from demo_, with configOverrides_ laid over its
 * configuration. The live stream keeps no state for its players: the clock gives the newest
 * segment number, and that number gives both the file to read and the distance its time stamps are
 * moved. Only freezeLivePlaylist() holds the playlist back from the clock.
 */
#include "content_service.h"

#include "account_service.h"

#include <QCryptographicHash>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace orvane::reference {

Q_LOGGING_CATEGORY(lcContent, "orvane.reference.content", QtInfoMsg)

namespace {

// Live stream: the prepared segments played in a loop, as a sliding window over wall-clock time.
// Each pass over the loop is served with its time stamps moved on by the loop's length, so the
// stream's clock runs on without a break, as a real live stream's does (a player can then keep what
// it has received and seek in it). Every segment stays reachable by its number after it leaves the
// playlist's window.
constexpr int liveSegmentSeconds = 2;
// One pass lasts 6 × 2 = 12 seconds. The prepared files of each variant are numbered 0 to 5 and
// must fill exactly that time, or the stamps would jump or overlap where the loop starts again.
constexpr int liveSegmentCount = 6;
constexpr qint64 clockTicks = 90000; // the transport stream's clock: 90 kHz
// Time stamps have 33 bits, so they start again at zero after 8589934592 ticks, about 26.5 hours
// at 90 kHz.
constexpr qint64 timestampWrap = qint64(1) << 33;

// The 33 bits lie in five bytes as groups of 3, 15 and 15, each followed by a marker bit that is
// shifted out here. For example, the last four bytes 00 05 BF 21 (hex) give 65536 + 24448 + 16 =
// 90000, one second.
qint64 readTimestamp(const uchar *p)
{
    return (qint64((p[0] >> 1) & 0x07) << 30) | (qint64(p[1]) << 22) | (qint64(p[2] >> 1) << 15) | (qint64(p[3]) << 7) | (p[4] >> 1);
}

// The reverse of readTimestamp(). The upper four bits of the first byte say which stamp this is,
// so they are kept, and the marker bits are set again.
void writeTimestamp(uchar *p, qint64 value)
{
    p[0] = uchar((p[0] & 0xF1) | ((value >> 29) & 0x0E));
    p[1] = uchar(value >> 22);
    p[2] = uchar(((value >> 14) & 0xFE) | 0x01);
    p[3] = uchar(value >> 7);
    p[4] = uchar(((value << 1) & 0xFE) | 0x01);
}

// The second addition and remainder bring a negative sum back into range, so the result lies
// between 0 and 2^33 - 1. A stamp 45000 ticks before the wrap, moved on by 90000, becomes 45000.
qint64 shifted(qint64 value, qint64 ticks) { return ((value + ticks) % timestampWrap + timestampWrap) % timestampWrap; }

QString htmlEscape(const QString &s) { return s.toHtmlEscaped(); }

} // namespace

// demo_ is built from base_, and demoFreeMode_ from demo_. Members are initialised in the order of
// their declaration, so the class must declare them in that order. The parameter `publicBase` has
// been moved from by then.
ContentService::ContentService(QString publicBase, QString mediaDir, QByteArray accessCode, Clock clock)
    : base_(std::move(publicBase)), mediaDir_(std::move(mediaDir)), accessCode_(std::move(accessCode)), now_(std::move(clock)),
      demo_(base_), demoFreeMode_(demo_.config().value(QStringLiteral("free_mode")).toBool(false))
{ }

void ContentService::install(HttpServer &server)
{
    // Puts the access code check before a handler, so a refused request never reaches it. The
    // routes capture `this`, so the service must live as long as the server may call them.
    const auto gated = [this](std::function<HttpResponse(const HttpRequest &)> handler) {
        return [this, handler](const HttpRequest &r) {
            if (auto refused = checkAccessCode(r, accessCode_))
                return *refused;
            return handler(r);
        };
    };
    server.route("GET", QStringLiteral("/v1/config/get"), gated([this](const HttpRequest &r) { return config(r); }));
    server.route("POST", QStringLiteral("/v1/matches"), gated([this](const HttpRequest &r) { return matchList(r, false); }));
    server.route("POST", QStringLiteral("/v1/highlights"), gated([this](const HttpRequest &r) { return matchList(r, true); }));
    server.route("POST", QStringLiteral("/v1/match/streams"), gated([this](const HttpRequest &r) { return streams(r, false); }));
    server.route("POST", QStringLiteral("/v1/highlight/streams"), gated([this](const HttpRequest &r) { return streams(r, true); }));
    server.route("POST", QStringLiteral("/v1/auto/streams"), gated([this](const HttpRequest &r) { return autoStreams(r); }));
    server.route("GET", QStringLiteral("/v1/channel/get"), gated([this](const HttpRequest &r) { return channels(r); }));
    // What players, web views and the image loader fetch carries no access code.
    server.route("GET", QStringLiteral("/media/"), [this](const HttpRequest &r) { return media(r); });
    server.route("GET", QStringLiteral("/images/"), [this](const HttpRequest &r) { return image(r); });
    server.route("GET", QStringLiteral("/installer/macos/appcast.xml"), [this](const HttpRequest &r) { return appcast(r); });
    for (const char *prefix : {"/embed/", "/ad/", "/promo/", "/support/", "/support", "/news"})
        server.route("GET", QLatin1StringView(prefix), [this](const HttpRequest &r) { return page(r); });
}

QJsonObject ContentService::currentConfig() const
{
    // Overrides replace whole top-level members; nested objects are not merged. A null override
    // takes the member out, which lets a test see how a client copes without it.
    QJsonObject config = demo_.config();
    for (auto it = configOverrides_.constBegin(); it != configOverrides_.constEnd(); ++it) {
        if (it.value().isNull())
            config.remove(it.key());
        else
            config.insert(it.key(), it.value());
    }
    return config;
}

bool ContentService::freeMode() const
{
    // Asked on every list and stream request: the override when there is one, else the demo's own
    // value, read once (building the whole configuration each time is not needed).
    const auto override = configOverrides_.constFind(QStringLiteral("free_mode"));
    // A null override reads as false, which agrees with currentConfig(), where the member is then
    // missing.
    if (override != configOverrides_.constEnd())
        return override->toBool(false);
    return demoFreeMode_;
}

// An empty result means that the request may go on. When no viewerOf_ is set there are no accounts
// to ask, so everybody may watch.
std::optional<HttpResponse> ContentService::refuseStreams(const HttpRequest &r) const
{
    if (freeMode() || !viewerOf_)
        return std::nullopt;
    switch (viewerOf_(r)) {
    case AccountService::Viewer::entitled:
        return std::nullopt;
    case AccountService::Viewer::invalidSession:
        // The session is over (signed out elsewhere, expired, or the account banned).
        return HttpResponse::envelope(false, QStringLiteral("Invalid session. Please sign in again."), QJsonValue::Null, 401);
    // Both get 403 rather than 401, so a client can tell "this account may not watch" from "sign
    // in again".
    case AccountService::Viewer::guest:
    case AccountService::Viewer::notEntitled:
        break;
    }
    return HttpResponse::envelope(false, QStringLiteral("A premium subscription is needed to watch"), QJsonValue::Null, 403);
}

// The same rule as refuseStreams(), but for lists, which are sent without links instead of being
// refused; even an invalid session can browse. A change to who may watch has to be made in both.
bool ContentService::mayHaveLinks(const HttpRequest &r) const
{
    return freeMode() || !viewerOf_ || viewerOf_(r) == AccountService::Viewer::entitled;
}

namespace {
// A list without the inline stream links of its entries.
QJsonArray withoutLinks(const QJsonArray &list)
{
    // Builds a new array and leaves the given one as it is. An entry that has no "streams" passes
    // unchanged, and one that is not an object comes out as an empty object.
    QJsonArray out;
    for (const QJsonValue &v : list) {
        QJsonObject item = v.toObject();
        item.remove(QStringLiteral("streams"));
        out.append(item);
    }
    return out;
}
} // namespace

HttpResponse ContentService::config(const HttpRequest &r)
{
    // The platform only has to be present: blanks alone count as missing, and its value does not
    // change the configuration sent.
    const QString platform = r.query.queryItemValue(QStringLiteral("platform")).trimmed();
    if (platform.isEmpty())
        return HttpResponse::envelope(false, QStringLiteral("The platform query parameter is required"), QJsonValue::Null, 400);
    return HttpResponse::envelope(true, QStringLiteral("Configuration"), currentConfig());
}

HttpResponse ContentService::matchList(const HttpRequest &r, bool highlights)
{
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return error;
    bool ok = true;
    // The member is required, so once `ok` is still true `date` holds a text and may be
    // dereferenced.
    const auto date = textMember(*body, "date", true, &error, &ok);
    if (!ok)
        return error;
    // A date that does not exist, such as 2026-02-30, comes out invalid as well and gets the same
    // 400.
    const QDate day = QDate::fromString(*date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return HttpResponse::envelope(false, QStringLiteral("\"date\" must be a date written yyyy-MM-dd"), QJsonValue::Null, 400);
    const QString tab =
        r.query.queryItemValue(QStringLiteral("tab")).isEmpty() ? QStringLiteral("all") : r.query.queryItemValue(QStringLiteral("tab"));
    const QJsonArray list = highlights ? demo_.highlights(tab, day, now_()) : demo_.matches(tab, day, now_());
    // Browsing is open to everybody; the links only to those who may watch.
    return HttpResponse::envelope(true, QStringLiteral("Matches"),
                                  QJsonObject{{QStringLiteral("matches"), mayHaveLinks(r) ? list : withoutLinks(list)}});
}

HttpResponse ContentService::streams(const HttpRequest &r, bool highlight)
{
    // The right to watch is checked before the body is read, so a viewer without it gets 401 or
    // 403 even when the body is malformed.
    if (auto refused = refuseStreams(r))
        return *refused;
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return error;
    bool ok = true;
    const auto id = textMember(*body, "match_id", true, &error, &ok);
    if (!ok)
        return error;
    const QJsonValue links = highlight ? demo_.highlightStreams(*id) : demo_.matchStreams(*id);
    // Null stands for a match without links, which the client learns from a false status and a
    // message rather than from an empty list.
    if (links.isNull())
        return HttpResponse::envelope(false, QStringLiteral("No streams for this match yet"));
    return HttpResponse::envelope(true, QStringLiteral("Streams"), links);
}

HttpResponse ContentService::autoStreams(const HttpRequest &r)
{
    if (auto refused = refuseStreams(r))
        return *refused;
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return error;
    bool ok = true;
    const auto type = textMember(*body, "type", true, &error, &ok);
    // Read only when "type" was good, so that `error` still describes the first member that
    // failed.
    const auto id = ok ? textMember(*body, "id", true, &error, &ok) : std::nullopt;
    if (!ok)
        return error;
    const QJsonValue streamers = body->value(QStringLiteral("streamers"));
    if (!streamers.isArray())
        return HttpResponse::envelope(false, QStringLiteral("\"streamers\" must be a list of texts"), QJsonValue::Null, 400);
    QStringList names;
    // One entry that is not a text refuses the whole request; an empty list is accepted and handed
    // on.
    for (const QJsonValue &v : streamers.toArray()) {
        if (!v.isString())
            return HttpResponse::envelope(false, QStringLiteral("\"streamers\" must be a list of texts"), QJsonValue::Null, 400);
        names << v.toString();
    }
    return HttpResponse::envelope(true, QStringLiteral("Streams"), demo_.autoStreams(*type, names, *id));
}

HttpResponse ContentService::channels(const HttpRequest &r)
{
    const QJsonArray list = demo_.channels(r.query.queryItemValue(QStringLiteral("source")).trimmed());
    return HttpResponse::envelope(true, QStringLiteral("Channels"), mayHaveLinks(r) ? list : withoutLinks(list));
}

HttpResponse ContentService::media(const HttpRequest &r)
{
    // /media/<folder>/<file>: folder and file names are checked so no request reaches outside the folder.
    static const QRegularExpression shape(QStringLiteral("^/media/([a-z0-9-]+)/([A-Za-z0-9_.-]+)$"));
    const QRegularExpressionMatch m = shape.match(r.path);
    // The folder pattern has no dot at all, but file names need one, so a leading dot is refused
    // separately. This rules out ".." and hidden files.
    if (!m.hasMatch() || m.captured(2).startsWith(QLatin1Char('.')))
        return HttpResponse::content("text/plain", "Not found", 404);
    QString folder = m.captured(1);
    const QString file = m.captured(2);
    // Checked while `folder` still has the name that was asked for: "live2" becomes "live" only
    // further down, so its headers are looked up under its own name.
    for (const auto &[name, expected] : DemoData::requiredMediaHeaders(folder, base_)) {
        const QByteArray got = r.header(name);
        // A Referer only has to begin with the expected text, so any page below that address will
        // do; other headers must match exactly.
        const bool good = name == "Referer" ? got.startsWith(expected) : got == expected;
        if (!good) {
            qCInfo(lcContent).noquote() << "refused" << r.path << "- missing or wrong header" << name;
            return HttpResponse::content("text/plain", "Forbidden: this stream needs its request headers", 403);
        }
    }
    // The live variants' playlists slide over their looped segments; the master is a file.
    static const QRegularExpression variant(QStringLiteral("^v([0-9])\\.m3u8$"));
    static const QRegularExpression segment(QStringLiteral("^v([0-9])_([0-9]{1,15})\\.ts$"));
    // The second live server serves the same stream as the first.
    if (folder == QLatin1StringView("live2"))
        folder = QStringLiteral("live");
    if (folder == QLatin1StringView("live")) {
        if (const QRegularExpressionMatch v = variant.match(file); v.hasMatch())
            return livePlaylist(v.captured(1).toInt());
        // Segments go through ranged() like plain files, while playlists are sent whole.
        if (const QRegularExpressionMatch s = segment.match(file); s.hasMatch())
            return ranged(r, liveSegment(s.captured(1).toInt(), s.captured(2).toLongLong()));
    }
    QFile f(QDir(mediaDir_).filePath(folder + QLatin1Char('/') + file));
    if (!f.open(QIODevice::ReadOnly))
        return HttpResponse::content("text/plain", "Not found", 404);
    QByteArray type = "application/octet-stream";
    if (file.endsWith(QLatin1StringView(".m3u8")))
        type = "application/vnd.apple.mpegurl";
    else if (file.endsWith(QLatin1StringView(".ts")))
        type = "video/mp2t";
    else if (file.endsWith(QLatin1StringView(".webm")))
        type = "video/webm";
    return ranged(r, HttpResponse::content(type, f.readAll()));
}

HttpResponse ContentService::ranged(const HttpRequest &r, HttpResponse response)
{
    // One byte range ("bytes=100-", "bytes=100-199", "bytes=-500"), as a player that reconnects in
    // the middle of a segment asks for the rest; anything else gets the whole body.
    if (response.status != 200)
        return response;
    response.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    static const QRegularExpression shape(QStringLiteral("^bytes=([0-9]{0,15})-([0-9]{0,15})$"));
    const QRegularExpressionMatch m = shape.match(QString::fromLatin1(r.header("Range").trimmed()));
    // "bytes=-" and lists of several ranges such as "bytes=0-1,5-6" end here and get the whole
    // body with status 200.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return response;
    const qint64 size = response.body.size();
    // Both ends are inclusive. For a body of 1000 bytes, "bytes=100-199" gives 100 to 199,
    // "bytes=-500" gives 500 to 999, and "bytes=900-2000" is cut to 900 to 999.
    qint64 first = 0, last = size - 1;
    if (m.captured(1).isEmpty()) {
        first = std::max<qint64>(0, size - m.captured(2).toLongLong()); // the last N bytes
    } else {
        first = m.captured(1).toLongLong();
        if (!m.captured(2).isEmpty()) {
            const qint64 asked = m.captured(2).toLongLong();
            if (asked < first)
                return response; // "bytes=20-10" is no range at all: the header is ignored
            last = std::min(last, asked);
        }
    }
    // Reached when the range starts at or after the end, as with "bytes=1000-" on 1000 bytes, with
    // "bytes=-0", or with any range on an empty body. The 416 names the real size so that the
    // client can ask again.
    if (first >= size || first > last) {
        HttpResponse refused = HttpResponse::content("text/plain", "Range not satisfiable", 416);
        refused.headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        return refused;
    }
    response.status = 206;
    response.headers.append(
        qMakePair(QByteArray("Content-Range"),
                  "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size)));
    // Cut last, since Content-Range must give the size of the full body.
    response.body = response.body.mid(first, last - first + 1);
    return response;
}

// Makes the playlist stand still for `ms` milliseconds, as a stalled broadcaster's would; segments
// are still served. Zero or less ends a freeze at once.
void ContentService::freezeLivePlaylist(int ms)
{
    // Must be tested before the timer is set again below. A call during a freeze keeps the number
    // already held and changes only the end, so repeated calls do not let the playlist creep
    // forward.
    if (frozenUntil_.hasExpired())
        frozenSequence_ = now_().toSecsSinceEpoch() / liveSegmentSeconds;
    frozenUntil_ = QDeadlineTimer(std::max(ms, 0));
}

HttpResponse ContentService::livePlaylist(int variant) const
{
    // The newest number is the clock's seconds divided by two: 1800000001 gives 900000000, and
    // with a window of 30 the list starts at 899999971. When a freeze ends, the list jumps to the
    // clock's number, five segments on after ten seconds.
    const qint64 sequence = frozenUntil_.hasExpired() ? now_().toSecsSinceEpoch() / liveSegmentSeconds : frozenSequence_;
    // By default the last minute, as a service with a short look-back lists: a player starts a few
    // segments from its end, and may start further back (another quality of the same moment).
    const qint64 first = sequence - liveWindow_ + 1;
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(liveSegmentSeconds) + "\n";
    // Must be the number of the first segment listed, as players use it to match a reloaded
    // playlist with what they already have. No end tag is written, so they keep reloading.
    out += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + "\n";
    for (qint64 s = first; s <= sequence; ++s)
        out += "#EXTINF:" + QByteArray::number(liveSegmentSeconds) + ".000,\nv" + QByteArray::number(variant) + '_' + QByteArray::number(s)
            + ".ts\n";
    HttpResponse response = HttpResponse::content("application/vnd.apple.mpegurl", out);
    // A cached copy would hide the segments added since.
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    return response;
}

HttpResponse ContentService::liveSegment(int variant, qint64 sequence) const
{
    QFile f(QDir(mediaDir_).filePath(QStringLiteral("live/v%1_%2.ts").arg(variant).arg(sequence % liveSegmentCount)));
    if (!f.open(QIODevice::ReadOnly))
        return HttpResponse::content("text/plain", "Not found", 404);
    // Segment 14 is file 2 on its third pass: 14 / 6 = 2 full loops, so its stamps move on by 2 ×
    // 12 × 90000 = 2160000 ticks, or 24 seconds. The file's own 4 seconds into the loop then make
    // 28, which is 14 × 2.
    const qint64 loops = sequence / liveSegmentCount;
    return HttpResponse::content("video/mp2t", shiftTimestamps(f.readAll(), loops * liveSegmentCount * liveSegmentSeconds * clockTicks));
}

// Moves the clock references (PCR) and the presentation and decoding stamps (PTS, DTS) by the same
// distance, so that picture and sound stay in step with the stream's clock. Bytes are changed in
// place and the length stays the same, so a byte range means the same part on every pass.
QByteArray ContentService::shiftTimestamps(QByteArray ts, qint64 ticks)
{
    constexpr int packetSize = 188;
    // Nothing moves on the first pass, nor when the shift is a whole number of wraps.
    if (ticks % timestampWrap == 0)
        return ts;
    uchar *data = reinterpret_cast<uchar *>(ts.data());
    for (qsizetype at = 0; at + packetSize <= ts.size(); at += packetSize) {
        uchar *p = data + at;
        // Every packet begins with the sync byte 0x47. The data is expected to be aligned from its
        // first byte: a packet without it is skipped, with no search for the next one.
        if (p[0] != 0x47)
            continue;
        const bool unitStart = p[1] & 0x40;
        // Bit 1 says that an adaptation field follows the four header bytes, and bit 0 that there
        // is a payload; a packet may have both.
        const int control = (p[3] >> 4) & 0x03;
        int payload = 4;
        if (control & 0x02) {
            const int length = p[4];
            // The flags byte and the six PCR bytes need a field length of at least 7. A length of
            // 0 is allowed as padding and has no flags byte to read.
            if (length > 0 && 5 + length <= packetSize && (p[5] & 0x10) && length >= 7) {
                // PCR: a 33-bit base, 6 reserved bits and a 9-bit extension.
                const qint64 base = (qint64(p[6]) << 25) | (qint64(p[7]) << 17) | (qint64(p[8]) << 9) | (qint64(p[9]) << 1) | (p[10] >> 7);
                // The shift is in whole 90 kHz ticks, so only the base moves. The low seven bits
                // of p[10] belong to the reserved bits and the extension and are kept.
                const qint64 moved = shifted(base, ticks);
                p[6] = uchar(moved >> 25);
                p[7] = uchar(moved >> 17);
                p[8] = uchar(moved >> 9);
                p[9] = uchar(moved >> 1);
                p[10] = uchar(((moved & 1) << 7) | (p[10] & 0x7F));
            }
            // The payload starts after the length byte and the field it counts, whether or not
            // there was a PCR.
            payload = 5 + length;
        }
        // Stamps stand only where a unit starts. The 19 bytes are the 9 of the fixed header and
        // two stamps of 5, so the reads and writes below stay inside this packet.
        if (!(control & 0x01) || !unitStart || payload + 19 > packetSize)
            continue;
        uchar *pes = p + payload;
        // Elementary stream packets start with 00 00 01; tables such as the program map do not and
        // are left alone.
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
            continue;
        // Streams whose packets carry no optional header: program map, padding, private 2, ECM, EMM,
        // directory, DSM-CC, H.222.1 type E.
        const uchar id = pes[3];
        if (id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xFF || id == 0xF2 || id == 0xF8)
            continue;
        // 2 means a PTS alone, 3 a PTS followed by a DTS, and 0 neither. The PTS is at byte 9 and
        // the DTS at byte 14.
        const int flags = (pes[7] >> 6) & 0x03;
        if (flags & 0x02)
            writeTimestamp(pes + 9, shifted(readTimestamp(pes + 9), ticks));
        if (flags == 0x03)
            writeTimestamp(pes + 14, shifted(readTimestamp(pes + 14), ticks));
    }
    return ts;
}

HttpResponse ContentService::page(const HttpRequest &r)
{
    // Pages are compiled in; "{{BASE}}" is this server, "{{AD_BASE}}" the same server under another host name.
    QString name = r.path.mid(1);
    // Promo, support and news paths share one page, which can show the path it was asked for
    // through "{{PATH}}". Other names are cut to their last part, so "/embed/a/b.html" opens
    // "b.html".
    if (name.startsWith(QLatin1StringView("promo/")) || name.startsWith(QLatin1StringView("support")) || name == QLatin1StringView("news"))
        name = QStringLiteral("info.html");
    else if (name.startsWith(QLatin1StringView("ad/")))
        name = QStringLiteral("ad.html");
    else
        name = QFileInfo(name).fileName();
    QFile f(QStringLiteral(":/reference/pages/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return HttpResponse::content("text/html; charset=utf-8", "<!doctype html><title>Not found</title><h1>Not found</h1>", 404);
    QString html = QString::fromUtf8(f.readAll());
    QString adBase = base_;
    adBase.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    html.replace(QStringLiteral("{{BASE}}"), base_);
    html.replace(QStringLiteral("{{AD_BASE}}"), adBase);
    // Filled in last, so that a placeholder written in the request's path is not expanded, and
    // escaped, so that the path shows as text rather than markup.
    html.replace(QStringLiteral("{{PATH}}"), htmlEscape(r.path));
    return HttpResponse::content("text/html; charset=utf-8", html.toUtf8());
}

// No picture is looked up: any name that fits the pattern is drawn. "/images/team/red-lions.svg"
// gives kind "team" and name "red-lions"; without a folder the kind is empty.
HttpResponse ContentService::image(const HttpRequest &r)
{
    static const QRegularExpression shape(QStringLiteral("^/images/(?:([a-z]+)/)?([A-Za-z0-9_-]+)\\.svg$"));
    const QRegularExpressionMatch m = shape.match(r.path);
    if (!m.hasMatch())
        return HttpResponse::content("text/plain", "Not found", 404);
    HttpResponse response = HttpResponse::content("image/svg+xml", demoImageSvg(m.captured(1), m.captured(2)));
    // The picture depends only on its kind and name, so a client may keep it for a day.
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400")));
    return response;
}

HttpResponse ContentService::appcast(const HttpRequest &)
{
    // A fixed Sparkle feed with a single release; only the server's own address is filled in, so
    // the download link points back here.
    const QByteArray xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
                       "  <channel>\n"
                       "    <title>Orvane</title>\n"
                       "    <item>\n"
                       "      <title>Version 1.1.0</title>\n"
                       "      <pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate>\n"
                       "      <sparkle:version>1.1.0</sparkle:version>\n"
                       "      <sparkle:shortVersionString>1.1.0</sparkle:shortVersionString>\n"
                       "      <description><![CDATA[<p>Faster channel lists and a new player.</p>]]></description>\n"
                       "      <enclosure url=\"%1/installer/macos/Orvane-1.1.0.dmg\" sparkle:version=\"1.1.0\" length=\"1048576\" "
                       "type=\"application/octet-stream\"/>\n"
                       "    </item>\n"
                       "  </channel>\n"
                       "</rss>\n")
            .arg(base_)
            .toUtf8();
    return HttpResponse::content("application/rss+xml; charset=utf-8", xml);
}

namespace {
// QtSvg knows no hsl() colours (they draw black), so the demo pictures carry hex colours.
QString hslHex(int hue, int saturationPercent, int lightnessPercent)
{
    const double s = saturationPercent / 100.0;
    const double l = lightnessPercent / 100.0;
    // `c` is the spread between the strongest and weakest channel, `x` the middle one, and `m`
    // below lifts all three to the lightness. Hue 210 with 60% and 40% gives c = 0.48, x = 0.24
    // and m = 0.16, which makes #2966a3.
    const double c = (1 - std::abs(2 * l - 1)) * s;
    const double h = hue / 60.0;
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h) % 6) {
    case 0:
        r = c;
        g = x;
        break;
    case 1:
        r = x;
        g = c;
        break;
    case 2:
        g = c;
        b = x;
        break;
    case 3:
        g = x;
        b = c;
        break;
    case 4:
        r = x;
        b = c;
        break;
    default:
        r = c;
        b = x;
        break;
    }
    const double m = l - c / 2;
    // Padded to two digits, since a channel of 5 written as "5" would shorten the colour and
    // change its meaning.
    auto channel = [m](double v) { return QStringLiteral("%1").arg(int(std::lround((v + m) * 255)), 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + channel(r) + channel(g) + channel(b);
}
} // namespace

// Draws a wide banner, a crest or a tile, depending on the kind. The initials go into the SVG as
// they are, so names should keep to the characters that image() lets through.
QByteArray demoImageSvg(const QString &kind, const QString &name)
{
    // Colours from the name, so each logo is distinct and stable.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // Scales a byte to 0 to 358 degrees; 128 gives 180. The second hue lies 40 to 119 degrees
    // further round, so the two colours stay apart.
    const int hue = (static_cast<unsigned char>(digest[0]) * 360) / 256;
    const int hue2 = (hue + 40 + static_cast<unsigned char>(digest[1]) % 80) % 360;
    QString initials;
    // Takes the first letter of up to three parts: "red-lions-club-two" gives "RLC". Empty parts
    // are skipped, so at(0) has a character to read, and a name made only of dashes ends up as
    // "?".
    for (const QString &part : name.split(QLatin1Char('-'), Qt::SkipEmptyParts))
        if (initials.size() < 3)
            initials += part.at(0).toUpper();
    if (initials.isEmpty())
        initials = QStringLiteral("?");

    if (kind == QLatin1StringView("slide") || (kind.isEmpty() && name == QLatin1StringView("message"))) {
        return QStringLiteral(
                   "<svg xmlns='http://www.w3.org/2000/svg' width='1280' height='540' viewBox='0 0 1280 540'>"
                   "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='1'>"
                   "<stop offset='0' stop-color='%1'/><stop offset='1' stop-color='%2'/>"
                   "</linearGradient></defs><rect width='1280' height='540' fill='url(#g)'/>"
                   "<circle cx='1040' cy='270' r='190' fill='none' stroke='#ffffff' stroke-opacity='0.25' stroke-width='24'/>"
                   "<path d='M1040 110 l50 100 h-100 z M930 330 l60 -40 l60 40 l-20 70 h-80 z' fill='#ffffff' fill-opacity='0.3'/>"
                   "<rect x='0' y='420' width='1280' height='120' fill='#000000' fill-opacity='0.25'/></svg>")
            .arg(hslHex(hue, 70, 35))
            .arg(hslHex(hue2, 70, 18))
            .toUtf8();
    }
    // Three initials get a smaller type size than one or two so that they fit the shape. Each
    // arg() fills the lowest marker left, so the calls must stay in the order of the numbers.
    if (kind == QLatin1StringView("team") || kind == QLatin1StringView("league")) {
        // A crest: shield with stripes and initials.
        return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='256' height='256' viewBox='0 0 256 256'>"
                              "<path d='M128 12 L228 48 V120 C228 184 184 226 128 244 C72 226 28 184 28 120 V48 Z' fill='%1' "
                              "stroke='%2' stroke-width='10'/>"
                              "<path d='M128 12 L128 244 C72 226 28 184 28 120 V48 Z' fill='#000000' fill-opacity='0.18'/>"
                              "<text x='128' y='150' font-family='DejaVu Sans, sans-serif' font-size='%3' font-weight='bold' "
                              "fill='#ffffff' text-anchor='middle'>%4</text></svg>")
            .arg(hslHex(hue, 65, 42))
            .arg(hslHex(hue2, 70, 80))
            .arg(initials.size() > 2 ? 62 : 78)
            .arg(initials)
            .toUtf8();
    }
    // Channel logos and anything else: a rounded tile with initials.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='256' height='256' viewBox='0 0 256 256'>"
                          "<rect x='8' y='8' width='240' height='240' rx='48' fill='%1'/>"
                          "<rect x='8' y='168' width='240' height='80' rx='0' fill='%2'/>"
                          "<text x='128' y='148' font-family='DejaVu Sans, sans-serif' font-size='%3' font-weight='bold' "
                          "fill='#ffffff' text-anchor='middle'>%4</text></svg>")
        .arg(hslHex(hue, 60, 40))
        .arg(hslHex(hue2, 60, 30))
        .arg(initials.size() > 2 ? 66 : 84)
        .arg(initials)
        .toUtf8();
}

} // namespace orvane::reference
