/*
 * Reads account and device records from JSON objects and writes them as CBOR maps under the same
 * keys. Reading goes through JsonFields, which leaves a member without a value when its key is
 * missing or null and throws RecordFormatError when the type is wrong. A caller so gets a complete
 * record or an exception.
 */
#include "models/account_model.h"

namespace orvane {

using L = QLatin1StringView;

Devices Devices::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    Devices d;
    d.platform = f.text(L("platform"));
    d.deviceId = f.text(L("device_id"));
    d.deviceModel = f.text(L("device_model"));
    d.lastActive = f.text(L("last_active"));
    return d;
}

QCborMap Devices::toJson() const
{
    QCborMap out;
    putText(out, L("platform"), platform);
    putText(out, L("device_id"), deviceId);
    putText(out, L("device_model"), deviceModel);
    putText(out, L("last_active"), lastActive);
    return out;
}

AccountModel AccountModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    AccountModel a;
    a.id = f.text(L("_id"));
    a.name = f.text(L("name"));
    a.email = f.text(L("email"));
    a.deviceLimit = f.integer(L("device_limit"));
    a.expiryDate = f.text(L("expiry_date"));
    a.isBanned = f.boolean(L("is_banned"));
    a.showAdult = f.boolean(L("show_adult"));
    a.devices = f.records<Devices>(L("devices"));
    // These two keys are camel case among snake case ones. A misspelt key raises no error; the
    // member just stays without a value.
    a.createdAt = f.text(L("createdAt"));
    a.updatedAt = f.text(L("updatedAt"));
    a.isPremium = f.boolean(L("is_premium"));
    return a;
}

QCborMap AccountModel::toJson() const
{
    QCborMap out;
    putText(out, L("_id"), id);
    putText(out, L("name"), name);
    putText(out, L("email"), email);
    putInteger(out, L("device_limit"), deviceLimit);
    putText(out, L("expiry_date"), expiryDate);
    putBool(out, L("is_banned"), isBanned);
    putBool(out, L("show_adult"), showAdult);
    // An account without a device list gets no such key at all, while an empty list is still
    // written.
    if (devices)
        out.insert(QStringLiteral("devices"), recordsToCbor(*devices));
    putText(out, L("createdAt"), createdAt);
    putText(out, L("updatedAt"), updatedAt);
    putBool(out, L("is_premium"), isPremium);
    return out;
}

} // namespace orvane
