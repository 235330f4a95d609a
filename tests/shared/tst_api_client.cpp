// The service client against real HTTP servers on 127.0.0.1: the result envelope, transport
// failures, session expiry, and the headers and bodies every request carries.

#include "api/api_client.h"

#include "await.h"
#include "memory_stores.h"
#include "test_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

namespace {

// Bundles a client with what it depends on. The member order matters: the session store takes
// pointers to the two memory stores, and the API client takes pointers to the network manager and
// the session store. What is pointed to must be built earlier and destroyed later.
struct Client
{
    QNetworkAccessManager nam;
    MemoryPreferencesStore prefs;
    MemorySecretStore secrets;
    SessionStore store{&prefs, &secrets};
    OrvaneApiClient api;

    // Both endpoints get the same base, so in these tests one server stands for the whole service.
    // The literal is the access code that fixedHeadersAndBearerToken expects back in the
    // access-code header.
    explicit Client(const QString &base) : api(&nam, &store, OrvaneEndpoints{base, base}, QStringLiteral("Qelto_NX_ARK")) { }
};

// Reads the expected value for envelope(). It serves objects and arrays; other text leaves a null
// document and comes back as an empty array, so a bare number or string cannot be used as an
// expectation here.
QJsonValue parse(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

} // namespace

// The test methods build their clients and servers as locals, so no token, recorded request or
// changed limit passes from one test to the next. A slot ending in _data supplies the rows for the
// slot of the same name, which runs once per row.
class TestApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void envelope_data();
    void envelope();
    void transportFailures();
    void unauthorizedEndsTheSession_data();
    void unauthorizedEndsTheSession();
    void fixedHeadersAndBearerToken();
    void bodiesAndQueries();
    void concurrentRequestsReadTheStoreOnce();
    void secretsStayOnTheirOrigin_data();
    void secretsStayOnTheirOrigin();
    void whereSecretsMayGo();
    void unauthorizedElsewhereOrLate();
    void answersHaveLimits();
};

// Each row gives an HTTP answer and the envelope it must turn into. Two fallback texts occur:
// "Error -> <code>" when the answer was read but holds no usable message, and "Error -> Error"
// when it could not be used as an answer.
void TestApiClient::envelope_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("message");
    // What `data` must be: "absent", or JSON text of the expected value, or "text:" and a raw body.
    QTest::addColumn<QString>("data");

    const QByteArray json = "application/json";
    QTest::newRow("success") << 200 << json << QByteArray(R"({"status":true,"message":"ok","data":{"a":1}})") << true << "ok"
                             << R"({"a":1})";
    // Only the JSON value true counts as success. The message is still taken from the body, so a
    // wrongly typed status does not turn the answer into a decoding failure.
    QTest::newRow("status as text is not true") << 200 << json << QByteArray(R"({"status":"true","message":"m"})") << false << "m"
                                                << "absent";
    QTest::newRow("status as 1 is not true") << 200 << json << QByteArray(R"({"status":1,"message":"m"})") << false << "m"
                                             << "absent";
    QTest::newRow("404 without message") << 404 << json << QByteArray(R"({"status":false})") << false << "Error -> 404"
                                         << "absent";
    // Null is treated like a missing member: the message falls back to the code and the data is
    // absent, while the status stays true. A successful answer can therefore carry an "Error ->
    // 200" text.
    QTest::newRow("null message and data") << 200 << json << QByteArray(R"({"status":true,"message":null,"data":null})") << true
                                           << "Error -> 200"
                                           << "absent";
    // JSON that is not an object has no status or message to read, so the call counts as failed,
    // but the whole array is handed on as data.
    QTest::newRow("array body") << 200 << json << QByteArray("[1,2]") << false << "Error -> 200"
                                << "[1,2]";
    QTest::newRow("500 is a received answer") << 500 << json << QByteArray(R"({"status":false,"message":"boom","data":{"k":"v"}})") << false
                                              << "boom"
                                              << R"({"k":"v"})";
    QTest::newRow("400 with message") << 400 << json << QByteArray(R"({"status":false,"message":"bad input"})") << false << "bad input"
                                      << "absent";
    // Unlike 500 above, 501 and 503 count as failures of the transport: the well-formed body, its
    // message and its data are dropped.
    QTest::newRow("501") << 501 << json << QByteArray(R"({"status":true,"message":"x","data":1})") << false << "Error -> Error"
                         << "absent";
    QTest::newRow("503") << 503 << json << QByteArray(R"({"status":true,"message":"x","data":1})") << false << "Error -> Error"
                         << "absent";
    // A body that is not declared as JSON is kept as one string, so a caller can still look at it.
    QTest::newRow("plain text") << 200 << QByteArray("text/html") << QByteArray("<h1>hello</h1>") << false << "Error -> 200"
                                << "text:<h1>hello</h1>";
    // An empty body without a content type gives an empty string as data, which is different from
    // having no data.
    QTest::newRow("empty body") << 204 << QByteArray() << QByteArray() << false << "Error -> 204"
                                << "text:";
    // The answer is cut off after the comma. The HTTP code was 200, but the text is "Error ->
    // Error" and not "Error -> 200", which separates broken JSON from an answer that lacks a
    // message.
    QTest::newRow("JSON that does not decode") << 200 << json << QByteArray(R"({"status":true,)") << false << "Error -> Error"
                                               << "absent";
    // A message of the wrong type fails the whole answer, where a wrong type in status merely
    // reads as false. The valid data beside it is lost too.
    QTest::newRow("message as number") << 200 << json << QByteArray(R"({"status":true,"message":5,"data":{}})") << false << "Error -> Error"
                                       << "absent";
    // Answers long enough to be decoded on another thread.
    const QByteArray filler(70 * 1024, 'x');
    // The expected data is rebuilt from the same filler of 71,680 characters, so a long answer
    // that came back shortened or altered would not compare equal.
    QTest::newRow("long answer") << 200 << json << QByteArray(R"({"status":true,"message":"ok","data":{"a":")" + filler + R"("}})") << true
                                 << "ok" << QString::fromLatin1(R"({"a":")" + filler + R"("})");
    // The string and both braces are left open. A decoding failure on the long path must give the
    // same result as the short one above.
    QTest::newRow("long JSON that does not decode")
        << 200 << json << QByteArray(R"({"status":true,"data":")" + filler) << false << "Error -> Error"
        << "absent";
    // The message must arrive as UTF-8 text; reading the bytes as Latin-1 would produce a
    // different string.
    QTest::newRow("Myanmar message") << 200 << json << QByteArray(R"({"status":false,"message":"အကောင့်မရှိပါ"})") << false
                                     << QString::fromUtf8("အကောင့်မရှိပါ") << "absent";
}

// Serves the row's answer to one POST and compares the envelope. The three forms of the data
// column are told apart by their text.
void TestApiClient::envelope()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, status);
    QFETCH(QString, message);
    QFETCH(QString, data);

    TestHttpServer server;
    QVERIFY(server.start());
    server.answer({httpStatus, body, contentType, false, 0, {}});
    Client c(server.baseUrl());
    const ResponseModel r = await(c.api.post(server.baseUrl() + QStringLiteral("/x"), {}));
    QCOMPARE(r.status, status);
    QCOMPARE(r.message, message);
    if (data == QLatin1StringView("absent")) {
        QVERIFY(!r.hasData());
    } else if (data.startsWith(QLatin1StringView("text:"))) {
        // mid(5) removes the five characters of "text:", so the row "text:" expects an empty
        // string. Missing data becomes Undefined, which equals no string, so it shows up as a
        // failed comparison.
        QCOMPARE(r.rawData().value_or(QJsonValue::Undefined), QJsonValue(data.mid(5)));
    } else {
        // Comparing JSON values instead of text makes white space and the order of members
        // irrelevant.
        QCOMPARE(r.rawData().value_or(QJsonValue::Undefined), parse(data.toUtf8().constData()));
    }
}

// Three ways to get no usable answer: a refused connection, a failed TLS handshake and a silent
// server. Each must come back as an ordinary failed result with the same text, not as an
// exception.
void TestApiClient::transportFailures()
{
    // Nothing listens on a port we just gave back.
    QTcpServer probe;
    // Port 0 lets the system choose a free port, which avoids clashing with a fixed one.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    Client refused(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    ResponseModel r = await(refused.api.get(refused.api.endpoints().contentBaseUrl + QStringLiteral("/v1/config/get")));
    QCOMPARE(r.status, false);
    QCOMPARE(r.message, QStringLiteral("Error -> Error"));
    QVERIFY(!r.hasData());

    // A self-signed certificate is never accepted.
    TestHttpServer tls;
    QVERIFY(tls.start(QStringLiteral(ORVANE_TEST_FIXTURES "/self_signed_cert.pem"),
                      QStringLiteral(ORVANE_TEST_FIXTURES "/self_signed_key.pem")));
    Client secure(tls.baseUrl());
    r = await(secure.api.post(tls.baseUrl() + QStringLiteral("/api/user/login"), {}));
    QCOMPARE(r.message, QStringLiteral("Error -> Error"));
    // The handshake fails before any HTTP is sent, so the server must not have recorded a request.
    QVERIFY(tls.requests().isEmpty());

    // A server that accepts the request and never answers is given up after the transfer time-out.
    TestHttpServer silent;
    QVERIFY(silent.start());
    silent.answer(CannedReply::silence());
    Client waiting(silent.baseUrl());
    // The default is checked before it is shortened, so the test pins the 30 seconds used
    // otherwise without having to wait for them.
    QCOMPARE(waiting.api.transferTimeout(), std::chrono::milliseconds(30000));
    waiting.api.setTransferTimeout(std::chrono::milliseconds(300));
    r = await(waiting.api.get(silent.baseUrl() + QStringLiteral("/v1/channel/get")));
    QCOMPARE(r.status, false);
    QCOMPARE(r.message, QStringLiteral("Error -> Error"));
    // One recorded request shows both that the server was reached and that the time-out did not
    // lead to a second attempt.
    QCOMPARE(silent.requests().size(), 1);
}

// The 401 rows differ only in what can be read from the body. Where envelope() would expect "Error
// -> Error" for a numeric message or broken JSON, a 401 gives "Sessions expired".
void TestApiClient::unauthorizedEndsTheSession_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("server message") << QByteArray("application/json") << QByteArray(R"({"status":false,"message":"Token revoked"})")
                                    << "Token revoked";
    QTest::newRow("message as number") << QByteArray("application/json") << QByteArray(R"({"status":false,"message":401})")
                                       << "Sessions expired";
    QTest::newRow("body that does not decode") << QByteArray("application/json") << QByteArray("{oops") << "Sessions expired";
    QTest::newRow("empty body") << QByteArray("text/plain") << QByteArray() << "Sessions expired";
}

// A 401 from the service, for a request sent with the current token, must raise the exception and
// remove both tokens.
void TestApiClient::unauthorizedEndsTheSession()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    TestHttpServer server;
    QVERIFY(server.start());
    server.answer({401, body, contentType, false, 0, {}});
    Client c(server.baseUrl());
    await(c.api.saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    // Saving the tokens also goes through the secret store, so the log is emptied to leave just
    // what the 401 causes.
    c.secrets.log.clear();
    try {
        // The exception is thrown inside the client's coroutine and comes out of await(), which is
        // why the await has to stand inside the try block.
        await(c.api.post(server.baseUrl() + QStringLiteral("/api/user/device-profile"), {}));
        QFAIL("HTTP 401 must raise");
    } catch (const ApiSessionExpiredException &e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(c.secrets.values.isEmpty());
    // The log is compared as a list, so the order counts as well: the access token goes first, and
    // nothing else may touch the secrets.
    QCOMPARE(c.secrets.log, QStringList({QStringLiteral("remove ACCESS_TOKEN"), QStringLiteral("remove REFRESH_TOKEN")}));
    // Asking the session store, and not just the map beneath it, would also reveal a token still
    // held in memory.
    QVERIFY(!await(c.store.getAccessToken()));
}

// Sends a series of requests while the token changes between them, then checks the recordings by
// position: 0 and 1 without a token, 2 to 4 with "tok-1", 5 with an empty token, 6 after the
// session was cleared. Inserting a request shifts these indices.
void TestApiClient::fixedHeadersAndBearerToken()
{
    TestHttpServer server;
    QVERIFY(server.start());
    Client c(server.baseUrl());
    const QString url = server.baseUrl() + QStringLiteral("/p");

    await(c.api.get(url));
    await(c.api.post(url, {}));
    await(c.api.saveTokens(QStringLiteral("tok-1"), QStringLiteral("ref-1")));
    await(c.api.patch(url, {}));
    // PUT and DELETE are sent without a body argument, and the loop below still expects the JSON
    // content type on them.
    await(c.api.request(RequestMethod::put, url));
    await(c.api.request(RequestMethod::delete_, url));
    await(c.api.saveTokens(QString(), QStringLiteral("r")));
    await(c.api.get(url));
    await(c.api.clearSession());
    await(c.api.get(url));

    const QList<RecordedRequest> &reqs = server.requests();
    // Seven requests for seven calls: saving tokens and clearing the session must not contact the
    // server.
    QCOMPARE(reqs.size(), 7);
    const QList<QByteArray> methods{"GET", "POST", "PATCH", "PUT", "DELETE", "GET", "GET"};
    for (int i = 0; i < methods.size(); ++i)
        QCOMPARE(reqs[i].method, methods[i]);
    for (const RecordedRequest &r : reqs) {
        QCOMPARE(r.header("access-code"), QByteArray("Qelto_NX_ARK"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }
    QVERIFY(!reqs[0].hasHeader("Authorization"));
    QVERIFY(!reqs[1].hasHeader("Authorization"));
    for (int i = 2; i < 5; ++i)
        QCOMPARE(reqs[i].header("Authorization"), QByteArray("Bearer tok-1"));
    // A stored token is sent even when empty.
    QVERIFY(reqs[5].hasHeader("Authorization"));
    // Trimming keeps the check independent of whether the space after "Bearer" survives the trip
    // when no token follows it.
    QCOMPARE(reqs[5].header("Authorization").trimmed(), QByteArray("Bearer"));
    QVERIFY(!reqs[6].hasHeader("Authorization"));
}

// Checks the exact bytes of a POST body and of a query, since the server sees these and not the Qt
// values they were built from.
void TestApiClient::bodiesAndQueries()
{
    TestHttpServer server;
    QVERIFY(server.start());
    Client c(server.baseUrl());
    // A QCborMap keeps the order of insertion, while a QJsonObject sorts its keys. "zeta" goes in
    // before "alpha" so that a conversion through QJsonObject on the way would change the expected
    // bytes.
    QCborMap body;
    body.insert(QStringLiteral("zeta"), 1);
    body.insert(QStringLiteral("alpha"), QStringLiteral("မြန်မာ \"q\""));
    body.insert(QStringLiteral("list"), QCborArray{QStringLiteral("a"), true});
    await(c.api.post(server.baseUrl() + QStringLiteral("/b"), body));
    // The body is compact JSON with the Myanmar text as plain UTF-8; only the quotation marks are
    // escaped.
    QCOMPARE(server.requests().last().body, QByteArray("{\"zeta\":1,\"alpha\":\"မြန်မာ \\\"q\\\"\",\"list\":[\"a\",true]}"));

    await(c.api.get(server.baseUrl() + QStringLiteral("/q?keep=1"),
                    QueryParams{{QStringLiteral("platform"), QStringLiteral("mac")}, {QStringLiteral("q"), QStringLiteral("a+b&c=d é")}}));
    QCOMPARE(server.requests().last().path, QStringLiteral("/q"));
    // The parameter already in the URL stays in front. In the value "a+b&c=d é", the plus,
    // ampersand and equals sign become %2B, %26 and %3D; left bare, & would start a new parameter
    // and many servers read + as a space. The é is sent as its two UTF-8 bytes.
    QCOMPARE(server.requests().last().query, QStringLiteral("keep=1&platform=mac&q=a%2Bb%26c%3Dd%20%C3%A9"));
    QVERIFY(server.requests().last().body.isEmpty());
}

// Two overlapping requests must share one read of the secret store, and both must still carry the
// token.
void TestApiClient::concurrentRequestsReadTheStoreOnce()
{
    TestHttpServer server;
    QVERIFY(server.start());
    Client c(server.baseUrl());
    // The token is put directly into the secret store. Going through saveTokens could leave the
    // session store already knowing it, and then there might be no read to count.
    c.secrets.values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("t"));
    // Both calls are made before either is awaited; a QCoro task starts running when it is
    // created, so the second request can ask for the token while the first is still under way.
    auto a = c.api.get(server.baseUrl() + QStringLiteral("/1"));
    auto b = c.api.get(server.baseUrl() + QStringLiteral("/2"));
    await(std::move(a));
    await(std::move(b));
    QCOMPARE(server.requests().size(), 2);
    for (const RecordedRequest &r : server.requests())
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer t"));
    // The cast is needed because count() returns qsizetype and QCOMPARE wants the same type on
    // both sides.
    QCOMPARE(int(c.secrets.log.count(QStringLiteral("read ACCESS_TOKEN"))), 1);
}

// This needs no GUI, so a QCoreApplication is enough. The moc include follows because the Q_OBJECT
// class is declared in a .cpp file; the methods defined further down belong to the same
// translation unit.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"

void TestApiClient::secretsStayOnTheirOrigin_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sameOrigin");
    // Five redirect codes, each with a target on the same origin and one elsewhere, give ten rows.
    for (const int status : {301, 302, 303, 307, 308}) {
        QTest::addRow("%d to another origin", status) << status << false;
        QTest::addRow("%d on the same origin", status) << status << true;
    }
}

// Follows one redirect and looks at the request that arrives at its end. The token and the access
// code may go along only while the origin stays the same; the method and body depend on the code
// alone.
void TestApiClient::secretsStayOnTheirOrigin()
{
    QFETCH(int, status);
    QFETCH(bool, sameOrigin);
    // The service redirects; the other origin is this machine under another name and port.
    TestHttpServer other;
    QVERIFY(other.start());
    other.answer(CannedReply::json(200, R"({"status":true,"message":"there"})"));
    TestHttpServer service;
    QVERIFY(service.start());
    const QString elsewhere = QStringLiteral("http://localhost:%1/landing").arg(other.port());
    service.setHandler([&](const RecordedRequest &r) {
        // Only /moved redirects. /landing gets a normal answer, so the chain ends after one step.
        if (r.path == QLatin1StringView("/moved")) {
            CannedReply moved{status, {}, "text/plain", false, 0, {}};
            moved.headers = {{"Location", (sameOrigin ? QByteArray("/landing") : elsewhere.toUtf8())}};
            return moved;
        }
        return CannedReply::json(200, R"({"status":true,"message":"here"})");
    });
    Client client(service.baseUrl());
    await(client.store.saveTokens(QStringLiteral("tok"), QStringLiteral("ref")));
    QCborMap body;
    body.insert(QStringLiteral("a"), 1);
    const ResponseModel r = await(client.api.post(service.baseUrl() + QStringLiteral("/moved"), body));
    QVERIFY2(r.status, qPrintable(r.message));
    // The message tells which server answered, so a redirect that was not followed, or was
    // followed to the wrong place, is noticed before the headers are looked at.
    QCOMPARE(r.message, sameOrigin ? QStringLiteral("here") : QStringLiteral("there"));
    const RecordedRequest landed = sameOrigin ? service.requests().last() : other.requests().last();
    QCOMPARE(landed.path, QStringLiteral("/landing"));
    QCOMPARE(landed.hasHeader("Authorization"), sameOrigin);
    QCOMPARE(landed.hasHeader("access-code"), sameOrigin);
    // 307 and 308 keep the method and the body; the others continue as GET.
    const bool keeps = status == 307 || status == 308;
    QCOMPARE(landed.method, keeps ? QByteArray("POST") : QByteArray("GET"));
    // For example, 307 to the other origin arrives as a POST with its body but without the two
    // secret headers, while 302 on the same origin arrives as a GET with the headers and no body.
    QCOMPARE(landed.body.isEmpty(), !keeps);
}

// Checks the two address questions separately. mayCarrySecrets judges how an address is reached
// and accepts foreign hosts over https; isServiceOrigin asks whether it is the service itself. The
// first is not sufficient alone: the redirect test sends no secrets to a localhost address that
// passes it.
void TestApiClient::whereSecretsMayGo()
{
    Client client(QStringLiteral("http://127.0.0.1:47810"));
    const auto may = [&](const char *url) { return client.api.mayCarrySecrets(QUrl(QString::fromLatin1(url))); };
    QVERIFY(may("http://127.0.0.1:47810/api/user/login"));
    QVERIFY(may("https://tabs.example.com/list"));
    // Plain http is accepted for this machine under each of its usual names, whatever the port.
    QVERIFY(may("http://127.0.0.1:9/x"));
    QVERIFY(may("http://[::1]:9/x"));
    QVERIFY(may("http://localhost:9/x"));
    QVERIFY(!may("http://tabs.example.com/list"));
    // An address in a private network is still another machine, so plain http is refused there
    // too.
    QVERIFY(!may("http://10.0.0.5/list"));
    QVERIFY(!may("ftp://tabs.example.com/list"));
    // A plain-http address on another host gets neither the token nor the access code (checked on
    // the request the client builds; nothing is sent off this machine).
    QVERIFY(client.api.isServiceOrigin(QUrl(QStringLiteral("http://127.0.0.1:47810/other"))));
    // The port is part of the origin: one digit more and it is no longer the service.
    QVERIFY(!client.api.isServiceOrigin(QUrl(QStringLiteral("http://127.0.0.1:47811/other"))));
}

// A 401 ends the session only if it comes from the service and concerns the token still in use.
// The three parts run on one client and build on each other: the tokens go from "first" to
// "second" to none, and the signal spy counts across them.
void TestApiClient::unauthorizedElsewhereOrLate()
{
    TestHttpServer service;
    QVERIFY(service.start());
    TestHttpServer foreign;
    QVERIFY(foreign.start());
    foreign.answer(CannedReply::json(401, R"({"status":false,"message":"not yours"})"));
    Client client(service.baseUrl());
    QSignalSpy expired(&client.api, &OrvaneApiClient::sessionExpired);
    await(client.store.saveTokens(QStringLiteral("first"), QStringLiteral("r1")));

    // A 401 from another origin is an ordinary failure: the session stays.
    const ResponseModel r = await(client.api.get(foreign.baseUrl() + QStringLiteral("/tab")));
    QVERIFY(!r.status);
    QCOMPARE(r.message, QStringLiteral("not yours"));
    QCOMPARE(await(client.store.getAccessToken()), std::optional<QString>(QStringLiteral("first")));

    // A late 401 to the first token, after a new sign-in: the new token stays.
    service.answer({401, R"({"status":false,"message":"old"})", "application/json", false, 400, {}});
    bool threw = false;
    // The lambda captures nothing and takes what it needs as parameters, because a coroutine
    // copies its parameters into its own frame, while captures stay in the lambda object. The flag
    // is passed by pointer and has to outlive the task.
    auto late = [](OrvaneApiClient *api, QString url, bool *threw) -> QCoro::Task<> {
        try {
            co_await api->get(std::move(url));
        } catch (const ApiSessionExpiredException &) {
            *threw = true;
        }
    };
    auto task = late(&client.api, service.baseUrl() + QStringLiteral("/slow"), &threw);
    // Waiting until the server has the request ensures that it went out with "first". Saving the
    // new token any earlier could send "second", and the 401 would then rightly end the session.
    QTRY_COMPARE(service.requests().size(), 1);
    await(client.store.saveTokens(QStringLiteral("second"), QStringLiteral("r2")));
    await(std::move(task));
    QVERIFY(!threw);
    QCOMPARE(await(client.store.getAccessToken()), std::optional<QString>(QStringLiteral("second")));
    // Neither the foreign 401 nor the late one may have reported an end of the session, so the
    // count starts at zero for the last part.
    QCOMPARE(expired.count(), 0);

    // Two requests meeting the end of the current session: it is reported once.
    service.answer(CannedReply::json(401, R"({"status":false,"message":"gone"})"));
    int thrown = 0;
    auto ended = [](OrvaneApiClient *api, QString url, int *thrown) -> QCoro::Task<> {
        try {
            co_await api->get(std::move(url));
        } catch (const ApiSessionExpiredException &) {
            ++*thrown;
        }
    };
    // Both requests are started before either is awaited, so that both can meet the 401 with the
    // same token.
    auto a = ended(&client.api, service.baseUrl() + QStringLiteral("/a"), &thrown);
    auto b = ended(&client.api, service.baseUrl() + QStringLiteral("/b"), &thrown);
    await(std::move(a));
    await(std::move(b));
    // At least one must throw. The other may be answered after the session has already ended, so
    // its outcome is left open, while the signal below must be sent exactly once.
    QVERIFY(thrown >= 1);
    QCOMPARE(expired.count(), 1);
    QCOMPARE(await(client.store.getAccessToken()), std::nullopt);
}

namespace {
// A raw HTTP server for answers QtHttpServer cannot give: one byte at a time, or a huge announced body.
class RawServer : public QTcpServer
{
public:
    // drip sends a body byte by byte, hugeAnnounced declares a large body and then stops, and
    // endlessChunks sends chunks without ever sending the closing one.
    enum class Mode { drip, hugeAnnounced, endlessChunks };
    explicit RawServer(Mode mode) : mode_(mode) { listen(QHostAddress::LocalHost, 0); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(serverPort()); }
    // Body bytes handed to the socket by the two timed modes, without the chunk framing. It counts
    // what was queued, which can be more than the client has received.
    qint64 written = 0;

protected:
    // Takes the descriptor directly instead of queueing a pending connection, and answers from the
    // readyRead handler. The socket belongs to the server, so it goes away with it.
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // A request may arrive in several pieces, each raising readyRead. The property keeps
            // the response headers and the timer from being started twice on one connection.
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            if (mode_ == Mode::hugeAnnounced) {
                // 734,003,200 is 700 times 1,048,576. Nothing follows the first bytes, so the
                // client can refuse this early only by looking at the announced length.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 734003200\r\n\r\n{\"status\":");
                return;
            }
            socket->write(mode_ == Mode::drip ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"
                                              : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The timer is a child of the socket and stops with it.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [this, socket] {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return;
                if (mode_ == Mode::drip) {
                    // Each byte counts as progress, so a time-out that waits for a silence would
                    // not end this call. At four bytes a second, the 100,000 announced would take
                    // almost seven hours.
                    socket->write(" ");
                    ++written;
                } else if (socket->bytesToWrite() < 4 * 1024 * 1024) {
                    // A new chunk is made only while less than 4 MiB wait in the socket. Without
                    // this limit the queue, and with it the counter, would grow regardless of what
                    // the client reads.
                    const QByteArray chunk(256 * 1024, ' ');
                    // A chunk is its length in hexadecimal, a line break, the data and another
                    // line break: 262,144 bytes are announced as 40000.
                    socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                    written += chunk.size();
                }
            });
            timer->start(mode_ == Mode::drip ? 250 : 1);
        });
    }

private:
    Mode mode_;
};
} // namespace

// Three servers that would hold a call or fill memory without end, against the client's overall
// deadline and its limit on the body size. Each must end as an ordinary failed result.
void TestApiClient::answersHaveLimits()
{
    // A server dripping a byte every 250 ms: the call ends at its deadline, not with the server.
    {
        RawServer drip(RawServer::Mode::drip);
        Client client(drip.url());
        client.api.setDeadline(std::chrono::milliseconds(1500));
        QElapsedTimer took;
        took.start();
        const ResponseModel r = await(client.api.get(drip.url()));
        QVERIFY(!r.status);
        QCOMPARE(r.message, QStringLiteral("Error -> Error"));
        // The limit is well above the deadline of 1.5 seconds to allow for a slow machine, and
        // well below the default transfer time-out of 30 seconds.
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        // At least two bytes show that the server was still sending, so it was the deadline that
        // ended the call. About six are expected in 1.5 seconds.
        QVERIFY(drip.written >= 2);
    }
    // 700 MB announced: refused when the headers arrive.
    {
        RawServer huge(RawServer::Mode::hugeAnnounced);
        Client client(huge.url());
        // The cap is left at its default here, and 700 MiB is far beyond it.
        const ResponseModel r = await(client.api.get(huge.url()));
        QVERIFY(!r.status);
        QCOMPARE(r.message, QStringLiteral("Error -> Error"));
    }
    // No length announced, more than the cap received: refused once past it (a 4 MiB cap keeps the
    // test small; the real one is 16 MiB).
    {
        RawServer endless(RawServer::Mode::endlessChunks);
        Client client(endless.url());
        client.api.setMaxBodyBytes(4 * 1024 * 1024);
        const ResponseModel r = await(client.api.get(endless.url()));
        QVERIFY(!r.status);
        QCOMPARE(r.message, QStringLiteral("Error -> Error"));
        // The server may be ahead of the 4 MiB cap by what its own queue and the network buffers
        // hold. The bound is generous, but a client that kept reading would pass it.
        QVERIFY(endless.written < 64 * 1024 * 1024);
    }
    QCOMPARE(OrvaneApiClient::defaultMaxBodyBytes, 16LL * 1024 * 1024);
}
