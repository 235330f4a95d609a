#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QJSEngine>
#include <QPointer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QTimer>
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

    QCoro::Task<QVariant> push(QUrl page, QVariantMap properties = {});
    int depth() const { return depth_; }

    // Asks the top screen to close with a result.
    Q_INVOKABLE void pop(const QVariant &result = {});
    // Called by the view when it has pushed or popped a screen.
    Q_INVOKABLE void notifyPushed(int token);
    Q_INVOKABLE void notifyPopped(int token, const QVariant &result);

Q_SIGNALS:
    void pushRequested(int token, const QUrl &page, const QVariantMap &properties);
    void popRequested(const QVariant &result);
    void popped(int token, const QVariant &result);
    void depthChanged();

private:
    int nextToken_ = 0;
    int depth_ = 0;
};

// Modal dialogs: `open` completes with the dialog's result when it closes (null when dismissed).
class DialogService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
public:
    using QObject::QObject;

    QCoro::Task<QVariant> open(QUrl dialog, QVariantMap properties = {});
    Q_INVOKABLE void notifyClosed(int token, const QVariant &result);

Q_SIGNALS:
    void openRequested(int token, const QUrl &dialog, const QVariantMap &properties);
    void closed(int token, const QVariant &result);

private:
    int nextToken_ = 0;
    QSet<int> open_;
    QHash<int, QVariant> results_;
};

// The transient message bar at the bottom of the window (red, for failed actions). It hides itself
// after `duration`.
class MessageBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    explicit MessageBar(QObject *parent = nullptr);

    Q_INVOKABLE void showError(const QString &text);
    Q_INVOKABLE void hide();
    QString text() const { return text_; }
    bool shown() const { return shown_; }

    static constexpr std::chrono::milliseconds duration{4000};

Q_SIGNALS:
    void changed();

private:
    QString text_;
    bool shown_ = false;
    QTimer *timer_;
};

// How long a closed screen's page may take to go (its exit transition) before its controller goes anyway.
inline constexpr std::chrono::seconds screenTeardownLimit{10};

// Pushes the screen at `url` with its controller (`controller`, also given the navigator) and waits
// until it has been closed; the controller lives until the page itself has gone (the page closes it on
// its way out), then goes too. `Screen` has `isClosed()` and a `closed()` signal.
template <typename Screen>
QCoro::Task<> runScreen(QPointer<Navigator> navigator, QUrl url, Screen *controller)
{
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    QPointer<Screen> guard(controller);
    if (navigator) {
        auto push = navigator->push(url, {{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                          {QStringLiteral("navigator"), QVariant::fromValue(navigator.data())}});
        co_await push;
    }
    if (guard && !guard->isClosed())
        co_await qCoro(guard.data(), &Screen::closed, screenTeardownLimit);
    if (guard)
        guard->deleteLater();
}

} // namespace orvane
