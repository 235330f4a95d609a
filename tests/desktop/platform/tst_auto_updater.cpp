// The update check: reading the appcast (the newest secure offer), and the check's limits on size
// and time against a feed served on 127.0.0.1.

#include "platform/qt_platform.h"

#include "await.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

// Feeds appcast XML straight to QtAutoUpdater's static functions, then runs the updater's real
// check against a small HTTP server in the same process. Server and updater share one event loop,
// so the server's answers and its delayed pieces go out only while the test waits in await() or
// qWait(). Each data row pairs a way of serving the feed with a byte cap, a deadline and whether
// an offer is expected. The server counts the body bytes it hands out, which shows how far a
// refused transfer got.
class TestAutoUpdater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appcast();
    void updateFeedHasLimits_data();
    void updateFeedHasLimits();
};

void TestAutoUpdater::appcast()
{
    // The newest item carries its version as an enclosure attribute, the other two as a child
    // element. Against 1.0.0 only 1.2.0 can be offered: 0.9.0 is older and abc is no version, and
    // neither may spoil the good item.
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
    // The offer must be strictly newer: running 1.2.0 already, the same feed offers nothing.
    QVERIFY(!platform::QtAutoUpdater::newerOffer(feed, QStringLiteral("1.2.0")));
    QVERIFY(!platform::QtAutoUpdater::newerOffer("<rss><channel><item>", QStringLiteral("1.0.0")));
    QVERIFY(!platform::QtAutoUpdater::newerOffer("not xml at all", QStringLiteral("1.0.0")));

    // Only secure download addresses: a newer offer over plain http to another host is passed over.
    QByteArray plain = feed;
    // Only the 1.2.0 address changes. The 0.9.0 item keeps its https address but is older than
    // 1.0.0, so no offer is left.
    plain.replace("https://x/new.dmg", "http://updates.example.com/new.dmg");
    QVERIFY(!platform::QtAutoUpdater::newerOffer(plain, QStringLiteral("1.0.0")));
    // Loopback hosts are exempt from the https rule, which is also what lets the server below work
    // over plain http.
    plain.replace("http://updates.example.com/new.dmg", "http://127.0.0.1:47811/new.dmg");
    QCOMPARE(platform::QtAutoUpdater::newerOffer(plain, QStringLiteral("1.0.0"))->version, QStringLiteral("1.2.0"));
    for (const char *url : {"https://u.example/feed.xml", "http://127.0.0.1:1/f", "http://[::1]:1/f", "http://localhost/f"})
        QVERIFY2(platform::QtAutoUpdater::isSecureAddress(QUrl(QString::fromLatin1(url))), url);
    // The last address has the right scheme but an empty host, and that is refused too.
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
    // Port 0 lets the system pick a free port; url() reads the chosen one back, so it is
    // meaningful only after listen().
    FeedServer(Way way, QByteArray feed) : way_(way), feed_(std::move(feed)) { listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/installer/macos/appcast.xml").arg(serverPort())); }
    qint64 bodySent = 0;

protected:
    // Taking the descriptor here bypasses the server's queue of pending connections. The socket is
    // a child of the server and goes with it.
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // A request may arrive in several reads, so the property keeps each connection to one
            // answer.
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n";
            if (way_ == Way::unannounced) {
                socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
                // Chunk sizes are written in hexadecimal, as chunked coding requires: a full chunk
                // of 16384 bytes is announced as 4000. The zero-length chunk after the loop ends
                // the body.
                for (qsizetype at = 0; at < feed_.size(); at += 16 * 1024) {
                    const QByteArray chunk = feed_.mid(at, 16 * 1024);
                    socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
                    bodySent += chunk.size();
                }
                socket->write("0\r\n\r\n");
                return;
            }
            socket->write(head + "Content-Length: " + QByteArray::number(feed_.size()) + "\r\n\r\n");
            const qsizetype first = way_ == Way::whole ? feed_.size() : way_ == Way::trickle ? feed_.size() / 8 : 1024;
            send(socket, 0, first);
            if (way_ == Way::announcedThenHeld)
                QTimer::singleShot(2000, socket, [this, socket, first] { send(socket, first, feed_.size()); });
            if (way_ == Way::trickle) {
                for (int piece = 1; piece < 8; ++piece) {
                    // The last piece runs to the end of the feed to take in the remainder of the
                    // division: 1003 bytes give pieces of 125, and the last covers 875 to 1003.
                    const qsizetype to = piece == 7 ? feed_.size() : feed_.size() / 8 * (piece + 1);
                    QTimer::singleShot(400 * piece, socket, [this, socket, piece, to] { send(socket, feed_.size() / 8 * piece, to); });
                }
            }
        });
    }

private:
    void send(QTcpSocket *socket, qsizetype from, qsizetype to)
    {
        // A client that has hung up gets nothing and bodySent stays put, which the check for
        // exactly 1024 bytes relies on.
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
    // The padding sits before the closing tags, so the document is complete only once its last
    // bytes have arrived.
    return R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><title>New</title><enclosure url="https://x/new.dmg" sparkle:version="1.1.0"/></item>)"
        + QByteArray(200 * 1024, ' ') + "</channel></rss>";
}
} // namespace

void TestAutoUpdater::updateFeedHasLimits_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<bool>("offered");
    // The feed of about 200 KiB lies between these two caps. Rows refused for size have a 30 s
    // deadline, so time cannot be the cause.
    const qint64 small = 64 * 1024, large = 1024 * 1024;
    QTest::newRow("within the limits") << int(FeedServer::Way::whole) << large << 30000 << true;
    QTest::newRow("announced above the cap") << int(FeedServer::Way::announcedThenHeld) << small << 30000 << false;
    QTest::newRow("received past the cap") << int(FeedServer::Way::unannounced) << small << 30000 << false;
    // Pieces leave at 0, 400 and so on up to 2800 ms, so at 500 ms only two of eight are out; the
    // large cap leaves the deadline as the only reason to refuse.
    QTest::newRow("trickling past the deadline") << int(FeedServer::Way::trickle) << large << 500 << false;
}

void TestAutoUpdater::updateFeedHasLimits()
{
    QFETCH(int, way);
    QFETCH(qint64, maxBytes);
    QFETCH(int, deadlineMs);
    QFETCH(bool, offered);
    FeedServer server(FeedServer::Way(way), paddedFeed());
    platform::QtAutoUpdater updater(QStringLiteral("1.0.0"));
    updater.setLimits(maxBytes, std::chrono::milliseconds(deadlineMs));
    updater.setFeedUrl(server.url());
    // The spy is attached before the check starts, so the signal cannot be missed.
    QSignalSpy available(&updater, &platform::AutoUpdater::updateAvailable);
    const std::optional<platform::QtAutoUpdater::Offer> offer = await(updater.check());
    QCOMPARE(offer.has_value(), offered);
    QCOMPARE(available.count(), offered ? 1 : 0);
    if (offered)
        QCOMPARE(offer->version, QStringLiteral("1.1.0"));
    // A length announced above the cap is refused as it is read: the rest of the feed is never taken.
    if (FeedServer::Way(way) == FeedServer::Way::announcedThenHeld) {
        // The held remainder is due 2 s after the request; waiting 2.5 s gives it time to go out
        // if the connection were still open.
        QTest::qWait(2500);
        QCOMPARE(server.bodySent, 1024);
    }
}

QTEST_GUILESS_MAIN(TestAutoUpdater)
#include "tst_auto_updater.moc"
