/*
 * Declares a league record of optional texts that is read from JSON, written as an ordered map,
 * and compared and hashed by value over the same six fields.
 */
#pragma once

#include "models/json_fields.h"

namespace orvane {

struct LeagueModel
{
    std::optional<QString> id;
    std::optional<QString> logo;
    std::optional<QString> name;
    std::optional<QString> subName;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static LeagueModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const LeagueModel &) const = default;
};
size_t qHash(const LeagueModel &league, size_t seed = 0);

} // namespace orvane
