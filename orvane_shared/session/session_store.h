#pragma once

#include "session/preferences_store.h"
#include "session/secret_store.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace orvane {

// Keeps the signed-in account's tokens: "ACCESS_TOKEN" (sent as the bearer token) and
// "REFRESH_TOKEN" (kept and removed with it, never sent). They live in the secret store; tokens that
// an older build left in the preferences store move into the secret store on first read.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString accessTokenKey = QStringLiteral("ACCESS_TOKEN");
    static inline const QString refreshTokenKey = QStringLiteral("REFRESH_TOKEN");

    SessionStore(PreferencesStore *prefs, SecretStore *secrets, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> getAccessToken();
    // Writes the access token, then the refresh token, waiting for each.
    QCoro::Task<> saveTokens(QString access, QString refresh);
    // Removes both tokens, asking for the access token's removal first and for the refresh token's
    // at once after it. Ends once no copy is readable any more; the OS credential store's own
    // removal goes on in the background (nothing waits for it).
    QCoro::Task<> clear();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> ensureLoaded();
    QCoro::Task<> load();

    enum class LoadState { notLoaded, loading, loaded };

    PreferencesStore *prefs_;
    SecretStore *secrets_;
    LoadState loadState_ = LoadState::notLoaded;
    std::optional<QString> accessToken_;
};

} // namespace orvane
