// Compression streams over zlib: stream classes that deflate into, or inflate from, another
// framework stream, one-call routines over buffers, strings and streams, and the exception classes
// that turn zlib's negative return codes into exceptions.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"

namespace skin {

enum class TZCompressionLevel {
    zcNone,
    zcFastest,
    zcDefault,
    zcMax,
    zcLevel1,
    zcLevel2,
    zcLevel3,
    zcLevel4,
    zcLevel5,
    zcLevel6,
    zcLevel7,
    zcLevel8,
    zcLevel9
};

enum class TZStrategy { zsDefault, zsFiltered, zsHuffman, zsRLE, zsFixed };

enum class TZError { zeError, zeStreamError, zeDataError, zeMemoryError, zeBufferError, zeVersionError };

using TZStreamRec = z_stream;

// zlib level / strategy / code of the enumerations.
int ZLevel(TZCompressionLevel level);
int ZStrategyValue(TZStrategy strategy);
int ZErrorCode(TZError error);
// The fixed message of a zlib error code ("data error" for -3); empty for other codes.
std::string ZErrorMessage(int code);

// Text of a misuse of a stream's direction or an unsupported seek.
inline constexpr const char* sInvalidStreamOp = "Invalid ZStream operation!";

class EZLibError : public fw::Exception {
    FW_CLASS(EZLibError, fw::Exception)
public:
    // The text is ignored: the message always comes from the table of zlib codes.
    EZLibError(int code, const std::string& text);
    explicit EZLibError(TZError error);
    // Plain message; the error code stays 0.
    explicit EZLibError(const std::string& message);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_ = 0;
};

class EZCompressionError : public EZLibError {
    FW_CLASS(EZCompressionError, EZLibError)
public:
    using EZLibError::EZLibError;
};

class EZDecompressionError : public EZLibError {
    FW_CLASS(EZDecompressionError, EZLibError)
public:
    using EZLibError::EZLibError;
};

// The checks: codes >= 0 are returned, negative codes raise.
int ZCompressCheck(int code);
int ZDecompressCheck(int code);

// Runs inflateInit_ on the record and returns zlib's code without raising.
int InflateInit(TZStreamRec& stream);
int InflateInit2(TZStreamRec& stream, int windowBits);
int DeflateInit(TZStreamRec& stream, int level);

class TCustomZStream : public fw::TStream {
    FW_CLASS(TCustomZStream, fw::TStream)
public:
    static constexpr int kBufferSize = 65536;

    TCustomZStream(fw::TStream* stream);
    ~TCustomZStream() override;

    fw::TNotifyEvent OnProgress;

protected:
    virtual void DoProgress();

    fw::TStream* stream_;         // underlying stream, not owned
    std::int64_t streamPos_ = 0;  // where this object last left the underlying stream
    TZStreamRec zrec_{};
    std::vector<std::uint8_t> buffer_;
};

class TZCompressionStream : public TCustomZStream {
    FW_CLASS(TZCompressionStream, TCustomZStream)
public:
    TZCompressionStream(fw::TStream* dest, TZCompressionLevel level = TZCompressionLevel::zcDefault);
    TZCompressionStream(fw::TStream* dest, TZCompressionLevel level, int windowBits, int memLevel,
                        TZStrategy strategy);
    // Flushes the rest of the zlib stream; an error met here is recorded (see LastError), never thrown.
    ~TZCompressionStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, fw::TSeekOrigin origin) override;
    using fw::TStream::Seek;

    float GetCompressionRate() const;

    // Writes the end of the zlib stream now, raising any error. Callers that must know whether the
    // compressed data reached the destination call it before destroying the stream.
    void Finish();
    bool Finished() const { return finished_; }

    // The error met by the last destructor that had to finish a stream and failed ("" when none).
    static std::string LastDestroyError();
    static void ClearLastDestroyError();

private:
    void Init(int result);
    bool finished_ = false;
};

class TZDecompressionStream : public TCustomZStream {
    FW_CLASS(TZDecompressionStream, TCustomZStream)
public:
    explicit TZDecompressionStream(fw::TStream* source);
    TZDecompressionStream(fw::TStream* source, int windowBits);
    ~TZDecompressionStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, fw::TSeekOrigin origin) override;
    using fw::TStream::Seek;

    // True once inflate has reached the end of the zlib stream.
    bool StreamEnded() const { return ended_; }

private:
    std::int64_t startPos_ = 0;  // where the zlib stream begins in the source
    bool ended_ = false;
};

// One-call routines.
std::vector<std::uint8_t> ZCompress(const void* in, std::size_t inSize,
                                    TZCompressionLevel level = TZCompressionLevel::zcDefault);
std::vector<std::uint8_t> ZCompress2(const void* in, std::size_t inSize, TZCompressionLevel level,
                                     int windowBits, int memLevel, TZStrategy strategy);
std::vector<std::uint8_t> ZDecompress(const void* in, std::size_t inSize, std::size_t outEstimate = 0);
std::vector<std::uint8_t> ZDecompress2(const void* in, std::size_t inSize, std::size_t outEstimate,
                                       int windowBits);

// Inflates the zlib stream at the start of `in` into `out` in one call, until the stream ends or
// the input or the room runs out: returns the bytes of `in` taken, with `produced` the bytes
// written and `ended` whether the stream's end (its check value verified) was reached. Damaged
// data raises as a decompression stream does.
std::size_t ZInflateInto(const void* in, std::size_t inSize, void* out, std::size_t outSize,
                         std::size_t& produced, bool& ended);

std::string ZCompressStr(const std::string& s, TZCompressionLevel level = TZCompressionLevel::zcDefault);
std::string ZCompressStrEx(const std::string& s, TZCompressionLevel level = TZCompressionLevel::zcDefault);
std::string ZCompressStr2(const std::string& s, TZCompressionLevel level, int windowBits, int memLevel,
                          TZStrategy strategy);
std::string ZCompressStrWeb(const std::string& s);
std::string ZDecompressStr(const std::string& s);
std::string ZDecompressStrEx(const std::string& s);
std::string ZDecompressStr2(const std::string& s, int windowBits);

void ZCompressStream(fw::TStream* in, fw::TStream* out,
                     TZCompressionLevel level = TZCompressionLevel::zcDefault);
void ZCompressStream2(fw::TStream* in, fw::TStream* out, TZCompressionLevel level, int windowBits,
                      int memLevel, TZStrategy strategy);
void ZCompressStreamWeb(fw::TStream* in, fw::TStream* out);
void ZDecompressStream(fw::TStream* in, fw::TStream* out);
void ZDecompressStream2(fw::TStream* in, fw::TStream* out, int windowBits);

std::uint32_t ZAdler32(std::uint32_t adler, const void* buffer, std::size_t length);
std::uint32_t ZCrc32(std::uint32_t crc, const void* buffer, std::size_t length);

}  // namespace skin
