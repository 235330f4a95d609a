/*
 * Converts a league between a server's JSON object and its record. Reading goes through
 * JsonFields, where an absent or null member leaves its field empty and a wrong type throws;
 * writing turns an empty field into an explicit null, in the order of the putText calls.
 */
#include "models/league_model.h"

#include "models/hash_support.h"

namespace orvane {

using L = QLatin1StringView;

LeagueModel LeagueModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    LeagueModel l;
    l.id = f.text(L("_id"));
    l.logo = f.text(L("logo"));
    l.name = f.text(L("name"));
    l.subName = f.text(L("sub_name"));
    l.createdAt = f.text(L("createdAt"));
    l.updatedAt = f.text(L("updatedAt"));
    return l;
}

QCborMap LeagueModel::toJson() const
{
    QCborMap out;
    putText(out, L("_id"), id);
    putText(out, L("logo"), logo);
    putText(out, L("name"), name);
    putText(out, L("sub_name"), subName);
    putText(out, L("createdAt"), createdAt);
    putText(out, L("updatedAt"), updatedAt);
    return out;
}

size_t qHash(const LeagueModel &l, size_t seed) { return qHashOptionals(seed, l.id, l.logo, l.name, l.subName, l.createdAt, l.updatedAt); }

} // namespace orvane
