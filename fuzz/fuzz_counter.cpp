// The banner counter's first line: read as a whole number or rejected with
// the integer error, never anything else; a number that reads writes back
// to a text that reads to the same number.
#include "core/U_Errors.h"
#include "core/U_Integer.h"
#include "online/U_banner.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromLatin1(bytes);
    std::int32_t value = 0;
    if (TryStrToInt(text, value)) {
        std::int32_t again = 0;
        if (!TryStrToInt(QString::number(value), again) || again != value)
            abort();
    }
    try {
        const int count = BannerCount(bytes);
        if (count < 1)
            abort();
    } catch (const TError &) {
    }
    return 0;
}
