// The account panel drawn in a real window under Xvfb for the guest and the reference service's demo
// accounts (premium, expiring soon, expired), checked item by item and saved as screenshots.

#include "core/desktop_services.h"
#include "drawing.h"
#include "core/navigator.h"
#include "core/session_controller.h"
#include "features/account/account_panel.h"
#include "fakes.h"
#include "reference_fixture.h"

#include "await.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

extern void qml_register_types_Orvane();

class TestAccountWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void panels();
};

namespace {
// Walks the visual children depth first, not the QObject children, and returns the first item with
// that objectName. The parent itself is not tested, and nullptr means that no descendant matches.
QQuickItem *find(QQuickItem *parent, const QString &name)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

void TestAccountWindow::panels()
{
    // Registers the module's QML types before the engine loads a page that uses them.
    qml_register_types_Orvane();
    QTemporaryDir data;
    auto server = startReferenceServer(data.path(), "t");
    TestPlatform platform{nullptr};
    // The services get a pointer to the platform, so the platform is declared first and is
    // destroyed after them.
    auto services = await(DesktopServices::create(&platform.platform, {server->accountBaseUrl(), server->contentBaseUrl()}));
    SessionController session(services.get());
    await(session.bootstrap());
    DialogService dialogs;
    AccountPanel panel(&session, services.get(), &dialogs, nullptr);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // Initial properties are applied while the root object is created, so they must be set before
    // setSource().
    view.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&panel)}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(ORVANE_TEST_QML "/AccountPanelHost.qml")));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    // The wait gives the window time to settle before the grab. It also runs when
    // ORVANE_SCREENSHOT_DIR is unset; only the saving is skipped then.
    auto shot = [&](const QString &name) {
        QTest::qWait(400);
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            view.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    };
    QQuickItem *root = view.rootObject();
    QVERIFY(find(root, QStringLiteral("guestCard"))->isVisible());
    QVERIFY(!find(root, QStringLiteral("devicesCard"))->isVisible());
    shot(QStringLiteral("40-account-guest"));

    for (const auto &[user, password] :
         {std::pair{"demo", "demo1234"}, std::pair{"expiring", "expiring1234"}, std::pair{"expired", "expired1234"}}) {
        QVERIFY2(await(session.login(QString::fromLatin1(user), QString::fromLatin1(password))), qPrintable(session.errorText()));
        QVERIFY(session.account().has_value());
        // Only the switch to the profile card is polled. The checks after it are immediate and
        // rely on the card being up.
        QTRY_VERIFY(find(root, QStringLiteral("profileCard"))->isVisible());
        QVERIFY(!find(root, QStringLiteral("guestCard"))->isVisible());
        QCOMPARE(find(root, QStringLiteral("profileName"))->property("text").toString(), panel.name());
        // This device's row has no remove button.
        QQuickItem *row = find(root, QStringLiteral("deviceRow0"));
        QVERIFY(row);
        QVERIFY(!find(row, QStringLiteral("removeButton"))->isVisible());
        shot(QStringLiteral("41-account-%1").arg(QLatin1StringView(user)));
        // Back to the guest card before the next login: otherwise the next wait for profileCard
        // could pass at once on the card of the account just left.
        await(session.logout());
        QTRY_VERIFY(find(root, QStringLiteral("guestCard"))->isVisible());
    }

    // The panel outlives its view: a view that goes closes it, and a view built again opens it again.
    QVERIFY(!panel.isClosed());
    // An empty source destroys the root item while the view and the panel stay alive.
    view.setSource({});
    QTRY_VERIFY(panel.isClosed());
    // The initial properties set earlier still apply, so the new root item receives the same
    // panel.
    view.setSource(QUrl::fromLocalFile(QStringLiteral(ORVANE_TEST_QML "/AccountPanelHost.qml")));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    QVERIFY(!panel.isClosed());
}

QTEST_MAIN(TestAccountWindow)
#include "tst_account_window.moc"
