#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QTimer;

namespace orvane {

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

} // namespace orvane
