/*
 * Routes one stream link to a screen or to another program and keeps the coroutine running while
 * that lasts. A source picked from the dialog goes either to the multi-view list or into the same
 * dispatch, which tests the address, then the link type, then the viewer's player preference. The
 * built-in player has its own loop, because its page can move between a full screen and the mini
 * window several times. Pages are remembered in QPointers so that playback can be stopped from
 * elsewhere. As these objects can vanish while a coroutine is suspended, code that resumes checks
 * its local guards before it touches members or pages.
 */
#include "features/dispatch/stream_dispatch.h"

#include "core/desktop_services.h"
#include "core/link_rules.h"
#include "core/navigator.h"
#include "features/player/desktop_player_page.h"
#include "features/player/mini_player.h"
#include "features/player/stream_headers.h"
#include "features/web/desktop_embed_page.h"
#include "features/web/desktop_youtube_page.h"
#include "models/service_text.h"

#include <QJSEngine>
#include <QJSValue>
#include <QCoroTimer>
#include <QLoggingCategory>

namespace orvane {

// The category starts at warning level, so the debug line in dispatch stays silent until logging
// rules enable it.
Q_LOGGING_CATEGORY(lcDispatch, "orvane.dispatch", QtWarningMsg)

StreamDispatcher::StreamDispatcher(DesktopServices *services, Navigator *navigator, DialogService *dialogs, MessageBar *messages,
                                   VideoPlayerFactory *players, YoutubeOrigins origins, QObject *parent)
    : QObject(parent), services_(services), navigator_(navigator), dialogs_(dialogs), messages_(messages), players_(players),
      origins_(std::move(origins))
{ }

// A stored type of " YouTube " compares as "youtube"; an absent type becomes an empty string,
// which matches neither web road and so falls through to the players.
QString StreamDispatcher::dispatchType(const LinkModel &link) { return link.type.value_or(QString()).trimmed().toLower(); }

QString StreamDispatcher::homeTitle(const LinkModel &link, const QString &pickerTitle) { return textOr(link.name, pickerTitle); }

QString StreamDispatcher::sourceCountText(int count)
{
    // A count of 1 gives "1 source available"; 0 and 2 take the plural, as in "0 sources
    // available".
    return QStringLiteral("%1 source%2 available").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString StreamDispatcher::linkIcon(const LinkModel &link, const QString &streamIcon)
{
    const QString type = link.type.value_or(QString()).toLower();
    if (type == QLatin1StringView("youtube"))
        return QStringLiteral("smart_display");
    if (type == QLatin1StringView("embed"))
        return QStringLiteral("web");
    return streamIcon;
}

QString StreamDispatcher::sourceLabel(const LinkModel &link, int number)
{
    // An absent name is replaced by the number, which callers count from one: the link at index 0
    // becomes "Source 1". A name that is present is used as stored.
    return link.name ? *link.name : QStringLiteral("Source %1").arg(number);
}

// The request's stillShown is called here, so it must hold a callable; an empty std::function
// would throw. Without a message bar it is not called at all.
void StreamDispatcher::notice(const DispatchRequest &request, const QString &text)
{
    if (messages_ && request.stillShown())
        messages_->showError(text);
}

// Both parameters are taken by value so that they live in the coroutine's frame across every
// suspension, whatever the caller does with its own copies.
QCoro::Task<> StreamDispatcher::dispatch(LinkModel link, DispatchRequest request)
{
    QPointer<StreamDispatcher> guard(this);
    // An address of spaces only counts as empty. The trimmed copy serves this test and the YouTube
    // id; the other roads receive the link itself.
    const QString address = link.url.value_or(QString()).trimmed();
    if (address.isEmpty()) {
        if (request.explainRefusals)
            notice(request, QStringLiteral("Invalid stream URL"));
        co_return;
    }
    const QString type = dispatchType(link);
    if (type == QLatin1StringView("youtube")) {
        // The id is extracted before anything is closed, so a link without one leaves the
        // mini-player running.
        const auto id = DesktopYouTubePage::extractId(address);
        if (!id) {
            if (request.explainRefusals)
                notice(request, QStringLiteral("Cannot extract YouTube video ID"));
            co_return;
        }
        closeMiniPlayer();
        auto *page = new DesktopYouTubePage(*id, request.title, services_ ? services_->platform()->windowManager.get() : nullptr, origins_);
        // Remembered before the screen is awaited, since stopPlayback may be called while this
        // coroutine is suspended.
        youtube_ = page;
        auto screen = runScreen(navigator_, Screen::youtube, page);
        co_await screen;
        co_return;
    }
    if (type == QLatin1StringView("embed")) {
        closeMiniPlayer();
        auto *page = new DesktopEmbedPage(link, services_, request.title, services_ ? services_->platform()->windowManager.get() : nullptr);
        embed_ = page;
        auto screen = runScreen(navigator_, Screen::embed, page);
        co_await screen;
        co_return;
    }

    platform::Platform *platform = services_ ? services_->platform() : nullptr;
    const ExternalPlayer player = ExternalPlayerPrefs::load(services_ ? services_->prefs() : nullptr);
    const StreamMediaSource source = streamMediaSourceFor(link);
    // An address that is not a network stream is never handed to another program; the built-in
    // player below shows it as unusable.
    if (player != ExternalPlayer::builtIn && platform && link_rules::isNetworkStream(QUrl(source.url, QUrl::StrictMode))) {
        closeMiniPlayer();
        auto launch = ExternalPlayerPrefs::launch(player, source.url, source.headers, platform->processes.get(), os_);
        const PlayerLaunchResult result = co_await launch;
        // The dispatcher may have been destroyed during the launch, so members are off limits
        // until this check has passed.
        if (!guard)
            co_return;
        if (result.launched) {
            if (request.waitAfterLaunch.count() > 0)
                co_await QCoro::sleepFor(request.waitAfterLaunch);
            co_return;
        }
        // Shown whatever explainRefusals says: it explains why the built-in player opens instead
        // of the chosen one. The dispatch then carries on below.
        if (result.message)
            notice(request, externalPlayerInfo(player).shortLabel + QStringLiteral(": ") + *result.message);
        qCDebug(lcDispatch) << "external player did not start; the built-in player takes over";
    }
    if (!guard || !players_)
        co_return;
    auto *page = new DesktopPlayerPage(link, request.title, request.live, players_, platform ? platform->windowManager.get() : nullptr,
                                       services_ ? services_->prefs() : nullptr, platform ? platform->screenSaver.get() : nullptr);
    // The default of -1 means the caller gave no list, and the page keeps its single link; 0 is a
    // valid choice, the first alternative.
    if (request.chosen >= 0)
        page->setAlternatives(request.alternatives, request.chosen);
    if (platform && platform->mediaSession)
        page->publishTo(platform->mediaSession.get(), request.artist);
    auto screen = runPlayer(page);
    co_await screen;
}

void StreamDispatcher::prepareBuiltInPlayer()
{
    if (players_)
        players_->prepare();
}

void StreamDispatcher::setMiniPlayer(MiniPlayer *mini, QWindow *window)
{
    mini_ = mini;
    window_ = window;
}

void StreamDispatcher::closeMiniPlayer()
{
    if (mini_)
        mini_->closeCurrent();
}

void StreamDispatcher::stopPlayback()
{
    closeMiniPlayer();
    if (multiView_)
        multiView_->close();
    // A player playing in the mini window is the same page as player_, because runPlayer keeps one
    // page for both places.
    if (player_)
        player_->close();
    if (embed_)
        embed_->close();
    if (youtube_)
        youtube_->close();
}

// Owns the page from here to its deletion. Each turn of the loop is one stay on the full screen,
// followed by a stay in the mini window if the viewer moved it there; coming back pushes the same
// page again, so playback continues.
QCoro::Task<> StreamDispatcher::runPlayer(DesktopPlayerPage *page)
{
    closeMiniPlayer();
    player_ = page;
    page->setMiniPlayerAvailable(mini_ != nullptr);
    // The page outlives each screen that shows it, so the QML engine must not collect it; the
    // deleteLater at the end releases it.
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    QPointer<DesktopPlayerPage> guard(page);
    QPointer<StreamDispatcher> self(this);
    while (guard && !guard->isClosed() && navigator_) {
        auto push = navigator_->push(Screen::player,
                                     {{QStringLiteral("controller"), QVariant::fromValue(page)},
                                      {QStringLiteral("navigator"), QVariant::fromValue(navigator_.data())}});
        co_await push;
        // The dispatcher is tested first because mini_ is its member. A page that is not in
        // mini-player mode after its screen has gone was simply left, so the loop ends.
        if (!self || !guard || guard->isClosed() || !guard->miniPlayer() || !mini_)
            break;
        // The screen has gone to the corner: the same player plays on in the mini window until the
        // viewer brings it back (the screen is shown again) or closes it.
        mini_->show(page, window_ ? window_->screen() : nullptr);
        // Resumes on the next change of mode, either back to the full screen or closed. The loop
        // condition tells them apart: a closed page is not pushed again.
        co_await qCoro(page, &DesktopPlayerPage::miniPlayerChanged);
        if (!self || !guard)
            break;
        if (mini_)
            mini_->clear(page);
    }
    // Reached also when the dispatcher is gone, so only the local guard is used from here. The
    // wait lets the page finish closing before it is deleted, but gives up after
    // screenTeardownLimit.
    if (guard && !guard->isClosed())
        co_await qCoro(guard.data(), &DesktopPlayerPage::closed, screenTeardownLimit);
    if (guard)
        guard->deleteLater();
}

bool StreamDispatcher::addToMultiView(const QString &title, const QList<PlayerSource> &sources, int chosen, const QString &artist)
{
    MultiViewList *list = services_ ? services_->multiView() : nullptr;
    // The chosen position must index the sources; anything else is refused without a message, as
    // is a missing list.
    if (!list || chosen < 0 || chosen >= sources.size())
        return false;
    MultiViewStream stream{title, sources, chosen, artist};
    // Tested before the full check, so adding a stream twice to a full list reports the duplicate
    // and doesn't ask the viewer to remove one.
    if (list->contains(stream.address())) {
        if (messages_)
            messages_->showError(QStringLiteral("This stream is in the multi-view already"));
        return false;
    }
    if (list->full()) {
        if (messages_)
            messages_->showError(QStringLiteral("The multi-view holds four streams: remove one first"));
        return false;
    }
    if (!list->add(std::move(stream)))
        return false;
    // The count is read after the add, so the first stream reads "1 of 4". The button may be
    // pressed long afterwards, hence the guarded pointer in its handler.
    if (messages_)
        messages_->showNotice(QStringLiteral("Added to multi-view (%1 of 4)").arg(list->count()), QStringLiteral("Open"),
                              [self = QPointer<StreamDispatcher>(this)] {
                                  if (self)
                                      QCoro::connect(self->openMultiView(), self.data(), [] {});
                              });
    return true;
}

QCoro::Task<> StreamDispatcher::openMultiView()
{
    MultiViewList *list = services_ ? services_->multiView() : nullptr;
    // A grid that still exists blocks a second one. multiView_ is never reset by hand: it clears
    // itself when the page is deleted.
    if (!list || list->count() == 0 || !navigator_ || multiView_)
        co_return;
    // Its streams play instead of whatever plays now: the mini-player's stream, or a player or web
    // page screen (the "Open" of the notice can be pressed over one); those screens go.
    const bool screenPlaying = (player_ && !player_->isClosed() && !player_->miniPlayer()) || embed_ || youtube_;
    stopPlayback();
    if (screenPlaying)
        navigator_->closeAll();
    platform::Platform *platform = services_ ? services_->platform() : nullptr;
    auto *page = new MultiViewPage(list, players_, platform);
    multiView_ = page;
    QJSEngine::setObjectOwnership(page, QJSEngine::CppOwnership);
    QPointer<MultiViewPage> guard(page);
    QPointer<StreamDispatcher> self(this);
    connect(page, &MultiViewPage::openAloneRequested, this,
            [this, page](DesktopPlayerPage *tile) { QCoro::connect(showAlone(page, tile), this, [] {}); });
    auto push = navigator_->push(
        Screen::multiView,
        {{QStringLiteral("controller"), QVariant::fromValue(page)}, {QStringLiteral("navigator"), QVariant::fromValue(navigator_.data())}});
    co_await push;
    // The grid's screen is popped but still slides away with its tiles: they keep their controllers
    // until it has gone (it closes the grid then).
    if (guard && !guard->isClosed())
        co_await qCoro(guard.data(), &MultiViewPage::closed, screenTeardownLimit);
    // Only locals are used after the wait, so this cleanup also runs when the dispatcher has gone.
    // The explicit close covers a wait that timed out.
    if (guard) {
        guard->close();
        guard->deleteLater();
    }
}

// Shows a tile's own player page full screen; the page is not deleted here. The grid is told
// through aloneClosed on both ways out, even when there is no navigator to show the tile.
QCoro::Task<> StreamDispatcher::showAlone(MultiViewPage *grid, DesktopPlayerPage *tile)
{
    QPointer<MultiViewPage> guard(grid);
    QPointer<StreamDispatcher> self(this);
    if (!navigator_) {
        grid->aloneClosed();
        co_return;
    }
    // The mini-player is ruled out for a tile, since this push has no loop like runPlayer's to
    // follow it into the corner.
    tile->setMiniPlayerAvailable(false);
    auto push = navigator_->push(
        Screen::player,
        {{QStringLiteral("controller"), QVariant::fromValue(tile)}, {QStringLiteral("navigator"), QVariant::fromValue(navigator_.data())}});
    co_await push;
    if (guard)
        guard->aloneClosed();
}

QCoro::Task<> StreamDispatcher::chooseSource(QList<LinkModel> links, QString pickerTitle, std::function<bool()> stillShown)
{
    QPointer<StreamDispatcher> guard(this);
    DispatchRequest request;
    // Copied, not moved: the same function is called again once the picker closes.
    request.stillShown = stillShown;
    if (links.isEmpty()) {
        notice(request, QStringLiteral("No stream sources available"));
        co_return;
    }
    if (!dialogs_)
        co_return;
    QVariantList rows;
    for (int i = 0; i < links.size(); ++i)
        rows << QVariantMap{{QStringLiteral("label"), sourceLabel(links[i], i + 1)},
                            {QStringLiteral("glyph"), sourceIcon(links[i])},
                            {QStringLiteral("multiView"), playsBuiltIn(links[i])}};
    auto open = dialogs_->open(Screen::sourcePicker,
                               {{QStringLiteral("title"), pickerTitle},
                                {QStringLiteral("countText"), sourceCountText(int(links.size()))},
                                {QStringLiteral("sources"), rows}});
    QVariant chosen = co_await open;
    if (!guard || !stillShown())
        co_return;
    // A tile's position, or { "multiView": position } from its "Add to multi-view" control.
    if (chosen.metaType() == QMetaType::fromType<QJSValue>())
        chosen = chosen.value<QJSValue>().toVariant();
    const bool toMultiView = chosen.typeId() == QMetaType::QVariantMap;
    bool ok = false;
    const int index = toMultiView ? chosen.toMap().value(QStringLiteral("multiView")).toInt(&ok) : chosen.toInt(&ok);
    // A dismissed picker yields no number, so ok stays false and nothing opens. With three links,
    // positions 0 to 2 pass.
    if (!chosen.isValid() || chosen.isNull() || !ok || index < 0 || index >= links.size())
        co_return;
    request.title = homeTitle(links[index], pickerTitle);
    // Built from all links in their original order, so the picked index is valid for the
    // alternatives too.
    for (int i = 0; i < links.size(); ++i)
        request.alternatives << PlayerSource{links[i], sourceLabel(links[i], i + 1)};
    if (toMultiView) {
        // A tile is known by its channel: several channels' "HD" would not tell them apart.
        if (playsBuiltIn(links[index]))
            addToMultiView(pickerTitle, request.alternatives, index);
        co_return;
    }
    request.chosen = index;
    request.live = true;
    request.explainRefusals = true;
    auto run = dispatch(links[index], request);
    co_await run;
}

} // namespace orvane
