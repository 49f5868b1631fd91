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

/// The compression levels: none, fastest, zlib's default, the highest, or a level 1..9.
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

/// zlib's compression strategies.
enum class TZStrategy { zsDefault, zsFiltered, zsHuffman, zsRLE, zsFixed };

/// zlib's negative return codes.
enum class TZError { zeError, zeStreamError, zeDataError, zeMemoryError, zeBufferError, zeVersionError };

/// zlib's stream record.
using TZStreamRec = z_stream;

/// zlib level / strategy / code of the enumerations.
/// zlib's level of a compression level.
int ZLevel(TZCompressionLevel level);
/// zlib's strategy of a strategy.
int ZStrategyValue(TZStrategy strategy);
/// zlib's code of an error.
int ZErrorCode(TZError error);
/// The fixed message of a zlib error code ("data error" for -3); empty for other codes.
std::string ZErrorMessage(int code);

/// Text of a misuse of a stream's direction or an unsupported seek.
inline constexpr const char* sInvalidStreamOp = "Invalid ZStream operation!";

/// A zlib error: its message from the table of zlib codes, the code in ErrorCode.
class EZLibError : public fw::Exception {
    FW_CLASS(EZLibError, fw::Exception)
public:
    /// The text is ignored: the message always comes from the table of zlib codes.
    EZLibError(int code, const std::string& text);
    /// The error of the zlib code error.
    explicit EZLibError(TZError error);
    /// Plain message; the error code stays 0.
    explicit EZLibError(const std::string& message);
    /// zlib's (negative) code, 0 for a plain message.
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_ = 0;
};

/// A zlib error while compressing.
class EZCompressionError : public EZLibError {
    FW_CLASS(EZCompressionError, EZLibError)
public:
    /// The base class's constructors.
    using EZLibError::EZLibError;
};

/// A zlib error while decompressing.
class EZDecompressionError : public EZLibError {
    FW_CLASS(EZDecompressionError, EZLibError)
public:
    /// The base class's constructors.
    using EZLibError::EZLibError;
};

/// The checks: codes >= 0 are returned, negative codes raise.
/// The check of a compression code.
int ZCompressCheck(int code);
/// The check of a decompression code: codes >= 0 are returned, negative ones raise EZDecompressionError.
int ZDecompressCheck(int code);

/// Runs inflateInit_ on the record and returns zlib's code without raising.
int InflateInit(TZStreamRec& stream);
/// Runs inflateInit2_ with windowBits and returns zlib's code without raising.
int InflateInit2(TZStreamRec& stream, int windowBits);
/// Runs deflateInit_ with level and returns zlib's code without raising.
int DeflateInit(TZStreamRec& stream, int level);

/// The base of the compression streams: an underlying stream (not owned), zlib's record and a buffer of
/// kBufferSize bytes.
class TCustomZStream : public fw::TStream {
    FW_CLASS(TCustomZStream, fw::TStream)
public:
    /// The size of the buffer between zlib and the underlying stream, in bytes.
    static constexpr int kBufferSize = 65536;

    /// Works over stream, which stays the caller's.
    TCustomZStream(fw::TStream* stream);
    /// Frees the buffer.
    ~TCustomZStream() override;

    /// Fired as data passes the buffer.
    fw::TNotifyEvent OnProgress;

protected:
    virtual void DoProgress();

    fw::TStream* stream_;         // underlying stream, not owned
    std::int64_t streamPos_ = 0;  // where this object last left the underlying stream
    TZStreamRec zrec_{};
    std::vector<std::uint8_t> buffer_;
};

/// A stream that deflates what is written to it into another stream (write only).
class TZCompressionStream : public TCustomZStream {
    FW_CLASS(TZCompressionStream, TCustomZStream)
public:
    /// Deflates into dest at level, in the zlib format.
    TZCompressionStream(fw::TStream* dest, TZCompressionLevel level = TZCompressionLevel::zcDefault);
    /// Deflates into dest with zlib's full settings (windowBits -15 for raw deflate, 31 for gzip ...).
    TZCompressionStream(fw::TStream* dest, TZCompressionLevel level, int windowBits, int memLevel,
                        TZStrategy strategy);
    /// Flushes the rest of the zlib stream; an error met here is recorded (see LastError), never thrown.
    ~TZCompressionStream() override;

    /// Raises EZCompressionError: the stream is written only.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    /// Deflates count bytes from buffer into the destination (EZCompressionError once finished); returns
    /// count.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Answers only the position (offset 0 from the current place: the bytes written so far); raises
    /// EZCompressionError otherwise.
    std::int64_t Seek(std::int64_t offset, fw::TSeekOrigin origin) override;
    /// The framework's Seek overloads.
    using fw::TStream::Seek;

    /// How much smaller the output is than the input, in percent.
    float GetCompressionRate() const;

    /// Writes the end of the zlib stream now, raising any error. Callers that must know whether the
    /// compressed data reached the destination call it before destroying the stream.
    void Finish();
    /// True once Finish ran.
    bool Finished() const { return finished_; }

    /// The error met by the last destructor that had to finish a stream and failed ("" when none).
    static std::string LastDestroyError();
    /// Forgets the last destructor's error.
    static void ClearLastDestroyError();

private:
    void Init(int result);
    bool finished_ = false;
};

/// A stream that inflates from another stream what is read from it (read only).
class TZDecompressionStream : public TCustomZStream {
    FW_CLASS(TZDecompressionStream, TCustomZStream)
public:
    /// Inflates the zlib-format stream at the source's position; source stays the caller's.
    explicit TZDecompressionStream(fw::TStream* source);
    /// Inflates with zlib's windowBits (-15 raw deflate, 31 gzip ...).
    TZDecompressionStream(fw::TStream* source, int windowBits);
    /// Frees zlib's state.
    ~TZDecompressionStream() override;

    /// Reads up to count inflated bytes into buffer; fewer at the stream's end. Damaged data raises
    /// EZDecompressionError.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    /// Raises EZDecompressionError: the stream is read only.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Seeking forward inflates and drops; to 0 from the start begins the zlib stream again; 0 from the end
    /// inflates all; other seeks raise EZDecompressionError. Returns the inflated position.
    std::int64_t Seek(std::int64_t offset, fw::TSeekOrigin origin) override;
    /// The framework's Seek overloads.
    using fw::TStream::Seek;

    /// True once inflate has reached the end of the zlib stream.
    bool StreamEnded() const { return ended_; }

private:
    std::int64_t startPos_ = 0;  // where the zlib stream begins in the source
    bool ended_ = false;
};

/// One-call routines.
/// The bytes of in deflated at level, in the zlib format.
std::vector<std::uint8_t> ZCompress(const void* in, std::size_t inSize,
                                    TZCompressionLevel level = TZCompressionLevel::zcDefault);
/// The bytes of in deflated with zlib's full settings.
std::vector<std::uint8_t> ZCompress2(const void* in, std::size_t inSize, TZCompressionLevel level,
                                     int windowBits, int memLevel, TZStrategy strategy);
/// The bytes of the zlib stream in inflated (outEstimate: a first guess of their size, 0 for none); damaged
/// data raises.
std::vector<std::uint8_t> ZDecompress(const void* in, std::size_t inSize, std::size_t outEstimate = 0);
/// The same with zlib's windowBits.
std::vector<std::uint8_t> ZDecompress2(const void* in, std::size_t inSize, std::size_t outEstimate,
                                       int windowBits);

/// Inflates the zlib stream at the start of `in` into `out` in one call, until the stream ends or
/// the input or the room runs out: returns the bytes of `in` taken, with `produced` the bytes
/// written and `ended` whether the stream's end (its check value verified) was reached. Damaged
/// data raises as a decompression stream does.
std::size_t ZInflateInto(const void* in, std::size_t inSize, void* out, std::size_t outSize,
                         std::size_t& produced, bool& ended);

/// A string deflated (zlib format), as a string of bytes.
std::string ZCompressStr(const std::string& s, TZCompressionLevel level = TZCompressionLevel::zcDefault);
/// The same with the original size in front (4 bytes, little-endian).
std::string ZCompressStrEx(const std::string& s, TZCompressionLevel level = TZCompressionLevel::zcDefault);
/// A string deflated with zlib's full settings.
std::string ZCompressStr2(const std::string& s, TZCompressionLevel level, int windowBits, int memLevel,
                          TZStrategy strategy);
/// A string deflated raw (no zlib header), fastest, as for the web.
std::string ZCompressStrWeb(const std::string& s);
/// A string inflated from the zlib format.
std::string ZDecompressStr(const std::string& s);
/// A string inflated from the ZCompressStrEx form.
std::string ZDecompressStrEx(const std::string& s);
/// A string inflated with zlib's windowBits.
std::string ZDecompressStr2(const std::string& s, int windowBits);

/// Deflates the rest of in into out (zlib format).
void ZCompressStream(fw::TStream* in, fw::TStream* out,
                     TZCompressionLevel level = TZCompressionLevel::zcDefault);
/// The same with zlib's full settings.
void ZCompressStream2(fw::TStream* in, fw::TStream* out, TZCompressionLevel level, int windowBits,
                      int memLevel, TZStrategy strategy);
/// Deflates the rest of in into out raw (no zlib header), fastest.
void ZCompressStreamWeb(fw::TStream* in, fw::TStream* out);
/// Inflates the zlib stream at in's position into out.
void ZDecompressStream(fw::TStream* in, fw::TStream* out);
/// The same with zlib's windowBits.
void ZDecompressStream2(fw::TStream* in, fw::TStream* out, int windowBits);

/// zlib's Adler-32 of the bytes, continuing adler.
std::uint32_t ZAdler32(std::uint32_t adler, const void* buffer, std::size_t length);
/// zlib's CRC-32 of the bytes, continuing crc.
std::uint32_t ZCrc32(std::uint32_t crc, const void* buffer, std::size_t length);

}  // namespace skin
