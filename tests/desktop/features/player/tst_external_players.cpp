// External players: the stored choice, the installation checks and the command lines, on macOS with
// fakes for the file tests and programs, and on Linux with the real VLC and mpv started against a
// local server that records the headers of the stream requests.

#include "features/player/external_player_prefs.h"
#include "platform/qt_platform.h"

#include "await.h"
#include "fakes.h"
#include "memory_stores.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// Sets the pairs one by one in the order given. The order matters to callers: the expected VLC
// command lines and the expected mpv options file list the headers in the same order as the pairs.
HeaderMap headers(std::initializer_list<std::pair<QString, QString>> list)
{
    HeaderMap h;
    for (const auto &[name, value] : list)
        h.set(name, value);
    return h;
}

// The real process runner; as root, programs that refuse to run as root (VLC) start as "nobody".
class RealProcesses final : public platform::ProcessRunner
{
public:
    platform::QtProcessRunner real;
    bool fileExists(const QString &p) override { return real.fileExists(p); }
    bool directoryExists(const QString &p) override { return real.directoryExists(p); }
    QCoro::Task<platform::ProcessResult> run(QString program, QStringList arguments) override
    {
        co_return co_await real.run(program, arguments);
    }
    // Programs are started as the real runner does, detached; their process ids are kept so that the
    // test ends exactly the players it started.
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // Filled in by either way of starting. It is stored only after a successful start, so pids
        // never holds the initial 0, which kill() would take as the test's own process group.
        qint64 pid = 0;
        const bool started =
            ::geteuid() != 0 ? QProcess::startDetached(program, arguments, {}, &pid) : startAsNobody(program, arguments, &pid);
        if (started)
            pids << pid;
        return started;
    }
    // Wraps the command so that it changes user first and then sets the variables. An mpv start
    // becomes: setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp mpv --ytdl=no
    // and so on. HOME is replaced because the inherited one belongs to root. Returns whether
    // setpriv started, with its process id in pid.
    bool startAsNobody(const QString &program, const QStringList &arguments, qint64 *pid)
    {
        // "nobody" needs to read the display's authority file to open its window.
        QStringList env{QStringLiteral("HOME=/tmp")};
        const QString authority = qEnvironmentVariable("XAUTHORITY");
        // Without XAUTHORITY there is nothing to copy, and the player gets only the HOME setting.
        if (!authority.isEmpty()) {
            const QString copy = QDir::temp().filePath(QStringLiteral("orvane-test-xauthority"));
            QFile::remove(copy);
            QFile::copy(authority, copy);
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
            env << QStringLiteral("XAUTHORITY=") + copy;
        }
        // The app and its player run as one user; here the player is "nobody", so the private options
        // file is handed over to "nobody" in a folder of its own, with the same owner-only rights.
        QStringList args = arguments;
        // Works on a copy of the arguments and rewrites in place, so each option keeps its
        // position and the address stays last. Of the commands built here only mpv's has an
        // --include= option; VLC's pass through unchanged.
        for (QString &a : args) {
            if (!a.startsWith(QStringLiteral("--include=")))
                continue;
            const QString source = a.mid(int(qstrlen("--include=")));
            const QString folder = nobodyDir_.path();
            const QString copy = folder + QStringLiteral("/options.conf");
            // QFile::copy refuses to overwrite, so a copy left by an earlier start through this
            // object has to go first.
            QFile::remove(copy);
            QFile::copy(source, copy);
            const passwd *nobody = ::getpwnam("nobody");
            // The folder needs the new owner as well as the file: QTemporaryDir makes it
            // accessible to its owner only, so "nobody" could not reach the file inside otherwise.
            // The argument changes only once both handovers have worked; until then it names the
            // source file.
            if (nobody && ::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) == 0
                && ::chown(QFile::encodeName(copy).constData(), nobody->pw_uid, nobody->pw_gid) == 0)
                a = QStringLiteral("--include=") + copy;
        }
        // setpriv and env replace themselves with the player: the process id stays the player's.
        return QProcess::startDetached(QStringLiteral("setpriv"),
                                       QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                   QStringLiteral("--clear-groups"), QStringLiteral("env")}
                                           + env + QStringList{program} + args,
                                       {}, pid);
    }
    // Ends the players started here and waits until they have gone.
    void endStarted()
    {
        // All players are signalled before any is waited for, so they shut down side by side
        // rather than one after another.
        for (const qint64 pid : std::as_const(pids))
            ::kill(pid_t(pid), SIGTERM);
        // Signal 0 delivers nothing and only asks whether the process exists; a result other than
        // 0 means that it can no longer be signalled. Each player gets up to 10 seconds to exit.
        for (const qint64 pid : std::as_const(pids))
            QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 10000);
        pids.clear();
    }
    // Process ids of the players started and not yet ended, in the order of their starts. The test
    // also reads its size to check that one launch starts one process.
    QList<qint64> pids;

private:
    // Removed together with this object, so a player that still needs its options file must have
    // ended before the object goes out of scope.
    QTemporaryDir nobodyDir_;
    bool restartApplication() override { return false; }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. Each builds its own store,
// fakes or server, so none depends on what another left behind. The first five need no player
// installed; the last one starts real programs.
class TestExternalPlayers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedChoice();
    void installedOnMacOS();
    void vlcOnMacOS();
    void iinaOnMacOS();
    void builtInAndUnofferedPlayers();
    void realPlayersSendTheHeaders_data();
    void realPlayersSendTheHeaders();
};

void TestExternalPlayers::storedChoice()
{
    MemoryPreferencesStore prefs;
    // With nothing stored, the choice falls back to the built-in player.
    QCOMPARE(ExternalPlayerPrefs::load(&prefs), ExternalPlayer::builtIn);
    // The stored text is matched exactly, including case: "vlc" gives VLC, but "VLC" gives the
    // built-in player, as does a name that is not known. A stale or damaged setting therefore
    // never leaves the app without a player.
    for (const auto &[text, player] : QList<std::pair<QString, ExternalPlayer>>{{QStringLiteral("vlc"), ExternalPlayer::vlc},
                                                                                {QStringLiteral("iina"), ExternalPlayer::iina},
                                                                                {QStringLiteral("mpvNet"), ExternalPlayer::mpvNet},
                                                                                {QStringLiteral("mpv"), ExternalPlayer::mpv},
                                                                                {QStringLiteral("VLC"), ExternalPlayer::builtIn},
                                                                                {QStringLiteral("winamp"), ExternalPlayer::builtIn}}) {
        // Replaces the value of the previous round under the same key, so each round loads just
        // its own text.
        prefs.values.insert(QStringLiteral("external_player"), text);
        QCOMPARE(ExternalPlayerPrefs::load(&prefs), player);
    }
    ExternalPlayerPrefs::save(&prefs, ExternalPlayer::mpv);
    QCOMPARE(prefs.values.value(QStringLiteral("external_player")), QStringLiteral("mpv"));
    // The comparison covers the order too, with the built-in player first. mpvNet is in neither
    // list, although its stored name still loads: being readable and being offered are separate
    // matters.
    QCOMPARE(ExternalPlayerPrefs::availableForPlatform(HostOs::macOS),
             (QList<ExternalPlayer>{ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::iina}));
    QCOMPARE(ExternalPlayerPrefs::availableForPlatform(HostOs::gnuLinux),
             (QList<ExternalPlayer>{ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::mpv}));
    QCOMPARE(externalPlayerInfo(ExternalPlayer::mpv).shortLabel, QStringLiteral("mpv"));
    QCOMPARE(externalPlayerInfo(ExternalPlayer::mpv).cardLabel, QStringLiteral("mpv player"));
    QCOMPARE(externalPlayerInfo(ExternalPlayer::iina).cardLabel, QStringLiteral("IINA player"));
    // Goes through all five players, including those a platform does not offer, and looks for each
    // icon in the compiled-in resources. The failure message names the missing asset.
    for (ExternalPlayer p :
         {ExternalPlayer::builtIn, ExternalPlayer::vlc, ExternalPlayer::iina, ExternalPlayer::mpvNet, ExternalPlayer::mpv})
        QVERIFY2(QFile::exists(QStringLiteral(":/Orvane/") + externalPlayerInfo(p).iconAsset), qPrintable(externalPlayerInfo(p).iconAsset));
    // The bare domain, without scheme or path, is the form that the "Install from videolan.org"
    // message shows.
    QCOMPARE(ExternalPlayerPrefs::domainOf(externalPlayerInfo(ExternalPlayer::vlc).downloadUrl), QStringLiteral("videolan.org"));
}

void TestExternalPlayers::installedOnMacOS()
{
    FakeProcesses p;
    // The fake knows no files, folders or programs at this point, so the built-in player counts as
    // installed without any lookup, while VLC does not.
    QVERIFY(await(ExternalPlayerPrefs::isInstalled(ExternalPlayer::builtIn, &p, HostOs::macOS)));
    QVERIFY(!await(ExternalPlayerPrefs::isInstalled(ExternalPlayer::vlc, &p, HostOs::macOS)));
    p.files.insert(QStringLiteral("/usr/local/bin/vlc")); // only the third path
    QVERIFY(await(ExternalPlayerPrefs::isInstalled(ExternalPlayer::vlc, &p, HostOs::macOS)));
    // The VLC file just added must not make IINA count as installed. IINA is recognised by its
    // application folder, which is why the next step fills folders and not files.
    QVERIFY(!await(ExternalPlayerPrefs::isInstalled(ExternalPlayer::iina, &p, HostOs::macOS)));
    p.folders.insert(QStringLiteral("/Applications/IINA.app"));
    QVERIFY(await(ExternalPlayerPrefs::isInstalled(ExternalPlayer::iina, &p, HostOs::macOS)));
    // Not found even though VLC and IINA now are.
    QVERIFY(!await(ExternalPlayerPrefs::isInstalled(ExternalPlayer::mpvNet, &p, HostOs::macOS)));
    // A bare program name is looked up with `which`, and the name itself is the answer.
    p.programsOnPath.insert(QStringLiteral("vlc"));
    // Candidates are tried in order: "/nope/vlc" is not among the fake's files, so the search
    // moves on to the bare name.
    QCOMPARE(await(ExternalPlayerPrefs::findBinary({QStringLiteral("/nope/vlc"), QStringLiteral("vlc")}, &p)), QStringLiteral("vlc"));
    QCOMPARE(p.ran.last(), (QStringList{QStringLiteral("which"), QStringLiteral("vlc")}));
}

void TestExternalPlayers::vlcOnMacOS()
{
    FakeProcesses p;
    // No VLC path exists in the fake yet, so the launch fails with a message that tells the user
    // where to get the player.
    PlayerLaunchResult r = await(ExternalPlayerPrefs::launch(
        ExternalPlayer::vlc, QStringLiteral("a"), headers({{QStringLiteral("User-Agent"), QStringLiteral("u")}}), &p, HostOs::macOS));
    QCOMPARE(r.launched, false);
    QCOMPARE(r.message, QStringLiteral("VLC not found. Install from videolan.org"));

    p.files.insert(QStringLiteral("/usr/local/bin/vlc"));
    r = await(ExternalPlayerPrefs::launch(
        ExternalPlayer::vlc, QStringLiteral("a"),
        headers({{QStringLiteral("Referer"), QStringLiteral("r")}, {QStringLiteral("User-Agent"), QStringLiteral("u")}}), &p,
        HostOs::macOS));
    QVERIFY(r.launched);
    // Each header is given twice: as a global option before the address, and as a ":" option after
    // it, which VLC applies to that one item. The program is the path that was found, not a bare
    // name.
    QCOMPARE(p.started.last(),
             (QStringList{QStringLiteral("/usr/local/bin/vlc"), QStringLiteral("--http-referrer"), QStringLiteral("r"),
                          QStringLiteral("--http-user-agent"), QStringLiteral("u"), QStringLiteral("a"), QStringLiteral(":http-referrer=r"),
                          QStringLiteral(":http-user-agent=u")}));
    // Other headers do not reach VLC.
    await(ExternalPlayerPrefs::launch(
        ExternalPlayer::vlc, QStringLiteral("a"),
        headers({{QStringLiteral("Origin"), QStringLiteral("o")}, {QStringLiteral("User-Agent"), QStringLiteral("u")}}), &p,
        HostOs::macOS));
    QCOMPARE(p.started.last(),
             (QStringList{QStringLiteral("/usr/local/bin/vlc"), QStringLiteral("--http-user-agent"), QStringLiteral("u"),
                          QStringLiteral("a"), QStringLiteral(":http-user-agent=u")}));
}

void TestExternalPlayers::iinaOnMacOS()
{
    FakeProcesses p;
    // Holds the characters that would break a nested query: "&" and "=" would end or split the url
    // parameter, and the space is not allowed in an address.
    const QString address = QStringLiteral("https://s/x.m3u8?a=1&b=2 c");
    PlayerLaunchResult r = await(ExternalPlayerPrefs::launch(
        ExternalPlayer::iina, address,
        headers({{QStringLiteral("Origin"), QStringLiteral("o")}, {QStringLiteral("User-Agent"), QStringLiteral("u")}}), &p,
        HostOs::macOS));
    QVERIFY(r.launched);
    // The address is encoded as a whole, so its own "&b=2 c" becomes %26b%3D2%20c and stays inside
    // the url parameter. The headers are joined as "Name: value" with a comma between them, then
    // encoded the same way. The call is recorded in ran, not in started, because the launch waits
    // for the result of "open".
    QCOMPARE(p.ran.last(),
             (QStringList{QStringLiteral("open"),
                          QStringLiteral("iina://open?url=https%3A%2F%2Fs%2Fx.m3u8%3Fa%3D1%26b%3D2%20c"
                                         "&mpv-http-header-fields=Origin%3A%20o%2CUser-Agent%3A%20u&mpv-ytdl=no")}));
    // Without headers the link has the url parameter alone, with no mpv options. The characters
    // !~*'() stay as they are, as in JavaScript's encodeURIComponent.
    QCOMPARE(ExternalPlayerPrefs::iinaOpenUrl(QStringLiteral("a!~*'()b"), {}), QStringLiteral("iina://open?url=a!~*'()b"));

    // The fake has had no IINA folder throughout, yet the first launch succeeded: success is
    // judged by the result of "open". Here that result carries the code 1, so the launch fails and
    // the error text follows the install hint on a line of its own.
    p.openResult = {true, 1, "LSOpenURLsWithRole() failed"};
    r = await(ExternalPlayerPrefs::launch(ExternalPlayer::iina, address, {}, &p, HostOs::macOS));
    QCOMPARE(r.launched, false);
    QCOMPARE(r.message, QStringLiteral("IINA not found. Install from iina.io\nLSOpenURLsWithRole() failed"));
}

void TestExternalPlayers::builtInAndUnofferedPlayers()
{
    FakeProcesses p;
    for (HostOs os : {HostOs::macOS, HostOs::gnuLinux}) {
        for (ExternalPlayer player : {ExternalPlayer::builtIn, ExternalPlayer::mpvNet}) {
            // Not launched and no message is a result of its own: there is no external player to
            // start and no error to show. A failed launch, by contrast, carries a message.
            const PlayerLaunchResult r = await(ExternalPlayerPrefs::launch(player, QStringLiteral("a"), {}, &p, os));
            QCOMPARE(r.launched, false);
            QVERIFY(!r.message);
        }
    }
    // Checked after all four combinations: not even a "which" lookup was made for them.
    QVERIFY(p.ran.isEmpty() && p.started.isEmpty());
    // On Linux an address that looks like an option is not handed to VLC.
    p.programsOnPath.insert(QStringLiteral("vlc"));
    // VLC is on the path here, so the refusal comes from the address and not from a missing
    // player.
    const PlayerLaunchResult r =
        await(ExternalPlayerPrefs::launch(ExternalPlayer::vlc, QStringLiteral("--extraintf=x"), {}, &p, HostOs::gnuLinux));
    QCOMPARE(r.message, QStringLiteral("Invalid stream address"));
    QVERIFY(p.started.isEmpty());
    // mpv gets every header, and "--" before the address.
    p.programsOnPath.insert(QStringLiteral("mpv"));
    // The address "-x" also looks like an option, but mpv takes it: everything after "--" is read
    // as a file or address.
    await(ExternalPlayerPrefs::launch(ExternalPlayer::mpv, QStringLiteral("-x"),
                                      headers({{QStringLiteral("Referer"), QStringLiteral("r")},
                                               {QStringLiteral("X-Key"), QStringLiteral("a,b")},
                                               {QStringLiteral("User-Agent"), QStringLiteral("u")}}),
                                      &p, HostOs::gnuLinux));
    // The headers are not on the command line (every local user can read it): they are in an options
    // file of this user's only, which mpv includes.
    const QStringList args = p.started.last();
    // The program counts as well: mpv, two fixed options, the --include= option, "--" and the
    // address make six.
    QCOMPARE(args.size(), 6);
    QCOMPARE(args.mid(0, 3), (QStringList{QStringLiteral("mpv"), QStringLiteral("--ytdl=no"), QStringLiteral("--force-window=immediate")}));
    QVERIFY(args[3].startsWith(QStringLiteral("--include=")));
    QCOMPARE(args.mid(4), (QStringList{QStringLiteral("--"), QStringLiteral("-x")}));
    // Looks for both a header value and an option name, so a header passed in either form would be
    // noticed.
    for (const QString &a : args)
        QVERIFY2(!a.contains(QStringLiteral("a,b")) && !a.contains(QStringLiteral("referrer")), qPrintable(a));
    const QString optionsFile = args[3].mid(int(qstrlen("--include=")));
    QFile options(optionsFile);
    // Masks out the owner's bits and expects none of the group and other bits to be left.
    QCOMPARE(options.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(options.open(QIODevice::ReadOnly));
    // The number between the percent signs is the length of the value, so mpv takes that many
    // bytes literally: "X-Key: a,b" is 10. The append form adds one field at a time, so the comma
    // does not split it. Bytes are counted, not characters: in the Cookie value below, 17 ASCII
    // bytes and a three-byte letter make 20.
    QCOMPARE(options.readAll(), QByteArray("referrer=%1%r\nhttp-header-fields-append=%10%X-Key: a,b\nuser-agent=%1%u\n"));
    // The folder is closed to others too, so they can neither list it nor reach the file by its
    // name.
    QCOMPARE(QFileInfo(QFileInfo(optionsFile).path()).permissions()
                 & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    // A value with quotes, line breaks' neighbours and non-ASCII text keeps its exact bytes.
    QCOMPARE(ExternalPlayerPrefs::mpvOptions(headers({{QStringLiteral("Cookie"), QStringLiteral("a=\"b\"; c=ယ")}})),
             QByteArray("http-header-fields-append=%20%Cookie: a=\"b\"; c=") + QStringLiteral("ယ").toUtf8() + "\n");
    // The next launch sweeps the earlier file.
    await(ExternalPlayerPrefs::launch(ExternalPlayer::mpv, QStringLiteral("http://127.0.0.1:9/x"),
                                      headers({{QStringLiteral("Referer"), QStringLiteral("r")}}), &p, HostOs::gnuLinux));
    // The file has to outlive its own launch, because mpv opens it only after it has started. That
    // is why the following launch clears it away.
    QVERIFY(!QFile::exists(optionsFile));
}

void TestExternalPlayers::realPlayersSendTheHeaders_data()
{
    // The enum travels as an int and is cast back in the test. The row names appear in the test
    // output.
    QTest::addColumn<int>("player");
    QTest::newRow("VLC") << int(ExternalPlayer::vlc);
    QTest::newRow("mpv") << int(ExternalPlayer::mpv);
}

void TestExternalPlayers::realPlayersSendTheHeaders()
{
    // One pass per player: launch it on a local playlist, wait for its first request, compare the
    // headers, then end the process.
    QFETCH(int, player);
    RealProcesses processes;
    // Only the exact value 1 in the environment variable turns a missing player into a failure;
    // otherwise the row is skipped.
    if (!await(ExternalPlayerPrefs::isInstalled(ExternalPlayer(player), &processes, HostOs::gnuLinux))) {
        // The README's test command installs both players: there a missing one is a failure.
        if (qEnvironmentVariableIntValue("ORVANE_REQUIRE_PLAYERS") == 1)
            QFAIL("the player is not installed, though the test command installs it");
        QSKIP("the player is not installed here (scripts/install-deps installs it)");
    }

    TestHttpServer server;
    QVERIFY(server.start());
    // The playlist names one segment, which gets a 404 like any other path. Nothing has to play,
    // because the headers are read from the playlist request itself.
    server.setHandler([](const RecordedRequest &r) {
        if (r.path.endsWith(QLatin1StringView(".m3u8")))
            return CannedReply{
                200, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n#EXT-X-ENDLIST\n", "application/vnd.apple.mpegurl", false, 0,
                {}};
        return CannedReply{404, "no", "text/plain", false, 0, {}};
    });
    const QString address = server.baseUrl() + QStringLiteral("/live/index.m3u8");
    // The comma in "k,1" matters: if mpv split the field list there, the server would see only
    // "k".
    const HeaderMap sent = headers({{QStringLiteral("Referer"), QStringLiteral("https://ref.example/page")},
                                    {QStringLiteral("User-Agent"), QStringLiteral("OrvaneTest/1.0 (real player)")},
                                    {QStringLiteral("X-Demo-Key"), QStringLiteral("k,1")}});
    const PlayerLaunchResult r = await(ExternalPlayerPrefs::launch(ExternalPlayer(player), address, sent, &processes, HostOs::gnuLinux));
    QVERIFY2(r.launched, qPrintable(r.message.value_or(QString())));

    // A detached player reports nothing back, so the server is polled for up to 20 seconds, which
    // leaves time for a slow first start.
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 20000);
    const RecordedRequest &first = server.requests().first();
    QCOMPARE(first.path, QStringLiteral("/live/index.m3u8"));
    QCOMPARE(first.header("User-Agent"), QByteArray("OrvaneTest/1.0 (real player)"));
    QCOMPARE(first.header("Referer"), QByteArray("https://ref.example/page"));
    // VLC is given only the referrer and the user agent, so the extra header is expected from mpv
    // alone.
    if (ExternalPlayer(player) == ExternalPlayer::mpv)
        QCOMPARE(first.header("X-Demo-Key"), QByteArray("k,1"));
    // The players live on their own; end the one started here.
    QCOMPARE(processes.pids.size(), 1);
    // Has to come before the function returns: the server and the folder with mpv's options file
    // go away with the local variables.
    processes.endStarted();
}

// The test shows no window of its own, so a core application without a GUI is enough; only the
// players it starts need a display.
QTEST_GUILESS_MAIN(TestExternalPlayers)
#include "tst_external_players.moc"
