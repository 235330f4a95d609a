#include "core/app_updater.h"

namespace orvane {

QUrl AppUpdater::feedUrl() const { return QUrl(host_ + QStringLiteral("/installer/macos/appcast.xml")); }

void AppUpdater::init()
{
    if (!updater_)
        return;
    try {
        updater_->setFeedUrl(feedUrl());
        updater_->checkForUpdatesInBackground();
    } catch (...) {
        // A missing or failing updater leaves the app running without an update check.
    }
}

} // namespace orvane
