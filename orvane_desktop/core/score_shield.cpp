#include "core/score_shield.h"

#include <algorithm>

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
    if (match.id && !match.id->trimmed().isEmpty())
        return QStringLiteral("id:") + *match.id;
    // Without an id, by what tells it from other matches; nothing of it known, no key at all (its
    // score is then never revealed by another's).
    const QStringList parts{match.leagueName.value_or(QString()).trimmed(), match.homeTeam.value_or(QString()).trimmed(),
                            match.awayTeam.value_or(QString()).trimmed(),   match.time.value_or(QString()).trimmed(),
                            match.stadium.value_or(QString()).trimmed(),    match.createdAt.value_or(QString()).trimmed()};
    if (std::all_of(parts.cbegin(), parts.cend(), [](const QString &p) { return p.isEmpty(); }))
        return {};
    return QStringLiteral("match:") + parts.join(QLatin1Char('|'));
}

void ScoreShield::reveal(const MatchModel &match)
{
    const QString key = matchKey(match);
    if (key.isEmpty() || revealed_.contains(key))
        return;
    revealed_.insert(key);
    Q_EMIT changed();
}

} // namespace orvane
