#pragma once

#include "http_server.h"
#include "store.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace orvane::reference {

// The account server: register, login, device-profile, logout and remove-device under "/api/user/".
class AccountService
{
public:
    using Clock = std::function<QDateTime()>;

    // `passwordIterations`: the PBKDF2 cost of new hashes; older, cheaper ones are upgraded at sign-in.
    AccountService(Store *store, QByteArray accessCode, Clock clock, int passwordIterations = defaultPasswordIterations);
    void install(HttpServer &server);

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
    HttpResponse finishLogin(const std::optional<Account> &account, bool matches, const QString &accountKey,
                             const QString &peer, const SignInDevice &device);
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
    void recordFailure(const QString &account, const QString &peer);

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
};

// Reads a request body that must be a JSON object; on failure `error` holds the answer to send.
std::optional<QJsonObject> jsonBody(const HttpRequest &r, HttpResponse *error);
// A member that must be a text when present; a wrong type sets `error`.
std::optional<QString> textMember(const QJsonObject &o, const char *key, bool required, HttpResponse *error, bool *ok);
// Requests without the service's access code are refused.
std::optional<HttpResponse> checkAccessCode(const HttpRequest &r, const QByteArray &accessCode);

} // namespace orvane::reference
