/*
 * Exercises the stream classes through their common TStream interface and then one kind at a time.
 * The parameterized suite runs the same steps on memory, string and file streams, so a difference
 * in positioning, short reads or copying shows up as a failure of one kind. The later tests cover
 * what is special to each: zero-filled gaps, file open modes, string access and read-only
 * resources.
 */
#include "framework/rtl/streams.h"

#include <gtest/gtest.h>

#include "platform/sys/resources.h"
#include "tests/framework/rtl/rtl_test_util.h"

using namespace fw;

namespace {

// The same contract checked on every writable stream kind.
class WritableStreams : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<TStream> Make() {
        std::string kind = GetParam();
        if (kind == "memory") return std::make_unique<TMemoryStream>();
        if (kind == "string") return std::make_unique<TStringStream>();
        return std::make_unique<TFileStream>(dir_.Path("f.bin"), fmCreate);
    }
    rtltest::TempDir dir_;
};

TEST_P(WritableStreams, ReadWriteSeekAndSize) {
    auto s = Make();
    s->WriteBuffer("hello world", 11);
    EXPECT_EQ(s->Position(), 11);
    EXPECT_EQ(s->Size(), 11);
    // From a size of 11, five back from the end is 6, where "world" begins.
    EXPECT_EQ(s->Seek(-5, soEnd), 6);
    char buf[16] = {};
    EXPECT_EQ(s->Read(buf, 100), 5);  // short read at the end
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(s->Read(buf, 1), 0);
    EXPECT_EQ(s->Read(buf, -3), 0);
    s->SetPosition(0);
    // Read reports a short count, but ReadBuffer demands the full amount: 12 bytes from a stream
    // of 11 is an error.
    EXPECT_THROW(s->ReadBuffer(buf, 12), EReadError);
    s->SetPosition(6);
    s->WriteBuffer("W", 1);
    s->SetPosition(0);
    s->ReadBuffer(buf, 11);
    EXPECT_EQ(std::string(buf, 11), "hello World");
    s->SetSize(5);
    EXPECT_EQ(s->Size(), 5);
    // The position stood at 11 before the cut to 5; a stream may leave it there or pull it back,
    // and both pass.
    EXPECT_LE(s->Position(), 11);
    EXPECT_EQ(s->Seek(-1, soBeginning), -1);  // before the start: refused
}

TEST_P(WritableStreams, CopyFromCountZeroCopiesWholeSource) {
    auto s = Make();
    TMemoryStream src;
    src.WriteBuffer("abcdef", 6);
    src.SetPosition(4);  // count 0 ignores the position
    EXPECT_EQ(s->CopyFrom(&src, 0), 6);
    src.SetPosition(1);
    // Appends "bc" at the current end of the target, since CopyFrom does not move the target's
    // position first.
    EXPECT_EQ(s->CopyFrom(&src, 2), 2);
    s->SetPosition(0);
    EXPECT_EQ(s->ReadAllRemaining(), "abcdefbc");
    src.SetPosition(5);
    EXPECT_THROW(s->CopyFrom(&src, 3), EReadError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WritableStreams, ::testing::Values("memory", "string", "file"));

TEST(MemoryStream, GapsReadAsZeroAndFilesRoundTrip) {
    TMemoryStream m;
    // The position may lie past the end; the write then lands at offset 4 and bytes 0 to 3 become
    // the zero gap.
    m.SetPosition(4);
    m.WriteBuffer("x", 1);
    ASSERT_EQ(m.Size(), 5);
    const auto* p = static_cast<const unsigned char*>(m.Memory());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 5), std::string("\0\0\0\0x", 5));
    rtltest::TempDir dir;
    m.SaveToFile(dir.Path("m.bin"));
    TMemoryStream n;
    n.LoadFromFile(dir.Path("m.bin"));
    EXPECT_EQ(n.Size(), 5);
    EXPECT_EQ(n.Position(), 0);
    n.Clear();
    EXPECT_EQ(n.Size(), 0);
    EXPECT_EQ(n.Memory(), nullptr);
    EXPECT_THROW(n.LoadFromFile(dir.Path("missing")), EFOpenError);
    EXPECT_THROW(n.SetSize(-1), EStreamError);
}

// Growing reads as zeros even where the stream held bytes before it shrank; growing for
// overwriting keeps the bytes that stay.
TEST(MemoryStream, GrowingAfterShrinkingReadsZerosAndKeepsTheStart) {
    TMemoryStream m;
    const std::string full(100000, 'x');
    m.WriteBuffer(full.data(), static_cast<std::int64_t>(full.size()));
    m.SetSize(10);
    m.SetSize(50000);
    const auto* p = static_cast<const char*>(m.Memory());
    EXPECT_EQ(std::string(p, 10), std::string(10, 'x'));
    EXPECT_EQ(std::string(p + 10, 49990), std::string(49990, '\0'));
    m.SetSizeForOverwrite(300000);  // moves the bytes into a larger block
    // The block may have moved, so the earlier pointer must not be used any more. Bytes from 50000
    // on have no promised content and are left unchecked.
    p = static_cast<const char*>(m.Memory());
    EXPECT_EQ(m.Size(), 300000);
    EXPECT_EQ(std::string(p, 10), std::string(10, 'x'));
    EXPECT_EQ(std::string(p + 10, 49990), std::string(49990, '\0'));
}

TEST(FileStream, ModesAndErrors) {
    rtltest::TempDir dir;
    std::string f = dir.Path("data.bin");
    try {
        TFileStream s(f, fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        // Searching backwards from index 0 makes rfind a prefix test; the text after the quoted
        // file name is left open.
        EXPECT_EQ(e.Message().rfind("Cannot open file \"" + f + "\".", 0), 0u) << e.Message();
    }
    {
        TFileStream s(f, fmCreate | fmShareExclusive);
        s.WriteBuffer("12345", 5);
    }
    {
        TFileStream s(f, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(s.Size(), 5);
        EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);  // opened for reading only
    }
    {
        TFileStream s(f, fmOpenReadWrite);
        s.Seek(0, soEnd);
        s.WriteBuffer("6", 1);
    }
    EXPECT_EQ(rtltest::ReadAll(f), "123456");
    { TFileStream s(f, fmCreate); }  // fmCreate truncates
    EXPECT_EQ(rtltest::ReadAll(f), "");
    EXPECT_THROW(TFileStream(dir.Path("no/dir/x"), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(dir.Root(), fmOpenRead), EFOpenError);  // a folder is not a file
}

TEST(StringStream, DataStringAndReadString) {
    TStringStream s("abc");
    EXPECT_EQ(s.ReadString(2), "ab");
    EXPECT_EQ(s.ReadString(10), "c");
    // Both reads left the position at 3, the end of the data, so this write appends.
    s.WriteString("de");
    EXPECT_EQ(s.DataString(), "abcde");
    s.SetPosition(1);
    s.WriteString("X");
    EXPECT_EQ(s.DataString(), "aXcde");
    EXPECT_EQ(s.Seek(10, soBeginning), -1);
}

TEST(ResourceStream, ReadsRegisteredDataAndRefusesWrites) {
    static const char data[] = "resource-bytes";
    // The size leaves out the literal's terminating zero, giving 14 bytes. The lookup below
    // succeeds with different letter case.
    win::resources::Register(win::RT_RCDATA, "TESTBLOB", data, sizeof data - 1);
    TResourceStream r(win::ProgramInstance(), "TestBlob", win::RT_RCDATA);
    EXPECT_EQ(r.Size(), 14);
    EXPECT_EQ(r.ReadAllRemaining(), "resource-bytes");
    EXPECT_THROW(r.Write("x", 1), EStreamError);
    try {
        TResourceStream missing(nullptr, "NOPE", win::RT_RCDATA);
        ADD_FAILURE();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource NOPE not found");
    }
    // A name of # and decimal digits stands for a numeric identifier, so the lookup by 77 finds
    // it.
    win::resources::Register(win::RT_RCDATA, "#77", data, 3);
    TResourceStream byId(nullptr, 77, win::RT_RCDATA);
    EXPECT_EQ(byId.ReadAllRemaining(), "res");
}

}  // namespace
