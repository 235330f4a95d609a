/*
 * Keeps the viewer's choice of video player and starts the chosen external one on a stream,
 * passing on the HTTP headers the stream needs. A launch drops line breaks from the headers, picks
 * the path for the host system, finds the program among a list of candidates, and hands over
 * address and headers in the form that player understands: arguments for VLC, a private options
 * file for mpv, a URL for IINA. The outcome comes back as a PlayerLaunchResult, with text for the
 * viewer where there is something to tell. One static table supplies the stored names, labels and
 * download addresses used by loading, saving and the failure messages.
 */
#include "features/player/external_player_prefs.h"

#include "constants/orvane_endpoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace orvane {

// Looks the row up by the enumerator's number, without a range check, so the rows must stand in
// the order of the enumerator values and a new player needs its row at the matching place. The
// table is built on the first call and then kept, so callers may hold the returned reference.
const ExternalPlayerInfo &externalPlayerInfo(ExternalPlayer player)
{
    static const QList<ExternalPlayerInfo> table{
        {ExternalPlayer::builtIn, QStringLiteral("builtIn"), QStringLiteral("Built-in"), QStringLiteral("Built-in player"),
         QStringLiteral("assets/images/icon_app.png"), QString()},
        {ExternalPlayer::vlc, QStringLiteral("vlc"), QStringLiteral("VLC"), QStringLiteral("VLC player"),
         QStringLiteral("assets/images/icon_vlc.png"), build::vlcDownloadUrl()},
        {ExternalPlayer::iina, QStringLiteral("iina"), QStringLiteral("IINA"), QStringLiteral("IINA player"),
         QStringLiteral("assets/images/icon_iina.png"), build::iinaDownloadUrl()},
        {ExternalPlayer::mpvNet, QStringLiteral("mpvNet"), QStringLiteral("mpvnet"), QStringLiteral("mpvnet player"),
         QStringLiteral("assets/images/icon_mpv.png"), build::mpvNetDownloadUrl()},
        {ExternalPlayer::mpv, QStringLiteral("mpv"), QStringLiteral("mpv"), QStringLiteral("mpv player"),
         QStringLiteral("assets/images/icon_mpv.png"), build::mpvDownloadUrl()},
    };
    return table[int(player)];
}

// Decided when the program is built, not when it runs. A system that is neither macOS nor Windows
// counts as gnuLinux.
HostOs currentHostOs()
{
#if defined(Q_OS_MACOS)
    return HostOs::macOS;
#elif defined(Q_OS_WIN)
    return HostOs::windows;
#else
    return HostOs::gnuLinux;
#endif
}

// Compares the saved text with each player's storedName. With nothing saved, or a name that is no
// longer in the table, the built-in player is the result, so renaming a storedName makes viewers
// who had chosen that player fall back to it.
ExternalPlayer ExternalPlayerPrefs::load(PreferencesStore *prefs)
{
    const QString stored = prefs->getString(key).value_or(QString());
    for (ExternalPlayer p :
         {ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::iina, ExternalPlayer::mpvNet, ExternalPlayer::mpv})
        if (externalPlayerInfo(p).storedName == stored)
            return p;
    return ExternalPlayer::builtIn;
}

void ExternalPlayerPrefs::save(PreferencesStore *prefs, ExternalPlayer player)
{
    // The name is saved rather than the enumerator's number, so reordering the enumerators does
    // not change what an earlier saved choice means.
    prefs->setString(key, externalPlayerInfo(player).storedName);
}

QList<ExternalPlayer> ExternalPlayerPrefs::availableForPlatform(HostOs os)
{
    switch (os) {
    case HostOs::macOS:
        return {ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::iina};
    case HostOs::gnuLinux:
        return {ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::mpv};
    case HostOs::windows:
        return {ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::mpvNet};
    }
    // Reached only with a value outside the cases above; the built-in player needs no host
    // program, so it can still be offered.
    return {ExternalPlayer::builtIn};
}

// The order is the order of preference, since findBinary takes the first match. The macOS entries
// are all full paths and are checked as files; elsewhere the bare name comes first and is looked
// up on the PATH.
QStringList ExternalPlayerPrefs::vlcCandidates(HostOs os)
{
    if (os == HostOs::macOS)
        return {QStringLiteral("/Applications/VLC.app/Contents/MacOS/VLC"), QStringLiteral("/opt/homebrew/bin/vlc"),
                QStringLiteral("/usr/local/bin/vlc")};
    return {QStringLiteral("vlc"), QStringLiteral("/usr/bin/vlc"), QStringLiteral("/usr/local/bin/vlc"), QStringLiteral("/snap/bin/vlc")};
}

QStringList ExternalPlayerPrefs::mpvCandidates()
{
    return {QStringLiteral("mpv"), QStringLiteral("/usr/bin/mpv"), QStringLiteral("/usr/local/bin/mpv"), QStringLiteral("/snap/bin/mpv")};
}

QString ExternalPlayerPrefs::domainOf(const QString &url)
{
    QString host = QUrl(url).host();
    if (host.startsWith(QLatin1StringView("www.")))
        host = host.mid(4);
    return host;
}

// Tries the candidates one after another and returns the first that exists, exactly as it was
// listed: a bare "vlc" comes back as "vlc", not as the path that was found for it. The list is
// taken by value so that it lives in the coroutine while a lookup is awaited; `processes` is a
// plain pointer and must outlive the task.
QCoro::Task<std::optional<QString>> ExternalPlayerPrefs::findBinary(QStringList candidates, platform::ProcessRunner *processes)
{
    for (const QString &candidate : candidates) {
        if (candidate.contains(QLatin1Char('/')) || candidate.contains(QLatin1Char('\\'))) {
            if (processes->fileExists(candidate))
                co_return candidate;
            // A path that does not exist is finished with here; only bare names go on to the PATH
            // lookup.
            continue;
        }
        // An exit code of 0 means the name was found. If "which" itself cannot be started, the
        // candidate counts as absent and the next one is tried.
        const platform::ProcessResult which = co_await processes->run(QStringLiteral("which"), {candidate});
        if (which.started && which.exitCode == 0)
            co_return candidate;
    }
    co_return std::nullopt;
}

// Answers with the same candidate lists that the launch uses, so a player found here is found
// there by the same search. An exception during the check ends as "not installed" instead of
// reaching the caller.
QCoro::Task<bool> ExternalPlayerPrefs::isInstalled(ExternalPlayer player, platform::ProcessRunner *processes, HostOs os)
{
    try {
        switch (player) {
        case ExternalPlayer::builtIn:
            co_return true;
        case ExternalPlayer::vlc: {
            const std::optional<QString> found = co_await findBinary(vlcCandidates(os), processes);
            co_return found.has_value();
        }
        case ExternalPlayer::iina:
            co_return os == HostOs::macOS && processes->directoryExists(QStringLiteral("/Applications/IINA.app"));
        case ExternalPlayer::mpv: {
            // Agrees with availableForPlatform, which does not list mpv for macOS.
            if (os == HostOs::macOS)
                co_return false;
            const std::optional<QString> found = co_await findBinary(mpvCandidates(), processes);
            co_return found.has_value();
        }
        case ExternalPlayer::mpvNet:
            co_return false;
        }
    } catch (...) { }
    co_return false;
}

// Gives each value twice: as a global option before the address and as an option of the address
// after it. The order matters, because VLC applies an argument starting with ":" to the item
// before it. Only Referer and User-Agent are passed on; other headers have no argument here.
QStringList ExternalPlayerPrefs::vlcArguments(const QString &address, const HeaderMap &headers)
{
    QStringList args;
    if (headers.contains(QStringLiteral("Referer")))
        args << QStringLiteral("--http-referrer") << headers.value(QStringLiteral("Referer"));
    if (headers.contains(QStringLiteral("User-Agent")))
        args << QStringLiteral("--http-user-agent") << headers.value(QStringLiteral("User-Agent"));
    args << address;
    // VLC 3 ignores a user agent given as a global option: it sends its own. The same values given as
    // options of the address itself are the ones that reach the server.
    if (headers.contains(QStringLiteral("Referer")))
        args << QStringLiteral(":http-referrer=") + headers.value(QStringLiteral("Referer"));
    if (headers.contains(QStringLiteral("User-Agent")))
        args << QStringLiteral(":http-user-agent=") + headers.value(QStringLiteral("User-Agent"));
    return args;
}

// Writes one mpv option per line for the file that --include reads. Referer and User-Agent have
// options of their own; any other header is appended to the header list as "name: value".
QByteArray ExternalPlayerPrefs::mpvOptions(const HeaderMap &headers)
{
    const auto option = [](const char *name, const QString &value) {
        // mpv's "%n%" form gives the value's length up front, so quotes, "#" or spaces in it are
        // not interpreted. The length counts UTF-8 bytes, not characters: "Demo/1.0" becomes
        // user-agent=%8%Demo/1.0, while a single "é" would count as 2.
        const QByteArray bytes = value.toUtf8();
        return QByteArray(name) + "=%" + QByteArray::number(bytes.size()) + '%' + bytes + '\n';
    };
    QByteArray text;
    for (const auto &[name, value] : headers.entries()) {
        if (name == QLatin1StringView("Referer"))
            text += option("referrer", value);
        else if (name == QLatin1StringView("User-Agent"))
            text += option("user-agent", value);
        else
            text += option("http-header-fields-append", name + QStringLiteral(": ") + value);
    }
    return text;
}

// Puts the options in a new file in a folder only the owner can enter, which keeps the headers off
// mpv's command line. Returns the file's path, or an empty string when the folder or the file
// cannot be made, which launchLinux turns into a failed launch.
QString ExternalPlayerPrefs::writePrivateOptions(const QByteArray &options)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    folder += QStringLiteral("/orvane-player");
    QDir dir;
    if (!dir.mkpath(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    // A player started earlier read its file long ago.
    for (const QString &old : QDir(folder).entryList({QStringLiteral("mpv-*.conf")}, QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + old);
    // A fresh random name for each launch goes with NewOnly below, which refuses to open a file
    // that already exists.
    const QString path = folder + QStringLiteral("/mpv-%1.conf").arg(QUuid::createUuid().toString(QUuid::Id128));
    QFile file(path);
    // Created with the owner's rights only: there is no moment at which others may read it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    // A short write would leave mpv with half an option, so the partial file is removed and the
    // launch fails.
    if (file.write(options) != options.size()) {
        file.remove();
        return {};
    }
    // Closing flushes the buffered bytes, so the content is handed to the system before the player
    // is started.
    file.close();
    // Gone once the player has long read it, should no later launch sweep it.
    if (QCoreApplication::instance())
        QTimer::singleShot(std::chrono::seconds(30), QCoreApplication::instance(), [path] { QFile::remove(path); });
    return path;
}

// Turns off mpv's youtube-dl hook, so mpv opens the address itself, and shows the window before
// the stream has loaded. Because of the "--", an address starting with "-" is still read as an
// address, which is why launchLinux checks for that only with VLC.
QStringList ExternalPlayerPrefs::mpvArguments(const QString &address, const QString &optionsFile)
{
    // "--" ends the options before the address.
    QStringList args{QStringLiteral("--ytdl=no"), QStringLiteral("--force-window=immediate")};
    if (!optionsFile.isEmpty())
        args << QStringLiteral("--include=") + optionsFile;
    args << QStringLiteral("--") << address;
    return args;
}

namespace {

QString encodeComponent(const QString &value)
{
    // As a URI component: letters, digits and - _ . ! ~ * ' ( ) stay; everything else is %XX of UTF-8.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!~*'()")));
}

} // namespace

// Builds the link that IINA is registered to open, with the stream address and the headers as
// query values. Each value is encoded whole, so the address's own separators do not split the
// outer query: "a=1&b=2" travels as "a%3D1%26b%3D2".
QString ExternalPlayerPrefs::iinaOpenUrl(const QString &address, const HeaderMap &headers)
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("url"), address}};
    if (!headers.isEmpty()) {
        QStringList fields;
        for (const auto &[name, value] : headers.entries())
            fields << name + QStringLiteral(": ") + value;
        query.append({QStringLiteral("mpv-http-header-fields"), fields.join(QLatin1Char(','))});
        query.append({QStringLiteral("mpv-ytdl"), QStringLiteral("no")});
    }
    QStringList parts;
    for (const auto &[name, value] : query)
        parts << name + QLatin1Char('=') + encodeComponent(value);
    return QStringLiteral("iina://open?") + parts.join(QLatin1Char('&'));
}

QCoro::Task<PlayerLaunchResult> ExternalPlayerPrefs::launchMacOS(ExternalPlayer player, QString address, HeaderMap headers,
                                                                 platform::ProcessRunner *processes)
{
    if (player == ExternalPlayer::vlc) {
        const std::optional<QString> program = co_await findBinary(vlcCandidates(HostOs::macOS), processes);
        if (!program)
            co_return PlayerLaunchResult::failure(QStringLiteral("VLC not found. Install from ")
                                                  + domainOf(externalPlayerInfo(ExternalPlayer::vlc).downloadUrl));
        // VLC takes the address as a plain argument: one that looks like an option is not passed on.
        if (address.startsWith(QLatin1Char('-')))
            co_return PlayerLaunchResult::failure(QStringLiteral("Invalid stream address"));
        if (!processes->startDetached(*program, vlcArguments(address, headers)))
            co_return PlayerLaunchResult::failure(QStringLiteral("Could not start ") + *program);
        co_return PlayerLaunchResult::success();
    }
    if (player == ExternalPlayer::iina) {
        // "open" hands the link to the application registered for the iina scheme and exits with
        // an error when there is none. That is the test for IINA here, so no search comes first,
        // and the error output is added to the message.
        const platform::ProcessResult open = co_await processes->run(QStringLiteral("open"), {iinaOpenUrl(address, headers)});
        if (open.started && open.exitCode == 0)
            co_return PlayerLaunchResult::success();
        co_return PlayerLaunchResult::failure(QStringLiteral("IINA not found. Install from ")
                                              + domainOf(externalPlayerInfo(ExternalPlayer::iina).downloadUrl) + QLatin1Char('\n')
                                              + QString::fromUtf8(open.errorOutput));
    }
    // Players other than VLC and IINA have no way to start here and end without a message.
    co_return PlayerLaunchResult::silentFailure();
}

// Serves each host that launch does not send to launchMacOS. The steps run from search to address
// check to options file to start, so headers are written to disk only once a program has been
// found.
QCoro::Task<PlayerLaunchResult> ExternalPlayerPrefs::launchLinux(ExternalPlayer player, QString address, HeaderMap headers,
                                                                 platform::ProcessRunner *processes)
{
    const bool vlc = player == ExternalPlayer::vlc;
    if (!vlc && player != ExternalPlayer::mpv)
        co_return PlayerLaunchResult::silentFailure();
    // The reference stays valid across the co_await below because it points into the static table.
    const ExternalPlayerInfo &info = externalPlayerInfo(player);
    const std::optional<QString> program = co_await findBinary(vlc ? vlcCandidates(HostOs::gnuLinux) : mpvCandidates(), processes);
    if (!program)
        co_return PlayerLaunchResult::failure(info.shortLabel + QStringLiteral(" not found. Install from ") + domainOf(info.downloadUrl));
    // VLC takes the address as a plain argument: one that looks like an option is not passed on.
    if (vlc && address.startsWith(QLatin1Char('-')))
        co_return PlayerLaunchResult::failure(QStringLiteral("Invalid stream address"));
    QString optionsFile;
    // Without headers no file is written, and the empty path makes mpvArguments leave out
    // --include. With headers, an empty path means the file could not be made, and the launch
    // stops rather than start a stream without them.
    if (!vlc && !headers.isEmpty()) {
        optionsFile = writePrivateOptions(mpvOptions(headers));
        if (optionsFile.isEmpty())
            co_return PlayerLaunchResult::failure(QStringLiteral("Could not prepare the stream's headers for mpv"));
    }
    const QStringList args = vlc ? vlcArguments(address, headers) : mpvArguments(address, optionsFile);
    if (!processes->startDetached(*program, args))
        co_return PlayerLaunchResult::failure(QStringLiteral("Could not start ") + *program);
    co_return PlayerLaunchResult::success();
}

// The entry point for starting an external player. The built-in player is not started from here,
// so it gets a failure without a message.
QCoro::Task<PlayerLaunchResult> ExternalPlayerPrefs::launch(ExternalPlayer player, QString address, HeaderMap headers,
                                                            platform::ProcessRunner *processes, HostOs os)
{
    if (player == ExternalPlayer::builtIn)
        co_return PlayerLaunchResult::silentFailure();
    // Headers holding line breaks would reach the server as extra header lines.
    const HeaderMap safe = withoutLineBreaks(headers);
    try {
        // Awaiting the inner task inside the try block brings an exception from the search or the
        // start back here, where its text becomes the failure message.
        if (os == HostOs::macOS)
            co_return co_await launchMacOS(player, address, safe, processes);
        co_return co_await launchLinux(player, address, safe, processes);
    } catch (const std::exception &e) {
        co_return PlayerLaunchResult::failure(QString::fromUtf8(e.what()));
    }
}

} // namespace orvane
