/*
 * Holds an account and its devices as plain values whose members are optional, so what the server
 * left out stays distinct from an empty text, a zero or false. fromJson takes the record's place
 * in the answer for its error messages.
 */
#pragma once

#include "models/json_fields.h"

#include <QCborMap>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One device signed in to an account.
struct Devices
{
    std::optional<QString> platform;
    std::optional<QString> deviceId;
    std::optional<QString> deviceModel;
    std::optional<QString> lastActive;

    static Devices fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const Devices &) const = default;
};

// The account as the account server describes it.
struct AccountModel
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<qint64> deviceLimit;
    std::optional<QString> expiryDate;
    std::optional<bool> isBanned;
    std::optional<bool> showAdult;
    std::optional<QList<Devices>> devices;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<bool> isPremium;

    static AccountModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    // Compares the device lists in order; an absent list differs from an empty one.
    bool operator==(const AccountModel &) const = default;
};

} // namespace orvane
