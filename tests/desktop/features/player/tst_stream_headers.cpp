// Stream addresses with a header suffix, and the headers every request for the stream carries.

#include "features/player/stream_headers.h"

#include <QTest>

using namespace orvane;

using Headers = QList<std::pair<QString, QString>>;
// Qt Test keeps table cells by meta type, so the list type is declared here for addColumn and
// QFETCH. The alias matters too: the comma inside the pair would split the type into two macro
// arguments.
Q_DECLARE_METATYPE(Headers)

class TestStreamHeaders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with sources() by the _data suffix and runs sources() once per row, so
    // the two names must change together.
    void sources_data();
    void sources();
    void lineBreaksNeverReachAPlayer();
};

// Each row streams three inputs, then the expected address and headers, in the order of the
// addColumn calls. Headers are compared as a list, so their order is part of the expectation.
void TestStreamHeaders::sources_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("referer"); // the link's field ("-": absent)
    QTest::addColumn<QString>("userAgent"); // the link's field ("-": absent)
    QTest::addColumn<QString>("address");
    QTest::addColumn<Headers>("headers");

    const QString A = QStringLiteral("https://cdn.example/live/index.m3u8");
    const QString ua = defaultStreamUserAgent;
    // Gives the braced pairs a concrete type; the row's << is a template and cannot deduce one
    // from bare braces.
    auto h = [](std::initializer_list<std::pair<QString, QString>> l) { return Headers(l); };
    const QString R = QStringLiteral("Referer"), U = QStringLiteral("User-Agent");

    // Known names come out in their standard spelling: user-agent becomes User-Agent. As the
    // suffix supplies one, the default is not added.
    QTest::newRow("suffix, decoded, in order") << A + QStringLiteral("|Referer=x%3A%2F%2Fy%2F&user-agent=U1") << "-"
                                               << "-" << A << h({{R, QStringLiteral("x://y/")}, {U, QStringLiteral("U1")}});
    QTest::newRow("the link's user agent wins, keeping its place")
        << A + QStringLiteral("|Referer=x%3A%2F%2Fy%2F&user-agent=U1") << "-"
        << "U2" << A << h({{R, QStringLiteral("x://y/")}, {U, QStringLiteral("U2")}});
    QTest::newRow("other names keep their case")
        << A + QStringLiteral("|Origin=o&origin=p") << "-"
        << "-" << A << h({{QStringLiteral("Origin"), QStringLiteral("o")}, {QStringLiteral("origin"), QStringLiteral("p")}, {U, ua}});
    // All three parts are dropped, leaving just the default user agent.
    QTest::newRow("empty name, empty value, no =") << A + QStringLiteral("|=x&k=&Referer") << "-"
                                                   << "-" << A << h({{U, ua}});
    QTest::newRow("a later bar belongs to the value") << A + QStringLiteral("|X=1|2") << "-"
                                                      << "-" << A << h({{QStringLiteral("X"), QStringLiteral("1|2")}, {U, ua}});
    // Plus signs must become spaces before the percent escapes are decoded; the other way round,
    // the plus from %2B would be turned into a space as well.
    QTest::newRow("plus is a space, %2B a plus") << A + QStringLiteral("|X=a+b%2Bc") << "-"
                                                 << "-" << A << h({{QStringLiteral("X"), QStringLiteral("a b+c")}, {U, ua}});
    QTest::newRow("spaces around everything") << QStringLiteral("  ") + A + QStringLiteral("  |X=1  ") << "-"
                                              << "-" << A << h({{QStringLiteral("X"), QStringLiteral("1")}, {U, ua}});
    QTest::newRow("only the first = splits") << A + QStringLiteral("|X=a=b") << "-"
                                             << "-" << A << h({{QStringLiteral("X"), QStringLiteral("a=b")}, {U, ua}});
    QTest::newRow("referrer and user_agent spellings") << A + QStringLiteral("|REFERRER=r&User_Agent=u") << "-"
                                                       << "-" << A << h({{R, QStringLiteral("r")}, {U, QStringLiteral("u")}});
    // X keeps its first position but takes the value 3, so it still comes before Y.
    QTest::newRow("a name given twice: the later value")
        << A + QStringLiteral("|X=1&Y=2&X=3") << "-"
        << "-" << A << h({{QStringLiteral("X"), QStringLiteral("3")}, {QStringLiteral("Y"), QStringLiteral("2")}, {U, ua}});
    // %E2%82 is valid hex but an incomplete UTF-8 sequence, so it stays as text instead of turning
    // into a replacement character.
    QTest::newRow("malformed escapes stay as written") << A + QStringLiteral("|X=100%&Y=%zz&Z=%E2%82") << "-"
                                                       << "-" << A
                                                       << h({{QStringLiteral("X"), QStringLiteral("100%")},
                                                             {QStringLiteral("Y"), QStringLiteral("%zz")},
                                                             {QStringLiteral("Z"), QStringLiteral("%E2%82")},
                                                             {U, ua}});
    QTest::newRow("UTF-8 escapes") << A + QStringLiteral("|X=%E1%80%99") << "-"
                                   << "-" << A << h({{QStringLiteral("X"), QString::fromUtf8("မ")}, {U, ua}});
    // The fields are trimmed: " r " gives r.
    QTest::newRow("fields only, added after the suffix")
        << A + QStringLiteral("|X=1") << " r "
        << " u " << A << h({{QStringLiteral("X"), QStringLiteral("1")}, {R, QStringLiteral("r")}, {U, QStringLiteral("u")}});
    QTest::newRow("blank fields are ignored") << A << "  "
                                              << "" << A << h({{U, ua}});
    // An absent address gives an empty one, yet the default user agent is still present.
    QTest::newRow("no address at all") << "-"
                                       << "-"
                                       << "-" << QString() << h({{U, ua}});
}

void TestStreamHeaders::sources()
{
    QFETCH(QString, url);
    QFETCH(QString, referer);
    QFETCH(QString, userAgent);
    QFETCH(QString, address);
    QFETCH(Headers, headers);
    LinkModel link;
    // Only "-" becomes nullopt. An empty string stays a present field, which lets the blank row
    // differ from an absent one.
    const auto field = [](const QString &v) { return v == QLatin1StringView("-") ? std::nullopt : std::optional<QString>(v); };
    link.url = field(url);
    link.referer = field(referer);
    link.userAgent = field(userAgent);
    const StreamMediaSource source = streamMediaSourceFor(link);
    QCOMPARE(source.url, address);
    QCOMPARE(source.headers.entries(), headers);
}

// %0D%0A decodes to CR LF inside the value of X-Bad. The whole header is expected to go, while its
// neighbours stay.
void TestStreamHeaders::lineBreaksNeverReachAPlayer()
{
    LinkModel link;
    link.url = QStringLiteral("https://a/x.m3u8|X-Ok=1&X-Bad=a%0D%0AInjected: yes");
    // The filter runs on the parsed headers because the address holds only escapes; the real line
    // break appears once they are decoded.
    const HeaderMap safe = withoutLineBreaks(streamMediaSourceFor(link).headers);
    QVERIFY(safe.contains(QStringLiteral("X-Ok")));
    QVERIFY(!safe.contains(QStringLiteral("X-Bad")));
    // The link names no user agent, so this is the default one, which must survive the filter.
    QVERIFY(safe.contains(QStringLiteral("User-Agent")));
}

QTEST_GUILESS_MAIN(TestStreamHeaders)
#include "tst_stream_headers.moc"
