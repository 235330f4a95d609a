#pragma once

#include "session/preferences_store.h"
#include "session/secret_store.h"

#include <QCoroTimer>
#include <QHash>
#include <QStringList>
#include <QTimer>

namespace orvane::test {

class MemoryPreferencesStore final : public PreferencesStore
{
public:
    std::optional<QString> getString(const QString &key) const override
    {
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    void setString(const QString &key, const QString &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }

    QHash<QString, QString> values;
};

// A secret store in memory that logs each operation ("write ACCESS_TOKEN") and can play a store that
// is missing (every call fails) or hangs (no call answers for a long time).
class MemorySecretStore final : public SecretStore
{
public:
    enum class Mode { working, unavailable, hanging };
    explicit MemorySecretStore(Mode mode = Mode::working) : mode(mode) { }

    QCoro::Task<SecretRead> read(QString key) override
    {
        log << QStringLiteral("read ") + key;
        co_await stall();
        if (mode == Mode::unavailable)
            co_return SecretRead::unavailable();
        co_return values.contains(key) ? SecretRead::found(values.value(key)) : SecretRead::notFound();
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        log << QStringLiteral("write ") + key;
        co_await stall();
        if (mode == Mode::unavailable)
            co_return false;
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        log << QStringLiteral("remove ") + key;
        co_await stall();
        if (mode == Mode::unavailable)
            co_return false;
        values.remove(key);
        co_return true;
    }

    // Calls still waiting to answer; answering them at once (before the store goes, so no call is
    // left suspended for good).
    qsizetype pending() const { return stalls_.size(); }
    void answerNow()
    {
        for (QTimer *t : std::as_const(stalls_))
            t->start(0);
    }

    Mode mode;
    int hangMs = 3000; // how long a hanging store takes to answer
    QHash<QString, QString> values;
    QStringList log;

private:
    QCoro::Task<> stall()
    {
        // Every call yields to the event loop once, as a real store does; a hanging one for long.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(mode == Mode::hanging ? hangMs : 0);
        stalls_.append(&timer);
        co_await timer;
        stalls_.removeOne(&timer);
    }
    QList<QTimer *> stalls_;
};

// Hands every call to a store that outlives it (one credential store seen by two runs).
class ForwardingSecretStore final : public SecretStore
{
public:
    explicit ForwardingSecretStore(MemorySecretStore *target) : target_(target) { }
    QCoro::Task<SecretRead> read(QString key) override { co_return co_await target_->read(std::move(key)); }
    QCoro::Task<bool> write(QString key, QString value) override { co_return co_await target_->write(std::move(key), std::move(value)); }
    QCoro::Task<bool> remove(QString key) override { co_return co_await target_->remove(std::move(key)); }

private:
    MemorySecretStore *target_;
};

} // namespace orvane::test
