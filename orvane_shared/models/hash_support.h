#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace orvane {

// Hash of an optional text: an absent value hashes differently from an empty one.
inline size_t qHashOptional(const std::optional<QString> &v, size_t seed) { return v ? ::qHash(*v, seed) : ::qHash(0x9e3779b9u, seed); }
inline size_t qHashOptional(const std::optional<bool> &v, size_t seed) { return v ? ::qHash(*v ? 2 : 1, seed) : ::qHash(0, seed); }
inline size_t qHashOptional(const std::optional<qint64> &v, size_t seed) { return v ? ::qHash(*v, seed) : ::qHash(0x85ebca6bu, seed); }

template <typename... T>
size_t qHashOptionals(size_t seed, const T &...values)
{
    QtPrivate::QHashCombine combine;
    ((seed = combine(seed, qHashOptional(values, 0))), ...);
    return seed;
}

} // namespace orvane
