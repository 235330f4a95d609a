// libFuzzer target: update feeds (RSS appcasts) of any shape. An offer is only ever newer than the
// running version and downloads over a secure address.

#include "platform/qt_platform.h"

#include "fuzz_input.h"

#include <QVersionNumber>

using namespace orvane;
using orvane::platform::QtAutoUpdater;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first line is the running version; the rest, the feed.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = bytes.indexOf('\n');
    const QString current = newline < 0 ? QStringLiteral("1.0.0") : QString::fromUtf8(bytes.left(newline));
    const QByteArray feed = newline < 0 ? bytes : bytes.mid(newline + 1);

    const auto offer = QtAutoUpdater::newerOffer(feed, current);
    if (offer
        && (!QtAutoUpdater::isSecureAddress(offer->downloadUrl)
            || QVersionNumber::fromString(offer->version) <= QVersionNumber::fromString(current)))
        fuzz::broken();
    return 0;
}
