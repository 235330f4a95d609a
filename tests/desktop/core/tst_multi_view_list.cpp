// The streams gathered for the multi-view: at most four, each once, in the order added.

#include "core/multi_view_list.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvane;

class TestMultiViewList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void holdsFourStreamsEachOnce();
};

namespace {
MultiViewStream streamOf(const QString &address, const QString &title = QStringLiteral("Match"))
{
    LinkModel other;
    other.url = QStringLiteral("https://backup.example/live.m3u8");
    LinkModel chosen;
    chosen.url = address;
    return MultiViewStream{title, {{other, QStringLiteral("Server 1")}, {chosen, QStringLiteral("Server 2")}}, 1, {}};
}
} // namespace

void TestMultiViewList::holdsFourStreamsEachOnce()
{
    MultiViewList list;
    QSignalSpy changed(&list, &MultiViewList::changed);
    for (int i = 1; i <= 4; ++i)
        QVERIFY(list.add(streamOf(QStringLiteral("https://cdn.example/%1.m3u8").arg(i))));
    QCOMPARE(list.count(), 4);
    QVERIFY(list.full());
    QCOMPARE(changed.size(), 4);
    // The chosen link is what counts, not the match's first.
    QCOMPARE(list.streams()[1].address(), QStringLiteral("https://cdn.example/2.m3u8"));
    QVERIFY(list.contains(QStringLiteral("https://cdn.example/2.m3u8")));
    QVERIFY(!list.contains(QStringLiteral("https://backup.example/live.m3u8")));

    // Full: a fifth is refused, and nothing changes.
    QVERIFY(!list.add(streamOf(QStringLiteral("https://cdn.example/5.m3u8"))));
    list.remove(1);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.streams()[1].address(), QStringLiteral("https://cdn.example/3.m3u8"));
    // The same stream twice, a stream without an address, an index out of range: refused or ignored.
    QVERIFY(!list.add(streamOf(QStringLiteral("https://cdn.example/3.m3u8"))));
    QVERIFY(!list.add(streamOf(QStringLiteral("  "))));
    MultiViewStream none{QStringLiteral("Empty"), {}, 0, {}};
    QVERIFY(!list.add(none));
    list.remove(7);
    list.remove(-1);
    QCOMPARE(changed.size(), 5);
    QVERIFY(list.add(streamOf(QStringLiteral("https://cdn.example/5.m3u8"))));
    QCOMPARE(list.streams().last().address(), QStringLiteral("https://cdn.example/5.m3u8"));
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(changed.size(), 7);
}

QTEST_MAIN(TestMultiViewList)
#include "tst_multi_view_list.moc"
