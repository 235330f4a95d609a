#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace orvane::test {

// Runs a task to its end in a nested event loop and returns its result, rethrowing what it threw
// (QCoro::waitFor alone would never return from a task that throws).
template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = [](QCoro::Task<T> t, std::optional<T> *v, std::exception_ptr *e) -> QCoro::Task<> {
        try {
            *v = co_await t;
        } catch (...) {
            *e = std::current_exception();
        }
    };
    QCoro::waitFor(runner(std::move(task), &value, &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void await(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto runner = [](QCoro::Task<> t, std::exception_ptr *e) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            *e = std::current_exception();
        }
    };
    QCoro::waitFor(runner(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

} // namespace orvane::test
