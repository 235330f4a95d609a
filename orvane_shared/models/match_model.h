/*
 * Declares a match that owns its league and stream links by value, so copies and comparisons take
 * in the nested records too.
 */
#pragma once

#include "models/json_fields.h"
#include "models/league_model.h"
#include "models/link_model.h"

namespace orvane {

// One match or highlight of a day's list.
struct MatchModel
{
    // Independent of leagueName and leagueLogo, which come from members of their own; reading
    // fills neither from the other.
    std::optional<LeagueModel> league;
    std::optional<QString> leagueName;
    std::optional<QString> leagueLogo;
    std::optional<QString> homeTeam;
    std::optional<QString> awayTeam;
    std::optional<QString> homeLogo;
    std::optional<QString> awayLogo;
    std::optional<bool> liveNow;
    std::optional<bool> isHighlight;
    std::optional<QString> stadium;
    std::optional<QString> referee;
    std::optional<QString> h2h;
    std::optional<QString> teamForm;
    std::optional<QString> prediction;
    std::optional<QString> time;
    std::optional<QString> score;
    std::optional<qint64> totalLink;
    std::optional<QString> id;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> V;
    std::optional<QString> type;
    // Empty optional when the member was absent or null, an empty list when it was []; equality
    // tells the two apart, and the order of links counts.
    std::optional<QList<LinkModel>> streams;
    std::optional<QStringList> streamers;

    static MatchModel fromJson(const QJsonObject &json, const JsonPath *path = nullptr);
    QCborMap toJson() const;
    bool operator==(const MatchModel &) const = default;
};

} // namespace orvane
