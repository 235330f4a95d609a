#pragma once

// Splits a fuzzer's bytes into texts at NUL bytes: several inputs from one buffer.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace orvane::fuzz {

inline QList<QString> texts(const uint8_t *data, size_t size, qsizetype count)
{
    const QList<QByteArray> parts = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    QList<QString> out;
    for (qsizetype i = 0; i < count; ++i)
        out.append(i < parts.size() ? QString::fromUtf8(parts[i]) : QString());
    return out;
}

// A finding that is not a crash: a rule broke its own promise.
[[noreturn]] inline void broken() { __builtin_trap(); }

} // namespace orvane::fuzz
