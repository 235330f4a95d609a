#pragma once

#include "core/dialog_service.h"
#include "core/message_bar.h"
#include "features/multiview/multi_view_page.h"
#include "features/player/desktop_player_page.h"
#include "features/player/external_player_prefs.h"
#include "features/web/youtube_player_view.h"
#include "models/link_model.h"
#include "platform/platform.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWindow>

#include <chrono>
#include <functional>

namespace orvane {

class DesktopServices;
class DialogService;
class MessageBar;
class Navigator;
class VideoPlayerFactory;
class MiniPlayer;
class DesktopEmbedPage;
class DesktopYouTubePage;

// How one caller applies the dispatch rule.
struct DispatchRequest
{
    QString title;
    // The league, for the desktop's media panel.
    QString artist;
    // The built-in player's live flag.
    bool live = true;
    // The home screen tells the viewer why nothing opened (empty address, no YouTube id).
    bool explainRefusals = true;
    // How long a successful external launch keeps the dispatch running.
    std::chrono::milliseconds waitAfterLaunch{0};
    // The links of the same match or channel as the screen shows them, and the chosen one's place
    // among them: the built-in player moves on to the next when one fails. None: the link alone.
    QList<PlayerSource> alternatives;
    int chosen = -1;
    // Whether the calling screen is still open (notices are shown only then).
    std::function<bool()> stillShown = [] { return true; };
};

// The one rule that routes a stream link to its road: YouTube links to the YouTube screen, embed
// links to the embed screen, everything else to the viewer's external player, with the built-in
// player as the fallback. A dispatch ends when the screen it opened has been closed.
class StreamDispatcher : public QObject
{
    Q_OBJECT
public:
    StreamDispatcher(DesktopServices *services, Navigator *navigator, DialogService *dialogs, MessageBar *messages,
                     VideoPlayerFactory *players, YoutubeOrigins origins = YoutubeOrigins::fromBuildSettings(), QObject *parent = nullptr);

    // Steps from the address on: routes the link and waits for the opened screen to close.
    QCoro::Task<> dispatch(LinkModel link, DispatchRequest request);
    // The home screen's channel road: no links is a notice; otherwise the picker (also for one link),
    // then the chosen link with the home screen's rules.
    QCoro::Task<> chooseSource(
        QList<LinkModel> links, QString pickerTitle, std::function<bool()> stillShown = [] { return true; });

    // The link's type as the dispatch compares it: trimmed, lower-cased; empty when absent.
    static QString dispatchType(const LinkModel &link);
    // The home screen's title: the link's name when not blank, else the picker's title.
    static QString homeTitle(const LinkModel &link, const QString &pickerTitle);
    // "<count> source(s) available".
    static QString sourceCountText(int count);
    // "Source <n>" for a link without a name.
    static QString sourceLabel(const LinkModel &link, int number);
    // A link's icon by its type (lower-cased, not trimmed): YouTube, a web page, else `streamIcon`.
    static QString linkIcon(const LinkModel &link, const QString &streamIcon);
    // The picker tile's icon.
    static QString sourceIcon(const LinkModel &link) { return linkIcon(link, QStringLiteral("play_circle_filled")); }

    void setHostOs(HostOs os) { os_ = os; }
    // A match's or a channel's sources are about to be shown: the built-in player gets ready.
    void prepareBuiltInPlayer();
    // The mini-player window the built-in player may move to; the screen it sits on by default is
    // the one of `window`.
    void setMiniPlayer(MiniPlayer *mini, QWindow *window);
    // Stops whatever this dispatch is playing (the built-in player, in its screen or the mini-player,
    // an embed page or YouTube), as leaving it would; its screen goes when the navigator closes it.
    void stopPlayback();

    // Whether the built-in player can play the link (what a multi-view tile needs).
    static bool playsBuiltIn(const LinkModel &link) { return DesktopPlayerPage::canPlay(link); }
    // Adds a stream to the multi-view: the chosen link with its match's or channel's other links for
    // failover. Tells the viewer when the multi-view is full or holds it already; false then.
    bool addToMultiView(const QString &title, const QList<PlayerSource> &sources, int chosen, const QString &artist = {});
    // The multi-view screen with the gathered streams, until it is left (every stream stops); a tile
    // opened alone shows in the full player, back to the grid with Esc.
    QCoro::Task<> openMultiView();

private:
    void notice(const DispatchRequest &request, const QString &text);
    // One stream at a time: a new stream first closes the one playing in the mini-player.
    void closeMiniPlayer();
    // The built-in player's screen, and the mini-player when the viewer moves it there, until closed.
    QCoro::Task<> runPlayer(DesktopPlayerPage *page);

    QPointer<DesktopServices> services_;
    QPointer<Navigator> navigator_;
    QPointer<DialogService> dialogs_;
    QPointer<MessageBar> messages_;
    VideoPlayerFactory *players_;
    YoutubeOrigins origins_;
    HostOs os_ = currentHostOs();
    QPointer<MiniPlayer> mini_;
    // The stream screens now open (each goes when closed).
    QPointer<DesktopPlayerPage> player_;
    QPointer<DesktopEmbedPage> embed_;
    QPointer<DesktopYouTubePage> youtube_;
    QPointer<MultiViewPage> multiView_;
    QPointer<QWindow> window_;
    QCoro::Task<> showAlone(MultiViewPage *grid, DesktopPlayerPage *tile);
};

} // namespace orvane
