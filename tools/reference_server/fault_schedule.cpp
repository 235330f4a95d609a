/*
 * Turns the JSON description of a fault schedule into a list of ScheduledFault values, or into one
 * error message. Parsing is all or nothing: the first wrong entry ends it, and the entries already
 * read are discarded. Times arrive in seconds and leave as whole milliseconds through one shared
 * range check. A single table of kind names serves both directions, so parsing and naming can't
 * drift apart.
 */
#include "fault_schedule.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace orvane::reference {

namespace {

// Seconds as milliseconds: a finite number from 0 to a day; nothing otherwise.
std::optional<int> milliseconds(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 86400)
        return std::nullopt;
    // The one-day cap keeps the result within int: 86400 s becomes 86,400,000. Rounding can yield
    // 0 for a tiny positive input (0.0004 s gives 0), so callers that need a positive time test
    // the converted value.
    return int(std::lround(seconds * 1000));
}

} // namespace

namespace {
// A kind missing from this table can't be scheduled, and faultKindName returns an empty string for
// it.
const QList<std::pair<QString, ScheduledFault::Kind>> &kinds()
{
    static const QList<std::pair<QString, ScheduledFault::Kind>> names{
        {QStringLiteral("status"), ScheduledFault::Kind::status},
        {QStringLiteral("reset"), ScheduledFault::Kind::reset},
        {QStringLiteral("stall"), ScheduledFault::Kind::stall},
        {QStringLiteral("slow"), ScheduledFault::Kind::slow},
        {QStringLiteral("frozen-playlist"), ScheduledFault::Kind::frozenPlaylist},
        {QStringLiteral("gone"), ScheduledFault::Kind::gone},
    };
    return names;
}
} // namespace

QString faultKindName(ScheduledFault::Kind kind)
{
    for (const auto &[name, k] : kinds())
        if (k == kind)
            return name;
    return {};
}

// `error` must not be null; it is written only on failure. An empty list is a valid schedule and
// gives an empty result, not nullopt.
std::optional<QList<ScheduledFault>> parseFaultSchedule(const QJsonValue &schedule, QString *error)
{
    // An object without "faults" yields an undefined value here, which the array check then
    // refuses.
    const QJsonValue list = schedule.isObject() ? schedule.toObject().value(QStringLiteral("faults")) : schedule;
    if (!list.isArray()) {
        *error = QStringLiteral("a schedule is {\"faults\": [...]} or a list of faults");
        return std::nullopt;
    }
    QList<ScheduledFault> faults;
    const QJsonArray entries = list.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Messages count entries from 1, so a mistake in the first one reads "fault 1: ...".
        const auto wrong = [&](const QString &why) {
            *error = QStringLiteral("fault %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        if (!entries[i].isObject())
            return wrong(QStringLiteral("not an object"));
        const QJsonObject e = entries[i].toObject();
        ScheduledFault f;
        const auto at = milliseconds(e.value(QStringLiteral("at")));
        const auto span = milliseconds(e.value(QStringLiteral("for")));
        // A missing or non-numeric member also ends up here, since milliseconds() gives nothing
        // for it.
        if (!at || !span || *span == 0)
            return wrong(QStringLiteral("\"at\" and \"for\" are seconds (0 to a day; \"for\" above 0)"));
        f.atMs = *at;
        f.forMs = *span;
        const QString kind = e.value(QStringLiteral("kind")).toString();
        const auto known = std::find_if(kinds().cbegin(), kinds().cend(), [&kind](const auto &k) { return k.first == kind; });
        if (known == kinds().cend())
            return wrong(QStringLiteral("unknown kind \"%1\"").arg(kind));
        f.kind = known->second;
        // Only these kinds read "path"; for the others a given path is ignored and `path` stays
        // empty.
        const bool onPath = f.kind == ScheduledFault::Kind::status || f.kind == ScheduledFault::Kind::reset
            || f.kind == ScheduledFault::Kind::stall || f.kind == ScheduledFault::Kind::slow;
        if (onPath) {
            f.path = e.value(QStringLiteral("path")).toString();
            if (!f.path.startsWith(QLatin1Char('/')))
                return wrong(QStringLiteral("\"path\" must be a path starting with /"));
        }
        switch (f.kind) {
        case ScheduledFault::Kind::status:
            if (e.contains(QStringLiteral("status"))) {
                // Text or a fractional number such as 404.5 falls back to 0, so the range check
                // refuses it too.
                const int status = e.value(QStringLiteral("status")).toInt(0);
                // An error answer, with its text body: 1xx, 204 and 304 carry none, and a 2xx or 3xx
                // would be no fault.
                if (status < 400 || status > 599)
                    return wrong(QStringLiteral("\"status\" must be an HTTP error status (400 to 599)"));
                f.status = status;
            }
            break;
        case ScheduledFault::Kind::stall: {
            const auto stall = milliseconds(e.value(QStringLiteral("stall")));
            if (!stall || *stall == 0 || *stall > 600000)
                return wrong(QStringLiteral("\"stall\" is the seconds without a byte (above 0, at most 600)"));
            f.stallMs = *stall;
            break;
        }
        case ScheduledFault::Kind::slow: {
            const double rate = e.value(QStringLiteral("rate")).toDouble(0);
            if (!std::isfinite(rate) || rate < 1 || rate > 1e10)
                return wrong(QStringLiteral("\"rate\" is bytes a second (1 or more)"));
            // The fraction is dropped: 1.9 becomes 1. The minimum of 1 checked above keeps the
            // result from becoming 0.
            f.bytesPerSecond = qint64(rate);
            break;
        }
        case ScheduledFault::Kind::gone:
            if (e.contains(QStringLiteral("server"))) {
                f.server = e.value(QStringLiteral("server")).toString();
                if (f.server != QLatin1StringView("content") && f.server != QLatin1StringView("account"))
                    return wrong(QStringLiteral("\"server\" is \"content\" or \"account\""));
            }
            break;
        case ScheduledFault::Kind::reset:
        case ScheduledFault::Kind::frozenPlaylist:
            break;
        }
        faults.append(f);
    }
    return faults;
}

} // namespace orvane::reference
