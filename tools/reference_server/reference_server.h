#pragma once

#include "account_service.h"
#include "content_service.h"
#include "credentials.h"
#include "fault_schedule.h"
#include "http_server.h"
#include "store.h"

#include <QHostAddress>

#include <memory>

namespace orvane::reference {

struct ServerOptions
{
    QHostAddress host = QHostAddress::LocalHost;
    quint16 accountPort = 47810; // 0: any free port
    quint16 contentPort = 47811;
    QString dataDir; // holds reference.sqlite and admin-token
    QString mediaDir; // prepared media (tools/reference_server/prepare-media)
    QString publicBase; // the content server's base URL as clients reach it; empty: from host and port
    QByteArray accessCode = "Qelto_NX_ARK";
    QByteArray adminToken; // empty: a random one, written to <dataDir>/admin-token (0600)
    bool seedDemoAccounts = true;
    QJsonObject configOverrides; // top-level configuration members replaced (null: removed)
    int passwordIterations = defaultPasswordIterations; // PBKDF2 cost of new and upgraded hashes
    int hashingThreads = 0; // password hashing workers (0: one per core)
    int maxWaitingHashes = PasswordWorkLimits().maxWaiting; // beyond: sign-ins and registrations get 503
    // Host names clients reach the servers by, besides the loopback names (127.0.0.1, localhost,
    // [::1]), the listening address and publicBase's host; each server answers them on its own port
    // and refuses requests for any other name.
    QStringList serverNames;
    HttpLimits limits; // what each client may use of either server
    int liveWindow = 30; // segments the live playlist lists (2 s each)
    bool secondLiveServer = false; // the live match's stream on a second server too (/media/live2/)
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
};

// Both servers of the service, with their database, demo data and fault knobs.
class ReferenceServer
{
public:
    explicit ReferenceServer(ServerOptions options);
    ~ReferenceServer();

    bool start(QString *error);
    QString accountBaseUrl() const;
    QString contentBaseUrl() const;
    // The port the content server listens on (its base URL may name a public address instead).
    quint16 contentPort() const { return contentPort_; }
    QByteArray adminToken() const { return adminToken_; }
    Store &store() { return store_; }
    PasswordWorkCounts passwordWork() const { return accountService_ ? accountService_->passwordWork() : PasswordWorkCounts(); }
    HttpServer &contentServer() { return content_; }
    HttpServer &accountServer() { return account_; }
    // Replaces the configuration's top-level members from now on (tests).
    void setConfigOverrides(QJsonObject overrides);
    // Runs a schedule of faults from now on, in place of any running one; false, with `error`, when
    // the schedule is not one (nothing changes then).
    bool runFaultSchedule(const QJsonValue &schedule, QString *error);
    // Stops the running schedule and ends the faults it set (a server it took away comes back).
    void cancelFaultSchedule();

    // The demo accounts made on first start: name, password, premium days (none: free), device limit.
    struct DemoAccount
    {
        const char *name;
        const char *password;
        std::optional<int> premiumDays;
        int deviceLimit;
    };
    static const QList<DemoAccount> &demoAccounts();

private:
    void seed();
    void installAdmin(HttpServer &server);
    void setServedHosts();
    void startFault(const ScheduledFault &fault);

    ServerOptions options_;
    Store store_;
    HttpServer account_{QStringLiteral("account")};
    HttpServer content_{QStringLiteral("content")};
    std::unique_ptr<AccountService> accountService_;
    std::unique_ptr<ContentService> contentService_;
    QByteArray adminToken_;
    quint16 accountPort_ = 0;
    quint16 contentPort_ = 0;
    std::unique_ptr<QObject> schedule_; // owns the running schedule's timers
};

} // namespace orvane::reference
