#pragma once

// Drives the real app (real QML, real window under Xvfb) against the reference service in-process,
// with test platform facilities. Later screens' tests reuse it: find items by objectName, wait for
// conditions, save screenshots.

#include "app/orvane_desktop_app.h"
#include "drawing.h"
#include "fakes.h"
#include "app/app_entry.h"
#include "reference_fixture.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace orvane::test {

class UiHarness
{
public:
    // With `mediaDir`, the reference service serves the media found there. `configOverrides` replace
    // members of the service's configuration; by default its start-up message is left out, so that
    // no dialog covers the home screen.
    explicit UiHarness(const QString &mediaDir = {}, QJsonObject configOverrides = withoutAppMessage())
        : platform_(&window), server(startReferenceServer(data_.path(), "ui-admin", mediaDir, {}, std::move(configOverrides)))
    { }
    ~UiHarness()
    {
        window.setSource(QUrl());
        root.reset();
    }

    void start()
    {
        root = startApp(platform_.platform, window, OrvaneEndpoints{server->accountBaseUrl(), server->contentBaseUrl()},
                        server->contentBaseUrl());
        // Key presses go to the active window; make sure it is this one before a case types.
        window.requestActivate();
        if (!QTest::qWaitForWindowActive(&window, 5000))
            qWarning("The test window did not become active; key presses may go astray");
    }

    // Starts the app as a guest and waits until the home screen has settled (the update notice, which
    // the reference service always offers, dismissed).
    void startAsGuest()
    {
        start();
        QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("signInButton")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!root->updateVersion().isEmpty(), 10000);
        root->dismissUpdate();
    }

    // Types Latin text into the window, key by key.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }

    static QJsonObject withoutAppMessage() { return {{QStringLiteral("app_message"), QJsonValue::Null}}; }

    QQuickItem *item(const QString &objectName) const
    {
        QQuickItem *top = window.rootObject();
        if (!top)
            return nullptr;
        if (top->objectName() == objectName)
            return top;
        if (auto *found = top->findChild<QQuickItem *>(objectName))
            return found;
        return visualChild(top, objectName); // delegates of repeaters and views
    }
    static QQuickItem *visualChild(QQuickItem *parent, const QString &objectName)
    {
        for (QQuickItem *child : parent->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (QQuickItem *found = visualChild(child, objectName))
                return found;
        }
        return nullptr;
    }
    // A left click in the middle of the named item; false when it is not on screen.
    bool click(const QString &objectName) { return click(item(objectName)); }
    bool click(QQuickItem *target)
    {
        if (!target || !target->isVisible())
            return false;
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(&window, centre);
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        return true;
    }

    bool shows(const QString &objectName) const
    {
        QQuickItem *i = item(objectName);
        return i && i->isVisible();
    }

    // The visible controls of the screen (buttons, sliders, text fields, keyboard stops) that lack an
    // accessible name or role, each as "objectName (class) role n"; `count` receives how many there are.
    QStringList unnamedControls(int *count = nullptr) const
    {
        QStringList unnamed;
        int controls = 0;
        collectUnnamed(window.contentItem(), &unnamed, &controls);
        if (count)
            *count = controls;
        return unnamed;
    }
    static void collectUnnamed(QQuickItem *parent, QStringList *unnamed, int *controls)
    {
        for (QQuickItem *child : parent->childItems()) {
            // Hidden items, and the zero-size focus guards at the ends of a dialog, are no controls.
            if (!child->isVisible() || child->opacity() <= 0 || child->width() <= 0 || child->height() <= 0)
                continue;
            const bool control = child->inherits("QQuickAbstractButton") || child->inherits("QQuickSlider")
                || child->inherits("QQuickTextInput") || child->activeFocusOnTab();
            if (control && child->isEnabled()) {
                ++*controls;
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(child);
                const QString name = a ? a->text(QAccessible::Name) : QString();
                const QAccessible::Role role = a ? a->role() : QAccessible::NoRole;
                if (name.trimmed().isEmpty() || role == QAccessible::NoRole || role == QAccessible::Client)
                    *unnamed << QStringLiteral("%1 (%2) role %3")
                                    .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()))
                                    .arg(int(role));
            }
            // A web page's own items are the page's business, not the app's.
            if (!child->inherits("QQuickWebEngineView"))
                collectUnnamed(child, unnamed, controls);
        }
    }

    // Saves the window's picture as <ORVANE_SCREENSHOT_DIR>/<name>.png when that folder is given.
    void screenshot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TestPlatform &platform() { return platform_; }

private:
    QTemporaryDir data_;

public:
    QQuickView window;

private:
    TestPlatform platform_;

public:
    std::unique_ptr<reference::ReferenceServer> server;
    std::unique_ptr<OrvaneDesktopApp> root;
};

} // namespace orvane::test
