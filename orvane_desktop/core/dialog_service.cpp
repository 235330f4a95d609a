#include "core/dialog_service.h"

namespace orvane {

QCoro::Task<QVariant> DialogService::open(Screen dialog, QVariantMap properties)
{
    const int token = ++nextToken_;
    open_.insert(token);
    Q_EMIT openRequested(token, catalog_.url(dialog), properties);
    // A host may close the dialog before this request waits (a dialog that fails to load, a test
    // double); its result is kept until taken here.
    const QVariant result = co_await results_.wait(token);
    open_.remove(token);
    co_return result;
}

void DialogService::notifyClosed(int token, const QVariant &result)
{
    if (!open_.contains(token) || results_.has(token))
        return; // unknown or already closed
    results_.deliver(token, result);
    Q_EMIT closed(token, result);
}

void DialogService::dismissAll()
{
    if (!open_.isEmpty())
        Q_EMIT dismissAllRequested();
}

} // namespace orvane
