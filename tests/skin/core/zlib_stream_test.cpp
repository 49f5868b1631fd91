/*
 * Checks the compression wrappers of `skin` in two ways: round trips through the wrappers alone,
 * and cross-checks where zlib is called directly to make or read the packed bytes, so that an
 * error shared by both wrapper directions still shows. Helpers build repeatable test data from
 * fixed seeds and move it in and out of memory streams. The tests then go from error codes and
 * level tables to string functions, checksums, the two stream classes and the stream-to-stream
 * routines. Stream positions matter throughout: packing and unpacking start where the underlying
 * stream stands, so the tests rewind or offset it first.
 */
#include "skin/core/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace skin;

// A given seed and length yield the same bytes on each call. `alphabet` is the number of distinct
// byte values, counted from 0, and must not be 0 because it is the divisor; the default of 256
// covers the full byte range, NUL included, so results must be handled by length and not as C
// strings.
std::string RandomText(std::size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() % static_cast<unsigned>(alphabet));
    return s;
}

// Mixed data: runs (compressible) and noise, so that deflate emits several blocks.
std::string MixedData(std::size_t n, unsigned seed) {
    // Each round adds either a run of up to 4999 equal letters or up to 2999 noise bytes. A round
    // may add nothing, so the loop tests the size reached and does not count rounds.
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        if (rng() % 2)
            s.append(rng() % 5000, static_cast<char>('a' + rng() % 26));
        else
            s += RandomText(rng() % 3000, rng());
    }
    // The last piece usually overshoots, so the result is cut to exactly `n` bytes.
    s.resize(n);
    return s;
}

// Copies from the start of the stream's memory for its full size, whatever the current position
// is, so it can be used right after writing.
std::string StreamBytes(fw::TMemoryStream& m) {
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.Size()));
}

void PutBytes(fw::TMemoryStream& m, const std::string& s) {
    m.WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
    // Writing leaves the position behind the data; without the rewind, a reader handed this stream
    // would find nothing to read.
    m.SetPosition(0);
}

// A zlib stream made by zlib itself, flushing with `flush` after every piece of `piece` bytes.
std::string DeflateWithFlush(const std::string& data, int flush, std::size_t piece) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 6), Z_OK);
    std::string out;
    std::vector<unsigned char> buf(1 << 16);
    std::size_t pos = 0;
    // The body runs once even for empty data, because zlib needs a Z_FINISH call to write a
    // complete stream.
    do {
        const std::size_t n = std::min(piece, data.size() - pos);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
        z.avail_in = static_cast<uInt>(n);
        pos += n;
        // Only the last piece is finished. With 200000 bytes and pieces of 70000, the first two
        // calls use `flush` and the third, holding 60000 bytes, uses Z_FINISH.
        const int mode = pos >= data.size() ? Z_FINISH : flush;
        int r = Z_OK;
        // A full output buffer may mean that zlib holds more output, so deflate is called again
        // with the same mode. When finishing, only Z_STREAM_END shows that the trailer is out.
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            r = deflate(&z, mode);
            out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0 || (mode == Z_FINISH && r != Z_STREAM_END));
    } while (pos < data.size());
    deflateEnd(&z);
    return out;
}

// The independent reader for packed bytes. It ignores anything behind the end of the zlib stream,
// so it does not prove that the output stops there.
std::string InflateWithZlib(const std::string& packed) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    std::string out;
    std::vector<unsigned char> buf(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    // The whole input is supplied at once. If it is truncated, inflate runs out of progress and
    // returns Z_BUF_ERROR, which ends the loop and fails the check for Z_STREAM_END instead of
    // looping forever.
    int r = Z_OK;
    do {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        r = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (r == Z_OK);
    EXPECT_EQ(r, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

// A memory stream that refuses to take more than `limit` bytes.
class LimitedStream : public fw::TMemoryStream {
public:
    explicit LimitedStream(std::int64_t limit) : limit_(limit) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        // The limit is a position, not a total of bytes written, so bytes below it can still be
        // rewritten. With a limit of 100, position 90 and a count of 20, 10 bytes are taken and 10
        // is returned. The lower bound of 0 keeps the count from going negative once the position
        // is past the limit.
        const std::int64_t room = std::max<std::int64_t>(0, limit_ - Position());
        return fw::TMemoryStream::Write(buffer, std::min(count, room));
    }

private:
    // The position that no write may go beyond.
    std::int64_t limit_;
};

// ---------------------------------------------------------------------------------------------

TEST(ZlibErrors, CodesMapToFixedMessagesAndClasses) {
    struct Case {
        TZError error;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {TZError::zeError, -1, "file error"},         {TZError::zeStreamError, -2, "stream error"},
        {TZError::zeDataError, -3, "data error"},     {TZError::zeMemoryError, -4, "insufficient memory"},
        {TZError::zeBufferError, -5, "buffer error"}, {TZError::zeVersionError, -6, "incompatible version"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZErrorCode(c.error), c.code);
        EXPECT_EQ(EZLibError(c.error).Message(), c.text);
        EXPECT_EQ(EZLibError(c.error).ErrorCode(), c.code);
        // The caller's text is ignored: the message comes from the table.
        EXPECT_EQ(EZLibError(c.code, "caller text").Message(), c.text);
        // ADD_FAILURE records the failure and carries on, so one code that does not throw doesn't
        // hide the results for the codes after it.
        try {
            ZDecompressCheck(c.code);
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const EZDecompressionError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.Message(), c.text);
        }
        EXPECT_THROW(ZCompressCheck(c.code), EZCompressionError);
    }
    // Positive zlib codes are states and not errors, so both checks hand them back. Callers must
    // therefore handle Z_NEED_DICT themselves.
    EXPECT_EQ(ZCompressCheck(Z_STREAM_END), Z_STREAM_END);
    EXPECT_EQ(ZDecompressCheck(Z_NEED_DICT), Z_NEED_DICT);
    EXPECT_TRUE(EZCompressionError(-3, "").InheritsFrom(EZLibError::StaticClass()));
    EXPECT_EQ(EZDecompressionError(-3, "").ClassName(), "EZDecompressionError");
}

TEST(ZlibLevels, EnumerationsMapToZlibValues) {
    // Indexed by the enumerator's ordinal, so reordering the enumeration breaks this test.
    // Ordinals 4 to 12 are the plain levels 1 to 9; the first four are presets, where -1 is zlib's
    // own default. Two presets repeat plain levels: ordinals 1 and 4 both give 1, and 3 and 12
    // both give 9.
    const int levels[] = {0, 1, -1, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(ZLevel(static_cast<TZCompressionLevel>(i)), levels[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ZStrategyValue(static_cast<TZStrategy>(i)), i);
}

TEST(ZlibStrings, RoundTripsAndLayouts) {
    const std::string abc = ZCompressStrEx("abc");
    ASSERT_GE(abc.size(), 4u);
    // The packed string starts with the unpacked length as four bytes, lowest first: 3 becomes 03
    // 00 00 00. The expected text needs its explicit length of 4, or it would end at the first
    // NUL.
    EXPECT_EQ(abc.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(ZDecompressStrEx(abc), "abc");

    // The sizes cover nothing at all, a single byte, and data well over 64 KB. The 70000 noise
    // bytes stay that large when packed, so output as well as input passes that size.
    for (const std::string& data :
         {std::string(), std::string("x"), MixedData(300000, 7), RandomText(70000, 3)}) {
        EXPECT_EQ(ZDecompressStr(ZCompressStr(data)), data);
        EXPECT_EQ(InflateWithZlib(ZCompressStr(data, TZCompressionLevel::zcMax)), data);
        EXPECT_EQ(ZDecompressStrEx(ZCompressStrEx(data, TZCompressionLevel::zcLevel3)), data);
        // Raw deflate (no zlib header) for the web form.
        EXPECT_EQ(ZDecompressStr2(ZCompressStrWeb(data), -15), data);
        // In zlib's window-bits convention, 31 is 15 + 16 and selects a gzip wrapper, while a
        // negative value such as -15 selects raw deflate. The reader has to be given the form the
        // writer used.
        EXPECT_EQ(ZDecompressStr2(
                      ZCompressStr2(data, TZCompressionLevel::zcLevel9, 31, 8, TZStrategy::zsHuffman), 31),
                  data);
    }
    // Input that grows on compression still fits (the buffer grows in 256-byte steps).
    const std::string noise = RandomText(1000, 11);
    // Level 0 only stores: a 2-byte header, at least one 5-byte block header and a 4-byte checksum
    // make the 1000 bytes grow by at least 11.
    EXPECT_EQ(ZDecompressStr(ZCompressStr(noise, TZCompressionLevel::zcNone)), noise);
}

TEST(ZlibStrings, DamagedInputRaisesTheDecompressionError) {
    std::string packed = ZCompressStr(MixedData(5000, 1));
    std::string bad = packed;
    // The low four bits of the first byte must be 8, the code for deflate, so 0 is refused before
    // any data is inflated.
    bad[0] = 0x00;  // wrong header
    try {
        ZDecompressStr(bad);
        FAIL();
    } catch (const EZDecompressionError& e) {
        EXPECT_EQ(e.ErrorCode(), -3);
        EXPECT_EQ(e.Message(), "data error");
    }
    // Truncated: input ends before the zlib stream does.
    EXPECT_THROW(ZDecompressStr(packed.substr(0, packed.size() / 2)), EZDecompressionError);
    // No input at all counts as truncated here, unlike in ZDecompressStream, which accepts an
    // empty input.
    EXPECT_THROW(ZDecompressStr(std::string()), EZDecompressionError);
    // A stored length that claims far more than the data holds reserves no more than it can inflate to.
    std::string hostile = ZCompressStrEx("abc");
    // This is the top byte of the length prefix, so 03 00 00 7F now claims 0x7F000003 bytes, about
    // 2.1 billion. The result must still be 3 bytes long: its size comes from the inflated data
    // and not from the prefix.
    hostile[3] = '\x7F';
    EXPECT_EQ(ZDecompressStrEx(hostile), "abc");
    // Two bytes are too short even for the four-byte length prefix.
    EXPECT_THROW(ZDecompressStrEx("ab"), EZDecompressionError);
}

TEST(ZlibChecksums, MatchZlib) {
    const std::string data = MixedData(10000, 5);
    // The two checksums start from different values: 1 for Adler-32 and 0 for CRC-32.
    EXPECT_EQ(ZAdler32(1, data.data(), data.size()),
              adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    EXPECT_EQ(ZCrc32(0, data.data(), data.size()),
              crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // The published check value of CRC-32 ties the result to a constant, where the comparisons
    // above only show agreement with the linked zlib.
    EXPECT_EQ(ZCrc32(0, "123456789", 9), 0xCBF43926u);
}

// ---------------------------------------------------------------------------------------------

TEST(ZCompressionStream, OutputInflatesWithZlibForEveryWritePattern) {
    const std::string data = MixedData(400000, 42);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{400000}}) {
        fw::TMemoryStream dest;
        dest.WriteBuffer("HEAD", 4);  // the zlib stream starts where the destination stands
        {
            // The inner scope matters: there is no call to Finish, so the destructor writes the
            // end of the zlib stream, and `dest` is complete only after the closing brace.
            TZCompressionStream z(&dest, TZCompressionLevel::zcDefault);
            // Single-byte writes stop after 5000 calls. For pieces of 7, the last of the 57143
            // writes carries only 6 bytes, which covers a short final piece.
            const std::size_t limit = piece == 1 ? 5000 : data.size();
            for (std::size_t pos = 0; pos < limit; pos += piece) {
                const std::size_t n = std::min(piece, limit - pos);
                EXPECT_EQ(z.Write(data.data() + pos, static_cast<std::int64_t>(n)),
                          static_cast<std::int64_t>(n));
            }
            // The position counts the bytes handed in, not the packed bytes that reached `dest`.
            EXPECT_EQ(z.Position(), static_cast<std::int64_t>(limit));
        }
        const std::string bytes = StreamBytes(dest);
        ASSERT_EQ(bytes.substr(0, 4), "HEAD");
        const std::size_t limit = piece == 1 ? 5000 : data.size();
        EXPECT_EQ(InflateWithZlib(bytes.substr(4)), data.substr(0, limit)) << "piece " << piece;
    }
}

TEST(ZCompressionStream, MisuseRaisesInvalidOperationWithCodeZero) {
    fw::TMemoryStream dest;
    TZCompressionStream z(&dest);
    z.WriteBuffer("hello", 5);
    // A seek by 0 from the current position is allowed because it only asks for the position.
    EXPECT_EQ(z.Seek(0, fw::soCurrent), 5);
    // The unary plus turns each lambda into a plain function pointer; lambdas have distinct types,
    // and the braced list needs a single one. Code 0 marks these errors as misuse, as opposed to
    // the negative codes that come from zlib.
    for (auto op : {+[](TZCompressionStream& s) { s.Seek(10, fw::soBeginning); },
                    +[](TZCompressionStream& s) { s.Seek(0, fw::soEnd); },
                    +[](TZCompressionStream& s) {
                        char c;
                        s.Read(&c, 1);
                    }}) {
        try {
            op(z);
            ADD_FAILURE();
        } catch (const EZCompressionError& e) {
            EXPECT_EQ(e.Message(), "Invalid ZStream operation!");
            EXPECT_EQ(e.ErrorCode(), 0);
        }
    }
}

TEST(ZCompressionStream, RateProgressAndDestinationMoves) {
    fw::TMemoryStream dest;
    struct Counter : fw::TObject {
        int calls = 0;
        fw::TObject* last = nullptr;
        void Step(fw::TObject* sender) {
            ++calls;
            last = sender;
        }
    } counter;
    const std::string data = RandomText(300000, 9);
    {
        TZCompressionStream z(&dest, TZCompressionLevel::zcFastest);
        // Nothing has been written yet, so the rate must be 0 and not the outcome of a division by
        // zero input bytes.
        EXPECT_EQ(z.GetCompressionRate(), 0.0f);
        z.OnProgress = fw::TNotifyEvent(&counter, &Counter::Step);
        z.WriteBuffer(data.data(), 100000);
        // If the stream did not go back to its own place, later output would land on packed bytes
        // already written and the inflate check below would fail.
        dest.SetPosition(0);  // someone else moved the destination: the stream puts it back
        z.WriteBuffer(data.data() + 100000, 200000);
        // Finishing first brings the output that deflate still holds into the rate.
        z.Finish();
        // Random bytes do not compress: the rate is slightly negative.
        EXPECT_LT(z.GetCompressionRate(), 0.0f);
        EXPECT_GT(z.GetCompressionRate(), -1.0f);
    }
    // 300000 random bytes pack to at least about that size, and 300000 / 65536 is 4.58, which
    // gives four full buffers.
    EXPECT_GE(counter.calls, 4);  // one step per full 64 KB buffer
    EXPECT_EQ(InflateWithZlib(StreamBytes(dest)), data);

    fw::TMemoryStream dest2;
    {
        TZCompressionStream z(&dest2);
        const std::string runs(100000, 'a');
        z.WriteBuffer(runs.data(), 100000);
        z.Finish();
        // The rate is the percentage saved, so more than 99 for 100000 bytes means fewer than 1000
        // bytes of output.
        EXPECT_GT(z.GetCompressionRate(), 99.0f);
    }
}

TEST(ZCompressionStream, DestructorRecordsAFailedFlushInsteadOfThrowing) {
    // The last destroy error belongs to the class and not to one object, so it is cleared to keep
    // an earlier failure from being taken for this one.
    TZCompressionStream::ClearLastDestroyError();
    const std::string data = RandomText(20000, 2);
    {
        LimitedStream dest(100);
        TZCompressionStream z(&dest);
        // This write succeeds although only 100 bytes fit: 20000 noise bytes do not fill the 64 KB
        // output buffer, so nothing needs to reach `dest` until the stream is ended.
        z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    }  // the end of the zlib stream does not fit: recorded, not thrown
    EXPECT_EQ(TZCompressionStream::LastDestroyError(), "Stream write error");

    LimitedStream dest(100);
    TZCompressionStream z(&dest);
    z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    // `z` is still destroyed after this exception, while `dest`, declared before it, is alive.
    EXPECT_THROW(z.Finish(), fw::EWriteError);  // Finish reports it to a caller that asks
}

// ---------------------------------------------------------------------------------------------

TEST(ZDecompressionStream, ReadsZlibStreamsMadeWithEveryFlushMode) {
    const std::string data = MixedData(200000, 17);
    // Flushing can add blocks that carry no data. Read must not return 0 for them, since the loop
    // below takes the first 0 as the end.
    for (int flush : {Z_NO_FLUSH, Z_PARTIAL_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_BLOCK}) {
        for (std::size_t piece : {std::size_t{333}, std::size_t{70000}}) {
            const std::string packed = DeflateWithFlush(data, flush, piece);
            fw::TMemoryStream source;
            PutBytes(source, packed);
            TZDecompressionStream z(&source);
            std::string out;
            std::vector<char> buf(4099);
            std::int64_t got = 0;
            while ((got = z.Read(buf.data(), static_cast<std::int64_t>(buf.size()))) > 0)
                out.append(buf.data(), static_cast<std::size_t>(got));
            EXPECT_EQ(out, data) << "flush " << flush << " piece " << piece;
            EXPECT_TRUE(z.StreamEnded());
            // Reaching the source's end shows that the checksum trailer was consumed too, not just
            // the data.
            EXPECT_EQ(source.Position(), source.Size());
        }
    }
}

TEST(ZDecompressionStream, StopsExactlyBehindItsZlibStream) {
    const std::string first = MixedData(100000, 3);
    const std::string packed = ZCompressStr(first);
    fw::TMemoryStream source;
    PutBytes(source, "PRE" + packed + "TAIL-DATA");
    source.SetPosition(3);
    TZDecompressionStream z(&source);
    std::string out(first.size(), '\0');
    z.ReadBuffer(out.data(), static_cast<std::int64_t>(out.size()));
    EXPECT_EQ(out, first);
    char c = 0;
    // Having all the data does not yet mean that the trailer has been read; this extra read runs
    // into the end and makes the source position below exact.
    EXPECT_EQ(z.Read(&c, 1), 0);  // past the end of the zlib stream
    EXPECT_EQ(source.Position(), static_cast<std::int64_t>(3 + packed.size()));
    // Reading again after the end must neither return data nor move the source, or the bytes
    // behind the zlib stream would be lost to their own reader.
    EXPECT_EQ(z.Read(&c, 1), 0);
    EXPECT_EQ(source.Position(), static_cast<std::int64_t>(3 + packed.size()));
    std::string tail(9, '\0');
    source.ReadBuffer(tail.data(), 9);
    EXPECT_EQ(tail, "TAIL-DATA");
}

TEST(ZDecompressionStream, SeeksForwardRewindsAndRefusesTheRest) {
    const std::string data = MixedData(50000, 8);
    const std::string packed = ZCompressStr(data);
    fw::TMemoryStream source;
    PutBytes(source, "0123456789" + packed);
    source.SetPosition(10);  // the zlib stream starts inside the source
    TZDecompressionStream z(&source);

    EXPECT_EQ(z.Seek(20000, fw::soCurrent), 20000);
    char buf[16];
    z.ReadBuffer(buf, 16);
    EXPECT_EQ(std::string(buf, 16), data.substr(20000, 16));
    // The position is 20016 after the read above, so this skips 9984 bytes by inflating them.
    EXPECT_EQ(z.Seek(30000, fw::soBeginning), 30000);  // forward from the start
    z.ReadBuffer(buf, 16);
    EXPECT_EQ(std::string(buf, 16), data.substr(30000, 16));

    // Back to the beginning of this zlib stream (not of the source, which holds other bytes first).
    EXPECT_EQ(z.Seek(0, fw::soBeginning), 0);
    z.ReadBuffer(buf, 16);
    EXPECT_EQ(std::string(buf, 16), data.substr(0, 16));

    // The zlib format does not store the unpacked size, so the end can be found only by inflating
    // the rest.
    EXPECT_EQ(z.Seek(0, fw::soEnd), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(z.Position(), static_cast<std::int64_t>(data.size()));

    // At position 50000, each of these is refused: a step back, an absolute target behind the
    // position other than 0, an offset from the end other than 0, and a write. Seeking to 5 from
    // the beginning would be a normal forward seek if the position were still below 5.
    for (auto op : {+[](TZDecompressionStream& s) { s.Seek(-1, fw::soCurrent); },
                    +[](TZDecompressionStream& s) { s.Seek(5, fw::soBeginning); },
                    +[](TZDecompressionStream& s) { s.Seek(1, fw::soEnd); },
                    +[](TZDecompressionStream& s) { s.Write("x", 1); }}) {
        try {
            op(z);
            ADD_FAILURE();
        } catch (const EZDecompressionError& e) {
            EXPECT_EQ(e.Message(), "Invalid ZStream operation!");
            EXPECT_EQ(e.ErrorCode(), 0);
        }
    }
    // Skipping beyond the end is a short read.
    z.Seek(0, fw::soBeginning);
    // The direction is allowed, so this is not the misuse error: from 0, the skip to 50001 fails
    // one byte past the 50000 available.
    EXPECT_THROW(z.Seek(static_cast<std::int64_t>(data.size()) + 1, fw::soCurrent), fw::EReadError);
}

TEST(ZDecompressionStream, CorruptedAndTruncatedInput) {
    std::string packed = ZCompressStr(MixedData(50000, 4));
    std::string corrupt = packed;
    // XOR with a non-zero value is certain to change the byte, which overwriting it with a
    // constant would not be.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0x33;
    fw::TMemoryStream source;
    PutBytes(source, corrupt);
    TZDecompressionStream z(&source);
    std::vector<char> buf(100000);
    try {
        z.Read(buf.data(), 100000);
        // Some corruptions are only seen in the Adler-32 trailer.
        z.Read(buf.data(), 1);
        ADD_FAILURE() << "corruption not detected";
    } catch (const EZDecompressionError& e) {
        EXPECT_EQ(e.ErrorCode(), -3);
        EXPECT_EQ(e.Message(), "data error");
    }

    // Running out of input inside Read is not an error: fewer bytes come back.
    fw::TMemoryStream shortSource;
    PutBytes(shortSource, packed.substr(0, packed.size() / 3));
    TZDecompressionStream z2(&shortSource);
    const std::int64_t got = z2.Read(buf.data(), 100000);
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 50000);
    // This flag is how a caller of Read tells a truncated stream from a finished one.
    // ZDecompressStr and ZDecompressStream raise for such input instead.
    EXPECT_FALSE(z2.StreamEnded());
}

TEST(ZDecompressionStream, StreamAskingForADictionaryIsDamagedData) {
    // Made with a preset dictionary, which the library never has: every reader refuses it instead
    // of waiting forever for a dictionary.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 6), Z_OK);
    const char dict[] = "dictionary words";
    // zlib wants the dictionary set before the first deflate call. `sizeof` counts the closing
    // NUL, so it has 17 bytes.
    ASSERT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict), sizeof dict), Z_OK);
    std::string data = MixedData(2000, 77);
    std::vector<unsigned char> out(8192);
    z.next_in = reinterpret_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One call is enough because 8192 bytes of room easily hold 2000 bytes of input.
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const std::string packed(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    deflateEnd(&z);

    fw::TMemoryStream source;
    PutBytes(source, packed);
    TZDecompressionStream ds(&source);
    char buf[64];
    try {
        ds.Read(buf, sizeof buf);
        ADD_FAILURE();
    } catch (const EZDecompressionError& e) {
        // inflate reports Z_NEED_DICT, a positive code that ZDecompressCheck lets pass, so the
        // readers have to turn it into the data error -3 themselves.
        EXPECT_EQ(e.ErrorCode(), -3);
    }
    EXPECT_THROW(ZDecompressStr(packed), EZDecompressionError);
    // `ds` has already moved the source, so it is rewound for the next reader to see the stream
    // from its header.
    source.SetPosition(0);
    fw::TMemoryStream sink;
    EXPECT_THROW(ZDecompressStream(&source, &sink), EZDecompressionError);
}

TEST(ZDecompressionStream, RawDeflateWithWindowBits) {
    const std::string data = MixedData(30000, 12);
    fw::TMemoryStream source;
    PutBytes(source, ZCompressStrWeb(data));
    // Raw deflate has no header from which the format could be recognised, so the reader must be
    // told with -15.
    TZDecompressionStream z(&source, -15);
    std::string out(data.size(), '\0');
    z.ReadBuffer(out.data(), static_cast<std::int64_t>(out.size()));
    EXPECT_EQ(out, data);
}

// ---------------------------------------------------------------------------------------------

TEST(ZStreamRoutines, CompressAndDecompressStreams) {
    for (const std::string& data : {std::string("a"), MixedData(100000, 21), RandomText(70000, 22)}) {
        fw::TMemoryStream in;
        PutBytes(in, data);
        fw::TMemoryStream packed;
        ZCompressStream(&in, &packed, TZCompressionLevel::zcLevel5);
        EXPECT_EQ(InflateWithZlib(StreamBytes(packed)), data);

        // Decompression stops at the end of the zlib stream and leaves the input just behind it.
        packed.SetPosition(packed.Size());
        packed.WriteBuffer("NEXT", 4);
        packed.SetPosition(0);
        fw::TMemoryStream out;
        ZDecompressStream(&packed, &out);
        EXPECT_EQ(StreamBytes(out), data);
        // Input read ahead in blocks has to be given back, so that only the 4 bytes of "NEXT"
        // remain.
        EXPECT_EQ(packed.Position(), packed.Size() - 4);

        fw::TMemoryStream web;
        // The first compression consumed `in`; after the rewind the second one packs the same
        // data.
        in.SetPosition(0);
        ZCompressStreamWeb(&in, &web);
        web.SetPosition(0);
        fw::TMemoryStream webOut;
        ZDecompressStream2(&web, &webOut, -15);
        EXPECT_EQ(StreamBytes(webOut), data);
    }
}

TEST(ZStreamRoutines, EmptyInputWritesNothing) {
    fw::TMemoryStream in;
    fw::TMemoryStream out;
    // The string functions behave differently: ZCompressStr turns an empty string into a real zlib
    // stream, and ZDecompressStr refuses an input of no bytes.
    ZCompressStream(&in, &out);
    EXPECT_EQ(out.Size(), 0);
    ZDecompressStream(&in, &out);
    EXPECT_EQ(out.Size(), 0);
}

TEST(ZStreamRoutines, TruncatedOrDamagedStreamRaises) {
    const std::string packed = ZCompressStr(MixedData(80000, 30));
    fw::TMemoryStream in;
    // Cutting 10 bytes removes the 4-byte checksum and the last 6 bytes of deflate data.
    PutBytes(in, packed.substr(0, packed.size() - 10));
    fw::TMemoryStream out;
    EXPECT_THROW(ZDecompressStream(&in, &out), EZDecompressionError);

    fw::TMemoryStream garbage;
    // The letter t is 0x74, whose low four bits are 4 and not the 8 a zlib header needs, so the
    // first byte already rules this input out.
    PutBytes(garbage, "this is not a zlib stream at all");
    fw::TMemoryStream out2;
    try {
        ZDecompressStream(&garbage, &out2);
        FAIL();
    } catch (const EZDecompressionError& e) {
        EXPECT_EQ(e.ErrorCode(), -3);
    }
}

}  // namespace
