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

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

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

FileSecretStore::FileSecretStore(QString path) : path_(std::move(path)) {}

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
template <typename T>
QCoro::Task<std::optional<T>> awaitWithTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout)
{
    auto latch = std::make_unique<Latch>();
    auto result = std::make_shared<std::optional<T>>();
    Latch *l = latch.get();
    QCoro::connect(std::move(task), l, [result, l](T value) {
        *result = std::move(value);
        Q_EMIT l->released();
    });
    if (!result->has_value())
        co_await qCoro(l, &Latch::released, timeout);
    co_return std::move(*result);
}

// The primary store is shared with its calls so that a call still hanging when the store is
// destroyed keeps it alive until it ends.
QCoro::Task<SecretRead> primaryRead(std::shared_ptr<SecretStore> store, QString key)
{
    co_return co_await store->read(std::move(key));
}
QCoro::Task<bool> primaryWrite(std::shared_ptr<SecretStore> store, QString key, QString value)
{
    co_return co_await store->write(std::move(key), std::move(value));
}
QCoro::Task<bool> primaryRemove(std::shared_ptr<SecretStore> store, QString key)
{
    co_return co_await store->remove(std::move(key));
}

} // namespace

ResilientSecretStore::ResilientSecretStore(std::unique_ptr<SecretStore> primary,
                                           std::unique_ptr<SecretStore> fallback,
                                           QString fallbackDescription, std::chrono::milliseconds timeout)
    : primary_(std::move(primary))
    , fallback_(std::move(fallback))
    , fallbackDescription_(std::move(fallbackDescription))
    , timeout_(timeout)
{
}

ResilientSecretStore::~ResilientSecretStore() = default;

void ResilientSecretStore::switchToFallback(const char *why)
{
    if (fallbackOnly_)
        return;
    fallbackOnly_ = true;
    qCWarning(lcSession).noquote() << "The OS credential store" << why
                                   << "- session tokens are kept in a file only this user can read:"
                                   << fallbackDescription_;
}

QCoro::Task<SecretRead> ResilientSecretStore::read(QString key)
{
    if (!fallbackOnly_) {
        QPointer<ResilientSecretStore> guard(this);
        auto call = primaryRead(primary_, key);
        const std::optional<SecretRead> r = co_await awaitWithTimeout(std::move(call), timeout_);
        if (!guard)
            co_return SecretRead::unavailable();
        if (!r) {
            switchToFallback("did not answer in time");
        } else if (r->outcome == SecretRead::Outcome::found) {
            co_return *r;
        } else if (r->outcome == SecretRead::Outcome::notFound) {
            // A secret kept in the file by a run without a credential store moves into it now.
            const SecretRead old = co_await fallback_->read(key);
            if (!guard || old.outcome != SecretRead::Outcome::found)
                co_return SecretRead::notFound();
            auto move = primaryWrite(primary_, key, old.value);
            const std::optional<bool> moved = co_await awaitWithTimeout(std::move(move), timeout_);
            if (guard && moved.value_or(false))
                co_await fallback_->remove(key);
            co_return old;
        } else {
            switchToFallback("is not available");
        }
    }
    co_return co_await fallback_->read(key);
}

QCoro::Task<bool> ResilientSecretStore::write(QString key, QString value)
{
    if (!fallbackOnly_) {
        QPointer<ResilientSecretStore> guard(this);
        auto call = primaryWrite(primary_, key, value);
        const std::optional<bool> ok = co_await awaitWithTimeout(std::move(call), timeout_);
        if (!guard)
            co_return false;
        if (ok && *ok) {
            // Leave no older copy behind in the file.
            co_await fallback_->remove(key);
            co_return true;
        }
        switchToFallback(ok ? "refused the write" : "did not answer in time");
    }
    co_return co_await fallback_->write(key, value);
}

QCoro::Task<bool> ResilientSecretStore::remove(QString key)
{
    bool removed = true;
    if (!fallbackOnly_) {
        QPointer<ResilientSecretStore> guard(this);
        auto call = primaryRemove(primary_, key);
        const std::optional<bool> ok = co_await awaitWithTimeout(std::move(call), timeout_);
        if (!guard)
            co_return false;
        if (!ok)
            switchToFallback("did not answer in time");
        removed = ok.value_or(false);
    }
    // The file may hold a copy from an earlier run: it goes too.
    const bool fileRemoved = co_await fallback_->remove(key);
    co_return fileRemoved && (removed || fallbackOnly_);
}

} // namespace orvane

#include "secret_store.moc"
