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
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

struct Client
{
    QNetworkAccessManager nam;
    MemoryPreferencesStore prefs;
    MemorySecretStore secrets;
    SessionStore store{&prefs, &secrets};
    OrvaneApiClient api;

    explicit Client(const QString &base) : api(&nam, &store, OrvaneEndpoints{base, base}, QStringLiteral("Qelto_NX_ARK")) {}
};

QJsonValue parse(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

} // namespace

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
};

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
    QTest::newRow("success") << 200 << json << QByteArray(R"({"status":true,"message":"ok","data":{"a":1}})")
                             << true << "ok" << R"({"a":1})";
    QTest::newRow("status as text is not true") << 200 << json << QByteArray(R"({"status":"true","message":"m"})")
                                                << false << "m" << "absent";
    QTest::newRow("status as 1 is not true") << 200 << json << QByteArray(R"({"status":1,"message":"m"})")
                                             << false << "m" << "absent";
    QTest::newRow("404 without message") << 404 << json << QByteArray(R"({"status":false})")
                                         << false << "Error -> 404" << "absent";
    QTest::newRow("null message and data") << 200 << json << QByteArray(R"({"status":true,"message":null,"data":null})")
                                           << true << "Error -> 200" << "absent";
    QTest::newRow("array body") << 200 << json << QByteArray("[1,2]") << false << "Error -> 200" << "[1,2]";
    QTest::newRow("500 is a received answer") << 500 << json
                                              << QByteArray(R"({"status":false,"message":"boom","data":{"k":"v"}})")
                                              << false << "boom" << R"({"k":"v"})";
    QTest::newRow("400 with message") << 400 << json << QByteArray(R"({"status":false,"message":"bad input"})")
                                      << false << "bad input" << "absent";
    QTest::newRow("501") << 501 << json << QByteArray(R"({"status":true,"message":"x","data":1})")
                         << false << "Error -> Error" << "absent";
    QTest::newRow("503") << 503 << json << QByteArray(R"({"status":true,"message":"x","data":1})")
                         << false << "Error -> Error" << "absent";
    QTest::newRow("plain text") << 200 << QByteArray("text/html") << QByteArray("<h1>hello</h1>")
                                << false << "Error -> 200" << "text:<h1>hello</h1>";
    QTest::newRow("empty body") << 204 << QByteArray() << QByteArray() << false << "Error -> 204" << "text:";
    QTest::newRow("JSON that does not decode") << 200 << json << QByteArray(R"({"status":true,)")
                                               << false << "Error -> Error" << "absent";
    QTest::newRow("message as number") << 200 << json << QByteArray(R"({"status":true,"message":5,"data":{}})")
                                       << false << "Error -> Error" << "absent";
    QTest::newRow("Myanmar message") << 200 << json
                                     << QByteArray(R"({"status":false,"message":"အကောင့်မရှိပါ"})")
                                     << false << QString::fromUtf8("အကောင့်မရှိပါ") << "absent";
}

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
    server.answer({httpStatus, body, contentType, false});
    Client c(server.baseUrl());
    const ResponseModel r = await(c.api.post(server.baseUrl() + QStringLiteral("/x"), {}));
    QCOMPARE(r.status, status);
    QCOMPARE(r.message, message);
    if (data == QLatin1StringView("absent")) {
        QVERIFY(!r.hasData());
    } else if (data.startsWith(QLatin1StringView("text:"))) {
        QCOMPARE(r.rawData().value_or(QJsonValue::Undefined), QJsonValue(data.mid(5)));
    } else {
        QCOMPARE(r.rawData().value_or(QJsonValue::Undefined), parse(data.toUtf8().constData()));
    }
}

void TestApiClient::transportFailures()
{
    // Nothing listens on a port we just gave back.
    QTcpServer probe;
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
    QVERIFY(tls.requests().isEmpty());

    // A server that accepts the request and never answers is given up after the transfer time-out.
    TestHttpServer silent;
    QVERIFY(silent.start());
    silent.answer(CannedReply::silence());
    Client waiting(silent.baseUrl());
    QCOMPARE(waiting.api.transferTimeout(), std::chrono::milliseconds(30000));
    waiting.api.setTransferTimeout(std::chrono::milliseconds(300));
    r = await(waiting.api.get(silent.baseUrl() + QStringLiteral("/v1/channel/get")));
    QCOMPARE(r.status, false);
    QCOMPARE(r.message, QStringLiteral("Error -> Error"));
    QCOMPARE(silent.requests().size(), 1);
}

void TestApiClient::unauthorizedEndsTheSession_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("server message") << QByteArray("application/json")
                                    << QByteArray(R"({"status":false,"message":"Token revoked"})")
                                    << "Token revoked";
    QTest::newRow("message as number") << QByteArray("application/json")
                                       << QByteArray(R"({"status":false,"message":401})") << "Sessions expired";
    QTest::newRow("body that does not decode") << QByteArray("application/json") << QByteArray("{oops")
                                               << "Sessions expired";
    QTest::newRow("empty body") << QByteArray("text/plain") << QByteArray() << "Sessions expired";
}

void TestApiClient::unauthorizedEndsTheSession()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    TestHttpServer server;
    QVERIFY(server.start());
    server.answer({401, body, contentType, false});
    Client c(server.baseUrl());
    await(c.api.saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    c.secrets.log.clear();
    try {
        await(c.api.post(server.baseUrl() + QStringLiteral("/api/user/device-profile"), {}));
        QFAIL("HTTP 401 must raise");
    } catch (const ApiSessionExpiredException &e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(c.secrets.values.isEmpty());
    QCOMPARE(c.secrets.log, QStringList({QStringLiteral("remove ACCESS_TOKEN"), QStringLiteral("remove REFRESH_TOKEN")}));
    QVERIFY(!await(c.store.getAccessToken()));
}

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
    await(c.api.request(RequestMethod::put, url));
    await(c.api.request(RequestMethod::delete_, url));
    await(c.api.saveTokens(QString(), QStringLiteral("r")));
    await(c.api.get(url));
    await(c.api.clearSession());
    await(c.api.get(url));

    const QList<RecordedRequest> &reqs = server.requests();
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
    QCOMPARE(reqs[5].header("Authorization").trimmed(), QByteArray("Bearer"));
    QVERIFY(!reqs[6].hasHeader("Authorization"));
}

void TestApiClient::bodiesAndQueries()
{
    TestHttpServer server;
    QVERIFY(server.start());
    Client c(server.baseUrl());
    QCborMap body;
    body.insert(QStringLiteral("zeta"), 1);
    body.insert(QStringLiteral("alpha"), QStringLiteral("မြန်မာ \"q\""));
    body.insert(QStringLiteral("list"), QCborArray{QStringLiteral("a"), true});
    await(c.api.post(server.baseUrl() + QStringLiteral("/b"), body));
    QCOMPARE(server.requests().last().body,
             QByteArray("{\"zeta\":1,\"alpha\":\"မြန်မာ \\\"q\\\"\",\"list\":[\"a\",true]}"));

    await(c.api.get(server.baseUrl() + QStringLiteral("/q?keep=1"),
                    QueryParams{{QStringLiteral("platform"), QStringLiteral("mac")},
                                {QStringLiteral("q"), QStringLiteral("a+b&c=d é")}}));
    QCOMPARE(server.requests().last().path, QStringLiteral("/q"));
    QCOMPARE(server.requests().last().query, QStringLiteral("keep=1&platform=mac&q=a%2Bb%26c%3Dd%20%C3%A9"));
    QVERIFY(server.requests().last().body.isEmpty());
}

void TestApiClient::concurrentRequestsReadTheStoreOnce()
{
    TestHttpServer server;
    QVERIFY(server.start());
    Client c(server.baseUrl());
    c.secrets.values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("t"));
    auto a = c.api.get(server.baseUrl() + QStringLiteral("/1"));
    auto b = c.api.get(server.baseUrl() + QStringLiteral("/2"));
    await(std::move(a));
    await(std::move(b));
    QCOMPARE(server.requests().size(), 2);
    for (const RecordedRequest &r : server.requests())
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer t"));
    QCOMPARE(int(c.secrets.log.count(QStringLiteral("read ACCESS_TOKEN"))), 1);
}


QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
