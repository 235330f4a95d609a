#pragma once

namespace orvane::startup {

// The start-up trace, for the start-up benchmark (bench/startup). With ORVANE_STARTUP_TRACE set in
// the environment, each step of the start writes one line to the standard error,
// "orvane-startup <step> <wall-clock ms>", so that the benchmark can break the time from process
// start to the first home frame into its steps. Without it nothing is written and a mark costs one
// cached test.
bool tracing();
void mark(const char *step);

// The same line with the process's resident memory then: "... rss-kb <KiB>".
void markWithMemory(const char *step);

} // namespace orvane::startup
