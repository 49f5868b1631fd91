// Feeds arbitrary bytes to the decompression stream, reading in pieces of varying size and
// seeking the way the stream allows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "skin/core/zlib_stream.h"

// Drives decompression twice: through the stream class in pieces, then through the one-call
// helper. The first byte steers only the first pass, while the helper receives the whole input,
// that byte included.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t control = data[0];
    fw::TMemoryStream source;
    source.WriteBuffer(data + 1, static_cast<std::int64_t>(size - 1));
    source.SetPosition(0);
    try {
        // In zlib's convention -15 means raw deflate, 31 a gzip wrapper and 15 a zlib header.
        const int windowBits = (control & 3) == 0 ? -15 : (control & 3) == 1 ? 31 : 15;
        skin::TZDecompressionStream z(&source, windowBits);
        // The added 1 keeps the buffer from being empty. A control byte of 0x80 gives 1 + 32 * 97
        // = 3105 bytes.
        std::vector<std::uint8_t> out(1 + (control >> 2) * 97);
        std::int64_t total = 0;
        for (int i = 0; i < 64; ++i) {
            const std::int64_t got = z.Read(out.data(), static_cast<std::int64_t>(out.size()));
            if (got <= 0) break;
            total += got;
            if (total > (1 << 22)) break;
        }
        if (control & 0x80) z.Seek(0, fw::soBeginning);
    } catch (const fw::Exception&) {
    }
    try {
        fw::TMemoryStream in;
        in.WriteBuffer(data, static_cast<std::int64_t>(size));
        in.SetPosition(0);
        fw::TMemoryStream out;
        skin::ZDecompressStream(&in, &out);
    } catch (const fw::Exception&) {
    }
    return 0;
}
