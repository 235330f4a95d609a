#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace orvane::reference {

// One fault of a schedule: from `atMs` after the schedule starts, for `forMs`.
struct ScheduledFault
{
    enum class Kind {
        status, // requests under `path` answered with `status`
        reset, // their connections reset halfway through the body
        stall, // their headers sent, then no byte for `stallMs`, then the rest
        slow, // their answers sent at `bytesPerSecond`
        frozenPlaylist, // the live playlists stop advancing
        gone, // `server` ("account" or "content") closes its port and drops its connections
    };
    int atMs = 0;
    int forMs = 0;
    Kind kind = Kind::status;
    QString path;
    int status = 503;
    int stallMs = 0;
    qint64 bytesPerSecond = 0;
    QString server = QStringLiteral("content");
};

// Reads a schedule: {"faults": [{"at": seconds, "for": seconds, "kind": …, …}, …]} or the list
// alone. Kinds and their members: "status" (path, status: 503 unless given), "reset" (path),
// "stall" (path, stall: seconds without a byte), "slow" (path, rate: bytes a second),
// "frozen-playlist", "gone" (server: "content" unless given). A path is a request path, or every path
// under it when it ends with "/". Nothing is returned, and `error` says why, when any entry is wrong.
std::optional<QList<ScheduledFault>> parseFaultSchedule(const QJsonValue &schedule, QString *error);
// A kind's name as a schedule writes it ("frozen-playlist").
QString faultKindName(ScheduledFault::Kind kind);

} // namespace orvane::reference
