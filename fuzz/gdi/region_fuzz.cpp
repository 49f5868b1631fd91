// Region data from untrusted bytes: ExtCreateRegion must refuse bad headers and counts; whatever
// it accepts must survive the set operations, round-trip through GetRegionData and paint safely.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/gdi/fuzz_canvas.h"
#include "platform/gdi/gdi.h"

using namespace win;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = static_cast<std::uint8_t>(data[0] % 5 + 1);
    const std::size_t split = data[1] % (size - 1) + 1;
    std::vector<std::uint8_t> first(data + 2, data + std::min(size, split + 2));
    std::vector<std::uint8_t> second(data + std::min(size, split + 2), data + size);
    auto make = [](std::vector<std::uint8_t>& bytes) -> HRGN {
        bytes.resize(std::max<std::size_t>(bytes.size(), 1));
        return ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()),
                               reinterpret_cast<const RGNDATA*>(bytes.data()));
    };
    HRGN a = make(first), b = make(second);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    if (a && b) {
        CombineRgn(d, a, b, mode);
        DWORD need = GetRegionData(d, 0, nullptr);
        std::vector<std::uint8_t> out(need);
        if (need && GetRegionData(d, need, reinterpret_cast<RGNDATA*>(out.data())) == need) {
            HRGN back = ExtCreateRegion(nullptr, need, reinterpret_cast<const RGNDATA*>(out.data()));
            if (!back || !EqualRgn(back, d)) __builtin_trap();
            DeleteObject(back);
        }
        // Paint it into a small bitmap through a clip.
        FuzzCanvas canvas(16);
        SelectClipRgn(canvas.dc, a);
        FrameRgn(canvas.dc, d, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 1, 2);
        InvertRgn(canvas.dc, b);
    }
    if (a) DeleteObject(a);
    if (b) DeleteObject(b);
    DeleteObject(d);
    return 0;
}
