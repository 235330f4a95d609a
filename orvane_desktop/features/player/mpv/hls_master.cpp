/*
 * Scans playlist text line by line and turns each stream tag into one variant, reading its
 * attribute list with a small hand-written scanner. Splitting at commas alone would not do, since
 * quoted values may contain them. Attributes that are missing or not numeric leave zeros in the
 * variant.
 */
#include "features/player/mpv/hls_master.h"

namespace orvane {

QList<HlsVariant> readHlsMaster(const QByteArray &text)
{
    QList<HlsVariant> out;
    if (!text.startsWith("#EXTM3U"))
        return out;
    static constexpr QByteArrayView tag = "#EXT-X-STREAM-INF:";
    for (const QByteArray &raw : text.split('\n')) {
        // Trimming also removes the carriage return of CRLF files. The views point into the split
        // list, which lives until the loop ends.
        const QByteArrayView line = QByteArrayView(raw).trimmed();
        if (!line.startsWith(tag))
            continue;
        const QByteArrayView attributes = line.sliced(tag.size());
        HlsVariant variant;
        qsizetype i = 0;
        // For BANDWIDTH=1280000,CODECS="a,b",RESOLUTION=1280x720 the passes yield 1280000, then
        // a,b as one skipped value, then 1280 and 720.
        while (i < attributes.size()) {
            const qsizetype equals = attributes.indexOf('=', i);
            if (equals < 0)
                break;
            const QByteArrayView name = attributes.sliced(i, equals - i).trimmed();
            qsizetype end = equals + 1;
            QByteArrayView value;
            if (end < attributes.size() && attributes[end] == '"') {
                const qsizetype close = attributes.indexOf('"', end + 1);
                // An unclosed quote ends the scan, but the variant is still added with what was
                // read before it.
                if (close < 0)
                    break;
                value = attributes.sliced(end + 1, close - end - 1);
                end = close + 1;
            } else {
                const qsizetype comma = attributes.indexOf(',', end);
                value = attributes.sliced(end, (comma < 0 ? attributes.size() : comma) - end);
                end = comma < 0 ? attributes.size() : comma;
            }
            if (name == "BANDWIDTH") {
                variant.bandwidth = value.trimmed().toLongLong();
            } else if (name == "RESOLUTION") {
                const qsizetype x = value.indexOf('x');
                if (x > 0) {
                    variant.width = value.first(x).toInt();
                    variant.height = value.sliced(x + 1).toInt();
                }
            }
            // On to the next attribute (past anything stray after a quoted value).
            const qsizetype next = attributes.indexOf(',', end);
            i = next < 0 ? attributes.size() : next + 1;
        }
        out << variant;
    }
    return out;
}

} // namespace orvane
