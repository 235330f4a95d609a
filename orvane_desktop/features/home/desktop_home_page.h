#pragma once

#include "features/match/kickoff_reminders.h"
#include "core/dialog_service.h"
#include "core/keyed_list_model.h"
#include "core/message_bar.h"
#include "core/score_shield.h"
#include "models/channel_model.h"
#include "models/config_model.h"
#include "models/account_model.h"
#include "models/match_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvane {

class DesktopServices;
class DialogService;
class MessageBar;
class Navigator;
class SessionController;
class StreamDispatcher;

// The home screen's controller: the configuration, the current section and tab, the section's list,
// the viewing gate, and the roads to the match detail screen, the stream dispatch and the browser.
class DesktopHomePage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopHomePageController)
    QML_UNCREATABLE("made by the session gate")
    Q_PROPERTY(Section currentSection READ currentSection NOTIFY changed)
    Q_PROPERTY(bool hasChannelTabs READ hasVisibleChannelTabs NOTIFY changed)
    Q_PROPERTY(QStringList tabNames READ tabNames NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // No configuration could be obtained (the service is down or failing): the screen says so where
    // its content would be, with a Retry that loads again, the configuration included.
    Q_PROPERTY(bool serviceUnreachable READ serviceUnreachable NOTIFY changed)
    Q_PROPERTY(QString unreachableText READ unreachableText CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // The current tab's matches and channels as cards, one role per field (matches: league, home,
    // away, homeLogo, awayLogo, score, live, timeLabel, reminded, scoreHidden — the score then left
    // out; channels: name, logo), each row
    // named by its match id or channel name ("key"), so the grids keep the cards that stay.
    Q_PROPERTY(orvane::KeyedListModel *matchModel READ matchModel CONSTANT)
    // The streams gathered for the multi-view (the app bar's entry shows while there are any).
    Q_PROPERTY(int multiViewCount READ multiViewCount NOTIFY multiViewChanged)
    Q_PROPERTY(orvane::KeyedListModel *channelModel READ channelModel CONSTANT)
    // [{ glyph, label, url }] (QML reads it through ContactLinkList)
    Q_PROPERTY(QVariantList contactLinks READ contactLinkRows NOTIFY changed)
    // [{ cover, url, title, titleSize, subtitle, badge, buttonText }], texts trimmed; buttonText "Open"
    // when blank
    Q_PROPERTY(QVariantList slides READ slideRows NOTIFY changed)
    Q_PROPERTY(QString marqueeText READ marqueeText NOTIFY changed)
    // The account menu: the signed-in name ("Account"), its status and the version row.
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(QString accountStatus READ accountStatus NOTIFY accountChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    DesktopHomePage(DesktopServices *services, SessionController *session, Navigator *navigator, DialogService *dialogs,
                    MessageBar *messages, StreamDispatcher *dispatcher, QObject *parent = nullptr);
    ~DesktopHomePage() override;

    Q_INVOKABLE void load();
    // The home screen's sections (elsewhere in C++ also `HomeSection`).
    enum class Section { Home, Live, Highlight, Channels, Account };
    Q_ENUM(Section)
    Section currentSection() const { return section_; }
    Q_INVOKABLE void show(orvane::DesktopHomePage::Section section) { setSection(section); }
    void setSection(const QString &name);
    void setSection(Section section);
    Q_INVOKABLE void chooseTab(int index);
    Q_INVOKABLE void openMatch(int index);
    // "Show score" on a card: that match's score, until the app starts again.
    Q_INVOKABLE void revealScore(int index);
    // The app bar's "Multi-view" entry.
    Q_INVOKABLE void openMultiView();
    int multiViewCount() const;
    Q_INVOKABLE void openChannel(int index);
    Q_INVOKABLE void openExternalUrl(const QString &url);
    // The home view is on screen / has gone: "still shown" checks after a wait read this.
    Q_INVOKABLE void attach() { closed_ = false; }
    Q_INVOKABLE void close() { closed_ = true; }
    bool isShown() const { return !closed_; }
    // The account menu opens: its status label is computed again for this moment.
    Q_INVOKABLE void refreshAccountStatus() { Q_EMIT accountChanged(); }
    // Starts the app's own executable again, then ends this process.
    Q_INVOKABLE void restartApp();
    // A support menu entry: opened when it is an address with a scheme; nothing is said otherwise.
    Q_INVOKABLE void openContact(const QString &url);

    // Whether the viewer may watch now; otherwise the sign-in page or the premium dialog is shown.
    bool ensureCanWatch();

    QString sectionText() const;
    bool hasVisibleChannelTabs() const;
    QList<TabModel> currentTabs() const;
    QStringList tabNames() const;
    int selectedTab() const { return selectedTab_; }
    bool loading() const { return loading_; }
    QString errorText() const { return errorText_.value_or(QString()); }
    bool hasError() const { return errorText_.has_value(); }
    // No configuration because the service could not be reached. A service that answered that the
    // session has expired was reached: the viewer goes on as a guest without this view.
    bool serviceUnreachable() const { return !loading_ && !config_ && !errorText_ && !expiredLoad_ && section_ != Section::Account; }
    QString unreachableText() const { return QStringLiteral("Can't reach the service"); }
    QString title() const;
    QString countText() const;
    QVariantList matchCards() const;
    KeyedListModel *matchModel() { return &matchModel_; }
    KeyedListModel *channelModel() { return &channelModel_; }
    void refreshCardModels();
    void refreshStaleCardModels();
    // What the grids' cards were last made from.
    struct CardInputs
    {
        QList<MatchModel> matches;
        QList<ChannelModel> channels;
        std::optional<QString> assets;
        qint64 minute = -1;
    };
    CardInputs cardsFrom_;
    QVariantList channelCards() const;
    QVariantList contactLinkRows() const;
    QVariantList slideRows() const;
    QString marqueeText() const;
    QString accountName() const;
    QString accountStatus() const;
    QString versionText() const;
    const QList<MatchModel> &matches() const { return matches_; }
    const QList<ChannelModel> &channels() const { return channels_; }
    const std::optional<ConfigModel> &config() const { return config_; }

    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

Q_SIGNALS:
    void multiViewChanged();
    void changed();
    void accountChanged();
    // The sign-in page is wanted (a guest asked to watch).
    void loginRequested();

private:
    // A quiet load keeps the list and the loading state as they are until its answer arrives.
    QCoro::Task<> runLoad(bool quiet = false);
    QCoro::Task<std::optional<ConfigModel>> fetchConfig();
    QCoro::Task<> showPremiumAlert();
    // Runs the configuration message's check once the screen has drawn the new state.
    void scheduleAppMessage();

public:
    // Pushes the sign-in page and waits until it closes.
    // The match detail screen for a match from elsewhere (a kick-off reminder), behind the same
    // viewing gate as a card.
    void openMatchDetail(const MatchModel &match);
    // The kick-off reminders: the cards show a bell on reminded matches, the detail screen sets them.
    void setReminders(KickoffReminders *reminders);
    Q_INVOKABLE void showLoginGate();

private:
    QCoro::Task<> pushLogin();
    QCoro::Task<> pushMatch(MatchModel match);

    QPointer<DesktopServices> services_;
    QPointer<KickoffReminders> reminders_;
    QPointer<SessionController> session_;
    QPointer<Navigator> navigator_;
    QPointer<DialogService> dialogs_;
    QPointer<MessageBar> messages_;
    QPointer<StreamDispatcher> dispatcher_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };

    Section section_ = Section::Home;
    KeyedListModel matchModel_{
        {"key", "league", "home", "away", "homeLogo", "awayLogo", "score", "live", "timeLabel", "reminded", "scoreHidden"}, "key"};
    ScoreShield *scores() const;
    KeyedListModel channelModel_{{"key", "name", "logo"}, "key"};
    std::optional<ConfigModel> config_;
    QList<MatchModel> matches_;
    QList<ChannelModel> channels_;
    int selectedTab_ = 0;
    // The tab of the current section whose list is held (none after a section change).
    std::optional<int> listTab_;
    bool loading_ = true;
    std::optional<QString> errorText_;
    // The last load ended in a session expiry.
    bool expiredLoad_ = false;
    bool reloadedAfterExpiry_ = false;
    bool messageChecked_ = false;
    // Loads may overlap: only the newest one writes a list and ends the loading state.
    quint64 loadSequence_ = 0;
    bool closed_ = false;
    // Who the lists were asked for (the signed-in account's id; empty for a guest).
    QString viewer_;
};

using HomeSection = DesktopHomePage::Section;

// The home screen's rules that need no screen: the tabs, slides and contact links the configuration
// makes visible, a channel tab's address and the cards' logo addresses.
namespace home_rules {
QList<TabModel> visibleChannelTabs(const std::optional<ConfigModel> &config);
QList<TabModel> currentTabs(const std::optional<ConfigModel> &config, HomeSection section);
std::optional<QString> channelUrlFor(const TabModel &tab);
QList<SliderModel> visibleCarouselSliders(const std::optional<ConfigModel> &config);
QList<ContactLink> visibleContactLinks(const std::optional<ConfigModel> &config);
// A logo's address: as given when it starts with "http", else under the assets base URL; empty for
// no logo (the fallback is drawn).
QString logoUrl(const std::optional<QString> &logo, const std::optional<QString> &assetsUrl);
QString sectionName(HomeSection section);
// The account menu's status: "Free account", "Premium", "Expired", "Expires today" or "<n> days left".
QString statusLabel(const AccountModel &account, const QDateTime &now);
std::optional<HomeSection> sectionFromName(const QString &name);
} // namespace home_rules

} // namespace orvane
