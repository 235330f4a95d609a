/*
 * Keeps accounts, devices and session tokens in SQLite over one connection per Store. open() has
 * to succeed before any other call: it makes the database private to the user and creates missing
 * tables. signIn() ties a device to an account and issues an access and a refresh token, of which
 * only hashes are stored; lookupAccessToken() later turns an access token back into an account and
 * device. Callers pass in the current time, and times are stored as UTC text. SQL errors are
 * logged by exec() or reported as an empty or failed result, not thrown.
 */
#include "store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sys/stat.h>

namespace orvane::reference {

Q_LOGGING_CATEGORY(lcStore, "orvane.reference.store", QtInfoMsg)

namespace {

// Fills 12 bytes as three 32-bit words from the system's random generator, which gives 24 hex
// characters.
QString newObjectId()
{
    QByteArray bytes(12, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    QRandomGenerator::system()->fillRange(words, 3);
    return QString::fromLatin1(bytes.toHex());
}

// Commits on success, rolls back otherwise.
class Transaction
{
public:
    // When the transaction cannot begin, open_ stays false, and both commit() and the destructor
    // then leave the database alone. Callers check ok() before their first statement, which would
    // otherwise take effect on its own.
    explicit Transaction(QSqlDatabase &db) : db_(db), open_(db.transaction()) { }
    ~Transaction()
    {
        if (open_)
            db_.rollback();
    }
    bool ok() const { return open_; }
    bool commit()
    {
        if (!open_)
            return false;
        // Cleared first so that the destructor does not roll back after a commit.
        open_ = false;
        return db_.commit();
    }

private:
    QSqlDatabase &db_;
    bool open_;
};

// Reads by position, so the indexes must follow the order of accountColumns: 0 is id, 7 is
// expiry_date, 11 is updated_at.
Account readAccount(const QSqlQuery &q)
{
    Account a;
    a.id = q.value(0).toString();
    a.name = q.value(1).toString();
    a.email = q.value(2).toString();
    a.password.salt = q.value(3).toByteArray();
    a.password.iterations = q.value(4).toInt();
    a.password.hash = q.value(5).toByteArray();
    a.deviceLimit = q.value(6).toInt();
    // NULL leaves expiry unset, which means never premium. A text that does not parse ends the
    // same way.
    if (!q.value(7).isNull())
        a.expiry = Store::parseTime(q.value(7).toString());
    a.banned = q.value(8).toBool();
    a.showAdult = q.value(9).toBool();
    a.createdAt = Store::parseTime(q.value(10).toString()).value_or(QDateTime());
    a.updatedAt = Store::parseTime(q.value(11).toString()).value_or(QDateTime());
    return a;
}

// SQLite binds a null QString as NULL; texts stored in NOT NULL columns go in as empty texts.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Shared by every query that ends in readAccount(). A new column belongs at the end, together with
// a new index there; one put in the middle shifts all the fields after it.
const char *accountColumns = "id, name, email, password_salt, password_iterations, password_hash, device_limit, "
                             "expiry_date, is_banned, show_adult, created_at, updated_at";

} // namespace

// Qt keeps connections in a process-wide registry by name, so a random suffix lets several stores
// exist side by side without replacing each other's connection.
Store::Store() : connection_(QStringLiteral("orvane-reference-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) { }

// removeDatabase() expects that no QSqlDatabase still refers to the connection, so the member is
// replaced by an empty one before the name is removed.
Store::~Store()
{
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

// UTC and a fixed number of digits make the order of the texts the order of the times, which the
// sort by last_active in devices() relies on.
QString Store::isoTime(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Empty or malformed text gives nullopt, so each caller decides what a missing time means:
// lookupAccessToken() takes it as expired, readAccount() as no expiry.
std::optional<QDateTime> Store::parseTime(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toUTC();
}

bool makePrivateFolder(const QString &path)
{
    // Made with no rights for others from the start (no moment at which the folder is wider), and an
    // existing one narrowed.
    const mode_t old = ::umask(077);
    // The mask belongs to the whole process, so it is restored right after this call. mkpath()
    // also succeeds on an existing folder, whose rights are then narrowed; parents that already
    // existed keep theirs.
    const bool made = QDir().mkpath(path);
    ::umask(old);
    return made && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool makePrivateFile(const QString &path)
{
    // An existing file is not opened, so its content stays. NewOnly makes the call fail if the
    // file appears between the check and the creation.
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.close();
    // Narrows a file that existed with wider rights.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool Store::open(const QString &path, QString *error)
{
    // The database is created owner-only before SQLite opens it; SQLite gives its WAL and shared-memory
    // files the database's own rights.
    if (!makePrivateFolder(QFileInfo(path).absolutePath()) || !makePrivateFile(path)) {
        *error = QStringLiteral("cannot create %1 for this user only").arg(path);
        return false;
    }
    // Files left from an earlier run keep the rights they had then, so they are narrowed
    // separately.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFile::exists(path + QLatin1StringView(suffix)))
            QFile::setPermissions(path + QLatin1StringView(suffix), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file may still be empty at this point; SQLite takes an empty file as a new database.
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path);
    if (!db_.open()) {
        *error = db_.lastError().text();
        return false;
    }
    // Runs at every open. IF NOT EXISTS keeps existing tables as they are, so a column added here
    // does not reach a database made earlier. SQLite enforces foreign keys per connection and only
    // when told to, and ON DELETE CASCADE depends on it. NOCASE makes names equal whatever the
    // case of their ASCII letters, so "Demo" clashes with "demo".
    const QStringList schema{
        QStringLiteral("PRAGMA foreign_keys = ON"),
        QStringLiteral("PRAGMA journal_mode = WAL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS accounts ("
                       " id TEXT PRIMARY KEY,"
                       " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                       " email TEXT NOT NULL DEFAULT '',"
                       " password_salt BLOB NOT NULL,"
                       " password_iterations INTEGER NOT NULL,"
                       " password_hash BLOB NOT NULL,"
                       " device_limit INTEGER NOT NULL,"
                       " expiry_date TEXT,"
                       " is_banned INTEGER NOT NULL DEFAULT 0,"
                       " show_adult INTEGER NOT NULL DEFAULT 0,"
                       " created_at TEXT NOT NULL,"
                       " updated_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS devices ("
                       " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                       " device_id TEXT NOT NULL,"
                       " device_model TEXT NOT NULL DEFAULT '',"
                       " platform TEXT NOT NULL DEFAULT '',"
                       " last_active TEXT NOT NULL,"
                       " PRIMARY KEY (account_id, device_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tokens ("
                       " hash BLOB PRIMARY KEY,"
                       " kind TEXT NOT NULL,"
                       " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                       " device_id TEXT NOT NULL,"
                       " expires_at TEXT NOT NULL,"
                       " revoked INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS tokens_by_device ON tokens (account_id, device_id)"),
    };
    for (const QString &sql : schema) {
        if (!exec(sql)) {
            *error = db_.lastError().text();
            return false;
        }
    }
    return true;
}

// Values are bound in the order of the question marks. True means that the statement ran, even if
// it matched no row; callers that need a match pass rowsAffected, which is written only on
// success, and compare it with 1.
bool Store::exec(const QString &sql, const QVariantList &values, int *rowsAffected)
{
    QSqlQuery q(db_);
    if (!q.prepare(sql)) {
        qCWarning(lcStore) << "prepare failed:" << q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qCWarning(lcStore) << "statement failed:" << q.lastError().text();
        return false;
    }
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

// The column name becomes part of the SQL text and must be a fixed name from this class; only the
// value is bound. A failed query looks the same as no match. A lookup by name follows the column's
// collation and ignores ASCII case.
std::optional<Account> Store::accountWhere(const QString &column, const QString &value)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE %2 = ?").arg(QLatin1StringView(accountColumns), column));
    q.addBindValue(value);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return readAccount(q);
}

std::optional<Account> Store::accountByName(const QString &name) { return accountWhere(QStringLiteral("name"), name); }
std::optional<Account> Store::accountById(const QString &id) { return accountWhere(QStringLiteral("id"), id); }

QList<Account> Store::accounts()
{
    QList<Account> out;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT %1 FROM accounts ORDER BY name").arg(QLatin1StringView(accountColumns)));
    if (!q.exec())
        return out;
    while (q.next())
        out.append(readAccount(q));
    return out;
}

// A failed query counts as 0, the same as an empty table.
int Store::accountCount()
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM accounts"));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Most recently active first; device_id settles ties so that the order is stable. A failed query
// gives an empty list.
QList<Device> Store::devices(const QString &accountId)
{
    QList<Device> out;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT device_id, device_model, platform, last_active FROM devices "
                             "WHERE account_id = ? ORDER BY last_active DESC, device_id"));
    q.addBindValue(accountId);
    if (!q.exec())
        return out;
    while (q.next())
        out.append(Device{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          parseTime(q.value(3).toString()).value_or(QDateTime())});
    return out;
}

Store::CreateResult Store::createAccount(const QString &name, const PasswordHash &h, const QString &email, int deviceLimit,
                                         std::optional<QDateTime> expiry, const QDateTime &now, QString *id)
{
    // Answers the usual case of a taken name without a failed insert; the UNIQUE constraint still
    // has the last word.
    if (accountByName(name))
        return CreateResult::nameTaken;
    const QString newId = newObjectId();
    // An absent expiry is bound as a typed null, which is stored as NULL. is_banned and show_adult
    // are not listed and take their default of 0.
    const bool ok = exec(QStringLiteral("INSERT INTO accounts (id, name, email, password_salt, password_iterations, "
                                        "password_hash, device_limit, expiry_date, created_at, updated_at) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {newId, name, text(email), h.salt, h.iterations, h.hash, deviceLimit,
                          expiry ? QVariant(isoTime(*expiry)) : QVariant(QMetaType::fromType<QString>()), isoTime(now), isoTime(now)});
    // Another connection can insert the name after the first check. Looking again tells that clash
    // from other errors.
    if (!ok)
        return accountByName(name) ? CreateResult::nameTaken : CreateResult::failed;
    if (id)
        *id = newId;
    return CreateResult::created;
}

// nullopt stores NULL and so ends premium for good. An unknown name matches no row and returns
// false.
bool Store::setExpiry(const QString &name, std::optional<QDateTime> expiry, const QDateTime &now)
{
    int rows = 0;
    return exec(QStringLiteral("UPDATE accounts SET expiry_date = ?, updated_at = ? WHERE name = ?"),
                {expiry ? QVariant(isoTime(*expiry)) : QVariant(QMetaType::fromType<QString>()), isoTime(now), name}, &rows)
        && rows == 1;
}

// The old salt and hash in the WHERE clause make this a compare-and-swap: if the password was
// changed since `old` was read, no row matches, the newer password stays and the result is false.
// Salt, iterations and hash change together because a check needs all three.
bool Store::upgradePasswordHash(const QString &accountId, const PasswordHash &old, const PasswordHash &stronger)
{
    int rows = 0;
    return exec(QStringLiteral("UPDATE accounts SET password_salt = ?, password_iterations = ?, password_hash = ? "
                               "WHERE id = ? AND password_salt = ? AND password_hash = ?"),
                {stronger.salt, stronger.iterations, stronger.hash, accountId, old.salt, old.hash}, &rows)
        && rows == 1;
}

bool Store::setBanned(const QString &name, bool banned, const QDateTime &now)
{
    // A ban ends every session of the account at once (its tokens stop working), all or nothing.
    if (!db_.transaction())
        return false;
    int rows = 0;
    // The chain stops at the first failure, and an unknown name (0 rows) is rolled back as well.
    // Lifting a ban touches no tokens: those deleted by the ban do not return, so the devices must
    // sign in again. Their device rows stay and still count towards the limit.
    const bool ok = exec(QStringLiteral("UPDATE accounts SET is_banned = ?, updated_at = ? WHERE name = ?"),
                         {banned ? 1 : 0, isoTime(now), name}, &rows)
        && rows == 1
        && (!banned || exec(QStringLiteral("DELETE FROM tokens WHERE account_id = (SELECT id FROM accounts WHERE name = ?)"), {name}));
    if (!ok) {
        db_.rollback();
        return false;
    }
    return db_.commit();
}

// Lowering the limit removes no devices. With two devices and a limit of 1, both can still sign
// in, because signIn() checks the limit only for a device it does not know.
bool Store::setDeviceLimit(const QString &name, int limit, const QDateTime &now)
{
    int rows = 0;
    return exec(QStringLiteral("UPDATE accounts SET device_limit = ?, updated_at = ? WHERE name = ?"), {limit, isoTime(now), name}, &rows)
        && rows == 1;
}

// False also when the query fails.
bool Store::hasDevice(const QString &accountId, const QString &deviceId)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT 1 FROM devices WHERE account_id = ? AND device_id = ?"));
    q.addBindValue(accountId);
    q.addBindValue(deviceId);
    return q.exec() && q.next();
}

Store::SignInResult Store::signIn(const Account &account, const QString &deviceId, const QString &model, const QString &platform,
                                  const QDateTime &now, Tokens *tokens)
{
    // Each early return below leaves through the destructor of tx, which undoes what was written
    // so far.
    Transaction tx(db_);
    if (!tx.ok())
        return SignInResult::failed;
    if (hasDevice(account.id, deviceId)) {
        if (!exec(QStringLiteral("UPDATE devices SET device_model = ?, platform = ?, last_active = ? "
                                 "WHERE account_id = ? AND device_id = ?"),
                  {text(model), text(platform), isoTime(now), account.id, deviceId}))
            return SignInResult::failed;
        // A device that signs in again ends its earlier sessions.
        if (!exec(QStringLiteral("UPDATE tokens SET revoked = 1 WHERE account_id = ? AND device_id = ?"), {account.id, deviceId}))
            return SignInResult::failed;
    } else {
        // Counted inside the transaction. With a limit of 2, a second device passes (1 >= 2 is
        // false) and a third is refused (2 >= 2). The limit comes from the caller's Account, not
        // from a fresh read.
        if (devices(account.id).size() >= account.deviceLimit)
            return SignInResult::deviceLimitReached;
        if (!exec(QStringLiteral("INSERT INTO devices (account_id, device_id, device_model, platform, last_active) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {account.id, deviceId, text(model), text(platform), isoTime(now)}))
            return SignInResult::failed;
    }
    // Issued after the earlier tokens were revoked: that update matches every token of the device
    // and would otherwise hit the new ones too.
    Tokens issued{newToken(), newToken()};
    const QString insert = QStringLiteral("INSERT INTO tokens (hash, kind, account_id, device_id, expires_at) VALUES (?, ?, ?, ?, ?)");
    // Access tokens last 30 days and refresh tokens 90, both counted from now. The plain tokens
    // exist only in `issued`; the table gets their hashes.
    if (!exec(insert, {tokenHash(issued.access), QStringLiteral("access"), account.id, deviceId, isoTime(now.addDays(accessTokenDays))})
        || !exec(insert,
                 {tokenHash(issued.refresh), QStringLiteral("refresh"), account.id, deviceId, isoTime(now.addDays(refreshTokenDays))}))
        return SignInResult::failed;
    // The caller's tokens are set only after the commit, so a failed sign-in hands out none.
    if (!tx.commit())
        return SignInResult::failed;
    *tokens = issued;
    return SignInResult::signedIn;
}

// Fills session only when the result is valid. A refresh token is unknown here because the query
// asks for the access kind.
Store::TokenState Store::lookupAccessToken(const QString &token, const QDateTime &now, Session *session)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT account_id, device_id, expires_at, revoked FROM tokens WHERE hash = ? AND kind = 'access'"));
    q.addBindValue(tokenHash(token));
    if (!q.exec() || !q.next())
        return TokenState::unknown;
    // Checked before the expiry, so a token that is both revoked and out of date reports revoked.
    if (q.value(3).toBool())
        return TokenState::revoked;
    const std::optional<QDateTime> expires = parseTime(q.value(2).toString());
    // The end is exclusive: a token whose expiry equals now has expired.
    if (!expires || *expires <= now)
        return TokenState::expired;
    // A token whose device was removed no longer works either.
    if (!hasDevice(q.value(0).toString(), q.value(1).toString()))
        return TokenState::revoked;
    session->accountId = q.value(0).toString();
    session->deviceId = q.value(1).toString();
    return TokenState::valid;
}

// Revokes the tokens instead of deleting them, so a lookup answers revoked and not unknown. The
// mark also keeps them dead if the same device registers again later, when the device check alone
// would pass. Removing the row frees a place under the device limit. A device that is not there
// still gives true.
bool Store::removeDevice(const QString &accountId, const QString &deviceId)
{
    Transaction tx(db_);
    if (!tx.ok())
        return false;
    if (!exec(QStringLiteral("UPDATE tokens SET revoked = 1 WHERE account_id = ? AND device_id = ?"), {accountId, deviceId}))
        return false;
    if (!exec(QStringLiteral("DELETE FROM devices WHERE account_id = ? AND device_id = ?"), {accountId, deviceId}))
        return false;
    return tx.commit();
}

// Moves the device up in the order of devices(). A failure is only logged, and a device that has
// been removed is not created again.
void Store::touchDevice(const QString &accountId, const QString &deviceId, const QDateTime &now)
{
    exec(QStringLiteral("UPDATE devices SET last_active = ? WHERE account_id = ? AND device_id = ?"), {isoTime(now), accountId, deviceId});
}

} // namespace orvane::reference
