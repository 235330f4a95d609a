#pragma once

// A match as every screen names it: the league title, the team names, the kick-off time label and the
// live rule, shared by the home cards, the match screen, the kick-off notice and the media panel.

#include "models/match_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane::match_texts {

// `league_name`, else the embedded league's `name`, else the fallback (blank counts as absent).
QString leagueTitle(const MatchModel &match, const QString &fallback);
// The team names: "Home" and "Away" where the service gives none.
QString homeName(const MatchModel &match);
QString awayName(const MatchModel &match);
// The kick-off in local time; none when the service's time does not parse.
std::optional<QDateTime> kickoff(const MatchModel &match);
// "5 Mar · 7:05 PM".
QString formatTimeLabel(const QDateTime &local);
// The kick-off's label; empty when the time does not parse.
QString timeLabel(const MatchModel &match);
// Live when the service says so, never for a highlight, else once the kick-off has passed.
bool isLive(const MatchModel &match, const QDateTime &now);

} // namespace orvane::match_texts
