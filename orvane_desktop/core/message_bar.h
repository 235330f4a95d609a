#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QTimer;

namespace orvane {

// The transient message bar at the bottom of the window: red for failed actions, hiding itself after
// `duration`; or a notice with an action button (the app's own stand-in for a desktop notification),
// shown for `noticeDuration`.
class MessageBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool notice READ notice NOTIFY changed)
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)
public:
    explicit MessageBar(QObject *parent = nullptr);

    Q_INVOKABLE void showError(const QString &text);
    // A notice; `act` runs `action` and hides it.
    void showNotice(const QString &text, const QString &actionText, std::function<void()> action);
    Q_INVOKABLE void act();
    Q_INVOKABLE void hide();
    QString text() const { return text_; }
    bool shown() const { return shown_; }
    bool notice() const { return notice_; }
    QString actionText() const { return actionText_; }

    static constexpr std::chrono::milliseconds duration{4000};
    static constexpr std::chrono::milliseconds noticeDuration{20000};

Q_SIGNALS:
    void changed();

private:
    QString text_;
    bool shown_ = false;
    bool notice_ = false;
    QString actionText_;
    std::function<void()> action_;
    QTimer *timer_;
};

} // namespace orvane
