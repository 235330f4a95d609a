/*
 * Keeps a list of matches sorted by kick-off and hands each over when its time comes. One
 * single-shot timer serves the whole list: arm aims it at the first entry, and checkDue removes
 * what is due, arms it again and then emits due. Changes to the list are written back to the
 * preferences. Entries are admitted only with a readable kick-off, which the sorting and the timer
 * rely on when they dereference it.
 */
#include "features/match/kickoff_reminders.h"

#include "core/local_dates.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orvane {

KickoffReminders::KickoffReminders(PreferencesStore *prefs, Clock clock, QObject *parent)
    : QObject(parent), prefs_(prefs), clock_(std::move(clock))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &KickoffReminders::checkDue);
    load();
}

QDateTime KickoffReminders::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

std::optional<QDateTime> KickoffReminders::kickoff(const MatchModel &match) { return parseLocalDateTime(match.time.value_or(QString())); }

bool KickoffReminders::has(const QString &matchId) const
{
    return std::any_of(reminders_.cbegin(), reminders_.cend(), [&](const MatchModel &m) { return m.id == matchId; });
}

bool KickoffReminders::set(const MatchModel &match)
{
    const auto at = kickoff(match);
    if (!match.id || match.id->isEmpty() || !at || *at <= now())
        return false;
    // Setting the same match again replaces its entry, so a changed record or kick-off takes over
    // and ids stay unique.
    reminders_.removeIf([&](const MatchModel &m) { return m.id == match.id; });
    reminders_ << match;
    std::sort(reminders_.begin(), reminders_.end(), [](const MatchModel &a, const MatchModel &b) { return *kickoff(a) < *kickoff(b); });
    save();
    arm();
    Q_EMIT changed();
    return true;
}

void KickoffReminders::clear(const QString &matchId)
{
    const auto removed = reminders_.removeIf([&](const MatchModel &m) { return m.id == matchId; });
    if (removed == 0)
        return;
    save();
    arm();
    Q_EMIT changed();
}

void KickoffReminders::checkDue()
{
    const QDateTime at = now();
    QList<MatchModel> dueNow;
    reminders_.removeIf([&](const MatchModel &m) {
        if (*kickoff(m) > at)
            return false;
        dueNow << m;
        return true;
    });
    // The list is already shortened, saved and armed when due goes out. A receiver that sets or
    // clears a reminder therefore works on a settled list, while the loop runs over its own copy.
    if (!dueNow.isEmpty()) {
        save();
        Q_EMIT changed();
    }
    arm();
    for (const MatchModel &m : dueNow)
        Q_EMIT due(m);
}

void KickoffReminders::load()
{
    if (!prefs_)
        return;
    const QJsonArray stored = QJsonDocument::fromJson(prefs_->getString(preferencesKey).value_or(QString()).toUtf8()).array();
    const QDateTime at = now();
    bool dropped = false;
    for (const QJsonValue &v : stored) {
        const MatchModel m = MatchModel::fromJson(v.toObject());
        // Of several stored entries with one id, the first that is accepted stays.
        const auto when = kickoff(m);
        // Passed while the app was closed (or unreadable): gone.
        if (!m.id || !when || *when <= at || has(*m.id)) {
            dropped = true;
            continue;
        }
        reminders_ << m;
    }
    std::sort(reminders_.begin(), reminders_.end(), [](const MatchModel &a, const MatchModel &b) { return *kickoff(a) < *kickoff(b); });
    if (dropped)
        save();
    arm();
}

void KickoffReminders::save()
{
    if (!prefs_)
        return;
    QJsonArray list;
    for (const MatchModel &m : reminders_)
        list << m.toJson().toJsonObject();
    prefs_->setString(preferencesKey, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

void KickoffReminders::arm()
{
    timer_.stop();
    if (reminders_.isEmpty())
        return;
    // At most a minute at a time, so that a clock change or a sleeping machine is caught up soon.
    const qint64 wait = std::clamp<qint64>(now().msecsTo(*kickoff(reminders_.first())), 0, 60'000);
    // A kick-off 90 s away first waits 60 s; checkDue then finds nothing due and arms the
    // remaining 30 s. One already past waits 0 ms and is handled from the event loop.
    timer_.start(std::chrono::milliseconds(wait));
}

} // namespace orvane
