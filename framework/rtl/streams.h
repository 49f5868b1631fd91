/// @file
/// Streams: the abstract TStream, handle and file streams, memory streams, string streams and
/// read-only streams over compiled-in resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "platform/sys/wintypes.h"

namespace fw {

/// The origin of a Seek offset: the start, the current position or the end.
enum TSeekOrigin {
    soBeginning = 0,  ///< From the start of the stream.
    soCurrent = 1,    ///< From the current position.
    soEnd = 2         ///< From the end of the stream.
};
using enum TSeekOrigin;
/// Seek origin as an integer: the start of the stream.
constexpr int soFromBeginning = 0;
/// Seek origin as an integer: the current position.
constexpr int soFromCurrent = 1;
/// Seek origin as an integer: the end of the stream.
constexpr int soFromEnd = 2;

/// Create the file, or truncate it when it exists. Open modes are combined with share modes, which
/// are accepted and have no effect.
constexpr unsigned fmCreate = 0xFF00;
/// Open an existing file for reading.
constexpr unsigned fmOpenRead = 0x0000;
/// Open an existing file for writing.
constexpr unsigned fmOpenWrite = 0x0001;
/// Open an existing file for reading and writing.
constexpr unsigned fmOpenReadWrite = 0x0002;
/// Share mode: compatibility (no effect).
constexpr unsigned fmShareCompat = 0x0000;
/// Share mode: exclusive (no effect).
constexpr unsigned fmShareExclusive = 0x0010;
/// Share mode: deny others writing (no effect).
constexpr unsigned fmShareDenyWrite = 0x0020;
/// Share mode: deny others reading (no effect).
constexpr unsigned fmShareDenyRead = 0x0030;
/// Share mode: deny nobody (no effect).
constexpr unsigned fmShareDenyNone = 0x0040;

/// A sequence of bytes with a position: the base of file, memory and string streams.
class TStream : public TObject {
    FW_CLASS(TStream, TObject)
public:
    /// Read and Write move up to count bytes and return how many moved (0 at the end, never
    /// negative). Seek returns the new position, or -1 when the position would be invalid.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    /// Writes up to count bytes at the position; returns how many were written.
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    /// Moves the position by offset from origin; returns the new position, or -1 when invalid.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    /// Seek with an integer origin (soFromBeginning, soFromCurrent, soFromEnd).
    std::int64_t Seek(std::int64_t offset, int origin) {
        return Seek(offset, static_cast<TSeekOrigin>(origin));
    }

    /// The current position.
    std::int64_t Position() { return Seek(0, soCurrent); }
    /// Moves to an absolute position.
    void SetPosition(std::int64_t pos) { Seek(pos, soBeginning); }
    /// The length in bytes.
    virtual std::int64_t Size();
    /// Changes the length (truncates or extends); EStreamError when the stream cannot.
    virtual void SetSize(std::int64_t newSize);

    /// Reads exactly count bytes: EReadError "Stream read error" otherwise (WriteBuffer: EWriteError
    /// "Stream write error").
    void ReadBuffer(void* buffer, std::int64_t count);
    /// Writes exactly count bytes (EWriteError otherwise).
    void WriteBuffer(const void* buffer, std::int64_t count);
    /// Copies count bytes from source; count 0 copies the whole source from its start.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);

    /// Reads a value's bytes as they are in memory (little-endian on this system).
    template <class T>
    T ReadValue() {
        T v{};
        ReadBuffer(&v, sizeof v);
        return v;
    }
    /// Writes a value's bytes as they are in memory (little-endian on this system).
    template <class T>
    void WriteValue(const T& v) {
        WriteBuffer(&v, sizeof v);
    }
    /// Writes the bytes of a string, without a length or terminator.
    void WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<std::int64_t>(s.size())); }
    /// Remaining bytes from the position to the end.
    std::string ReadAllRemaining();
};

/// A stream over an open file descriptor; the caller owns the descriptor.
class THandleStream : public TStream {
    FW_CLASS(THandleStream, TStream)
public:
    /// A stream over handle, which stays open when the stream goes.
    explicit THandleStream(int handle) : handle_(handle) {}
    /// The file descriptor.
    int Handle() const { return handle_; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    /// Writes at the descriptor's position.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Moves the descriptor's position.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    /// Seek with an integer origin.
    using TStream::Seek;
    /// Truncates or extends the file.
    void SetSize(std::int64_t newSize) override;

protected:
    /// The file descriptor.
    int handle_;
};

/// A file opened by name. EFCreateError "Cannot create file "%s". <reason>" for fmCreate,
/// EFOpenError "Cannot open file "%s". <reason>" otherwise.
class TFileStream : public THandleStream {
    FW_CLASS(TFileStream, THandleStream)
public:
    /// Opens fileName with a mode: fmCreate (create or truncate) or fmOpenRead / fmOpenWrite /
    /// fmOpenReadWrite.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    /// The name the file was opened with.
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

/// A stream over a block of memory: reading, seeking and saving; TMemoryStream and TResourceStream provide
/// the memory.
class TCustomMemoryStream : public TStream {
    FW_CLASS(TCustomMemoryStream, TStream)
public:
    /// The first byte of the stream's memory.
    void* Memory() const { return memory_; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    /// Moves the position; positions past the end are allowed (a write there grows the stream).
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    /// Seek with an integer origin.
    using TStream::Seek;
    /// The length in bytes.
    std::int64_t Size() override { return size_; }
    /// Writes the whole content to stream.
    void SaveToStream(TStream* stream);
    /// Writes the whole content to a file (created or replaced).
    void SaveToFile(const std::string& fileName);

protected:
    /// Points the stream at size bytes of memory at ptr.
    void SetPointer(void* ptr, std::int64_t size) {
        memory_ = ptr;
        size_ = size;
    }
    /// The stream's memory.
    void* memory_ = nullptr;
    /// The length in bytes.
    std::int64_t size_ = 0;
    /// The current position.
    std::int64_t position_ = 0;
};

/// A growable stream in memory that it owns.
class TMemoryStream : public TCustomMemoryStream {
    FW_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    /// Writes at the position, growing the memory as needed.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Bytes added by growing read as zeros.
    void SetSize(std::int64_t newSize) override;
    /// As SetSize, but bytes added are left unset: for a caller that writes every one of them
    /// through Memory() before anything reads them.
    void SetSizeForOverwrite(std::int64_t newSize);
    /// Empties the stream and frees its memory.
    void Clear();
    /// Replaces the content with the whole of stream, from its start; position 0 after.
    void LoadFromStream(TStream* stream);
    /// Replaces the content with a file's bytes; position 0 after.
    void LoadFromFile(const std::string& fileName);
    /// The bytes reserved.
    std::int64_t Capacity() const { return capacity_; }

private:
    void Reserve(std::int64_t bytes);
    std::unique_ptr<unsigned char[]> data_;
    std::int64_t capacity_ = 0;
};

/// A stream over a text held in the object.
class TStringStream : public TStream {
    FW_CLASS(TStringStream, TStream)
public:
    /// A stream over data, positioned at the start.
    explicit TStringStream(std::string data = {}) : data_(std::move(data)) {}
    /// The whole text held by the stream.
    const std::string& DataString() const { return data_; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    /// Writes at the position, overwriting or growing the text.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Moves the position within the text.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    /// Seek with an integer origin.
    using TStream::Seek;
    /// Truncates or extends the text (with zero bytes).
    void SetSize(std::int64_t newSize) override;
    /// Reads up to count bytes from the position as a string.
    std::string ReadString(std::int64_t count);
    /// Writes s at the position.
    void WriteString(const std::string& s) { Write(s.data(), static_cast<std::int64_t>(s.size())); }

private:
    std::string data_;
    std::int64_t position_ = 0;
};

/// A read-only stream over a compiled-in resource. EResNotFound "Resource %s not found";
/// writing raises EStreamError "Can't write to a read-only resource stream".
class TResourceStream : public TCustomMemoryStream {
    FW_CLASS(TResourceStream, TCustomMemoryStream)
public:
    /// The resource resName of resType (such as RT_RCDATA) in instance.
    TResourceStream(win::HINSTANCE instance, const std::string& resName, const char* resType);
    /// The resource with a numeric id resId of resType in instance.
    TResourceStream(win::HINSTANCE instance, int resId, const char* resType);
    /// Raises EStreamError: resource streams are read-only.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Raises EStreamError: resource streams are read-only.
    void SetSize(std::int64_t newSize) override;

private:
    void Initialize(win::HINSTANCE instance, const char* name, const char* type,
                    const std::string& shownName);
};

}  // namespace fw
