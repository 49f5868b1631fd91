#include "app/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/comport.h"
#include "app/crc.h"
#include "app/messages.h"
#include "app/registers.h"
#include "app/state.h"

namespace app {
namespace {

EngineLinks g_links;

constexpr int kWriteWaitMs = 300;
constexpr int kSwapLimit = 100;
constexpr std::uint8_t kIgnoredLeadByte = 0x16;
constexpr int kLogClearThreshold = 1000;
constexpr int kRequestLength = 8;  // address, function, two words, CRC

void Paint(win::COLORREF color) {
    if (g_links.indicator != nullptr) g_links.indicator->SetIndicatorColor(color);
}

void SwitchTimer(bool enabled) {
    if (g_links.timer != nullptr) g_links.timer->SetPollTimerEnabled(enabled);
}

// Switches the poll timer on at the end of the tick: by Done() at the step that ends it, or, when an
// exception leaves the tick, on the way out, so the timer is never left off.
class TimerRestart {
public:
    TimerRestart() = default;
    TimerRestart(const TimerRestart&) = delete;
    TimerRestart& operator=(const TimerRestart&) = delete;
    ~TimerRestart() {
        if (!armed_) return;
        try {
            SwitchTimer(true);
        } catch (...) {
            // A destructor never throws; the timer's own failure is not the tick's to report.
        }
    }
    void Done() {
        armed_ = false;
        SwitchTimer(true);
    }
    // The timer stays off.
    void Cancel() { armed_ = false; }

private:
    bool armed_ = true;
};

int ReadFrame(int* received) {
    if (g_links.frames != nullptr) return g_links.frames->ReadFrame(RxBuffer, kFrameBufferSize, received);
    return ComRead(PortHandle, RxBuffer, kFrameBufferSize, received);
}

// Writes the reply in TxBuffer and logs it when it went out whole.
int WriteReply(int length) {
    const int written = g_links.frames != nullptr ? g_links.frames->WriteFrame(TxBuffer, length, kWriteWaitMs)
                                                  : ComWrite(PortHandle, TxBuffer, length, kWriteWaitMs);
    if (written == length) ProtocolLog("OUT: ", TxBuffer, length);
    return length;
}

// Echo of the whole request (functions 05, 06 and 08).
int CopyRequest(int length) {
    std::memcpy(TxBuffer, RxBuffer, static_cast<std::size_t>(length));
    return length;
}

// Steps after the read; `result` is the read's result, `count` the bytes in RxBuffer.
int AnswerFrame(int result, int count) {
    count = std::clamp(count, 0, kFrameBufferSize);
    if (result < 0 || count < 4) {
        // A line error or a fragment too short to carry a CRC: logged as received, not answered.
        ProtocolLog("IN: ", RxBuffer, count);
        return 0;
    }
    const std::uint16_t crc = ModbusCRC16(RxBuffer, count - 2);
    const std::uint16_t received =
        static_cast<std::uint16_t>(RxBuffer[count - 2] | (RxBuffer[count - 1] << 8));
    ProtocolLog("IN: ", RxBuffer, count);
    if (crc != received) {
        ProtocolLog("Ошибка контрольной суммы IN: ", RxBuffer, count);
        return 0;
    }
    if (RxBuffer[0] != AddrSlave) return 0;
    switch (RxBuffer[1]) {
        case 0x04: {
            if (count < kRequestLength) return 0;  // no start and count to read
            const int length = ReadInputRegisters(RxBuffer);
            return length > 0 ? WriteReply(length) : 0;
        }
        case 0x05:
        case 0x08:
            return WriteReply(CopyRequest(count));
        case 0x06: {
            if (count < kRequestLength) return 0;  // no register value to read
            int length = CopyRequest(count);
            ProtocolChannel = (RxBuffer[4] << 8) | RxBuffer[5];
            const TChannelRec* rec = ChannelAt(ProtocolChannel);
            if (rec == nullptr || rec->Connected == 0) length = BuildException(0x06);
            return WriteReply(length);
        }
        default:
            return 0;
    }
}

}  // namespace

void SetEngineLinks(const EngineLinks& links) {
    g_links = links;
}

const EngineLinks& GetEngineLinks() {
    return g_links;
}

std::array<std::uint8_t, 100> SwapWordBytes(const void* data, int length) {
    std::array<std::uint8_t, 100> out{};
    if (data == nullptr || length <= 0) return out;
    const int n = std::min(length, kSwapLimit);
    const auto* in = static_cast<const std::uint8_t*>(data);
    int i = 0;
    for (; i + 1 < n; i += 2) {
        out[static_cast<std::size_t>(i)] = in[i + 1];
        out[static_cast<std::size_t>(i + 1)] = in[i];
    }
    if (i < n) out[static_cast<std::size_t>(i)] = in[i];
    return out;
}

int BuildException(std::uint8_t function) {
    std::memset(TxBuffer, 0, sizeof(TxBuffer));
    TxBuffer[0] = static_cast<std::uint8_t>(AddrSlave & 0xFF);
    TxBuffer[1] = static_cast<std::uint8_t>(function | 0x80);
    TxBuffer[2] = 0x03;
    const std::uint16_t crc = ModbusCRC16(TxBuffer, 3);
    TxBuffer[3] = static_cast<std::uint8_t>(crc & 0xFF);
    TxBuffer[4] = static_cast<std::uint8_t>(crc >> 8);
    return 5;
}

std::string FormatProtocolLine(std::string_view prefix, const std::uint8_t* data, int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    const int n = data == nullptr ? 0 : std::max(length, 0);
    char head[32];
    std::snprintf(head, sizeof(head), "%02d ", length);
    std::string line = "Длина=";
    line.reserve(line.size() + sizeof(head) + prefix.size() + static_cast<std::size_t>(n) * 3);
    line += head;
    line += prefix;
    for (int i = 0; i < n; ++i) {
        line.push_back(kHex[data[i] >> 4]);
        line.push_back(kHex[data[i] & 0x0F]);
        line.push_back(' ');
    }
    return line;
}

namespace {

void AppendLogLine(const std::string& line) {
    if (g_links.log != nullptr) g_links.log->AppendLine(line);
    ++LogLineCount;
    if (LogLineCount > kLogClearThreshold) {
        LogLineCount = 0;
        if (g_links.log != nullptr) g_links.log->Clear();
    }
}

}  // namespace

void ProtocolLog(std::string_view prefix, const std::uint8_t* data, int length) {
    if (EnableProt == 0) return;
    AppendLogLine(FormatProtocolLine(prefix, data, length));
}

void LogEvent(const std::string& text) {
    AppendLogLine(text);
}

void ModbusTick() {
    TimerRestart restart;
    SwitchTimer(false);
    Paint(kIndicatorBusy);
    std::memset(RxBuffer, 0, sizeof(RxBuffer));
    int received = 0;
    const int result = ReadFrame(&received);
    if (result == kLineLost) {
        const int reason = win::CommLastError();
        restart.Cancel();
        ComClose(PortHandle);
        Paint(kIndicatorClosed);
        if (g_links.line != nullptr) g_links.line->LineLost();
        LogEvent(LineLostText(PortName, reason));
        return;
    }
    if (result > 0) received = result;
    received = std::clamp(received, 0, kFrameBufferSize);
    if (result == 0 && received == 0) {
        restart.Done();
        Paint(kIndicatorIdle);
        return;
    }
    Paint(kIndicatorReceived);
    if (received > 0 && RxBuffer[0] == kIgnoredLeadByte) {
        restart.Done();
        Paint(kIndicatorIgnored);
        return;
    }
    AnswerFrame(result, received);
    restart.Done();
}

}  // namespace app
