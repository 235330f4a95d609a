#pragma once

#include "credentials.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace orvane::reference {

struct Account
{
    QString id;
    QString name;
    QString email;
    int deviceLimit = 2;
    std::optional<QDateTime> expiry; // none: never premium
    bool banned = false;
    bool showAdult = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    PasswordHash password;

    bool isPremium(const QDateTime &now) const { return expiry && *expiry > now; }
};

struct Device
{
    QString deviceId;
    QString model;
    QString platform;
    QDateTime lastActive;
};

struct Tokens
{
    QString access;
    QString refresh;
};

// Accounts, their devices and their session tokens in SQLite. Every statement is prepared with bound
// values; every change that touches more than one row runs in a transaction.
// A folder (with its parents) and a file that only this user can read, with no moment at which they
// were wider.
bool makePrivateFolder(const QString &path);
bool makePrivateFile(const QString &path);

class Store
{
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    bool open(const QString &path, QString *error);

    std::optional<Account> accountByName(const QString &name);
    std::optional<Account> accountById(const QString &id);
    QList<Account> accounts();
    QList<Device> devices(const QString &accountId);
    int accountCount();

    enum class CreateResult { created, nameTaken, failed };
    CreateResult createAccount(const QString &name, const PasswordHash &password, const QString &email, int deviceLimit,
                               std::optional<QDateTime> expiry, const QDateTime &now, QString *id = nullptr);
    // Puts a new hash of the same password in place of `old` (a stronger one); nothing when the
    // password changed meanwhile.
    bool upgradePasswordHash(const QString &accountId, const PasswordHash &old, const PasswordHash &stronger);
    bool setExpiry(const QString &name, std::optional<QDateTime> expiry, const QDateTime &now);
    bool setBanned(const QString &name, bool banned, const QDateTime &now);
    bool setDeviceLimit(const QString &name, int limit, const QDateTime &now);

    // Signs a device in: registers it (or refreshes a known one), ends its earlier sessions and issues
    // new tokens, all or nothing. A new device beyond the account's limit is refused.
    enum class SignInResult { signedIn, deviceLimitReached, failed };
    SignInResult signIn(const Account &account, const QString &deviceId, const QString &model, const QString &platform,
                        const QDateTime &now, Tokens *tokens);

    enum class TokenState { valid, unknown, revoked, expired };
    struct Session
    {
        QString accountId;
        QString deviceId;
    };
    TokenState lookupAccessToken(const QString &token, const QDateTime &now, Session *session);

    // Ends a device's sessions (its tokens stop working) and removes it from the account.
    bool removeDevice(const QString &accountId, const QString &deviceId);
    bool hasDevice(const QString &accountId, const QString &deviceId);
    void touchDevice(const QString &accountId, const QString &deviceId, const QDateTime &now);

    static QString isoTime(const QDateTime &t);
    static std::optional<QDateTime> parseTime(const QString &text);

    static constexpr qint64 accessTokenDays = 30;
    static constexpr qint64 refreshTokenDays = 90;

private:
    bool exec(const QString &sql, const QVariantList &values = {}, int *rowsAffected = nullptr);
    std::optional<Account> accountWhere(const QString &column, const QString &value);

    QString connection_;
    QSqlDatabase db_;
};

} // namespace orvane::reference
