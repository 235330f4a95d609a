/*
 * Builds JSON text by hand, as UTF-8 bytes, for the benchmarks to parse. Every varying value comes
 * from loop indexes and the counts passed in, so equal arguments give identical bytes and runs can
 * be compared. The match and channel builders call one shared stream builder for their nested
 * arrays, while the configuration takes no arguments and has a fixed size. Nothing is cached here:
 * each call builds the text anew, so a caller that times parsing should keep the result.
 */
#pragma once

// Deterministic service answers of realistic shape and size for the record benchmarks.

#include <QByteArray>
#include <QString>

namespace orvane::bench {

inline QByteArray link(int i)
{
    // Each arg() call fills every occurrence of the lowest-numbered marker left, so the call order
    // must follow the numbering. The second call pads to 12 decimal digits, giving a 24-character
    // _id: link(7) ends in 000000000007 and uses cdn7 and stream7.
    return QString::fromLatin1(
               R"({"url":"https://cdn%1.example.net/live/stream%1/index.m3u8|Referer=https://example.net/&User-Agent=Mozilla/5.0","name":"Server %1 HD","type":"m3u8","referer":"https://example.net/","user_agent":"Mozilla/5.0 Macintosh","_id":"66a1f0c2e4b0%2","createdAt":"2026-12-16T08:00:00.000Z","updatedAt":"2026-12-16T08:05:00.000Z","custom_script":"","__v":0})")
        .arg(i)
        .arg(i, 12, 10, QLatin1Char('0'))
        .toUtf8();
}

inline QByteArray matchList(int count, int streamsPerMatch)
{
    // The list sits inside an object under "matches", so a count of 0 still yields a valid
    // document with an empty array.
    QByteArray out = R"({"matches":[)";
    for (int i = 0; i < count; ++i) {
        // The comma goes before each element but the first, because JSON allows no trailing comma.
        if (i)
            out += ',';
        QByteArray streams = "[";
        for (int s = 0; s < streamsPerMatch; ++s) {
            if (s)
                streams += ',';
            // Numbers streams across the whole list, so no two matches share one: with 3 per
            // match, match 2 gets 6, 7 and 8.
            streams += link(i * streamsPerMatch + s);
        }
        streams += ']';
        // The template stops right after the "streams" key, leaving the object open for the array
        // appended below. Leagues repeat every 40 matches, so match 41 is in League 1 again, and
        // every third match from 0 is live. %3 stands outside quotes, which makes it a JSON
        // boolean.
        out +=
            QString::fromLatin1(
                R"({"league":{"_id":"lg%1","logo":"https://img.example.net/leagues/%1.png","name":"League %1","sub_name":"L%1","createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-01T00:00:00.000Z"},"league_name":"League %1","league_logo":"https://img.example.net/leagues/%1.png","home_team":"Home Team %2","away_team":"Away Team %2","home_logo":"https://img.example.net/teams/h%2.png","away_logo":"https://img.example.net/teams/a%2.png","live_now":%3,"is_highlight":false,"stadium":"Stadium %2","referee":"Referee %2","h2h":"","team_form":"WWDLW","prediction":"","time":"2026-12-16T19:30:00.000Z","score":"1 - 0","total_link":%4,"id":"match%2","createdAt":"2026-12-15T00:00:00.000Z","updatedAt":"2026-12-16T00:00:00.000Z","__v":0,"type":"auto","streamers":["alpha","beta"],"streams":)")
                .arg(i % 40)
                .arg(i)
                .arg(i % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(streamsPerMatch)
                .toUtf8();
        out += streams + '}';
    }
    out += "]}";
    return out;
}

// Unlike the match list, the top level here is a bare array, so readers must take the document's
// array, not its object.
inline QByteArray channelList(int count, int streamsPerChannel)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        QByteArray streams = "[";
        for (int s = 0; s < streamsPerChannel; ++s) {
            if (s)
                streams += ',';
            streams += link(i * streamsPerChannel + s);
        }
        streams += ']';
        // The multiplier scatters the sort values so they don't follow list order: with 500
        // channels, channels 0, 1 and 2 get 0, 419 and 338. The product must fit an int, which
        // holds for i up to 271181.
        out +=
            QString::fromLatin1(
                R"({"_id":"ch%1","logo":"https://img.example.net/channels/%1.png","name":"Channel %1","sort":%2,"total_link":%3,"createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-01T00:00:00.000Z","__v":0,"streams":)")
                .arg(i)
                .arg((i * 7919) % count)
                .arg(streamsPerChannel)
                .toUtf8();
        out += streams + '}';
    }
    out += ']';
    return out;
}

inline QByteArray config()
{
    auto tabs = [](const char *kind, int n) {
        QByteArray t = "[";
        for (int i = 0; i < n; ++i) {
            if (i)
                t += ',';
            t +=
                QString::fromLatin1(
                    R"({"name":"%1 %2","url":"https://content.example.net/v1/%1/%2","source_type":"admin","source_key":"key%2","enabled":true})")
                    .arg(QLatin1StringView(kind))
                    .arg(i)
                    .toUtf8();
        }
        return t + ']';
    };
    QByteArray slides = "[";
    for (int i = 0; i < 12; ++i) {
        if (i)
            slides += ',';
        slides +=
            QString::fromLatin1(
                R"({"_id":"sl%1","cover":"https://img.example.net/slides/%1.jpg","url":"https://example.net/promo/%1","title":"Promotion %1","subtitle":"Watch every match live","badge":"NEW","button_text":"Watch","enabled":true,"sort":%1,"createdAt":"2026-12-01T10:00:00.000Z","updatedAt":"2026-12-02T10:00:00.000Z","__v":0})")
                .arg(i)
                .toUtf8();
    }
    slides += ']';
    QByteArray contacts = "[";
    // The loop below indexes this array with its own fixed bound of 6, so change both together.
    const char *types[] = {"telegram", "viber", "messenger", "phone", "email", "website"};
    for (int i = 0; i < 6; ++i) {
        if (i)
            contacts += ',';
        contacts += QString::fromLatin1(
                        R"({"id":"ct%1","type":"%2","label":"Support %1","url":"https://example.net/contact/%1","enabled":true,"sort":%1})")
                        .arg(i)
                        .arg(QLatin1StringView(types[i]))
                        .toUtf8();
    }
    contacts += ']';
    QByteArray scripts = "[";
    for (int i = 0; i < 6; ++i) {
        if (i)
            scripts += ',';
        // Each value is one 4,000-byte string, so the six scripts put about 24 kB of plain string
        // data into the configuration.
        scripts += R"({"key":"adblock_)" + QByteArray::number(i) + R"(","value":")" + QByteArray(4000, 'A') + "\"}";
    }
    scripts += ']';
    // Each piece is already a complete array, so the literals between them supply only the commas
    // and keys. The same slides are written twice, under ad_slides and carousel_sliders.
    return R"({"_id":"cfg","assets_url":"https://img.example.net/","ns_url":"https://ns.example.net/","show_football":true,"allow_zone":["MM","TH","SG"],"custom_scripts":)"
        + scripts + R"(,"live_tabs":)" + tabs("live", 6) + R"(,"highlight_tabs":)" + tabs("highlight", 4) + R"(,"channel_tabs":)"
        + tabs("channel", 5) + R"(,"ad_slides":)" + slides + R"(,"carousel_sliders":)" + slides + R"(,"contact_links":)" + contacts
        + R"(,"app_message":{"title":"Update available","cover":"https://img.example.net/msg.png","content":"A new version is ready.","version":"2.1.0","is_update":true,"show_image":true,"show_status":true,"action_url":"https://example.net/download","action_text":"Download","_id":"msg1"},"marquee_text":{"content":"Welcome to the service","url":"https://example.net/news","_id":"mq1"},"createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-12-16T00:00:00.000Z","__v":7,"free_mode":false})";
}

} // namespace orvane::bench
