/*
 * Reads date texts by trying one form after another until one parses, and maps month numbers to
 * English labels that do not follow the system language.
 */
#include "core/local_dates.h"

#include <QRegularExpression>

#include <array>

namespace orvane {

std::optional<QDateTime> parseLocalDateTime(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only a space between a date and a digit is replaced, so a bare date stays as it is.
    static const QRegularExpression spaced(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}) (\d))"));
    t.replace(spaced, QStringLiteral("\\1T\\2"));
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(t, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(t, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        // Where a clock change skips midnight, this gives the first moment that exists on that
        // day.
        parsed = date.startOfDay();
    }
    return parsed.toLocalTime();
}

QString monthAbbreviation(int month)
{
    static const std::array<const char *, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The range is checked before the index is formed; 0 or 13 gives an empty text.
    return month >= 1 && month <= 12 ? QString::fromLatin1(months[month - 1]) : QString();
}

} // namespace orvane
