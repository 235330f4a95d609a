#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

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
    QThreadPool::globalInstance()->start([promise, work] {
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

} // namespace orvane
