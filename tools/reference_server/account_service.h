#pragma once

#include "http_server.h"
#include "store.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace orvane::reference {

// How much password work the account server takes on: hashes run on `threads` workers (0: one per
// core) and at most `maxWaiting` wait for one; beyond that a sign-in or registration is turned away at
// once (503 with a Retry-After), so that a flood cannot push every sign-in past its client's deadline.
struct PasswordWorkLimits
{
    int threads = 0;
    int maxWaiting = 16;
};

// What became of password work so far (for tests and benchmarks).
struct PasswordWorkCounts
{
    int hashed = 0; // hashes computed: sign-in checks and registrations
    int abandoned = 0; // dropped before they started, their client gone
    int refused = 0; // turned away, the queue full
};

// The account server: register, login, device-profile, logout and remove-device under "/api/user/".
class AccountService
{
public:
    using Clock = std::function<QDateTime()>;

    // `passwordIterations`: the PBKDF2 cost of new hashes; older, cheaper ones are upgraded at sign-in.
    AccountService(Store *store, QByteArray accessCode, Clock clock, int passwordIterations = defaultPasswordIterations,
                   PasswordWorkLimits workLimits = {});
    void install(HttpServer &server);
    const PasswordWorkCounts &passwordWork() const { return workCounts_; }

    // The account as the account server describes it, devices included.
    QJsonObject accountJson(const Account &account);

    // Who asks: no token, a token that is not (or no longer) a session, or a session whose account
    // may (premium, not banned, not expired) or may not watch.
    enum class Viewer { guest, invalidSession, entitled, notEntitled };
    Viewer viewerOf(const HttpRequest &r);

private:
    // Both hash a password on a worker thread and answer when it is done.
    void registerAccount(const HttpRequest &r, const HttpServer::Respond &respond);
    void login(const HttpRequest &r, const HttpServer::Respond &respond);
    struct SignInDevice
    {
        QString id, model, platform;
    };
    HttpResponse finishLogin(const std::optional<Account> &account, bool matches, const SignInDevice &device);
    HttpResponse deviceProfile(const HttpRequest &r);
    HttpResponse logout(const HttpRequest &r);
    HttpResponse removeDevice(const HttpRequest &r);

    // The signed-in session behind the request's bearer token. Without a token: an envelope with
    // status false; with an unknown, revoked or expired one: HTTP 401.
    std::optional<HttpResponse> authenticate(const HttpRequest &r, Store::Session *session);
    // A body that is a JSON object with an optional text `device_id`, from a signed-in session.
    std::optional<HttpResponse> signedInRequest(const HttpRequest &r, Store::Session *session);

    // Failed sign-ins: after a few, an account name and a client address wait before the next try,
    // twice as long each time (at most 15 minutes); a success clears the account's count.
    struct Failures
    {
        int count = 0;
        QDateTime until;
    };
    std::optional<HttpResponse> refuseWhileBackingOff(const QString &account, const QString &peer) const;
    // An attempt counts as a failure from the moment it is taken on, before its password is checked,
    // so that attempts sent together are held to the allowance as if sent one after another. Returns
    // the account's count from before it.
    int countAttempt(const QString &account, const QString &peer);
    enum class Outcome { failed, succeeded, unanswered };
    // What the attempt turned out to be: a failure stays counted; a success takes back its own count
    // and forgives the account's failures from before it (not those of attempts made meanwhile); an
    // attempt dropped unanswered takes back its own.
    void settleAttempt(const QString &account, const QString &peer, int accountBefore, Outcome outcome);

    // Password work: queued here on the servers' thread, hashed on a worker, finished back here.
    struct PasswordJob
    {
        std::function<bool()> abandoned; // asked just before the work would start; may be null
        std::function<void()> work; // on a worker
        std::function<void()> done; // after the work
        std::function<void()> dropped; // instead of both, when the client has gone
    };
    std::optional<HttpResponse> refuseWhileBusy();
    void queuePasswordWork(PasswordJob job);
    void startPasswordWork();

    Store *store_;
    QByteArray accessCode_;
    Clock now_;
    QHash<QString, Failures> failuresByAccount_;
    QHash<QString, Failures> failuresByPeer_;
    int passwordIterations_;
    // Checked against when the name is unknown, so that an unknown name costs what a known one does.
    PasswordHash decoy_;
    // Password hashing runs here, off the servers' thread; answers come back through `context_`,
    // which takes them with it when the service goes.
    QThreadPool hashing_;
    QObject context_;
    int maxWaiting_;
    QList<PasswordJob> waiting_;
    int running_ = 0;
    bool startScheduled_ = false;
    qint64 lastHashMs_ = 0;
    PasswordWorkCounts workCounts_;
};

// Reads a request body that must be a JSON object; on failure `error` holds the answer to send.
std::optional<QJsonObject> jsonBody(const HttpRequest &r, HttpResponse *error);
// A member that must be a text when present; a wrong type sets `error`.
std::optional<QString> textMember(const QJsonObject &o, const char *key, bool required, HttpResponse *error, bool *ok);
// Requests without the service's access code are refused.
std::optional<HttpResponse> checkAccessCode(const HttpRequest &r, const QByteArray &accessCode);

} // namespace orvane::reference
