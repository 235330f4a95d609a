/*
 * Keeps texts in QSettings and syncs after each change, so that it is written without waiting for
 * the event loop.
 */
#include "session/preferences_store.h"

namespace orvane {

SettingsPreferencesStore::SettingsPreferencesStore() : settings_(std::make_unique<QSettings>()) { }

// Takes ownership; the pointer must not be null, since each method dereferences it.
SettingsPreferencesStore::SettingsPreferencesStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) { }

std::optional<QString> SettingsPreferencesStore::getString(const QString &key) const
{
    const QVariant v = settings_->value(key);
    // A missing key gives an invalid QVariant.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

void SettingsPreferencesStore::setString(const QString &key, const QString &value)
{
    settings_->setValue(key, value);
    settings_->sync();
}

void SettingsPreferencesStore::remove(const QString &key)
{
    settings_->remove(key);
    settings_->sync();
}

} // namespace orvane
