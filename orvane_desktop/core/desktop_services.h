#pragma once

#include "api/account_api.h"
#include "api/channel_api.h"
#include "api/config_api.h"
#include "api/match_api.h"
#include "core/device_identity.h"
#include "core/multi_view_list.h"
#include "core/score_shield.h"
#include "platform/platform.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvane {

// The shared services, made once at start and handed to every screen. `config` is the only member
// that changes: it is replaced, never edited.
class DesktopServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app at start")
    Q_PROPERTY(bool hasConfig READ hasConfig NOTIFY configChanged)
    Q_PROPERTY(int liveTabCount READ liveTabCount NOTIFY configChanged)
    Q_PROPERTY(int channelTabCount READ channelTabCount NOTIFY configChanged)
public:
    // Makes the services in order: preferences, session store, device identity, HTTP client and
    // service client, then the account, configuration, match and channel services.
    static QCoro::Task<std::unique_ptr<DesktopServices>> create(platform::Platform *platform, OrvaneEndpoints endpoints);

    PreferencesStore *prefs() const { return prefs_; }
    const DeviceIdentity &identity() const { return identity_; }
    OrvaneApiClient *api() const { return api_.get(); }
    AccountApi *accountApi() const { return accountApi_.get(); }
    ConfigApiService *configApi() const { return configApi_.get(); }
    MatchApi *matchApi() const { return matchApi_.get(); }
    ChannelApi *channelApi() const { return channelApi_.get(); }
    platform::Platform *platform() const { return platform_; }
    // Spoiler-free mode: whether scores are shown, per match.
    ScoreShield *scores() const { return scores_.get(); }
    // The streams gathered for the multi-view.
    MultiViewList *multiView() const { return multiView_.get(); }

    const std::optional<ConfigModel> &config() const { return config_; }
    bool hasConfig() const { return config_.has_value(); }
    int liveTabCount() const { return config_ && config_->liveTabs ? int(config_->liveTabs->size()) : 0; }
    int channelTabCount() const { return config_ && config_->channelTabs ? int(config_->channelTabs->size()) : 0; }
    void setConfig(std::optional<ConfigModel> config)
    {
        config_ = std::move(config);
        Q_EMIT configChanged();
    }

Q_SIGNALS:
    void configChanged();

private:
    DesktopServices() = default;

    platform::Platform *platform_ = nullptr;
    PreferencesStore *prefs_ = nullptr;
    std::unique_ptr<SessionStore> sessionStore_;
    std::unique_ptr<ScoreShield> scores_;
    std::unique_ptr<MultiViewList> multiView_;
    DeviceIdentity identity_;
    std::unique_ptr<QNetworkAccessManager> http_;
    std::unique_ptr<OrvaneApiClient> api_;
    std::unique_ptr<AccountApi> accountApi_;
    std::unique_ptr<ConfigApiService> configApi_;
    std::unique_ptr<MatchApi> matchApi_;
    std::unique_ptr<ChannelApi> channelApi_;
    std::optional<ConfigModel> config_;
};

} // namespace orvane
