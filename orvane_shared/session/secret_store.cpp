#include "session/secret_store.h"

#include "logging.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>
#include <type_traits>

#include <qt6keychain/keychain.h>

namespace orvane {

namespace {

// Completes when a keychain job has finished (or at once if it already has).
class JobWaiter : public QObject
{
    Q_OBJECT
public:
    explicit JobWaiter(QKeychain::Job *job)
    {
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *j) {
            done_ = true;
            error_ = j->error();
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
                text_ = read->textData();
            Q_EMIT finished();
        });
    }
    bool done_ = false;
    QKeychain::Error error_ = QKeychain::OtherError;
    QString text_;
Q_SIGNALS:
    void finished();
};

// Runs a job to its end. Keychain jobs delete themselves once finished.
QCoro::Task<std::unique_ptr<JobWaiter>> runJob(QKeychain::Job *job)
{
    auto waiter = std::make_unique<JobWaiter>(job);
    job->start();
    if (!waiter->done_)
        co_await qCoro(waiter.get(), &JobWaiter::finished);
    co_return waiter;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) { }

QCoro::Task<SecretRead> KeychainSecretStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const auto waiter = co_await runJob(job);
    if (waiter->error_ == QKeychain::NoError)
        co_return SecretRead::found(waiter->text_);
    if (waiter->error_ == QKeychain::EntryNotFound)
        co_return SecretRead::notFound();
    co_return SecretRead::unavailable();
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    const auto waiter = co_await runJob(job);
    co_return waiter->error_ == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const auto waiter = co_await runJob(job);
    co_return waiter->error_ == QKeychain::NoError || waiter->error_ == QKeychain::EntryNotFound;
}

// ---------------------------------------------------------------------------------------------

FileSecretStore::FileSecretStore(QString path) : path_(std::move(path)) { }

QString FileSecretStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secrets.json");
}

namespace {

std::optional<QJsonObject> loadSecretsFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QJsonObject();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool saveSecretsFile(const QString &path, const QJsonObject &secrets)
{
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return false;
    QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (secrets.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the file before any secret is written into it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace

QCoro::Task<SecretRead> FileSecretStore::read(QString key)
{
    const auto secrets = loadSecretsFile(path_);
    if (!secrets)
        co_return SecretRead::unavailable();
    const QJsonValue v = secrets->value(key);
    if (!v.isString())
        co_return SecretRead::notFound();
    co_return SecretRead::found(v.toString());
}

QCoro::Task<bool> FileSecretStore::write(QString key, QString value)
{
    auto secrets = loadSecretsFile(path_);
    if (!secrets)
        co_return false;
    secrets->insert(key, value);
    co_return saveSecretsFile(path_, *secrets);
}

QCoro::Task<bool> FileSecretStore::remove(QString key)
{
    auto secrets = loadSecretsFile(path_);
    if (!secrets)
        co_return false;
    if (!secrets->contains(key))
        co_return true;
    secrets->remove(key);
    co_return saveSecretsFile(path_, *secrets);
}

// ---------------------------------------------------------------------------------------------

namespace {

class Latch : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Awaits `task` for at most `timeout`; an empty result means it did not finish in time. The task
// goes on in the background and its late result is dropped.
// Waits for a call at most `timeout`. A call that answers later is not lost: `late` (when given) gets
// its answer, as long as `context` lives.
template <typename T>
QCoro::Task<std::optional<T>> awaitWithTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout, QObject *context = nullptr,
                                               std::type_identity_t<std::function<void(T)>> late = {})
{
    struct State
    {
        std::optional<T> result;
        bool timedOut = false;
        std::function<void(T)> late;
    };
    auto latch = std::make_unique<Latch>();
    auto state = std::make_shared<State>();
    state->late = std::move(late);
    QPointer<Latch> l = latch.get();
    QCoro::connect(std::move(task), context ? context : latch.get(), [state, l](T value) {
        if (state->timedOut) {
            if (state->late)
                state->late(std::move(value));
            return;
        }
        state->result = std::move(value);
        if (l)
            Q_EMIT l->released();
    });
    if (!state->result.has_value())
        co_await qCoro(latch.get(), &Latch::released, timeout);
    if (!state->result.has_value())
        state->timedOut = true;
    co_return std::move(state->result);
}

// The primary store is shared with its calls so that a call still hanging when the store is
// destroyed keeps it alive until it ends.
QCoro::Task<SecretRead> primaryRead(std::shared_ptr<SecretStore> store, QString key) { co_return co_await store->read(std::move(key)); }
QCoro::Task<bool> primaryWrite(std::shared_ptr<SecretStore> store, QString key, QString value)
{
    co_return co_await store->write(std::move(key), std::move(value));
}
QCoro::Task<bool> primaryRemove(std::shared_ptr<SecretStore> store, QString key) { co_return co_await store->remove(std::move(key)); }

} // namespace

ResilientSecretStore::ResilientSecretStore(std::unique_ptr<SecretStore> primary, std::unique_ptr<SecretStore> fallback,
                                           QString fallbackDescription, std::chrono::milliseconds timeout)
    : primary_(std::move(primary)), fallback_(std::move(fallback)), fallbackDescription_(std::move(fallbackDescription)), timeout_(timeout)
{ }

ResilientSecretStore::~ResilientSecretStore() = default;

void ResilientSecretStore::switchToFallback(const char *why)
{
    if (fallbackOnly_)
        return;
    fallbackOnly_ = true;
    qCWarning(lcSession).noquote() << "The OS credential store" << why
                                   << "- session tokens are kept in a file only this user can read:" << fallbackDescription_;
}

void ResilientSecretStore::primaryDidNotAnswer()
{
    primarySilent_ = true;
    switchToFallback("did not answer in time");
}

QString ResilientSecretStore::removalMarker(const QString &key) { return key + QStringLiteral("#removal-pending"); }

QCoro::Task<> ResilientSecretStore::removeFromPrimary(QString key, bool evenIfSilent)
{
    // A removal the credential store does not confirm is remembered (in the file, for the next run
    // too) and made before anything is read from it again. Once it has left a call unanswered this
    // run, it is not asked (nor waited on) again: the next start asks it.
    QPointer<ResilientSecretStore> guard(this);
    std::optional<bool> ok;
    if (!primarySilent_ || evenIfSilent) {
        auto call = primaryRemove(primary_, key);
        ok = co_await awaitWithTimeout(std::move(call), timeout_, this, [this, key](bool late) {
            if (late && pendingRemovals_.contains(key))
                QCoro::connect(confirmRemoval(key), this, [] {});
        });
        if (!guard)
            co_return;
        if (!ok)
            primaryDidNotAnswer();
    }
    if (ok.value_or(false)) {
        co_await confirmRemoval(key);
        co_return;
    }
    // Refused at once (no credential store at all): nothing it holds was written by this build unless
    // an earlier write went unanswered.
    if (ok && !unansweredWrites_.contains(key)) {
        co_await confirmRemoval(key);
        co_return;
    }
    pendingRemovals_.insert(key);
    co_await fallback_->write(removalMarker(key), QStringLiteral("1"));
}

QCoro::Task<> ResilientSecretStore::confirmRemoval(QString key)
{
    pendingRemovals_.remove(key);
    unansweredWrites_.remove(key);
    co_await fallback_->remove(removalMarker(key));
}

QCoro::Task<SecretRead> ResilientSecretStore::read(QString key)
{
    QPointer<ResilientSecretStore> guard(this);
    // A sign-out the credential store never confirmed (this run or an earlier one): what it may still
    // hold is stale. Removed first; until then only the file answers.
    if (!pendingRemovals_.contains(key)) {
        const SecretRead marker = co_await fallback_->read(removalMarker(key));
        if (!guard)
            co_return SecretRead::unavailable();
        if (marker.outcome == SecretRead::Outcome::found)
            pendingRemovals_.insert(key);
    }
    if (pendingRemovals_.contains(key)) {
        co_await removeFromPrimary(key);
        if (!guard)
            co_return SecretRead::unavailable();
        co_return co_await fallback_->read(key);
    }
    if (!fallbackOnly_) {
        auto call = primaryRead(primary_, key);
        const std::optional<SecretRead> r = co_await awaitWithTimeout(std::move(call), timeout_);
        if (!guard)
            co_return SecretRead::unavailable();
        if (!r) {
            primaryDidNotAnswer();
        } else if (r->outcome == SecretRead::Outcome::found) {
            co_return *r;
        } else if (r->outcome == SecretRead::Outcome::notFound) {
            // A secret kept in the file by a run without a credential store moves into it now.
            const SecretRead old = co_await fallback_->read(key);
            if (!guard || old.outcome != SecretRead::Outcome::found)
                co_return SecretRead::notFound();
            auto move = primaryWrite(primary_, key, old.value);
            const std::optional<bool> moved = co_await awaitWithTimeout(std::move(move), timeout_, this, [this, key](bool landed) {
                if (landed && pendingRemovals_.contains(key))
                    QCoro::connect(removeFromPrimary(key, true), this, [] {});
            });
            if (!guard)
                co_return old;
            if (moved.value_or(false)) {
                co_await fallback_->remove(key);
            } else if (!moved) {
                unansweredWrites_.insert(key);
                primaryDidNotAnswer();
            }
            co_return old;
        } else {
            switchToFallback("is not available");
        }
    }
    co_return co_await fallback_->read(key);
}

QCoro::Task<bool> ResilientSecretStore::write(QString key, QString value)
{
    QPointer<ResilientSecretStore> guard(this);
    if (!fallbackOnly_) {
        auto call = primaryWrite(primary_, key, value);
        // A write that lands after the time-out must not outlive a sign-out made meanwhile.
        const std::optional<bool> ok = co_await awaitWithTimeout(std::move(call), timeout_, this, [this, key](bool landed) {
            if (landed && pendingRemovals_.contains(key))
                QCoro::connect(removeFromPrimary(key, true), this, [] {});
        });
        if (!guard)
            co_return false;
        if (ok && *ok) {
            // The new secret replaces whatever removal was pending for the key (this run's or an
            // earlier one's), and leaves no older copy behind in the file.
            pendingRemovals_.remove(key);
            co_await fallback_->remove(removalMarker(key));
            co_await fallback_->remove(key);
            co_return true;
        }
        if (!ok) {
            unansweredWrites_.insert(key);
            primaryDidNotAnswer();
        } else {
            switchToFallback("refused the write");
        }
    }
    // The secret goes to the file. A removal still pending for the key stays: the credential store
    // may hold the older secret, which must go before it is read again (or it would come back).
    co_return co_await fallback_->write(key, value);
}

QCoro::Task<bool> ResilientSecretStore::remove(QString key)
{
    QPointer<ResilientSecretStore> guard(this);
    // The file may hold a copy from an earlier run: it goes too.
    const bool fileRemoved = co_await fallback_->remove(key);
    if (!guard)
        co_return false;
    // The credential store too, even when it has not answered this run: it may hold a copy from an
    // earlier run or from a write that lands late. Nobody waits for it: the removal is marked pending
    // first (in the file, so that the next run finishes it if this one cannot, and nothing is read
    // from the credential store before it is done), then asked for; its confirmation clears the mark.
    pendingRemovals_.insert(key);
    const bool marked = co_await fallback_->write(removalMarker(key), QStringLiteral("1"));
    if (!guard)
        co_return false;
    QCoro::connect(removeFromPrimary(key), this, [] {});
    co_return fileRemoved &&marked;
}

} // namespace orvane

#include "secret_store.moc"
