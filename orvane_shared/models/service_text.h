#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The service's texts count as absent when they hold only blanks: every fallback ("Home", "Channel",
// "Tab 2" …) is taken for an absent and a blank text alike. A present text is shown as stored.
inline bool isPresentText(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }

inline QString textOr(const std::optional<QString> &text, const QString &fallback) { return isPresentText(text) ? *text : fallback; }

} // namespace orvane
