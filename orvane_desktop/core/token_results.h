#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <coroutine>

namespace orvane {

// Results of requests told apart by a token (a screen pushed, a dialog opened), each awaited by at
// most one coroutine. A result may arrive before anyone waits for it; it is kept until taken. The
// waiting coroutine is resumed from the event loop, never from inside `deliver`, so the code that
// reports a result does not run the waiter's continuation on its stack. Each wait is its own, so
// results arriving together are none of them lost.
class TokenResults
{
public:
    explicit TokenResults(QObject *context) : context_(context) { }
    TokenResults(const TokenResults &) = delete;
    TokenResults &operator=(const TokenResults &) = delete;

    struct Awaiter
    {
        TokenResults *owner;
        int token;
        bool await_ready() const { return owner->results_.contains(token); }
        void await_suspend(std::coroutine_handle<> waiting) { owner->waiting_.insert(token, waiting); }
        QVariant await_resume() { return owner->results_.take(token); }
    };
    Awaiter wait(int token) { return {this, token}; }

    void deliver(int token, const QVariant &result)
    {
        results_.insert(token, result);
        if (!waiting_.contains(token))
            return;
        QMetaObject::invokeMethod(
            context_,
            [this, token] {
                if (const auto waiting = waiting_.take(token))
                    waiting.resume();
            },
            Qt::QueuedConnection);
    }
    bool has(int token) const { return results_.contains(token); }

private:
    QObject *context_;
    QHash<int, QVariant> results_;
    QHash<int, std::coroutine_handle<>> waiting_;
};

} // namespace orvane
