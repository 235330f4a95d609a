// Record readers and writers: lenient presence, strict types with the key path in the error,
// absent lists kept absent, exact write orders, equality and hashes, slide ids and dates, channel order.

#include "models/account_model.h"
#include "models/channel_model.h"
#include "models/config_model.h"
#include "models/match_model.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace orvane;

namespace {

// Turns a fixture literal into a JSON object. A fixture that does not parse, or whose top level is
// a list or a plain value, aborts the whole run through qFatal, so a typo in a test cannot pass
// for a reader that refused its input.
QJsonObject obj(const char *json)
{
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &e);
    // The isObject() half matters as much as the parse error: object() on a document holding a
    // list returns an empty object, and the tests that expect absent members would then pass
    // without having read their fixture.
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", json);
    return doc.object();
}

using Reader = std::function<void(const QJsonObject &)>;

// Maps the name in the "record" column to the reader it stands for. The lambdas drop the record
// that was read, since the table test asks just whether the read throws. A new record type needs
// an entry here before its rows can run; the hash is const, so an unknown name yields an empty
// function, and calling that throws std::bad_function_call instead of RecordFormatError.
const QHash<QString, Reader> &recordReaders()
{
    static const QHash<QString, Reader> r{
        {QStringLiteral("account"), [](const QJsonObject &o) { AccountModel::fromJson(o); }},
        {QStringLiteral("config"), [](const QJsonObject &o) { ConfigModel::fromJson(o); }},
        {QStringLiteral("slider"), [](const QJsonObject &o) { SliderModel::fromJson(o); }},
        {QStringLiteral("match"), [](const QJsonObject &o) { MatchModel::fromJson(o); }},
        {QStringLiteral("link"), [](const QJsonObject &o) { LinkModel::fromJson(o); }},
        {QStringLiteral("league"), [](const QJsonObject &o) { LeagueModel::fromJson(o); }},
        {QStringLiteral("channel"), [](const QJsonObject &o) { ChannelModel::fromJson(o); }},
    };
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after: readers_data() feeds readers(), writeOrders_data() feeds writeOrders(). The
// other slots hold their fixtures themselves.
class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers_data();
    void readers();
    void errorPathIncludesWhereTheRecordSits();
    void absentListsStayAbsent();
    void configReadsEveryMember();
    void sliderIdFallsBackToUnderscoreId();
    void writeOrders_data();
    void writeOrders();
    void writerEscapesTexts();
    void equalityAndHash();
    void channelsOrderBySortThenPosition();
};

// Each row gives a record name, a JSON text and the key path expected in the error. Paths use dots
// for members and zero-based brackets for list items, as in devices[0].device_id.
void TestRecords::readers_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    // Empty: the read succeeds; otherwise the error must name this key path.
    QTest::addColumn<QString>("failingPath");

    // The row name comes first because it is what a failing run prints. Record and path go through
    // fromLatin1, so both have to stay plain ASCII; the JSON is kept as raw bytes.
    const auto row = [](const char *name, const char *record, const char *json, const char *path) {
        QTest::newRow(name) << QString::fromLatin1(record) << QByteArray(json) << QString::fromLatin1(path);
    };
    // The dates here are arbitrary texts such as "c" and "u", and the row still expects success:
    // the account keeps createdAt and updatedAt as text. Compare the slider rows below, where the
    // same keys must hold a real date.
    row("account full", "account",
        R"({"_id":"a1","name":"kyaw","email":"k@x.mm","device_limit":2,"expiry_date":"2027-01-01",
           "is_banned":false,"show_adult":false,"devices":[{"platform":"mac","device_id":"d1",
           "device_model":"MacBookPro","last_active":"2026-12-01T10:00:00Z"}],
           "createdAt":"c","updatedAt":"u","is_premium":true})",
        "");
    // An explicit null counts as a missing key for a text, a list and a number alike, so none of
    // the three may raise a type error.
    row("account nulls read as absent", "account", R"({"_id":null,"devices":null,"device_limit":null})", "");
    row("account unknown keys ignored", "account", R"({"extra":{"deep":[1,2]}})", "");
    row("account limit as text", "account", R"({"device_limit":"2"})", "device_limit");
    // A JSON number is not enough for a whole-number member: 2.5 has to be refused, not cut down
    // to 2.
    row("account limit with fraction", "account", R"({"device_limit":2.5})", "device_limit");
    row("account premium as text", "account", R"({"is_premium":"true"})", "is_premium");
    row("account devices not a list", "account", R"({"devices":{}})", "devices");
    // The empty object at index 0 is a valid device because every member may be absent. The fault
    // is the text at index 1, so the path must say devices[1], which shows that the index follows
    // the item being read.
    row("account device not an object", "account", R"({"devices":[{}, "d2"]})", "devices[1]");
    row("account device id as number", "account", R"({"devices":[{"device_id":5}]})", "devices[0].device_id");

    row("config empty", "config", "{}", "");
    row("config zone holds a number", "config", R"({"allow_zone":["MM",7]})", "allow_zone[1]");
    row("config app message as text", "config", R"({"app_message":"hello"})", "app_message");
    row("config marquee content as number", "config", R"({"marquee_text":{"content":1}})", "marquee_text.content");
    row("config tab enabled as text", "config", R"({"live_tabs":[{"name":"Live","enabled":"true"}]})", "live_tabs[0].enabled");
    row("config tab not an object", "config", R"({"channel_tabs":[[]]})", "channel_tabs[0]");
    row("config version as text", "config", R"({"__v":"0"})", "__v");
    // The config's own createdAt has to be text, but configReadsEveryMember() and the slide rows
    // below show where a date is merely typed and where it is parsed too.
    row("config createdAt as number", "config", R"({"createdAt":1})", "createdAt");
    row("config free mode as number", "config", R"({"free_mode":1})", "free_mode");
    row("config script value as number", "config", R"({"custom_scripts":[{"key":"k","value":2}]})", "custom_scripts[0].value");
    row("config contact sort as text", "config", R"({"contact_links":[{"sort":"1"}]})", "contact_links[0].sort");
    // The right JSON type is not sufficient for a slide date: "yesterday" is text but does not
    // parse as a date, and the error carries the same kind of path as a type error.
    row("config slide date not a date", "config", R"({"carousel_sliders":[{"createdAt":"yesterday"}]})", "carousel_sliders[0].createdAt");
    // 20240101 resembles a compact date, yet it arrives as a number, so it is refused for its
    // type.
    row("config ad slide date as number", "config", R"({"ad_slides":[{"updatedAt":20240101}]})", "ad_slides[0].updatedAt");

    // This row and the next three list the accepted spellings: T or a space between date and time,
    // a zone as Z or as an offset, a date alone, and the compact form without dashes or colons.
    // Slashes are refused.
    row("slider date with zone and millis", "slider", R"({"createdAt":"2024-05-01T10:00:00.000Z"})", "");
    row("slider date only", "slider", R"({"createdAt":"2024-05-01"})", "");
    row("slider date with space and offset", "slider", R"({"updatedAt":"2024-05-01 10:00:00+06:30"})", "");
    row("slider compact date", "slider", R"({"createdAt":"20240501T1000"})", "");
    row("slider slashed date", "slider", R"({"createdAt":"2024/05/01"})", "createdAt");
    // An empty text is a present value, unlike null, so it goes through date parsing and fails
    // there.
    row("slider empty date", "slider", R"({"createdAt":""})", "createdAt");
    row("slider version as text", "slider", R"({"__v":"1"})", "__v");
    row("slider id as number", "slider", R"({"id":3})", "id");

    row("match streamers hold a number", "match", R"({"streamers":["a",1]})", "streamers[1]");
    // The league is read as a nested object. The writer turns it into a bare id, as the "match"
    // row of writeOrders_data() shows, so written match JSON does not have the shape this reader
    // accepts.
    row("match league as text", "match", R"({"league":"premier"})", "league");
    row("match league name as number", "match", R"({"league":{"name":1}})", "league.name");
    row("match link version as text", "match", R"({"streams":[{"url":"u"},{"__v":"0"}]})", "streams[1].__v");
    row("match live as number", "match", R"({"live_now":1})", "live_now");
    row("match total link as text", "match", R"({"total_link":"3"})", "total_link");
    row("link user agent as number", "link", R"({"user_agent":5})", "user_agent");
    row("league sub name as bool", "league", R"({"sub_name":true})", "sub_name");

    // These three rows fix the order of the channel's two id keys. `_id` is looked at first, and
    // `id` is type-checked when `_id` is missing; beside a usable `_id` of "c1" even the number 1
    // under `id` raises nothing. Sliders prefer the keys the other way round.
    row("channel _id as number", "channel", R"({"_id":1})", "_id");
    row("channel id tested without _id", "channel", R"({"id":1})", "id");
    row("channel id untested beside _id", "channel", R"({"_id":"c1","id":1})", "");
    row("channel total link as text", "channel", R"({"total_link":"2"})", "total_link");
    row("channel sort as text", "channel", R"({"sort":"2"})", "sort");
}

// Runs one row. Success rows need just a quiet return, while failure rows must throw
// RecordFormatError; an exception of another type is not caught here and is not accepted as a
// refusal.
void TestRecords::readers()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    QFETCH(QString, failingPath);
    const QJsonObject o = obj(json.constData());
    // Outside the try block on purpose of the check: if a lenient read throws, the exception
    // leaves the slot and the row does not pass.
    if (failingPath.isEmpty()) {
        recordReaders()[record](o);
        return;
    }
    try {
        recordReaders()[record](o);
        QFAIL("the read should have failed");
    } catch (const RecordFormatError &e) {
        // The quotes are part of the search text, so the whole path has to match. For the path id
        // the test looks for "id" with its quotes, which does not occur in a message naming "_id"
        // or "data.id".
        const QString expected = QStringLiteral("\"%1\"").arg(failingPath);
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
}

// A record nested in an answer must report its position from the top of that answer. The other
// error tests search for a part of the message; this one compares the full wording, so rephrasing
// the message means changing this line too.
void TestRecords::errorPathIncludesWhereTheRecordSits()
{
    // The reader receives a pointer to this path, so it is a named local that outlives the call.
    // The parts join up as data, then .streams, then [0], then .name.
    const JsonPath root = JsonPath::root(QLatin1StringView("data"));
    try {
        MatchModel::fromJson(obj(R"({"streams":[{"name":false}]})"), &root);
        QFAIL("the read should have failed");
    } catch (const RecordFormatError &e) {
        QCOMPARE(e.message(), QStringLiteral("Wrong JSON type at \"data.streams[0].name\": expected text, got bool"));
    }
}

// The list members are optionals, and the difference between "not sent" and "sent empty" has to
// survive reading. Falling back to an empty list in a reader would erase it.
void TestRecords::absentListsStayAbsent()
{
    const ConfigModel none = ConfigModel::fromJson(obj("{}"));
    QVERIFY(!none.liveTabs);
    QVERIFY(!none.allowZone);
    QVERIFY(!none.carouselSliders);
    // The same kind of member, now sent as []. The checks below test the optional first and look
    // inside it second, because dereferencing an empty optional is undefined.
    const ConfigModel empty = ConfigModel::fromJson(obj(R"({"live_tabs":[],"allow_zone":[]})"));
    QVERIFY(empty.liveTabs && empty.liveTabs->isEmpty());
    QVERIFY(empty.allowZone && empty.allowZone->isEmpty());
    QVERIFY(!AccountModel::fromJson(obj("{}")).devices);
    QVERIFY(!MatchModel::fromJson(obj("{}")).streams);
    QVERIFY(!MatchModel::fromJson(obj("{}")).streamers);
}

// Reads one configuration with every nested record kind filled in, then samples members from them.
// It catches a key wired to the wrong member, which the failure rows cannot show because they stop
// at the first error.
void TestRecords::configReadsEveryMember()
{
    const ConfigModel c = ConfigModel::fromJson(obj(R"({
        "_id":"cfg","assets_url":"https://a/","ns_url":"https://n/","show_football":true,
        "allow_zone":["MM","TH"],"custom_scripts":[{"key":"adblock","value":"eA=="}],
        "live_tabs":[{"name":"Live","url":"https://c/live","enabled":true}],
        "highlight_tabs":[{"name":"HL"}],
        "channel_tabs":[{"name":"TV","source_type":"admin","source_key":"k","enabled":false}],
        "ad_slides":[],"carousel_sliders":[{"_id":"s1","sort":2,"enabled":false}],
        "contact_links":[{"id":"c1","type":"telegram","label":"Support","url":"tg://x","enabled":true,"sort":1}],
        "app_message":{"title":"T","is_update":true,"_id":"m1"},
        "marquee_text":{"content":"Hello","url":"https://m","_id":"q1"},
        "createdAt":"2024-01-01","updatedAt":"2024-01-02","__v":3,"free_mode":false})"));
    QCOMPARE(c.id, QStringLiteral("cfg"));
    QCOMPARE(c.allowZone, QStringList({QStringLiteral("MM"), QStringLiteral("TH")}));
    QCOMPARE(c.liveTabs->at(0).url, QStringLiteral("https://c/live"));
    QCOMPARE(c.channelTabs->at(0).sourceType, QStringLiteral("admin"));
    // The members compared here are optionals, so false must have been read: an absent value would
    // not equal false. The same holds for freeMode below.
    QCOMPARE(c.channelTabs->at(0).enabled, false);
    QCOMPARE(c.carouselSliders->at(0).id, QStringLiteral("s1"));
    QCOMPARE(c.contactLinks->at(0).sort, 1);
    QCOMPARE(c.appMessage->isUpdate, true);
    QCOMPARE(c.appMessage->id, QStringLiteral("m1"));
    QCOMPARE(c.marqueeText->id, QStringLiteral("q1"));
    QCOMPARE(c.freeMode, false);
    // The script's value comes back character for character as it was sent; reading does not
    // decode it.
    QCOMPARE(c.customScripts->at(0).value, QStringLiteral("eA=="));
}

// Covers the four cases of a slider's two id keys: `_id` alone is used, `id` wins when both are
// present, a null `id` falls back to `_id`, and with neither the id stays absent.
void TestRecords::sliderIdFallsBackToUnderscoreId()
{
    QCOMPARE(SliderModel::fromJson(obj(R"({"_id":"x"})")).id, QStringLiteral("x"));
    QCOMPARE(SliderModel::fromJson(obj(R"({"_id":"x","id":"y"})")).id, QStringLiteral("y"));
    QCOMPARE(SliderModel::fromJson(obj(R"({"_id":"x","id":null})")).id, QStringLiteral("x"));
    QVERIFY(!SliderModel::fromJson(obj("{}")).id);
}

// Compares bytes and not parsed objects, because QJsonObject equality ignores the order of keys.
// Several fixtures list their keys in roughly the reverse of the expected order, so a writer that
// merely echoed its input would fail.
void TestRecords::writeOrders_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");

    // The device's last member is left absent, and the expected text has it as "last_active":null:
    // inside a device, a missing value is still written.
    Devices d{QStringLiteral("mac"), QStringLiteral("d1"), QStringLiteral("Mac"), std::nullopt};
    AccountModel a;
    a.id = QStringLiteral("a");
    a.deviceLimit = 2;
    a.isPremium = true;
    a.devices = QList<Devices>{d};
    QTest::newRow("account")
        << toJsonBytes(a.toJson())
        << QByteArray(R"({"_id":"a","name":null,"email":null,"device_limit":2,"expiry_date":null,"is_banned":null,)"
                      R"("show_adult":null,"devices":[{"platform":"mac","device_id":"d1","device_model":"Mac","last_active":null}],)"
                      R"("createdAt":null,"updatedAt":null,"is_premium":true})");
    // The device list is the exception among the account's members. Absent texts, numbers and
    // flags are written as null, whereas an absent list drops the "devices" key altogether.
    a.devices.reset();
    QTest::newRow("account without devices")
        << toJsonBytes(a.toJson())
        << QByteArray(R"({"_id":"a","name":null,"email":null,"device_limit":2,"expiry_date":null,"is_banned":null,)"
                      R"("show_adult":null,"createdAt":null,"updatedAt":null,"is_premium":true})");

    // The id is read from `_id` but written as `id`. The creation date and `__v` are read and then
    // left out of the output.
    const SliderModel s = SliderModel::fromJson(obj(R"({"_id":"s","cover":"c","url":"u","title":"t","subtitle":"st",
        "badge":"b","button_text":"go","enabled":true,"sort":4,"createdAt":"2024-01-01","__v":1})"));
    QTest::newRow("slider")
        << toJsonBytes(s.toJson())
        << QByteArray(
               R"({"id":"s","cover":"c","url":"u","title":"t","subtitle":"st","badge":"b","button_text":"go","enabled":true,"sort":4})");

    // Shows the config's three ways of writing what is absent: null for single values and for
    // allow_zone, [] for the record lists, and no key at all for the config's own id, even though
    // it is set below.
    ConfigModel c;
    c.freeMode = true;
    // The third text is the marquee's id. It does not appear in the expected output, which holds
    // content and url alone.
    c.marqueeText = MarqueeText{QStringLiteral("hi"), QStringLiteral("u"), QStringLiteral("m")};
    c.liveTabs = QList<TabModel>{TabModel{QStringLiteral("L"), QStringLiteral("u"), std::nullopt, std::nullopt, true}};
    c.id = QStringLiteral("never written");
    QTest::newRow("config")
        << toJsonBytes(c.toJson())
        << QByteArray(R"({"show_football":null,"allow_zone":null,"app_message":null,"assets_url":null,"ns_url":null,)"
                      R"("marquee_text":{"content":"hi","url":"u"},"custom_scripts":[],)"
                      R"("live_tabs":[{"name":"L","url":"u","source_type":null,"source_key":null,"enabled":true}],)"
                      R"("highlight_tabs":[],"channel_tabs":[],"ad_slides":[],"carousel_sliders":[],"contact_links":[],"free_mode":true})");

    // Unlike the marquee, an app message does write its `_id`, as the last key.
    const AppMessage m = AppMessage::fromJson(obj(R"({"_id":"i","action_text":"at","action_url":"au","show_status":true,
        "show_image":false,"is_update":true,"version":"2.0","content":"c","cover":"cv","title":"t"})"));
    QTest::newRow("app message") << toJsonBytes(m.toJson())
                                 << QByteArray(
                                        R"({"title":"t","cover":"cv","content":"c","version":"2.0","is_update":true,"show_image":false,)"
                                        R"("show_status":true,"action_url":"au","action_text":"at","_id":"i"})");

    const ContactLink cl = ContactLink::fromJson(obj(R"({"sort":1,"enabled":true,"url":"u","label":"l","type":"viber","id":"i"})"));
    QTest::newRow("contact") << toJsonBytes(cl.toJson())
                             << QByteArray(R"({"id":"i","type":"viber","label":"l","url":"u","enabled":true,"sort":1})");
    const CustomScript cs = CustomScript::fromJson(obj(R"({"value":"v","key":"k"})"));
    QTest::newRow("script") << toJsonBytes(cs.toJson()) << QByteArray(R"({"key":"k","value":"v"})");

    // Just the six members that describe the stream are written; the id, both dates and `__v` are
    // dropped.
    const LinkModel l = LinkModel::fromJson(obj(R"({"__v":0,"custom_script":"cs","updatedAt":"u","createdAt":"c","_id":"i",
        "user_agent":"ua","referer":"r","type":"m3u8","name":"n","url":"https://s/x.m3u8"})"));
    QTest::newRow("link")
        << toJsonBytes(l.toJson())
        << QByteArray(R"({"url":"https://s/x.m3u8","name":"n","type":"m3u8","referer":"r","user_agent":"ua","custom_script":"cs"})");

    const LeagueModel lg =
        LeagueModel::fromJson(obj(R"({"updatedAt":"u","createdAt":"c","sub_name":"s","name":"n","logo":"l","_id":"i"})"));
    QTest::newRow("league") << toJsonBytes(lg.toJson())
                            << QByteArray(R"({"_id":"i","logo":"l","name":"n","sub_name":"s","createdAt":"c","updatedAt":"u"})");

    // The channel's id and total link are read but not written. The stream inside shows that a
    // link writes its absent members as null wherever it is nested.
    const ChannelModel ch =
        ChannelModel::fromJson(obj(R"({"streams":[{"url":"x"}],"sort":2,"name":"MRTV","logo":"l","_id":"c","total_link":1})"));
    QTest::newRow("channel")
        << toJsonBytes(ch.toJson())
        << QByteArray(
               R"({"logo":"l","name":"MRTV","sort":2,"streams":[{"url":"x","name":null,"type":null,"referer":null,"user_agent":null,"custom_script":null}]})");

    // The league object shrinks to its id: {"_id":"L1","name":"League"} is written as
    // "league":"L1", while league_name and league_logo are separate members and stay. The total
    // link and `__v` are dropped, and the empty stream list is written as [].
    const MatchModel mm = MatchModel::fromJson(obj(R"({"__v":1,"total_link":2,"updatedAt":"u","createdAt":"c","id":"m",
        "score":"1-0","time":"t","prediction":"p","team_form":"f","h2h":"h","referee":"r","stadium":"s","is_highlight":false,
        "live_now":true,"away_logo":"al","home_logo":"hl","away_team":"A","home_team":"H","league_logo":"ll",
        "league_name":"ln","league":{"_id":"L1","name":"League"},"type":"auto","streamers":["x"],"streams":[]})"));
    QTest::newRow("match")
        << toJsonBytes(mm.toJson())
        << QByteArray(R"({"league":"L1","type":"auto","streamers":["x"],"streams":[],"league_name":"ln","league_logo":"ll",)"
                      R"("home_team":"H","away_team":"A","home_logo":"hl","away_logo":"al","live_now":true,"is_highlight":false,)"
                      R"("stadium":"s","referee":"r","h2h":"h","team_form":"f","prediction":"p","time":"t","score":"1-0",)"
                      R"("id":"m","createdAt":"c","updatedAt":"u"})");
}

// Both columns are already finished bytes, as the writers ran while the table was being built. An
// error thrown by a writer would therefore show up in writeOrders_data(), not here.
void TestRecords::writeOrders()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QCOMPARE(written, expected);
}

void TestRecords::writerEscapesTexts()
{
    // The \x01 has to stay at the end of the literal: a hex escape swallows every hex digit that
    // follows it.
    CustomScript s{QStringLiteral("k\"\\"), QStringLiteral("line\nတ\t\x01")};
    QCOMPARE(toJsonBytes(s.toJson()), QByteArray("{\"key\":\"k\\\"\\\\\",\"value\":\"line\\n\xe1\x80\x90\\t\\u0001\"}"));
    // What is written reads back the same.
    const QJsonDocument back = QJsonDocument::fromJson(toJsonBytes(s.toJson()));
    QCOMPARE(CustomScript::fromJson(back.object()), s);
}

// Checks that each member of a message takes part in both == and qHash, and that the smaller
// records tell values apart by their less visible members.
void TestRecords::equalityAndHash()
{
    const AppMessage m = AppMessage::fromJson(obj(R"({"title":"t","cover":"c","content":"x","version":"1","is_update":false,
        "show_image":true,"show_status":true,"action_url":"u","action_text":"a","_id":"i"})"));
    AppMessage same = m;
    QCOMPARE(m, same);
    QCOMPARE(qHash(m), qHash(same));
    // One change per member of the fixture above. A member added to AppMessage needs a line here,
    // otherwise leaving it out of the comparison or the hash goes unnoticed.
    const QList<std::function<void(AppMessage &)>> changes{[](AppMessage &x) { x.title = QStringLiteral("T"); },
                                                           [](AppMessage &x) { x.cover.reset(); },
                                                           [](AppMessage &x) { x.content = QString(); },
                                                           [](AppMessage &x) { x.version = QStringLiteral("2"); },
                                                           [](AppMessage &x) { x.isUpdate = true; },
                                                           [](AppMessage &x) { x.showImage.reset(); },
                                                           [](AppMessage &x) { x.showStatus = false; },
                                                           [](AppMessage &x) { x.actionUrl = QStringLiteral("v"); },
                                                           [](AppMessage &x) { x.actionText.reset(); },
                                                           [](AppMessage &x) { x.id = QStringLiteral("j"); }};
    for (const auto &change : changes) {
        // Starts from a fresh copy each time, so exactly one member differs and an earlier change
        // cannot hide one that has no effect.
        AppMessage other = m;
        change(other);
        QVERIFY(!(other == m));
        // Unequal values may share a hash in general, so this is stricter than a hash table needs.
        // An unchanged hash here would most likely mean that the member is not mixed in.
        QVERIFY(qHash(other) != qHash(m));
    }

    const MarqueeText q{QStringLiteral("c"), QStringLiteral("u"), QStringLiteral("i")};
    QCOMPARE(qHash(q), qHash(MarqueeText(q)));
    QVERIFY(!(q == MarqueeText{QStringLiteral("c"), QStringLiteral("u"), QStringLiteral("j")}));

    const LinkModel l = LinkModel::fromJson(obj(R"({"url":"u","__v":1})"));
    LinkModel l2 = l;
    QCOMPARE(qHash(l), qHash(l2));
    l2.V = 2;
    QVERIFY(!(l == l2));
    QVERIFY(qHash(l) != qHash(l2));

    const LeagueModel g = LeagueModel::fromJson(obj(R"({"_id":"1","name":"n"})"));
    LeagueModel g2 = g;
    QCOMPARE(qHash(g), qHash(g2));
    // Turns an absent sub name into a present but empty one. The two must not be equal, in line
    // with the absent and empty lists above.
    g2.subName = QString();
    QVERIFY(!(g == g2));
    // Usable as hash keys.
    QSet<LinkModel> links{l, l, l2};
    // Three values go in and two remain: the second l is equal to the first and has the same hash,
    // while l2 differs.
    QCOMPARE(links.size(), 2);
}

// A channel without a sort takes its list position as its key, which can tie with another
// channel's explicit sort.
void TestRecords::channelsOrderBySortThenPosition()
{
    // A (sort 3), B (no sort: its position 1) and C (sort 1): keys 3, 1, 1.
    const QList<ChannelModel> sorted = sortChannels({
        ChannelModel{std::nullopt, QStringLiteral("A"), 3, std::nullopt},
        ChannelModel{std::nullopt, QStringLiteral("B"), std::nullopt, std::nullopt},
        ChannelModel{std::nullopt, QStringLiteral("C"), 1, std::nullopt},
    });
    // Checked before the indexing below, since a failed QCOMPARE leaves the test and an index past
    // the end is never reached.
    QCOMPARE(sorted.size(), 3);
    QCOMPARE(sorted[2].name, QStringLiteral("A"));
    // B and C share the key 1, so their relative order is left open and the two names are compared
    // as a set. Only A's place at the end is fixed.
    const QSet<QString> firstTwo{*sorted[0].name, *sorted[1].name};
    QCOMPARE(firstTwo, (QSet<QString>{QStringLiteral("B"), QStringLiteral("C")}));
    QVERIFY(sortChannels({}).isEmpty());
}

// Supplies main() with a QCoreApplication, so no display is needed. The generated moc code is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
