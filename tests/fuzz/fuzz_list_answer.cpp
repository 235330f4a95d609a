// libFuzzer target: arbitrary bytes through the quick reader of match-list answers and through the
// general path. Wherever the quick reader reads an answer, the general path must make the same status,
// message and records of it; where the general path raises RecordFormatError, the quick reader must
// have left the answer alone.

#include "../support/general_list_answer.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ResponseModel> quick = MatchApi::readListAnswer(body, 200);
    std::optional<ResponseModel> general;
    try {
        general = test::generalListAnswer(body, 200);
    } catch (const RecordFormatError &) {
        if (quick)
            fuzz::broken();
        return 0;
    }
    if (quick && (!general || !test::sameListAnswer(*quick, *general)))
        fuzz::broken();
    return 0;
}
