#include "app/dialog_service.h"

#include <QCoroSignal>
#include <QPointer>

namespace orvane {

QCoro::Task<QVariant> DialogService::open(Screen dialog, QVariantMap properties)
{
    const int token = ++nextToken_;
    QPointer<DialogService> guard(this);
    open_.insert(token);
    Q_EMIT openRequested(token, catalog_.url(dialog), properties);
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

} // namespace orvane
