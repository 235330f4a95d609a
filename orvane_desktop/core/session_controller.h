#pragma once

#include "core/desktop_services.h"

#include <QMetaEnum>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// The observable session: which screen the gate shows, the signed-in account, the last failure text
// for the sign-in screen and a busy flag. Observers hear `changed` after each step that the session
// rules name, and at no other time.
class SessionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(bool booting READ booting NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QVariantMap account READ accountMap NOTIFY changed)
public:
    enum class State { booting, guest, authenticated };
    Q_ENUM(State)

    explicit SessionController(DesktopServices *services, QObject *parent = nullptr);

    State state() const { return state_; }
    QString stateName() const { return QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(state_))); }
    bool booting() const { return state_ == State::booting; }
    bool signedIn() const { return state_ == State::authenticated; }
    bool busy() const { return busy_; }
    const std::optional<AccountModel> &account() const { return account_; }
    const std::optional<QString> &error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    bool hasError() const { return error_.has_value(); }
    QVariantMap accountMap() const;
    DesktopServices *services() const { return services_; }

    QCoro::Task<> bootstrap();
    QCoro::Task<bool> login(QString username, QString password);
    QCoro::Task<bool> registerAccount(QString username, QString password);
    QCoro::Task<> logout(bool localOnly = false);
    QCoro::Task<> refreshProfile();
    // The service answered 401 to the current token somewhere: signed out here, locally.
    void endExpiredSession();
    Q_INVOKABLE void clearError();
    // Sign-out from a view, after the viewer confirmed it.
    Q_INVOKABLE void requestLogout();

    // The pause after the start-up requests, before the gate leaves the splash.
    static constexpr std::chrono::milliseconds bootstrapPause{600};

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> signIn(bool registering, QString username, QString password);

    DesktopServices *services_;
    State state_ = State::booting;
    std::optional<AccountModel> account_;
    std::optional<QString> error_;
    bool busy_ = false;
};

} // namespace orvane
