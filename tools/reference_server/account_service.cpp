/*
 * Answers the account requests from a Store, with an access-code gate in front of every route.
 * Registration and login validate on the servers' thread, queue their password hashing for a
 * worker pool, and respond from a continuation back on that thread. The queue, the failure tables
 * and the counters are therefore used without locks. A login passes the back-off and queue checks,
 * counts as a failed attempt, and is settled once its hash is done or dropped. The other handlers
 * answer at once and take the account from the bearer token's session.
 */
#include "account_service.h"

#include "credentials.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace orvane::reference {

std::optional<HttpResponse> checkAccessCode(const HttpRequest &r, const QByteArray &accessCode)
{
    // An empty optional means "go on" and a filled one is the refusal to send. The other checks
    // here that return an optional response follow the same convention.
    if (constantTimeEquals(r.header("access-code"), accessCode))
        return std::nullopt;
    return HttpResponse::envelope(false, QStringLiteral("Access denied: this client is not allowed"), QJsonValue::Null, 403);
}

std::optional<QJsonObject> jsonBody(const HttpRequest &r, HttpResponse *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &parseError);
    // An empty body is a parse error as well, so it gets this 400. An array parses and is refused
    // by the next check instead.
    if (parseError.error != QJsonParseError::NoError) {
        *error =
            HttpResponse::envelope(false, QStringLiteral("Malformed JSON body: %1").arg(parseError.errorString()), QJsonValue::Null, 400);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = HttpResponse::envelope(false, QStringLiteral("The body must be a JSON object"), QJsonValue::Null, 400);
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QString> textMember(const QJsonObject &o, const char *key, bool required, HttpResponse *error, bool *ok)
{
    // value() gives Undefined for a missing key. A required member that is missing, null or blank
    // is reported as required, while a number is reported as not a text even when the member is
    // optional. The text is returned untrimmed, and `ok` is only ever set to false, so callers
    // must start it at true.
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (v.isString() && !(required && v.toString().trimmed().isEmpty()))
        return v.toString();
    if ((v.isUndefined() || v.isNull()) && !required)
        return std::nullopt;
    *ok = false;
    *error = HttpResponse::envelope(false,
                                    v.isUndefined() || v.isNull() || v.isString()
                                        ? QStringLiteral("\"%1\" is required").arg(QLatin1StringView(key))
                                        : QStringLiteral("\"%1\" must be a text").arg(QLatin1StringView(key)),
                                    QJsonValue::Null, 400);
    return std::nullopt;
}

// A maxWaiting of 0 or less becomes 0, which turns away all password work, since not even an empty
// queue is shorter than that.
AccountService::AccountService(Store *store, QByteArray accessCode, Clock clock, int passwordIterations, PasswordWorkLimits workLimits)
    : store_(store), accessCode_(std::move(accessCode)), now_(std::move(clock)), passwordIterations_(passwordIterations),
      decoy_(decoyHash(passwordIterations)), maxWaiting_(std::max(0, workLimits.maxWaiting))
{
    hashing_.setMaxThreadCount(workLimits.threads > 0 ? workLimits.threads : std::max(1, QThread::idealThreadCount()));
}

namespace {
// The attempt that reaches the allowance already starts a wait: the fifth counted one for an
// account name, the twentieth for a client address.
constexpr int accountFailuresAllowed = 5;
constexpr int peerFailuresAllowed = 20;
constexpr qint64 longestWaitSeconds = 15 * 60;
} // namespace

std::optional<HttpResponse> AccountService::refuseWhileBackingOff(const QString &account, const QString &peer) const
{
    const QDateTime now = now_();
    QDateTime until;
    // The later of the two waits decides. value() returns an empty entry for an unknown key
    // without inserting it, so asking does not grow the tables.
    for (const Failures &f : {failuresByAccount_.value(account), failuresByPeer_.value(peer)})
        if (f.until.isValid() && f.until > now && (!until.isValid() || f.until > until))
            until = f.until;
    if (!until.isValid())
        return std::nullopt;
    // secsTo() drops fractions, so with 400 ms left it gives 0; the message then still says 1
    // second.
    const qint64 seconds = std::max<qint64>(1, now.secsTo(until));
    return HttpResponse::envelope(false, QStringLiteral("Too many failed sign-ins. Try again in %1 seconds.").arg(seconds),
                                  QJsonValue::Null, 429);
}

int AccountService::countAttempt(const QString &account, const QString &peer)
{
    const QDateTime now = now_();
    const auto bump = [&now](Failures &f, int allowed) {
        ++f.count;
        // The wait doubles with each count from the allowance on. For an account, count 5 waits 1
        // second, 6 waits 2, 7 waits 4 and 14 waits 512; count 15 would wait 1024 and is held to
        // 900. Capping the shift at 20 keeps it from overflowing however high the count goes.
        if (f.count >= allowed)
            f.until = now.addSecs(std::min<qint64>(longestWaitSeconds, qint64(1) << std::min(f.count - allowed, 20)));
    };
    Failures &byAccount = failuresByAccount_[account];
    // Read before the bump, because settleAttempt() needs to know how many failures a success may
    // forgive.
    const int before = byAccount.count;
    bump(byAccount, accountFailuresAllowed);
    bump(failuresByPeer_[peer], peerFailuresAllowed);
    return before;
}

void AccountService::settleAttempt(const QString &account, const QString &peer, int accountBefore, Outcome outcome)
{
    // The count and the wait set by countAttempt() simply stay in force.
    if (outcome == Outcome::failed)
        return;
    const auto takeBack = [](QHash<QString, Failures> &failures, const QString &key, int count, int allowed) {
        // The entry may be gone already, erased when an overlapping attempt on the same key
        // succeeded.
        const auto it = failures.find(key);
        if (it == failures.end())
            return;
        // Overlapping successes can take back more than is left. With 3 old failures, two attempts
        // raise the count to 5; the first success takes 4 and leaves 1, the second would take 5,
        // so the count stops at 0.
        it->count = std::max(0, it->count - count);
        // The wait is lifted only once the count is back under the allowance; otherwise it runs on
        // unchanged.
        if (it->count < allowed)
            it->until = QDateTime();
        // Dropping entries at zero keeps the tables from holding names and addresses with nothing
        // counted against them.
        if (it->count == 0)
            failures.erase(it);
    };
    takeBack(failuresByAccount_, account, outcome == Outcome::succeeded ? accountBefore + 1 : 1, accountFailuresAllowed);
    // The address gets back only this one attempt, even on success. Otherwise signing in to one
    // account would wipe out the failures the same address made on others.
    takeBack(failuresByPeer_, peer, 1, peerFailuresAllowed);
}

std::optional<HttpResponse> AccountService::refuseWhileBusy()
{
    // Only jobs still waiting count here, not those already on a worker.
    if (waiting_.size() < maxWaiting_)
        return std::nullopt;
    ++workCounts_.refused;
    // About when there is room again: the work waiting, spread over the workers, at the last hash's pace.
    const qint64 workers = std::max(1, hashing_.maxThreadCount());
    // With 16 waiting, 4 workers and a last job of 300 ms, this is (16 / 4 + 1) * 300 = 1500 ms,
    // which rounds up to a Retry-After of 2 seconds. Before the first job has finished, its time
    // counts as 1 ms.
    const qint64 ms = (waiting_.size() / workers + 1) * std::max<qint64>(1, lastHashMs_);
    HttpResponse busy = HttpResponse::envelope(false, QStringLiteral("Server busy, try again shortly"), QJsonValue::Null, 503);
    busy.headers.append({"Retry-After", QByteArray::number(std::clamp<qint64>((ms + 999) / 1000, 1, 600))});
    return busy;
}

void AccountService::queuePasswordWork(PasswordJob job)
{
    waiting_.append(std::move(job));
    // Started on the next turn of the event loop rather than at once: by then a client that sent its
    // request and closed straight away is seen to be gone, and its work is never started.
    if (!startScheduled_) {
        // One scheduled pass fills every free worker, so further jobs queued before it runs need
        // no pass of their own.
        startScheduled_ = true;
        QMetaObject::invokeMethod(
            &context_, [this] { startPasswordWork(); }, Qt::QueuedConnection);
    }
}

void AccountService::startPasswordWork()
{
    // Cleared before the loop, so that a job queued while a callback below runs can schedule a new
    // pass.
    startScheduled_ = false;
    // Jobs are held back here rather than in the pool's own queue. In waiting_ they still count
    // towards refuseWhileBusy() and can still be dropped when their client leaves.
    while (running_ < hashing_.maxThreadCount() && !waiting_.isEmpty()) {
        PasswordJob job = waiting_.takeFirst();
        if (job.abandoned && job.abandoned()) {
            ++workCounts_.abandoned;
            // A dropped job takes no worker, so the loop goes straight on to the next one.
            job.dropped();
            continue;
        }
        ++running_;
        ++workCounts_.hashed;
        QElapsedTimer clock;
        clock.start();
        // The continuation runs on the thread of context_, which is why it may touch the members.
        // It frees the worker slot before calling done() and then starts the next waiting job. The
        // measured time covers the whole job, including a second hash when a login upgrades one.
        QtConcurrent::run(&hashing_, std::move(job.work)).then(&context_, [this, done = std::move(job.done), clock] {
            --running_;
            lastHashMs_ = clock.elapsed();
            done();
            startPasswordWork();
        });
    }
}

void AccountService::install(HttpServer &server)
{
    // The gate runs before the handler, so a request without the access code is refused before its
    // body is parsed or its token looked up.
    const auto gated = [this](HttpResponse (AccountService::*handler)(const HttpRequest &)) {
        return [this, handler](const HttpRequest &r) {
            if (auto refused = checkAccessCode(r, accessCode_))
                return *refused;
            return (this->*handler)(r);
        };
    };
    // The same gate for handlers that answer later: the refusal goes through `respond`, and the
    // handler is then not called.
    const auto gatedLater = [this](void (AccountService::*handler)(const HttpRequest &, const HttpServer::Respond &)) {
        return [this, handler](const HttpRequest &r, const HttpServer::Respond &respond) {
            if (auto refused = checkAccessCode(r, accessCode_))
                return respond(*refused);
            (this->*handler)(r, respond);
        };
    };
    // These two are deferred because their answer has to wait for a hash on a worker; the routes
    // below answer before they return.
    server.routeDeferred("POST", QStringLiteral("/api/user/register"), gatedLater(&AccountService::registerAccount));
    server.routeDeferred("POST", QStringLiteral("/api/user/login"), gatedLater(&AccountService::login));
    server.route("POST", QStringLiteral("/api/user/device-profile"), gated(&AccountService::deviceProfile));
    server.route("POST", QStringLiteral("/api/user/logout"), gated(&AccountService::logout));
    server.route("PATCH", QStringLiteral("/api/user/remove-device"), gated(&AccountService::removeDevice));
}

QJsonObject AccountService::accountJson(const Account &a)
{
    // The devices are read from the store at the time of the call, while the other stored fields
    // come from the Account passed in, which may be an older copy.
    QJsonArray devices;
    for (const Device &d : store_->devices(a.id)) {
        devices.append(QJsonObject{{QStringLiteral("platform"), d.platform},
                                   {QStringLiteral("device_id"), d.deviceId},
                                   {QStringLiteral("device_model"), d.model},
                                   {QStringLiteral("last_active"), Store::isoTime(d.lastActive)}});
    }
    return QJsonObject{
        {QStringLiteral("_id"), a.id},
        {QStringLiteral("name"), a.name},
        {QStringLiteral("email"), a.email},
        {QStringLiteral("device_limit"), a.deviceLimit},
        {QStringLiteral("expiry_date"), a.expiry ? QJsonValue(Store::isoTime(*a.expiry)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("is_banned"), a.banned},
        {QStringLiteral("show_adult"), a.showAdult},
        {QStringLiteral("devices"), devices},
        {QStringLiteral("createdAt"), Store::isoTime(a.createdAt)},
        {QStringLiteral("updatedAt"), Store::isoTime(a.updatedAt)},
        {QStringLiteral("is_premium"), a.isPremium(now_())},
    };
}

void AccountService::registerAccount(const HttpRequest &r, const HttpServer::Respond &respond)
{
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return respond(error);
    bool ok = true;
    // Once one member fails, the later ones are skipped, so `error` keeps the first complaint.
    // Past the check on `ok`, both required members hold a value and may be dereferenced.
    const auto name = textMember(*body, "name", true, &error, &ok);
    const auto password = ok ? textMember(*body, "password", true, &error, &ok) : std::nullopt;
    if (!ok)
        return respond(error);
    const QString trimmed = name->trimmed();
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.-]{3,32}$"));
    if (!allowed.match(trimmed).hasMatch())
        return respond(
            HttpResponse::envelope(false, QStringLiteral("User names are 3 to 32 letters, digits, dots, dashes or underscores")));
    // The password is not trimmed, so spaces count towards its length. size() counts UTF-16 units,
    // so a character outside the basic plane counts as two.
    if (password->size() < 6 || password->size() > 128)
        return respond(HttpResponse::envelope(false, QStringLiteral("Passwords are 6 to 128 characters long")));
    // This saves a hash for a name known to be taken, but it does not settle the matter. Two
    // registrations for one name can both pass here while their hashes wait, so the result of
    // createAccount() below decides.
    if (store_->accountByName(trimmed))
        return respond(HttpResponse::envelope(false, QStringLiteral("This user name is already taken")));
    if (auto busy = refuseWhileBusy())
        return respond(*busy);

    // Shared between two closures: `work` fills it on the worker and `done` reads it afterwards on
    // the servers' thread.
    auto hash = std::make_shared<PasswordHash>();
    queuePasswordWork(PasswordJob{
        r.clientGone,
        [hash, password = *password, iterations = passwordIterations_] { *hash = hashPassword(password, iterations); },
        [this, respond, trimmed, hash] {
            QString id;
            switch (store_->createAccount(trimmed, *hash, QString(), 2, std::nullopt, now_(), &id)) {
            case Store::CreateResult::created:
                return respond(
                    HttpResponse::envelope(true, QStringLiteral("Registration successful"), QJsonObject{{QStringLiteral("_id"), id}}));
            case Store::CreateResult::nameTaken:
                return respond(HttpResponse::envelope(false, QStringLiteral("This user name is already taken")));
            case Store::CreateResult::failed:
                break;
            }
            respond(HttpResponse::envelope(false, QStringLiteral("Registration failed, please try again"), QJsonValue::Null, 500));
        },
        [respond] { respond(HttpResponse::envelope(false, QStringLiteral("Registration abandoned"), QJsonValue::Null, 503)); },
    });
}

namespace {
// Filled by the worker and read on the servers' thread only after the work has finished, so it
// needs no lock.
struct PasswordCheck
{
    bool matches = false;
    std::optional<PasswordHash> stronger; // the same password hashed at today's cost, when the stored one is cheaper
};
} // namespace

void AccountService::login(const HttpRequest &r, const HttpServer::Respond &respond)
{
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return respond(error);
    bool ok = true;
    const auto name = textMember(*body, "name", true, &error, &ok);
    const auto password = ok ? textMember(*body, "password", true, &error, &ok) : std::nullopt;
    const auto deviceId = ok ? textMember(*body, "device_id", true, &error, &ok) : std::nullopt;
    const auto model = ok ? textMember(*body, "device_model", false, &error, &ok) : std::nullopt;
    const auto platform = ok ? textMember(*body, "platform", false, &error, &ok) : std::nullopt;
    if (!ok)
        return respond(error);
    // From here on, an optional member that was left out is the same as an empty text.
    const SignInDevice device{deviceId->trimmed(), model.value_or(QString()), platform.value_or(QString())};

    // Failures are counted under the trimmed, lower-case name, so "Ann" and " ann " share one
    // count and respelling a name earns no extra tries.
    const QString accountKey = name->trimmed().toLower();
    // Both refusals come before countAttempt(), so a request turned away here adds nothing to the
    // failure counts and does not lengthen a wait.
    if (auto refused = refuseWhileBackingOff(accountKey, r.peer))
        return respond(*refused);
    if (auto busy = refuseWhileBusy())
        return respond(*busy);
    const std::optional<Account> account = store_->accountByName(name->trimmed());
    // The same work whether or not the name exists: no answer time tells which names do.
    const PasswordHash stored = account ? account->password : decoy_;
    const int iterations = passwordIterations_;
    // From here on the attempt must be settled exactly once, by `done` or by `dropped`; otherwise
    // it would stay counted as a failure. The address is copied into both callbacks because they
    // run after this method has returned.
    const int before = countAttempt(accountKey, r.peer);
    auto check = std::make_shared<PasswordCheck>();
    queuePasswordWork(PasswordJob{
        r.clientGone,
        [check, password = *password, stored, iterations, known = account.has_value()] {
            // An account stored at 1000 iterations in a service set to 2000 is verified at the old
            // cost and then hashed again at the new one. The `known` flag keeps a check against
            // the decoy from ever leading to a new hash.
            check->matches = verifyPassword(password, stored);
            if (check->matches && known && stored.iterations < iterations)
                check->stronger = hashPassword(password, iterations);
        },
        [this, check, respond, account, accountKey, peer = r.peer, device, before] {
            if (check->matches && account && check->stronger)
                store_->upgradePasswordHash(account->id, account->password, *check->stronger);
            // The account as it is now: it may have been banned while the password was checked.
            const std::optional<Account> current = account ? store_->accountById(account->id) : std::nullopt;
            // A banned account with the right password settles as a success, since the counts are
            // about wrong passwords; finishLogin() still refuses it. An account that has
            // disappeared meanwhile settles as failed.
            settleAttempt(accountKey, peer, before, current && check->matches ? Outcome::succeeded : Outcome::failed);
            respond(finishLogin(current, check->matches, device));
        },
        [this, respond, accountKey, peer = r.peer, before] {
            // No answer was given, so the attempt is taken off both the account's and the
            // address's count.
            settleAttempt(accountKey, peer, before, Outcome::unanswered);
            respond(HttpResponse::envelope(false, QStringLiteral("Sign-in abandoned"), QJsonValue::Null, 503));
        },
    });
}

HttpResponse AccountService::finishLogin(const std::optional<Account> &account, bool matches, const SignInDevice &device)
{
    // An unknown name and a wrong password get the same answer, and this check comes before the
    // ban, so only someone with the right password learns that an account is banned.
    if (!account || !matches)
        return HttpResponse::envelope(false, QStringLiteral("Incorrect user name or password"));
    if (account->banned)
        return HttpResponse::envelope(false, QStringLiteral("This account has been banned. Please contact support."));

    Tokens tokens;
    switch (store_->signIn(*account, device.id, device.model, device.platform, now_(), &tokens)) {
    case Store::SignInResult::signedIn:
        return HttpResponse::envelope(true, QStringLiteral("Login successful"),
                                      QJsonObject{{QStringLiteral("access_token"), tokens.access},
                                                  {QStringLiteral("refresh_token"), tokens.refresh},
                                                  {QStringLiteral("auth"), accountJson(*account)}});
    // arg() fills both places marked %1, so a limit of 2 reads "signed in on 2 of 2 devices".
    case Store::SignInResult::deviceLimitReached:
        return HttpResponse::envelope(false,
                                      QStringLiteral("Device limit reached: this account is signed in on %1 of %1 "
                                                     "devices. Remove a device to sign in here.")
                                          .arg(account->deviceLimit));
    case Store::SignInResult::failed:
        break;
    }
    return HttpResponse::envelope(false, QStringLiteral("Sign-in failed, please try again"), QJsonValue::Null, 500);
}

std::optional<HttpResponse> AccountService::authenticate(const HttpRequest &r, Store::Session *session)
{
    const QByteArray authorization = r.header("Authorization").trimmed();
    if (authorization.isEmpty())
        return HttpResponse::envelope(false, QStringLiteral("Not signed in"));
    const QByteArray prefix = "Bearer ";
    // The prefix is matched with its exact case and its space. Another scheme, or "Bearer" with
    // nothing after it, leaves the token empty, which counts as unknown without asking the store.
    const QString token = authorization.startsWith(prefix) ? QString::fromUtf8(authorization.mid(prefix.size()).trimmed()) : QString();
    switch (token.isEmpty() ? Store::TokenState::unknown : store_->lookupAccessToken(token, now_(), session)) {
    case Store::TokenState::valid:
        return std::nullopt;
    case Store::TokenState::expired:
        return HttpResponse::envelope(false, QStringLiteral("Your session has expired. Please sign in again."), QJsonValue::Null, 401);
    case Store::TokenState::revoked:
        return HttpResponse::envelope(false, QStringLiteral("This device was signed out. Please sign in again."), QJsonValue::Null, 401);
    case Store::TokenState::unknown:
        break;
    }
    return HttpResponse::envelope(false, QStringLiteral("Invalid session. Please sign in again."), QJsonValue::Null, 401);
}

AccountService::Viewer AccountService::viewerOf(const HttpRequest &r)
{
    // Tested first because authenticate() refuses a missing token as well, and a guest could then
    // not be told from an invalid session.
    if (r.header("Authorization").trimmed().isEmpty())
        return Viewer::guest;
    Store::Session session;
    // Only whether there is a refusal matters here; the response itself is discarded.
    if (authenticate(r, &session))
        return Viewer::invalidSession;
    // The account is read anew on each call, so a ban or a lapsed premium takes effect on the next
    // request even while the token stays valid.
    const std::optional<Account> account = store_->accountById(session.accountId);
    if (!account)
        return Viewer::invalidSession;
    return account->isPremium(now_()) && !account->banned ? Viewer::entitled : Viewer::notEntitled;
}

std::optional<HttpResponse> AccountService::signedInRequest(const HttpRequest &r, Store::Session *session)
{
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return error;
    bool ok = true;
    // Only the type is checked and the value is discarded: the device that counts is the one in
    // the session. The body is checked before the token, so a malformed one gets 400 even from a
    // client that is not signed in.
    textMember(*body, "device_id", false, &error, &ok);
    if (!ok)
        return error;
    return authenticate(r, session);
}

HttpResponse AccountService::deviceProfile(const HttpRequest &r)
{
    Store::Session session;
    if (auto refused = signedInRequest(r, &session))
        return *refused;
    const std::optional<Account> account = store_->accountById(session.accountId);
    // A valid token whose account no longer exists is answered like an invalid session.
    if (!account)
        return HttpResponse::envelope(false, QStringLiteral("Invalid session. Please sign in again."), QJsonValue::Null, 401);
    // Done before accountJson() reads the device list, so the answer is built from the store as
    // this call leaves it.
    store_->touchDevice(session.accountId, session.deviceId, now_());
    return HttpResponse::envelope(true, QStringLiteral("Profile"), accountJson(*account));
}

HttpResponse AccountService::logout(const HttpRequest &r)
{
    Store::Session session;
    // A sign-out needs a JSON object as its body too; an empty body gets 400 and the device stays
    // signed in.
    if (auto refused = signedInRequest(r, &session))
        return *refused;
    // The session's own device signs out, whatever device id the body names.
    if (!store_->removeDevice(session.accountId, session.deviceId))
        return HttpResponse::envelope(false, QStringLiteral("Sign-out failed, please try again"), QJsonValue::Null, 500);
    return HttpResponse::envelope(true, QStringLiteral("Signed out"));
}

HttpResponse AccountService::removeDevice(const HttpRequest &r)
{
    HttpResponse error;
    const auto body = jsonBody(r, &error);
    if (!body)
        return error;
    bool ok = true;
    // The id is required here, which is why this method does not go through signedInRequest(),
    // where it may be left out.
    const auto deviceId = textMember(*body, "device_id", true, &error, &ok);
    if (!ok)
        return error;
    Store::Session session;
    if (auto refused = authenticate(r, &session))
        return *refused;
    // Removing the current device is left to logout(), so a client cannot end its own session by
    // picking the wrong entry in the list.
    if (*deviceId == session.deviceId)
        return HttpResponse::envelope(false, QStringLiteral("This is the device you are using; sign out instead"));
    // The lookup is made under the session's own account, and an id not found there is reported
    // before any removal is tried.
    if (!store_->hasDevice(session.accountId, *deviceId))
        return HttpResponse::envelope(false, QStringLiteral("Device not found"));
    if (!store_->removeDevice(session.accountId, *deviceId))
        return HttpResponse::envelope(false, QStringLiteral("Removing the device failed, please try again"), QJsonValue::Null, 500);
    // Read after the removal, so the device list in the answer is the one that remains. If the
    // account cannot be read, the answer still reports success, with null data.
    const std::optional<Account> account = store_->accountById(session.accountId);
    return HttpResponse::envelope(true, QStringLiteral("Device removed"), account ? QJsonValue(accountJson(*account)) : QJsonValue());
}

} // namespace orvane::reference
