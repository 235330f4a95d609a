/*
 * Derives a match's display texts and its live state from optional fields, reading the match
 * afresh at each call. The label and the live rule both take their time from kickoff, so they
 * agree on which times count as absent.
 */
#include "core/match_texts.h"

#include "core/local_dates.h"
#include "models/service_text.h"

namespace orvane::match_texts {

QString leagueTitle(const MatchModel &match, const QString &fallback)
{
    if (isPresentText(match.leagueName))
        return *match.leagueName;
    if (match.league && isPresentText(match.league->name))
        return *match.league->name;
    return fallback;
}

QString homeName(const MatchModel &match) { return textOr(match.homeTeam, QStringLiteral("Home")); }

QString awayName(const MatchModel &match) { return textOr(match.awayTeam, QStringLiteral("Away")); }

// A missing time becomes an empty text, which parseLocalDateTime answers with none.
std::optional<QDateTime> kickoff(const MatchModel &match) { return parseLocalDateTime(match.time.value_or(QString())); }

QString formatTimeLabel(const QDateTime &local)
{
    const int hour = local.time().hour();
    // Hours 0 and 12 both leave 0 and show as 12, while 19 shows as 7; AM or PM comes from the
    // 24-hour value.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2 · %3:%4 %5")
        .arg(local.date().day())
        .arg(monthAbbreviation(local.date().month()))
        .arg(hour12)
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString timeLabel(const MatchModel &match)
{
    const auto time = kickoff(match);
    return time ? formatTimeLabel(*time) : QString();
}

bool isLive(const MatchModel &match, const QDateTime &now)
{
    if (match.liveNow.value_or(false))
        return true;
    // Tested after liveNow, which therefore wins over a highlight, and before the clock, since a
    // highlight's kick-off has usually passed.
    if (match.isHighlight.value_or(false))
        return false;
    const auto time = kickoff(match);
    return time && now > *time;
}

} // namespace orvane::match_texts
