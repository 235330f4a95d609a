#pragma once

#include <QLoggingCategory>

namespace orvane {
Q_DECLARE_LOGGING_CATEGORY(lcApi) // "orvane.api"
Q_DECLARE_LOGGING_CATEGORY(lcSession) // "orvane.session"
} // namespace orvane
