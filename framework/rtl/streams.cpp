/*
 * Moves bytes between callers and files, memory blocks, strings and resources through one
 * position-based interface. The base class builds its exact-count transfers, copying and length
 * query on the virtual Read, Write and Seek, so a concrete stream supplies those three and
 * inherits the rest. Read and Write may move fewer bytes than asked and report failure as 0;
 * ReadBuffer and WriteBuffer turn that into exceptions. File streams keep their position in the
 * descriptor, while memory and string streams keep it in a field that must stay consistent with
 * the current size.
 */
#include "framework/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sys/resources.h"

namespace fw {

// ---------------------------------------------------------------------------------------------
// TStream

std::int64_t TStream::Size() {
    // Measures by seeking to the end, so the old position is taken first and put back afterwards.
    // A descriptor that cannot seek gives -1 here, which CopyFrom and LoadFromStream turn into
    // exceptions.
    std::int64_t pos = Seek(0, soCurrent);
    std::int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count < 0) throw EReadError("Stream read error");
    auto* p = static_cast<unsigned char*>(buffer);
    std::int64_t done = 0;
    // Read may return less than asked before the end, so the loop continues until count bytes have
    // arrived. Bytes already read stay consumed when it throws.
    while (done < count) {
        std::int64_t n = Read(p + done, count - done);
        if (n <= 0) throw EReadError("Stream read error");
        done += n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count < 0) throw EWriteError("Stream write error");
    auto* p = static_cast<const unsigned char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        std::int64_t n = Write(p + done, count - done);
        // A return of 0 counts as failure, because retrying a stream that accepts nothing would
        // loop forever.
        if (n <= 0) throw EWriteError("Stream write error");
        done += n;
    }
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    // Zero means "everything", so a caller with a computed length of 0 gets the whole source,
    // rewound first, rather than nothing.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    if (count < 0) throw EReadError("Stream read error");
    std::int64_t result = count;
    // The buffer is capped so that large copies run in pieces. With count 100000 it holds 61441
    // bytes, and the loop moves 61441 and then 38559.
    std::vector<unsigned char> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)) + 1);
    while (count > 0) {
        std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
        source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return result;
}

std::string TStream::ReadAllRemaining() {
    std::string out;
    char buf[65536];
    while (true) {
        std::int64_t n = Read(buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// THandleStream / TFileStream

std::int64_t THandleStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0 || handle_ < 0) return 0;
    while (true) {
        ssize_t n = ::read(handle_, buffer, static_cast<std::size_t>(count));
        // A signal can interrupt the call before any byte moves; that is no error, so the call is
        // repeated. Other errors become 0, which ReadBuffer reports as EReadError.
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? 0 : static_cast<std::int64_t>(n);
    }
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0 || handle_ < 0) return 0;
    while (true) {
        ssize_t n = ::write(handle_, buffer, static_cast<std::size_t>(count));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? 0 : static_cast<std::int64_t>(n);
    }
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(handle_, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

void THandleStream::SetSize(std::int64_t newSize) {
    std::int64_t pos = Position();
    if (newSize < 0 || ::ftruncate(handle_, static_cast<off_t>(newSize)) != 0)
        throw EStreamError(std::string("Stream size change failed: ") +
                           std::strerror(errno ? errno : EINVAL));
    // ftruncate leaves the descriptor's offset alone. Without this step, a write after shrinking
    // would land past the new end and leave a gap of zeros.
    if (pos > newSize) Seek(newSize, soBeginning);
}

TFileStream::TFileStream(const std::string& fileName, unsigned mode)
    : THandleStream(-1), fileName_(fileName) {
    // fmCreate spans several bits, so all of them are compared; a plain non-zero test would accept
    // a mode with just some of them.
    if ((mode & fmCreate) == fmCreate) {
        handle_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle_ < 0)
            throw EFCreateError(
                Format("Cannot create file \"%s\". %s", {fileName, std::string(std::strerror(errno))}));
        return;
    }
    int flags = O_CLOEXEC;
    // The two low bits select the access and the share bits fall away: fmOpenRead |
    // fmShareDenyWrite is 0x20, which masks to 0 and opens read-only.
    switch (mode & 3) {
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
    }
    handle_ = ::open(fileName.c_str(), flags);
    // Saved at once, since the calls below may overwrite errno before the message is built.
    int err = errno;
    if (handle_ >= 0) {
        struct stat st {};
        // Opening a directory read-only succeeds on POSIX systems, so it is refused here. The
        // descriptor must be closed by hand, because the destructor does not run when a
        // constructor throws.
        if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(handle_);
            handle_ = -1;
            err = EISDIR;
        }
    }
    if (handle_ < 0)
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, std::string(std::strerror(err))}));
}

TFileStream::~TFileStream() {
    // The base class leaves its descriptor open; this class opened it, so it closes it.
    if (handle_ >= 0) ::close(handle_);
}

// ---------------------------------------------------------------------------------------------
// Memory streams

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
    // The position may lie beyond the end after a Seek, which reads as end of stream and keeps the
    // subtraction below positive.
    if (count <= 0 || position_ >= size_) return 0;
    std::int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, static_cast<const unsigned char*>(memory_) + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
    // The sum is tested for overflow before it is formed. A negative offset needs no such test
    // because base is never negative.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
    if (size_ > 0) stream->WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) {
    WriteFileAtomic(fileName,
                    std::string_view(static_cast<const char*>(memory_), static_cast<std::size_t>(size_)));
}

void TMemoryStream::Reserve(std::int64_t bytes) {
    if (bytes <= capacity_) return;
    if (bytes > (std::int64_t{1} << 40)) throw EOutOfMemory("Out of memory");
    // Growing by at least half keeps repeated small writes from reallocating each time, and the
    // next line rounds up to a multiple of 8192. From capacity 8192, a request for 8193 gives
    // 12288, rounded to 16384.
    std::int64_t cap = std::max<std::int64_t>(bytes, capacity_ * 3 / 2);
    cap = (cap + 0x1FFF) & ~std::int64_t{0x1FFF};
    std::unique_ptr<unsigned char[]> grown;
    try {
        // Not cleared: only the first size_ bytes are ever read before being written.
        grown = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(cap));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    }
    // The old block is replaced after the allocation has succeeded, so EOutOfMemory leaves the
    // content intact. memory_ must follow data_, as the inherited Read uses it.
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), static_cast<std::size_t>(size_));
    data_ = std::move(grown);
    capacity_ = cap;
    memory_ = data_.get();
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    if (position_ > INT64_MAX - count) return 0;
    std::int64_t end = position_ + count;
    // Overwriting inside the current size skips this block. With size 4 and position 10, writing 2
    // bytes zeroes bytes 4 to 9 and makes the size 12.
    if (end > size_) {
        Reserve(end);
        // A gap left by seeking past the end reads as zeros.
        if (position_ > size_)
            std::memset(data_.get() + size_, 0, static_cast<std::size_t>(position_ - size_));
        size_ = end;
    }
    std::memcpy(data_.get() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    std::int64_t old = size_;
    SetSizeForOverwrite(newSize);
    // Clearing is needed even when no memory was added: after a shrink, the old bytes are still in
    // the block and would reappear.
    if (newSize > old) std::memset(data_.get() + old, 0, static_cast<std::size_t>(newSize - old));
}

void TMemoryStream::SetSizeForOverwrite(std::int64_t newSize) {
    if (newSize < 0) throw EStreamError("Invalid stream size");
    // Does nothing when shrinking, so the capacity is kept; Clear is what releases the memory.
    Reserve(newSize);
    size_ = newSize;
    if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
    data_.reset();
    capacity_ = 0;
    memory_ = nullptr;
    size_ = 0;
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
    stream->SetPosition(0);
    std::int64_t count = stream->Size();
    SetSizeForOverwrite(count);
    if (count > 0) {
        try {
            stream->ReadBuffer(data_.get(), count);
        } catch (...) {
            // After a failed read part of the block is unset, so the stream is emptied rather than
            // left with a size that covers those bytes.
            Clear();
            throw;
        }
    }
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

// ---------------------------------------------------------------------------------------------
// TStringStream

std::int64_t TStringStream::Read(void* buffer, std::int64_t count) {
    auto size = static_cast<std::int64_t>(data_.size());
    if (count <= 0 || position_ >= size) return 0;
    std::int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TStringStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    auto end = static_cast<std::size_t>(position_ + count);
    if (end > data_.size()) data_.resize(end, '\0');
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
}

std::int64_t TStringStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    auto size = static_cast<std::int64_t>(data_.size());
    std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size;
    std::int64_t pos = base + offset;
    // Unlike the memory streams, positions past the end are refused, so position_ never exceeds
    // the text's length. ReadString relies on this for a valid clamp range.
    if (pos < 0 || pos > size) return -1;
    position_ = pos;
    return pos;
}

void TStringStream::SetSize(std::int64_t newSize) {
    if (newSize < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<std::size_t>(newSize), '\0');
    // Keeps the position within the shortened text, as Seek does.
    if (position_ > newSize) position_ = newSize;
}

std::string TStringStream::ReadString(std::int64_t count) {
    auto size = static_cast<std::int64_t>(data_.size());
    // A count beyond the end is cut to what remains, and a negative one to 0: with 5 bytes,
    // position 3 and count 10, it returns 2 bytes.
    std::int64_t n = std::clamp<std::int64_t>(count, 0, size - position_);
    std::string s = data_.substr(static_cast<std::size_t>(position_), static_cast<std::size_t>(n));
    position_ += n;
    return s;
}

// ---------------------------------------------------------------------------------------------
// TResourceStream

TResourceStream::TResourceStream(win::HINSTANCE instance, const std::string& resName, const char* resType) {
    Initialize(instance, resName.c_str(), resType, resName);
}

TResourceStream::TResourceStream(win::HINSTANCE instance, int resId, const char* resType) {
    // The id travels as a pointer value below 0x10000, the Windows convention for numeric resource
    // names, and must not be dereferenced. The "#" text serves the error message instead.
    Initialize(instance, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(resId & 0xFFFF)), resType,
               "#" + std::to_string(resId));
}

void TResourceStream::Initialize(win::HINSTANCE instance, const char* name, const char* type,
                                 const std::string& shownName) {
    win::HRSRC res = win::FindResourceA(instance, name, type);
    if (!res) throw EResNotFound(Format("Resource %s not found", {shownName}));
    win::HGLOBAL data = win::LoadResource(instance, res);
    // The stream points straight at the resource's memory without copying it, which is why Write
    // and SetSize throw.
    SetPointer(win::LockResource(data), win::SizeofResource(instance, res));
}

std::int64_t TResourceStream::Write(const void*, std::int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

void TResourceStream::SetSize(std::int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

}  // namespace fw
