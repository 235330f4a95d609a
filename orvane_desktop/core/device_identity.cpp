/*
 * Settles the id and model name that stand for this device. The platform's own id comes first; the
 * stored fallback is read or made only when that id is missing or blank.
 */
#include "core/device_identity.h"

namespace orvane {

QCoro::Task<QString> DeviceIdentity::persistedFallbackId(PreferencesStore *prefs, platform::SecureRandom *random)
{
    const std::optional<QString> stored = prefs->getString(fallbackIdKey);
    // An empty stored value counts as missing and is overwritten below.
    if (stored && !stored->isEmpty())
        co_return *stored;
    const QByteArray bytes = random->bytes(16);
    QString id;
    // The cast keeps bytes above 0x7f from turning negative, and the padding keeps two digits
    // each: 0x0a gives 0a.
    for (const char b : bytes)
        id += QStringLiteral("%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0'));
    prefs->setString(fallbackIdKey, id);
    co_return id;
}

QCoro::Task<DeviceIdentity> DeviceIdentity::load(PreferencesStore *prefs, platform::DeviceInfo *device, platform::SecureRandom *random)
{
    std::optional<QString> idCandidate;
    QString modelCandidate;
    if (const std::optional<platform::DeviceDetails> details = device->query()) {
        idCandidate = details->systemGuid;
        modelCandidate = !details->modelName.isEmpty() ? details->modelName : details->computerName;
    } else {
        modelCandidate = device->unknownModel();
    }
    DeviceIdentity identity;
    if (idCandidate && !idCandidate->trimmed().isEmpty())
        identity.id = idCandidate->trimmed();
    else
        identity.id = co_await persistedFallbackId(prefs, random);
    identity.model = modelCandidate.trimmed().isEmpty() ? QStringLiteral("Desktop device") : modelCandidate.trimmed();
    identity.platform = QStringLiteral("mac");
    co_return identity;
}

} // namespace orvane
