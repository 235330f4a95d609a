/*
 * Numbers each push with a token, which the view hands back through notifyPopped to complete that
 * push. The depth follows what the view reports, not what was requested.
 */
#include "core/navigator.h"

namespace orvane {

QCoro::Task<QVariant> Navigator::push(Screen screen, QVariantMap properties)
{
    const int token = ++nextToken_;
    Q_EMIT pushRequested(token, catalog_.url(screen), properties);
    co_return co_await results_.wait(token);
}

void Navigator::pop(const QVariant &result) { Q_EMIT popRequested(result); }

void Navigator::closeAll()
{
    if (depth_ > 0)
        Q_EMIT closeAllRequested();
}

void Navigator::notifyPushed(int)
{
    ++depth_;
    Q_EMIT depthChanged();
}

void Navigator::notifyPopped(int token, const QVariant &result)
{
    depth_ = std::max(0, depth_ - 1);
    Q_EMIT depthChanged();
    // Delivered after the depth has dropped, so whatever the result sets going sees the new depth.
    results_.deliver(token, result);
    Q_EMIT popped(token, result);
}

} // namespace orvane
