/*
 * Prints start-up marks to standard error when the environment asks for them. Each mark tests the
 * cached switch first, so the clock and the memory figure are read only while tracing.
 */
#include "core/startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane::startup {

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Returns 0 where /proc/self/status cannot be opened or has no VmRSS line.
long long residentKb()
{
    // Read with stdio rather than Qt: the first marks come before the application object exists.
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            // atoll skips the blanks and stops at the unit: "VmRSS:   5120 kB" gives 5120.
            kb = std::atoll(line + 6);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

} // namespace

bool tracing()
{
    // Read once, at the first call; an empty value counts as off.
    static const bool on = [] {
        const char *value = std::getenv("ORVANE_STARTUP_TRACE");
        return value && *value;
    }();
    return on;
}

void mark(const char *step)
{
    if (tracing())
        std::fprintf(stderr, "orvane-startup %s %lld\n", step, nowMs());
}

void markWithMemory(const char *step)
{
    if (tracing())
        std::fprintf(stderr, "orvane-startup %s %lld rss-kb %lld\n", step, nowMs(), residentKb());
}

} // namespace orvane::startup
