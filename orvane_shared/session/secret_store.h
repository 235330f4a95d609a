#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace orvane {

// What a secret store answered to a read.
struct SecretRead
{
    enum class Outcome { found, notFound, unavailable };
    Outcome outcome = Outcome::unavailable;
    QString value; // when found

    static SecretRead found(QString v) { return {Outcome::found, std::move(v)}; }
    static SecretRead notFound() { return {Outcome::notFound, {}}; }
    static SecretRead unavailable() { return {Outcome::unavailable, {}}; }
};

// A store for secrets (session tokens). Writes and removals answer whether the store took them.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretRead> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // Removing an entry that does not exist succeeds.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// The OS credential store through QtKeychain (Secret Service on Linux, Keychain on macOS,
// Credential Manager on Windows), entries kept under the app's service name.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service);
    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString service_;
};

// Secrets in a JSON file only the user can read (folder 0700, file 0600), replaced atomically.
class FileSecretStore final : public SecretStore
{
public:
    explicit FileSecretStore(QString path);
    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    const QString &path() const { return path_; }
    // The default location: "secrets.json" in the application's data folder.
    static QString defaultPath();

private:
    QString path_;
};

// The credential store first; where it does not answer (no secret service, an error, or no answer
// within the time-out, as with a locked keyring waiting on an invisible prompt) the user-only file,
// for the rest of the run, with one warning in the log. A credential store that has left a call
// unanswered is not asked again in that run, so no later call waits on it. Secrets left in the file
// by a run without a credential store move into it once it answers again. A removal reaches every
// store that may hold the secret: one the credential store does not confirm is remembered (also
// across runs, in the file) and made before anything is read from it again, and a write that
// answers late is undone if the secret was removed meanwhile.
class ResilientSecretStore final : public QObject, public SecretStore
{
    Q_OBJECT
public:
    ResilientSecretStore(std::unique_ptr<SecretStore> primary, std::unique_ptr<SecretStore> fallback, QString fallbackDescription,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    ~ResilientSecretStore() override;

    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    bool usingFallback() const { return fallbackOnly_; }

private:
    void switchToFallback(const char *why);
    void primaryDidNotAnswer();
    static QString removalMarker(const QString &key);
    // `evenIfSilent`: asked also after the credential store left a call unanswered (it has just
    // answered a late one).
    QCoro::Task<> removeFromPrimary(QString key, bool evenIfSilent = false);
    QCoro::Task<> confirmRemoval(QString key);

    std::shared_ptr<SecretStore> primary_;
    std::unique_ptr<SecretStore> fallback_;
    QString fallbackDescription_;
    std::chrono::milliseconds timeout_;
    bool fallbackOnly_ = false;
    // The credential store left a call unanswered this run: it is not waited on again.
    bool primarySilent_ = false;
    // Keys whose removal from the credential store is not confirmed yet.
    QSet<QString> pendingRemovals_;
    // Keys whose write to the credential store went unanswered (it may still land).
    QSet<QString> unansweredWrites_;
};

} // namespace orvane
