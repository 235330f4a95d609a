#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace orvane {

// Raised when a present JSON member has the wrong type. The message names the key path
// ("live_tabs[2].enabled") so that a broken server answer can be traced to its member.
class RecordFormatError : public std::runtime_error
{
public:
    explicit RecordFormatError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// One step of the path from the top of a JSON document to the value being read. Steps live on the
// readers' stacks and are joined into text only when a read fails, so a good read pays nothing for them.
struct JsonPath
{
    const JsonPath *parent = nullptr;
    QLatin1StringView key;
    qsizetype index = -1;

    JsonPath child(QLatin1StringView k) const { return JsonPath{this, k, -1}; }
    JsonPath element(qsizetype i) const { return JsonPath{this, {}, i}; }
    static JsonPath root(QLatin1StringView name) { return JsonPath{nullptr, name, -1}; }
    QString toString() const;
};

QString jsonPathString(const JsonPath *path);
QLatin1StringView jsonTypeName(const QJsonValue &value);
[[noreturn]] void throwWrongType(const JsonPath *path, QLatin1StringView expected, const QJsonValue &got);

// Typed readers over one JSON object. Every member may be absent or null (both read as absent);
// a present member of another type throws RecordFormatError naming its path.
class JsonFields
{
public:
    JsonFields(const QJsonObject &object, const JsonPath *path) : object_(object), path_(path) { }

    std::optional<QString> text(QLatin1StringView key) const;
    std::optional<bool> boolean(QLatin1StringView key) const;
    std::optional<qint64> integer(QLatin1StringView key) const;
    std::optional<QStringList> textList(QLatin1StringView key) const;
    // Reads and type-tests a member that nothing uses afterwards.
    void testText(QLatin1StringView key) const { (void)text(key); }
    void testInteger(QLatin1StringView key) const { (void)integer(key); }
    bool has(QLatin1StringView key) const;

    template <typename T>
    std::optional<T> record(QLatin1StringView key) const
    {
        const auto it = object_.constFind(key);
        if (it == object_.constEnd() || it->type() == QJsonValue::Undefined || it->type() == QJsonValue::Null)
            return std::nullopt;
        const JsonPath here = child(key);
        if (it->type() != QJsonValue::Object)
            throwWrongType(&here, QLatin1StringView("object"), *it);
        return T::fromJson(it->toObject(), &here);
    }

    template <typename T>
    std::optional<QList<T>> records(QLatin1StringView key) const
    {
        const auto it = object_.constFind(key);
        if (it == object_.constEnd() || it->type() == QJsonValue::Undefined || it->type() == QJsonValue::Null)
            return std::nullopt;
        const JsonPath here = child(key);
        if (it->type() != QJsonValue::Array)
            throwWrongType(&here, QLatin1StringView("array"), *it);
        return readRecordList<T>(it->toArray(), &here);
    }

    const JsonPath *path() const { return path_; }

private:
    JsonPath child(QLatin1StringView key) const { return JsonPath{path_, key, -1}; }

    const QJsonObject &object_;
    const JsonPath *path_;
};

// Reads every element of `array` as a T; each element must be a JSON object.
template <typename T>
QList<T> readRecordList(const QJsonArray &array, const JsonPath *path)
{
    QList<T> out;
    out.reserve(array.size());
    qsizetype i = 0;
    for (const QJsonValueConstRef element : array) {
        const JsonPath here{path, {}, i++};
        if (element.type() != QJsonValue::Object)
            throwWrongType(&here, QLatin1StringView("object"), element);
        out.append(T::fromJson(element.toObject(), &here));
    }
    return out;
}

// Writers. QJsonObject keeps its keys sorted, so records write into QCborMap, which keeps the order
// in which members are inserted, and toJsonBytes turns that into compact JSON text in the same order.
QByteArray toJsonBytes(const QCborValue &value);
inline QByteArray toJsonBytes(const QCborMap &map) { return toJsonBytes(QCborValue(map)); }

inline void putText(QCborMap &out, QLatin1StringView key, const std::optional<QString> &v)
{
    out.insert(QString(key), v ? QCborValue(*v) : QCborValue(QCborValue::Null));
}
inline void putBool(QCborMap &out, QLatin1StringView key, const std::optional<bool> &v)
{
    out.insert(QString(key), v ? QCborValue(*v) : QCborValue(QCborValue::Null));
}
inline void putInteger(QCborMap &out, QLatin1StringView key, const std::optional<qint64> &v)
{
    out.insert(QString(key), v ? QCborValue(*v) : QCborValue(QCborValue::Null));
}
inline void putTextList(QCborMap &out, QLatin1StringView key, const std::optional<QStringList> &v)
{
    if (!v) {
        out.insert(QString(key), QCborValue(QCborValue::Null));
        return;
    }
    QCborArray a;
    for (const QString &s : *v)
        a.append(s);
    out.insert(QString(key), a);
}
template <typename T>
QCborArray recordsToCbor(const QList<T> &list)
{
    QCborArray a;
    for (const T &item : list)
        a.append(item.toJson());
    return a;
}

} // namespace orvane
