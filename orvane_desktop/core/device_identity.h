#pragma once

#include "platform/platform.h"

#include <QCoroTask>

namespace orvane {

// This device as the account server knows it: made once at start, never changed.
struct DeviceIdentity
{
    QString id; // never empty
    QString model; // never empty
    QString platform; // always "mac": the only desktop platform the service knows

    static inline const QString fallbackIdKey = QStringLiteral("orvane_desktop_device_id");

    static QCoro::Task<DeviceIdentity> load(PreferencesStore *prefs, platform::DeviceInfo *device, platform::SecureRandom *random);
    // The id kept in the preferences store, made once from 16 secure random bytes (32 hex digits).
    static QCoro::Task<QString> persistedFallbackId(PreferencesStore *prefs, platform::SecureRandom *random);
};

} // namespace orvane
