// orvane-reference-server: a local implementation of the service's account and content servers.
//
//   orvane-reference-server [serve] [options]     run both servers (127.0.0.1 by default)
//   orvane-reference-server admin <command> ...   manage accounts in the same database
//
// See tools/reference_server/README.md.

#include "reference_server.h"
#include "store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

using namespace orvane::reference;

namespace {

// Uses the generic data location rather than the application's own one, so the path does not
// depend on the application name. Both main() and the admin commands take their --data-dir default
// from here, which is why accounts made with `admin` land where a plain `serve` looks for them.
QString defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/orvane-reference-server");
}

// Kept apart from defaultDataDir(): media goes under the cache location, so emptying the cache
// does not take the account database with it.
QString defaultMediaDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/orvane-reference-server/media");
}

// Returns 1 so that a caller can report and leave in one statement, `return fail(...)`; the value
// becomes the exit code. Writing to stderr keeps stdout for real results, such as the `list`
// output.
int fail(const QString &message)
{
    QTextStream(stderr) << "orvane-reference-server: " << message << Qt::endl;
    return 1;
}

// Runs one admin command and returns the process's exit code; no event loop is started. `args`
// must still hold the program name at index 0, because process() skips that entry, and must no
// longer hold the word "admin". `dataDir` is only the default for --data-dir.
int runAdmin(const QStringList &args, const QString &dataDir)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Account administration. Passwords are read from standard input."));
    // Positional arguments declared here serve the help text only; the parser does not insist on
    // them, so the sizes of `pos` are checked by hand below.
    p.addPositionalArgument(QStringLiteral("command"),
                            QStringLiteral("create-account | set-expiry | ban | unban | set-device-limit | list"));
    p.addPositionalArgument(QStringLiteral("name"), QStringLiteral("the account's user name"));
    const QCommandLineOption premiumDays(QStringLiteral("premium-days"), QStringLiteral("premium for this many days from now"),
                                         QStringLiteral("days"));
    const QCommandLineOption deviceLimit(QStringLiteral("device-limit"), QStringLiteral("devices signed in at once"),
                                         QStringLiteral("count"), QStringLiteral("2"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("e-mail address"), QStringLiteral("address"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("expiry this many days from now (negative: in the past)"),
                                  QStringLiteral("days"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("expiry at this ISO 8601 date-time"), QStringLiteral("date"));
    const QCommandLineOption none(QStringLiteral("none"), QStringLiteral("no premium period"));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"), QStringLiteral("database folder"), QStringLiteral("dir"), dataDir);
    p.addOptions({premiumDays, deviceLimit, email, days, date, none, dataDirOption});
    p.addHelpOption();
    // Ends the process itself on --help or an unknown option, so nothing that needs cleaning up
    // may be opened before this call.
    p.process(args);
    const QStringList pos = p.positionalArguments();
    if (pos.isEmpty())
        return fail(QStringLiteral("admin: a command is needed (create-account, set-expiry, ban, unban, set-device-limit, list)"));

    Store store;
    QString error;
    if (!store.open(QDir(p.value(dataDirOption)).filePath(QStringLiteral("reference.sqlite")), &error))
        return fail(error);
    // Taken once, so that the premium check, a new expiry and the time handed to the store all
    // agree within one run. In UTC, addDays() moves by whole 24-hour days whatever the local clock
    // changes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString command = pos[0];
    QTextStream out(stdout);

    // Comes before the check for a name because it is the one command that takes none.
    if (command == QLatin1StringView("list")) {
        for (const Account &a : store.accounts()) {
            // An account without an expiry shows "-". The last column reads as used/allowed: one
            // device signed in under a limit of two prints "1/2".
            out << a.name << "  premium: " << (a.isPremium(now) ? QStringLiteral("yes") : QStringLiteral("no"))
                << "  expiry: " << (a.expiry ? Store::isoTime(*a.expiry) : QStringLiteral("-")) << "  banned: " << (a.banned ? "yes" : "no")
                << "  devices: " << store.devices(a.id).size() << "/" << a.deviceLimit << "\n";
            for (const Device &d : store.devices(a.id))
                out << "    " << d.deviceId << "  " << d.model << "  " << d.platform << "  last active " << Store::isoTime(d.lastActive)
                    << "\n";
        }
        return 0;
    }
    // pos[0] is the command and pos[1] the name, so `admin ban` alone has size 1 and stops here.
    // An unknown command without a name gets this message too, not the one at the end.
    if (pos.size() < 2)
        return fail(QStringLiteral("admin %1: the account name is needed").arg(command));
    const QString name = pos[1];

    if (command == QLatin1StringView("create-account")) {
        QTextStream in(stdin);
        // Reading from standard input keeps the password out of the process list and the shell
        // history. readLine() drops the line ending, so it does not count towards the length; with
        // no input at all the string is null, has size 0 and is refused just below.
        const QString password = in.readLine();
        if (password.size() < 6)
            return fail(QStringLiteral("give a password of at least 6 characters on standard input"));
        // Stays empty without --premium-days, which creates the account with no expiry.
        std::optional<QDateTime> expiry;
        if (p.isSet(premiumDays))
            expiry = now.addDays(p.value(premiumDays).toInt());
        switch (store.createAccount(name, hashPassword(password), p.value(email), p.value(deviceLimit).toInt(), expiry, now)) {
        case Store::CreateResult::created:
            out << "created " << name << "\n";
            return 0;
        case Store::CreateResult::nameTaken:
            return fail(QStringLiteral("the name %1 is taken").arg(name));
        case Store::CreateResult::failed:
            return fail(QStringLiteral("could not create the account"));
        }
    }
    // The first option present wins, in the order --days, --date, --none: `--days 3 --none` sets
    // an expiry three days ahead. Giving none of them is an error, so an expiry is removed only
    // when --none asks for it.
    if (command == QLatin1StringView("set-expiry")) {
        std::optional<QDateTime> expiry;
        if (p.isSet(days))
            expiry = now.addDays(p.value(days).toInt());
        else if (p.isSet(date)) {
            expiry = Store::parseTime(p.value(date));
            if (!expiry)
                return fail(QStringLiteral("--date takes an ISO 8601 date-time"));
        } else if (!p.isSet(none))
            return fail(QStringLiteral("set-expiry needs --days, --date or --none"));
        return store.setExpiry(name, expiry, now) ? 0 : fail(QStringLiteral("no account named %1").arg(name));
    }
    // Both commands share one call; the second comparison supplies the flag, true for "ban" and
    // false for "unban".
    if (command == QLatin1StringView("ban") || command == QLatin1StringView("unban"))
        return store.setBanned(name, command == QLatin1StringView("ban"), now) ? 0 : fail(QStringLiteral("no account named %1").arg(name));
    // The count is the third positional argument; the --device-limit option is read by
    // create-account only.
    if (command == QLatin1StringView("set-device-limit")) {
        if (pos.size() < 3)
            return fail(QStringLiteral("set-device-limit NAME COUNT"));
        return store.setDeviceLimit(name, pos[2].toInt(), now) ? 0 : fail(QStringLiteral("no account named %1").arg(name));
    }
    return fail(QStringLiteral("unknown admin command %1").arg(command));
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before arguments() and the parsers' process() are used, and before the event loop
    // at the end.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-reference-server"));
    QStringList args = app.arguments();

    // The mode is recognised only directly after the program name. Removing the word leaves the
    // arguments as the parser expects them: [program, admin, ban, NAME] becomes [program, ban,
    // NAME], so runAdmin() finds "ban" at pos[0].
    if (args.size() > 1 && args[1] == QLatin1StringView("admin")) {
        args.removeAt(1);
        return runAdmin(args, defaultDataDir());
    }
    if (args.size() > 1 && args[1] == QLatin1StringView("serve"))
        args.removeAt(1);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("The service's account and content servers, for development and tests."));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("address"),
                                  QStringLiteral("127.0.0.1"));
    const QCommandLineOption accountPort(QStringLiteral("account-port"), QStringLiteral("account server port (0: any)"),
                                         QStringLiteral("port"), QStringLiteral("47810"));
    const QCommandLineOption contentPort(QStringLiteral("content-port"), QStringLiteral("content server port (0: any)"),
                                         QStringLiteral("port"), QStringLiteral("47811"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("database folder"), QStringLiteral("dir"),
                                     defaultDataDir());
    const QCommandLineOption mediaDir(QStringLiteral("media-dir"), QStringLiteral("prepared media folder"), QStringLiteral("dir"),
                                      defaultMediaDir());
    const QCommandLineOption publicBase(QStringLiteral("public-base"), QStringLiteral("content server URL as clients reach it"),
                                        QStringLiteral("url"));
    const QCommandLineOption accessCode(QStringLiteral("access-code"), QStringLiteral("the access-code header clients must send"),
                                        QStringLiteral("code"), QStringLiteral("Qelto_NX_ARK"));
    const QCommandLineOption adminTokenFile(QStringLiteral("admin-token-file"), QStringLiteral("file holding the fault knobs' admin token"),
                                            QStringLiteral("file"));
    const QCommandLineOption serverName(QStringLiteral("server-name"),
                                        QStringLiteral("another host name clients reach the servers by (repeatable); requests for names "
                                                       "the servers do not know are refused"),
                                        QStringLiteral("name"));
    const QCommandLineOption liveWindow(QStringLiteral("live-window"),
                                        QStringLiteral("segments (2 s each) the live playlist lists; default 30, a minute"),
                                        QStringLiteral("segments"), QStringLiteral("30"));
    const QCommandLineOption faultSchedule(QStringLiteral("fault-schedule"),
                                           QStringLiteral("a JSON file of faults on a timeline, run from the start (see the README)"),
                                           QStringLiteral("file"));
    const QCommandLineOption secondLive(QStringLiteral("second-live-server"),
                                        QStringLiteral("the live match's stream on a second server too (/media/live2/)"));
    p.addOptions({host, accountPort, contentPort, dataDir, mediaDir, publicBase, accessCode, adminTokenFile, serverName, liveWindow,
                  faultSchedule, secondLive});
    p.addHelpOption();
    p.process(args);

    ServerOptions options;
    options.host = QHostAddress(p.value(host));
    if (options.host.isNull())
        return fail(QStringLiteral("--host takes an IP address"));
    if (!options.host.isLoopback())
        QTextStream(stderr) << "warning: listening on " << options.host.toString() << ", which is not a loopback address\n";
    options.accountPort = quint16(p.value(accountPort).toUInt());
    options.contentPort = quint16(p.value(contentPort).toUInt());
    options.dataDir = p.value(dataDir);
    options.mediaDir = p.value(mediaDir);
    options.publicBase = p.value(publicBase);
    options.accessCode = p.value(accessCode).toUtf8();
    // values() rather than value(), because the option may be repeated and value() would return
    // only the last one.
    options.serverNames = p.values(serverName);
    options.secondLiveServer = p.isSet(secondLive);
    // toInt() returns 0 for text that is no number, so the flag tells "abc" from a real 0. The
    // smallest window accepted, 3 segments of 2 s, covers 6 s of the stream.
    bool windowOk = false;
    options.liveWindow = p.value(liveWindow).toInt(&windowOk);
    if (!windowOk || options.liveWindow < 3)
        return fail(QStringLiteral("--live-window takes a number of segments, 3 or more"));
    if (p.isSet(adminTokenFile)) {
        QFile f(p.value(adminTokenFile));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        // Trimmed because editors usually end a file with a newline, which would otherwise become
        // part of the token.
        options.adminToken = f.readAll().trimmed();
    }
    if (!makePrivateFolder(options.dataDir))
        return fail(QStringLiteral("cannot create %1 for this user only").arg(options.dataDir));

    // Declared outside the block because it is filled and checked before the server is created but
    // run only after the server has started. A bad schedule file therefore ends the program before
    // any port is opened.
    QJsonValue schedule;
    if (p.isSet(faultSchedule)) {
        QFile f(p.value(faultSchedule));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        QJsonParseError parsed;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parsed);
        if (parsed.error != QJsonParseError::NoError)
            return fail(QStringLiteral("%1: %2").arg(f.fileName(), parsed.errorString()));
        // The root may be an array or an object; it is wrapped as a QJsonValue so that
        // parseFaultSchedule() and runFaultSchedule() take either form.
        schedule = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        QString why;
        if (!parseFaultSchedule(schedule, &why))
            return fail(QStringLiteral("%1: %2").arg(f.fileName(), why));
    }

    // Lives on main()'s stack below `app`, so it lasts for the whole of exec() and is destroyed
    // before the application object.
    ReferenceServer server(options);
    QString error;
    if (!server.start(&error))
        return fail(error);
    if (p.isSet(faultSchedule) && !server.runFaultSchedule(schedule, &error))
        return fail(error);
    // Printed only once start() and any schedule have succeeded, so a script that launches the
    // server can wait for these lines. Qt::endl flushes them before exec() blocks.
    QTextStream(stdout) << "account server: " << server.accountBaseUrl() << "\n"
                        << "content server: " << server.contentBaseUrl() << "\n"
                        << "data: " << options.dataDir << "  media: " << options.mediaDir << Qt::endl;
    // One known playlist stands for the whole media folder. Its absence only warns, and the
    // servers keep running.
    if (!QDir(options.mediaDir).exists(QStringLiteral("vod/index.m3u8")))
        QTextStream(stderr) << "warning: no prepared media in " << options.mediaDir << " (run tools/reference_server/prepare-media)"
                            << Qt::endl;
    return app.exec();
}
