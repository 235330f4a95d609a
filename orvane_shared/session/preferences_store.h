#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

// The persistent key-value store for texts (the platform's preferences).
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// Preferences in the platform's native settings store (QSettings), written through at once.
class SettingsPreferencesStore final : public PreferencesStore
{
public:
    SettingsPreferencesStore(); // the application's own settings
    explicit SettingsPreferencesStore(std::unique_ptr<QSettings> settings);

    std::optional<QString> getString(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace orvane
