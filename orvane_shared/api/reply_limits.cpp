#include "api/reply_limits.h"

#include <QNetworkReply>

#include <algorithm>

namespace orvane {

ReplyLimits::ReplyLimits(QNetworkReply *reply, qint64 maxBytes, std::chrono::milliseconds deadline) : reply_(reply), maxBytes_(maxBytes)
{
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, reply, [this] { abort(Cut::deadline); });
    deadline_.start(std::max(deadline, std::chrono::milliseconds(0)));
    // The announced length is known once the headers are in; received bytes as they come.
    connections_ = {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { checkSize(0); }),
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this](qint64 received, qint64) { checkSize(received); }),
    };
}

ReplyLimits::~ReplyLimits()
{
    deadline_.stop();
    for (const QMetaObject::Connection &c : std::as_const(connections_))
        QObject::disconnect(c);
}

void ReplyLimits::checkSize(qint64 received)
{
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (received > maxBytes_ || (announced.isValid() && announced.toLongLong() > maxBytes_))
        abort(Cut::tooLarge);
}

void ReplyLimits::abort(Cut why)
{
    if (cut_ != Cut::none)
        return;
    cut_ = why;
    // The reply finishes inside abort(), and whoever waits on it may resume there and let go of
    // these limits: nothing of this object is touched after it.
    reply_->abort();
}

} // namespace orvane
