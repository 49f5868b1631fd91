// Loading the complete skin from its folder and from its packed file, against decoding its images
// alone: the same images the loader reads, each decoded and converted as the loader does, from the
// same bytes on disk: the folder's image files for a folder load; the packed file, its image
// entries inflated with zlib, for a packed load. load_over_decode and packed_over_decode are the
// loads' times divided by the time of their image work (goal: at most 1.5 each, the loader adds
// little beyond the image work); the absolute times stand beside them.
//
// How the goal is checked: nine runs of the program in a row, while other work loads the machine,
// each printing its medians with the least and largest ratio of its rounds, by the thread's
// processor time (the goal's) and by the clock; every processor-time median of every run must be
// at most 1.5. From the build folder's parent (in bash):
//   b=build/default/bench/skin_core_load_bench
//   for run in $(seq 9); do taskset -c 2-7 $b --benchmark_filter=LoadOverDecode | grep '^skin load'; done
//
// Both sides run under the same allocator settings: freed memory stays with the process. With the
// allocator's defaults, whichever side happens to free a large block back to the kernel pays for
// fresh zero pages on its next round, and the ratio then measures the allocator's heuristics (it
// moved from 1.4 to 2.5 with the order of two allocations) rather than either side's work.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/streams.h"
#include "skin/core/core_state.h"
#include "skin/core/png_image.h"
#include "skin/core/skin_manager.h"
#include "support/compare.h"

namespace {

const std::string kSkins = std::string(QORVEL_SOURCE_DIR) + "/resources/skins";
const std::string kSkin = "Daylight";
// A JPEG of this many pixels or more stays a pattern: the loader keeps it undecoded.
constexpr std::int64_t kPatternPixels = 900000;

struct Manager {
    Manager() : sm(nullptr) {
        skin::SetSkinNoticeHandler([](int, const std::string&) {});
        sm.SetSkinDirectory(kSkins);
    }
    skin::TsSkinManager sm;
};

void LoadFolder(Manager& m) {
    skin::CoreState().UnPackedFirst = true;
    m.sm.SetSkinName(kSkin);
}

void LoadPacked(Manager& m) {
    skin::CoreState().UnPackedFirst = false;
    m.sm.SetSkinName(kSkin);
}

// The image files the skin's description names, in its order, each with the work the loader does
// for it: a PNG read, turned into a 32-bit bitmap and its see-through pixels marked; a bitmap read
// into 32 bits (the master bitmap also prepared for transparent drawing); a JPEG read, and drawn
// into a 32-bit bitmap when it is small enough to become a texture (larger ones stay undecoded
// patterns until they are first painted).
struct ImageFile {
    std::string path;
    enum Kind { Png, Bmp, Master, Jpeg } kind;
};

std::vector<ImageFile> DescribedImages() {
    std::vector<ImageFile> files;
    const std::string folder = kSkins + "/" + kSkin + "/";
    std::ifstream description(folder + "Options.dat");
    const std::regex name(R"(([A-Za-z0-9_]+)\.(PNG|BMP|JPG|JPEG))", std::regex::icase);
    std::string line;
    while (std::getline(description, line)) {
        for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m) {
            std::string ext = (*m)[2].str();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            ImageFile f{folder + (*m)[0].str(), ImageFile::Png};
            if (ext == "BMP")
                f.kind = line.rfind("MASTERBITMAP", 0) == 0 ? ImageFile::Master : ImageFile::Bmp;
            else if (ext != "PNG")
                f.kind = ImageFile::Jpeg;
            files.push_back(std::move(f));
        }
    }
    return files;
}

void AlphaOpaque(fw::TBitmap& bmp) {
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp.ScanLine(y));
        for (int x = 0; x < bmp.Width(); ++x) row[x * 4 + 3] = 255;
    }
}

void To32(fw::TBitmap& bmp) {
    if (bmp.Empty() || bmp.PixelFormat() == fw::pf32bit) return;
    bmp.SetPixelFormat(fw::pf32bit);
    AlphaOpaque(bmp);
}

// What one round of decoding made. Like the manager, which frees a skin's images when the next skin
// comes, a round keeps its images until the next round starts.
struct Decoded {
    std::vector<std::unique_ptr<fw::TBitmap>> Bitmaps;
    std::vector<std::unique_ptr<fw::TJPEGImage>> Jpegs;
};

// One image's work, from its bytes in memory.
void DecodeImage(ImageFile::Kind kind, fw::TMemoryStream& s, Decoded& out) {
    s.SetPosition(0);
    switch (kind) {
        case ImageFile::Png: {
            fw::TBitmap png;
            skin::LoadPngImage(&s, png);
            auto bmp = std::make_unique<fw::TBitmap>();
            bmp->Assign(&png);
            To32(*bmp);
            skin::UpdateTransPixels(bmp.get());
            out.Bitmaps.push_back(std::move(bmp));
            break;
        }
        case ImageFile::Bmp:
        case ImageFile::Master: {
            auto bmp = std::make_unique<fw::TBitmap>();
            bmp->LoadFromStream(&s);
            To32(*bmp);
            if (kind == ImageFile::Master) {
                bmp->SetTransparentColor(0xFF00FF);
                bmp->SetTransparentMode(fw::tmFixed);
                bmp->DIBNeeded();
            }
            out.Bitmaps.push_back(std::move(bmp));
            break;
        }
        case ImageFile::Jpeg: {
            auto jpeg = std::make_unique<fw::TJPEGImage>();
            jpeg->LoadFromStream(&s);
            if (std::int64_t{jpeg->Width()} * jpeg->Height() < kPatternPixels) {
                auto bmp = std::make_unique<fw::TBitmap>();
                bmp->SetPixelFormat(fw::pf32bit);
                bmp->SetSize(jpeg->Width(), jpeg->Height());
                bmp->Canvas()->Draw(0, 0, jpeg.get());
                AlphaOpaque(*bmp);
                out.Bitmaps.push_back(std::move(bmp));
            } else {
                out.Jpegs.push_back(std::move(jpeg));
            }
            break;
        }
    }
}

// The image work from the skin folder's files.
void DecodeImages(const std::vector<ImageFile>& files, Decoded& out) {
    out.Bitmaps.clear();
    out.Jpegs.clear();
    for (const ImageFile& f : files) {
        fw::TMemoryStream s;
        s.LoadFromFile(f.path);
        DecodeImage(f.kind, s, out);
    }
}

std::int32_t Int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// The same image work from the packed file's bytes: each entry the description names inflated
// with zlib alone, then decoded as above. The entries of the packed file follow one another (a
// name, the inflated size, a zlib stream), so every entry before an image is inflated to find it.
void DecodePackedImages(const std::vector<ImageFile>& files, Decoded& out) {
    out.Bitmaps.clear();
    out.Jpegs.clear();
    std::ifstream in(kSkins + "/" + kSkin + ".tsz", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::int32_t count = Int32At(bytes, 4);
    std::size_t at = 8;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto nameLen = static_cast<std::size_t>(Int32At(bytes, at));
        std::string name = bytes.substr(at + 4, nameLen);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        at += 4 + nameLen;
        const std::int32_t size = Int32At(bytes, at);
        at += 4;
        fw::TMemoryStream entry;
        entry.SetSizeForOverwrite(size);
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at));
        z.avail_in = static_cast<uInt>(bytes.size() - at);
        z.next_out = static_cast<Bytef*>(entry.Memory());
        z.avail_out = static_cast<uInt>(size);
        inflate(&z, Z_FINISH);
        at += z.total_in;
        inflateEnd(&z);
        const auto it = std::find_if(files.begin(), files.end(), [&](const ImageFile& f) {
            return f.path.size() >= name.size() &&
                   f.path.compare(f.path.size() - name.size(), name.size(), name) == 0;
        });
        if (it != files.end()) DecodeImage(it->kind, entry, out);
    }
}

void BM_LoadFromFolder(benchmark::State& state) {
    Manager m;
    for (auto _ : state) LoadFolder(m);
}
BENCHMARK(BM_LoadFromFolder)->Unit(benchmark::kMillisecond);

void BM_LoadFromPackedFile(benchmark::State& state) {
    Manager m;
    for (auto _ : state) LoadPacked(m);
}
BENCHMARK(BM_LoadFromPackedFile)->Unit(benchmark::kMillisecond);

void BM_DecodeImagesAlone(benchmark::State& state) {
    const auto files = DescribedImages();
    Decoded decoded;
    for (auto _ : state) DecodeImages(files, decoded);
}
BENCHMARK(BM_DecodeImagesAlone)->Unit(benchmark::kMillisecond);

void BM_DecodePackedImagesAlone(benchmark::State& state) {
    const auto files = DescribedImages();
    Decoded decoded;
    for (auto _ : state) DecodePackedImages(files, decoded);
}
BENCHMARK(BM_DecodePackedImagesAlone)->Unit(benchmark::kMillisecond);

// Each load against decoding its images, in turn in the same run (bench/support/compare.h), so that
// the ratios are not skewed by the machine's load. Each side runs untimed before the timed rounds,
// so that all start with the files in the page cache and the allocator's memory in use; each keeps
// what it made until its next round.
void BM_LoadOverDecode(benchmark::State& state) {
    Manager m;
    const auto files = DescribedImages();
    Decoded decoded, decodedPacked;
    bench::Comparison folder, packed, folderClock, packedClock;
    // Many short rounds: a load takes a few milliseconds, and a round the machine's other work
    // falls on moves the median of fifteen rounds, not of forty-one. Both sides are work in this
    // thread alone, from files in the page cache: the goal's ratios take the thread's processor
    // time, which the machine's other work does not change by taking the processor away; the
    // ratios by the clock are printed beside them.
    bench::CompareOptions options{41, 3, 3};
    options.ThreadTime = true;
    const bench::CompareOptions byClock{41, 3, 3};
    for (auto _ : state) {
        auto loadFolder = [&] { LoadFolder(m); };
        auto decodeFolder = [&] { DecodeImages(files, decoded); };
        auto loadPacked = [&] { LoadPacked(m); };
        auto decodePacked = [&] { DecodePackedImages(files, decodedPacked); };
        folder = bench::Compare(loadFolder, decodeFolder, options);
        packed = bench::Compare(loadPacked, decodePacked, options);
        folderClock = bench::Compare(loadFolder, decodeFolder, byClock);
        packedClock = bench::Compare(loadPacked, decodePacked, byClock);
    }
    int withBitmap = 0;
    for (const auto& mask : m.sm.Masks) withBitmap += mask.Bmp ? 1 : 0;
    state.counters["masks"] = static_cast<double>(m.sm.Masks.size());
    state.counters["own_bitmaps"] = withBitmap;
    state.counters["patterns"] = static_cast<double>(m.sm.Patterns.size());
    bench::Publish(state, folder, "load", "decode", "load_over_decode");
    bench::Publish(state, packed, "packed", "decode_packed", "packed_over_decode");
    bench::Publish(state, folderClock, "load_clock", "decode_clock", "load_over_decode_clock");
    bench::Publish(state, packedClock, "packed_clock", "decode_packed_clock", "packed_over_decode_clock");
    bench::Print("skin load from a folder against decoding its images, processor time", "load", "decode",
                 folder, "(goal: at most 1.5)");
    bench::Print("skin load from a packed file against decoding its images, processor time", "load", "decode",
                 packed, "(goal: at most 1.5)");
    bench::Print("skin load from a folder against decoding its images, by the clock", "load", "decode",
                 folderClock);
    bench::Print("skin load from a packed file against decoding its images, by the clock", "load", "decode",
                 packedClock);
}
BENCHMARK(BM_LoadOverDecode)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process (see the top of this file).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
