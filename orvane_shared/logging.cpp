/*
 * Defines two logging categories that report warnings and worse by default.
 */
#include "logging.h"

namespace orvane {
Q_LOGGING_CATEGORY(lcApi, "orvane.api", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "orvane.session", QtWarningMsg)
} // namespace orvane
