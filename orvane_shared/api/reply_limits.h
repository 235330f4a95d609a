#pragma once

#include <QList>
#include <QMetaObject>
#include <QTimer>

#include <chrono>

class QNetworkReply;

namespace orvane {

// Bounds one transfer in size and in time, as every transfer the app makes is bounded: the reply is
// aborted as soon as the length it announces (Content-Length) or the bytes it has brought pass
// `maxBytes`, or when it has not finished `deadline` after the limits were set, however its bytes
// trickle in (a transfer time-out alone ends only a transfer that has gone quiet). Set them right
// after the request is sent; they hold while this object lives.
class ReplyLimits
{
public:
    enum class Cut { none, tooLarge, deadline };

    ReplyLimits(QNetworkReply *reply, qint64 maxBytes, std::chrono::milliseconds deadline);
    ~ReplyLimits();
    ReplyLimits(const ReplyLimits &) = delete;
    ReplyLimits &operator=(const ReplyLimits &) = delete;

    // Why the reply was aborted, if it was.
    Cut cut() const { return cut_; }

private:
    void checkSize(qint64 received);
    void abort(Cut why);

    QNetworkReply *reply_;
    qint64 maxBytes_;
    Cut cut_ = Cut::none;
    QTimer deadline_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace orvane
