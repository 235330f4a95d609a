#pragma once

#include "models/match_model.h"
#include "session/preferences_store.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace orvane {

// Kick-off reminders the viewer set on upcoming matches. They are kept in the preferences, so they
// survive a restart; ones whose kick-off has passed are dropped when the book opens. At kick-off,
// while the app runs, `due` hands the match over once and its reminder is gone. Nothing is sent to
// the service for this.
class KickoffReminders : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static inline const QString preferencesKey = QStringLiteral("kickoff_reminders");

    // `clock` is the time now (the system clock when empty).
    explicit KickoffReminders(PreferencesStore *prefs, Clock clock = {}, QObject *parent = nullptr);

    // Another clock from now on (tests); the timer follows it.
    void setClock(Clock clock)
    {
        clock_ = std::move(clock);
        arm();
    }

    bool has(const QString &matchId) const;
    // Sets a reminder; false for a match without an id or without a kick-off still to come.
    bool set(const MatchModel &match);
    void clear(const QString &matchId);
    QList<MatchModel> reminders() const { return reminders_; }
    // Hands over what is due by now. The book's own timer calls it at each kick-off; a test with its
    // own clock calls it after moving the clock.
    void checkDue();
    // The kick-off of a match, when it has one.
    static std::optional<QDateTime> kickoff(const MatchModel &match);

Q_SIGNALS:
    void changed();
    void due(const orvane::MatchModel &match);

private:
    QDateTime now() const;
    void load();
    void save();
    void arm();

    PreferencesStore *prefs_;
    Clock clock_;
    QList<MatchModel> reminders_;
    QTimer timer_;
};

} // namespace orvane
