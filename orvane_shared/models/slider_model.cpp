/*
 * Reads and writes one slide, and checks some members that the record does not keep. A malformed
 * date or a wrong type throws RecordFormatError, so the slide fails as a whole.
 */
#include "models/slider_model.h"

#include <QRegularExpression>

namespace orvane {

using L = QLatin1StringView;

bool isIso8601DateTime(const QString &text)
{
    // Tests the form only, not calendar ranges. "2024-05-01T10:30+07:00" splits into 2024, 05, 01,
    // 10, 30 and the zone +07:00. The zone sits inside the time group, so "2024-05-01Z" does not
    // match.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                                                           "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                                                           "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    return pattern.match(text).hasMatch();
}

namespace {

void testDate(const JsonFields &f, QLatin1StringView key)
{
    const std::optional<QString> v = f.text(key);
    // Absent and null pass, but an empty text is present and throws.
    if (v && !isIso8601DateTime(*v)) {
        const JsonPath here = f.path() ? f.path()->child(key) : JsonPath::root(key);
        throw RecordFormatError(QStringLiteral("Invalid date-time at \"%1\": not an ISO 8601 date-time").arg(here.toString()));
    }
}

} // namespace

SliderModel SliderModel::fromJson(const QJsonObject &json, const JsonPath *path)
{
    const JsonFields f(json, path);
    SliderModel s;
    s.id = f.text(L("id"));
    // "_id" counts only when "id" is absent or null; an empty "id" text is kept. toJson writes
    // either one as "id".
    if (!s.id)
        s.id = f.text(L("_id"));
    s.cover = f.text(L("cover"));
    s.url = f.text(L("url"));
    s.title = f.text(L("title"));
    s.subtitle = f.text(L("subtitle"));
    s.badge = f.text(L("badge"));
    s.buttonText = f.text(L("button_text"));
    s.enabled = f.boolean(L("enabled"));
    s.sort = f.integer(L("sort"));
    testDate(f, L("createdAt"));
    testDate(f, L("updatedAt"));
    f.testInteger(L("__v"));
    return s;
}

QCborMap SliderModel::toJson() const
{
    QCborMap out;
    putText(out, L("id"), id);
    putText(out, L("cover"), cover);
    putText(out, L("url"), url);
    putText(out, L("title"), title);
    putText(out, L("subtitle"), subtitle);
    putText(out, L("badge"), badge);
    putText(out, L("button_text"), buttonText);
    putBool(out, L("enabled"), enabled);
    putInteger(out, L("sort"), sort);
    return out;
}

} // namespace orvane
