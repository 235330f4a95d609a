#pragma once

#include "core/screen_catalog.h"
#include "core/token_results.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace orvane {

// Screen navigation: C++ asks, QML obeys. `push` completes when the pushed screen has been popped,
// with the result it was popped with, because several flows wait for the screen they open to close.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    using QObject::QObject;

    QCoro::Task<QVariant> push(Screen screen, QVariantMap properties = {});
    int depth() const { return depth_; }
    // Which component shows each screen (a test may replace one).
    ScreenCatalog &catalog() { return catalog_; }

    // Asks the top screen to close with a result.
    Q_INVOKABLE void pop(const QVariant &result = {});
    // Closes every pushed screen at once, the top first, each as its back control would (no result):
    // the first screen (the home) shows again.
    void closeAll();
    // Called by the view when it has pushed or popped a screen.
    Q_INVOKABLE void notifyPushed(int token);
    Q_INVOKABLE void notifyPopped(int token, const QVariant &result);

Q_SIGNALS:
    void pushRequested(int token, const QUrl &page, const QVariantMap &properties);
    void popRequested(const QVariant &result);
    void closeAllRequested();
    void popped(int token, const QVariant &result);
    void depthChanged();

private:
    ScreenCatalog catalog_;
    int nextToken_ = 0;
    int depth_ = 0;
    TokenResults results_{this};
};

// How long a closed screen's page may take to go (its exit transition) before its controller goes anyway.
inline constexpr std::chrono::seconds screenTeardownLimit{10};

// Pushes `screen` with its controller (`controller`, also given the navigator) and waits until it has
// been closed; the controller lives until the page itself has gone (the page closes it on its way
// out), then goes too. `Controller` has `isClosed()` and a `closed()` signal.
template <typename Controller>
QCoro::Task<> runScreen(QPointer<Navigator> navigator, orvane::Screen screen, Controller *controller)
{
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    QPointer<Controller> guard(controller);
    if (navigator) {
        auto push = navigator->push(screen,
                                    {{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                     {QStringLiteral("navigator"), QVariant::fromValue(navigator.data())}});
        co_await push;
    }
    if (guard && !guard->isClosed())
        co_await qCoro(guard.data(), &Controller::closed, screenTeardownLimit);
    if (guard)
        guard->deleteLater();
}

} // namespace orvane
