#include "core/score_shield.h"

namespace orvane {

ScoreShield::ScoreShield(PreferencesStore *prefs, QObject *parent) : QObject(parent), prefs_(prefs)
{
    hide_ = prefs_ && prefs_->getString(key) == QStringLiteral("true");
}

void ScoreShield::setHideScores(bool hide)
{
    if (hide == hide_)
        return;
    hide_ = hide;
    if (prefs_)
        prefs_->setString(key, hide ? QStringLiteral("true") : QStringLiteral("false"));
    Q_EMIT changed();
}

QString ScoreShield::matchKey(const MatchModel &match)
{
    if (match.id && !match.id->isEmpty())
        return QStringLiteral("id:") + *match.id;
    return QStringLiteral("teams:%1|%2|%3").arg(match.homeTeam.value_or(QString()), match.awayTeam.value_or(QString()), match.time.value_or(QString()));
}

void ScoreShield::reveal(const MatchModel &match)
{
    if (revealed_.contains(matchKey(match)))
        return;
    revealed_.insert(matchKey(match));
    Q_EMIT changed();
}

} // namespace orvane
