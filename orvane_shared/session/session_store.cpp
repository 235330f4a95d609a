#include "session/session_store.h"

#include "logging.h"

#include <QCoroSignal>

namespace orvane {

SessionStore::SessionStore(PreferencesStore *prefs, SecretStore *secrets, QObject *parent)
    : QObject(parent), prefs_(prefs), secrets_(secrets)
{ }

QCoro::Task<> SessionStore::ensureLoaded()
{
    if (loadState_ == LoadState::loaded)
        co_return;
    if (loadState_ == LoadState::loading) {
        co_await qCoro(this, &SessionStore::loaded);
        co_return;
    }
    loadState_ = LoadState::loading;
    co_await load();
    loadState_ = LoadState::loaded;
    Q_EMIT loaded();
}

QCoro::Task<> SessionStore::load()
{
    // Tokens an older build kept in the preferences store move to the secret store, access token first.
    for (const QString &key : {accessTokenKey, refreshTokenKey}) {
        const std::optional<QString> legacy = prefs_->getString(key);
        if (!legacy)
            continue;
        if (co_await secrets_->write(key, *legacy))
            prefs_->remove(key);
        else
            qCWarning(lcSession) << "Could not move a stored token out of the preferences store";
        if (key == accessTokenKey)
            accessToken_ = *legacy;
    }
    if (!accessToken_) {
        const SecretRead r = co_await secrets_->read(accessTokenKey);
        if (r.outcome == SecretRead::Outcome::found)
            accessToken_ = r.value;
    }
    // The refresh token is never used, but reading it finishes a removal an earlier sign-out could
    // not make (the store removes a stale copy before it answers a read).
    co_await secrets_->read(refreshTokenKey);
}

QCoro::Task<std::optional<QString>> SessionStore::getAccessToken()
{
    co_await ensureLoaded();
    // A copy: QCoro's return_value moves from any non-const lvalue, which would empty the member.
    const std::optional<QString> token = accessToken_;
    co_return token;
}

QCoro::Task<> SessionStore::saveTokens(QString access, QString refresh)
{
    co_await ensureLoaded();
    if (!co_await secrets_->write(accessTokenKey, access))
        qCWarning(lcSession) << "The access token could not be stored; it is kept for this run only";
    accessToken_ = access;
    if (!co_await secrets_->write(refreshTokenKey, refresh))
        qCWarning(lcSession) << "The refresh token could not be stored";
}

QCoro::Task<> SessionStore::clear()
{
    co_await ensureLoaded();
    // Copies an older build left in the preferences store (kept there when they could not move).
    prefs_->remove(accessTokenKey);
    prefs_->remove(refreshTokenKey);
    // No request from now on carries the token, whatever the secret store answers.
    accessToken_.reset();
    // Both removals are asked for together, the access token's first: a credential store that has
    // stopped answering holds sign-out for one time-out, not one per token.
    auto access = secrets_->remove(accessTokenKey);
    auto refresh = secrets_->remove(refreshTokenKey);
    const bool accessRemoved = co_await access;
    const bool refreshRemoved = co_await refresh;
    if (!accessRemoved)
        qCWarning(lcSession) << "The stored access token could not be removed";
    if (!refreshRemoved)
        qCWarning(lcSession) << "The stored refresh token could not be removed";
}

} // namespace orvane
