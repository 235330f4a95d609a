/*
 * Builds the JSON for the demo content server: configuration, match and highlight lists, stream
 * links and TV channels. The content is written into tables and literals here; only the base
 * address, the second-server switch and the clock reading passed in by the caller vary it. link()
 * makes the stream links and fixture() the league and team members, and the list methods combine
 * the two. Each call builds its answer anew from const methods, so no order of calls is needed. A
 * few texts must agree across methods: league keys with tab names, script keys with the links that
 * name them, and link headers with requiredMediaHeaders().
 */
#include "demo_data.h"

#include <QTimeZone>
#include <QUrl>

namespace orvane::reference {

namespace {

// Converts to UTC first, so the text ends in "Z" and has the same form as createdAt. matches()
// parses this text back, so a change of format here has to be made there too.
QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Turns a team name into the file name of its logo: "Riverside FC" gives "riverside-fc". Each
// character is mapped on its own, so runs of punctuation are not merged ("A. B" gives "a--b"), and
// names that differ only in punctuation share a logo.
QString slug(const QString &name)
{
    QString s = name.toLower();
    for (QChar &c : s)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return s;
}

// The texts are read through QLatin1StringView, which takes each byte as one character. A name in
// Burmese script would come out garbled here and needs a QString instead.
struct LeagueInfo
{
    // Used as the league's _id, as its logo's file name and as the text a tab is compared with, so
    // it must stay fit for a URL and equal to the tab= values in config().
    const char *key;
    const char *name;
    const char *subName;
};

// The match and highlight plans refer to these rows by index (0 is "epl", 2 is "mnl"). Add new
// leagues at the end: a row put in between would move the later plans to another league.
const LeagueInfo leagues[] = {
    {"epl", "Premier Demo League", "PDL"},
    {"laliga", "Liga Demo", "LD"},
    {"mnl", "Myanmar Demo League", "MDL"},
};

// One fixed stamp for every record, so repeated calls do not make unchanged data look updated.
const char *const createdAt = "2026-01-05T08:00:00.000Z";

} // namespace

DemoData::DemoData(QString base) : base_(std::move(base)) { }

// The request headers that go with a media folder, as name and value pairs. link() gives out the
// same values, so a header changed here must be changed there as well, or a player that follows
// the link sends something else than this list names.
QList<QPair<QByteArray, QByteArray>> DemoData::requiredMediaHeaders(const QString &folder, const QString &base)
{
    // The slash at the end is part of the value; link() builds its referer the same way from
    // base_.
    const QByteArray referer = (base + QStringLiteral("/")).toUtf8();
    if (folder == QLatin1StringView("live") || folder == QLatin1StringView("live2"))
        return {{"Referer", referer}, {"User-Agent", demoUserAgent}, {"X-Demo-Key", demoKey}};
    if (folder == QLatin1StringView("vod"))
        return {{"Referer", referer}, {"User-Agent", demoUserAgent}};
    // A folder not named above needs no headers, which the empty list expresses.
    return {};
}

// Makes one stream link; `kind` picks the address, the type and the way its headers are carried,
// while `name` is only the label. An unknown kind is not refused: the object then has no url and
// no type member. The _id comes from the kind alone, so two links of one kind share it unless the
// caller replaces it, as autoStreams() does.
QJsonObject DemoData::link(const QString &kind, const QString &name) const
{
    QJsonObject l{{QStringLiteral("name"), name},
                  {QStringLiteral("_id"), QStringLiteral("link-") + kind},
                  {QStringLiteral("createdAt"), QLatin1StringView(createdAt)},
                  {QStringLiteral("updatedAt"), QLatin1StringView(createdAt)},
                  {QStringLiteral("__v"), 0}};
    const QString referer = base_ + QStringLiteral("/");
    // The kind doubles as the media folder name, so "live2" leads to /media/live2/index.m3u8. In
    // the suffix "|" starts the headers and "&" separates them, which is why the referer and user
    // agent are encoded ("/" becomes "%2F"). The key is appended as it is, so it must not contain
    // either separator or a percent sign.
    if (kind == QLatin1StringView("live") || kind == QLatin1StringView("live2")) {
        // Headers in the address suffix, values percent-encoded as the format wants.
        l.insert(QStringLiteral("url"),
                 url(QStringLiteral("/media/%1/index.m3u8").arg(kind)) + QStringLiteral("|Referer=")
                     + QString::fromLatin1(QUrl::toPercentEncoding(referer)) + QStringLiteral("&User-Agent=")
                     + QString::fromLatin1(QUrl::toPercentEncoding(QLatin1StringView(demoUserAgent))) + QStringLiteral("&X-Demo-Key=")
                     + QLatin1StringView(demoKey));
        l.insert(QStringLiteral("type"), QStringLiteral("m3u8"));
    } else if (kind == QLatin1StringView("vod")) {
        // Headers in the link's own fields.
        l.insert(QStringLiteral("url"), url(QStringLiteral("/media/vod/index.m3u8")));
        l.insert(QStringLiteral("type"), QStringLiteral("hls"));
        // Plain values, not percent-encoded as in the live links: a JSON field has no separators
        // to protect.
        l.insert(QStringLiteral("referer"), referer);
        l.insert(QStringLiteral("user_agent"), QLatin1StringView(demoUserAgent));
    } else if (kind == QLatin1StringView("embed")) {
        l.insert(QStringLiteral("url"), url(QStringLiteral("/embed/hostile.html")));
        l.insert(QStringLiteral("type"), QStringLiteral("embed"));
        // Names a script by its key in config()'s custom_scripts; rename both together or the
        // reference leads nowhere.
        l.insert(QStringLiteral("custom_script"), QStringLiteral("demo_mark_page"));
    } else if (kind == QLatin1StringView("snippet")) {
        // Here the url member holds a piece of HTML instead of an address, while the type is
        // "embed" as for a plain page. A reader has to look at the value itself to tell the two
        // apart. The inserted address stands inside a quoted attribute, so it must not contain a
        // double quote.
        l.insert(QStringLiteral("url"),
                 QStringLiteral("<iframe src=\"%1\" width=\"100%\" height=\"100%\" frameborder=\"0\" "
                                "allowfullscreen></iframe>")
                     .arg(url(QStringLiteral("/embed/player.html"))));
        l.insert(QStringLiteral("type"), QStringLiteral("embed"));
    } else if (kind == QLatin1StringView("youtube")) {
        l.insert(QStringLiteral("url"), QStringLiteral("https://www.youtube.com/watch?v=") + QLatin1StringView(youtubeVideoId));
        // The spaces and capitals are part of the value: a reader finds "youtube" only after
        // trimming and ignoring case.
        l.insert(QStringLiteral("type"), QStringLiteral(" YouTube "));
    } else if (kind == QLatin1StringView("dead")) {
        l.insert(QStringLiteral("url"), url(QStringLiteral("/media/gone/index.m3u8")));
        l.insert(QStringLiteral("type"), QStringLiteral("m3u8"));
    }
    return l;
}

// Returns the whole configuration. Disabled tabs, slides and contacts are included with enabled
// set to false, so leaving them out is up to the reader.
QJsonObject DemoData::config() const
{
    // source_type and source_key are added only when given, so a tab without them lacks the
    // members instead of carrying empty ones. The TV tab has a type but no key, the Sports tab has
    // both, and the live tabs have neither.
    auto tab = [this](const QString &name, const QString &path, const QString &sourceType = {}, const QString &sourceKey = {},
                      bool enabled = true) {
        QJsonObject t{{QStringLiteral("name"), name}, {QStringLiteral("url"), url(path)}, {QStringLiteral("enabled"), enabled}};
        if (!sourceType.isEmpty())
            t.insert(QStringLiteral("source_type"), sourceType);
        if (!sourceKey.isEmpty())
            t.insert(QStringLiteral("source_key"), sourceKey);
        return t;
    };
    // `n` ties together the slide's _id, its cover image and its promo page, so it must be unique.
    // The order of display is a separate matter: slide 4 is last in the array but has the lowest
    // sort, 0.
    auto slide = [this](int n, const QString &title, const QString &subtitle, const QString &badge, bool enabled, int sort) {
        return QJsonObject{{QStringLiteral("_id"), QStringLiteral("slide-%1").arg(n)},
                           {QStringLiteral("cover"), url(QStringLiteral("/images/slide/%1.svg").arg(n))},
                           {QStringLiteral("url"), url(QStringLiteral("/promo/%1").arg(n))},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("badge"), badge},
                           {QStringLiteral("button_text"), QStringLiteral("Watch now")},
                           {QStringLiteral("enabled"), enabled},
                           {QStringLiteral("sort"), sort},
                           {QStringLiteral("createdAt"), QLatin1StringView(createdAt)},
                           {QStringLiteral("updatedAt"), QLatin1StringView(createdAt)},
                           {QStringLiteral("__v"), 0}};
    };
    // Takes a finished address, unlike tab() and slide(), because some contacts are tel: or
    // mailto: addresses that must not get the server's base in front. Callers wrap server paths in
    // url() themselves.
    auto contact = [](const QString &id, const QString &type, const QString &label, const QString &address, bool enabled, int sort) {
        return QJsonObject{{QStringLiteral("id"), id},       {QStringLiteral("type"), type},       {QStringLiteral("label"), label},
                           {QStringLiteral("url"), address}, {QStringLiteral("enabled"), enabled}, {QStringLiteral("sort"), sort}};
    };
    // The value is either the plain source or the Base64 of its UTF-8 bytes, and the object does
    // not say which. Both forms occur in the list below, so a reader has to recognise the form
    // from the value.
    auto script = [](const QString &key, const QString &source, bool base64) {
        return QJsonObject{{QStringLiteral("key"), key},
                           {QStringLiteral("value"), base64 ? QString::fromLatin1(source.toUtf8().toBase64()) : source}};
    };

    // Installed at document creation, before the page has a root element: it waits for the head.
    const QString genericAdBlock = QStringLiteral("(function(){function add(){var s=document.createElement('style');"
                                                  "s.textContent='.ad-banner,.promo-strip{display:none!important}';"
                                                  "(document.head||document.documentElement).appendChild(s);}"
                                                  "if(document.head){add();}else{document.addEventListener('DOMContentLoaded',add);}})();");
    // Sweeps again every second because a page may add such elements after it has loaded. It only
    // searches the document, so unlike the script above it need not wait for a head element.
    const QString hostAdBlock =
        QStringLiteral("(function(){function sweep(){document.querySelectorAll('.sponsor-corner').forEach(function(e){e.remove();});}"
                       "document.addEventListener('DOMContentLoaded',sweep);setInterval(sweep,1000);})();");
    // The element's id is the guard: a second run finds it and adds no second one. The script uses
    // document.head and document.body directly, so it must run once both exist; run at document
    // creation it would throw.
    const QString markPage = QStringLiteral("(function(){if(!document.getElementById('_injected')){var m=document.createElement('meta');"
                                            "m.id='_injected';document.head.appendChild(m);}document.body.style.background='#000';})();");

    return QJsonObject{
        {QStringLiteral("_id"), QStringLiteral("config-desktop")},
        {QStringLiteral("assets_url"), url(QStringLiteral("/images"))},
        {QStringLiteral("ns_url"), url(QStringLiteral("/ns/"))},
        {QStringLiteral("show_football"), true},
        {QStringLiteral("allow_zone"), QJsonArray{QStringLiteral("MM"), QStringLiteral("TH"), QStringLiteral("SG")}},
        {QStringLiteral("custom_scripts"),
         QJsonArray{script(QStringLiteral("desktop_embed_adblock"), genericAdBlock, true),
                    script(QStringLiteral("desktop_embed_adblock:127.0.0.1"), hostAdBlock, true),
                    script(QStringLiteral("demo_mark_page"), markPage, false)}},
        {QStringLiteral("live_tabs"),
         QJsonArray{tab(QStringLiteral("All"), QStringLiteral("/v1/matches?tab=all")),
                    tab(QStringLiteral("Premier"), QStringLiteral("/v1/matches?tab=epl")),
                    tab(QStringLiteral("Liga"), QStringLiteral("/v1/matches?tab=laliga")),
                    tab(QStringLiteral("မြန်မာ"), QStringLiteral("/v1/matches?tab=mnl"))}},
        {QStringLiteral("highlight_tabs"),
         QJsonArray{tab(QStringLiteral("Highlights"), QStringLiteral("/v1/highlights?tab=all")),
                    tab(QStringLiteral("Premier"), QStringLiteral("/v1/highlights?tab=epl"))}},
        {QStringLiteral("channel_tabs"),
         QJsonArray{
             tab(QStringLiteral("TV"), QStringLiteral("/v1/channel/get"), QStringLiteral("default")),
             tab(QStringLiteral("Sports"), QStringLiteral("/v1/channel/get?region=mm"), QStringLiteral("admin"), QStringLiteral("sports")),
             tab(QStringLiteral("Archive"), QStringLiteral("/v1/channel/get?source=archive"), QStringLiteral("default"), QString(),
                 false)}},
        {QStringLiteral("ad_slides"), QJsonArray{}},
        {QStringLiteral("carousel_sliders"),
         QJsonArray{
             slide(1, QStringLiteral("Match day, every day"), QStringLiteral("Live football in HD"), QStringLiteral("LIVE"), true, 1),
             slide(2, QStringLiteral("Never miss a goal"), QStringLiteral("Highlights within the hour"), QStringLiteral("NEW"), true, 2),
             slide(3, QStringLiteral("Hidden slide"), QStringLiteral("Disabled in the configuration"), QString(), false, 3),
             slide(4, QStringLiteral("ပွဲတိုင်း တိုက်ရိုက်"), QStringLiteral("TV channels around the clock"), QStringLiteral("TV"), true, 0)}},
        {QStringLiteral("contact_links"),
         QJsonArray{
             contact(QStringLiteral("c1"), QStringLiteral("telegram"), QStringLiteral("Telegram"), url(QStringLiteral("/support/telegram")),
                     true, 1),
             contact(QStringLiteral("c2"), QStringLiteral("viber"), QStringLiteral("Viber"), url(QStringLiteral("/support/viber")), true,
                     2),
             contact(QStringLiteral("c3"), QStringLiteral("messenger"), QStringLiteral("Messenger"),
                     url(QStringLiteral("/support/messenger")), true, 3),
             contact(QStringLiteral("c4"), QStringLiteral("phone"), QString(), QStringLiteral("tel:+9590000000"), true, 4),
             contact(QStringLiteral("c5"), QStringLiteral("email"), QStringLiteral("E-mail"),
                     QStringLiteral("mailto:support@orvane.invalid"), true, 5),
             contact(QStringLiteral("c6"), QStringLiteral("website"), QStringLiteral("Website"), url(QStringLiteral("/support")), true, 6),
             contact(QStringLiteral("c7"), QStringLiteral("line"), QStringLiteral("Hidden contact"), url(QStringLiteral("/support/line")),
                     false, 7)}},
        {QStringLiteral("app_message"),
         QJsonObject{{QStringLiteral("title"), QStringLiteral("Welcome to Orvane")},
                     {QStringLiteral("cover"), QStringLiteral("message.svg")},
                     {QStringLiteral("content"), QStringLiteral("This is the reference service. Sign in with a demo account to watch.")},
                     {QStringLiteral("version"), QStringLiteral("1.1.0")},
                     {QStringLiteral("is_update"), false},
                     {QStringLiteral("show_image"), true},
                     {QStringLiteral("show_status"), true},
                     {QStringLiteral("action_url"), url(QStringLiteral("/news"))},
                     {QStringLiteral("action_text"), QStringLiteral("Read more")},
                     {QStringLiteral("_id"), QStringLiteral("msg-welcome")}}},
        {QStringLiteral("marquee_text"),
         QJsonObject{{QStringLiteral("content"), QStringLiteral("ယနေ့ ပွဲစဉ်များကို တိုက်ရိုက် ကြည့်ရှုနိုင်ပါပြီ — Today's matches are live now")},
                     {QStringLiteral("url"), url(QStringLiteral("/news"))},
                     {QStringLiteral("_id"), QStringLiteral("marquee-1")}}},
        {QStringLiteral("createdAt"), QLatin1StringView(createdAt)},
        {QStringLiteral("updatedAt"), QLatin1StringView(createdAt)},
        {QStringLiteral("__v"), 3},
        {QStringLiteral("free_mode"), false},
    };
}

// The members every match and highlight share: league, teams and their logos.
QJsonObject DemoData::fixture(int leagueIndex, const char *home, const char *away) const
{
    // The index is not checked, so it must be a valid row of `leagues`, at present 0 to 2.
    const LeagueInfo &l = leagues[leagueIndex];
    const QString leagueLogo = url(QStringLiteral("/images/league/%1.svg").arg(QLatin1StringView(l.key)));
    // The league appears twice, as a nested object and as the flat league_name and league_logo.
    // matches() filters by the nested _id, while highlights() removes the nested object and keeps
    // the flat members.
    return QJsonObject{
        {QStringLiteral("league"),
         QJsonObject{{QStringLiteral("_id"), QLatin1StringView(l.key)},
                     {QStringLiteral("logo"), leagueLogo},
                     {QStringLiteral("name"), QLatin1StringView(l.name)},
                     {QStringLiteral("sub_name"), QLatin1StringView(l.subName)},
                     {QStringLiteral("createdAt"), QLatin1StringView(createdAt)},
                     {QStringLiteral("updatedAt"), QLatin1StringView(createdAt)}}},
        {QStringLiteral("league_name"), QLatin1StringView(l.name)},
        {QStringLiteral("league_logo"), leagueLogo},
        {QStringLiteral("home_team"), QLatin1StringView(home)},
        {QStringLiteral("away_team"), QLatin1StringView(away)},
        {QStringLiteral("home_logo"), url(QStringLiteral("/images/team/%1.svg").arg(slug(QLatin1StringView(home))))},
        {QStringLiteral("away_logo"), url(QStringLiteral("/images/team/%1.svg").arg(slug(QLatin1StringView(away))))},
    };
}

namespace {

// Inserts the members one by one; a key already present gets the new value. Members set here
// therefore win over those from fixture().
void setAll(QJsonObject &target, std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    for (const auto &[key, value] : members)
        target.insert(key, value);
}

} // namespace

// Builds all planned matches, unfiltered, around the caller's clock. The integer division drops
// the seconds: 125 s / 60 * 60 gives 120 s. Kick-off times thus stay the same for all calls within
// one minute, and move on with the clock after that.
QJsonArray DemoData::allMatches(const QDateTime &now) const
{
    // Kick-off times on whole minutes, relative to now.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 60 * 60, QTimeZone::utc());
    struct MatchPlan
    {
        const char *id;
        int league;
        const char *home;
        const char *away;
        // Minutes, negative for the past: 30 * 60 means thirty hours ahead, -5 * 60 five hours
        // ago. The value is multiplied by 60 once more for addSecs().
        qint64 minutesFromNow;
        // Set by hand, not worked out from the kick-off: m-live-2 began 70 minutes ago and yet is
        // not flagged as live.
        bool liveNow;
        const char *score;
        const char *streamsKind; // "record", "main", "auto"
    };
    // The ids are more than labels. matchStreams() goes by their prefixes, so a new match must
    // start with "m-", and with "m-finished" if it should offer only a replay.
    const MatchPlan plans[] = {
        {"m-live-1", 0, "Riverside FC", "Northgate Town", -30, true, "1 - 0", "record"},
        {"m-live-2", 1, "Harbour City", "Eastwood Rovers", -70, false, "2 - 2", "main"},
        {"m-soon-1", 0, "Kingsport United", "Westfield Athletic", 90, false, "", "auto"},
        {"m-soon-2", 2, "Ayeyar Stars", "Golden Valley FC", 200, false, "", "main"},
        {"m-tomorrow-1", 1, "Thanlwin United", "Inle Lakers", 30 * 60, false, "", "main"},
        {"m-finished-1", 2, "Bago Falcons", "Hill Town FC", -5 * 60, false, "2 - 1", "main"},
    };
    QJsonArray out;
    for (const MatchPlan &p : plans) {
        QJsonObject m = fixture(p.league, p.home, p.away);
        setAll(m,
               {{QStringLiteral("live_now"), p.liveNow},
                {QStringLiteral("is_highlight"), false},
                {QStringLiteral("stadium"), QStringLiteral("%1 Stadium").arg(QLatin1StringView(p.home))},
                {QStringLiteral("referee"), QStringLiteral("A. Referee")},
                {QStringLiteral("h2h"), QString()},
                {QStringLiteral("team_form"), QStringLiteral("WDLWW")},
                {QStringLiteral("prediction"), QString()},
                {QStringLiteral("time"), iso(base.addSecs(p.minutesFromNow * 60))},
                {QStringLiteral("score"), QLatin1StringView(p.score)},
                {QStringLiteral("total_link"), 3},
                {QStringLiteral("id"), QLatin1StringView(p.id)},
                {QStringLiteral("createdAt"), QLatin1StringView(createdAt)},
                {QStringLiteral("updatedAt"), QLatin1StringView(createdAt)},
                {QStringLiteral("__v"), 0}});
        // Decides what the match itself carries: "record" embeds the links, "auto" gives only a
        // type and streamer names, from which autoStreams() can make links. "main" has no branch
        // and adds nothing; its links come from matchStreams() by id.
        const QString kind = QLatin1StringView(p.streamsKind);
        if (kind == QLatin1StringView("record")) {
            QJsonArray streams{link(QStringLiteral("live"), QStringLiteral("HD (headers in address)")),
                               link(QStringLiteral("vod"), QStringLiteral("Replay (headers in fields)")),
                               link(QStringLiteral("embed"), QStringLiteral("Web player")),
                               link(QStringLiteral("youtube"), QStringLiteral("YouTube")),
                               link(QStringLiteral("dead"), QStringLiteral("Backup (offline)"))};
            // Inserted at position 1, so the second server comes right after the first and the
            // other links keep their order. The switch is read on each call, so a change shows in
            // the next list built.
            if (secondLiveServer_)
                streams.insert(1, link(QStringLiteral("live2"), QStringLiteral("HD 2 (second server)")));
            m.insert(QStringLiteral("streams"), streams);
        } else if (kind == QLatin1StringView("auto")) {
            m.insert(QStringLiteral("type"), QStringLiteral("football"));
            m.insert(QStringLiteral("streamers"), QJsonArray{QStringLiteral("alpha"), QStringLiteral("beta")});
        }
        out.append(m);
    }
    return out;
}

// Filters the full plan by league and day. An unknown tab gives an empty array, not an error. For
// example, at noon today's list has all six matches, and tomorrow's has only m-tomorrow-1, which
// starts at 18:00.
QJsonArray DemoData::matches(const QString &tab, const QDate &day, const QDateTime &now) const
{
    QJsonArray out;
    // "Today" is the calendar day in the server's own time zone, not in UTC, and `day` is taken as
    // a date in that zone too.
    const bool today = day == now.toLocalTime().date();
    for (const QJsonValue &v : allMatches(now)) {
        const QJsonObject m = v.toObject();
        const QString league = m.value(QStringLiteral("league")).toObject().value(QStringLiteral("_id")).toString();
        if (tab != QLatin1StringView("all") && tab != league)
            continue;
        // Today's list holds every planned match (they lie from five hours ago to thirty hours ahead,
        // so at some hours they span three calendar days); another day's list holds that day's.
        const QDateTime kickOff = QDateTime::fromString(m.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        // The parsed time is UTC and must be converted before its date is compared. In a zone 6.5
        // hours ahead, a kick-off at 20:00 UTC falls at 02:30 on the next day.
        if (today || kickOff.toLocalTime().date() == day)
            out.append(m);
    }
    return out;
}

// The date has no influence: every day gets the same highlights, timed relative to `now`. Only the
// tab filters, and an unknown one gives an empty array.
QJsonArray DemoData::highlights(const QString &tab, const QDate &, const QDateTime &now) const
{
    struct HighlightPlan
    {
        const char *id;
        int league;
        const char *home;
        const char *away;
        const char *score;
    };
    const HighlightPlan plans[] = {
        {"h-1", 0, "Riverside FC", "Kingsport United", "3 - 1"},
        {"h-2", 1, "Harbour City", "Thanlwin United", "0 - 0"},
        {"h-3", 0, "Northgate Town", "Westfield Athletic", "1 - 2"},
    };
    QJsonArray out;
    // Counts the highlights kept, not the rows looked at, so the times stay one hour apart under
    // any tab. With "all", h-1, h-2 and h-3 lie a day plus 1, 2 and 3 hours back; with "epl", h-2
    // is skipped and h-3 moves up to a day plus 2 hours.
    int n = 0;
    for (const HighlightPlan &p : plans) {
        // Compares with the table's key directly, before any object is built, because a
        // highlight's JSON does not keep the nested league that matches() reads.
        if (tab != QLatin1StringView("all") && tab != QLatin1StringView(leagues[p.league].key))
            continue;
        QJsonObject h = fixture(p.league, p.home, p.away);
        h.remove(QStringLiteral("league"));
        setAll(h,
               {{QStringLiteral("live_now"), false},
                {QStringLiteral("is_highlight"), true},
                {QStringLiteral("time"), iso(now.addDays(-1).addSecs(-3600 * ++n))},
                {QStringLiteral("score"), QLatin1StringView(p.score)},
                {QStringLiteral("id"), QLatin1StringView(p.id)}});
        out.append(h);
    }
    return out;
}

// Returns the links for one match id, or JSON null when the id does not have the form of a match
// id. Callers must tell null from an array. Only the prefix is checked, so an id that is in no
// list, such as "m-x", still gets links.
QJsonValue DemoData::matchStreams(const QString &matchId) const
{
    if (!matchId.startsWith(QLatin1StringView("m-")))
        return QJsonValue::Null;
    // Must come before the general answer below, since a finished match also starts with "m-" and
    // would otherwise be offered live links.
    if (matchId.startsWith(QLatin1StringView("m-finished")))
        return QJsonArray{link(QStringLiteral("vod"), QStringLiteral("Full match replay"))};
    return QJsonArray{link(QStringLiteral("live"), QStringLiteral("Server 1 HD")),
                      link(QStringLiteral("snippet"), QStringLiteral("Web player (snippet)")),
                      link(QStringLiteral("embed"), QStringLiteral("Web player")), link(QStringLiteral("dead"), QString())};
}

// Works like matchStreams() with the prefix "h-": null for other ids, and the same two links for
// every highlight.
QJsonValue DemoData::highlightStreams(const QString &highlightId) const
{
    if (!highlightId.startsWith(QLatin1StringView("h-")))
        return QJsonValue::Null;
    return QJsonArray{link(QStringLiteral("vod"), QStringLiteral("Highlights")),
                      link(QStringLiteral("youtube"), QStringLiteral("On YouTube"))};
}

// Makes one live link per streamer, in the order given; no streamers give an empty array. Neither
// the type nor the id is checked against the planned matches, and they only go into the texts.
QJsonArray DemoData::autoStreams(const QString &type, const QStringList &streamers, const QString &id) const
{
    QJsonArray out;
    for (const QString &s : streamers) {
        // The arg() call with two values fills both places in one pass, so a "%2" inside a
        // streamer's name stays as text and is not replaced by the type.
        QJsonObject l = link(QStringLiteral("live"), QStringLiteral("%1 (%2)").arg(s, type));
        // All these links are of kind "live" and would share the _id "link-live". The new one
        // tells them apart: streamer alpha for m-soon-1 gives "auto-m-soon-1-alpha". A streamer
        // named twice still yields the same _id twice.
        l.insert(QStringLiteral("_id"), QStringLiteral("auto-%1-%2").arg(id, s));
        out.append(l);
    }
    return out;
}

// Picks a fixed channel list by source. A source other than "sports" or "archive" gets the default
// list, so a mistyped one is answered with channels instead of an error.
QJsonArray DemoData::channels(const QString &source) const
{
    // total_link is counted from the streams passed in, so the two cannot drift apart when a
    // channel's links are changed. The id also names the logo file.
    auto channel = [this](const QString &id, const QString &name, std::optional<int> sort, QJsonArray streams) {
        QJsonObject c{{QStringLiteral("_id"), id},
                      {QStringLiteral("logo"), url(QStringLiteral("/images/channel/%1.svg").arg(id))},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("total_link"), int(streams.size())},
                      {QStringLiteral("createdAt"), QLatin1StringView(createdAt)},
                      {QStringLiteral("updatedAt"), QLatin1StringView(createdAt)},
                      {QStringLiteral("__v"), 0},
                      {QStringLiteral("streams"), streams}};
        // A channel without a position has no sort member at all, which differs from sort 0.
        // Orvane Sports is such a case, so readers must cope with its absence.
        if (sort)
            c.insert(QStringLiteral("sort"), *sort);
        return c;
    };
    if (source == QLatin1StringView("sports")) {
        return QJsonArray{
            channel(QStringLiteral("sports-arena"), QStringLiteral("Sports Arena"), 2,
                    {link(QStringLiteral("live"), QStringLiteral("Main")), link(QStringLiteral("embed"), QStringLiteral("Web"))}),
            channel(QStringLiteral("goal-tv"), QStringLiteral("Goal TV"), 1, {link(QStringLiteral("vod"), QStringLiteral("Main"))}),
        };
    }
    if (source == QLatin1StringView("archive"))
        return QJsonArray{channel(QStringLiteral("archive-1"), QStringLiteral("Archive One"), 1, {link(QStringLiteral("vod"), QString())})};
    // The array is not in sort order (3, none, 1, 5), so a reader that wants that order has to
    // sort for itself. Orvane Movies lists its dead link first, so a player that starts with the
    // first link has to move on to the second.
    return QJsonArray{
        channel(QStringLiteral("orvane-news"), QStringLiteral("Orvane News"), 3, {link(QStringLiteral("live"), QStringLiteral("HD"))}),
        channel(QStringLiteral("orvane-sports"), QStringLiteral("Orvane Sports"), std::nullopt,
                {link(QStringLiteral("vod"), QStringLiteral("HD")), link(QStringLiteral("embed"), QStringLiteral("Web")),
                 link(QStringLiteral("youtube"), QStringLiteral("YouTube"))}),
        channel(QStringLiteral("orvane-movies"), QStringLiteral("Orvane Movies"), 1,
                {link(QStringLiteral("dead"), QStringLiteral("Offline")), link(QStringLiteral("vod"), QStringLiteral("Backup"))}),
        channel(QStringLiteral("mrtv-demo"), QStringLiteral("ရုပ်မြင်သံကြား"), 5, {link(QStringLiteral("snippet"), QStringLiteral("Web"))}),
    };
}

} // namespace orvane::reference
