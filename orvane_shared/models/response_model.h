#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

namespace orvane {

// The result of every service call. `data` is invalid when absent; otherwise it holds the server's
// JSON (a QJsonValue) or, after a service call has read it, the records (an AccountModel, a
// ConfigModel, a QList<MatchModel>, ...).
struct ResponseModel
{
    bool status = false;
    QString message;
    QVariant data;

    bool hasData() const { return data.isValid(); }

    // The data as T when it holds a T.
    template <typename T>
    std::optional<T> dataAs() const
    {
        if (data.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return data.value<T>();
    }
    // The data as the server sent it, when it has not been replaced by records.
    std::optional<QJsonValue> rawData() const { return dataAs<QJsonValue>(); }
};

// Raised by a service call when a server answered HTTP 401; the stored tokens are already removed.
class ApiSessionExpiredException : public std::exception
{
public:
    explicit ApiSessionExpiredException(QString message) : message_(std::move(message)), what_(message_.toStdString()) { }
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

} // namespace orvane
