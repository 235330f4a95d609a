#pragma once

#include "platform/platform.h"

namespace orvane {

// The app's only contact with the auto-updater: names the feed and asks for one background check.
// Every failure is ignored.
class AppUpdater
{
public:
    AppUpdater(platform::AutoUpdater *updater, QString updateHost) : updater_(updater), host_(std::move(updateHost)) { }
    void init();
    QUrl feedUrl() const;

private:
    platform::AutoUpdater *updater_;
    QString host_;
};

} // namespace orvane
