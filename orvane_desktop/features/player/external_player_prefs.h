#pragma once

#include "features/player/stream_headers.h"
#include "platform/platform.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// Where direct media streams play: the app's own player or an external one.
enum class ExternalPlayer { builtIn, vlc, iina, mpvNet, mpv };

struct ExternalPlayerInfo
{
    ExternalPlayer player;
    QString storedName; // the preference's value
    QString shortLabel; // notices, player tiles
    QString cardLabel; // the account panel's cards
    QString iconAsset; // under assets/images/
    QString downloadUrl; // empty for the built-in player
};

const ExternalPlayerInfo &externalPlayerInfo(ExternalPlayer player);

// The outcome of starting an external player: success; silent failure; failure with a message.
struct PlayerLaunchResult
{
    bool launched = false;
    std::optional<QString> message;

    static PlayerLaunchResult success() { return {true, std::nullopt}; }
    static PlayerLaunchResult silentFailure() { return {false, std::nullopt}; }
    static PlayerLaunchResult failure(QString text) { return {false, std::move(text)}; }
};

enum class HostOs { macOS, gnuLinux, windows };
HostOs currentHostOs();

// The viewer's player choice ("external_player" in the preferences) and the launch of external
// players. Programs are started with argument lists, never through a shell.
class ExternalPlayerPrefs
{
public:
    static inline const QString key = QStringLiteral("external_player");

    static ExternalPlayer load(PreferencesStore *prefs);
    static void save(PreferencesStore *prefs, ExternalPlayer player);
    // The players offered for choice on a system: macOS built-in, VLC, IINA; Linux built-in, VLC,
    // mpv; Windows built-in, VLC, mpvnet.
    static QList<ExternalPlayer> availableForPlatform(HostOs os = currentHostOs());
    static QCoro::Task<bool> isInstalled(ExternalPlayer player, platform::ProcessRunner *processes, HostOs os = currentHostOs());
    // Starts `player` on `address` with `headers` (those of streamMediaSourceFor).
    static QCoro::Task<PlayerLaunchResult> launch(ExternalPlayer player, QString address, HeaderMap headers,
                                                  platform::ProcessRunner *processes, HostOs os = currentHostOs());

    // The first candidate found: a path (it holds "/" or "\\") that is an existing file, or a program
    // name that `which` finds (the name itself is returned).
    static QCoro::Task<std::optional<QString>> findBinary(QStringList candidates, platform::ProcessRunner *processes);
    static QCoro::Task<PlayerLaunchResult> launchMacOS(ExternalPlayer player, QString address, HeaderMap headers,
                                                       platform::ProcessRunner *processes);
    static QCoro::Task<PlayerLaunchResult> launchLinux(ExternalPlayer player, QString address, HeaderMap headers,
                                                       platform::ProcessRunner *processes);

    static QStringList vlcCandidates(HostOs os);
    static QStringList mpvCandidates();
    // "iina://open?url=…[&mpv-http-header-fields=…&mpv-ytdl=no]", each value percent-encoded.
    static QString iinaOpenUrl(const QString &address, const HeaderMap &headers);
    static QStringList vlcArguments(const QString &address, const HeaderMap &headers);
    // mpv's arguments: the request headers are not among them (every local user can read a command
    // line) but in an options file readable by this user only, which mpv is told to include.
    static QStringList mpvArguments(const QString &address, const QString &optionsFile);
    // The headers as mpv options ("referrer", "user-agent", one "http-header-fields-append" per other
    // header), each value in mpv's length-prefixed form so no character of it is read as syntax.
    static QByteArray mpvOptions(const HeaderMap &headers);
    // Writes the options to a new file readable by this user only, in the user's runtime folder;
    // files left by earlier launches go first. Empty on failure.
    static QString writePrivateOptions(const QByteArray &options);
    // The domain named in "not found" notices, from a download address ("www." left out).
    static QString domainOf(const QString &url);
};

} // namespace orvane
