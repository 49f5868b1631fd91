/*
 * Wraps zlib's deflate and inflate in three forms: stream objects that compress on Write or
 * decompress on Read, one-call routines for buffers and strings, and one-call routines that pump
 * one stream into another. They share one path: PrepareRecord clears a zlib record and installs
 * the allocators, an init call sets up the state, a loop moves data through it, and an end call
 * frees it. Negative zlib codes become EZCompressionError or EZDecompressionError through the two
 * check functions. The stream objects also remember their place in the wrapped stream, which must
 * outlive them, and a compressor's output is complete only after Finish or destruction.
 */
#include "skin/core/zlib_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace skin {

namespace {

constexpr int kStreamBufferSize = 32768;           // input and output areas of the one-call stream routines
// zlib counts in 32-bit uInt fields, so sizes are capped at 1 GiB before the casts. Even the
// padded output area for a full input, 1,073,741,824 + 107,374,182 + 12 bytes, still fits.
constexpr std::size_t kMaxZlibChunk = 0x40000000;  // largest piece handed to zlib in one call
// deflate never expands less than this: an inflated size beyond input x 1032 is impossible.
constexpr std::size_t kMaxStreamInflateRatio = 1032;

// Guards g_destroyError, which is shared by all compression streams of the process, whatever
// thread destroys them.
std::mutex g_destroyErrorMutex;
std::string g_destroyError;

// Returns null instead of throwing, because the caller is C code: zlib turns the null into
// Z_MEM_ERROR, which the check functions then raise as an exception. The division tests for
// overflow of items * size without overflowing itself.
void* ZAlloc(void*, uInt items, uInt size) {
    if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size) return Z_NULL;
    return ::operator new(static_cast<std::size_t>(items) * size, std::nothrow);
}

void ZFree(void*, void* address) {
    ::operator delete(address);
}

// Must run before any init call, since zlib reads zalloc, zfree and opaque there. After init the
// zlib state points back to this record, so the record has to stay at its address; that is why the
// helpers take it by reference.
void PrepareRecord(TZStreamRec& rec) {
    std::memset(&rec, 0, sizeof(rec));
    rec.zalloc = ZAlloc;
    rec.zfree = ZFree;
    rec.opaque = Z_NULL;
}

// Adds 255 and clears the low eight bits: 1 gives 256, 256 stays 256, 257 gives 512, and 0 stays
// 0.
std::size_t RoundUp256(std::size_t v) {
    return (v + 255) & ~static_cast<std::size_t>(255);
}

// Releases the deflate or inflate state when a routine leaves early.
struct DeflateGuard {
    TZStreamRec& rec;
    bool active = true;
    ~DeflateGuard() {
        if (active) deflateEnd(&rec);
    }
    // Ends the state on the normal path, where a failure may be thrown. active is cleared first,
    // so that the destructor does not end the same state again when the check throws.
    void End() {
        active = false;
        ZCompressCheck(deflateEnd(&rec));
    }
};

// The inflate counterpart of DeflateGuard. The destructor ignores the result because it may run
// while another exception is unwinding.
struct InflateGuard {
    TZStreamRec& rec;
    bool active = true;
    ~InflateGuard() {
        if (active) inflateEnd(&rec);
    }
    void End() {
        active = false;
        ZDecompressCheck(inflateEnd(&rec));
    }
};

// Rejects a size above 1 GiB before it is cast to uInt, where a larger value could be silently
// cut. compress only selects the exception class.
void CheckBufferSize(std::size_t size, bool compress) {
    if (size > kMaxZlibChunk) {
        if (compress) throw EZCompressionError(TZError::zeBufferError);
        throw EZDecompressionError(TZError::zeBufferError);
    }
}

}  // namespace

// Uses the enumerator's ordinal as an index, so the table must keep the order of
// TZCompressionLevel and hold an entry for each of its values. Ordinal 2 gives -1, zlib's own
// default level; ordinals 4 to 12 give the explicit levels 1 to 9.
int ZLevel(TZCompressionLevel level) {
    static constexpr int kLevels[] = {0, 1, -1, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return kLevels[static_cast<int>(level)];
}

// Passes the ordinal straight to zlib, so the order of TZStrategy has to match zlib's strategy
// constants.
int ZStrategyValue(TZStrategy strategy) {
    return static_cast<int>(strategy);
}

// Maps ordinals 0, 1, 2 and so on to -1, -2, -3. Ordinal 4, for example, becomes -5, which
// ZErrorMessage words as "buffer error".
int ZErrorCode(TZError error) {
    return -1 - static_cast<int>(error);
}

std::string ZErrorMessage(int code) {
    switch (code) {
        case -1:
            return "file error";
        case -2:
            return "stream error";
        case -3:
            return "data error";
        case -4:
            return "insufficient memory";
        case -5:
            return "buffer error";
        case -6:
            return "incompatible version";
        default:
            return "";
    }
}

// The string argument is ignored: the text comes from the code alone. It serves to tell this
// overload from the others.
EZLibError::EZLibError(int code, const std::string&) : fw::Exception(ZErrorMessage(code)), errorCode_(code) {}

EZLibError::EZLibError(TZError error) : EZLibError(ZErrorCode(error), std::string()) {}

// For errors that do not come from zlib, such as an operation the stream does not support; the
// error code is then 0.
EZLibError::EZLibError(const std::string& message) : fw::Exception(message), errorCode_(0) {}

// Passes zero and positive codes through, so callers can still compare the result with
// Z_STREAM_END, which is 1. Z_BUF_ERROR is negative and therefore throws; loops that may meet it
// harmlessly have to filter it first.
int ZCompressCheck(int code) {
    if (code < 0) throw EZCompressionError(code, std::string());
    return code;
}

int ZDecompressCheck(int code) {
    if (code < 0) throw EZDecompressionError(code, std::string());
    return code;
}

namespace {
// inflate with the result checked. A stream that asks for a preset dictionary cannot be read here
// (none is ever given) and would otherwise make no progress at all: it is damaged data.
int InflateChecked(TZStreamRec& rec, int flush) {
    int result = inflate(&rec, flush);
    if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
    return ZDecompressCheck(result);
}
}  // namespace

// Does what zlib's inflateInit macro does: the version and record size let zlib refuse a
// mismatched library. The code is returned unchecked, so the caller has to pass it to
// ZDecompressCheck.
int InflateInit(TZStreamRec& stream) {
    return inflateInit_(&stream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

int InflateInit2(TZStreamRec& stream, int windowBits) {
    return inflateInit2_(&stream, windowBits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

int DeflateInit(TZStreamRec& stream, int level) {
    return deflateInit_(&stream, level, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

namespace {
// windowBits follows zlib's convention: 8 to 15 writes a zlib header and checksum, a negative
// value writes raw deflate data without them.
int DeflateInit2(TZStreamRec& stream, int level, int windowBits, int memLevel, int strategy) {
    return deflateInit2_(&stream, level, Z_DEFLATED, windowBits, memLevel, strategy, ZLIB_VERSION,
                         static_cast<int>(sizeof(z_stream)));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomZStream

TCustomZStream::TCustomZStream(fw::TStream* stream) : stream_(stream) {
    // The record is cleared here, in the base constructor, because the derived constructors run
    // their init call on it right afterwards.
    PrepareRecord(zrec_);
    // Work starts at the stream's current position, not at its beginning. Later calls compare
    // against streamPos_ and seek back, so other code may move the wrapped stream between calls.
    streamPos_ = stream_->Position();
}

TCustomZStream::~TCustomZStream() = default;

void TCustomZStream::DoProgress() {
    if (OnProgress) OnProgress(this);
}

// ---------------------------------------------------------------------------------------------
// TZCompressionStream

TZCompressionStream::TZCompressionStream(fw::TStream* dest, TZCompressionLevel level) : TCustomZStream(dest) {
    Init(DeflateInit(zrec_, ZLevel(level)));
}

TZCompressionStream::TZCompressionStream(fw::TStream* dest, TZCompressionLevel level, int windowBits,
                                         int memLevel, TZStrategy strategy)
    : TCustomZStream(dest) {
    Init(DeflateInit2(zrec_, ZLevel(level), windowBits, memLevel, ZStrategyValue(strategy)));
}

// result is the code of the deflate init that the constructor has already run. If it is an error
// the exception leaves the constructor, so the destructor does not run; zlib has released its
// state by then.
void TZCompressionStream::Init(int result) {
    buffer_.resize(kBufferSize);
    zrec_.next_out = buffer_.data();
    zrec_.avail_out = kBufferSize;
    ZCompressCheck(result);
}

// Finishes the output if the caller has not done so. An exception must not leave a destructor, so
// its text is stored for LastDestroyError instead; call Finish explicitly to receive errors
// directly.
TZCompressionStream::~TZCompressionStream() {
    if (!finished_) {
        try {
            Finish();
        } catch (const fw::Exception& e) {
            std::lock_guard lock(g_destroyErrorMutex);
            g_destroyError = e.Message();
        } catch (const std::exception& e) {
            std::lock_guard lock(g_destroyErrorMutex);
            g_destroyError = e.what();
        } catch (...) {
            std::lock_guard lock(g_destroyErrorMutex);
            g_destroyError = "unknown error";
        }
    }
    deflateEnd(&zrec_);
}

// Returns a copy taken under the lock. The text is process-wide, the latest failure replaces an
// earlier one, and it stays until ClearLastDestroyError.
std::string TZCompressionStream::LastDestroyError() {
    std::lock_guard lock(g_destroyErrorMutex);
    return g_destroyError;
}

void TZCompressionStream::ClearLastDestroyError() {
    std::lock_guard lock(g_destroyErrorMutex);
    g_destroyError.clear();
}

// Writes what deflate still holds back plus the stream's trailer. A second call does nothing, and
// Write throws from here on.
void TZCompressionStream::Finish() {
    if (finished_) return;
    finished_ = true;  // a failure below is not retried by the destructor
    zrec_.next_in = Z_NULL;
    zrec_.avail_in = 0;
    if (stream_->Position() != streamPos_) stream_->SetPosition(streamPos_);
    // With Z_FINISH, deflate reports Z_STREAM_END once everything is out; until then it stops
    // because the buffer is full, which is emptied before the next call. The loop relies on Write
    // leaving room in the buffer, since deflate fails when called with none.
    while (ZCompressCheck(deflate(&zrec_, Z_FINISH)) != Z_STREAM_END) {
        if (zrec_.avail_out == 0) {
            stream_->WriteBuffer(buffer_.data(), kBufferSize);
            zrec_.next_out = buffer_.data();
            zrec_.avail_out = kBufferSize;
        }
    }
    // The last buffer is usually only partly filled; the used part is the buffer size less the
    // room left.
    const auto pending = static_cast<std::int64_t>(kBufferSize - zrec_.avail_out);
    if (pending > 0) stream_->WriteBuffer(buffer_.data(), pending);
    zrec_.next_out = buffer_.data();
    zrec_.avail_out = kBufferSize;
    streamPos_ = stream_->Position();
}

std::int64_t TZCompressionStream::Read(void*, std::int64_t) {
    throw EZCompressionError(std::string(sInvalidStreamOp));
}

// Compresses count bytes and returns count, although the compressed bytes may stay in buffer_ or
// inside zlib until later. Input beyond 1 GiB is fed in pieces because avail_in is 32 bits wide.
std::int64_t TZCompressionStream::Write(const void* buffer, std::int64_t count) {
    if (finished_) throw EZCompressionError(std::string(sInvalidStreamOp));
    if (count <= 0) return 0;
    if (stream_->Position() != streamPos_) stream_->SetPosition(streamPos_);
    auto* next = static_cast<const std::uint8_t*>(buffer);
    std::int64_t left = count;
    while (left > 0) {
        const auto piece =
            static_cast<uInt>(std::min<std::int64_t>(left, static_cast<std::int64_t>(kMaxZlibChunk)));
        // zlib declares next_in without const but does not modify the input, so the cast is only
        // for the type.
        zrec_.next_in = const_cast<Bytef*>(next);
        zrec_.avail_in = piece;
        next += piece;
        left -= piece;
        while (zrec_.avail_in > 0) {
            ZCompressCheck(deflate(&zrec_, Z_NO_FLUSH));
            // A full buffer is written at once, even when the input is used up, so that both the
            // next Write and Finish begin with free output room.
            if (zrec_.avail_out == 0) {
                stream_->WriteBuffer(buffer_.data(), kBufferSize);
                zrec_.next_out = buffer_.data();
                zrec_.avail_out = kBufferSize;
                streamPos_ = stream_->Position();
                DoProgress();
            }
        }
    }
    return count;
}

// Supports only the query for the current position, which is the number of uncompressed bytes
// taken so far.
std::int64_t TZCompressionStream::Seek(std::int64_t offset, fw::TSeekOrigin origin) {
    if (offset == 0 && origin == fw::soCurrent) return static_cast<std::int64_t>(zrec_.total_in);
    throw EZCompressionError(std::string(sInvalidStreamOp));
}

// The percentage saved: 1000 bytes in and 250 out give 75. It is negative when the output is
// larger than the input, and before Finish it leaves out bytes zlib still holds.
float TZCompressionStream::GetCompressionRate() const {
    if (zrec_.total_in == 0) return 0.0f;
    return static_cast<float>(
        (1.0 - static_cast<double>(zrec_.total_out) / static_cast<double>(zrec_.total_in)) * 100.0);
}

// ---------------------------------------------------------------------------------------------
// TZDecompressionStream

TZDecompressionStream::TZDecompressionStream(fw::TStream* source) : TCustomZStream(source) {
    // Kept apart from streamPos_, which moves with every fetch, so that Seek can restart at this
    // point.
    startPos_ = streamPos_;
    zrec_.next_in = buffer_.data();
    // No input yet, so the first Read fetches some. buffer_ stays empty until a source that is not
    // a memory stream needs it.
    zrec_.avail_in = 0;
    ZDecompressCheck(InflateInit(zrec_));
}

TZDecompressionStream::TZDecompressionStream(fw::TStream* source, int windowBits) : TCustomZStream(source) {
    startPos_ = streamPos_;
    zrec_.next_in = buffer_.data();
    zrec_.avail_in = 0;
    ZDecompressCheck(InflateInit2(zrec_, windowBits));
}

TZDecompressionStream::~TZDecompressionStream() {
    inflateEnd(&zrec_);
}

// Inflates until the request is filled, the zlib stream ends or the source runs dry. A source that
// stops early gives a short count, not an exception; damaged data throws.
std::int64_t TZDecompressionStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    // zlib counts output in 32-bit units: larger requests are served in part.
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(kMaxZlibChunk));
    zrec_.next_out = static_cast<Bytef*>(buffer);
    zrec_.avail_out = static_cast<uInt>(count);
    if (stream_->Position() != streamPos_) stream_->SetPosition(streamPos_);
    int zresult = Z_OK;
    while (zrec_.avail_out > 0 && zresult != Z_STREAM_END) {
        if (zrec_.avail_in == 0) {
            if (auto* memory = dynamic_cast<fw::TCustomMemoryStream*>(stream_)) {
                // Bytes in memory are inflated where they are.
                const std::int64_t at = stream_->Position();
                const std::int64_t got =
                    std::min<std::int64_t>(stream_->Size() - at, static_cast<std::int64_t>(kMaxZlibChunk));
                if (got <= 0) return count - static_cast<std::int64_t>(zrec_.avail_out);
                // next_in points into the source's own memory and may stay there between calls, so
                // that block must not be moved or freed while unread input remains.
                zrec_.next_in = static_cast<Bytef*>(memory->Memory()) + at;
                zrec_.avail_in = static_cast<uInt>(got);
                stream_->SetPosition(at + got);
            } else {
                if (buffer_.empty()) buffer_.resize(kBufferSize);
                const std::int64_t got = stream_->Read(buffer_.data(), kBufferSize);
                if (got <= 0) return count - static_cast<std::int64_t>(zrec_.avail_out);
                zrec_.next_in = buffer_.data();
                zrec_.avail_in = static_cast<uInt>(got);
            }
            streamPos_ = stream_->Position();
            DoProgress();
        }
        zresult = InflateChecked(zrec_, Z_NO_FLUSH);
        if (zresult == Z_STREAM_END) ended_ = true;
    }
    // The fetch usually takes more than the zlib stream needs. The unused bytes are handed back so
    // that the source stands right behind the stream: after a fetch of 100 bytes of which 60 were
    // used, it steps back 40. Whatever follows can then be read by the caller.
    if (zresult == Z_STREAM_END && zrec_.avail_in > 0) {
        stream_->SetPosition(stream_->Position() - static_cast<std::int64_t>(zrec_.avail_in));
        streamPos_ = stream_->Position();
        zrec_.avail_in = 0;
    }
    return count - static_cast<std::int64_t>(zrec_.avail_out);
}

std::int64_t TZDecompressionStream::Write(const void*, std::int64_t) {
    throw EZDecompressionError(std::string(sInvalidStreamOp));
}

// Positions count decompressed bytes. Going back is possible only to 0, by restarting; going
// forward is done by decompressing and discarding, so its cost grows with the distance.
std::int64_t TZDecompressionStream::Seek(std::int64_t offset, fw::TSeekOrigin origin) {
    const auto produced = static_cast<std::int64_t>(zrec_.total_out);
    if (offset == 0 && origin == fw::soBeginning) {
        // Reuses the allocated state and its window setting, and zeroes total_out, so the function
        // returns 0 on this path.
        ZDecompressCheck(inflateReset(&zrec_));
        zrec_.next_in = buffer_.data();
        zrec_.avail_in = 0;
        // Back to where this zlib stream begins (not to the source's own start, which holds other
        // data when the stream was opened in the middle of a file).
        stream_->SetPosition(startPos_);
        streamPos_ = startPos_;
        ended_ = false;
    } else if ((offset >= 0 && origin == fw::soCurrent) || (origin == fw::soBeginning && offset > produced)) {
        // Turns the absolute target into a distance: with 1000 bytes produced, a target of 1500
        // leaves 500 to discard.
        if (origin == fw::soBeginning) offset -= produced;
        std::array<std::uint8_t, 8192> discard{};
        while (offset > 0) {
            const auto piece = std::min<std::int64_t>(offset, static_cast<std::int64_t>(discard.size()));
            ReadBuffer(discard.data(), piece);
            offset -= piece;
        }
    } else if (offset == 0 && origin == fw::soEnd) {
        std::array<std::uint8_t, 8192> discard{};
        // The decompressed size is not known in advance, so everything left is read through;
        // total_out then gives the position of the end.
        while (Read(discard.data(), static_cast<std::int64_t>(discard.size())) > 0) {
        }
    } else {
        throw EZDecompressionError(std::string(sInvalidStreamOp));
    }
    return static_cast<std::int64_t>(zrec_.total_out);
}

// ---------------------------------------------------------------------------------------------
// One-call buffer routines

namespace {

// initResult is the code of an init already run on rec. It is checked before the guard exists,
// because a failed init leaves nothing to release.
std::vector<std::uint8_t> CompressBuffer(const void* in, std::size_t inSize, int initResult,
                                         TZStreamRec& rec) {
    ZCompressCheck(initResult);
    DeflateGuard guard{rec};
    // Room for slight growth of data that does not compress: 1000 bytes give 1000 + 100 + 12 =
    // 1112, rounded up to 1280. With that the loop below seldom has to enlarge it.
    std::vector<std::uint8_t> out(RoundUp256(inSize + inSize / 10 + 12));
    rec.next_in = static_cast<Bytef*>(const_cast<void*>(in));
    rec.avail_in = static_cast<uInt>(inSize);
    rec.next_out = out.data();
    rec.avail_out = static_cast<uInt>(out.size());
    while (ZCompressCheck(deflate(&rec, Z_FINISH)) != Z_STREAM_END) {
        const std::size_t used = rec.total_out;
        out.resize(out.size() + 256);
        // Resizing may move the vector, so the write pointer is rebuilt from the new start and the
        // bytes already produced.
        rec.next_out = out.data() + used;
        rec.avail_out = static_cast<uInt>(out.size() - used);
    }
    const std::size_t produced = rec.total_out;
    guard.End();
    out.resize(produced);
    out.shrink_to_fit();
    return out;
}

// Inflates one zlib stream into a growing vector; bytes after its end are ignored. outEstimate
// only sets the starting size, and 0 means unknown.
std::vector<std::uint8_t> DecompressBuffer(const void* in, std::size_t inSize, std::size_t outEstimate,
                                           int initResult, TZStreamRec& rec) {
    ZDecompressCheck(initResult);
    InflateGuard guard{rec};
    const std::size_t delta = RoundUp256(inSize);
    // A size estimate from stored data is untrusted: never reserve more than the input can inflate to.
    const std::size_t limit = inSize * kMaxStreamInflateRatio + 1024;
    // For 1000 input bytes the limit is 1,033,024. An estimate of 5,000,000 is cut to that, while
    // an estimate of 0 starts with 1024 bytes and grows by 1024 each round.
    std::size_t start = outEstimate == 0 ? delta : std::min(outEstimate, limit);
    std::vector<std::uint8_t> out(start);
    rec.next_in = static_cast<Bytef*>(const_cast<void*>(in));
    rec.avail_in = static_cast<uInt>(inSize);
    rec.next_out = out.data();
    rec.avail_out = static_cast<uInt>(out.size());
    while (InflateChecked(rec, Z_NO_FLUSH) != Z_STREAM_END) {
        if (rec.avail_in == 0 && rec.avail_out > 0) {
            // Input exhausted before the end of the zlib stream.
            throw EZDecompressionError(TZError::zeBufferError);
        }
        const std::size_t used = rec.total_out;
        // Tested before growing, so the vector may exceed the limit by at most one step.
        if (out.size() > limit) throw EZDecompressionError(TZError::zeDataError);
        out.resize(out.size() + delta);
        rec.next_out = out.data() + used;
        rec.avail_out = static_cast<uInt>(out.size() - used);
    }
    const std::size_t produced = rec.total_out;
    guard.End();
    out.resize(produced);
    out.shrink_to_fit();
    return out;
}

}  // namespace

std::vector<std::uint8_t> ZCompress(const void* in, std::size_t inSize, TZCompressionLevel level) {
    CheckBufferSize(inSize, true);
    TZStreamRec rec;
    PrepareRecord(rec);
    return CompressBuffer(in, inSize, DeflateInit(rec, ZLevel(level)), rec);
}

std::vector<std::uint8_t> ZCompress2(const void* in, std::size_t inSize, TZCompressionLevel level,
                                     int windowBits, int memLevel, TZStrategy strategy) {
    CheckBufferSize(inSize, true);
    TZStreamRec rec;
    PrepareRecord(rec);
    return CompressBuffer(
        in, inSize, DeflateInit2(rec, ZLevel(level), windowBits, memLevel, ZStrategyValue(strategy)), rec);
}

std::vector<std::uint8_t> ZDecompress(const void* in, std::size_t inSize, std::size_t outEstimate) {
    CheckBufferSize(inSize, false);
    TZStreamRec rec;
    PrepareRecord(rec);
    return DecompressBuffer(in, inSize, outEstimate, InflateInit(rec), rec);
}

std::vector<std::uint8_t> ZDecompress2(const void* in, std::size_t inSize, std::size_t outEstimate,
                                       int windowBits) {
    CheckBufferSize(inSize, false);
    TZStreamRec rec;
    PrepareRecord(rec);
    return DecompressBuffer(in, inSize, outEstimate, InflateInit2(rec, windowBits), rec);
}

// Makes one inflate call into the caller's memory and returns the input bytes used. Running out of
// input or room is not an error: a stream of 300 bytes with outSize 100 gives produced 100 and
// ended false. Each call starts a new state, so a later call cannot resume; on an exception
// produced and ended are not set.
std::size_t ZInflateInto(const void* in, std::size_t inSize, void* out, std::size_t outSize,
                         std::size_t& produced, bool& ended) {
    TZStreamRec rec;
    PrepareRecord(rec);
    ZDecompressCheck(InflateInit(rec));
    const std::size_t inTaken = std::min(inSize, kMaxZlibChunk);
    const std::size_t outTaken = std::min(outSize, kMaxZlibChunk);
    rec.next_in = static_cast<Bytef*>(const_cast<void*>(in));
    rec.avail_in = static_cast<uInt>(inTaken);
    rec.next_out = static_cast<Bytef*>(out);
    rec.avail_out = static_cast<uInt>(outTaken);
    int result = inflate(&rec, Z_FINISH);
    // Released before the result is checked, since no guard protects this state from the throw
    // below.
    inflateEnd(&rec);
    if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
    // Z_BUF_ERROR: the input or the room ran out before the stream's end.
    if (result != Z_BUF_ERROR) ZDecompressCheck(result);
    produced = outTaken - rec.avail_out;
    ended = result == Z_STREAM_END;
    return inTaken - rec.avail_in;
}

// ---------------------------------------------------------------------------------------------
// Strings

namespace {
std::string ToString(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}
}  // namespace

std::string ZCompressStr(const std::string& s, TZCompressionLevel level) {
    return ToString(ZCompress(s.data(), s.size(), level));
}

// Puts the uncompressed length before the zlib data as four bytes, lowest first: 1000 is stored as
// E8 03 00 00. The length fits, because ZCompressStr has already thrown for anything above 1 GiB.
std::string ZCompressStrEx(const std::string& s, TZCompressionLevel level) {
    const std::string packed = ZCompressStr(s, level);
    const auto n = static_cast<std::uint32_t>(s.size());
    std::string result;
    result.reserve(4 + packed.size());
    for (int i = 0; i < 4; ++i) result.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    result += packed;
    return result;
}

std::string ZCompressStr2(const std::string& s, TZCompressionLevel level, int windowBits, int memLevel,
                          TZStrategy strategy) {
    return ToString(ZCompress2(s.data(), s.size(), level, windowBits, memLevel, strategy));
}

// Window bits of -15 give raw deflate data without zlib header or checksum, so ZDecompressStr
// cannot read it; use ZDecompressStr2 with -15.
std::string ZCompressStrWeb(const std::string& s) {
    return ZCompressStr2(s, TZCompressionLevel::zcFastest, -15, 9, TZStrategy::zsDefault);
}

std::string ZDecompressStr(const std::string& s) {
    return ToString(ZDecompress(s.data(), s.size(), 0));
}

std::string ZDecompressStrEx(const std::string& s) {
    if (s.size() < 4) throw EZDecompressionError(TZError::zeBufferError);
    std::uint32_t n = 0;
    // Reads the four length bytes from the last to the first, reversing ZCompressStrEx. The cast
    // to unsigned keeps bytes above 127 from being sign-extended. The value is only a size hint;
    // the zlib stream decides the length of the result.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]);
    return ToString(ZDecompress(s.data() + 4, s.size() - 4, n));
}

std::string ZDecompressStr2(const std::string& s, int windowBits) {
    return ToString(ZDecompress2(s.data(), s.size(), 0, windowBits));
}

// ---------------------------------------------------------------------------------------------
// Streams

namespace {

// Compresses from the input's current position to its end, in blocks of 32768 bytes, so neither
// side has to fit in memory.
void CompressStreamWith(fw::TStream* in, fw::TStream* out, TZStreamRec& rec, int initResult) {
    ZCompressCheck(initResult);
    DeflateGuard guard{rec};
    std::vector<std::uint8_t> inBuf(kStreamBufferSize);
    std::vector<std::uint8_t> outBuf(kStreamBufferSize);
    std::int64_t inSize = in->Read(inBuf.data(), kStreamBufferSize);
    if (inSize <= 0) {
        guard.End();
        return;  // an empty input writes nothing at all
    }
    while (inSize > 0) {
        rec.next_in = inBuf.data();
        rec.avail_in = static_cast<uInt>(inSize);
        // A full output area may mean that deflate has more to give, so it is called again even
        // when the input block is used up.
        do {
            rec.next_out = outBuf.data();
            rec.avail_out = kStreamBufferSize;
            ZCompressCheck(deflate(&rec, Z_NO_FLUSH));
            const auto produced = static_cast<std::int64_t>(kStreamBufferSize - rec.avail_out);
            if (produced > 0) out->WriteBuffer(outBuf.data(), produced);
        } while (rec.avail_in > 0 || rec.avail_out == 0);
        inSize = in->Read(inBuf.data(), kStreamBufferSize);
    }
    int zresult = Z_OK;
    // Only Z_FINISH makes deflate write its remaining data and the end marker, which can take
    // several output areas.
    do {
        rec.next_out = outBuf.data();
        rec.avail_out = kStreamBufferSize;
        zresult = ZCompressCheck(deflate(&rec, Z_FINISH));
        const auto produced = static_cast<std::int64_t>(kStreamBufferSize - rec.avail_out);
        if (produced > 0) out->WriteBuffer(outBuf.data(), produced);
    } while (zresult != Z_STREAM_END);
    guard.End();
}

// Inflates one zlib stream and leaves the input right behind it. Output is written as it is
// produced, so a failure midway leaves the earlier part in out.
void DecompressStreamWith(fw::TStream* in, fw::TStream* out, TZStreamRec& rec, int initResult) {
    ZDecompressCheck(initResult);
    InflateGuard guard{rec};
    std::vector<std::uint8_t> inBuf(kStreamBufferSize);
    std::vector<std::uint8_t> outBuf(kStreamBufferSize);
    int zresult = Z_OK;
    bool started = false;
    while (zresult != Z_STREAM_END) {
        const std::int64_t inSize = in->Read(inBuf.data(), kStreamBufferSize);
        if (inSize <= 0) break;
        started = true;
        rec.next_in = inBuf.data();
        rec.avail_in = static_cast<uInt>(inSize);
        // The room left in the output area tells whether inflate is done with this block: when it
        // is full, more may be waiting even though no input remains.
        do {
            rec.next_out = outBuf.data();
            rec.avail_out = kStreamBufferSize;
            zresult = inflate(&rec, Z_NO_FLUSH);
            if (zresult == Z_NEED_DICT) zresult = Z_DATA_ERROR;
            // No progress with all input used only means that more input is needed.
            if (zresult == Z_BUF_ERROR && rec.avail_in == 0) zresult = Z_OK;
            ZDecompressCheck(zresult);
            const auto produced = static_cast<std::int64_t>(kStreamBufferSize - rec.avail_out);
            if (produced > 0) out->WriteBuffer(outBuf.data(), produced);
        } while (zresult != Z_STREAM_END && (rec.avail_in > 0 || rec.avail_out == 0));
        // Steps back over bytes read past the stream's end; with 100 left of a 32768-byte block,
        // the input moves back 100.
        if (zresult == Z_STREAM_END && rec.avail_in > 0) {
            in->SetPosition(in->Position() - static_cast<std::int64_t>(rec.avail_in));
            rec.avail_in = 0;
        }
    }
    if (!started) {
        guard.End();
        return;  // an empty input writes nothing
    }
    // Reached without Z_STREAM_END when the input stopped early. With no input left, inflate
    // answers Z_BUF_ERROR, which InflateChecked throws, so a truncated stream is not taken for a
    // complete one.
    while (zresult != Z_STREAM_END) {
        rec.next_out = outBuf.data();
        rec.avail_out = kStreamBufferSize;
        zresult = InflateChecked(rec, Z_FINISH);
        const auto produced = static_cast<std::int64_t>(kStreamBufferSize - rec.avail_out);
        if (produced > 0) out->WriteBuffer(outBuf.data(), produced);
    }
    guard.End();
}

}  // namespace

void ZCompressStream(fw::TStream* in, fw::TStream* out, TZCompressionLevel level) {
    TZStreamRec rec;
    PrepareRecord(rec);
    CompressStreamWith(in, out, rec, DeflateInit(rec, ZLevel(level)));
}

void ZCompressStream2(fw::TStream* in, fw::TStream* out, TZCompressionLevel level, int windowBits,
                      int memLevel, TZStrategy strategy) {
    TZStreamRec rec;
    PrepareRecord(rec);
    CompressStreamWith(in, out, rec,
                       DeflateInit2(rec, ZLevel(level), windowBits, memLevel, ZStrategyValue(strategy)));
}

// Writes raw deflate data, as ZCompressStrWeb does; ZDecompressStream2 needs window bits of -15 to
// read it.
void ZCompressStreamWeb(fw::TStream* in, fw::TStream* out) {
    ZCompressStream2(in, out, TZCompressionLevel::zcFastest, -15, 9, TZStrategy::zsDefault);
}

void ZDecompressStream(fw::TStream* in, fw::TStream* out) {
    TZStreamRec rec;
    PrepareRecord(rec);
    DecompressStreamWith(in, out, rec, InflateInit(rec));
}

void ZDecompressStream2(fw::TStream* in, fw::TStream* out, int windowBits) {
    TZStreamRec rec;
    PrepareRecord(rec);
    DecompressStreamWith(in, out, rec, InflateInit2(rec, windowBits));
}

// Continues a running checksum, so parts fed in order give the same value as the whole. Start with
// 1 for Adler-32.
std::uint32_t ZAdler32(std::uint32_t adler, const void* buffer, std::size_t length) {
    return static_cast<std::uint32_t>(adler32_z(adler, static_cast<const Bytef*>(buffer), length));
}

// Works like ZAdler32, but a CRC-32 starts with 0. The _z variant takes a size_t length, so large
// buffers need no splitting.
std::uint32_t ZCrc32(std::uint32_t crc, const void* buffer, std::size_t length) {
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(buffer), length));
}

}  // namespace skin
