/*
 * Carries the session through start-up, sign-in, profile refresh and sign-out, and tells observers
 * through one `changed` signal. Requests run as coroutines on the shared services; an answer is
 * written to the state, account, error and busy fields before the signal goes out. The controller
 * can be destroyed while a coroutine is suspended, so those that use its members after a wait take
 * a QPointer to it first and test that before going on.
 */
#include "core/session_controller.h"
#include "core/startup_trace.h"

#include <QCoroTimer>
#include <QTimer>

namespace orvane {

namespace {

QString textOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

QCoro::Task<> sleep(std::chrono::milliseconds ms)
{
    // The timer lives in the coroutine frame, so it stays alive while the pause is suspended.
    QTimer timer;
    timer.setSingleShot(true);
    // Precise: a coarse timer may end a pause of this length up to 5% late.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(ms);
    co_await timer;
}

} // namespace

SessionController::SessionController(DesktopServices *services, QObject *parent) : QObject(parent), services_(services)
{
    // Whichever screen's request met the end of the session, the session ends here, once: a local
    // sign-out (the client has already forgotten the tokens).
    if (services_ && services_->api())
        connect(services_->api(), &OrvaneApiClient::sessionExpired, this, &SessionController::endExpiredSession);
}

void SessionController::endExpiredSession()
{
    // During start-up, or as a guest, there is no session to end. When several requests meet the
    // same expiry, the first signal sets the guest state and the later ones stop here, so
    // observers hear one change.
    if (state_ != State::authenticated)
        return;
    account_.reset();
    state_ = State::guest;
    Q_EMIT changed();
}

QVariantMap SessionController::accountMap() const
{
    if (!account_)
        return {};
    return QVariant(account_->toJson().toJsonObject().toVariantMap()).toMap();
}

// Emits `changed` when booting starts and again after the pause. The outcome is in state_ before
// the configuration request, but this method announces it only at the end, so bound views stay on
// the splash unless something else emits the signal.
QCoro::Task<> SessionController::bootstrap()
{
    QPointer<SessionController> guard(this);
    state_ = State::booting;
    Q_EMIT changed();

    try {
        auto profile = services_->accountApi()->deviceProfile(services_->identity().id);
        const ResponseModel r = co_await profile;
        if (!guard)
            co_return;
        startup::mark("device-profile");
        const std::optional<AccountModel> account = r.dataAs<AccountModel>();
        if (r.status && account) {
            account_ = account;
            state_ = State::authenticated;
        } else {
            state_ = State::guest;
        }
    } catch (const ApiSessionExpiredException &) {
        if (!guard)
            co_return;
        // An expired session is an ordinary start as a guest, so unlike the handler below it
        // leaves no error text.
        state_ = State::guest;
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        error_ = textOf(e);
        state_ = State::guest;
    }

    try {
        auto configTask = services_->configApi()->get(services_->identity().platform);
        const ResponseModel r = co_await configTask;
        if (!guard)
            co_return;
        startup::mark("config");
        if (r.status) {
            if (const std::optional<ConfigModel> config = r.dataAs<ConfigModel>())
                services_->setConfig(config);
        }
    } catch (...) {
        // Ignored: the home screen fetches the configuration itself when it has none.
    }
    if (!guard)
        co_return;

    startup::mark("pause");
    co_await sleep(bootstrapPause);
    if (!guard)
        co_return;
    startup::mark("gate-left");
    Q_EMIT changed();
}

// Shared by login and registration. Returns true only once the account is stored and the state is
// authenticated; a failure changes neither and puts its reason in error_.
QCoro::Task<bool> SessionController::signIn(bool registering, QString username, QString password)
{
    QPointer<SessionController> guard(this);
    busy_ = true;
    error_.reset();
    Q_EMIT changed();

    const DeviceIdentity &id = services_->identity();
    try {
        auto call = registering ? services_->accountApi()->registerAccount(id.id, id.model, username, password, id.platform)
                                : services_->accountApi()->login(id.id, id.model, username, password, id.platform);
        const ResponseModel r = co_await call;
        if (!guard)
            co_return false;
        const std::optional<AccountModel> account = r.dataAs<AccountModel>();
        if (!r.status || !account) {
            error_ = r.message;
            busy_ = false;
            Q_EMIT changed();
            co_return false;
        }
        account_ = account;
        state_ = State::authenticated;
        busy_ = false;
        Q_EMIT changed();
        co_return true;
    } catch (const ApiSessionExpiredException &e) {
        if (!guard)
            co_return false;
        error_ = e.message();
    } catch (const std::exception &e) {
        if (!guard)
            co_return false;
        error_ = textOf(e);
    }
    // Both handlers end here, so the busy flag is cleared after an exception too.
    busy_ = false;
    Q_EMIT changed();
    co_return false;
}

QCoro::Task<bool> SessionController::login(QString username, QString password)
{
    co_return co_await signIn(false, std::move(username), std::move(password));
}

QCoro::Task<bool> SessionController::registerAccount(QString username, QString password)
{
    co_return co_await signIn(true, std::move(username), std::move(password));
}

// The server is told first, then the client's tokens are cleared, and only then does the session
// become a guest. With localOnly the server step is left out, which is what refreshProfile() uses
// once the session has expired.
QCoro::Task<> SessionController::logout(bool localOnly)
{
    QPointer<SessionController> guard(this);
    busy_ = true;
    Q_EMIT changed();
    if (!localOnly) {
        try {
            auto call = services_->accountApi()->logout(services_->identity().id);
            co_await call;
        } catch (...) {
            // Best effort: the local sign-out below always happens.
        }
        if (!guard)
            co_return;
    }
    auto clear = services_->api()->clearSession();
    co_await clear;
    if (!guard)
        co_return;
    account_.reset();
    state_ = State::guest;
    busy_ = false;
    Q_EMIT changed();
}

QCoro::Task<> SessionController::refreshProfile()
{
    QPointer<SessionController> guard(this);
    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the sign-out follows after it.
    bool expired = false;
    try {
        auto call = services_->accountApi()->deviceProfile(services_->identity().id);
        const ResponseModel r = co_await call;
        if (!guard)
            co_return;
        const std::optional<AccountModel> account = r.dataAs<AccountModel>();
        if (r.status && account) {
            account_ = account;
            Q_EMIT changed();
        }
    } catch (const ApiSessionExpiredException &) {
        expired = true; // other exceptions go on to the caller
    }
    if (expired && guard) {
        auto out = logout(true);
        co_await out;
    }
}

void SessionController::requestLogout()
{
    QCoro::connect(logout(false), this, [] {});
}

void SessionController::clearError()
{
    // Without this test, clearing an absent error would still wake the bindings.
    if (!error_)
        return;
    error_.reset();
    Q_EMIT changed();
}

} // namespace orvane
