/*
 * Decides what the home screen shows, loads the list behind it and opens what the viewer picks.
 * The rules in home_rules are pure functions of the configuration, and the controller applies them
 * to the configuration, section and tab it holds. Changing section or tab updates that state,
 * emits changed and starts runLoad, a coroutine that gets the configuration if it is still missing
 * and then the tab's list. Loads can overlap, so each takes a number from loadSequence_ and drops
 * its result when a newer one has started. The changed signal also drives the card models, which
 * are rebuilt when their inputs differ. Opening a match or channel goes through ensureCanWatch
 * first, and code that resumes after a wait checks that the page still exists and is shown.
 */
#include "features/home/desktop_home_page.h"

#include <QLoggingCategory>

#include "core/desktop_services.h"
#include "core/link_rules.h"
#include "core/local_dates.h"
#include "core/match_texts.h"
#include "core/navigator.h"
#include "core/session_controller.h"
#include "features/account/account_panel.h"
#include "features/home/app_message.h"
#include "features/home/promo_carousel.h"
#include "features/dispatch/stream_dispatch.h"
#include "features/login/desktop_login_page.h"
#include "features/match/desktop_match_detail_page.h"
#include "models/service_text.h"
#include "api/off_thread.h"

#include <QScopeGuard>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace orvane {

// The category's default threshold is warning, so debug and info lines stay silent unless logging
// rules turn them on.
Q_LOGGING_CATEGORY(lcHome, "orvane.home", QtWarningMsg)

namespace home_rules {

QList<TabModel> visibleChannelTabs(const std::optional<ConfigModel> &config)
{
    QList<TabModel> tabs;
    if (!config || !config->channelTabs)
        return tabs;
    // A channel tab must be enabled explicitly: one whose flag is unset is left out. Slides and
    // contact links take the opposite default and show when the flag is unset.
    for (const TabModel &tab : *config->channelTabs)
        if (tab.enabled == true)
            tabs << tab;
    return tabs;
}

// The order returned here is what selectedTab_ indexes, for the tab names as well as for the load.
// Live and highlight tabs come through unfiltered; channel tabs have already lost the ones not
// enabled, so an index counts visible tabs.
QList<TabModel> currentTabs(const std::optional<ConfigModel> &config, HomeSection section)
{
    if (!config)
        return {};
    switch (section) {
    case HomeSection::Live:
        return config->liveTabs.value_or(QList<TabModel>());
    case HomeSection::Highlight:
        return config->highlightTabs.value_or(QList<TabModel>());
    case HomeSection::Channels:
        return visibleChannelTabs(config);
    default:
        return {};
    }
}

// Gives the address to request for a channel tab, adding its source key for tabs of type "admin".
// For example, url " list?x=1 " with type " Admin " and key "k7" gives "list?x=1&source=k7".
// Nothing (no url) and an empty string (a blank url) both make runLoad skip the request.
std::optional<QString> channelUrlFor(const TabModel &tab)
{
    if (!tab.url)
        return std::nullopt;
    const QString url = tab.url->trimmed();
    if (url.isEmpty())
        return url;
    const QString type = tab.sourceType.value_or(QString()).trimmed().toLower();
    const QString key = tab.sourceKey.value_or(QString()).trimmed();
    if (type != QLatin1StringView("admin") || key.isEmpty())
        return url;
    QUrl parsed(url, QUrl::StrictMode);
    // An address that strict parsing rejects is passed on trimmed but otherwise as configured,
    // rather than rebuilt from a broken parse.
    if (!parsed.isValid())
        return url;
    QUrlQuery query(parsed);
    // A source already in the address wins over the tab's key, so the parameter is not added
    // twice.
    if (query.hasQueryItem(QStringLiteral("source")))
        return url;
    query.addQueryItem(QStringLiteral("source"), key);
    parsed.setQuery(query);
    return parsed.toString();
}

QList<SliderModel> visibleCarouselSliders(const std::optional<ConfigModel> &config)
{
    QList<SliderModel> slides;
    if (config && config->carouselSliders)
        for (const SliderModel &s : *config->carouselSliders)
            if (s.enabled != false && !s.cover.value_or(QString()).trimmed().isEmpty())
                slides << s;
    // A missing sort value counts as 0, so slides with sorts 2, none, 1 come out as none, 1, 2.
    // The sort is stable: slides with equal values keep their order in the configuration.
    std::stable_sort(slides.begin(), slides.end(),
                     [](const SliderModel &a, const SliderModel &b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    return slides;
}

// Follows the slides' rule with the url in place of the cover: shown unless disabled or blank,
// ordered by sort with ties left in place. The url is returned untrimmed; contactLinkRows trims
// it.
QList<ContactLink> visibleContactLinks(const std::optional<ConfigModel> &config)
{
    QList<ContactLink> links;
    if (config && config->contactLinks)
        for (const ContactLink &l : *config->contactLinks)
            if (l.enabled != false && !l.url.value_or(QString()).trimmed().isEmpty())
                links << l;
    std::stable_sort(links.begin(), links.end(),
                     [](const ContactLink &a, const ContactLink &b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    return links;
}

// The text is trimmed before the prefix test, which is case-sensitive. With the base "base", "
// a.png " becomes "base/a.png"; a missing base counts as empty text.
QString logoUrl(const std::optional<QString> &logo, const std::optional<QString> &assetsUrl)
{
    const QString text = logo.value_or(QString()).trimmed();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(QLatin1StringView("http")))
        return assetsUrl.value_or(QString()) + QLatin1Char('/') + text;
    return text;
}

QString sectionName(HomeSection section)
{
    // There is no default case, so a compiler that checks enum switches can point here when a
    // section is added. sectionFromName finds sections through these names, so changing one
    // changes what setSection accepts as text.
    switch (section) {
    case HomeSection::Home:
        return QStringLiteral("home");
    case HomeSection::Live:
        return QStringLiteral("live");
    case HomeSection::Highlight:
        return QStringLiteral("highlight");
    case HomeSection::Channels:
        return QStringLiteral("channels");
    case HomeSection::Account:
        return QStringLiteral("account");
    }
    return {};
}

// Premium is decided first, and an unset flag counts as free. A premium account with no expiry
// date, or with one that can't be parsed, is shown as plain "Premium" rather than as expired.
QString statusLabel(const AccountModel &account, const QDateTime &now)
{
    if (account.isPremium != true)
        return QStringLiteral("Free account");
    if (!account.expiryDate)
        return QStringLiteral("Premium");
    const auto expiry = parseLocalDateTime(*account.expiryDate);
    if (!expiry)
        return QStringLiteral("Premium");
    // Whole days, with the remainder cut off: 60 hours ahead gives 2 and reads "2 days left",
    // while 23 hours ahead gives 0 and reads "Expires today".
    const qint64 days = now.msecsTo(*expiry) / (24LL * 3600 * 1000);
    if (days < 0)
        return QStringLiteral("Expired");
    if (days == 0)
        return QStringLiteral("Expires today");
    return QStringLiteral("%1 days left").arg(days);
}

std::optional<HomeSection> sectionFromName(const QString &name)
{
    // This list is separate from the enum: a new section must be added here too, or its name will
    // not be recognised. The comparison is exact, including case.
    for (HomeSection s : {HomeSection::Home, HomeSection::Live, HomeSection::Highlight, HomeSection::Channels, HomeSection::Account})
        if (sectionName(s) == name)
            return s;
    return std::nullopt;
}

} // namespace home_rules

DesktopHomePage::DesktopHomePage(DesktopServices *services, SessionController *session, Navigator *navigator, DialogService *dialogs,
                                 MessageBar *messages, StreamDispatcher *dispatcher, QObject *parent)
    : QObject(parent), services_(services), session_(session), navigator_(navigator), dialogs_(dialogs), messages_(messages),
      dispatcher_(dispatcher)
{
    // The grids' lists follow every change of the page that reaches them.
    connect(this, &DesktopHomePage::changed, this, &DesktopHomePage::refreshStaleCardModels);
    // Scores hidden or shown again, or one match's revealed: the cards follow.
    if (scores())
        connect(scores(), &ScoreShield::changed, this, &DesktopHomePage::refreshCardModels);
    if (services_ && services_->multiView())
        connect(services_->multiView(), &MultiViewList::changed, this, &DesktopHomePage::multiViewChanged);
    if (session_) {
        connect(session_, &SessionController::changed, this, &DesktopHomePage::accountChanged);
        // The service gives stream links only to those who may watch: when the viewer signs in or
        // out, the list on screen is asked for again, quietly (it stays until the new one arrives).
        connect(session_, &SessionController::changed, this, [this] {
            // An empty string stands for a guest, so a signed-in account without id or name gets
            // "?" to stay distinct from one.
            const QString viewer = session_ && session_->account()
                ? session_->account()->id.value_or(session_->account()->name.value_or(QStringLiteral("?")))
                : QString();
            // The session's signal can come without a change of viewer; comparing with the last
            // one keeps such signals from asking for the list again. viewer_ starts empty, so a
            // guest at start causes no reload.
            if (viewer == viewer_)
                return;
            viewer_ = viewer;
            // Home and Account hold no list, so there is nothing to ask for again; viewer_ is
            // updated above all the same.
            if (section_ == HomeSection::Live || section_ == HomeSection::Highlight || section_ == HomeSection::Channels)
                QCoro::connect(runLoad(true), this, [] {});
        });
    }
}

DesktopHomePage::~DesktopHomePage() = default;

QStringList DesktopHomePage::tabNames() const
{
    QStringList names;
    const auto tabs = currentTabs();
    // The position here is the index chooseTab expects, so tabs without a name keep their place
    // under a numbered fallback, counted from 1: the second one is "Tab 2".
    for (int i = 0; i < tabs.size(); ++i)
        names << textOr(tabs[i].name, QStringLiteral("Tab %1").arg(i + 1));
    return names;
}

QString DesktopHomePage::title() const
{
    switch (section_) {
    case HomeSection::Live:
        return QStringLiteral("Live Matches");
    case HomeSection::Highlight:
        return QStringLiteral("Highlights");
    case HomeSection::Channels:
        return QStringLiteral("Channels");
    default:
        return {};
    }
}

QString DesktopHomePage::countText() const
{
    // A quiet reload leaves loading_ alone, so the count stays on screen while the list is being
    // asked for again.
    if (loading_ || matches_.isEmpty() || section_ == HomeSection::Channels)
        return {};
    return QStringLiteral("%1 matches").arg(matches_.size());
}

namespace {

// Makes one match's row; its keys must match the roles given to matchModel_, apart from "key",
// which refreshCardModels adds. A blank score becomes "VS", while a hidden one stays empty, so the
// two cases can be told apart.
QVariantMap matchCard(const MatchModel &m, const std::optional<QString> &assets, const QDateTime &now, bool reminded, bool scoreHidden)
{
    const QString league = match_texts::leagueTitle(m, QStringLiteral("Match"));
    // A score kept from view is not in the row at all (nor read out by a screen reader).
    const QString score = scoreHidden ? QString() : m.score.value_or(QString());
    return QVariantMap{{QStringLiteral("league"), league},
                       {QStringLiteral("home"), match_texts::homeName(m)},
                       {QStringLiteral("away"), match_texts::awayName(m)},
                       {QStringLiteral("homeLogo"), home_rules::logoUrl(m.homeLogo, assets)},
                       {QStringLiteral("awayLogo"), home_rules::logoUrl(m.awayLogo, assets)},
                       {QStringLiteral("score"),
                        scoreHidden                     ? QString()
                            : score.trimmed().isEmpty() ? QStringLiteral("VS")
                                                        : score},
                       {QStringLiteral("live"), match_texts::isLive(m, now)},
                       {QStringLiteral("timeLabel"), match_texts::timeLabel(m)},
                       {QStringLiteral("reminded"), reminded},
                       {QStringLiteral("scoreHidden"), scoreHidden}};
}

} // namespace

// Builds all the cards at once, with the current clock and reminders and without the "key" role.
// The grid's model goes through refreshCardModels instead, which makes rows on demand.
QVariantList DesktopHomePage::matchCards() const
{
    const auto assets = config_ ? config_->assetsUrl : std::nullopt;
    const QDateTime now = clock_();
    QVariantList cards;
    for (const MatchModel &m : matches_)
        cards << matchCard(m, assets, now, reminders_ && m.id && reminders_->has(*m.id), scores() && scores()->hides(m));
    return cards;
}

void DesktopHomePage::refreshStaleCardModels()
{
    // The page changes often (loading marks, sections, messages) and a day's list is long: the cards
    // are made again only when what they show may differ — another list (the one kept here holds the
    // last list's data, so the same data means the same list), other assets, or another minute (a
    // match goes live).
    const auto assets = config_ ? config_->assetsUrl : std::nullopt;
    // Counts whole minutes, so 12:00:59 and 12:01:00 differ although a second apart. The kept
    // minute starts at -1, which makes the first check build the cards.
    const qint64 minute = clock_().toSecsSinceEpoch() / 60;
    // Compares buffer addresses, not contents, so the check costs the same for any list length. It
    // holds because cardsFrom_ shares the buffers: while it does, they can't be freed and their
    // addresses reused for another list. Code that changes a list detaches it and thereby shows up
    // here.
    if (cardsFrom_.matches.constData() == matches_.constData() && cardsFrom_.matches.size() == matches_.size()
        && cardsFrom_.channels.constData() == channels_.constData() && cardsFrom_.channels.size() == channels_.size()
        && cardsFrom_.assets == assets && cardsFrom_.minute == minute)
        return;
    refreshCardModels();
}

void DesktopHomePage::refreshCardModels()
{
    // The lists the cards were made from are let go of on the thread pool once nothing here holds
    // them: a day's matches take milliseconds to free.
    const auto release = qScopeGuard([old = cardsFrom_]() mutable { releaseOffThread(std::move(old)); });
    cardsFrom_ = {matches_, channels_, config_ ? config_->assetsUrl : std::nullopt, clock_().toSecsSinceEpoch() / 60};
    // A day's list holds thousands of matches and the grid shows a few dozen: each card is made when
    // the grid first asks for it, from the list and the clock and reminders as they are now.
    QStringList keys;
    // The reminder and hidden-score marks are read now, for the whole list, because the row maker
    // below runs later and works from these copies. Their changes therefore need a new call of
    // this method, which the signals of both sources trigger.
    QList<bool> reminded, hidden;
    keys.reserve(matches_.size());
    reminded.reserve(matches_.size());
    hidden.reserve(matches_.size());
    // Read through a const view: a non-const walk would detach the list from the copy kept in
    // cardsFrom_, so the next check would take it for another list and make every card again.
    for (const MatchModel &m : std::as_const(matches_)) {
        keys << m.id.value_or(QString());
        reminded << (reminders_ && m.id && reminders_->has(*m.id));
        hidden << (scores() && scores()->hides(m));
    }
    // The row maker owns its inputs: lists, marks, keys, assets and time are captured by value, so
    // a row asked for after matches_ was replaced still comes from the list its index belongs to.
    // The four lists have the same length and order, so one index fits them all.
    matchModel_.setLazyRows(
        keys,
        [matches = matches_, reminded, hidden, keys, assets = config_ ? config_->assetsUrl : std::nullopt, now = clock_()](qsizetype i) {
            QVariantMap row = matchCard(matches[i], assets, now, reminded[i], hidden[i]);
            row.insert(QStringLiteral("key"), keys[i]);
            return row;
        });
    QList<QVariantMap> channelRows;
    // Channel rows are made at once, unlike the match rows. Their key is the displayed name,
    // fallback included.
    for (const QVariant &card : channelCards()) {
        QVariantMap row = card.toMap();
        row.insert(QStringLiteral("key"), row.value(QStringLiteral("name")));
        channelRows << row;
    }
    channelModel_.setRows(channelRows);
}

QVariantList DesktopHomePage::channelCards() const
{
    const auto assets = config_ ? config_->assetsUrl : std::nullopt;
    QVariantList cards;
    for (const ChannelModel &c : channels_)
        cards << QVariantMap{{QStringLiteral("name"), textOr(c.name, QStringLiteral("Channel"))},
                             {QStringLiteral("logo"), home_rules::logoUrl(c.logo, assets)}};
    return cards;
}

QVariantList DesktopHomePage::contactLinkRows() const
{
    QVariantList rows;
    for (const ContactLink &l : home_rules::visibleContactLinks(config_))
        rows << QVariantMap{{QStringLiteral("glyph"), account_rules::contactIcon(l.type)},
                            {QStringLiteral("label"), account_rules::contactLabel(l)},
                            {QStringLiteral("url"), l.url.value_or(QString()).trimmed()}};
    return rows;
}

QVariantList DesktopHomePage::slideRows() const
{
    const auto assets = config_ ? config_->assetsUrl : std::nullopt;
    QVariantList rows;
    for (const SliderModel &s : home_rules::visibleCarouselSliders(config_)) {
        // Trimmed before the size is worked out, so that blanks around the title don't affect
        // heroTitleSize.
        const QString title = s.title.value_or(QString()).trimmed();
        const QString buttonText = s.buttonText.value_or(QString()).trimmed();
        rows << QVariantMap{{QStringLiteral("cover"), promo_rules::coverUrl(s.cover, assets)},
                            {QStringLiteral("url"), s.url.value_or(QString()).trimmed()},
                            {QStringLiteral("title"), title},
                            {QStringLiteral("titleSize"), promo_rules::heroTitleSize(title)},
                            {QStringLiteral("subtitle"), s.subtitle.value_or(QString()).trimmed()},
                            {QStringLiteral("badge"), s.badge.value_or(QString()).trimmed()},
                            {QStringLiteral("buttonText"), buttonText.isEmpty() ? QStringLiteral("Open") : buttonText}};
    }
    return rows;
}

QString DesktopHomePage::marqueeText() const
{
    if (!config_ || !config_->marqueeText)
        return {};
    return config_->marqueeText->content.value_or(QString()).trimmed();
}

QString DesktopHomePage::accountName() const
{
    if (!session_ || !session_->account())
        return QStringLiteral("Account");
    return session_->account()->name.value_or(QStringLiteral("Account"));
}

QString DesktopHomePage::accountStatus() const
{
    if (!session_ || !session_->account())
        return {};
    return home_rules::statusLabel(*session_->account(), clock_());
}

QString DesktopHomePage::versionText() const
{
    platform::Platform *p = services_ ? services_->platform() : nullptr;
    const QString version = p && p->version ? p->version->version() : QString();
    // Without a version the text is empty, not a lone "v".
    return version.isEmpty() ? QString() : QStringLiteral("v") + version;
}

void DesktopHomePage::openContact(const QString &url)
{
    const QString trimmed = url.trimmed();
    const QUrl parsed(trimmed, QUrl::StrictMode);
    platform::Platform *p = services_ ? services_->platform() : nullptr;
    // Text such as "support/chat" parses as a valid relative address, so validity alone is not
    // enough and the scheme is tested too.
    if (trimmed.isEmpty() || !parsed.isValid() || parsed.scheme().isEmpty() || !p || !p->urls)
        return;
    // The support menu says nothing about a link it will not open.
    if (!link_rules::isOpenableExternally(parsed)) {
        // Logs the scheme alone, which tells why the link was refused without writing the whole
        // address to the log.
        qCWarning(lcHome) << "support link refused: scheme" << parsed.scheme();
        return;
    }
    p->urls->open(parsed);
}

void DesktopHomePage::restartApp()
{
    platform::Platform *p = services_ ? services_->platform() : nullptr;
    if (!p || !p->processes)
        return;
    p->processes->restartApplication();
}

void DesktopHomePage::scheduleAppMessage()
{
    // After the screen has drawn the new state (one frame at 60 Hz), and only while it is shown.
    QTimer::singleShot(16, this, [this] {
        // Tested when the timer fires, since the page may have been closed in between. The timer
        // has this page as its context, so it does not fire once the page is destroyed.
        if (closed_ || !config_)
            return;
        AppMessageContext context;
        context.dialogs = dialogs_;
        context.platform = services_ ? services_->platform() : nullptr;
        // The check may be asked long after this call, so it holds a QPointer rather than a bare
        // pointer and answers false once the page is gone.
        context.stillShown = [guard = QPointer<DesktopHomePage>(this)] { return guard && !guard->closed_; };
        QCoro::connect(checkAndShowAppMessage(std::move(context), *config_), this, [] {});
    });
}

void DesktopHomePage::load()
{
    QCoro::connect(runLoad(), this, [] {});
}

// Gives nothing when the service answers with a failed status or the data is not a configuration.
// Exceptions pass through to runLoad, which tells an expired session from other errors. The caller
// must have checked services_.
QCoro::Task<std::optional<ConfigModel>> DesktopHomePage::fetchConfig()
{
    auto task = services_->configApi()->get(services_->identity().platform);
    const ResponseModel response = co_await task;
    if (response.status)
        if (auto config = response.dataAs<ConfigModel>())
            co_return config;
    co_return std::nullopt;
}

// Loads the configuration if needed, then the current tab's list, and publishes the outcome in one
// place at the end. The coroutine can outlive the page, so after each wait guard is tested first
// and closed_, a member, only then.
QCoro::Task<> DesktopHomePage::runLoad(bool quiet)
{
    QPointer<DesktopHomePage> guard(this);
    const quint64 mine = ++loadSequence_;
    if (!quiet) {
        loading_ = true;
        errorText_.reset();
        Q_EMIT changed();
    }
    if (!services_)
        co_return;
    std::optional<QString> failure;
    bool expired = false;
    try {
        // Noted before the fetch, because config_ may be filled by the time the message check
        // below needs to know.
        const bool firstConfig = !config_;
        if (!config_) {
            std::optional<ConfigModel> config = services_->config();
            if (!config) {
                auto fetch = fetchConfig();
                config = co_await fetch;
                if (!guard || closed_)
                    co_return;
            }
            // Another load may have set the configuration during the wait; the one already in use
            // is kept.
            if (!config_)
                config_ = config;
        }
        // services_ is tested again because it may have been cleared during the wait. Storing the
        // configuration there lets a later page start from it without a request.
        if (config_ && services_ && services_->config() != config_)
            services_->setConfig(config_);
        // Two overlapping first loads can both get here with firstConfig true; messageChecked_
        // lets one of them schedule the message.
        if (firstConfig && !messageChecked_ && config_ && config_->appMessage) {
            messageChecked_ = true;
            scheduleAppMessage();
        }
        // The configuration may have arrived after the section was chosen, so the rule from
        // setSection is applied again: without a visible channel tab, Channels becomes Home.
        if (section_ == HomeSection::Channels && !hasVisibleChannelTabs()) {
            section_ = HomeSection::Home;
            channels_.clear();
        }
        const HomeSection section = section_;
        if (section == HomeSection::Home) {
            matches_.clear();
            channels_.clear();
        } else if (section != HomeSection::Account) {
            const QList<TabModel> tabs = currentTabs();
            const bool channelsSection = section == HomeSection::Channels;
            if (tabs.isEmpty()) {
                channelsSection ? channels_.clear() : matches_.clear();
            } else {
                // chooseTab stores its index unchecked, and the number of tabs may have changed;
                // this brings it into range. With 3 tabs, 7 becomes 2 and -1 becomes 0. The copy
                // taken next shows after the wait whether the selection moved.
                selectedTab_ = std::clamp(selectedTab_, 0, int(tabs.size()) - 1);
                const int tab = selectedTab_;
                // Both kinds of tab are requested at their trimmed address: blanks around it would make
                // the address unusable.
                const std::optional<QString> url = channelsSection ? home_rules::channelUrlFor(tabs[tab])
                    : tabs[tab].url                                ? std::optional(tabs[tab].url->trimmed())
                                                                   : std::nullopt;
                if (!url || url->isEmpty()) {
                    channelsSection ? channels_.clear() : matches_.clear();
                } else {
                    auto request = channelsSection ? services_->channelApi()->get(*url) : services_->matchApi()->get(*url);
                    const ResponseModel response = co_await request;
                    if (!guard || closed_)
                        co_return;
                    // A newer load (another tab, section or refresh) owns the list now.
                    if (mine == loadSequence_ && section == section_ && tab == selectedTab_) {
                        if (!response.status)
                            failure = QStringLiteral("Exception: ") + response.message;
                        else if (channelsSection)
                            channels_ = response.dataAs<QList<ChannelModel>>().value_or(QList<ChannelModel>());
                        else
                            matches_ = response.dataAs<QList<MatchModel>>().value_or(QList<MatchModel>());
                        // Marked after a successful answer alone, so after a failure listTab_
                        // still names the tab whose list is really held.
                        if (response.status)
                            listTab_ = tab;
                    }
                }
            }
        }
    } catch (const ApiSessionExpiredException &) {
        // Just noted here: C++ does not allow co_await inside a catch handler, so the logout has
        // to wait until after the block.
        expired = true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!guard || closed_)
        co_return;
    if (expired && session_) {
        auto logout = session_->logout(true);
        co_await logout;
        if (!guard || closed_)
            co_return;
    }
    // Tested again because the logout is a wait too, during which a newer load may have started,
    // for instance from the session's change signal. That load then sets the error and ends the
    // loading state.
    if (mine != loadSequence_)
        co_return;
    // A list never stays on screen under another tab's name: when the selected tab's load did not
    // deliver (failure, expiry), the list of the tab chosen before goes.
    if (listTab_ != selectedTab_) {
        matches_.clear();
        channels_.clear();
    }
    // An expiry leaves the error text empty and is recorded separately, which keeps
    // serviceUnreachable from reporting it as a service that can't be reached.
    errorText_ = failure;
    expiredLoad_ = expired;
    loading_ = false;
    Q_EMIT changed();
    // The session expired on the configuration request itself: it is asked for again at once, now
    // as a guest, so that the home does not stay without its slides, menus and tabs (once: a
    // service that refuses guests too is not asked in a loop).
    if (expired && !config_ && !reloadedAfterExpiry_) {
        // Set before load(), which runs at once up to its first wait and could otherwise come back
        // here with the flag still clear.
        reloadedAfterExpiry_ = true;
        load();
    }
}

void DesktopHomePage::setSection(const QString &name)
{
    if (const auto s = home_rules::sectionFromName(name))
        setSection(*s);
}

QString DesktopHomePage::sectionText() const { return home_rules::sectionName(section_); }

bool DesktopHomePage::hasVisibleChannelTabs() const { return !home_rules::visibleChannelTabs(config_).isEmpty(); }

QList<TabModel> DesktopHomePage::currentTabs() const { return home_rules::currentTabs(config_, section_); }

void DesktopHomePage::setSection(Section section)
{
    // Comes before the comparison below, so asking for Channels without visible channel tabs while
    // already on Home changes nothing and loads nothing.
    if (section == HomeSection::Channels && !hasVisibleChannelTabs())
        section = HomeSection::Home;
    if (section == section_)
        return;
    section_ = section;
    selectedTab_ = 0;
    matches_.clear();
    channels_.clear();
    // Tab numbers mean something within one section alone: a kept 0 would make runLoad take the
    // old section's list for the new section's first tab.
    listTab_.reset();
    Q_EMIT changed();
    load();
}

// Takes the index as given, since runLoad brings it into range. Choosing the current tab again
// reloads it, and the held list stays until the load ends.
void DesktopHomePage::chooseTab(int index)
{
    selectedTab_ = index;
    Q_EMIT changed();
    load();
}

// The order matters: free mode lets guests through, then an account is required, then premium. An
// unset premium flag counts as not premium. After a false result the caller gives up, and the
// match or channel does not open by itself once the viewer has signed in.
bool DesktopHomePage::ensureCanWatch()
{
    if (config_ && config_->freeMode == true)
        return true;
    if (!session_ || !session_->account()) {
        Q_EMIT loginRequested();
        showLoginGate();
        return false;
    }
    if (session_->account()->isPremium == true)
        return true;
    QCoro::connect(showPremiumAlert(), this, [] {});
    return false;
}

QCoro::Task<> DesktopHomePage::showPremiumAlert()
{
    QPointer<DesktopHomePage> guard(this);
    if (!dialogs_)
        co_return;
    auto dialog = dialogs_->open(Screen::premiumContact, {{QStringLiteral("contacts"), contactLinkRows()}});
    const QVariant chosen = co_await dialog;
    // The dialog's result is the chosen address; closing it with an invalid or null value opens
    // nothing.
    if (guard && !closed_ && chosen.isValid() && !chosen.isNull())
        openExternalUrl(chosen.toString());
}

void DesktopHomePage::showLoginGate()
{
    QCoro::connect(pushLogin(), this, [] {});
}

QCoro::Task<> DesktopHomePage::pushLogin()
{
    if (!navigator_ || !session_)
        co_return;
    auto screen = runScreen(navigator_, Screen::login, new DesktopLoginPage(session_));
    co_await screen;
}

void DesktopHomePage::openMatch(int index)
{
    // The gate comes last because it can bring up the sign-in page or the premium dialog, which a
    // bad index should not do.
    if (index < 0 || index >= matches_.size() || !ensureCanWatch())
        return;
    QCoro::connect(pushMatch(matches_.at(index)), this, [] {});
}

ScoreShield *DesktopHomePage::scores() const { return services_ ? services_->scores() : nullptr; }

void DesktopHomePage::revealScore(int index)
{
    // Read through at(): a non-const index would copy the day's list away from the cards' copy.
    if (scores() && index >= 0 && index < matches_.size())
        scores()->reveal(matches_.at(index));
}

int DesktopHomePage::multiViewCount() const { return services_ && services_->multiView() ? services_->multiView()->count() : 0; }

void DesktopHomePage::openMultiView()
{
    if (dispatcher_)
        QCoro::connect(dispatcher_->openMultiView(), this, [] {});
}

void DesktopHomePage::setReminders(KickoffReminders *reminders)
{
    // Cuts the former object's connections to this page; otherwise its changes would go on
    // rebuilding the cards. Passing null is allowed, and the refresh below then clears the
    // reminder marks.
    if (reminders_)
        reminders_->disconnect(this);
    reminders_ = reminders;
    if (reminders_)
        connect(reminders_, &KickoffReminders::changed, this, &DesktopHomePage::refreshCardModels);
    refreshCardModels();
}

void DesktopHomePage::openMatchDetail(const MatchModel &match)
{
    if (!ensureCanWatch())
        return;
    QCoro::connect(pushMatch(match), this, [] {});
}

// Takes the match by value: the coroutine waits until the screen closes, and the list the match
// came from may be replaced meanwhile.
QCoro::Task<> DesktopHomePage::pushMatch(MatchModel match)
{
    if (!navigator_)
        co_return;
    if (dispatcher_)
        dispatcher_->prepareBuiltInPlayer();
    auto *page = new DesktopMatchDetailPage(match, services_, dispatcher_);
    page->setReminders(reminders_);
    auto screen = runScreen(navigator_, Screen::matchDetail, page);
    co_await screen;
}

void DesktopHomePage::openChannel(int index)
{
    // The dispatcher is tested after the gate, so a guest is still led to the sign-in page when
    // there is none.
    if (index < 0 || index >= channels_.size() || !ensureCanWatch() || !dispatcher_)
        return;
    const ChannelModel channel = channels_.at(index);
    dispatcher_->prepareBuiltInPlayer();
    QPointer<DesktopHomePage> guard(this);
    QCoro::connect(dispatcher_->chooseSource(channel.streams.value_or(QList<LinkModel>()), textOr(channel.name, QStringLiteral("Channel")),
                                             [guard] { return guard && !guard->closed_; }),
                   this, [] {});
}

// Unlike openContact, tells the viewer when an address is refused or can't be opened.
void DesktopHomePage::openExternalUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || !link_rules::isOpenableExternally(parsed)) {
        if (messages_)
            messages_->showError(QStringLiteral("Invalid link"));
        return;
    }
    platform::UrlLauncher *launcher = services_ && services_->platform() ? services_->platform()->urls.get() : nullptr;
    // A missing launcher is treated like a failed open. The message is held back once the page has
    // been closed.
    if ((!launcher || !launcher->open(parsed)) && messages_ && !closed_)
        messages_->showError(QStringLiteral("Could not open link"));
}

} // namespace orvane
