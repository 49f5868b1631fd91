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

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
using enum TSeekOrigin;
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

/// File open modes and share modes (share modes are accepted and have no effect).
constexpr unsigned fmCreate = 0xFF00;
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;

class TStream : public TObject {
    FW_CLASS(TStream, TObject)
public:
    /// Read and Write move up to count bytes and return how many moved (0 at the end, never
    /// negative). Seek returns the new position, or -1 when the position would be invalid.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    std::int64_t Seek(std::int64_t offset, int origin) {
        return Seek(offset, static_cast<TSeekOrigin>(origin));
    }

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t newSize);

    /// Whole transfers: EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    /// Copies count bytes from source; count 0 copies the whole source from its start.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);

    /// Little-endian helpers.
    template <class T>
    T ReadValue() {
        T v{};
        ReadBuffer(&v, sizeof v);
        return v;
    }
    template <class T>
    void WriteValue(const T& v) {
        WriteBuffer(&v, sizeof v);
    }
    void WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<std::int64_t>(s.size())); }
    /// Remaining bytes from the position to the end.
    std::string ReadAllRemaining();
};

/// A stream over an open file descriptor; the caller owns the descriptor.
class THandleStream : public TStream {
    FW_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(int handle) : handle_(handle) {}
    int Handle() const { return handle_; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    using TStream::Seek;
    void SetSize(std::int64_t newSize) override;

protected:
    int handle_;
};

/// A file opened by name. EFCreateError "Cannot create file "%s". <reason>" for fmCreate,
/// EFOpenError "Cannot open file "%s". <reason>" otherwise.
class TFileStream : public THandleStream {
    FW_CLASS(TFileStream, THandleStream)
public:
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

class TCustomMemoryStream : public TStream {
    FW_CLASS(TCustomMemoryStream, TStream)
public:
    void* Memory() const { return memory_; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    using TStream::Seek;
    std::int64_t Size() override { return size_; }
    void SaveToStream(TStream* stream);
    void SaveToFile(const std::string& fileName);

protected:
    void SetPointer(void* ptr, std::int64_t size) {
        memory_ = ptr;
        size_ = size;
    }
    void* memory_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
    FW_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    /// Bytes added by growing read as zeros.
    void SetSize(std::int64_t newSize) override;
    /// As SetSize, but bytes added are left unset: for a caller that writes every one of them
    /// through Memory() before anything reads them.
    void SetSizeForOverwrite(std::int64_t newSize);
    void Clear();
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const std::string& fileName);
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
    explicit TStringStream(std::string data = {}) : data_(std::move(data)) {}
    const std::string& DataString() const { return data_; }
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    using TStream::Seek;
    void SetSize(std::int64_t newSize) override;
    std::string ReadString(std::int64_t count);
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
    TResourceStream(win::HINSTANCE instance, const std::string& resName, const char* resType);
    TResourceStream(win::HINSTANCE instance, int resId, const char* resType);
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void SetSize(std::int64_t newSize) override;

private:
    void Initialize(win::HINSTANCE instance, const char* name, const char* type,
                    const std::string& shownName);
};

}  // namespace fw
