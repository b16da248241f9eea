/*
 * Exercises files in memory and on disk, and the archive that packs typed values into them. An
 * archive works on a file opened by the caller and buffers in between, so the file's own position
 * and the archive's can differ until a flush brings them together. A file written first has to be
 * rewound before it is loaded. Failures arrive as exceptions that carry a cause, except that Open
 * returns false and fills in the exception object it is given.
 */
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace plat;

namespace {
// A file that cannot be opened gives no bytes, which still fails the comparisons here because they
// expect contents.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray bytesOf(const std::vector<BYTE>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}
} // namespace

TEST(MemFile, GrowsByStepAndFillsGapsWithZeros) {
    CMemFile f(16);
    const QByteArray a(40, 'a');
    f.Write(a.constData(), UINT(a.size()));
    EXPECT_EQ(f.GetLength(), 40u);
    // Seeking past the end is allowed. The write at 50 makes the length 51, and the gap from 40 to
    // 49 reads as zeros.
    EXPECT_EQ(f.Seek(50, CFile::begin), 50u);
    f.Write("z", 1);
    EXPECT_EQ(f.GetLength(), 51u);
    f.SeekToBegin();
    char buf[64] = {};
    // Asking for 64 bytes gives the 51 that exist; a short read is not an error.
    EXPECT_EQ(f.Read(buf, sizeof buf), 51u);
    EXPECT_EQ(QByteArray(buf, 40), a);
    EXPECT_EQ(QByteArray(buf + 40, 10), QByteArray(10, '\0'));
    EXPECT_EQ(buf[50], 'z');
    EXPECT_EQ(f.Read(buf, 1), 0u); // at the end
    EXPECT_THROW(f.Seek(-1, CFile::begin), CFileException);
    // Taking the data out leaves the file empty.
    EXPECT_EQ(bytesOf(f.takeData()).size(), 51);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(MemFile, FixedBufferCannotGrow) {
    const BYTE init[4] = {1, 2, 3, 4};
    CMemFile f(init, 4); // grow step 0
    f.Seek(2, CFile::begin);
    // Two bytes at position 2 end exactly at the size of 4. The next byte would need the buffer to
    // grow, which a step of 0 forbids, and the failed write leaves length and contents as they
    // were.
    f.Write("\x09\x09", 2); // fits
    EXPECT_THROW(f.Write("x", 1), CMemoryException);
    EXPECT_EQ(f.GetLength(), 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.data()), 4), QByteArray("\x01\x02\x09\x09", 4));
    EXPECT_THROW(f.SetLength(5), CMemoryException);
}

TEST(Archive, EveryLittleEndianTypeRoundTripsByteExact) {
    CMemFile mem;
    {
        // One round of values takes 42 bytes, so the second round already runs over the end of the
        // 64-byte buffer. The inner block ends the archive, which writes out what is still
        // buffered before the bytes are examined.
        CArchive ar(&mem, CArchive::store, 64); // small buffer: values cross buffer ends
        for (int i = 0; i < 5; ++i) {
            ar << uint8_t(0xA1) << int8_t(-2) << uint16_t(0xB2C3) << int16_t(-3) << uint32_t(0xD4E5F607u)
               << int32_t(-4) << uint64_t(0x0102030405060708ull) << int64_t(-5) << float(1.5f)
               << double(-0.1);
        }
    }
    const QByteArray bytes(reinterpret_cast<const char*>(mem.data()), qsizetype(mem.GetLength()));
    // The low byte comes first: 0xB2C3 is stored as c3 b2, and the short -3 as fd ff.
    const QByteArray one =
        QByteArray::fromHex("a1fe c3b2 fdff 07f6e5d4 fcffffff 0807060504030201 fbffffffffffffff"
                            "0000c03f 9a9999999999b9bf");
    ASSERT_EQ(bytes.size(), one.size() * 5);
    EXPECT_EQ(bytes.left(one.size()), one);

    mem.SeekToBegin();
    CArchive in(&mem, CArchive::load, 64);
    for (int i = 0; i < 5; ++i) {
        uint8_t u8;
        int8_t i8;
        uint16_t u16;
        int16_t i16;
        uint32_t u32;
        int32_t i32;
        uint64_t u64;
        int64_t i64;
        float f;
        double d;
        in >> u8 >> i8 >> u16 >> i16 >> u32 >> i32 >> u64 >> i64 >> f >> d;
        EXPECT_EQ(u8, 0xA1);
        EXPECT_EQ(i8, -2);
        EXPECT_EQ(u16, 0xB2C3);
        EXPECT_EQ(i16, -3);
        EXPECT_EQ(u32, 0xD4E5F607u);
        EXPECT_EQ(i32, -4);
        EXPECT_EQ(u64, 0x0102030405060708ull);
        EXPECT_EQ(i64, -5);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -0.1);
    }
    // All 210 bytes have been read, so even one more byte must raise the end-of-file cause.
    uint8_t extra;
    try {
        in >> extra;
        FAIL() << "no exception at the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }

    BYTE raw[8];
    putLEDouble(raw, 1e300);
    EXPECT_EQ(getLEDouble(raw), 1e300);
    // The last of the eight bytes holds the sign and the top exponent bits, which confirms the
    // byte order.
    EXPECT_EQ(raw[7], 0x7E);
}

TEST(Archive, FlushLeavesTheFileAtTheLogicalPosition) {
    tvtest::ScopedTempHome home;
    const QString path = home.path() + "/flush.bin";
    {
        CFile f(path, CFile::modeCreate | CFile::modeReadWrite);
        CArchive ar(&f, CArchive::store);
        ar << uint32_t(0x11111111);
        // Without the flush the four bytes would still be in the archive's buffer, and "ABCD"
        // would land at the start of the file.
        ar.Flush();
        EXPECT_EQ(f.GetPosition(), 4u);
        f.Write("ABCD", 4); // the caller writes directly between archive writes
        ar << uint16_t(0x2222);
        ar.Close();
        // Four bytes from the archive, four written directly and two more from the archive.
        EXPECT_EQ(f.GetLength(), 10u);
    }
    EXPECT_EQ(readAll(path), QByteArray::fromHex("11111111 41424344 2222"));

    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load); // reads ahead the whole file
    uint32_t v;
    ar >> v;
    // When loading, a flush gives up what was read ahead and sets the file back to just behind the
    // last value taken, from 10 to 4.
    ar.Flush();
    EXPECT_EQ(f.GetPosition(), 4u);
    char direct[2];
    EXPECT_EQ(f.Read(direct, 2), 2u);
    EXPECT_EQ(QByteArray(direct, 2), "AB");
    // Skips the "CD" that was not read, so the archive goes on at the last two bytes.
    f.Seek(8, CFile::begin);
    uint16_t w;
    ar >> w; // continues where the file now stands
    EXPECT_EQ(w, 0x2222);
}

TEST(Archive, ShortReadsAndWrongDirection) {
    CMemFile mem;
    mem.Write("\x01\x02", 2);
    mem.SeekToBegin();
    CArchive in(&mem, CArchive::load);
    char buf[8];
    EXPECT_EQ(in.Read(buf, 8), 2u); // Read reports a short count
    EXPECT_THROW(in.Write("x", 1), CArchiveException);

    mem.SeekToBegin();
    CArchive in2(&mem, CArchive::load);
    uint32_t v = 0;
    try {
        // Four bytes are needed and two are there. Unlike Read, which returns a short count, the
        // operator throws.
        in2 >> v;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // Large reads bypass the buffer and still count right.
    CMemFile big;
    const QByteArray data(10000, 'q');
    big.Write(data.constData(), UINT(data.size()));
    big.SeekToBegin();
    CArchive in3(&big, CArchive::load, 256);
    std::vector<char> out(12000);
    EXPECT_EQ(in3.Read(out.data(), 10), 10u);
    // 10000 bytes less the 10 already taken, although 12000 were asked for.
    EXPECT_EQ(in3.Read(out.data(), 12000), 9990u);
}

TEST(File, OpenFailureReportsTheCause) {
    tvtest::ScopedTempHome home;
    const QString plain = home.path() + "/plain.txt";
    writeAll(plain, "x");
    struct Case {
        QString path;
        UINT flags;
        int cause;
    };
    // A file missing from an existing folder is fileNotFound. A missing folder, a plain file used
    // as a folder and an empty path are all badPath, and modeCreate does not create the missing
    // folders.
    const Case cases[] = {
        {home.path() + "/missing.bin", CFile::modeRead, CFileException::fileNotFound},
        {home.path() + "/no/such/dir/x.bin", CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
        {home.path(), CFile::modeRead, CFileException::accessDenied}, // a folder
        {plain + "/inside", CFile::modeRead, CFileException::badPath},
        {QString(), CFile::modeRead, CFileException::badPath},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path, c.flags, &e)) << c.path.toStdString();
        EXPECT_EQ(e.m_cause, c.cause) << c.path.toStdString();
        EXPECT_EQ(e.m_strFileName, c.path);
        EXPECT_FALSE(f.IsOpen());
    }
    // Root may write to a read-only file, so this check is for other users only.
    if (::geteuid() != 0) {
        QFile(plain).setPermissions(QFile::ReadOwner);
        CFileException e;
        CFile f;
        EXPECT_FALSE(f.Open(plain, CFile::modeWrite, &e));
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    // The constructor has no return value to report with, so it throws what Open would have filled
    // in.
    try {
        CFile f(home.path() + "/missing.bin", CFile::modeRead);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_NE(e.m_lOsError, 0);
    }
}

TEST(File, CreateTruncatesUnlessToldNot) {
    tvtest::ScopedTempHome home;
    const QString path = home.path() + "/t.bin";
    writeAll(path, "123456");
    {
        // modeNoTruncate keeps the six bytes. The "7" makes seven, and SetLength then cuts them to
        // the five found below.
        CFile f(path,
                CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::shareDenyWrite);
        EXPECT_EQ(f.GetLength(), 6u);
        f.SeekToEnd();
        f.Write("7", 1);
        f.SetLength(5);
    }
    EXPECT_EQ(readAll(path), "12345");
    {
        // Without modeNoTruncate the existing five bytes are gone as soon as the file is opened.
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(f.GetLength(), 0u);
        char c;
        EXPECT_THROW(f.Read(&c, 1), CFileException); // opened write-only
    }
    CFile closed;
    char c;
    // A file that was not opened throws the same exception type as one opened without read access.
    EXPECT_THROW(closed.Read(&c, 1), CFileException);
}
