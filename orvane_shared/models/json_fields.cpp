/*
 * Reads typed members out of a JSON object and turns CBOR values into JSON text. The readers share
 * one rule: a missing or null member gives no value, the right type gives the value, and another
 * type throws a RecordFormatError that names the place. That place is a chain of JsonPath steps
 * linked to their parents. Writing is separate: toJsonBytes walks a value recursively and appends
 * to one buffer.
 */
#include "models/json_fields.h"

#include <QJsonDocument>
#include <QVariant>

#include <cmath>

namespace orvane {

RecordFormatError::RecordFormatError(const QString &message) : std::runtime_error(message.toStdString()) { }

QString JsonPath::toString() const { return jsonPathString(this); }

QString jsonPathString(const JsonPath *path)
{
    // The links lead from the innermost step outwards, so steps are prepended to come out root
    // first. A key devices, an index 2 and a key platform give devices[2].platform.
    QList<const JsonPath *> steps;
    for (const JsonPath *p = path; p; p = p->parent)
        steps.prepend(p);
    QString out;
    for (const JsonPath *step : steps) {
        // Index 0 is a real element, so only a negative index makes a step a key. A step with
        // neither adds nothing.
        if (step->index >= 0) {
            out += QLatin1Char('[') + QString::number(step->index) + QLatin1Char(']');
        } else if (!step->key.isEmpty()) {
            if (!out.isEmpty())
                out += QLatin1Char('.');
            out += step->key;
        }
    }
    return out.isEmpty() ? QStringLiteral("(top level)") : out;
}

QLatin1StringView jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QLatin1StringView("null");
    case QJsonValue::Bool:
        return QLatin1StringView("bool");
    case QJsonValue::Double:
        // QJsonValue has one type for all numbers; the variant tells a stored integer from a
        // double, so 3 is named integer and 3.5 number.
        return value.toVariant().typeId() == QMetaType::LongLong ? QLatin1StringView("integer") : QLatin1StringView("number");
    case QJsonValue::String:
        return QLatin1StringView("text");
    case QJsonValue::Array:
        return QLatin1StringView("array");
    case QJsonValue::Object:
        return QLatin1StringView("object");
    case QJsonValue::Undefined:
        break;
    }
    return QLatin1StringView("nothing");
}

void throwWrongType(const JsonPath *path, QLatin1StringView expected, const QJsonValue &got)
{
    // One arg() call fills all three places in a single pass; chained calls would also replace a
    // %2 that stood in a key. The path becomes text before the throw, because its steps include
    // locals of the callers, which are gone once the stack unwinds.
    throw RecordFormatError(QStringLiteral("Wrong JSON type at \"%1\": expected %2, got %3")
                                .arg(jsonPathString(path), QString(expected), QString(jsonTypeName(got))));
}

namespace {

bool isAbsent(QJsonValue::Type t) { return t == QJsonValue::Undefined || t == QJsonValue::Null; }

// JSON integers: a number that Qt's parser kept as an integer (no fraction, fits 64 bits). A number
// such as 3.5 or 1e30 is a JSON number of another kind and fails an integer member.
std::optional<qint64> asInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const QVariant var = v.toVariant();
    if (var.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return var.toLongLong();
}

} // namespace

// Members are read through the object's value references rather than QJsonValue copies: a record
// reads dozens of members, and each copy would take and drop a reference to the parsed document.
bool JsonFields::has(QLatin1StringView key) const
{
    const auto it = object_.constFind(key);
    return it != object_.constEnd() && !isAbsent(it->type());
}

std::optional<QString> JsonFields::text(QLatin1StringView key) const
{
    const auto it = object_.constFind(key);
    if (it == object_.constEnd())
        return std::nullopt;
    const QJsonValueConstRef v = *it;
    const QJsonValue::Type t = v.type();
    if (t == QJsonValue::String)
        return v.toString();
    if (isAbsent(t))
        return std::nullopt;
    const JsonPath here = child(key);
    // Throws and does not return, so the function needs no value after it.
    throwWrongType(&here, QLatin1StringView("text"), v);
}

std::optional<bool> JsonFields::boolean(QLatin1StringView key) const
{
    const auto it = object_.constFind(key);
    if (it == object_.constEnd())
        return std::nullopt;
    const QJsonValueConstRef v = *it;
    const QJsonValue::Type t = v.type();
    if (t == QJsonValue::Bool)
        return v.toBool();
    if (isAbsent(t))
        return std::nullopt;
    const JsonPath here = child(key);
    throwWrongType(&here, QLatin1StringView("bool"), v);
}

std::optional<qint64> JsonFields::integer(QLatin1StringView key) const
{
    const auto it = object_.constFind(key);
    if (it == object_.constEnd())
        return std::nullopt;
    const QJsonValue v = *it; // numbers hold no reference to the document
    if (isAbsent(v.type()))
        return std::nullopt;
    const std::optional<qint64> i = asInteger(v);
    // Also reached for a text such as "12": numbers in quotes are not converted.
    if (!i) {
        const JsonPath here = child(key);
        throwWrongType(&here, QLatin1StringView("integer"), v);
    }
    return i;
}

std::optional<QStringList> JsonFields::textList(QLatin1StringView key) const
{
    const auto it = object_.constFind(key);
    if (it == object_.constEnd() || isAbsent(it->type()))
        return std::nullopt;
    const JsonPath here = child(key);
    if (it->type() != QJsonValue::Array)
        throwWrongType(&here, QLatin1StringView("array"), *it);
    const QJsonArray array = it->toArray();
    QStringList out;
    out.reserve(array.size());
    qsizetype i = 0;
    for (const QJsonValueConstRef element : array) {
        // Unlike a null member, a null element is an error: ["a", null] under allow_zone fails at
        // allow_zone[1], expected text, got null.
        if (element.type() != QJsonValue::String) {
            const JsonPath at = here.element(i);
            throwWrongType(&at, QLatin1StringView("text"), element);
        }
        out.append(element.toString());
        ++i;
    }
    return out;
}

namespace {

void appendEscaped(QByteArray &out, const QString &s)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        // char may be signed, and then the bytes of non-ASCII letters are negative and would pass
        // the test for less than 0x20 below. As unsigned, the byte 0xC3 is 195 and is copied
        // unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (u < 0x20) {
                out.append("\\u00");
                out.append(hex[u >> 4]);
                out.append(hex[u & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

// Appends one value and calls itself for what maps and arrays hold, so deeper nesting takes more
// stack. No spaces or line breaks are added between the parts.
void appendValue(QByteArray &out, const QCborValue &v)
{
    switch (v.type()) {
    case QCborValue::Map: {
        out.append('{');
        bool first = true;
        const QCborMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            // JSON keys must be texts, while CBOR allows other values: an integer key 5 is written
            // as "5".
            appendEscaped(out, it.key().isString() ? it.key().toString() : it.key().toDiagnosticNotation());
            out.append(':');
            appendValue(out, it.value());
        }
        out.append('}');
        return;
    }
    case QCborValue::Array: {
        out.append('[');
        bool first = true;
        for (const QCborValue &element : v.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            appendValue(out, element);
        }
        out.append(']');
        return;
    }
    case QCborValue::String:
        appendEscaped(out, v.toString());
        return;
    case QCborValue::Integer:
        // Written from the 64-bit integer and not by way of a double, so 9007199254740993 keeps
        // its last digit.
        out.append(QByteArray::number(v.toInteger()));
        return;
    case QCborValue::Double: {
        const double d = v.toDouble();
        // JSON has no notation for infinity or NaN, so they become null. Finite numbers get the
        // fewest digits that read back to the same double: 0.1 stays 0.1, and 2.0 becomes 2.
        if (std::isfinite(d))
            out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        else
            out.append("null");
        return;
    }
    case QCborValue::True:
        out.append("true");
        return;
    case QCborValue::False:
        out.append("false");
        return;
    case QCborValue::Null:
    case QCborValue::Undefined:
        out.append("null");
        return;
    default: {
        // Byte arrays, tags and other CBOR-only values: use Qt's own JSON mapping for them.
        const QJsonValue j = v.toJsonValue();
        // QJsonDocument holds an array or an object at its top, so the value is wrapped in an
        // array of one and the brackets are cut off again. Compact output has no trailing newline,
        // so the last character is the bracket.
        QJsonArray wrap{j};
        QByteArray text = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
        out.append(text.mid(1, text.size() - 2));
        return;
    }
    }
}

} // namespace

QByteArray toJsonBytes(const QCborValue &value)
{
    QByteArray out;
    out.reserve(256);
    appendValue(out, value);
    return out;
}

} // namespace orvane
