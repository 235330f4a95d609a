#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPromise>
#include <QThreadPool>
#include <QVariant>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace orvane {

// Runs `work` on Qt's global thread pool; the awaiting coroutine resumes on its own thread with the
// result. For decoding and reading large service answers away from the GUI thread: `work` must own
// what it reads (copies of implicitly shared values are fine) and touch no QObject.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> offThread(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // `work` moves to the pool thread, so what it owns is also let go of there.
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        // What `work` throws (a record that does not read) is thrown at the awaiting coroutine.
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

// Reads a list answer's data into records on the thread pool with `reader`, and frees the decoded
// answer there as well: thousands of records take milliseconds to free. Pass the last reference to
// `data` (moved), or the answer is freed wherever the other one goes.
template <typename Reader>
QCoro::Task<std::invoke_result_t<Reader, const QJsonValue &>> readOffThread(QJsonValue data, Reader reader)
{
    co_return co_await offThread([data = std::move(data), reader]() mutable {
        auto records = reader(std::as_const(data));
        data = QJsonValue();
        return records;
    });
}

// Lets go of `value` on the thread pool: a list of thousands of records takes milliseconds to free,
// which the GUI thread need not spend. Freed there if this was the last reference.
template <typename T>
void releaseOffThread(T value)
{
    QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { T gone = std::move(value); });
}

// Answers at least this large are decoded off the GUI thread; smaller ones take less time to decode
// than the hop to another thread and back.
constexpr qsizetype offThreadBytes = 64 * 1024;
// Lists with at least this many records are read into records off the GUI thread.
constexpr qsizetype offThreadRecords = 200;

// Whether a list answer's data (the list itself, or an object holding it) is that long.
inline bool isLongList(const QJsonValue &data)
{
    if (data.isArray())
        return data.toArray().size() >= offThreadRecords;
    const QJsonObject object = data.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (it.value().isArray() && it.value().toArray().size() >= offThreadRecords)
            return true;
    return false;
}

// A list answer's data read into records by `reader` (a QList of them, in a QVariant): on the thread
// pool when the list is long (see readOffThread), here otherwise.
template <typename Reader>
QCoro::Task<QVariant> readListData(QJsonValue data, Reader reader)
{
    if (isLongList(data))
        co_return QVariant::fromValue(co_await readOffThread(std::move(data), reader));
    co_return QVariant::fromValue(reader(data));
}

} // namespace orvane
