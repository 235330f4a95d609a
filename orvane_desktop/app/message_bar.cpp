/*
 * Holds one error text at a time; a newer one replaces it and restarts the full 4000 ms.
 */
#include "app/message_bar.h"

#include <QTimer>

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
    timer_->start(duration);
    Q_EMIT changed();
}

void MessageBar::hide()
{
    // Hiding twice emits changed only once.
    if (!shown_)
        return;
    shown_ = false;
    timer_->stop();
    Q_EMIT changed();
}

} // namespace orvane
