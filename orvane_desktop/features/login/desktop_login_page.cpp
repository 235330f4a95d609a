/*
 * Turns a submit from the screen into one session operation and reports success by signal. The
 * coroutine emits succeeded only if the page still exists and has not been closed when the answer
 * arrives. Busy and error are read from the session on demand, so the session's changed signal is
 * passed on as the page's own.
 */
#include "features/login/desktop_login_page.h"

#include "core/session_controller.h"

namespace orvane {

DesktopLoginPage::DesktopLoginPage(SessionController *session, QObject *parent) : QObject(parent), session_(session)
{
    if (session_)
        connect(session_, &SessionController::changed, this, &DesktopLoginPage::changed);
}

bool DesktopLoginPage::busy() const { return session_ && session_->busy(); }

QString DesktopLoginPage::error() const { return session_ ? session_->errorText() : QString(); }

bool DesktopLoginPage::hasError() const { return session_ && session_->hasError(); }

void DesktopLoginPage::submit(const QString &username, const QString &password)
{
    const QString name = username.trimmed();
    if (name.isEmpty() || password.isEmpty() || !session_)
        return;
    QCoro::connect(run(name, password), this, [] {});
}

QCoro::Task<> DesktopLoginPage::run(QString username, QString password)
{
    // The page may be destroyed while the operation is awaited, so the guard is tested before
    // members such as closed_ are read.
    QPointer<DesktopLoginPage> guard(this);
    auto task = registering_ ? session_->registerAccount(username, password) : session_->login(username, password);
    const bool ok = co_await task;
    if (guard && ok && !closed_)
        Q_EMIT succeeded();
}

void DesktopLoginPage::toggleMode()
{
    registering_ = !registering_;
    passwordHidden_ = true;
    if (session_)
        session_->clearError();
    Q_EMIT changed();
    Q_EMIT modeSwitched();
}

void DesktopLoginPage::togglePasswordHidden()
{
    passwordHidden_ = !passwordHidden_;
    Q_EMIT changed();
}

} // namespace orvane
