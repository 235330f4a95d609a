// Kick-off reminders: kept across restarts, past ones dropped when the book opens, each handed over
// once at its kick-off (an injected clock), and bad stored data ignored.

#include "features/match/kickoff_reminders.h"

#include "fakes.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

class TestKickoffReminders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setKeptAndCleared();
    void dueOnceAtKickoff();
    void badStoredDataIsIgnored();
};

namespace {
// No time zone is given, so this is local time, and match() writes it as ISO text without an
// offset.
const QDateTime start(QDate(2026, 12, 17), QTime(18, 0));

MatchModel match(const QString &id, const QDateTime &kickoff)
{
    MatchModel m;
    m.id = id;
    m.homeTeam = QStringLiteral("Home ") + id;
    m.awayTeam = QStringLiteral("Away ") + id;
    m.time = kickoff.toString(Qt::ISODate);
    return m;
}
} // namespace

void TestKickoffReminders::setKeptAndCleared()
{
    MemoryPreferencesStore prefs;
    QDateTime now = start;
    {
        KickoffReminders book(&prefs, [&now] { return now; });
        QSignalSpy changed(&book, &KickoffReminders::changed);
        // At 600 s and 7200 s the two kick-offs leave room for a clock in between, which the
        // restart below uses.
        QVERIFY(book.set(match(QStringLiteral("a"), start.addSecs(600))));
        QVERIFY(book.set(match(QStringLiteral("b"), start.addSecs(7200))));
        QVERIFY(book.has(QStringLiteral("a")));
        QCOMPARE(changed.size(), 2);
        // Refused: kick-off passed, no kick-off, no id.
        QVERIFY(!book.set(match(QStringLiteral("c"), start.addSecs(-60))));
        MatchModel noTime = match(QStringLiteral("d"), start);
        noTime.time.reset();
        QVERIFY(!book.set(noTime));
        MatchModel noId = match(QString(), start.addSecs(60));
        noId.id.reset();
        QVERIFY(!book.set(noId));
        // Setting again replaces; clearing an unknown id changes nothing.
        QVERIFY(book.set(match(QStringLiteral("a"), start.addSecs(600))));
        QCOMPARE(book.reminders().size(), 2);
        book.clear(QStringLiteral("nope"));
        // Two first sets and one replacement make 3; the three refusals and the unknown id added
        // nothing.
        QCOMPARE(changed.size(), 3);
    }
    // A restart keeps both; a restart after the first kick-off keeps only the second.
    QCOMPARE(KickoffReminders(&prefs, [&now] { return now; }).reminders().size(), 2);
    // 3600 s lies past a's kick-off at 600 s and before b's at 7200 s.
    now = start.addSecs(3600);
    {
        KickoffReminders book(&prefs, [&now] { return now; });
        QCOMPARE(book.reminders().size(), 1);
        QCOMPARE(book.reminders().first().id, QStringLiteral("b"));
        QCOMPARE(book.reminders().first().homeTeam, QStringLiteral("Home b"));
        book.clear(QStringLiteral("b"));
    }
    // The clock still stands before b's kick-off, so an empty book here proves that clear()
    // reached the store, not that b expired.
    QCOMPARE(KickoffReminders(&prefs, [&now] { return now; }).reminders().size(), 0);
}

void TestKickoffReminders::dueOnceAtKickoff()
{
    MemoryPreferencesStore prefs;
    QDateTime now = start;
    KickoffReminders book(&prefs, [&now] { return now; });
    QSignalSpy due(&book, &KickoffReminders::due);
    // The later match goes in first, so insertion order cannot pass for kick-off order.
    QVERIFY(book.set(match(QStringLiteral("late"), start.addSecs(1200))));
    QVERIFY(book.set(match(QStringLiteral("early"), start.addSecs(600))));

    // One second short of the kick-off nothing is due; at exactly 600 s it is, so the boundary
    // itself counts.
    now = start.addSecs(599);
    book.checkDue();
    QCOMPARE(due.size(), 0);
    now = start.addSecs(600);
    book.checkDue();
    // The second check at the same time must stay silent, because the first one already took the
    // reminder out of the book.
    book.checkDue();
    QCOMPARE(due.size(), 1);
    QCOMPARE(due.first().first().value<MatchModel>().id, QStringLiteral("early"));
    QVERIFY(!book.has(QStringLiteral("early")));
    QVERIFY(book.has(QStringLiteral("late")));

    // The book's own timer, on the system clock: a kick-off a moment away arrives unasked.
    MemoryPreferencesStore livePrefs;
    KickoffReminders live(&livePrefs);
    QSignalSpy liveDue(&live, &KickoffReminders::due);
    // ISO text drops the milliseconds, so the kick-off is really between one and two seconds
    // ahead: still in the future when set, and well inside the 6 s wait.
    QVERIFY(live.set(match(QStringLiteral("soon"), QDateTime::currentDateTime().addSecs(2))));
    QTRY_COMPARE_WITH_TIMEOUT(liveDue.size(), 1, 6000);
    QCOMPARE(liveDue.first().first().value<MatchModel>().id, QStringLiteral("soon"));
}

void TestKickoffReminders::badStoredDataIsIgnored()
{
    MemoryPreferencesStore prefs;
    // Text that does not parse, an object where a list belongs, and a list whose entries are a
    // number, a string, an empty object and an id without a time.
    for (const QString &stored :
         {QStringLiteral("not json"), QStringLiteral("{\"a\":1}"), QStringLiteral("[1, \"x\", {}, {\"id\":\"n\"}]")}) {
        prefs.setString(KickoffReminders::preferencesKey, stored);
        KickoffReminders book(&prefs, [] { return start; });
        QVERIFY2(book.reminders().isEmpty(), qPrintable(stored));
    }
}

QTEST_GUILESS_MAIN(TestKickoffReminders)
#include "tst_kickoff_reminders.moc"
