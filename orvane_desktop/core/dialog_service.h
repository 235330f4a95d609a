#pragma once

#include "core/screen_catalog.h"
#include "core/token_results.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// Modal dialogs: `open` completes with the dialog's result when it closes (null when dismissed).
class DialogService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app root")
public:
    using QObject::QObject;

    QCoro::Task<QVariant> open(Screen dialog, QVariantMap properties = {});
    Q_INVOKABLE void notifyClosed(int token, const QVariant &result);
    // Dismisses every open dialog, as Esc would.
    void dismissAll();
    ScreenCatalog &catalog() { return catalog_; }

Q_SIGNALS:
    void openRequested(int token, const QUrl &dialog, const QVariantMap &properties);
    void closed(int token, const QVariant &result);
    void dismissAllRequested();

private:
    ScreenCatalog catalog_;
    int nextToken_ = 0;
    QSet<int> open_;
    TokenResults results_{this};
};

} // namespace orvane
