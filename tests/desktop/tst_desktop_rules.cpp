// The app shell's pure rules: the window's size and centring, this device's identity and its
// fallbacks, the appcast reading behind the update check (and the check's limits, against a feed
// served on 127.0.0.1), and the reshaped pictures' addresses and pixels.

#include "app/desktop_window.h"
#include "app/device_identity.h"
#include "app/keyed_list_model.h"
#include "app/pictures.h"
#include "platform/qt_platform.h"

#include "await.h"
#include "fakes.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

// Checks the shell's rules through fakes and a loopback server, without a display. The tests with
// a matching _data method run once per row and read its columns with QFETCH; the others run once.
// Window, centring and identity tests feed invented screens, device details and random bytes into
// the rule and compare the result. The update tests go from reading feed bytes directly to a full
// check against FeedServer, where size and time limits decide the outcome. The list test counts
// model signals per change, and the picture tests follow a recipe from address to recipe and on to
// pixels.
class TestDesktopRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyedListKeepsIdentity();
    void windowSize_data();
    void windowSize();
    void centring();
    void deviceIdentity_data();
    void deviceIdentity();
    void fallbackIdIsPersisted();
    void linuxIdIsAppSpecific();
    void appcast();
    void updateFeedHasLimits_data();
    void updateFeedHasLimits();
    void pictureAddresses_data();
    void pictureAddresses();
    void malformedPictureAddresses();
    void picturePixels();
};

// The size follows the visible area between two bounds, 960 x 560 and 1280 x 800. The 1000 x 700
// row pins the height between them: 604 is neither bound, so it must come from the 700 given.
void TestDesktopRules::windowSize_data()
{
    QTest::addColumn<QSizeF>("visible");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("1440 x 900") << QSizeF(1440, 900) << false << QSize(1280, 800);
    QTest::newRow("1000 x 700") << QSizeF(1000, 700) << false << QSize(960, 604);
    QTest::newRow("3000 x 2000") << QSizeF(3000, 2000) << false << QSize(1280, 800);
    QTest::newRow("800 x 600 keeps the minimum") << QSizeF(800, 600) << false << QSize(960, 560);
    // A failed query gives a fixed 1180 x 680. The screen in this row would have given 1280 x 800,
    // so the result also shows that its numbers were not used.
    QTest::newRow("screen query fails") << QSizeF(1440, 900) << true << QSize(1180, 680);
}

void TestDesktopRules::windowSize()
{
    QFETCH(QSizeF, visible);
    QFETCH(bool, fails);
    QFETCH(QSize, expected);
    FakeScreens screens;
    // The full size is far larger than any visible area in the rows. Were it used by mistake, the
    // 1000 x 700 row would give 1280 x 800 instead of 960 x 604.
    screens.displays = {{QSizeF(4000, 3000), visible, QPointF(0, 25)}};
    screens.fail = fails;
    const WindowOptions o = desktopWindowOptions(screens);
    QCOMPARE(o.size, expected);
    QCOMPARE(o.minimumSize, QSize(960, 560));
    QCOMPARE(o.title, QStringLiteral("Orvane"));
    QVERIFY(o.center);

    // Without a visible area the full size counts.
    screens.displays = {{QSizeF(1440, 900), std::nullopt, std::nullopt}};
    // A failing query never gets as far as the displays, so the row that fails has nothing to
    // compare here.
    if (!fails)
        QCOMPARE(desktopWindowOptions(screens).size, QSize(1280, 800));
}

void TestDesktopRules::centring()
{
    FakeScreens screens;
    // Primary 1440 x 900 with a 25-pixel menu bar; a second display to its right.
    screens.displays = {{QSizeF(1440, 900), QSizeF(1440, 875), QPointF(0, 25)}, {QSizeF(1920, 1080), QSizeF(1920, 1080), QPointF(1440, 0)}};
    // The pointer picks the display and the visible area gives the room. Across, (1440 - 1280) / 2
    // = 80. Down, (875 - 800) / 2 = 37.5, cut to 37 and added to the menu bar's 25.
    screens.cursor = QPointF(100, 100);
    QCOMPARE(centeredPosition(QSize(1280, 800), screens), QPoint(80, 25 + 37));
    // The pointer on the second display: centred there, whatever the size came from.
    screens.cursor = QPointF(2000, 500);
    // The display's own origin is added to the centring: 1440 + (1920 - 1280) / 2 = 1760 across,
    // and 0 + (1080 - 800) / 2 = 140 down.
    QCOMPARE(centeredPosition(QSize(1280, 800), screens), QPoint(1440 + 320, 140));
    // The pointer on no display: the primary one.
    screens.cursor = QPointF(-500, -500);
    // The same place as in the first case, 25 + 37 = 62 down, now reached without any display
    // holding the pointer.
    QCOMPARE(centeredPosition(QSize(1280, 800), screens), QPoint(80, 62));
    // Missing visible position and size fall back to (0, 0) and the full size.
    screens.displays = {{QSizeF(1000, 700), std::nullopt, std::nullopt}};
    // With the whole 1000 x 700 as room, (1000 - 960) / 2 = 20 and (700 - 604) / 2 = 48. The
    // pointer is still off every display, so the primary one is used here too.
    QCOMPARE(centeredPosition(QSize(960, 604), screens), QPoint(20, 48));
}

// The model is the first that is not blank of the model name, the computer name and a fixed text,
// each trimmed. The fixed text differs by cause: "Desktop device" when the query answered with
// blanks, "Linux device" when it failed. The id has its own fallback, so a blank guid leaves a
// good model name in use.
void TestDesktopRules::deviceIdentity_data()
{
    QTest::addColumn<bool>("queryFails");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("computerName");
    QTest::addColumn<QString>("expectedModel");
    QTest::addColumn<bool>("usesFallbackId");

    QTest::newRow("everything there") << false << " GUID-1 "
                                      << " MacBookPro18,3 "
                                      << "kyaw-mac"
                                      << "MacBookPro18,3" << false;
    QTest::newRow("empty model: computer name") << false << "G"
                                                << ""
                                                << " kyaw-mac "
                                                << "kyaw-mac" << false;
    QTest::newRow("blank computer name") << false << "G"
                                         << ""
                                         << "   "
                                         << "Desktop device" << false;
    QTest::newRow("blank guid: fallback id") << false << "   "
                                             << "M"
                                             << "c"
                                             << "M" << true;
    QTest::newRow("query fails") << true << ""
                                 << ""
                                 << ""
                                 << "Linux device" << true;
}

void TestDesktopRules::deviceIdentity()
{
    QFETCH(bool, queryFails);
    QFETCH(QString, guid);
    QFETCH(QString, modelName);
    QFETCH(QString, computerName);
    QFETCH(QString, expectedModel);
    QFETCH(bool, usesFallbackId);
    MemoryPreferencesStore prefs;
    FakeDevice device;
    FakeRandom random;
    // An empty optional stands for a failed query. The fields go in as computer name, model name,
    // guid, which is not the order of the test's columns.
    device.details = queryFails ? std::nullopt : std::optional(platform::DeviceDetails{computerName, modelName, guid});
    const DeviceIdentity id = await(DeviceIdentity::load(&prefs, &device, &random));
    QCOMPARE(id.model, expectedModel);
    QCOMPARE(id.platform, QStringLiteral("mac"));
    if (usesFallbackId) {
        // The id handed out must be the one stored under the key, or the next start would see
        // another device.
        QCOMPARE(id.id, prefs.values.value(DeviceIdentity::fallbackIdKey));
        QCOMPARE(id.id.size(), 32);
    } else {
        QCOMPARE(id.id, guid.trimmed());
        // A device with an id of its own leaves the preferences untouched: no fallback is made or
        // stored in advance.
        QVERIFY(prefs.values.isEmpty());
    }
}

// The first call makes an id and stores it; the second must read it back. The count of calls to
// the random source proves this, since equal ids alone could also come from a fake that repeats
// its bytes.
void TestDesktopRules::fallbackIdIsPersisted()
{
    MemoryPreferencesStore prefs;
    FakeRandom random;
    const QString first = await(DeviceIdentity::persistedFallbackId(&prefs, &random));
    // The id is 32 lower-case hex digits, which is 16 bytes at two digits each. A byte below 16
    // written without its leading zero would shorten the id.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
    QVERIFY(first.startsWith(QStringLiteral("01"))); // byte 1 is written with its leading zero
    const QString again = await(DeviceIdentity::persistedFallbackId(&prefs, &random));
    QCOMPARE(again, first);
    QCOMPARE(random.calls, 1);
}

// The machine's own id must not show in what the app uses, so the test checks that the result does
// not contain it, that the same input gives the same result and that another input gives a
// different one.
void TestDesktopRules::linuxIdIsAppSpecific()
{
    const QByteArray machineId = "4c4c4544003357108052b4c04f384833";
    const QString id = platform::QtDeviceInfo::appSpecificId(machineId);
    QCOMPARE(id.size(), 32);
    QVERIFY(!id.contains(QString::fromLatin1(machineId)));
    // A trailing newline, as a text file's content commonly ends with, must not change the id.
    QCOMPARE(platform::QtDeviceInfo::appSpecificId(machineId + "\n"), id); // stable
    QVERIFY(platform::QtDeviceInfo::appSpecificId("other") != id);
}

// The reader takes the version from an element of the item or from an attribute of its enclosure,
// passes over versions it can't parse and offers one newer than the running version. From 1.0.0,
// the item at 0.9.0 is too old and "abc" is no version, which leaves 1.2.0.
void TestDesktopRules::appcast()
{
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>Old</title><sparkle:version>0.9.0</sparkle:version><enclosure url="https://x/old.dmg"/></item>
<item><title>New</title><enclosure url="https://x/new.dmg" sparkle:version="1.2.0"/></item>
<item><title>Broken</title><sparkle:version>abc</sparkle:version><enclosure url="https://x/b.dmg"/></item>
</channel></rss>)";
    const auto offer = platform::QtAutoUpdater::newerOffer(feed, QStringLiteral("1.0.0"));
    QVERIFY(offer);
    QCOMPARE(offer->version, QStringLiteral("1.2.0"));
    QCOMPARE(offer->downloadUrl, QUrl(QStringLiteral("https://x/new.dmg")));
    // The comparison is strict: running 1.2.0, the feed's 1.2.0 is no offer. Cut-off XML and plain
    // text give no offer either.
    QVERIFY(!platform::QtAutoUpdater::newerOffer(feed, QStringLiteral("1.2.0")));
    QVERIFY(!platform::QtAutoUpdater::newerOffer("<rss><channel><item>", QStringLiteral("1.0.0")));
    QVERIFY(!platform::QtAutoUpdater::newerOffer("not xml at all", QStringLiteral("1.0.0")));

    // Only secure download addresses: a newer offer over plain http to another host is passed over.
    QByteArray plain = feed;
    // The change touches the one item newer than 1.0.0, so refusing its address leaves nothing to
    // offer.
    plain.replace("https://x/new.dmg", "http://updates.example.com/new.dmg");
    QVERIFY(!platform::QtAutoUpdater::newerOffer(plain, QStringLiteral("1.0.0")));
    // Plain http is accepted when the host is this machine itself, whatever the port.
    plain.replace("http://updates.example.com/new.dmg", "http://127.0.0.1:47811/new.dmg");
    QCOMPARE(platform::QtAutoUpdater::newerOffer(plain, QStringLiteral("1.0.0"))->version, QStringLiteral("1.2.0"));
    for (const char *url : {"https://u.example/feed.xml", "http://127.0.0.1:1/f", "http://[::1]:1/f", "http://localhost/f"})
        QVERIFY2(platform::QtAutoUpdater::isSecureAddress(QUrl(QString::fromLatin1(url))), url);
    // An https scheme is not enough by itself: the last address has no host and is refused.
    for (const char *url : {"http://u.example/feed.xml", "ftp://u.example/f", "file:///tmp/f", "https:///nohost"})
        QVERIFY2(!platform::QtAutoUpdater::isSecureAddress(QUrl(QString::fromLatin1(url))), url);
}

namespace {
// Serves one appcast over plain HTTP on 127.0.0.1 in one of the ways a feed may come.
class FeedServer : public QTcpServer
{
public:
    enum class Way {
        whole, // announced length, all at once
        announcedThenHeld, // announced length, the first KiB, the rest 2 s later
        unannounced, // chunked, no length, all at once
        trickle, // announced length, in 8 pieces 400 ms apart
    };
    // Port 0 lets the system choose a free port, so url() must be asked after construction, when
    // serverPort() is known.
    FeedServer(Way way, QByteArray feed) : way_(way), feed_(std::move(feed)) { listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/installer/macos/appcast.xml").arg(serverPort())); }
    // Body bytes handed to the socket so far, without headers and chunk framing. It tells the test
    // how far the server got before the client left.
    qint64 bodySent = 0;

protected:
    // Taking the descriptor here bypasses the server's queue of pending connections. The socket is
    // a child of the server and goes with it at the latest.
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // readyRead can come more than once for one request. The mark, kept on the socket
            // itself, makes sure a connection is answered once. The request is read away unparsed,
            // as every path gets the same feed.
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n";
            if (way_ == Way::unannounced) {
                socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
                // Each chunk is its size in hex, a line end, the data and another line end; a full
                // 16 KiB chunk is announced as 4000. With no total length sent, the client can
                // notice an oversized body only by counting what arrives.
                for (qsizetype at = 0; at < feed_.size(); at += 16 * 1024) {
                    const QByteArray chunk = feed_.mid(at, 16 * 1024);
                    socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                    bodySent += chunk.size();
                }
                // A chunk of size zero ends a chunked body.
                socket->write("0\r\n\r\n");
                return;
            }
            socket->write(head + "Content-Length: " + QByteArray::number(feed_.size()) + "\r\n\r\n");
            const qsizetype first = way_ == Way::whole ? feed_.size() : way_ == Way::trickle ? feed_.size() / 8 : 1024;
            send(socket, 0, first);
            // The socket is the timer's context, so the call is dropped if the socket is destroyed
            // first.
            if (way_ == Way::announcedThenHeld)
                QTimer::singleShot(2000, socket, [this, socket, first] { send(socket, first, feed_.size()); });
            if (way_ == Way::trickle) {
                for (int piece = 1; piece < 8; ++piece) {
                    // The last piece runs to the end of the feed and takes what the division left
                    // over. With 1003 bytes, seven pieces have 125 and the last runs from 875 to
                    // 1003, which is 128. Pieces start 400 ms apart, the last one at 2800 ms.
                    const qsizetype to = piece == 7 ? feed_.size() : feed_.size() / 8 * (piece + 1);
                    QTimer::singleShot(400 * piece, socket, [this, socket, piece, to] { send(socket, feed_.size() / 8 * piece, to); });
                }
            }
        });
    }

private:
    void send(QTcpSocket *socket, qsizetype from, qsizetype to)
    {
        // A delayed piece may fall due after the client has hung up. It is then neither written
        // nor counted, which the check of bodySent relies on.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(feed_.mid(from, to - from));
        bodySent += to - from;
    }
    Way way_;
    QByteArray feed_;
};

// A feed offering 1.1.0, padded to about 200 KiB (as a feed with long release notes would be).
QByteArray paddedFeed()
{
    // The offer comes before the padding, inside the first KiB, so a client that is sent just that
    // much has already seen a newer version. Spaces between elements keep the XML well formed.
    return R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>New</title><enclosure url="https://x/new.dmg" sparkle:version="1.1.0"/></item>)"
        + QByteArray(200 * 1024, ' ') + "</channel></rss>";
}
} // namespace

void TestDesktopRules::updateFeedHasLimits_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<bool>("offered");
    // The feed is a little over 204800 bytes: above the small cap of 65536 and below the large one
    // of 1048576.
    const qint64 small = 64 * 1024, large = 1024 * 1024;
    QTest::newRow("within the limits") << int(FeedServer::Way::whole) << large << 30000 << true;
    QTest::newRow("announced above the cap") << int(FeedServer::Way::announcedThenHeld) << small << 30000 << false;
    QTest::newRow("received past the cap") << int(FeedServer::Way::unannounced) << small << 30000 << false;
    // The cap is wide enough here, so the time decides: by 500 ms two of the eight pieces have
    // been sent, at 0 and 400 ms.
    QTest::newRow("trickling past the deadline") << int(FeedServer::Way::trickle) << large << 500 << false;
}

void TestDesktopRules::updateFeedHasLimits()
{
    QFETCH(int, way);
    QFETCH(qint64, maxBytes);
    QFETCH(int, deadlineMs);
    QFETCH(bool, offered);
    FeedServer server(FeedServer::Way(way), paddedFeed());
    platform::QtAutoUpdater updater(QStringLiteral("1.0.0"));
    // Both limits are set before the check starts, so that they hold for its whole request.
    updater.setLimits(maxBytes, std::chrono::milliseconds(deadlineMs));
    updater.setFeedUrl(server.url());
    // The spy has to be there before the check, or a signal sent during it would be missed.
    QSignalSpy available(&updater, &platform::AutoUpdater::updateAvailable);
    const std::optional<platform::QtAutoUpdater::Offer> offer = await(updater.check());
    QCOMPARE(offer.has_value(), offered);
    QCOMPARE(available.count(), offered ? 1 : 0);
    if (offered)
        QCOMPARE(offer->version, QStringLiteral("1.1.0"));
    // A length announced above the cap is refused as it is read: the rest of the feed is never taken.
    if (FeedServer::Way(way) == FeedServer::Way::announcedThenHeld) {
        // The held part falls due 2000 ms after the request. Waiting 2500 ms gives it time to be
        // sent if the connection were still open, which would raise bodySent above 1024.
        QTest::qWait(2500);
        QCOMPARE(server.bodySent, 1024);
    }
}

namespace {
// Rows "a1 b2": keys a and b with texts 1 and 2.
QList<QVariantMap> keyedRows(const QString &layout)
{
    QList<QVariantMap> rows;
    // The first character is the key and the rest is the text, so "b12" has key b and text 12.
    // Skipping empty parts makes an empty layout an empty list instead of one blank row.
    for (const QString &item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows << QVariantMap{{QStringLiteral("id"), item.left(1)}, {QStringLiteral("text"), item.mid(1)}};
    return rows;
}
} // namespace

void TestDesktopRules::keyedListKeepsIdentity()
{
    // The four numbers count signals, not rows: neighbouring rows that come or go together share
    // one signal. The flag tells whether replaced() is expected.
    struct Case
    {
        const char *name, *before, *after;
        int inserted, removed, moved, changed;
        bool replaced;
    };
    // A few cases traced: a b c becomes c b a in two moves, c to the front and then b before a.
    // With a1 a2 b3 turning into a2 b3, the first a is kept and its text changes while the second
    // goes, hence one removal and one change. From a1 to x1 y2, row 0 takes x1 in place and y2 is
    // inserted after it.
    const QList<Case> cases{
        {"unchanged", "a1 b2 c3", "a1 b2 c3", 0, 0, 0, 0, false},
        {"one text changes", "a1 b2 c3", "a1 b9 c3", 0, 0, 0, 1, false},
        {"one goes", "a1 b2 c3", "a1 c3", 0, 1, 0, 0, false},
        {"one comes in the middle", "a1 c3", "a1 b2 c3", 1, 0, 0, 0, false},
        {"order turns", "a1 b2 c3", "c3 b2 a1", 0, 0, 2, 0, false},
        {"moved and changed", "a1 b2", "b5 a1", 0, 0, 1, 1, false},
        {"repeated keys", "a1 a2 b3", "a2 b3", 0, 1, 0, 1, false},
        {"two come together", "a1 d4", "a1 b2 c3 d4", 1, 0, 0, 0, false},
        {"two go together", "a1 b2 c3 d4", "a1 d4", 0, 1, 0, 0, false},
        // A list sharing no key: the rows there take the new content in place, the rest come or go
        // at the end, and views are told to go back to the top.
        {"everything new, longer", "a1", "x1 y2", 1, 0, 0, 1, true},
        {"everything new, shorter", "a1 b2 c3", "x1", 0, 1, 0, 1, true},
        {"emptied", "a1 b2", "", 0, 1, 0, 0, false},
        {"filled", "", "a1 b2", 1, 0, 0, 0, false},
    };
    // Each case with rows given whole, and made only when read. A view has read every row before the
    // update (as one showing them all would): the same signals and rows either way.
    for (const bool lazy : {false, true})
        for (const Case &c : cases) {
            // Roles follow the order of the names from Qt::UserRole on, so "text" is read at
            // Qt::UserRole + 1. The last argument names the role whose value identifies a row.
            KeyedListModel model({"id", "text"}, "id");
            // The tester listens to the model's signals and fails the test if they and the model's
            // contents disagree.
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            int made = 0;
            const auto give = [&model, &made, lazy](const QList<QVariantMap> &rows) {
                if (!lazy)
                    return model.setRows(rows);
                QStringList keys;
                for (const QVariantMap &row : rows)
                    keys << row.value(QStringLiteral("id")).toString();
                // The function is called later, when a row is read, so it holds its own copy of
                // the list; the counter is shared by reference to be read outside.
                model.setLazyRows(keys, [rows, &made](qsizetype i) {
                    ++made;
                    return rows[i];
                });
            };
            give(keyedRows(QLatin1StringView(c.before)));
            // Reading every row makes the lazy ones exist. Without it their old texts would be
            // unknown and the later changes would go unreported.
            model.rows();
            // The spies are attached after the first filling, so its insertions are not counted.
            QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted), removed(&model, &QAbstractItemModel::rowsRemoved),
                moved(&model, &QAbstractItemModel::rowsMoved), changed(&model, &QAbstractItemModel::dataChanged),
                reset(&model, &QAbstractItemModel::modelReset), replaced(&model, &KeyedListModel::replaced);
            const QList<QVariantMap> after = keyedRows(QLatin1StringView(c.after));
            made = 0;
            give(after);
            if (lazy && c.replaced)
                QCOMPARE(made, 0); // a new list: no row made before a view asks
            QCOMPARE(model.count(), after.size());
            // This reads each row's text once through the view's interface. In a replaced lazy
            // list it is also what makes the rows.
            for (int i = 0; i < after.size(); ++i)
                QCOMPARE(model.data(model.index(i), Qt::UserRole + 1), after[i].value(QStringLiteral("text")));
            if (lazy && c.replaced)
                QCOMPARE(made, after.size()); // each made once, on first read
            // The whole rows are compared, keys included. In the lazy case this is another read of
            // rows that already exist.
            QVERIFY2(model.rows() == after, c.name);
            // A model reset is expected in no case, since views would lose their items and state
            // to it.
            QVERIFY2(inserted.count() == c.inserted && removed.count() == c.removed && moved.count() == c.moved
                         && changed.count() == c.changed && reset.count() == 0 && replaced.count() == (c.replaced ? 1 : 0),
                     qPrintable(QStringLiteral("%1%6: +%2 -%3 ~%4 *%5")
                                    .arg(QLatin1StringView(c.name))
                                    .arg(inserted.count())
                                    .arg(removed.count())
                                    .arg(moved.count())
                                    .arg(changed.count())
                                    .arg(lazy ? QStringLiteral(" (lazy)") : QString())));
        }

    // Rows no view has read are neither made nor reported when the list changes, and read as the
    // new list's afterwards; rows read before are compared and reported.
    KeyedListModel model({"id", "text"}, "id");
    QList<QVariantMap> rows = keyedRows(QStringLiteral("a1 b2 c3 d4"));
    int made = 0;
    const auto give = [&](const QList<QVariantMap> &list) {
        QStringList keys;
        for (const QVariantMap &row : list)
            keys << row.value(QStringLiteral("id")).toString();
        model.setLazyRows(keys, [list, &made](qsizetype i) {
            ++made;
            return list[i];
        });
    };
    give(rows);
    // Row 0 is the one row read before the update; b, c and d stay unread.
    QCOMPARE(model.data(model.index(0), Qt::UserRole + 1), QVariant(QStringLiteral("1")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    made = 0;
    // The texts of a, b, c and d all change and e comes in between. Only a was read, so one row is
    // made and one change reported, at row 0.
    give(keyedRows(QStringLiteral("a5 b6 e9 c7 d8")));
    QCOMPARE(made, 1); // only the row read before, to compare it
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(model.data(model.index(3), Qt::UserRole + 1), QVariant(QStringLiteral("7")));
    QCOMPARE(model.data(model.index(2), Qt::UserRole + 1), QVariant(QStringLiteral("9")));
    // The count is one for a during the update, then one each for c at row 3 and e at row 2. The
    // rows b and d have still not been made.
    QCOMPARE(made, 3);
}

namespace {
// The provider's id in an address, as the image loader takes it out.
QString providerId(const QUrl &address) { return address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1); }
} // namespace

void TestDesktopRules::pictureAddresses_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QUrl>("source");
    const QUrl bundled(QStringLiteral("qrc:/Orvane/assets/images/icon_match.png"));
    // A source with all that could be confused with the address around it: a space, an encoded
    // slash, an encoded percent sign, a query and a fragment.
    const QUrl odd(QStringLiteral("http://127.0.0.1:1/a b/c%2Fd.svg?x=1&y=%25#top"));
    QQmlEngine engine;
    Pictures &pictures = *Pictures::create(&engine, nullptr);
    // Creating the pictures object with an engine must register both providers, or the addresses
    // below would lead nowhere.
    QVERIFY(engine.imageProvider(QStringLiteral("orvane-picture")) && engine.imageProvider(QStringLiteral("orvane-web-picture")));
    // The source chooses the provider: bundled files go to one and http sources to the other. The
    // rows hold plain addresses, so they outlive the engine, which ends with this method.
    QTest::newRow("tinted") << pictures.tinted(bundled, QColor(0x9b, 0xa9, 0xbe)) << "orvane-picture" << bundled;
    QTest::newRow("rounded") << pictures.rounded(bundled, QSizeF(32, 32), 7.68) << "orvane-picture" << bundled;
    QTest::newRow("rounded top, from the network") << pictures.roundedTop(odd, QSizeF(460, 258.75), 18) << "orvane-web-picture" << odd;
}

void TestDesktopRules::pictureAddresses()
{
    QFETCH(QUrl, address);
    QFETCH(QString, provider);
    QFETCH(QUrl, source);
    QCOMPARE(address.scheme(), QStringLiteral("image"));
    QCOMPARE(address.host(), provider);
    // Whatever the source holds (spaces, slashes, a query, a fragment), it comes back whole.
    const std::optional<PictureRecipe> recipe = PictureRecipe::fromId(providerId(address));
    QVERIFY(recipe);
    QCOMPARE(recipe->source, source);
    // Writing the recipe out again must give the very same address, so reading loses nothing that
    // the address holds.
    QCOMPARE(Pictures::urlFor(*recipe), address);
}

// An id is a kind, its parameters and the percent-encoded source, divided by slashes. Anything
// that doesn't fit is refused as a whole, with no default filled in.
void TestDesktopRules::malformedPictureAddresses()
{
    const QString source = QStringLiteral("/qrc%3A%2Fa.png");
    // In turn: nothing, a kind alone, an unknown kind, a short colour, a colour that isn't hex, an
    // empty source, missing parts, a zero width, a size without its second number, a size too
    // large, a negative radius, and numbers that parse but are not finite.
    for (const QString &id :
         {QString(), QStringLiteral("tinted"), QStringLiteral("blurred/ff000000") + source, QStringLiteral("tinted/f00") + source,
          QStringLiteral("tinted/gg000000") + source, QStringLiteral("tinted/ff000000/"), QStringLiteral("rounded/96x96"),
          QStringLiteral("rounded/0x96/22") + source, QStringLiteral("rounded/96/22") + source,
          QStringLiteral("rounded/100000x96/22") + source, QStringLiteral("rounded/96x96/-1") + source,
          QStringLiteral("rounded/96xnan/22") + source, QStringLiteral("rounded/96x96/inf") + source})
        QVERIFY2(!PictureRecipe::fromId(id), qPrintable(id));
    // Building addresses works without an engine. An empty source or a box without width gives an
    // empty address, not one that fails on loading.
    Pictures &pictures = *Pictures::create(nullptr, nullptr);
    QVERIFY(pictures.tinted(QUrl(), Qt::black).isEmpty());
    QVERIFY(pictures.rounded(QUrl(QStringLiteral("qrc:/a.png")), QSizeF(0, 10), 4).isEmpty());
}

void TestDesktopRules::picturePixels()
{
    // 40 x 20: red on the left half, blue on the right.
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            source.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray png;
    {
        // The block closes the buffer before the bytes are read below. PNG loses nothing, so the
        // colours can be compared exactly.
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&out, "PNG"));
    }
    // Each call opens a new buffer, so reading starts at the first byte. The natural size is the
    // stored picture's 40 x 20, whatever size is asked for or cut out.
    auto apply = [&png](const PictureRecipe &recipe, QSize requested) {
        QBuffer in(&png);
        in.open(QIODevice::ReadOnly);
        QString error;
        QSize natural;
        QImage image = recipe.apply(&in, requested, &natural, &error);
        if (natural != QSize(40, 20) || !error.isEmpty())
            qWarning() << "natural size" << natural << "error" << error;
        return image;
    };

    // Rounded: made at the size asked for (twice the box), corners cleared, the rest kept.
    PictureRecipe rounded;
    // The box is 20 x 10 and the picture is asked for at 40 x 20, so the radius of 5 becomes 10
    // pixels. The corner pixel lies about 13 pixels from the arc's centre at (10, 10) and is
    // cleared; (2, 10) lies inside the curve and stays red.
    rounded.kind = PictureRecipe::Kind::rounded;
    rounded.box = QSizeF(20, 10);
    rounded.radius = 5;
    QImage image = apply(rounded, QSize(40, 20));
    QCOMPARE(image.size(), QSize(40, 20));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(39, 19)), 0);
    QCOMPARE(image.pixelColor(20, 10).alpha(), 255);
    QCOMPARE(image.pixelColor(2, 10), QColor(Qt::red));
    // The top corners only.
    rounded.kind = PictureRecipe::Kind::roundedTop;
    image = apply(rounded, QSize(40, 20));
    QCOMPARE(qAlpha(image.pixel(39, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(0, 19)), 255);
    QCOMPARE(qAlpha(image.pixel(39, 19)), 255);
    // A square box takes the middle of the wide picture, as a cropping fill does; no size asked for
    // means the box's.
    rounded.box = QSizeF(20, 20);
    // Source columns 10 to 29 remain. Column 5 of the result is source column 15, which is red,
    // and column 15 is source column 25, which is blue.
    rounded.radius = 0;
    image = apply(rounded, QSize());
    QCOMPARE(image.size(), QSize(20, 20));
    QCOMPARE(image.pixelColor(5, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(15, 10), QColor(Qt::blue));

    // Tinted: every pixel in the colour, its alpha kept; a translucent colour mixes in its share.
    QImage mark(4, 1, QImage::Format_ARGB32);
    // The four pixels are opaque white, half-transparent white, clear, and opaque black. The black
    // one shows that a full colour replaces the old one instead of multiplying with it.
    mark.setPixel(0, 0, qRgba(255, 255, 255, 255));
    mark.setPixel(1, 0, qRgba(255, 255, 255, 128));
    mark.setPixel(2, 0, qRgba(255, 255, 255, 0));
    mark.setPixel(3, 0, qRgba(0, 0, 0, 255));
    // Converting to plain ARGB32 makes pixel() give colours not multiplied by alpha, whatever
    // format the tinting returns.
    const QImage grey = tintImage(mark, QColor(0x9b, 0xa9, 0xbe)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(grey.pixel(0, 0), qRgba(0x9b, 0xa9, 0xbe, 255));
    QCOMPARE(qAlpha(grey.pixel(1, 0)), 128);
    QCOMPARE(qAlpha(grey.pixel(2, 0)), 0);
    QCOMPARE(grey.pixel(3, 0), qRgba(0x9b, 0xa9, 0xbe, 255));
    const QImage half = tintImage(mark, QColor(0, 0, 0, 128)).convertToFormat(QImage::Format_ARGB32);
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel, and the pixel's own
    // alpha stays 255.
    QCOMPARE(half.pixel(0, 0), qRgba(127, 127, 127, 255));
    PictureRecipe tinted;
    tinted.color = Qt::black;
    // The 40 x 20 picture is shrunk to a quarter to fit in 10 x 10, keeping its shape, hence 10 x
    // 5.
    QCOMPARE(apply(tinted, QSize(10, 10)).size(), QSize(10, 5)); // scaled to fit the size asked for

    // Bytes that are no picture: an error, no image.
    QByteArray junk("not a picture");
    QBuffer in(&junk);
    in.open(QIODevice::ReadOnly);
    QString error;
    // The natural size is optional: a null pointer is accepted for it.
    QVERIFY(rounded.apply(&in, QSize(20, 20), nullptr, &error).isNull());
    QVERIFY(!error.isEmpty());
}

// A main without a GUI application still has the event loop that the sockets, timers and await
// need. The moc output is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDesktopRules)
#include "tst_desktop_rules.moc"
