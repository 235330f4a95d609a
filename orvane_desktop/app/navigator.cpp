/*
 * Gives each requested screen a token and suspends the caller until the view reports that token
 * popped. Depth follows the view's reports, not the requests.
 */
#include "app/navigator.h"

#include <QCoroSignal>

namespace orvane {

QCoro::Task<QVariant> Navigator::push(Screen screen, QVariantMap properties)
{
    const int token = ++nextToken_;
    QPointer<Navigator> guard(this);
    Q_EMIT pushRequested(token, catalog_.url(screen), properties);
    while (guard) {
        const auto [poppedToken, result] = co_await qCoro(this, &Navigator::popped);
        // Pops of other screens wake this wait too and are passed over.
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

} // namespace orvane
