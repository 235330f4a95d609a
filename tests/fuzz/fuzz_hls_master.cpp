// libFuzzer target: HLS master playlists as a stream's server sends them. Whatever the bytes, reading
// them ends, and yields no more variants than the text has variant tags.

#include "features/player/mpv/hls_master.h"

#include "fuzz_input.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<HlsVariant> variants = readHlsMaster(text);
    if (variants.size() > text.count("#EXT-X-STREAM-INF:"))
        fuzz::broken();
    return 0;
}
