// The list model behind every list QML shows: rows keyed by id keep their identity across updates,
// made lazily, checked by QAbstractItemModelTester.

#include "core/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace orvane;

class TestKeyedListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyedListKeepsIdentity();
};

namespace {
// Rows "a1 b2": keys a and b with texts 1 and 2.
QList<QVariantMap> keyedRows(const QString &layout)
{
    QList<QVariantMap> rows;
    for (const QString &item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows << QVariantMap{{QStringLiteral("id"), item.left(1)}, {QStringLiteral("text"), item.mid(1)}};
    return rows;
}
} // namespace

void TestKeyedListModel::keyedListKeepsIdentity()
{
    struct Case
    {
        const char *name, *before, *after;
        int inserted, removed, moved, changed;
        bool replaced;
    };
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
            KeyedListModel model({"id", "text"}, "id");
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            int made = 0;
            const auto give = [&model, &made, lazy](const QList<QVariantMap> &rows) {
                if (!lazy)
                    return model.setRows(rows);
                QStringList keys;
                for (const QVariantMap &row : rows)
                    keys << row.value(QStringLiteral("id")).toString();
                model.setLazyRows(keys, [rows, &made](qsizetype i) {
                    ++made;
                    return rows[i];
                });
            };
            give(keyedRows(QLatin1StringView(c.before)));
            model.rows();
            QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted), removed(&model, &QAbstractItemModel::rowsRemoved),
                moved(&model, &QAbstractItemModel::rowsMoved), changed(&model, &QAbstractItemModel::dataChanged),
                reset(&model, &QAbstractItemModel::modelReset), replaced(&model, &KeyedListModel::replaced);
            const QList<QVariantMap> after = keyedRows(QLatin1StringView(c.after));
            made = 0;
            give(after);
            if (lazy && c.replaced)
                QCOMPARE(made, 0); // a new list: no row made before a view asks
            QCOMPARE(model.count(), after.size());
            for (int i = 0; i < after.size(); ++i)
                QCOMPARE(model.data(model.index(i), Qt::UserRole + 1), after[i].value(QStringLiteral("text")));
            if (lazy && c.replaced)
                QCOMPARE(made, after.size()); // each made once, on first read
            QVERIFY2(model.rows() == after, c.name);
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
    QCOMPARE(model.data(model.index(0), Qt::UserRole + 1), QVariant(QStringLiteral("1")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    made = 0;
    give(keyedRows(QStringLiteral("a5 b6 e9 c7 d8")));
    QCOMPARE(made, 1); // only the row read before, to compare it
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(model.data(model.index(3), Qt::UserRole + 1), QVariant(QStringLiteral("7")));
    QCOMPARE(model.data(model.index(2), Qt::UserRole + 1), QVariant(QStringLiteral("9")));
    QCOMPARE(made, 3);
}

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyed_list_model.moc"
