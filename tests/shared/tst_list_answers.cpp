// The quick reader of long match-list answers against the general path: wherever it reads an
// answer, it must make exactly the records, status and message the general path makes; whatever it
// does not read exactly so, it must leave to the general path.

#include "../support/general_list_answer.h"

#include <QTest>

using namespace orvane;

// The quick reader may decline an answer by returning nothing, but it may not return a different
// result. The rows therefore fix both things: whether it takes an answer and, if so, that the
// result equals that of the general path.
class TestListAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void agreesWithGeneralPath_data();
    void agreesWithGeneralPath();
    void longListOfEveryMember();
};

namespace {

// Puts the given text into a successful envelope unchanged, so a row can also pass text that is
// not valid JSON.
QByteArray answer(const QByteArray &data) { return R"({"status":true,"message":"ok","data":)" + data + "}"; }

// One match with every member the records keep, texts with escapes and Myanmar script, members
// the records do not keep, and nulls.
const QByteArray fullMatch = R"({"league":{"_id":"l1","logo":"https://x/l.png","name":"Premier","sub_name":"EPL",)"
                             R"("createdAt":"2026-01-01","updatedAt":null,"extra":[1,{"a":2}]},)"
                             "\"league_name\":\"မြန်မာ လိဂ်\",\"league_logo\":\"l\",\"home_team\":\"Home \\\"A\\\"\\n\\u00e9\\ud83d\\ude00\","
                             R"("away_team":"Away","home_logo":"h","away_logo":"a","live_now":true,"is_highlight":false,)"
                             R"("stadium":"s","referee":null,"h2h":"h","team_form":"f","prediction":"p",)"
                             R"("time":"2026-12-16T19:30:00+06:30","score":"1 - 0","total_link":-3,"id":"m1",)"
                             R"("createdAt":"c","updatedAt":"u","__v":9223372036854775807,"type":"auto","unknown":1.5e3,)"
                             R"("streams":[{"url":"https://s/x.m3u8|Referer=https://r/","name":"HD","type":"m3u8","referer":"r",)"
                             R"("user_agent":"ua","_id":"i","createdAt":"c","updatedAt":"u","custom_script":"go();","__v":0},{}],)"
                             R"("streamers":["a",)"
                             "\"\\u1000\"]}";

} // namespace

void TestListAnswers::agreesWithGeneralPath_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("quick"); // whether the quick reader takes it

    QTest::newRow("every member") << answer("{\"matches\":[" + fullMatch + "," + fullMatch + "]}") << true;
    QTest::newRow("bare list") << answer("[" + fullMatch + "]") << true;
    QTest::newRow("empty list") << answer("[]") << true;
    QTest::newRow("no matches member") << answer(R"({"other":[]})") << true;
    QTest::newRow("matches not a list") << answer(R"({"matches":{"id":"m"}})") << true;
    QTest::newRow("data null") << answer("null") << true;
    QTest::newRow("data text") << answer(R"("none")") << true;
    QTest::newRow("no data") << QByteArray(R"({"status":true,"message":"ok"})") << true;
    QTest::newRow("message null") << QByteArray(R"({"status":true,"message":null,"data":[]})") << true;
    QTest::newRow("no message") << QByteArray(R"({"data":[],"status":true})") << true;
    QTest::newRow("members twice: the last counts") << QByteArray(
        R"({"status":false,"status":true,"data":{"matches":[{"id":"a","id":"b","live_now":true,"live_now":null}],"matches":[{"id":"c","id":"d"}]}})")
                                                    << true;
    QTest::newRow("escaped key") << answer("[{\"h\\u0032h\":\"x\",\"\\u0069d\":\"m\"}]") << true;
    QTest::newRow("surrounding white space") << " \r\n\t" + answer("[]") + "\n " << true;
    // A byte-order mark opening a text is one of its characters (QString::fromUtf8 alone drops it).
    // A text opening with a byte-order mark: Qt's parser keeps it or not by whether the text has
    // escapes; the general path decodes such answers.
    QTest::newRow("text opening with a byte-order mark") << answer("[{\"id\":\"\xEF\xBB\xBFm\\u1000\"}]") << false;
    QTest::newRow("extreme numbers in members the records skip")
        << answer(R"([{"id":"m","a":4.9e-324,"b":-1.7976931348623157e308,"c":-0,"d":18446744073709551615,"e":1e-300}])") << true;

    // Left to the general path.
    QTest::newRow("failure answer") << QByteArray(R"({"status":false,"message":"closed","data":[{"id":1}]})") << false;
    QTest::newRow("status not true") << QByteArray(R"({"status":1,"data":[]})") << false;
    QTest::newRow("message a number") << QByteArray(R"({"status":true,"message":3,"data":[]})") << false;
    QTest::newRow("top level a list") << QByteArray(R"([{"status":true}])") << false;
    QTest::newRow("text where a text is due") << answer(R"([{"id":"ok"},{"streamers":["a",2]}])") << false;
    QTest::newRow("number as text") << answer(R"([{"id":5}])") << false;
    QTest::newRow("league not an object") << answer(R"([{"league":"l1"}])") << false;
    QTest::newRow("link not an object") << answer(R"([{"streams":["x"]}])") << false;
    QTest::newRow("match not an object") << answer(R"([1])") << false;
    QTest::newRow("integer written 1.0") << answer(R"([{"total_link":1.0}])") << false;
    QTest::newRow("integer written 1e2") << answer(R"([{"total_link":1e2}])") << false;
    QTest::newRow("integer written -0.0") << answer(R"([{"__v":-0.0}])") << false;
    QTest::newRow("integer beyond 64 bits") << answer(R"([{"__v":9223372036854775808}])") << false;
    QTest::newRow("fraction") << answer(R"([{"total_link":1.5}])") << false;
    // Numbers whose non-zero digits round to zero: Qt refuses them (the whole answer is an error to
    // it), simdjson reads 0.0. Wherever they stand, in a member the records read or skip, or outside
    // the data.
    QTest::newRow("underflow in an integer member") << answer(R"([{"total_link":1e-400}])") << false;
    QTest::newRow("negative underflow in a skipped member") << answer(R"([{"id":"m","rating":-1e-400}])") << false;
    QTest::newRow("half the smallest double in a league") << answer(R"([{"league":{"_id":"l","rank":2.4703282292062327e-324}}])") << false;
    QTest::newRow("underflow in a skipped list") << answer(R"([{"id":"m","odds":[1.5,{"x":1E-400}]}])") << false;
    QTest::newRow("underflow beside the data") << QByteArray(R"({"status":true,"took":1e-999999999999,"data":[]})") << false;
    QTest::newRow("underflow written out") << answer("[{\"x\":0." + QByteArray(400, '0') + "1}]") << false;
    QTest::newRow("underflow after a long mantissa") << answer("[{\"x\":1" + QByteArray(400, '0') + "e-800}]") << false;
    // Numbers both refuse.
    QTest::newRow("overflow") << answer(R"([{"x":1e400}])") << false;
    QTest::newRow("negative overflow") << answer(R"([{"x":-1.8e308}])") << false;
    QTest::newRow("huge exponent") << answer(R"([{"x":1e999999999999}])") << false;
    QTest::newRow("integer of 400 digits") << answer("[{\"x\":" + QByteArray(400, '9') + "}]") << false;
    // A zero written as a fraction is not told from an underflow once read: the general path reads it.
    QTest::newRow("zero written 0.0") << answer(R"([{"x":0.0}])") << false;
    QTest::newRow("lone surrogate") << answer("[{\"id\":\"\\udc00\"}]") << false;
    QTest::newRow("unknown escape") << answer(R"([{"id":"\q"}])") << false;
    QTest::newRow("raw control character") << answer("[{\"id\":\"a\x01\"}]") << false;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + answer("[]") << false;
    QTest::newRow("invalid UTF-8") << answer("[{\"id\":\"\xC0\x80\"}]") << false;
    QTest::newRow("garbage at the end") << answer("[]") + "x" << false;
    QTest::newRow("cut short") << answer("[" + fullMatch).left(300) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("deep") << answer(QByteArray(100, '[') + QByteArray(100, ']')) << false;
}

// Runs both readers on the same bytes. The flag is compared first, so a wrongly declined answer
// fails here, although the general path would still have read it correctly.
void TestListAnswers::agreesWithGeneralPath()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, quick);
    const std::optional<ResponseModel> got = MatchApi::readListAnswer(body, 200);
    QCOMPARE(got.has_value(), quick);
    std::optional<ResponseModel> general;
    try {
        general = test::generalListAnswer(body, 200);
    } catch (const RecordFormatError &) {
        // The general path raises an error for records of the wrong form. The quick reader must
        // have declined such an answer, so that the error still reaches the caller.
        QVERIFY(!got);
        return;
    }
    // If the quick reader declined, there is nothing to compare. If it did not, the general path
    // must have a result too, and an equal one.
    if (got) {
        QVERIFY(general);
        QVERIFY(test::sameListAnswer(*got, *general));
    }
}

// Repeats the full match 2,000 times with different ids. Besides comparing the two paths, it
// checks some values directly, because a mistake shared by both would pass the comparison.
void TestListAnswers::longListOfEveryMember()
{
    QByteArray list = "[";
    // replace() changes the array it is called on, so each round works on a copy of fullMatch. The
    // ids run from m0 to m1999, which makes lost or reordered matches visible.
    for (int i = 0; i < 2000; ++i)
        list += (i ? "," : "") + QByteArray(fullMatch).replace(R"("id":"m1")", "\"id\":\"m" + QByteArray::number(i) + '"');
    const QByteArray body = answer(list + "]");
    const std::optional<ResponseModel> got = MatchApi::readListAnswer(body, 200);
    QVERIFY(got);
    const std::optional<ResponseModel> general = test::generalListAnswer(body, 200);
    QVERIFY(general);
    QVERIFY(test::sameListAnswer(*got, *general));
    const QList<MatchModel> matches = *got->dataAs<QList<MatchModel>>();
    QCOMPARE(matches.size(), 2000);
    QCOMPARE(matches.at(1999).id, QStringLiteral("m1999"));
    QCOMPARE(matches.at(0).leagueName, QStringLiteral("မြန်မာ လိဂ်"));
    QCOMPARE(matches.at(0).homeTeam, QStringLiteral("Home \"A\"\n\u00e9") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    // The largest 64-bit integer must come through exactly. A detour through double would round it
    // to the next power of two.
    QCOMPARE(matches.at(0).V, std::numeric_limits<qint64>::max());
    // The second stream is an empty object and still counts as an entry.
    QCOMPARE(matches.at(0).streams->size(), 2);
    // One name is written plainly and the other as an escape, so both ways of reading a text
    // inside a list are covered.
    QCOMPARE(matches.at(0).streamers, (QStringList{QStringLiteral("a"), QString(QChar(0x1000))}));
    // A null member must be left unset instead of becoming a text.
    QVERIFY(!matches.at(0).referee);
}

QTEST_GUILESS_MAIN(TestListAnswers)
#include "tst_list_answers.moc"
