/*
 * Holds one message at a time: showing another replaces the text and action and restarts the
 * single timer, dropping the earlier message's remaining time. The timeout and act both end in
 * hide.
 */
#include "core/message_bar.h"

#include <QTimer>

#include <utility>

namespace orvane {

MessageBar::MessageBar(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MessageBar::hide);
}

void MessageBar::showError(const QString &text)
{
    text_ = text;
    shown_ = true;
    notice_ = false;
    actionText_.clear();
    action_ = {};
    timer_->start(duration);
    Q_EMIT changed();
}

void MessageBar::showNotice(const QString &text, const QString &actionText, std::function<void()> action)
{
    text_ = text;
    shown_ = true;
    notice_ = true;
    actionText_ = actionText;
    action_ = std::move(action);
    timer_->start(noticeDuration);
    Q_EMIT changed();
}

void MessageBar::act()
{
    // Taken out first because hide clears action_, and run last so that a message shown by the
    // action is not hidden at once.
    const std::function<void()> action = std::exchange(action_, {});
    hide();
    if (action)
        action();
}

void MessageBar::hide()
{
    if (!shown_)
        return;
    shown_ = false;
    action_ = {};
    timer_->stop();
    Q_EMIT changed();
}

} // namespace orvane
