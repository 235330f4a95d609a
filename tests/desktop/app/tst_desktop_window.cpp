// The main window's options: its size from the display's visible area (with its fallbacks and
// minimum) and where it is centred.

#include "app/desktop_window.h"

#include "fakes.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

class TestDesktopWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowSize_data();
    void windowSize();
    void centring();
};

void TestDesktopWindow::windowSize_data()
{
    QTest::addColumn<QSizeF>("visible");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("1440 x 900") << QSizeF(1440, 900) << false << QSize(1280, 800);
    QTest::newRow("1000 x 700") << QSizeF(1000, 700) << false << QSize(960, 604);
    QTest::newRow("3000 x 2000") << QSizeF(3000, 2000) << false << QSize(1280, 800);
    QTest::newRow("800 x 600 keeps the minimum") << QSizeF(800, 600) << false << QSize(960, 560);
    QTest::newRow("screen query fails") << QSizeF(1440, 900) << true << QSize(1180, 680);
}

void TestDesktopWindow::windowSize()
{
    QFETCH(QSizeF, visible);
    QFETCH(bool, fails);
    QFETCH(QSize, expected);
    FakeScreens screens;
    screens.displays = {{QSizeF(4000, 3000), visible, QPointF(0, 25)}};
    screens.fail = fails;
    const WindowOptions o = desktopWindowOptions(screens);
    QCOMPARE(o.size, expected);
    QCOMPARE(o.minimumSize, QSize(960, 560));
    QCOMPARE(o.title, QStringLiteral("Orvane"));
    QVERIFY(o.center);

    // Without a visible area the full size counts.
    screens.displays = {{QSizeF(1440, 900), std::nullopt, std::nullopt}};
    if (!fails)
        QCOMPARE(desktopWindowOptions(screens).size, QSize(1280, 800));
}

void TestDesktopWindow::centring()
{
    FakeScreens screens;
    // Primary 1440 x 900 with a 25-pixel menu bar; a second display to its right.
    screens.displays = {{QSizeF(1440, 900), QSizeF(1440, 875), QPointF(0, 25)}, {QSizeF(1920, 1080), QSizeF(1920, 1080), QPointF(1440, 0)}};
    screens.cursor = QPointF(100, 100);
    QCOMPARE(centeredPosition(QSize(1280, 800), screens), QPoint(80, 25 + 37));
    // The pointer on the second display: centred there, whatever the size came from.
    screens.cursor = QPointF(2000, 500);
    QCOMPARE(centeredPosition(QSize(1280, 800), screens), QPoint(1440 + 320, 140));
    // The pointer on no display: the primary one.
    screens.cursor = QPointF(-500, -500);
    QCOMPARE(centeredPosition(QSize(1280, 800), screens), QPoint(80, 62));
    // Missing visible position and size fall back to (0, 0) and the full size.
    screens.displays = {{QSizeF(1000, 700), std::nullopt, std::nullopt}};
    QCOMPARE(centeredPosition(QSize(960, 604), screens), QPoint(20, 48));
}

QTEST_GUILESS_MAIN(TestDesktopWindow)
#include "tst_desktop_window.moc"
