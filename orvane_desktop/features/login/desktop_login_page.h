#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvane {

class SessionController;

// The sign-in and registration screen's controller: collects the two texts, starts the session
// holder's operation, and closes the screen when it succeeds. Errors and the busy state are the
// session holder's.
class DesktopLoginPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopLoginPageController)
    QML_UNCREATABLE("made by the screen that asks for sign-in")
    Q_PROPERTY(bool registering READ registering NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
public:
    explicit DesktopLoginPage(SessionController *session, QObject *parent = nullptr);

    // The user name is trimmed, the password sent as typed; either empty does nothing.
    Q_INVOKABLE void submit(const QString &username, const QString &password);
    // Flips the mode, hides the password again and clears the error; the page clears the password
    // field and focuses the user name.
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void close()
    {
        if (closed_)
            return;
        closed_ = true;
        Q_EMIT closed();
    }

    bool registering() const { return registering_; }
    bool passwordHidden() const { return passwordHidden_; }
    bool busy() const;
    QString error() const;
    bool hasError() const;
    bool isClosed() const { return closed_; }

Q_SIGNALS:
    void changed();
    // The operation succeeded: the screen closes.
    void succeeded();
    // A fresh mode: the password field is emptied and the user name focused.
    void modeSwitched();
    void closed();

private:
    QCoro::Task<> run(QString username, QString password);

    QPointer<SessionController> session_;
    bool registering_ = false;
    bool passwordHidden_ = true;
    bool closed_ = false;
};

} // namespace orvane
