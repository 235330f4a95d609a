#pragma once

#include "models/match_model.h"
#include "session/preferences_store.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// Spoiler-free mode: with "Hide scores" on (a remembered setting, off at first), no score is shown
// before the viewer asks for it; a match's score asked for stays shown until the app is started
// again. The match cards and the match screen ask here; titles and notices never carry a score.
class ScoreShield : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the shared services")
    Q_PROPERTY(bool hideScores READ hideScores WRITE setHideScores NOTIFY changed)
public:
    static inline const QString key = QStringLiteral("hide_scores");

    explicit ScoreShield(PreferencesStore *prefs, QObject *parent = nullptr);

    bool hideScores() const { return hide_; }
    void setHideScores(bool hide);
    // The match's own key for the reveal: its id, else its league, teams, kick-off, stadium and when it
    // was listed; empty when none of these is known (such a match's score stays back).
    static QString matchKey(const MatchModel &match);
    // Whether the match has a score to show at all (an upcoming one has "VS").
    static bool hasScore(const MatchModel &match) { return !match.score.value_or(QString()).trimmed().isEmpty(); }
    // Whether the match's score is kept from view now.
    bool hides(const MatchModel &match) const
    {
        if (!hide_ || !hasScore(match))
            return false;
        const QString key = matchKey(match);
        return key.isEmpty() || !revealed_.contains(key);
    }
    // "Show score": this match's score from now until the app starts again.
    void reveal(const MatchModel &match);

Q_SIGNALS:
    // The setting changed, or a match's score was revealed.
    void changed();

private:
    PreferencesStore *prefs_;
    bool hide_ = false;
    QSet<QString> revealed_;
};

} // namespace orvane
