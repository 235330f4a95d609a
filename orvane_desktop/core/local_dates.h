#pragma once

// Service dates as the viewer sees them: ISO 8601 texts read into local time, and English month
// abbreviations for labels.

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

// An ISO 8601 date-time (or date: midnight) in local time; a text without a zone is local time, one
// with "Z" or an offset is that instant; "YYYY-MM-DD hh:mm" is read like "YYYY-MM-DDThh:mm". None when
// it does not parse.
std::optional<QDateTime> parseLocalDateTime(const QString &text);
// "Jan" … "Dec" for 1 … 12.
QString monthAbbreviation(int month);

} // namespace orvane
