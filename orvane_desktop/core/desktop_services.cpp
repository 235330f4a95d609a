/*
 * Builds the services bottom up in one coroutine: later ones receive raw pointers to earlier ones,
 * so a step moved up would pass null.
 */
#include "core/desktop_services.h"

#include <stdexcept>

namespace orvane {

QCoro::Task<std::unique_ptr<DesktopServices>> DesktopServices::create(platform::Platform *platform, OrvaneEndpoints endpoints)
{
    // std::make_unique cannot reach the private constructor.
    std::unique_ptr<DesktopServices> s(new DesktopServices);
    s->platform_ = platform;
    s->prefs_ = platform->preferences.get();
    // The exception is stored in the task and rethrown to whoever awaits it.
    if (!s->prefs_)
        throw std::runtime_error("The preferences store is not available");
    s->sessionStore_ = std::make_unique<SessionStore>(s->prefs_, platform->secrets.get());
    s->scores_ = std::make_unique<ScoreShield>(s->prefs_);
    s->multiView_ = std::make_unique<MultiViewList>();
    s->identity_ = co_await DeviceIdentity::load(s->prefs_, platform->device.get(), platform->random.get());
    s->http_ = std::make_unique<QNetworkAccessManager>();
    // `endpoints` is a by-value parameter, so it lives in the coroutine frame and survives the
    // wait above.
    s->api_ = std::make_unique<OrvaneApiClient>(s->http_.get(), s->sessionStore_.get(), std::move(endpoints));
    s->accountApi_ = std::make_unique<AccountApi>(s->api_.get());
    s->configApi_ = std::make_unique<ConfigApiService>(s->api_.get());
    s->matchApi_ = std::make_unique<MatchApi>(s->api_.get());
    s->channelApi_ = std::make_unique<ChannelApi>(s->api_.get());
    co_return s;
}

} // namespace orvane
