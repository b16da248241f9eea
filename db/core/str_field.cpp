#include "db/core/str_field.h"

#include "db/core/str_util.h"
#include "db/file/records/rec_io.h"
#include "db/text/text_string.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

using namespace zlrec;

namespace {

// Largest current string a reader accepts (UTF-16 units).
constexpr int64_t kMaxStrUnits = 0x4000000;
// Largest text a coded record keeps.
constexpr qsizetype kRecordMax = _CZlStr::kMaxLen;

const BYTE kBom[2] = {0xFF, 0xFE};

// Length of the text in buf, at most maximum characters (buf need not be terminated).
int boundedLen(const char16_t* buf, int maximum) {
    int n = 0;
    if (buf)
        while (n < maximum && buf[n])
            ++n;
    return n;
}

qsizetype wholeCharPrefix(const QByteArray& b, qsizetype limit, bool codePairs = false) {
    return qsizetype(sjisPrefix(b.constData(), b.size(), limit, codePairs));
}

// Shift-JIS form of the text, cut at whole characters to at most maxBytes.
QByteArray sjisCutStrField(QStringView text, qsizetype maxBytes) {
    QByteArray b = plat::fromUnicode(text);
    b.truncate(wholeCharPrefix(b, maxBytes));
    return b;
}

// n UTF-16 characters, little-endian.
void writeUnits(plat::CFile* f, const char16_t* p, qsizetype n) {
    if (n <= 0) return;
    std::vector<BYTE> b(size_t(n) * 2);
    for (qsizetype i = 0; i < n; ++i)
        plat::putLE16(&b[size_t(i) * 2], p[i]);
    f->Write(b.data(), UINT(b.size()));
}

// Reads up to n characters into dst (no more than the file holds); the number read.
qsizetype readUnits(plat::CFile* f, char16_t* dst, qsizetype n) {
    const qsizetype avail = qsizetype(std::min<uint64_t>(bytesLeft(f) / 2, uint64_t(n)));
    // The little-endian units land in place; only a big-endian host turns them round.
    const UINT got = avail > 0 ? f->Read(dst, UINT(avail) * 2) : 0;
    const qsizetype k = qsizetype(got / 2);
    if constexpr (std::endian::native == std::endian::big)
        for (qsizetype i = 0; i < k; ++i)
            dst[i] = plat::getLE16(reinterpret_cast<const BYTE*>(dst + i));
    return k;
}

// Copies a decoded text into buf of room + 1 characters, terminated.
void putText(const QString& s, char16_t* buf, int room) {
    const int n = std::min(int(s.size()), std::max(room, 0));
    std::memcpy(buf, s.utf16(), size_t(n) * sizeof(char16_t));
    buf[n] = 0;
}

// Reads count Shift-JIS bytes of which the first keep are returned (cut at whole
// characters); the rest are skipped. *all tells whether all count bytes were there.
QByteArray readSjis(plat::CFile* f, uint64_t count, uint64_t keep, bool* all) {
    const uint64_t left = bytesLeft(f);
    const uint64_t take = std::min(count, left);
    keep = std::min(keep, take);
    QByteArray b(qsizetype(keep), Qt::Uninitialized);
    const UINT got = keep > 0 ? f->Read(b.data(), UINT(keep)) : 0;
    b.truncate(got);
    if (got == keep && take > keep) f->Seek(int64_t(take - keep), plat::CFile::current);
    *all = got == keep && take == count;
    if (keep < count) b.truncate(wholeCharPrefix(b, qsizetype(keep)));
    return b;
}

// Field kinds of the counted readers.
enum class Std { k16, k16Prop, k32 };

int readStd(plat::CFile* f, char16_t* buf, int maximum, int version, Std kind) {
    if (!buf) return 0;
    maximum = std::max(maximum, 0);
    buf[0] = 0;
    int64_t count;
    if (kind == Std::k32) {
        int32_t v;
        if (!readI32(f, v)) return 0;
        count = v;
    } else {
        uint16_t v;
        if (!readU16(f, v)) return 0;
        count = v;
    }
    if (version >= 20) {
        if (count > maximum) return 0;
        if (count < 1) return 1;
        const qsizetype k = readUnits(f, buf, qsizetype(count));
        buf[k] = 0;
        return k == count ? 1 : 0;
    }
    if (kind == Std::k16Prop && count > maximum) return 0;
    if (count < 1) return 1;
    bool all = false;
    const QByteArray b = readSjis(f, uint64_t(count), uint64_t(maximum), &all);
    putText(plat::toUnicode(b), buf, maximum);
    return all ? 1 : 0;
}

void writeStd(plat::CFile* f, const char16_t* buf, int maximum, int version, bool wide32) {
    int n = boundedLen(buf, std::max(maximum, 0));
    if (version >= 20) {
        if (!wide32 && n > 0xFFFF) n = 0xFFFF - (QChar::isHighSurrogate(buf[0xFFFE]) ? 1 : 0);
        if (wide32)
            writeU32(f, uint32_t(n));
        else
            writeU16(f, uint16_t(n));
        writeUnits(f, buf, n);
        return;
    }
    const QByteArray b =
        sjisCutStrField(QStringView(buf, n), wide32 ? qsizetype(INT32_MAX) : qsizetype(0xFFFF));
    if (wide32)
        writeU32(f, uint32_t(b.size()));
    else
        writeU16(f, uint16_t(b.size()));
    if (!b.isEmpty()) f->Write(b.constData(), UINT(b.size()));
}

void writeUtf16(plat::CFile* f, QStringView text) {
    writeUnits(f, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// The text's UTF-16 units, little-endian.
QByteArray utf16Bytes(QStringView text) {
    QByteArray b(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        plat::putLE16(reinterpret_cast<BYTE*>(b.data()) + i * 2, text[i].unicode());
    return b;
}

// The mark FF FE and the text in UTF-16.
QByteArray markedUtf16(QStringView text) {
    return QByteArray(reinterpret_cast<const char*>(kBom), 2) + utf16Bytes(text);
}

// The bytes as the whole new file, in place only once all of it is written (the old file
// stays whole on any failure, and a path that is no regular file is refused); 1 or 0.
int saveWhole(const QString& path, const QByteArray& bytes) {
    return plat::writeFileAtomic(path, bytes) ? 1 : 0;
}

// Lines of a string-list text: LF ends a line, a CR before it is dropped, empty lines skipped.
void splitLines(QStringView text, QStringList& ar) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) text = text.first(nul);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QChar(u'\n'), start);
        if (end < 0) end = text.size();
        QStringView line = text.sliced(start, end - start);
        if (line.endsWith(QChar(u'\r'))) line.chop(1);
        if (!line.isEmpty()) ar.append(line.toString());
        start = end + 1;
    }
}

QString utf16FromBytes(const char* p, qsizetype bytes) {
    QString s(bytes / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(plat::getLE16(reinterpret_cast<const BYTE*>(p) + 2 * i));
    return s;
}

bool startsWithBom(const QByteArray& b) {
    return b.size() >= 2 && BYTE(b[0]) == kBom[0] && BYTE(b[1]) == kBom[1];
}

} // namespace

// ---------------------------------------------------------------- current string form

void _ohWriteStr(plat::CFile* file, const QString& str) {
    writeU32(file, uint32_t(int32_t(str.size())));
    writeUtf16(file, str);
}

int _ohReadStr(plat::CFile* file, QString& str) {
    str.clear();
    int32_t n;
    if (!readI32(file, n)) return 0;
    if (n < 1) return 1;
    if (n > kMaxStrUnits) return 0;
    const qsizetype room = qsizetype(std::min<uint64_t>(bytesLeft(file) / 2, uint64_t(n)));
    str.resize(room);
    const qsizetype k = readUnits(file, reinterpret_cast<char16_t*>(str.data()), room);
    str.truncate(k);
    return k == n ? 1 : 0;
}

void _ohWriteStrAr(plat::CFile* file, const QStringList& ar) {
    writeU32(file, uint32_t(ar.size()));
    for (const QString& s : ar)
        _ohWriteStr(file, s);
}

int _ohReadStrAr(plat::CFile* file, QStringList& ar) {
    uint32_t n;
    if (!readU32(file, n)) return 0;
    ar.clear();
    // Every element takes at least its 4-byte count.
    if (n > bytesLeft(file) / 4) return 0;
    ar.resize(qsizetype(n));
    for (uint32_t i = 0; i < n; ++i)
        if (!_ohReadStr(file, ar[qsizetype(i)])) return 0;
    return 1;
}

// ---------------------------------------------------------------- text field

void muWriteStr(plat::CFile* file, const QString& str, int version, int flag) {
    if (version >= 20) {
        _ohWriteStr(file, str);
        return;
    }
    QByteArray code;
    muStrU2Tv(str, code, flag);
    code.truncate(wholeCharPrefix(code, kRecordMax, true));
    _CZlStr rec;
    rec.ckSetStr(code);
    if (version >= 4)
        rec._ckWriteZil(file, version);
    else if (version >= 1)
        rec._ckWrite(file);
    else
        rec._ckWriteOldV(file);
}

int muReadStr(plat::CFile* file, QString& str, int version, int flag) {
    if (version >= 20) return _ohReadStr(file, str);
    _CZlStr rec;
    const int r = version <= 0 ? rec._ckReadOldV(file, 1) : rec._ckRead(file, 1);
    if (r && !rec.ckIsEmpty())
        muStrTv2U(rec.ckGetStr(), str, flag);
    else
        str.clear();
    return r;
}

// ---------------------------------------------------------------- counted fields

void _muWriteStrStd16(plat::CFile* file, const char16_t* buf, int maximum, int version) {
    writeStd(file, buf, maximum, version, false);
}

void _muWriteStrStd32(plat::CFile* file, const char16_t* buf, int maximum, int version) {
    writeStd(file, buf, maximum, version, true);
}

int _muReadStrStd16(plat::CFile* file, char16_t* buf, int maximum, int version) {
    return readStd(file, buf, maximum, version, Std::k16);
}

int _muReadStrStd16Prop(plat::CFile* file, char16_t* buf, int maximum, int version) {
    return readStd(file, buf, maximum, version, Std::k16Prop);
}

int _muReadStrStd32(plat::CFile* file, char16_t* buf, int maximum, int version) {
    return readStd(file, buf, maximum, version, Std::k32);
}

// ---------------------------------------------------------------- fixed fields

void _muWriteStrFix(plat::CFile* file, const char16_t* buf, int L, int version) {
    if (L <= 0) return;
    const int n = boundedLen(buf, L);
    if (version >= 20) {
        // The text, then zeros: nothing of the caller's buffer after the terminator.
        std::vector<char16_t> field(size_t(L), 0);
        if (n > 0) std::memcpy(field.data(), buf, size_t(n) * sizeof(char16_t));
        writeUnits(file, field.data(), L);
        return;
    }
    QByteArray b = sjisCutStrField(QStringView(buf, n), L);
    b.append(qsizetype(L) - b.size(), '\0');
    file->Write(b.constData(), UINT(L));
}

int _muReadStrFix(plat::CFile* file, char16_t* buf, int L, int version) {
    if (L <= 0) return 1;
    if (!buf) return 0;
    if (version >= 20) {
        const qsizetype k = readUnits(file, buf, L);
        buf[k] = 0;
        return k == L ? 1 : 0;
    }
    bool all = false;
    QByteArray b = readSjis(file, uint64_t(L), uint64_t(L), &all);
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0) b.truncate(nul);
    putText(plat::toUnicode(b), buf, L);
    return all ? 1 : 0;
}

// ---------------------------------------------------------------- text files

int muLoadTxtFile(const QString& path, QString& out) {
    QByteArray bytes;
    if (plat::readRegularFile(path, kMuTxtFileMax, &bytes) != plat::ReadStatus::Ok) return 0;
    if (bytes.isEmpty() || (bytes.size() == 2 && startsWithBom(bytes))) {
        out.clear();
        return 1;
    }
    if (bytes.size() > 3 && startsWithBom(bytes))
        out = utf16FromBytes(bytes.constData() + 2, bytes.size() - 2);
    else
        out = plat::toUnicode(bytes);
    return 1;
}

int muSaveTxtFile(const QString& path, const QString& text, int oem) {
    if (text.isEmpty()) return 0;
    return saveWhole(path, oem ? plat::fromUnicode(text) : markedUtf16(text));
}

int muSaveTxtFileEx(const QString& path, const QString& text, int append) {
    if (text.isEmpty()) return 0;
    if (!append) return muSaveTxtFile(path, text, 0);
    // The old contents and the text are written as one new file, so a failed write leaves
    // the old file whole.
    QByteArray bytes;
    const plat::ReadStatus st = plat::readRegularFile(path, kMuTxtFileMax, &bytes);
    if (st != plat::ReadStatus::Ok && st != plat::ReadStatus::Missing) return 0;
    if (bytes.size() < 2)
        bytes += markedUtf16(text);
    else if (startsWithBom(bytes))
        bytes += utf16Bytes(text);
    else
        bytes += plat::fromUnicode(text);
    return saveWhole(path, bytes);
}

int _muCreateUnicodeFile(const QString& path) {
    return saveWhole(path, QByteArray(reinterpret_cast<const char*>(kBom), 2));
}

void _muWriteStrAsTextLn(plat::CFile* file, const QString& str) {
    writeUtf16(file, str);
    writeUtf16(file, u"\r\n");
}

void muWriteStrArray(plat::CFile* file, const QStringList& ar) {
    for (const QString& s : ar)
        _muWriteStrAsTextLn(file, s);
}

int muReadStrArray(plat::CFile* file, QStringList& ar) {
    const uint64_t total = file->GetLength();
    if (total == 0 || total > uint64_t(kMuStrArrayFileMax)) return 0;
    const uint64_t left = bytesLeft(file);
    QByteArray b(qsizetype(left), Qt::Uninitialized);
    b.truncate(left > 0 ? file->Read(b.data(), UINT(left)) : 0);
    splitLines(utf16FromBytes(b.constData(), b.size()), ar);
    return int(ar.size());
}

int muSaveStrArray(const QString& path, const QStringList& ar) {
    QByteArray bytes(reinterpret_cast<const char*>(kBom), 2);
    for (const QString& line : ar) {
        bytes += utf16Bytes(line);
        bytes += utf16Bytes(u"\r\n");
    }
    return saveWhole(path, bytes);
}

int muLoadStrArray(const QString& path, QStringList& ar) {
    ar.clear();
    QByteArray bytes;
    // A file over the limit is a failure: an empty list reported as success would be saved
    // back over the file.
    if (plat::readRegularFile(path, kMuStrArrayFileMax, &bytes) != plat::ReadStatus::Ok) return 0;
    if (bytes.isEmpty()) return 1;
    if (!startsWithBom(bytes)) return 0;
    splitLines(utf16FromBytes(bytes.constData() + 2, bytes.size() - 2), ar);
    return 1;
}
