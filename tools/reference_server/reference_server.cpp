/*
 * Runs an account server and a content server over one set of options and one account store.
 * start() opens the store, settles the admin token and binds both ports, and only then builds the
 * services, because the content base URL and the accepted host names are made from the ports
 * really bound. The admin routes go on both servers: a path fault belongs to the server that
 * received it, while a schedule is shared and may act on either. A schedule turns into one-shot
 * timers that call startFault(), and cancelFaultSchedule() undoes both the timers and their
 * effects.
 */
#include "reference_server.h"

#include "credentials.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QTimer>
#include <QUrl>

// The pages are compiled into this static library; nothing else refers to them, so the linker would
// drop them unless they are registered by hand.
static void registerPages() { Q_INIT_RESOURCE(pages); }

namespace orvane::reference {

Q_LOGGING_CATEGORY(lcServer, "orvane.reference", QtInfoMsg)

const QList<ReferenceServer::DemoAccount> &ReferenceServer::demoAccounts()
{
    // Premium days count from the moment of seeding: 3 ends soon, -2 ended two days earlier, and
    // nullopt leaves the account without an expiry.
    static const QList<DemoAccount> accounts{
        {"demo", "demo1234", 365, 2},
        {"free", "free1234", std::nullopt, 2},
        {"expiring", "expiring1234", 3, 2},
        {"expired", "expired1234", -2, 2},
    };
    return accounts;
}

ReferenceServer::ReferenceServer(ServerOptions options) : options_(std::move(options)) { registerPages(); }

ReferenceServer::~ReferenceServer() = default;

// The port is the bound one, so the URL is usable only after start() has succeeded; before that it
// ends in ":0".
QString ReferenceServer::accountBaseUrl() const { return QStringLiteral("http://%1:%2").arg(options_.host.toString()).arg(accountPort_); }

QString ReferenceServer::contentBaseUrl() const
{
    // Returned as given, without the bound port: whoever sets publicBase must include the port
    // clients need.
    if (!options_.publicBase.isEmpty())
        return options_.publicBase;
    return QStringLiteral("http://%1:%2").arg(options_.host.toString()).arg(contentPort_);
}

void ReferenceServer::setConfigOverrides(QJsonObject overrides)
{
    // Kept here as well because start() hands options_.configOverrides to the service it creates,
    // so overrides set before start() still apply. The copy comes first, as the next call moves
    // the argument away.
    options_.configOverrides = overrides;
    if (contentService_)
        contentService_->setConfigOverrides(std::move(overrides));
}

// `error` must not be null: the port failures write to it directly.
bool ReferenceServer::start(QString *error)
{
    if (!store_.open(QDir(options_.dataDir).filePath(QStringLiteral("reference.sqlite")), error))
        return false;

    adminToken_ = options_.adminToken;
    if (adminToken_.isEmpty()) {
        adminToken_ = newToken().toLatin1();
        const QString path = QDir(options_.dataDir).filePath(QStringLiteral("admin-token"));
        QFile f(path);
        // The file is made private before the token is written, so the token never sits in a file
        // others can read. Truncating drops the token of an earlier run, since a new one is drawn
        // on each start without a configured token.
        if (makePrivateFile(path) && f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(adminToken_ + '\n');
    }

    // Set before listening, so that the limits are in place from the first connection.
    account_.setLimits(options_.limits);
    content_.setLimits(options_.limits);
    accountPort_ = account_.listen(options_.host, options_.accountPort);
    // listen() gives back the bound port, or 0 on failure. With the option at 0 the system picks a
    // port, so later code must use accountPort_ and not options_.accountPort.
    if (!accountPort_) {
        *error = QStringLiteral("cannot listen on %1:%2 (account server)").arg(options_.host.toString()).arg(options_.accountPort);
        return false;
    }
    contentPort_ = content_.listen(options_.host, options_.contentPort);
    if (!contentPort_) {
        *error = QStringLiteral("cannot listen on %1:%2 (content server)").arg(options_.host.toString()).arg(options_.contentPort);
        return false;
    }

    setServedHosts();

    accountService_ = std::make_unique<AccountService>(&store_, options_.accessCode, options_.clock, options_.passwordIterations,
                                                       PasswordWorkLimits{options_.hashingThreads, options_.maxWaitingHashes});
    accountService_->install(account_);
    // contentBaseUrl() reads contentPort_, so this has to follow the content server's listen().
    contentService_ = std::make_unique<ContentService>(contentBaseUrl(), options_.mediaDir, options_.accessCode, options_.clock);
    contentService_->setLiveWindow(options_.liveWindow);
    contentService_->setSecondLiveServer(options_.secondLiveServer);
    contentService_->setConfigOverrides(options_.configOverrides);
    // The lambda holds a bare pointer to the account service. contentService_ is declared after
    // accountService_ and so is destroyed first; keep that order.
    contentService_->setViewerCheck([service = accountService_.get()](const HttpRequest &r) { return service->viewerOf(r); });
    contentService_->install(content_);
    installAdmin(account_);
    installAdmin(content_);

    // Only an empty store is seeded, so later starts neither restore changed demo accounts nor
    // renew their expiry dates.
    if (options_.seedDemoAccounts && store_.accountCount() == 0)
        seed();
    return true;
}

void ReferenceServer::setServedHosts()
{
    // The names a browser may address the servers by. Refusing every other one keeps a web page that
    // points its own name at this address (DNS rebinding) from talking to the servers, whose access
    // code is no secret.
    const auto nameOf = [](const QHostAddress &address) {
        QHostAddress plain = address;
        // A link-local address can carry an interface suffix: fe80::1%eth0 becomes [fe80::1]. The
        // brackets keep its colons apart from the one before the port.
        plain.setScopeId(QString());
        return plain.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + plain.toString() + QLatin1Char(']')
                                                                 : plain.toString();
    };
    QStringList names{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("[::1]")};
    const QHostAddress &host = options_.host;
    // A wildcard address is not a name clients can use, so the addresses of the machine's
    // interfaces stand in for it. They are read once, at start.
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6) {
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            names << nameOf(address);
    } else {
        names << nameOf(host);
    }
    QStringList contentExtra;
    if (!options_.publicBase.isEmpty()) {
        const QUrl base(options_.publicBase);
        const QString baseHost = base.host(QUrl::FullyEncoded);
        // QUrl::host() returns an IPv6 address without brackets, so a colon in it marks one, and
        // the brackets are put back.
        const QString name = baseHost.contains(QLatin1Char(':')) ? QLatin1Char('[') + baseHost + QLatin1Char(']') : baseHost;
        names << name;
        contentExtra << name + QLatin1Char(':') + QString::number(base.port(base.scheme() == QLatin1StringView("https") ? 443 : 80));
        // A base without a port is addressed without one (a Host header of the name alone, which
        // reads as port 80), whatever its scheme: an https base sits behind a proxy that keeps it so.
        if (base.port() < 0)
            contentExtra << name + QStringLiteral(":80");
    }
    names << options_.serverNames;
    // Pairs each name with one port, as localhost becomes localhost:47811. It reads `names` by
    // reference, so call it once the list is complete.
    const auto on = [&names](quint16 port) {
        QStringList hosts;
        for (const QString &name : names)
            hosts << name + QLatin1Char(':') + QString::number(port);
        return hosts;
    };
    account_.setServedHosts(on(accountPort_));
    content_.setServedHosts(on(contentPort_) + contentExtra);
}

void ReferenceServer::seed()
{
    // Taken from the configured clock, so a test clock also moves the demo expiry dates.
    const QDateTime now = options_.clock();
    for (const DemoAccount &a : demoAccounts()) {
        std::optional<QDateTime> expiry;
        if (a.premiumDays)
            expiry = now.addDays(*a.premiumDays);
        store_.createAccount(QString::fromLatin1(a.name), hashPassword(QString::fromLatin1(a.password), options_.passwordIterations),
                             QString(), a.deviceLimit, expiry, now);
    }
    qCInfo(lcServer) << "created the demo accounts";
}

bool ReferenceServer::runFaultSchedule(const QJsonValue &schedule, QString *error)
{
    // Parsed before anything is cancelled, so a bad schedule leaves the running one as it was.
    const auto faults = parseFaultSchedule(schedule, error);
    if (!faults)
        return false;
    cancelFaultSchedule();
    // The timers use this object as their context: destroying it drops those that have not fired
    // yet.
    schedule_ = std::make_unique<QObject>();
    // Each fault is captured by value because the parsed list is gone when the timers fire. With
    // atMs 5000 and forMs 2000, a fault starts 5 s from now and lasts until 7 s.
    for (const ScheduledFault &f : *faults)
        QTimer::singleShot(f.atMs, schedule_.get(), [this, f] { startFault(f); });
    qCInfo(lcServer) << "running a schedule of" << faults->size() << "faults";
    return true;
}

void ReferenceServer::cancelFaultSchedule()
{
    schedule_.reset();
    account_.clearTimedFaults();
    content_.clearTimedFaults();
    // goAway(0) ends an absence early; a server that is not away is left alone.
    for (HttpServer *server : {&account_, &content_})
        if (server->away())
            server->goAway(0);
    // The service does not exist until start() has bound both ports, and this may be called
    // earlier.
    if (contentService_)
        contentService_->freezeLivePlaylist(0);
}

void ReferenceServer::startFault(const ScheduledFault &f)
{
    using Kind = ScheduledFault::Kind;
    qCInfo(lcServer).noquote() << "fault for" << f.forMs << "ms:" << faultKindName(f.kind)
                               << (f.kind == ScheduledFault::Kind::gone ? f.server + QStringLiteral(" server") : f.path);
    // The first two kinds act on the live playlist or a whole server and return at once; the other
    // four go on to become a TimedFault on a path. Without a default case, compilers can warn when
    // a new kind is not handled here.
    switch (f.kind) {
    case Kind::frozenPlaylist:
        contentService_->freezeLivePlaylist(f.forMs);
        return;
    case Kind::gone:
        (f.server == QLatin1StringView("account") ? account_ : content_).goAway(f.forMs);
        return;
    case Kind::status:
    case Kind::reset:
    case Kind::stall:
    case Kind::slow:
        break;
    }
    TimedFault t;
    t.kind = f.kind == Kind::status ? TimedFault::Kind::status
        : f.kind == Kind::reset     ? TimedFault::Kind::reset
        : f.kind == Kind::stall     ? TimedFault::Kind::stall
                                    : TimedFault::Kind::slow;
    t.path = f.path;
    t.status = f.status;
    t.stallMs = f.stallMs;
    t.bytesPerSecond = f.bytesPerSecond;
    // Counted from the moment the fault starts, not from the start of the schedule.
    t.until = QDeadlineTimer(f.forMs);
    // The content server's paths are the media and the lists; the account server's its own.
    (f.path.startsWith(QLatin1StringView("/api/")) ? account_ : content_).addTimedFault(t);
}

// The handlers read adminToken_ when a request arrives and keep a reference to `server`, so both
// must stay alive as long as the routes do.
void ReferenceServer::installAdmin(HttpServer &server)
{
    // Fault knobs: POST {"path": …, "status": …, "body": …, "content_type": …, "delay_ms": …, "times": …}
    // sets a fault on a path; DELETE clears them all. Both need the admin token.
    auto authorised = [this](const HttpRequest &r) { return constantTimeEquals(r.header("x-admin-token"), adminToken_); };
    server.route("POST", QStringLiteral("/__admin/faults"), [&server, authorised](const HttpRequest &r) {
        if (!authorised(r))
            return HttpResponse::envelope(false, QStringLiteral("Admin token required"), QJsonValue::Null, 403);
        HttpResponse error;
        // On failure jsonBody() leaves the reply to send in `error`.
        const auto body = jsonBody(r, &error);
        if (!body)
            return error;
        // A missing or non-string path reads as an empty string and fails the check below.
        const QString path = body->value(QStringLiteral("path")).toString();
        if (!path.startsWith(QLatin1Char('/')))
            return HttpResponse::envelope(false, QStringLiteral("\"path\" must be a path starting with /"), QJsonValue::Null, 400);
        FaultRule rule;
        // The type is tested first so that an absent or mistyped member, such as "503" in quotes,
        // keeps the rule's default.
        if (body->value(QStringLiteral("status")).isDouble())
            rule.status = body->value(QStringLiteral("status")).toInt();
        if (body->value(QStringLiteral("body")).isString())
            rule.body = body->value(QStringLiteral("body")).toString().toUtf8();
        if (body->value(QStringLiteral("content_type")).isString())
            rule.contentType = body->value(QStringLiteral("content_type")).toString().toUtf8();
        // Held to 0 to 600000 ms (ten minutes): a missing or negative delay becomes 0, and 900000
        // becomes 600000.
        rule.delayMs = qBound(0, body->value(QStringLiteral("delay_ms")).toInt(), 600000);
        // The default of -1 keeps a missing count apart from an explicit 0.
        rule.remaining = body->value(QStringLiteral("times")).toInt(-1);
        server.setFault(path, rule);
        return HttpResponse::envelope(true, QStringLiteral("Fault set on %1").arg(path));
    });
    server.route("DELETE", QStringLiteral("/__admin/faults"), [&server, authorised](const HttpRequest &r) {
        if (!authorised(r))
            return HttpResponse::envelope(false, QStringLiteral("Admin token required"), QJsonValue::Null, 403);
        server.clearFaults();
        return HttpResponse::envelope(true, QStringLiteral("Faults cleared"));
    });
    // Faults on a timeline: POST a schedule ({"faults": [...]}) to run it from now on; DELETE stops
    // it and ends its faults.
    server.route("POST", QStringLiteral("/__admin/schedule"), [this, authorised](const HttpRequest &r) {
        if (!authorised(r))
            return HttpResponse::envelope(false, QStringLiteral("Admin token required"), QJsonValue::Null, 403);
        QJsonParseError parsed;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &parsed);
        QString error = parsed.error == QJsonParseError::NoError ? QString() : QStringLiteral("Malformed JSON body");
        // Malformed JSON never reaches the parser of schedules, so a running schedule goes on.
        // Either a bare array or an object is passed on, and a refusal leaves its reason in
        // `error` for the 400 reply.
        if (error.isEmpty() && runFaultSchedule(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), &error))
            return HttpResponse::envelope(true, QStringLiteral("Fault schedule running"));
        return HttpResponse::envelope(false, error, QJsonValue::Null, 400);
    });
    server.route("DELETE", QStringLiteral("/__admin/schedule"), [this, authorised](const HttpRequest &r) {
        if (!authorised(r))
            return HttpResponse::envelope(false, QStringLiteral("Admin token required"), QJsonValue::Null, 403);
        // Ends the schedule's faults on both servers, whichever one got the request, and succeeds
        // even when none is running.
        cancelFaultSchedule();
        return HttpResponse::envelope(true, QStringLiteral("Fault schedule stopped"));
    });
}

} // namespace orvane::reference
