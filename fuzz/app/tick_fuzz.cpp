// Feeds arbitrary configuration bytes and request frames to the poll tick.
//
// Input layout: [settings byte][configuration length, 2 bytes LE][configuration bytes] followed by
// frames, each [length byte][flags byte][bytes]. Flag bit 0 appends a correct CRC so that frames
// reach the function dispatch (addressed to slave 80 unless bit 2 is set); bit 1 reports the read
// as a line error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/channels.h"
#include "app/crc.h"
#include "app/engine.h"
#include "app/state.h"

namespace {

class FuzzLinks : public app::IFrameLink,
                  public app::IProtocolSink,
                  public app::IActivityIndicator,
                  public app::IPollTimer {
public:
    struct Input {
        std::vector<std::uint8_t> bytes;
        bool lineError;
    };
    std::deque<Input> inputs;

    int ReadFrame(std::uint8_t* buffer, int maximum, int* received) override {
        *received = 0;
        if (inputs.empty()) return 0;
        const Input in = inputs.front();
        inputs.pop_front();
        const int n = std::min<int>(static_cast<int>(in.bytes.size()), maximum);
        if (n > 0) std::memcpy(buffer, in.bytes.data(), static_cast<std::size_t>(n));
        *received = n;
        return in.lineError ? -1 : n;
    }
    int WriteFrame(const std::uint8_t* buffer, int length, int) override {
        // Every reply stays inside the reply buffer and carries a correct CRC.
        if (length < 0 || length > app::kFrameBufferSize) __builtin_trap();
        if (length >= 3 && buffer == app::TxBuffer) {
            const std::uint16_t crc = app::ModbusCRC16(buffer, length - 2);
            if (buffer[length - 2] != (crc & 0xFF) || buffer[length - 1] != (crc >> 8)) __builtin_trap();
        }
        return length;
    }
    void AppendLine(const std::string& line) override { lines += line.size(); }
    void Clear() override {}
    void SetIndicatorColor(win::COLORREF) override {}
    void SetPollTimerEnabled(bool) override {}
    std::size_t lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    app::ResetModuleState();
    FuzzLinks links;
    app::SetEngineLinks(app::EngineLinks{&links, &links, &links, &links});
    std::size_t pos = 0;
    if (pos < size) {
        const std::uint8_t settings = data[pos++];
        app::EnableProt = settings & 1;
        app::ProtocolChannel = (settings >> 1) & 0x7F;  // also beyond the 64 records
    }
    if (pos + 2 <= size) {
        std::size_t confLength = static_cast<std::size_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        if (confLength > size - pos) confLength = size - pos;
        app::LoadConfigurationBytes(data + pos, confLength);
        pos += confLength;
    }
    while (pos + 2 <= size) {
        std::size_t length = data[pos];
        const std::uint8_t flags = data[pos + 1];
        pos += 2;
        if (length > size - pos) length = size - pos;
        FuzzLinks::Input in{std::vector<std::uint8_t>(data + pos, data + pos + length), (flags & 2) != 0};
        pos += length;
        if ((flags & 1) != 0) {
            // Addressed to the slave unless flag bit 2 keeps the address byte, then a correct CRC.
            if ((flags & 4) == 0 && !in.bytes.empty()) in.bytes[0] = 0x50;
            const std::uint16_t crc = app::ModbusCRC16(in.bytes.data(), static_cast<int>(in.bytes.size()));
            in.bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
            in.bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
        }
        links.inputs.push_back(std::move(in));
    }
    links.inputs.push_back({{}, false});
    while (!links.inputs.empty()) app::ModbusTick();
    app::SetEngineLinks({});
    return 0;
}
