// Processing time of the MODBUS engine per request (no serial port: requests come from memory and
// replies go nowhere), the CRC throughput beside zlib's crc32, and reading a large settings file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/channels.h"
#include "app/crc.h"
#include "app/engine.h"
#include "app/settings.h"
#include "app/state.h"

namespace {

using Frame = std::vector<std::uint8_t>;

// The CRC covers the bytes present so far and goes out low byte first, the Modbus RTU order:
// 0x1234 is appended as 34 12.
Frame WithCrc(Frame f) {
    const std::uint16_t crc = app::ModbusCRC16(f.data(), static_cast<int>(f.size()));
    f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    return f;
}

// 0x50 is 80, the AddrSlave that ResetModuleState sets, so the requests address this emulator.
// Start and count go high byte first, unlike the CRC: start 400 becomes 01 90.
Frame Read04(int start, int count) {
    return WithCrc({0x50, 0x04, static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start),
                    static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)});
}

// Feeds the requests in turn; replies are counted, not sent.
class MemoryLink : public app::IFrameLink {
public:
    // The list must not be empty, because ReadFrame indexes it and takes the remainder by its
    // size.
    explicit MemoryLink(std::vector<Frame> frames) : frames_(std::move(frames)) {}
    int ReadFrame(std::uint8_t* buffer, int maximum, int* received) override {
        const Frame& f = frames_[next_];
        next_ = (next_ + 1) % frames_.size();
        // A frame longer than the caller's buffer is cut to the maximum, and the next call goes on
        // with the next frame, not with the rest.
        const int n = std::min<int>(static_cast<int>(f.size()), maximum);
        std::memcpy(buffer, f.data(), static_cast<std::size_t>(n));
        *received = n;
        return n;
    }
    // Reports the full length as written, so the engine sees a complete send.
    int WriteFrame(const std::uint8_t*, int length, int) override {
        bytes_ += length;
        return length;
    }
    std::int64_t bytes() const { return bytes_; }

private:
    std::vector<Frame> frames_;
    std::size_t next_ = 0;
    std::int64_t bytes_ = 0;
};

class NullLog : public app::IProtocolSink {
public:
    // Makes the text count as used, so the compiler cannot drop the work of building it.
    void AppendLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
    void Clear() override {}
};

void SetUpChannels() {
    // The reset must come first, as it zeroes the whole channel array. Only the first three
    // positions are then filled, with channel types 0, 1 and 2.
    app::ResetModuleState();
    for (int i = 0; i < 3; ++i) {
        app::TChannelRec& r = app::Channels[i];
        r.Number = i + 1;
        r.Index = i;
        r.ChannelType = i;
        r.Connected = 1;
        r.PPP = app::DefaultPPP();
        r.DTCount = 21;
        r.DPCount = 5;
        r.DDCount = 9;
        r.DZOCount = 5;
        // The arrays are filled to their full capacity, whatever the counts set above.
        for (int k = 0; k < app::kMaxDT; ++k) r.DT[k] = app::DefaultDT(k);
        for (int k = 0; k < app::kMaxDP; ++k) r.DP[k] = app::DefaultDP(k);
        for (int k = 0; k < app::kMaxDD; ++k) r.DD[k] = app::DefaultDD(k);
        for (int k = 0; k < app::kMaxDZO; ++k) r.DZO[k] = app::DefaultDZO(k);
    }
}

// Function 04 over every block of a probe and both groups (through the channel window), plus
// 05, 06 and 08.
std::vector<Frame> RequestMix() {
    std::vector<Frame> mix = {
        Read04(0, 3),
        Read04(3, 42),
        Read04(45, 3),
        Read04(128, 3),
        Read04(131, 42),
        Read04(194, 21),
        Read04(256, 3),
        Read04(259, 15),
        Read04(280, 15),
        Read04(400, 8),
        Read04(0x0600, 3),
        Read04(0x0603, 27),
        Read04(0x0800, 3),
        Read04(0x0803, 15),
        WithCrc({0x50, 0x05, 0x00, 0x10, 0xff, 0x00}),
        WithCrc({0x50, 0x08, 0x00, 0x00, 0x12, 0x34}),
        WithCrc({0x50, 0x06, 0x00, 0x00, 0x00, 0x00}),
    };
    return mix;
}

void BM_EngineRequest(benchmark::State& state) {
    SetUpChannels();
    // Has to follow SetUpChannels, whose reset sets EnableProt back to 1 and would undo the
    // argument.
    app::EnableProt = static_cast<std::int32_t>(state.range(0));
    MemoryLink link(RequestMix());
    NullLog log;
    app::EngineLinks links;
    links.frames = &link;
    links.log = &log;
    app::SetEngineLinks(links);
    // One tick is counted as one request in the items below. Successive ticks walk through the mix
    // and start over at its end.
    for (auto _ : state) app::ModbusTick();
    state.SetItemsProcessed(state.iterations());
    // kIsRate divides the total by the elapsed time, so the counter shows reply bytes per second.
    state.counters["reply_bytes"] =
        benchmark::Counter(static_cast<double>(link.bytes()), benchmark::Counter::kIsRate);
    // The link and the log are locals of this function; the engine must not keep pointers to them
    // after it returns.
    app::SetEngineLinks({});
}
BENCHMARK(BM_EngineRequest)->Arg(0)->Arg(1)->ArgName("logging");

void BM_ModbusCRC16(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
    // A fixed pattern makes runs comparable. The cast keeps the low byte: i = 8 gives 255, i = 9
    // gives 286 - 256 = 30.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(app::ModbusCRC16(data.data(), static_cast<int>(data.size())));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// 8 is the length of a complete request above, and 89 equals that of a reply with 42 registers: 3
// header bytes, 84 data bytes and 2 of CRC.
BENCHMARK(BM_ModbusCRC16)->Arg(8)->Arg(89)->Arg(1024);

// The reference measured in the same run: zlib's crc32 over the same bytes.
void BM_ZlibCrc32(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
    // Must stay the same fill as in BM_ModbusCRC16, or the two results no longer compare like with
    // like.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(::crc32(0L, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Arg(8)->Arg(89)->Arg(1024);

// Start-up reading of a settings file of 200,000 lines (an operator's notes, foreign sections),
// the program's own keys last.
void BM_ReadLargeSettingsFile(benchmark::State& state) {
    // The process number in the name keeps benchmark runs at the same time from sharing a file.
    const std::string file =
        std::filesystem::temp_directory_path() / ("qorvel_bench_" + std::to_string(::getpid()) + ".ini");
    {
        // The stream lives in its own block so that it is flushed and closed before the timed
        // reads begin.
        std::ofstream out(file);
        const int lines = static_cast<int>(state.range(0));
        for (int i = 0; i < lines; ++i) {
            // A header precedes the first key and then every thousandth: 200,000 lines give
            // Section0 to Section199.
            if (i % 1000 == 0) out << "[Section" << i / 1000 << "]\n";
            out << "Key" << i << "=" << i << "\n";
        }
        out << "[Система]\nCOM=/dev/ttyUSB0\nAddrSlave=17\n[Form]\nHeight=600\n";
    }
    // Each pass opens and parses the file anew, so the time covers loading as well as the checks
    // in ReadSettings.
    for (auto _ : state) benchmark::DoNotOptimize(app::ReadSettingsFile(file).AddrSlave);
    // Items are the generated key lines; the section headers and the program's own keys are not
    // counted.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadLargeSettingsFile)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
