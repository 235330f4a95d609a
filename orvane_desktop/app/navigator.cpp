#include "app/navigator.h"

#include <QCoroSignal>
#include <QTimer>

namespace orvane {

QCoro::Task<QVariant> Navigator::push(QUrl page, QVariantMap properties)
{
    const int token = ++nextToken_;
    QPointer<Navigator> guard(this);
    Q_EMIT pushRequested(token, page, properties);
    while (guard) {
        const auto [poppedToken, result] = co_await qCoro(this, &Navigator::popped);
        if (poppedToken == token)
            co_return result;
    }
    co_return QVariant();
}

void Navigator::pop(const QVariant &result) { Q_EMIT popRequested(result); }

void Navigator::notifyPushed(int)
{
    ++depth_;
    Q_EMIT depthChanged();
}

void Navigator::notifyPopped(int token, const QVariant &result)
{
    depth_ = std::max(0, depth_ - 1);
    Q_EMIT depthChanged();
    Q_EMIT popped(token, result);
}

QCoro::Task<QVariant> DialogService::open(QUrl dialog, QVariantMap properties)
{
    const int token = ++nextToken_;
    QPointer<DialogService> guard(this);
    open_.insert(token);
    Q_EMIT openRequested(token, dialog, properties);
    // A host may close the dialog before this request waits (a dialog that fails to load, a test
    // double); its result is kept until taken here.
    while (guard && !results_.contains(token))
        co_await qCoro(this, &DialogService::closed);
    if (!guard)
        co_return QVariant();
    open_.remove(token);
    co_return results_.take(token);
}

void DialogService::notifyClosed(int token, const QVariant &result)
{
    if (!open_.contains(token) || results_.contains(token))
        return; // unknown or already closed
    results_.insert(token, result);
    Q_EMIT closed(token, result);
}

MessageBar::MessageBar(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MessageBar::hide);
}

void MessageBar::showError(const QString &text)
{
    text_ = text;
    shown_ = true;
    timer_->start(duration);
    Q_EMIT changed();
}

void MessageBar::hide()
{
    if (!shown_)
        return;
    shown_ = false;
    timer_->stop();
    Q_EMIT changed();
}

} // namespace orvane
