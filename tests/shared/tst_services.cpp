// The account, configuration, match and channel services against recording servers on 127.0.0.1:
// each operation sends exactly its request and reads exactly its answer.

#include "api/account_api.h"
#include "api/channel_api.h"
#include "api/config_api.h"
#include "api/match_api.h"
#include "api/off_thread.h"

#include "await.h"
#include "memory_stores.h"
#include "test_http_server.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// One complete client stack with its two servers. The order of the members is a rule: they are
// built from top to bottom and destroyed in reverse, so the services go before the client they
// point to, and the client before the session store and the network manager it was given.
struct Rig
{
    TestHttpServer account;
    TestHttpServer content;
    QNetworkAccessManager nam;
    MemoryPreferencesStore prefs;
    MemorySecretStore secrets;
    // Takes the addresses of the two stores above, which must therefore be declared before it.
    SessionStore store{&prefs, &secrets};
    std::unique_ptr<OrvaneApiClient> client;
    std::unique_ptr<AccountApi> accountApi;
    std::unique_ptr<ConfigApiService> configApi;
    std::unique_ptr<MatchApi> matchApi;
    std::unique_ptr<ChannelApi> channelApi;

    Rig()
    {
        // Both servers have to be running before their base URLs are read for the client below. A
        // failure to start ends the run, since no test could say anything useful after it.
        if (!account.start() || !content.start())
            qFatal("test servers did not start");
        // The account URL comes first and the content URL second. Separate servers let a test see
        // which of the two a request reached; with one shared server, a call sent to the wrong
        // endpoint would look right.
        client =
            std::make_unique<OrvaneApiClient>(&nam, &store, OrvaneEndpoints{account.baseUrl(), content.baseUrl()}, QStringLiteral("code"));
        accountApi = std::make_unique<AccountApi>(client.get());
        configApi = std::make_unique<ConfigApiService>(client.get());
        // The service asks this function for today's date. Fixing it at 5 January 2026 keeps the
        // expected request body the same on every day the test runs.
        matchApi = std::make_unique<MatchApi>(client.get(), [] { return QDate(2026, 1, 5); });
        channelApi = std::make_unique<ChannelApi>(client.get());
    }
};

// Wraps data in a successful answer. The argument is pasted in as JSON text, so it has to be valid
// JSON by itself: a text value brings its own quotes, as in R"("none")", and a null is the bare
// word.
CannedReply ok(const QByteArray &data) { return CannedReply::json(200, R"({"status":true,"message":"ok","data":)" + data + "}"); }

// The two tokens sit beside `auth`, and `auth` alone is the account record. Login thus has two
// separate things to read, and the failure tests below break them one at a time.
const QByteArray loginData = R"({"access_token":"A1","refresh_token":"R1","auth":{"_id":"u1","name":"kyaw","device_limit":2,
    "is_premium":true,"devices":[{"device_id":"D","device_model":"M","platform":"mac"}]}})";

} // namespace

// Each test builds its own Rig, some of them one per block, so recorded requests, stored tokens
// and canned answers do not leak from one case into the next.
class TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loginStoresTokensAndReadsTheAccount();
    void loginFailuresAndBrokenAnswers();
    void registerSignsInOnlyAfterSuccess();
    void otherAccountOperations();
    void configuration();
    void matchLists_data();
    void matchLists();
    void matchListFailures();
    void streamRequests();
    void channelLists();
    void sessionExpiryFromTheContentServer();
};

// Follows a sign-in from request to stored tokens, then checks that later calls to either server
// carry the new access token.
void TestServices::loginStoresTokensAndReadsTheAccount()
{
    Rig rig;
    rig.account.answer(ok(loginData));
    // The arguments run device id, model, name, password, platform, while the body below is
    // expected to start with name and password and to put the model ahead of the device id. Five
    // texts in a row are easy to swap, so each has its own value here.
    const ResponseModel r = await(rig.accountApi->login(QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("kyaw"),
                                                        QStringLiteral("pw"), QStringLiteral("mac")));
    QVERIFY(r.status);
    const auto account = r.dataAs<AccountModel>();
    QVERIFY(account);
    QCOMPARE(account->name, QStringLiteral("kyaw"));
    QCOMPARE(account->devices->at(0).deviceId, QStringLiteral("D"));

    const RecordedRequest &req = rig.account.requests().at(0);
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QStringLiteral("/api/user/login"));
    QCOMPARE(req.body, QByteArray(R"({"name":"kyaw","password":"pw","device_model":"M","device_id":"D","platform":"mac"})"));
    // Nothing was stored beforehand, so the sign-in request must go out without a token.
    QVERIFY(!req.hasHeader("Authorization"));
    // The whole log is compared, so order and number both count: each token is read once, then the
    // access token is written before the refresh token. An additional read or a repeated write
    // fails the test.
    QCOMPARE(rig.secrets.log,
             QStringList({QStringLiteral("read ACCESS_TOKEN"), QStringLiteral("read REFRESH_TOKEN"), QStringLiteral("write ACCESS_TOKEN"),
                          QStringLiteral("write REFRESH_TOKEN")}));
    QCOMPARE(rig.secrets.values.value(QStringLiteral("REFRESH_TOKEN")), QStringLiteral("R1"));

    // From now on both servers receive the bearer token.
    await(rig.configApi->get(QStringLiteral("mac")));
    await(rig.accountApi->deviceProfile(QStringLiteral("D")));
    // This is the first request the content server sees, whereas the account server already holds
    // the login at index 0, hence index 1 on the next line.
    QCOMPARE(rig.content.requests().at(0).header("Authorization"), QByteArray("Bearer A1"));
    QCOMPARE(rig.account.requests().at(1).header("Authorization"), QByteArray("Bearer A1"));
}

// Four ways a sign-in can go wrong. They differ in what is left in the secret store, which shows
// the order of the steps: check both tokens, store them, then read the account.
void TestServices::loginFailuresAndBrokenAnswers()
{
    { // A refused sign-in comes back as it is and stores nothing.
        Rig rig;
        rig.account.answer(CannedReply::json(200, R"({"status":false,"message":"Wrong password"})"));
        // The empty braces pass empty texts for device id and model, which do not matter in these
        // cases.
        const ResponseModel r = await(rig.accountApi->login({}, {}, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("mac")));
        QCOMPARE(r.status, false);
        QCOMPARE(r.message, QStringLiteral("Wrong password"));
        QVERIFY(rig.secrets.values.isEmpty());
    }
    { // Without `auth` the tokens are stored and the call raises.
        Rig rig;
        rig.account.answer(ok(R"({"access_token":"A","refresh_token":"R"})"));
        // await() passes the failure of the asynchronous call on as an exception, so the usual
        // exception checks work on it.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError,
                                 await(rig.accountApi->login({}, {}, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("mac"))));
        // The tokens stay stored although the call raised, because they are written before the
        // missing account is noticed. A caller that catches the error therefore still has a
        // session.
        QCOMPARE(rig.secrets.values.value(QStringLiteral("ACCESS_TOKEN")), QStringLiteral("A"));
        QCOMPARE(rig.secrets.values.value(QStringLiteral("REFRESH_TOKEN")), QStringLiteral("R"));
    }
    { // A token that is not a text raises before anything is stored.
        Rig rig;
        // The access token is fine and the refresh token is a number. Storing each token as soon
        // as it was read would leave half a pair behind; the empty store checked below rules that
        // out.
        rig.account.answer(ok(R"({"access_token":"A","refresh_token":7,"auth":{}})"));
        try {
            await(rig.accountApi->login({}, {}, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("mac")));
            QFAIL("should raise");
        } catch (const RecordFormatError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("data.refresh_token")), qPrintable(e.message()));
        }
        QVERIFY(rig.secrets.values.isEmpty());
    }
    { // A wrongly typed account member raises, naming it.
        Rig rig;
        // Both tokens are valid here, so the error comes from the account reader. Its path starts
        // with data.auth, which means the reader was told where the record sits in the answer.
        rig.account.answer(ok(R"({"access_token":"A","refresh_token":"R","auth":{"is_premium":"yes"}})"));
        try {
            await(rig.accountApi->login({}, {}, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("mac")));
            QFAIL("should raise");
        } catch (const RecordFormatError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("data.auth.is_premium")), qPrintable(e.message()));
        }
    }
}

// Registration is two requests, and the second, a normal sign-in, depends on the success of the
// first. A refusal must come back as it is after a single request.
void TestServices::registerSignsInOnlyAfterSuccess()
{
    Rig rig;
    rig.account.answer(CannedReply::json(200, R"({"status":false,"message":"Name taken"})"));
    ResponseModel r = await(rig.accountApi->registerAccount(QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("new"),
                                                            QStringLiteral("pw"), QStringLiteral("mac")));
    QCOMPARE(r.message, QStringLiteral("Name taken"));
    QCOMPARE(rig.account.requests().size(), 1);
    QCOMPARE(rig.account.requests().at(0).path, QStringLiteral("/api/user/register"));
    // The register body holds just name and password; the device details are passed to the same
    // call but are used by the sign-in that follows.
    QCOMPARE(rig.account.requests().at(0).body, QByteArray(R"({"name":"new","password":"pw"})"));

    // Forgets the refused attempt, so that the indexes below count from the new one: 0 is the
    // registration, 1 the sign-in.
    rig.account.clearRequests();
    // One canned answer cannot serve both steps, so the handler chooses by path: the registration
    // gets an empty object and anything else gets the login data.
    rig.account.setHandler(
        [](const RecordedRequest &req) { return req.path.endsWith(QLatin1StringView("/register")) ? ok("{}") : ok(loginData); });
    r = await(rig.accountApi->registerAccount(QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("new"), QStringLiteral("pw"),
                                              QStringLiteral("mac")));
    // The empty object answered to the registration has no account in it, so the record found here
    // must come from the sign-in's answer.
    QVERIFY(r.dataAs<AccountModel>());
    QCOMPARE(rig.account.requests().size(), 2);
    QCOMPARE(rig.account.requests().at(1).path, QStringLiteral("/api/user/login"));
    QCOMPARE(rig.account.requests().at(1).body,
             QByteArray(R"({"name":"new","password":"pw","device_model":"M","device_id":"D","platform":"mac"})"));
}

// Logout and device removal hand back their data unread, while the device profile is read as an
// account when the data is an object.
void TestServices::otherAccountOperations()
{
    Rig rig;
    rig.account.answer(ok(R"({"removed":1})"));
    ResponseModel r = await(rig.accountApi->logout(QStringLiteral("D1")));
    // With no data at all the chain ends in 0 and the comparison fails cleanly, instead of
    // dereferencing an empty optional.
    QCOMPARE(r.rawData().value_or(QJsonValue()).toObject().value(QLatin1StringView("removed")).toInt(), 1);
    r = await(rig.accountApi->removeDevice(QStringLiteral("D2")));
    QVERIFY(r.rawData());
    const auto &reqs = rig.account.requests();
    QCOMPARE(reqs[0].method, QByteArray("POST"));
    QCOMPARE(reqs[0].path, QStringLiteral("/api/user/logout"));
    QCOMPARE(reqs[0].body, QByteArray(R"({"device_id":"D1"})"));
    // Device removal is the one PATCH among these calls; the body has the same form as for logout.
    QCOMPARE(reqs[1].method, QByteArray("PATCH"));
    QCOMPARE(reqs[1].path, QStringLiteral("/api/user/remove-device"));
    QCOMPARE(reqs[1].body, QByteArray(R"({"device_id":"D2"})"));

    rig.account.answer(ok(R"({"name":"kyaw","expiry_date":"2027-01-01"})"));
    r = await(rig.accountApi->deviceProfile(QStringLiteral("D1")));
    QCOMPARE(rig.account.requests().last().path, QStringLiteral("/api/user/device-profile"));
    QCOMPARE(rig.account.requests().last().body, QByteArray(R"({"device_id":"D1"})"));
    QCOMPARE(r.dataAs<AccountModel>()->expiryDate, QStringLiteral("2027-01-01"));

    // Data of another kind than an object is not treated as an error: the text must come through
    // unchanged. Compare the object with a wrongly typed member below, which does raise.
    rig.account.answer(ok(R"("not an object")"));
    r = await(rig.accountApi->deviceProfile(QStringLiteral("D1")));
    QCOMPARE(r.rawData(), QJsonValue(QStringLiteral("not an object")));

    rig.account.answer(ok(R"({"device_limit":"2"})"));
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, await(rig.accountApi->deviceProfile(QStringLiteral("D1"))));
}

// Covers a normal answer, a refusal and a malformed record, and checks that the platform travels
// in the query of a GET.
void TestServices::configuration()
{
    Rig rig;
    rig.content.answer(ok(R"({"live_tabs":[{"name":"Live","url":"https://x/live"}],"free_mode":true})"));
    ResponseModel r = await(rig.configApi->get(QStringLiteral("mac")));
    const RecordedRequest &req = rig.content.requests().at(0);
    QCOMPARE(req.method, QByteArray("GET"));
    QCOMPARE(req.path, QStringLiteral("/v1/config/get"));
    QCOMPARE(req.query, QStringLiteral("platform=mac"));
    const auto config = r.dataAs<ConfigModel>();
    QVERIFY(config);
    QCOMPARE(config->freeMode, true);
    // A tab list that was not sent stays absent through the service too, so callers have to test
    // it before use.
    QVERIFY(!config->highlightTabs);

    // The refusal carries an object as data on purpose. Since status is false it must not become a
    // ConfigModel, but it has to stay reachable as raw data.
    rig.content.answer(CannedReply::json(200, R"({"status":false,"message":"maintenance","data":{"x":1}})"));
    r = await(rig.configApi->get(QStringLiteral("mac")));
    QVERIFY(!r.dataAs<ConfigModel>());
    QVERIFY(r.rawData());

    // The date error from the slide reader has to reach the caller; the service may not turn it
    // into an empty configuration.
    rig.content.answer(ok(R"({"carousel_sliders":[{"createdAt":"not a date"}]})"));
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, await(rig.configApi->get(QStringLiteral("mac"))));
}

// Lists the shapes of data a match list may arrive in. Matches are taken from the "matches" member
// of an object or from a bare list.
void TestServices::matchLists_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("object with matches") << QByteArray(R"({"matches":[{"id":"m1"},{"id":"m2"}]})")
                                         << QStringList{QStringLiteral("m1"), QStringLiteral("m2")};
    QTest::newRow("bare list") << QByteArray(R"([{"id":"m3"}])") << QStringList{QStringLiteral("m3")};
    // This row and the next two hold no list at all. They still count as a success with an empty
    // list, so the caller does not have to tell them apart from a day without matches.
    QTest::newRow("object without matches") << QByteArray(R"({"other":[]})") << QStringList{};
    QTest::newRow("null data") << QByteArray("null") << QStringList{};
    QTest::newRow("text data") << QByteArray(R"("none")") << QStringList{};
    // Long enough to be decoded and read on another thread.
    QByteArray longList = R"({"matches":[)";
    QStringList longIds;
    for (int i = 0; i < 900; ++i) {
        // The comma goes in front of every entry but the first, so the list has no trailing comma,
        // which JSON does not allow. With 40 filler letters an entry takes about 85 bytes, and 900
        // of them make roughly 77,000.
        longList += (i ? "," : "")
            + QStringLiteral(R"({"id":"m%1","league_name":"Premier League %2"})").arg(i).arg(QString(40, QLatin1Char('x'))).toUtf8();
        longIds << QStringLiteral("m%1").arg(i);
    }
    // The closing brackets are added here, so longList by itself is not valid JSON.
    QTest::newRow("long list") << longList + "]}" << longIds;
}

// Checks the ids in order and the request that fetched them. The same expectations apply to the
// short rows and the long one, so the thread that does the reading must make no difference.
void TestServices::matchLists()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, ids);
    Rig rig;
    rig.content.answer(ok(data));
    // The service takes a complete URL, and the query it contains must survive even though the
    // request is a POST with a body of its own.
    const QString url = rig.content.baseUrl() + QStringLiteral("/v1/match/live?tab=1");
    const ResponseModel r = await(rig.matchApi->get(url));
    QVERIFY(r.status);
    const auto matches = r.dataAs<QList<MatchModel>>();
    QVERIFY(matches);
    QStringList got;
    // A match without an id adds an empty text, so it shows up in the comparison instead of being
    // skipped.
    for (const MatchModel &m : *matches)
        got << m.id.value_or(QString());
    QCOMPARE(got, ids);
    const RecordedRequest &req = rig.content.requests().at(0);
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QStringLiteral("/v1/match/live"));
    QCOMPARE(req.query, QStringLiteral("tab=1"));
    QCOMPARE(req.body, QByteArray(R"({"date":"2026-01-05"})"));
}

void TestServices::matchListFailures()
{
    Rig rig;
    // The id is a number, where the match record holds text. Reading this data would be a type
    // error, so a quiet return shows that a refused answer is not read.
    rig.content.answer(CannedReply::json(200, R"({"status":false,"message":"closed","data":[{"id":1}]})"));
    ResponseModel r = await(rig.matchApi->get(rig.content.baseUrl() + QStringLiteral("/l")));
    QCOMPARE(r.message, QStringLiteral("closed"));
    QVERIFY(r.rawData()); // left as received: nothing was read
    // The first match is valid and the second is not. The whole call must raise, not deliver the
    // part that was readable.
    rig.content.answer(ok(R"([{"id":"ok"},{"streamers":["a",2]}])"));
    try {
        await(rig.matchApi->get(rig.content.baseUrl() + QStringLiteral("/l")));
        QFAIL("should raise");
    } catch (const RecordFormatError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("data[1].streamers[1]")), qPrintable(e.message()));
    }
    // The same fault in a list long enough to be read on another thread (and first offered to the
    // quick reader, which leaves it to the general path) reaches the caller alike.
    QByteArray longList = "[";
    for (int i = 0; i < 300; ++i)
        longList += R"({"id":"ok","league_name":")" + QByteArray(240, 'x') + R"("},)";
    // Ties the fixture to the threshold: 300 entries of 269 bytes and the opening bracket make
    // 80,701. If offThreadBytes is raised beyond that, this line fails, instead of the test
    // silently covering the short path twice.
    QVERIFY(longList.size() >= offThreadBytes);
    // The entries before it end in a comma, so the faulty one completes the list. It follows items
    // 0 to 299 and therefore has index 300.
    rig.content.answer(ok(longList + R"({"streamers":["a",2]}])"));
    try {
        await(rig.matchApi->get(rig.content.baseUrl() + QStringLiteral("/l")));
        QFAIL("should raise");
    } catch (const RecordFormatError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("data[300].streamers[1]")), qPrintable(e.message()));
    }
    // The year is padded to four digits, 987 becoming 0987, and month and day to two.
    QCOMPARE(MatchApi::formatDate(QDate(987, 3, 9)), QStringLiteral("0987-03-09"));
}

// The flag of mainStreams() changes the path and nothing else: false asks for match streams, true
// for highlight streams, with the same body. streams() has its own path and body.
void TestServices::streamRequests()
{
    Rig rig;
    rig.content.answer(ok(R"([{"url":"https://s/1.m3u8","name":"HD","type":"m3u8"}])"));
    ResponseModel r = await(rig.matchApi->mainStreams(QStringLiteral("m1"), false));
    QCOMPARE(r.dataAs<QList<LinkModel>>()->at(0).name, QStringLiteral("HD"));
    await(rig.matchApi->mainStreams(QStringLiteral("m1"), true));
    await(rig.matchApi->streams(QStringLiteral("x9"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("auto")));
    const auto &reqs = rig.content.requests();
    QCOMPARE(reqs[0].path, QStringLiteral("/v1/match/streams"));
    QCOMPARE(reqs[0].body, QByteArray(R"({"match_id":"m1"})"));
    QCOMPARE(reqs[1].path, QStringLiteral("/v1/highlight/streams"));
    QCOMPARE(reqs[1].body, QByteArray(R"({"match_id":"m1"})"));
    QCOMPARE(reqs[2].path, QStringLiteral("/v1/auto/streams"));
    // The body's order, type then streamers then id, is the reverse of the argument order.
    QCOMPARE(reqs[2].body, QByteArray(R"({"type":"auto","streamers":["a","b"],"id":"x9"})"));
    for (const auto &req : reqs)
        QCOMPARE(req.method, QByteArray("POST"));

    // Data that is not a list is left as it came.
    rig.content.answer(ok(R"({"streams":[]})"));
    // An object is not searched for a list here, even though it has a "streams" member. This
    // differs from match and channel lists, where an object without the expected member gives an
    // empty list.
    r = await(rig.matchApi->mainStreams(QStringLiteral("m1"), false));
    QVERIFY(!r.dataAs<QList<LinkModel>>());
    QVERIFY(r.rawData()->isObject());
}

void TestServices::channelLists()
{
    Rig rig;
    rig.content.answer(ok(R"([{"name":"A","sort":3},{"name":"B"},{"name":"C","sort":1}])"));
    // An address of nothing but blanks counts as no address, so the default path is used, without
    // a query.
    ResponseModel r = await(rig.channelApi->get(QStringLiteral("   ")));
    QCOMPARE(rig.content.requests().at(0).method, QByteArray("GET"));
    QCOMPARE(rig.content.requests().at(0).path, QStringLiteral("/v1/channel/get"));
    QVERIFY(rig.content.requests().at(0).query.isEmpty());
    const auto channels = r.dataAs<QList<ChannelModel>>();
    QCOMPARE(channels->size(), 3);
    // The service sorts what it reads: the keys are 3 for A, 1 for B from its position and 1 for
    // C. A moves from first to last; the order of the tied B and C is not checked.
    QCOMPARE(channels->at(2).name, QStringLiteral("A"));

    rig.content.answer(ok(R"({"channels":[{"name":"X","_id":"1"}]})"));
    // The address has a blank at either end. Both must be trimmed, otherwise the query would not
    // be exactly source=k.
    r = await(rig.channelApi->get(QStringLiteral(" ") + rig.content.baseUrl() + QStringLiteral("/v1/channel/get?source=k ")));
    QCOMPARE(rig.content.requests().at(1).query, QStringLiteral("source=k"));
    QCOMPARE(r.dataAs<QList<ChannelModel>>()->at(0).name, QStringLiteral("X"));

    rig.content.answer(ok(R"({"nothing":1})"));
    r = await(rig.channelApi->get());
    QVERIFY(r.dataAs<QList<ChannelModel>>()->isEmpty());
}

// A 401 from the content server ends the session as a whole, although the tokens came from the
// account server's sign-in.
void TestServices::sessionExpiryFromTheContentServer()
{
    Rig rig;
    // Puts the tokens straight into the secret store before the first request, as if left from an
    // earlier run, so no sign-in is needed.
    rig.secrets.values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("old"));
    rig.secrets.values.insert(QStringLiteral("REFRESH_TOKEN"), QStringLiteral("old-r"));
    rig.content.answer(CannedReply::json(401, R"({"message":"Session ended"})"));
    QVERIFY_THROWS_EXCEPTION(ApiSessionExpiredException, await(rig.channelApi->get()));
    QVERIFY(rig.secrets.values.isEmpty());
    // Replaces the 401, which would otherwise be the answer to the next call as well.
    rig.content.answer(ok("{}"));
    await(rig.configApi->get(QStringLiteral("mac")));
    // An empty secret store is not sufficient proof: a token still held in memory would be sent
    // again. The missing header shows that the session has let go of it too.
    QVERIFY(!rig.content.requests().last().hasHeader("Authorization"));
}

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
