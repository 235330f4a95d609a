// The reference service through the project's own client library: the real client against the real
// servers on 127.0.0.1, each endpoint's protocol, the device limit, token revocation and expiry,
// persistence across a restart, the header gate on media, bad input and the fault knobs.

#include "api/account_api.h"
#include "api/channel_api.h"
#include "api/config_api.h"
#include "api/match_api.h"
#include "content_service.h"
#include "reference_server.h"

#include "await.h"
#include "memory_stores.h"
#include "reference_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>

using namespace orvane;
using namespace orvane::reference;
using namespace orvane::test;

namespace {

// One signed-in (or not) client of the reference service, as a device.
struct Viewer
{
    QNetworkAccessManager nam;
    MemoryPreferencesStore prefs;
    MemorySecretStore secrets;
    SessionStore store{&prefs, &secrets};
    OrvaneApiClient client;
    AccountApi account{&client};
    ConfigApiService config{&client};
    MatchApi matches{&client};
    ChannelApi channels{&client};
    QString id;

    Viewer(const ReferenceServer &server, QString deviceId, const QString &accessCode = QStringLiteral("Qelto_NX_ARK"))
        : client(&nam, &store, OrvaneEndpoints{server.accountBaseUrl(), server.contentBaseUrl()}, accessCode), id(std::move(deviceId))
    { }

    ResponseModel login(const QString &name, const QString &password)
    {
        return await(account.login(id, QStringLiteral("Test box"), name, password, QStringLiteral("mac")));
    }
};

struct Rig
{
    QTemporaryDir data;
    QTemporaryDir media;
    qint64 clockOffsetDays = 0;
    std::unique_ptr<ReferenceServer> server;

    Rig() { restart(); }
    void restart()
    {
        server.reset();
        server = startReferenceServer(data.path(), "test-admin-token", media.path(),
                                      [this] { return QDateTime::currentDateTimeUtc().addDays(clockOffsetDays); });
    }
};

// A raw request, for what the client library never sends (broken bodies, missing headers).
struct Raw
{
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

Raw raw(const QByteArray &method, const QString &url, const QByteArray &body = {},
        const QList<QPair<QByteArray, QByteArray>> &headers = {{"access-code", "Qelto_NX_ARK"}, {"Content-Type", "application/json"}})
{
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Raw r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return r;
}

} // namespace

class TestReferenceServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registerSignInProfileAndSignOut();
    void deviceLimitAndRemoval();
    void refusedSignIns();
    void tokensExpire();
    void persistsAcrossRestart();
    void badInputGetsAClearEnvelope();
    void configurationAndLists();
    void mediaNeedsItsHeaders();
    void liveClockRunsOn();
    void faultKnobs();
    void faultsOnATimeline();
    void dataStaysPrivate();
    void streamLinksArePaidContent();
    void signInAbuse();
    void passwordHashing();
    void clientsAreHeldToLimits();
    void signInsSentTogether();
    void passwordWorkIsBounded();
    void foreignHostNamesAreRefused();
    void halfClosedClientsAreAnswered();
};

void TestReferenceServer::registerSignInProfileAndSignOut()
{
    Rig rig;
    Viewer d(*rig.server, QStringLiteral("dev-1"));
    ResponseModel r = await(d.account.registerAccount(d.id, QStringLiteral("Test box"), QStringLiteral("newviewer"),
                                                      QStringLiteral("secret99"), QStringLiteral("mac")));
    QVERIFY2(r.status, qPrintable(r.message));
    const auto account = r.dataAs<AccountModel>();
    QCOMPARE(account->name, QStringLiteral("newviewer"));
    QCOMPARE(account->isPremium, false);
    QVERIFY(!account->expiryDate); // a new account has no premium period
    QCOMPARE(account->devices->size(), 1);
    QCOMPARE(account->devices->at(0).deviceId, QStringLiteral("dev-1"));
    QCOMPARE(account->devices->at(0).platform, QStringLiteral("mac"));
    QVERIFY(d.secrets.values.contains(QStringLiteral("ACCESS_TOKEN")));

    r = await(d.account.deviceProfile(d.id));
    QVERIFY(r.status);
    QCOMPARE(r.dataAs<AccountModel>()->name, QStringLiteral("newviewer"));

    r = await(d.account.logout(d.id));
    QVERIFY2(r.status, qPrintable(r.message));
    // The token is revoked: the next authenticated call ends the session.
    try {
        await(d.account.deviceProfile(d.id));
        QFAIL("a revoked token must be refused with 401");
    } catch (const ApiSessionExpiredException &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // Without a token the server says so in the envelope.
    r = await(d.account.deviceProfile(d.id));
    QCOMPARE(r.status, false);
    QCOMPARE(r.message, QStringLiteral("Not signed in"));
}

void TestReferenceServer::deviceLimitAndRemoval()
{
    Rig rig;
    Viewer a(*rig.server, QStringLiteral("dev-a")), b(*rig.server, QStringLiteral("dev-b")), c(*rig.server, QStringLiteral("dev-c"));
    QVERIFY(a.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    QVERIFY(b.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    ResponseModel r = c.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QCOMPARE(r.status, false);
    QVERIFY2(r.message.contains(QStringLiteral("Device limit")), qPrintable(r.message));
    QVERIFY(c.secrets.values.isEmpty());
    // Signing in again on a known device is no new device.
    QVERIFY(a.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);

    r = await(a.account.removeDevice(QStringLiteral("dev-a")));
    QCOMPARE(r.status, false); // the device in use signs out instead
    r = await(a.account.removeDevice(QStringLiteral("nope")));
    QCOMPARE(r.message, QStringLiteral("Device not found"));
    r = await(a.account.removeDevice(QStringLiteral("dev-b")));
    QVERIFY2(r.status, qPrintable(r.message));
    QVERIFY_THROWS_EXCEPTION(ApiSessionExpiredException, await(b.account.deviceProfile(b.id)));
    r = await(a.account.deviceProfile(a.id));
    QCOMPARE(r.dataAs<AccountModel>()->devices->size(), 1);
    QVERIFY(c.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
}

void TestReferenceServer::refusedSignIns()
{
    Rig rig;
    Viewer d(*rig.server, QStringLiteral("dev-1"));
    ResponseModel r = d.login(QStringLiteral("demo"), QStringLiteral("wrong-password"));
    QCOMPARE(r.status, false);
    QCOMPARE(r.message, QStringLiteral("Incorrect user name or password"));
    r = d.login(QStringLiteral("nobody"), QStringLiteral("whatever1"));
    QCOMPARE(r.message, QStringLiteral("Incorrect user name or password"));

    QVERIFY(rig.server->store().setBanned(QStringLiteral("free"), true, QDateTime::currentDateTimeUtc()));
    r = d.login(QStringLiteral("free"), QStringLiteral("free1234"));
    QCOMPARE(r.status, false);
    QVERIFY2(r.message.contains(QStringLiteral("banned")), qPrintable(r.message));

    r = await(d.account.registerAccount(d.id, {}, QStringLiteral("Demo"), QStringLiteral("another1"), QStringLiteral("mac")));
    QCOMPARE(r.message, QStringLiteral("This user name is already taken"));
    r = await(d.account.registerAccount(d.id, {}, QStringLiteral("x"), QStringLiteral("another1"), QStringLiteral("mac")));
    QCOMPARE(r.status, false);

    // A client without the service's access code is refused everywhere.
    Viewer stranger(*rig.server, QStringLiteral("dev-2"), QStringLiteral("wrong-code"));
    r = stranger.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QCOMPARE(r.status, false);
    QVERIFY(r.message.startsWith(QStringLiteral("Access denied")));
    r = await(stranger.config.get(QStringLiteral("mac")));
    QVERIFY(r.message.startsWith(QStringLiteral("Access denied")));

    // Demo accounts: premium, free, expiring soon, expired.
    Viewer e(*rig.server, QStringLiteral("dev-3"));
    QCOMPARE(e.login(QStringLiteral("expired"), QStringLiteral("expired1234")).dataAs<AccountModel>()->isPremium, false);
    Viewer s(*rig.server, QStringLiteral("dev-4"));
    QCOMPARE(s.login(QStringLiteral("expiring"), QStringLiteral("expiring1234")).dataAs<AccountModel>()->isPremium, true);
}

void TestReferenceServer::tokensExpire()
{
    Rig rig;
    Viewer d(*rig.server, QStringLiteral("dev-1"));
    QVERIFY(d.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    rig.clockOffsetDays = Store::accessTokenDays + 1;
    QVERIFY_THROWS_EXCEPTION(ApiSessionExpiredException, await(d.account.deviceProfile(d.id)));
    QVERIFY(d.secrets.values.isEmpty());
}

void TestReferenceServer::persistsAcrossRestart()
{
    Rig rig;
    {
        Viewer d(*rig.server, QStringLiteral("dev-1"));
        QVERIFY(
            await(d.account.registerAccount(d.id, {}, QStringLiteral("keeper"), QStringLiteral("keeper99"), QStringLiteral("mac"))).status);
    }
    rig.restart();
    Viewer d(*rig.server, QStringLiteral("dev-2"));
    const ResponseModel r = d.login(QStringLiteral("keeper"), QStringLiteral("keeper99"));
    QVERIFY2(r.status, qPrintable(r.message));
    QCOMPARE(r.dataAs<AccountModel>()->devices->size(), 2); // the first device is still signed in
    QCOMPARE(rig.server->store().accountCount(), 5); // demo accounts are made only once
}

void TestReferenceServer::badInputGetsAClearEnvelope()
{
    Rig rig;
    const QString login = rig.server->accountBaseUrl() + QStringLiteral("/api/user/login");
    // Stream requests come from a premium session.
    Viewer premium(*rig.server, QStringLiteral("dev-bad-input"));
    QVERIFY(premium.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    const QByteArray bearer = "Bearer " + await(premium.store.getAccessToken()).value_or(QString()).toUtf8();
    struct Case
    {
        const char *name;
        QByteArray method;
        QString url;
        QByteArray body;
        int status;
        const char *message;
    };
    const QList<Case> cases{
        {"malformed JSON", "POST", login, "{\"name\":", 400, "Malformed JSON body"},
        {"array body", "POST", login, "[1,2]", 400, "The body must be a JSON object"},
        {"name as number", "POST", login, R"({"name":5,"password":"x","device_id":"d"})", 400, "\"name\" must be a text"},
        {"missing device", "POST", login, R"({"name":"demo","password":"demo1234"})", 400, "\"device_id\" is required"},
        {"oversized body", "POST", login, "{\"name\":\"" + QByteArray(70 * 1024, 'a') + "\"}", 413, "Request body too large"},
        {"wrong method", "GET", login, {}, 405, "Method not allowed"},
        {"unknown path", "POST", rig.server->accountBaseUrl() + QStringLiteral("/api/user/nothing"), "{}", 404, "Not found"},
        {"bad date", "POST", rig.server->contentBaseUrl() + QStringLiteral("/v1/matches"), R"({"date":"16/12/2026"})", 400,
         "\"date\" must be a date"},
        {"streamers hold a number", "POST", rig.server->contentBaseUrl() + QStringLiteral("/v1/auto/streams"),
         R"({"type":"x","id":"m","streamers":["a",1]})", 400, "\"streamers\" must be a list of texts"},
        {"config without platform",
         "GET",
         rig.server->contentBaseUrl() + QStringLiteral("/v1/config/get"),
         {},
         400,
         "The platform query parameter is required"},
    };
    for (const Case &c : cases) {
        const Raw r = raw(c.method, c.url, c.body,
                          {{"access-code", "Qelto_NX_ARK"}, {"Content-Type", "application/json"}, {"Authorization", bearer}});
        QVERIFY2(r.status == c.status, c.name);
        QCOMPARE(r.json().value(QStringLiteral("status")), QJsonValue(false));
        QVERIFY2(r.json().value(QStringLiteral("message")).toString().startsWith(QLatin1StringView(c.message)), c.name);
    }
    // Nothing of it reached the database.
    QCOMPARE(rig.server->store().accountCount(), 4);
    Q_UNUSED(premium);
}

void TestReferenceServer::configurationAndLists()
{
    Rig rig;
    Viewer d(*rig.server, QStringLiteral("dev-1"));
    QVERIFY(d.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    ResponseModel r = await(d.config.get(QStringLiteral("mac")));
    const auto config = r.dataAs<ConfigModel>();
    QVERIFY(config);
    QCOMPARE(config->freeMode, false);
    QVERIFY(config->liveTabs->size() >= 2);
    QCOMPARE(config->channelTabs->at(1).sourceType, QStringLiteral("admin"));
    QVERIFY(config->customScripts->size() >= 3);
    QVERIFY(config->carouselSliders->size() >= 3);
    QVERIFY(config->contactLinks->size() >= 5);
    QVERIFY(config->marqueeText && config->appMessage);
    QVERIFY(config->liveTabs->at(0).url->startsWith(rig.server->contentBaseUrl()));

    r = await(d.matches.get(*config->liveTabs->at(0).url));
    QVERIFY2(r.status, qPrintable(r.message));
    const QList<MatchModel> matches = *r.dataAs<QList<MatchModel>>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool live = false, soon = false, later = false, finished = false, recordStreams = false, automatic = false;
    for (const MatchModel &m : matches) {
        const QDateTime kickOff = QDateTime::fromString(*m.time, Qt::ISODateWithMs);
        QVERIFY(kickOff.isValid());
        live |= m.liveNow.value_or(false);
        soon |= kickOff > now.addSecs(80 * 60) && kickOff < now.addSecs(100 * 60);
        later |= kickOff > now.addSecs(24 * 3600);
        finished |= kickOff < now.addSecs(-3 * 3600);
        recordStreams |= m.streams && !m.streams->isEmpty();
        automatic |= m.type && m.streamers && !m.streamers->isEmpty();
    }
    QVERIFY(live && soon && later && finished && recordStreams && automatic);

    r = await(d.matches.mainStreams(QStringLiteral("m-live-2"), false));
    QVERIFY(!r.dataAs<QList<LinkModel>>()->isEmpty());
    r = await(d.matches.mainStreams(QStringLiteral("h-1"), true));
    QVERIFY(!r.dataAs<QList<LinkModel>>()->isEmpty());
    r = await(d.matches.mainStreams(QStringLiteral("unknown"), false));
    QCOMPARE(r.status, false);
    r = await(d.matches.streams(QStringLiteral("m-soon-1"), {QStringLiteral("alpha"), QStringLiteral("beta")}, QStringLiteral("football")));
    QCOMPARE(r.dataAs<QList<LinkModel>>()->size(), 2);
    r = await(d.matches.get(*config->highlightTabs->at(0).url));
    QVERIFY(r.dataAs<QList<MatchModel>>()->at(0).isHighlight.value_or(false));

    r = await(d.channels.get());
    QList<ChannelModel> channels = *r.dataAs<QList<ChannelModel>>();
    QCOMPARE(channels.size(), 4);
    r = await(d.channels.get(*config->channelTabs->at(1).url + QStringLiteral("&source=sports")));
    channels = *r.dataAs<QList<ChannelModel>>();
    QCOMPARE(channels.size(), 2);
    QCOMPARE(channels.at(0).name, QStringLiteral("Goal TV")); // ordered by sort

    const Raw feed = raw("GET", rig.server->contentBaseUrl() + QStringLiteral("/installer/macos/appcast.xml"), {}, {});
    QCOMPARE(feed.status, 200);
    QVERIFY(feed.body.contains("<sparkle:version>1.1.0</sparkle:version>"));
    const Raw logo = raw("GET", matches.at(0).homeLogo.value(), {}, {});
    QCOMPARE(logo.status, 200);
    QVERIFY(logo.body.startsWith("<svg"));
}

void TestReferenceServer::mediaNeedsItsHeaders()
{
    Rig rig;
    QDir(rig.media.path()).mkpath(QStringLiteral("vod"));
    QFile playlist(rig.media.path() + QStringLiteral("/vod/index.m3u8"));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n");
    playlist.close();
    const QString base = rig.server->contentBaseUrl();
    const QByteArray referer = (base + QStringLiteral("/")).toUtf8();

    QCOMPARE(raw("GET", base + QStringLiteral("/media/vod/index.m3u8"), {}, {}).status, 403);
    QCOMPARE(raw("GET", base + QStringLiteral("/media/vod/index.m3u8"), {}, {{"Referer", referer}}).status, 403);
    const Raw ok = raw("GET", base + QStringLiteral("/media/vod/index.m3u8"), {}, {{"Referer", referer}, {"User-Agent", "OrvaneDemo/1.0"}});
    QCOMPARE(ok.status, 200);
    QCOMPARE(ok.body, QByteArray("#EXTM3U\n"));
    // The live stream also needs its custom header; its variants' playlists are made on the fly,
    // sliding over the variant's own segments.
    QCOMPARE(raw("GET", base + QStringLiteral("/media/live/v1.m3u8"), {}, {{"Referer", referer}, {"User-Agent", "OrvaneDemo/1.0"}}).status,
             403);
    const Raw live = raw("GET", base + QStringLiteral("/media/live/v1.m3u8"), {},
                         {{"Referer", referer}, {"User-Agent", "OrvaneDemo/1.0"}, {"X-Demo-Key", "orvane-demo-key"}});
    QCOMPARE(live.status, 200);
    QVERIFY(live.body.contains("#EXT-X-MEDIA-SEQUENCE:"));
    QCOMPARE(live.body.count(".ts\n"), live.body.count("\nv1_"));
    QVERIFY(live.body.count(".ts\n") >= 3);
    // Nothing outside the media folder is reachable.
    QCOMPARE(raw("GET", base + QStringLiteral("/media/vod/..%2F..%2Freference.sqlite"), {}, {}).status, 404);
    QCOMPARE(raw("GET", base + QStringLiteral("/media/gone/index.m3u8"), {}, {}).status, 404);
}

namespace {
// One transport stream packet of a video PES carrying PTS and DTS, with a PCR in its adaptation field.
QByteArray videoPacket(qint64 pts, qint64 dts, qint64 pcr)
{
    QByteArray p(188, char(0xFF));
    auto *d = reinterpret_cast<uchar *>(p.data());
    d[0] = 0x47;
    d[1] = 0x40 | 0x01; // unit start, PID 0x100
    d[2] = 0x00;
    d[3] = 0x30; // adaptation field and payload
    d[4] = 7; // adaptation field: flags + PCR
    d[5] = 0x10;
    d[6] = uchar(pcr >> 25);
    d[7] = uchar(pcr >> 17);
    d[8] = uchar(pcr >> 9);
    d[9] = uchar(pcr >> 1);
    d[10] = uchar(((pcr & 1) << 7) | 0x7E);
    d[11] = 0x00;
    uchar *pes = d + 12;
    const uchar head[] = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0xC0, 0x0A};
    std::copy(std::begin(head), std::end(head), pes);
    const auto put = [](uchar *at, uchar prefix, qint64 v) {
        at[0] = uchar(prefix | ((v >> 29) & 0x0E) | 0x01);
        at[1] = uchar(v >> 22);
        at[2] = uchar(((v >> 14) & 0xFE) | 0x01);
        at[3] = uchar(v >> 7);
        at[4] = uchar(((v << 1) & 0xFE) | 0x01);
    };
    put(pes + 9, 0x30, pts);
    put(pes + 14, 0x10, dts);
    return p;
}

struct Stamps
{
    qint64 pts = -1, dts = -1, pcr = -1;
    bool operator==(const Stamps &) const = default;
};

Stamps stampsOf(const QByteArray &packet)
{
    const auto *d = reinterpret_cast<const uchar *>(packet.constData());
    const auto get = [](const uchar *p) {
        return (qint64((p[0] >> 1) & 0x07) << 30) | (qint64(p[1]) << 22) | (qint64(p[2] >> 1) << 15) | (qint64(p[3]) << 7) | (p[4] >> 1);
    };
    Stamps s;
    s.pcr = (qint64(d[6]) << 25) | (qint64(d[7]) << 17) | (qint64(d[8]) << 9) | (qint64(d[9]) << 1) | (d[10] >> 7);
    s.pts = get(d + 12 + 9);
    s.dts = get(d + 12 + 14);
    return s;
}
} // namespace

void TestReferenceServer::liveClockRunsOn()
{
    Rig rig;
    QDir(rig.media.path()).mkpath(QStringLiteral("live"));
    // The second segment of the loop: its clock starts 3.4 s in (the packager's 1.4 s, plus 2 s).
    const qint64 pts = 3.4 * 90000, dts = pts - 3600, pcr = dts - 9000;
    QFile segment(rig.media.path() + QStringLiteral("/live/v1_1.ts"));
    QVERIFY(segment.open(QIODevice::WriteOnly));
    segment.write(videoPacket(pts, dts, pcr) + videoPacket(pts + 3600, dts + 3600, pcr + 3600));
    segment.close();
    const QString base = rig.server->contentBaseUrl();
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"Referer", (base + QStringLiteral("/")).toUtf8()}, {"User-Agent", "OrvaneDemo/1.0"}, {"X-Demo-Key", "orvane-demo-key"}};

    // The playlist names segments by their number in the stream, with no break in the clock.
    const Raw playlist = raw("GET", base + QStringLiteral("/media/live/v1.m3u8"), {}, headers);
    QCOMPARE(playlist.status, 200);
    QVERIFY(!playlist.body.contains("DISCONTINUITY"));
    const QList<QByteArray> lines = playlist.body.split('\n');
    QList<qint64> numbers;
    for (const QByteArray &line : lines)
        if (line.startsWith("v1_") && line.endsWith(".ts"))
            numbers << line.mid(3, line.size() - 6).toLongLong();
    QCOMPARE(numbers.size(), 30); // the last minute
    for (int i = 1; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], numbers[i - 1] + 1);
    QCOMPARE(playlist.body.mid(playlist.body.indexOf("#EXT-X-MEDIA-SEQUENCE:") + 22).split('\n').first().toLongLong(), numbers.first());

    // Each pass over the six looped segments is twelve seconds later than the one before, to the
    // tick, in every time stamp; the first pass is the file as it is.
    const auto fetch = [&](qint64 number) { return raw("GET", base + QStringLiteral("/media/live/v1_%1.ts").arg(number), {}, headers); };
    const Raw first = fetch(1);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body.size(), 2 * 188);
    QCOMPARE(stampsOf(first.body), (Stamps{pts, dts, pcr}));
    const Raw third = fetch(2 * 6 + 1);
    QCOMPARE(stampsOf(third.body), (Stamps{pts + 24 * 90000, dts + 24 * 90000, pcr + 24 * 90000}));
    QCOMPARE(stampsOf(third.body.mid(188)), (Stamps{pts + 3600 + 24 * 90000, dts + 3600 + 24 * 90000, pcr + 3600 + 24 * 90000}));
    // Far along the stream the clock wraps at 2^33 ticks, as the format's does.
    const qint64 loops = 800'000;
    const qint64 wrap = qint64(1) << 33;
    const Raw far = fetch(loops * 6 + 1);
    QCOMPARE(stampsOf(far.body),
             (Stamps{(pts + loops * 12 * 90000) % wrap, (dts + loops * 12 * 90000) % wrap, (pcr + loops * 12 * 90000) % wrap}));
    // A number whose segment is not there, and a torn packet, change nothing and break nothing.
    QCOMPARE(fetch(6 + 2).status, 404);
    QByteArray torn = videoPacket(pts, dts, pcr).left(100);
    QCOMPARE(reference::ContentService::shiftTimestamps(torn, 90000), torn);
}

void TestReferenceServer::faultKnobs()
{
    Rig rig;
    const QString knob = rig.server->contentBaseUrl() + QStringLiteral("/__admin/faults");
    const QList<QPair<QByteArray, QByteArray>> admin{{"x-admin-token", "test-admin-token"}, {"Content-Type", "application/json"}};
    QCOMPARE(raw("POST", knob, R"({"path":"/v1/config/get","status":503})", {}).status, 403);

    Viewer d(*rig.server, QStringLiteral("dev-1"));
    QCOMPARE(raw("POST", knob, R"({"path":"/v1/config/get","status":503,"times":1})", admin).status, 200);
    QCOMPARE(await(d.config.get(QStringLiteral("mac"))).message, QStringLiteral("Error -> Error"));
    QVERIFY(await(d.config.get(QStringLiteral("mac"))).status); // used up

    QCOMPARE(raw("POST", knob, R"({"path":"/v1/config/get","body":"{oops"})", admin).status, 200);
    QCOMPARE(await(d.config.get(QStringLiteral("mac"))).message, QStringLiteral("Error -> Error"));

    QCOMPARE(raw("POST", knob, R"({"path":"/v1/config/get","delay_ms":1500})", admin).status, 200);
    d.client.setTransferTimeout(std::chrono::milliseconds(300));
    QCOMPARE(await(d.config.get(QStringLiteral("mac"))).message, QStringLiteral("Error -> Error"));
    // The late answer finds its client gone, and the server carries on.
    QTest::qWait(1600);
    QCOMPARE(raw("DELETE", knob, {}, admin).status, 200);
    d.client.setTransferTimeout(std::chrono::seconds(30));
    QVERIFY(await(d.config.get(QStringLiteral("mac"))).status);

    // A fault on the account server: a 401 ends the session.
    const QString accountKnob = rig.server->accountBaseUrl() + QStringLiteral("/__admin/faults");
    QVERIFY(d.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    QCOMPARE(raw("POST", accountKnob,
                 "{\"path\":\"/api/user/device-profile\",\"status\":401,\"body\":\"{\\\"message\\\":\\\"Kicked\\\"}\"}", admin)
                 .status,
             200);
    try {
        await(d.account.deviceProfile(d.id));
        QFAIL("401 must raise");
    } catch (const ApiSessionExpiredException &e) {
        QCOMPARE(e.message(), QStringLiteral("Kicked"));
    }
}

void TestReferenceServer::faultsOnATimeline()
{
    Rig rig;
    QDir(rig.media.path()).mkpath(QStringLiteral("clips"));
    QFile clip(rig.media.path() + QStringLiteral("/clips/a.ts"));
    QVERIFY(clip.open(QIODevice::WriteOnly));
    const QByteArray bytes(300'000, 'x');
    clip.write(bytes);
    clip.close();
    const QString base = rig.server->contentBaseUrl();
    const QString knob = rig.server->accountBaseUrl() + QStringLiteral("/__admin/schedule");
    const QList<QPair<QByteArray, QByteArray>> admin{{"x-admin-token", "test-admin-token"}, {"Content-Type", "application/json"}};

    // A schedule that is not one is refused whole, saying which entry is wrong.
    QCOMPARE(raw("POST", knob, R"({"faults":[]})", {}).status, 403);
    const QList<std::pair<QByteArray, QString>> wrong{
        {R"({"faults":[{"at":0,"for":0,"kind":"status","path":"/x"}]})", QStringLiteral("fault 1: \"at\" and \"for\"")},
        {R"({"faults":[{"at":0,"for":1,"kind":"status","path":"/x"},{"at":0,"for":1,"kind":"flood"}]})",
         QStringLiteral("fault 2: unknown kind \"flood\"")},
        {R"([{"at":0,"for":1,"kind":"reset"}])", QStringLiteral("fault 1: \"path\" must be")},
        {R"([{"at":0,"for":1,"kind":"status","path":"/x","status":304}])", QStringLiteral("fault 1: \"status\" must be")},
        {R"([{"at":0,"for":1,"kind":"stall","path":"/x"}])", QStringLiteral("fault 1: \"stall\"")},
        {R"([{"at":0,"for":1,"kind":"gone","server":"both"}])", QStringLiteral("fault 1: \"server\"")},
        {"{oops", QStringLiteral("Malformed JSON body")}};
    for (const auto &[body, message] : wrong) {
        const Raw r = raw("POST", knob, body, admin);
        QCOMPARE(r.status, 400);
        QVERIFY2(r.json().value(QStringLiteral("message")).toString().startsWith(message), body.constData());
    }

    // A fetch of the clip: its status, how much of it came, the network's error, how long it took.
    struct Fetch
    {
        int status = 0;
        qsizetype size = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        qint64 ms = 0;
    };
    const auto fetch = [&base] {
        QNetworkAccessManager nam;
        QElapsedTimer t;
        t.start();
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(base + QStringLiteral("/media/clips/a.ts"))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Fetch f{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll().size(), reply->error(), t.elapsed()};
        delete reply;
        return f;
    };
    const auto run = [&](const QByteArray &faults) { QCOMPARE(raw("POST", knob, "{\"faults\":[" + faults + "]}", admin).status, 200); };

    // Byte ranges, as a player that reconnects halfway through a segment asks for the rest.
    const auto ranged = [&base](const QByteArray &range) {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(base + QStringLiteral("/media/clips/a.ts")));
        request.setRawHeader("Range", range);
        QNetworkReply *reply = nam.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const auto answer = std::make_tuple(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll().size(),
                                            reply->rawHeader("Content-Range"));
        delete reply;
        return answer;
    };
    QCOMPARE(ranged("bytes=100000-"), std::make_tuple(206, qsizetype(200'000), QByteArray("bytes 100000-299999/300000")));
    QCOMPARE(ranged("bytes=10-19"), std::make_tuple(206, qsizetype(10), QByteArray("bytes 10-19/300000")));
    QCOMPARE(ranged("bytes=-500"), std::make_tuple(206, qsizetype(500), QByteArray("bytes 299500-299999/300000")));
    QCOMPARE(std::get<0>(ranged("bytes=300000-")), 416);
    QCOMPARE(ranged("items=1-2"), std::make_tuple(200, qsizetype(300'000), QByteArray()));
    QCOMPARE(ranged("bytes=20-10"), std::make_tuple(200, qsizetype(300'000), QByteArray()));

    // Another status while the fault holds, the file again once it is over.
    run(R"({"at":0,"for":0.6,"kind":"status","path":"/media/clips/","status":503})");
    QTRY_COMPARE(fetch().status, 503);
    QTest::qWait(700);
    QCOMPARE(fetch().size, bytes.size());

    // A reset halfway through the body.
    run(R"({"at":0,"for":5,"kind":"reset","path":"/media/clips/"})");
    QTest::qWait(50);
    Fetch f = fetch();
    QVERIFY(f.error != QNetworkReply::NoError);
    QVERIFY(f.size < bytes.size());

    // The headers, then no byte for the stall, then the whole answer; a new schedule ends the old one.
    run(R"({"at":0,"for":5,"kind":"stall","path":"/media/clips/","stall":0.8})");
    QTest::qWait(50);
    f = fetch();
    QCOMPARE(f.size, bytes.size());
    QVERIFY2(f.ms >= 750, qPrintable(QString::number(f.ms)));

    // Paced: 300 kB at 200 kB a second takes a second and a half.
    run(R"({"at":0,"for":5,"kind":"slow","path":"/media/clips/","rate":200000})");
    QTest::qWait(50);
    f = fetch();
    QCOMPARE(f.size, bytes.size());
    QVERIFY2(f.ms >= 1200, qPrintable(QString::number(f.ms)));

    // The content server gone: its port refuses, then it listens again on the same port.
    run(R"({"at":0,"for":0.8,"kind":"gone"})");
    QTest::qWait(50);
    QCOMPARE(fetch().error, QNetworkReply::ConnectionRefusedError);
    QTRY_COMPARE_WITH_TIMEOUT(fetch().size, bytes.size(), 3000);

    // A frozen live playlist keeps its window, and moves on when it thaws.
    const QList<QPair<QByteArray, QByteArray>> live{
        {"Referer", (base + QStringLiteral("/")).toUtf8()}, {"User-Agent", "OrvaneDemo/1.0"}, {"X-Demo-Key", "orvane-demo-key"}};
    const auto firstSegment = [&] {
        const QByteArray body = raw("GET", base + QStringLiteral("/media/live/v0.m3u8"), {}, live).body;
        return body.mid(body.indexOf("#EXT-X-MEDIA-SEQUENCE:") + 22).split('\n').first().toLongLong();
    };
    run(R"({"at":0,"for":2.5,"kind":"frozen-playlist"})");
    QTest::qWait(50);
    const qint64 frozen = firstSegment();
    QTest::qWait(2100); // past a segment's 2 s
    QCOMPARE(firstSegment(), frozen);
    QTRY_VERIFY_WITH_TIMEOUT(firstSegment() > frozen, 3000);

    // Stopping the schedule ends its faults at once: a server taken away is back.
    run(R"({"at":0,"for":60,"kind":"gone"},{"at":0,"for":60,"kind":"status","path":"/media/"})");
    QTest::qWait(50);
    QCOMPARE(fetch().error, QNetworkReply::ConnectionRefusedError);
    QCOMPARE(raw("DELETE", knob, {}, admin).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(fetch().size, bytes.size(), 3000);
}

void TestReferenceServer::dataStaysPrivate()
{
    // A data folder that does not exist yet, made under a permissive umask: the folder is 0700 and the
    // database, its WAL and shared-memory files and the admin token are 0600.
    QTemporaryDir parent;
    const QString dir = parent.path() + QStringLiteral("/a/b/data");
    const mode_t old = ::umask(022);
    {
        reference::ServerOptions o;
        o.accountPort = 0;
        o.contentPort = 0;
        o.dataDir = dir;
        ReferenceServer server(o);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        Viewer viewer(server, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY(viewer.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
        const auto mode = [](const QString &path) {
            struct stat st
            { };
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : mode_t(07777);
        };
        QCOMPARE(mode(dir), mode_t(0700));
        for (const char *name : {"reference.sqlite", "reference.sqlite-wal", "reference.sqlite-shm", "admin-token"})
            QCOMPARE(mode(dir + QLatin1Char('/') + QLatin1StringView(name)), mode_t(0600));
    }
    ::umask(old);
}

void TestReferenceServer::streamLinksArePaidContent()
{
    Rig rig;
    const auto tabUrl = [&] { return rig.server->contentBaseUrl() + QStringLiteral("/v1/matches?tab=all"); };
    const auto linksIn = [](const ResponseModel &r) {
        int n = 0;
        for (const MatchModel &m : r.dataAs<QList<MatchModel>>().value_or(QList<MatchModel>()))
            n += m.streams ? int(m.streams->size()) : 0;
        return n;
    };
    const auto channelLinks = [](const ResponseModel &r) {
        int n = 0;
        for (const ChannelModel &c : r.dataAs<QList<ChannelModel>>().value_or(QList<ChannelModel>()))
            n += c.streams ? int(c.streams->size()) : 0;
        return n;
    };
    const QString channelsUrl = rig.server->contentBaseUrl() + QStringLiteral("/v1/channel/get");

    // A guest browses, without links; asking for streams is refused without ending anything.
    Viewer guest(*rig.server, QStringLiteral("dev-guest"));
    ResponseModel r = await(guest.matches.get(tabUrl()));
    QVERIFY(r.status && !r.dataAs<QList<MatchModel>>()->isEmpty());
    QCOMPARE(linksIn(r), 0);
    QCOMPARE(channelLinks(await(guest.channels.get(channelsUrl))), 0);
    r = await(guest.matches.mainStreams(QStringLiteral("m-live-2"), false));
    QVERIFY(!r.status);
    QCOMPARE(r.message, QStringLiteral("A premium subscription is needed to watch"));

    // A free account likewise; an expired one too.
    for (const auto &[name, password] : {std::pair{"free", "free1234"}, std::pair{"expired", "expired1234"}}) {
        Viewer viewer(*rig.server, QStringLiteral("dev-") + QLatin1StringView(name));
        QVERIFY(viewer.login(QString::fromLatin1(name), QString::fromLatin1(password)).status);
        QCOMPARE(linksIn(await(viewer.matches.get(tabUrl()))), 0);
        QVERIFY(!await(viewer.matches.mainStreams(QStringLiteral("m-live-2"), false)).status);
        QVERIFY(await(viewer.store.getAccessToken()).has_value()); // still signed in
    }

    // Premium: the links, in the lists and from the stream endpoints.
    Viewer premium(*rig.server, QStringLiteral("dev-premium"));
    QVERIFY(premium.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    QVERIFY(linksIn(await(premium.matches.get(tabUrl()))) > 0);
    QVERIFY(channelLinks(await(premium.channels.get(channelsUrl))) > 0);
    QVERIFY(await(premium.matches.mainStreams(QStringLiteral("m-live-2"), false)).status);

    // A ban ends the account's sessions at once: the next stream request ends the session, and the
    // lists go back to a guest's.
    QVERIFY(rig.server->store().setBanned(QStringLiteral("demo"), true, QDateTime::currentDateTimeUtc()));
    bool expired = false;
    try {
        await(premium.matches.mainStreams(QStringLiteral("m-live-2"), false));
    } catch (const ApiSessionExpiredException &) {
        expired = true;
    }
    QVERIFY(expired);
    QCOMPARE(linksIn(await(premium.matches.get(tabUrl()))), 0);
    QVERIFY(!premium.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);

    // Free mode opens the links to everybody.
    rig.server->setConfigOverrides({{QStringLiteral("free_mode"), true}});
    QVERIFY(linksIn(await(guest.matches.get(tabUrl()))) > 0);
    QVERIFY(await(guest.matches.mainStreams(QStringLiteral("m-live-2"), false)).status);
}

void TestReferenceServer::signInAbuse()
{
    Rig rig;
    Viewer d(*rig.server, QStringLiteral("dev-abuse"));
    // After five failures an account waits, whatever password comes next; other accounts do not.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(d.login(QStringLiteral("demo"), QStringLiteral("wrong")).message, QStringLiteral("Incorrect user name or password"));
    ResponseModel r = d.login(QStringLiteral("Demo "), QStringLiteral("demo1234"));
    QVERIFY(!r.status);
    QVERIFY2(r.message.startsWith(QStringLiteral("Too many failed sign-ins. Try again in ")), qPrintable(r.message));
    QVERIFY(d.login(QStringLiteral("free"), QStringLiteral("free1234")).status);
    // Once the wait is over the right password works, and clears the count.
    rig.clockOffsetDays = 1;
    QVERIFY(d.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
    QCOMPARE(d.login(QStringLiteral("demo"), QStringLiteral("wrong")).message, QStringLiteral("Incorrect user name or password"));
}

void TestReferenceServer::passwordHashing()
{
    QTemporaryDir data;
    ServerOptions o;
    o.accountPort = 0;
    o.contentPort = 0;
    o.dataDir = data.path();
    o.adminToken = "test-admin-token";
    ReferenceServer server(o); // today's hashing cost
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY(server.store().accountByName(QStringLiteral("demo"))->password.iterations >= 600'000);
    // An account from an older build, hashed at a tenth of the cost.
    QCOMPARE(server.store().createAccount(QStringLiteral("old-timer"), hashPassword(QStringLiteral("secret1"), 60'000), QString(), 2,
                                          std::nullopt, QDateTime::currentDateTimeUtc()),
             Store::CreateResult::created);

    // An unknown name costs what a known one does: no answer time tells which names exist.
    Viewer d(server, QStringLiteral("dev-hash"));
    QElapsedTimer clock;
    qint64 known = 0, unknown = 0;
    for (int i = 0; i < 2; ++i) {
        clock.start();
        d.login(QStringLiteral("expiring"), QStringLiteral("wrong-%1").arg(i));
        known += clock.elapsed();
        clock.start();
        d.login(QStringLiteral("nobody-%1").arg(i), QStringLiteral("wrong"));
        unknown += clock.elapsed();
    }
    QVERIFY2(unknown * 2 >= known && known * 2 >= unknown,
             qPrintable(QStringLiteral("known %1 ms, unknown %2 ms").arg(known).arg(unknown)));

    // While a password is being hashed the servers answer other requests.
    QNetworkAccessManager nam;
    QNetworkRequest login(QUrl(server.accountBaseUrl() + QStringLiteral("/api/user/login")));
    login.setRawHeader("access-code", "Qelto_NX_ARK");
    login.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *signIn = nam.post(login, R"({"name":"old-timer","password":"secret1","device_id":"dev-old"})");
    QTRY_COMPARE(server.accountServer().requestCount(QStringLiteral("/api/user/login")), 5);
    QNetworkRequest configRequest(QUrl(server.contentBaseUrl() + QStringLiteral("/v1/config/get")));
    configRequest.setRawHeader("access-code", "Qelto_NX_ARK");
    QNetworkReply *config = nam.get(configRequest);
    QTRY_VERIFY(config->isFinished() || signIn->isFinished());
    QVERIFY2(config->isFinished() && !signIn->isFinished(), "the configuration waited for a password hash");
    QTRY_VERIFY(signIn->isFinished());
    QVERIFY(QJsonDocument::fromJson(signIn->readAll()).object().value(QStringLiteral("status")).toBool());
    delete signIn;
    delete config;

    // The good sign-in replaced the cheap hash with one at today's cost; the password still works.
    QVERIFY(server.store().accountByName(QStringLiteral("old-timer"))->password.iterations >= 600'000);
    QVERIFY(d.login(QStringLiteral("old-timer"), QStringLiteral("secret1")).status);
}

namespace {
// A client speaking raw bytes to a server on this thread (so every wait runs the event loop).
struct RawClient
{
    QTcpSocket socket;
    QByteArray received;

    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected()
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 2000);
    }
    // Waits until the server closes the connection; how long that took.
    qint64 closedWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        if (!QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms))
            return -1;
        return t.elapsed();
    }
};
} // namespace

void TestReferenceServer::clientsAreHeldToLimits()
{
    HttpServer server(QStringLiteral("limits"));
    HttpLimits limits;
    limits.maxConnections = 4;
    limits.maxHeaderBytes = 1024;
    limits.headerTimeoutMs = 400;
    limits.bodyTimeoutMs = 400;
    limits.idleTimeoutMs = 1500;
    server.setLimits(limits);
    server.route("POST", QStringLiteral("/echo"), [](const HttpRequest &r) { return HttpResponse::content("text/plain", r.body); });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port);

    // Kept alive, pipelined requests are answered in order.
    {
        RawClient c(port);
        QVERIFY(c.connected());
        c.socket.write("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\none"
                       "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\ntwo");
        QTRY_VERIFY(c.received.endsWith("two"));
        QVERIFY(c.received.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(c.received.contains("\r\n\r\none"));
        QCOMPARE(c.socket.state(), QAbstractSocket::ConnectedState);
        // With nothing more to ask, the connection is closed once it has been idle long enough.
        QVERIFY(c.closedWithin(3000) >= 1000);
    }

    struct Case
    {
        const char *name;
        QList<QByteArray> sends; // sent 100 ms apart
        QByteArray status;
        QByteArray message;
    };
    const QList<Case> cases{
        // Refused from the announcement alone: the 400 MB are never sent, let alone read.
        {"huge announced body", {"POST /echo HTTP/1.1\r\nContent-Length: 419430400\r\n\r\n"}, "413", "Request body too large"},
        {"headers beyond the cap",
         {"GET /echo HTTP/1.1\r\nX-Pad: " + QByteArray(2000, 'p') + "\r\n\r\n"},
         "431",
         "Request headers too large"},
        {"headers dripping past their deadline",
         {"GET /echo HTTP/1.1\r\n", "X-1: a\r\n", "X-2: a\r\n", "X-3: a\r\n", "X-4: a\r\n", "X-5: a\r\n", "X-6: a\r\n", "X-7: a\r\n"},
         "408",
         "Request timed out"},
        {"a body that stops", {"POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"}, "408", "Request timed out"},
        {"chunked body", {"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"}, "411", "Content-Length"},
        {"two lengths", {"POST /echo HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"}, "400", "Malformed Content-Length"},
        {"bare line feeds", {"GET /echo HTTP/1.1\nHost: a\r\n\r\n"}, "400", "Malformed request"},
        {"unknown version", {"GET /echo HTTP/2.0\r\n\r\n"}, "505", "HTTP/1.1"},
    };
    for (const Case &c : cases) {
        RawClient client(port);
        QVERIFY(client.connected());
        for (const QByteArray &part : c.sends) {
            if (client.socket.state() != QAbstractSocket::ConnectedState)
                break;
            client.socket.write(part);
            QTest::qWait(100);
        }
        QVERIFY2(client.closedWithin(2000) >= 0, c.name);
        QVERIFY2(client.received.startsWith("HTTP/1.1 " + c.status + ' '), c.name);
        QVERIFY2(client.received.contains(c.message), c.name);
    }
    QTRY_COMPARE(server.connectionCount(), 0);

    // At the cap a further client is told the server is busy; once one leaves, others get in.
    std::vector<std::unique_ptr<RawClient>> open;
    for (int i = 0; i < limits.maxConnections; ++i) {
        open.push_back(std::make_unique<RawClient>(port));
        QVERIFY(open.back()->connected());
    }
    QTRY_COMPARE(server.connectionCount(), limits.maxConnections);
    RawClient refused(port);
    QVERIFY(refused.closedWithin(2000) >= 0);
    QVERIFY(refused.received.startsWith("HTTP/1.1 503 "));
    open.front()->socket.abort();
    QTRY_COMPARE(server.connectionCount(), limits.maxConnections - 1);
    RawClient next(port);
    QVERIFY(next.connected());
    next.socket.write("POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nok");
    QTRY_VERIFY(next.received.endsWith("\r\n\r\nok"));
}

namespace {
// One answer read off a raw connection; interim (1xx) answers are skipped.
struct RawAnswer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// The complete answers in what a raw client has received, in order.
QList<RawAnswer> answersIn(const QByteArray &received)
{
    QList<RawAnswer> out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = received.indexOf("\r\n\r\n", at);
        if (end < 0)
            break;
        RawAnswer a{received.mid(at + 9, 3).toInt(), received.mid(at, end - at), {}};
        const qsizetype length = a.header("Content-Length").toLongLong();
        if (a.status >= 100 && a.status < 200) {
            at = end + 4;
            continue;
        }
        if (received.size() < end + 4 + length)
            break;
        a.body = received.mid(end + 4, length);
        out.append(a);
        at = end + 4 + length;
    }
    return out;
}

quint16 portOf(const QString &baseUrl) { return quint16(QUrl(baseUrl).port()); }

QByteArray hostOf(quint16 port) { return "127.0.0.1:" + QByteArray::number(port); }

QByteArray signInRequest(quint16 port, const QString &name, const QString &password, const QString &device = QStringLiteral("dev-raw"))
{
    const QByteArray body =
        QJsonDocument(
            QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("password"), password}, {QStringLiteral("device_id"), device}})
            .toJson(QJsonDocument::Compact);
    return "POST /api/user/login HTTP/1.1\r\nHost: " + hostOf(port)
        + "\r\naccess-code: Qelto_NX_ARK\r\n"
          "Content-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray configRequest(quint16 port)
{
    return "GET /v1/config/get?platform=mac HTTP/1.1\r\nHost: " + hostOf(port) + "\r\naccess-code: Qelto_NX_ARK\r\n\r\n";
}

// A server of the service's own for one test: free ports, a data folder of its own.
std::unique_ptr<ReferenceServer> startServer(const QTemporaryDir &data, const std::function<void(ServerOptions &)> &tune)
{
    ServerOptions o;
    o.accountPort = 0;
    o.contentPort = 0;
    o.dataDir = data.path();
    o.adminToken = "test-admin-token";
    tune(o);
    auto server = std::make_unique<ReferenceServer>(o);
    QString error;
    if (!server->start(&error))
        qFatal("reference server did not start: %s", qPrintable(error));
    return server;
}
} // namespace

void TestReferenceServer::signInsSentTogether()
{
    // Sign-ins sent at once are held to the allowance as if sent one by one: each counts as a failure
    // from the moment it is taken on, and a good one forgives only the failures before it. A check
    // at today's cost takes long enough for the eleven wrong ones to be in while the right one runs.
    QTemporaryDir data;
    const QDateTime frozen = QDateTime::currentDateTimeUtc();
    qint64 secondsLater = 0;
    const auto server = startServer(data, [&](ServerOptions &o) { o.clock = [&] { return frozen.addSecs(secondsLater); }; });
    const quint16 port = portOf(server->accountBaseUrl());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 12; ++i) {
        clients.push_back(std::make_unique<RawClient>(port));
        QVERIFY(clients.back()->connected());
    }
    clients[0]->socket.write(signInRequest(port, QStringLiteral("demo"), QStringLiteral("demo1234")));
    QTRY_COMPARE(server->accountServer().requestCount(QStringLiteral("/api/user/login")), 1);
    for (int i = 1; i < 12; ++i)
        clients[i]->socket.write(signInRequest(port, QStringLiteral("demo"), QStringLiteral("wrong-%1").arg(i)));
    const auto allAnswered = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto &c) { return answersIn(c->received).size() == 1; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allAnswered(), 30000);

    QVERIFY(answersIn(clients[0]->received).first().json().value(QStringLiteral("status")).toBool());
    int incorrect = 0, waiting = 0;
    for (int i = 1; i < 12; ++i) {
        const RawAnswer a = answersIn(clients[i]->received).first();
        if (a.status == 200 && a.message() == QLatin1StringView("Incorrect user name or password"))
            ++incorrect;
        else if (a.status == 429 && a.message().startsWith(QLatin1StringView("Too many failed sign-ins. Try again in ")))
            ++waiting;
    }
    // The right password took one place of the five; four wrong ones were checked, the rest waited.
    QCOMPARE(incorrect, 4);
    QCOMPARE(waiting, 7);

    // The good sign-in forgave none of the four after it: one more failure reaches the allowance, and
    // then the right password waits too, until the wait is over.
    Viewer d(*server, QStringLiteral("dev-race"));
    QCOMPARE(d.login(QStringLiteral("demo"), QStringLiteral("wrong")).message, QStringLiteral("Incorrect user name or password"));
    QVERIFY(d.login(QStringLiteral("demo"), QStringLiteral("demo1234")).message.startsWith(QStringLiteral("Too many failed sign-ins")));
    secondsLater = 3600;
    QVERIFY(d.login(QStringLiteral("demo"), QStringLiteral("demo1234")).status);
}

void TestReferenceServer::passwordWorkIsBounded()
{
    // Password checks are costly, so a client cannot queue them without end: those whose client has
    // gone are dropped before they start, and beyond a short queue new ones are turned away at once.
    {
        QTemporaryDir data;
        const auto server = startServer(data, [](ServerOptions &o) {
            o.seedDemoAccounts = false;
            o.hashingThreads = 1;
        });
        QCOMPARE(server->store().createAccount(QStringLiteral("viewer"), hashPassword(QStringLiteral("viewer-pass")), QString(), 2,
                                               std::nullopt, QDateTime::currentDateTimeUtc()),
                 Store::CreateResult::created);
        const quint16 port = portOf(server->accountBaseUrl());
        // Ten sign-ins sent and given up at once (connect, send, close).
        for (int i = 0; i < 10; ++i) {
            RawClient gone(port);
            QVERIFY(gone.connected());
            gone.socket.write(signInRequest(port, QStringLiteral("gone-%1").arg(i), QStringLiteral("whatever")));
            QVERIFY(gone.socket.flush());
            gone.socket.close();
        }
        QTRY_COMPARE(server->accountServer().requestCount(QStringLiteral("/api/user/login")), 10);
        // The next real sign-in does not wait behind their hashes: they were dropped unchecked.
        Viewer d(*server, QStringLiteral("dev-bounded"));
        QVERIFY(d.login(QStringLiteral("viewer"), QStringLiteral("viewer-pass")).status);
        const auto work = server->passwordWork();
        QVERIFY2(work.abandoned >= 9 && work.hashed <= 2,
                 qPrintable(QStringLiteral("hashed %1, abandoned %2").arg(work.hashed).arg(work.abandoned)));
    }
    {
        QTemporaryDir data;
        const auto server = startServer(data, [](ServerOptions &o) {
            o.seedDemoAccounts = false;
            o.hashingThreads = 1;
            o.maxWaitingHashes = 2;
        });
        const quint16 port = portOf(server->accountBaseUrl());
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 6; ++i) {
            clients.push_back(std::make_unique<RawClient>(port));
            QVERIFY(clients.back()->connected());
        }
        for (int i = 0; i < 6; ++i)
            clients[i]->socket.write(signInRequest(port, QStringLiteral("nobody-%1").arg(i), QStringLiteral("whatever")));
        const auto allAnswered = [&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto &c) { return answersIn(c->received).size() == 1; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allAnswered(), 30000);
        int busy = 0;
        for (const auto &c : clients) {
            const RawAnswer a = answersIn(c->received).first();
            if (a.status == 503) {
                ++busy;
                QVERIFY(a.header("Retry-After").toInt() >= 1);
                QCOMPARE(a.message(), QStringLiteral("Server busy, try again shortly"));
            } else {
                QCOMPARE(a.message(), QStringLiteral("Incorrect user name or password"));
            }
        }
        // One checked, two waiting, and the rest (at least one) turned away.
        QVERIFY2(busy >= 1, qPrintable(QString::number(busy)));
        QCOMPARE(server->passwordWork().refused, busy);
    }
}

void TestReferenceServer::foreignHostNamesAreRefused()
{
    // A web page whose own name is made to point at 127.0.0.1 (DNS rebinding) reaches the service
    // under that name: only the service's own names, on its own port, are answered.
    Rig rig;
    const quint16 port = portOf(rig.server->contentBaseUrl());
    const QByteArray p = QByteArray::number(port);
    struct Case
    {
        const char *name;
        QByteArray target;
        QByteArray host; // null: no Host header
        int status;
    };
    const QByteArray config = "/v1/config/get?platform=mac";
    const QList<Case> cases{
        {"its address", config, "127.0.0.1:" + p, 200},
        {"localhost, in capitals", config, "LocalHost:" + p, 200},
        {"the IPv6 loopback", config, "[::1]:" + p, 200},
        {"a foreign name", config, "rebound.example:" + p, 421},
        {"a foreign name without a port", config, "rebound.example", 421},
        {"its address on another port", config, "127.0.0.1:" + QByteArray::number(port == 1 ? 2 : 1), 421},
        {"a foreign absolute target", "http://rebound.example:" + p + config, "127.0.0.1:" + p, 421},
        {"no Host header", config, QByteArray(), 400},
    };
    for (const Case &c : cases) {
        RawClient client(port);
        QVERIFY(client.connected());
        client.socket.write("GET " + c.target + " HTTP/1.1\r\n" + (c.host.isNull() ? QByteArray() : "Host: " + c.host + "\r\n")
                            + "access-code: Qelto_NX_ARK\r\n\r\n");
        QTRY_VERIFY2(answersIn(client.received).size() == 1, c.name);
        const RawAnswer a = answersIn(client.received).first();
        QVERIFY2(a.status == c.status, c.name);
        QVERIFY2(a.json().contains(QStringLiteral("message")), c.name);
    }
    QCOMPARE(rig.server->contentServer().requestCount(QStringLiteral("/v1/config/get")), 3);

    // The account server answers to its own port, not the content server's.
    const quint16 account = portOf(rig.server->accountBaseUrl());
    RawClient elsewhere(account);
    QVERIFY(elsewhere.connected());
    elsewhere.socket.write(signInRequest(port, QStringLiteral("demo"), QStringLiteral("demo1234")));
    QTRY_COMPARE(answersIn(elsewhere.received).size(), 1);
    QCOMPARE(answersIn(elsewhere.received).first().status, 421);
    QCOMPARE(rig.server->accountServer().requestCount(QStringLiteral("/api/user/login")), 0);

    // Behind a proxy, under a public https address without a port: browsers name the host alone.
    QTemporaryDir data;
    reference::ServerOptions o;
    o.accountPort = 0;
    o.contentPort = 0;
    o.dataDir = data.path();
    o.adminToken = "test-admin-token";
    o.passwordIterations = 1000;
    o.publicBase = QStringLiteral("https://media.example");
    reference::ReferenceServer proxied(o);
    QString error;
    QVERIFY2(proxied.start(&error), qPrintable(error));
    const quint16 proxiedPort = proxied.contentPort();
    for (const auto &[host, status] :
         {std::pair<QByteArray, int>{"media.example", 200}, {"media.example:443", 200}, {"other.example", 421}}) {
        RawClient client(proxiedPort);
        QVERIFY(client.connected());
        client.socket.write("GET " + config + " HTTP/1.1\r\nHost: " + host + "\r\naccess-code: Qelto_NX_ARK\r\n\r\n");
        QTRY_VERIFY2(answersIn(client.received).size() == 1, host.constData());
        QVERIFY2(answersIn(client.received).first().status == status, host.constData());
    }
}

void TestReferenceServer::halfClosedClientsAreAnswered()
{
    // A client may shut its sending side once its requests are out (as `nc -q` does) and still read
    // the answers; then the server closes.
    Rig rig;
    const quint16 content = portOf(rig.server->contentBaseUrl());
    const quint16 account = portOf(rig.server->accountBaseUrl());
    struct Case
    {
        const char *name;
        quint16 port;
        QByteArray requests;
        int answers;
    };
    const QList<Case> cases{
        {"a request answered at once", content, configRequest(content), 1},
        {"two requests in a row", content, configRequest(content) + configRequest(content), 2},
        {"a sign-in, answered after its hash", account, signInRequest(account, QStringLiteral("free"), QStringLiteral("free1234")), 1},
    };
    for (const Case &c : cases) {
        RawClient client(c.port);
        QVERIFY(client.connected());
        client.socket.write(c.requests);
        QVERIFY(client.socket.flush());
        QCOMPARE(::shutdown(int(client.socket.socketDescriptor()), SHUT_WR), 0);
        QVERIFY2(client.closedWithin(10000) >= 0, c.name);
        const QList<RawAnswer> answers = answersIn(client.received);
        QVERIFY2(answers.size() == c.answers, c.name);
        for (const RawAnswer &a : answers) {
            QVERIFY2(a.status == 200, c.name);
            QVERIFY2(a.json().value(QStringLiteral("status")).toBool(), c.name);
        }
    }
}

QTEST_GUILESS_MAIN(TestReferenceServer)
#include "tst_reference_server.moc"
