#pragma once
// Helpers of the native drawing file tests: whole files laid out byte by byte from the file
// layouts (never through the writers under test), the split of a file into its sections
// with the chunks of the entity section unpacked, and reading and writing drawings in memory.

#include "db/core/base.h"
#include "db/core/env.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "tests/db/file_records_support.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string_view>
#include <utility>
#include <vector>

namespace nativetest {

// The little-endian 32-bit word at `at`.
inline uint32_t le32(const QByteArray& b, qsizetype at) {
    return plat::getLE32(reinterpret_cast<const BYTE*>(b.constData() + at));
}

using tvtest::Bytes;

// The library's process-wide start (angle tables, drawing colours), as the program makes it
// before any drawing is saved: the previews depend on it.
class LibraryStart : public testing::Environment {
public:
    void SetUp() override { kZilLoadEnv(u"", 0); }
};
inline testing::Environment* const kLibraryStart = testing::AddGlobalTestEnvironment(new LibraryStart);

// ---------------------------------------------------------------- byte layouts

// UTF-16 code units of a text.
inline Bytes& units(Bytes& b, const QString& t) {
    for (QChar c : t) b.u16(c.unicode());
    return b;
}

// A head text (Std16): from revision 20 a u16 unit count and the units; below it a u16 byte
// count and the Shift-JIS bytes.
inline QByteArray std16(const QString& t, int rev) {
    Bytes b;
    if (rev >= 20) {
        b.u16(uint32_t(t.size()));
        units(b, t);
    } else {
        const QByteArray s = plat::fromUnicode(t);
        b.u16(uint32_t(s.size())).raw(s);
    }
    return b;
}

// An empty long string of the save folders.
inline QByteArray emptyLong(int rev) {
    return rev >= 20 ? Bytes().u32(0) : Bytes().u16(0);
}

// A sub-section of the head: u16 id, u32 length, data.
inline QByteArray sub(int id, const QByteArray& data) {
    return Bytes().u16(uint32_t(id)).u32(uint32_t(data.size())).raw(data);
}

// A whole file: the directory (count, six slots, unused ones zero) and the sections in order.
inline QByteArray container(const std::vector<std::pair<int, QByteArray>>& sections) {
    Bytes dir;
    dir.u16(uint32_t(sections.size()));
    uint32_t at = 62;
    QByteArray body;
    for (const auto& [id, data] : sections) {
        dir.u16(uint32_t(id)).u32(at).u32(uint32_t(data.size()));
        at += uint32_t(data.size());
        body += data;
    }
    QByteArray out = dir;
    out.append(QByteArray(62 - out.size(), '\0'));
    return out + body;
}

// One chunk of the entity section: u32 raw length, u32 packed length, zlib data.
inline QByteArray chunk(const QByteArray& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(n), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(qsizetype(n));
    return Bytes().u32(uint32_t(raw.size())).u32(uint32_t(n)).raw(packed);
}

// The attribute record of an entity: 26 bytes from revision 14, 16 below (colours as codes).
struct Attr {
    int flag = 0;
    uint32_t id = 0;
    int colour1 = 1, colour2 = 0;
    int colourC = 0, ltype = 0, pen1 = 1, pen2 = 1, group = 0, layer = 1;
};
inline QByteArray attr(const Attr& a, int rev) {
    Bytes b;
    b.u16(uint32_t(a.flag)).u32(a.id);
    if (rev >= 14) b.u16(uint32_t(a.colour1)).u32(0).u16(uint32_t(a.colour2)).u32(0);
    else b.u8(a.colour1).u8(a.colour2);
    return b.u8(a.colourC).u8(a.ltype).u8(a.pen1).u8(a.pen2).u16(uint32_t(a.group)).u16(uint32_t(a.layer));
}

// Property items of an entity record: u16 count, then each name (17) and value (65) as fixed
// fields, UTF-16 from revision 20, Shift-JIS bytes below.
using Props = std::vector<std::pair<QString, QString>>;
inline QByteArray props(const Props& items, int rev) {
    Bytes b;
    b.u16(uint32_t(items.size()));
    for (const auto& [name, value] : items) {
        if (rev >= 20) {
            b.wfix(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())), 17);
            b.wfix(std::u16string_view(reinterpret_cast<const char16_t*>(value.utf16()), size_t(value.size())), 65);
        } else {
            b.afix(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())), 17);
            b.afix(std::u16string_view(reinterpret_cast<const char16_t*>(value.utf16()), size_t(value.size())), 65);
        }
    }
    return b;
}

// The common header of a record: symbol mark 0, attributes, content flags (the class value,
// bit 0 when properties follow), properties.
inline QByteArray head(const Attr& a, int cls, const Props& p, int rev) {
    Bytes b;
    b.u8(0).raw(attr(a, rev)).u8(cls | (p.empty() ? 0 : 1));
    if (!p.empty()) b.raw(props(p, rev));
    return b;
}

inline QByteArray lineRecord(const Attr& a, const Props& p, double x1, double y1, double x2, double y2, int rev) {
    return Bytes().frame(1, Bytes().raw(head(a, 0x04, p, rev)).pt(x1, y1).pt(x2, y2));
}
inline QByteArray pointRecord(const Attr& a, double x, double y, int shape, int rev) {
    return Bytes().frame(2, Bytes().raw(head(a, 0x14, {}, rev)).pt(x, y).u32(uint32_t(shape)));
}
inline QByteArray circleRecord(const Attr& a, double x, double y, double r, int rev) {
    return Bytes().frame(3, Bytes().raw(head(a, 0x0C, {}, rev)).pt(x, y).f64(r));
}
inline QByteArray arcRecord(const Attr& a, double cx, double cy, double sx, double sy, double ex, double ey, double r,
                            int dir, int rev) {
    return Bytes().frame(4, Bytes().raw(head(a, 0x1C, {}, rev)).pt(cx, cy).pt(sx, sy).pt(ex, ey).f64(r).u32(uint32_t(dir)));
}

// ---------------------------------------------------------------- reading files apart

// One section of a file.
struct Section {
    int id = 0;
    uint32_t offset = 0, length = 0;
    QByteArray data;
};

// The directory's sections with their bytes; false when the directory or a section does
// not fit the file.
inline bool sections(const QByteArray& file, std::vector<Section>& out) {
    out.clear();
    if (file.size() < 62) return false;
    const auto* p = reinterpret_cast<const BYTE*>(file.constData());
    const int count = plat::getLE16(p);
    if (count < 1 || count > 6) return false;
    for (int i = 0; i < count; ++i) {
        const BYTE* e = p + 2 + 10 * i;
        Section s{plat::getLE16(e), plat::getLE32(e + 2), plat::getLE32(e + 6), {}};
        if (uint64_t(s.offset) + s.length > uint64_t(file.size())) return false;
        s.data = file.mid(s.offset, s.length);
        out.push_back(s);
    }
    return true;
}

// The chunks of revision-20 entity data (after the carried word): each unpacked; false when
// a chunk is damaged.
inline bool unpackChunks(const QByteArray& data, std::vector<QByteArray>& out) {
    out.clear();
    qsizetype pos = 0;
    while (pos < data.size()) {
        if (data.size() - pos < 8) return false;
        const auto* p = reinterpret_cast<const BYTE*>(data.constData() + pos);
        const uint32_t raw = plat::getLE32(p), packed = plat::getLE32(p + 4);
        if (packed > uint64_t(data.size() - pos - 8)) return false;
        QByteArray r(qsizetype(raw), '\0');
        uLongf n = raw;
        if (uncompress(reinterpret_cast<Bytef*>(r.data()), &n, p + 8, packed) != Z_OK || n != raw) return false;
        out.push_back(r);
        pos += 8 + qsizetype(packed);
    }
    return true;
}

// The file with the preview's bytes and the packing taken out: the directory with the
// entity section's length set to 0, the revision and head sections as they are, the
// preview's length alone, and the entity section as the carried word followed by each chunk's
// raw length and unpacked bytes. Empty when the file does not split.
inline QByteArray normalized(const QByteArray& file) {
    std::vector<Section> secs;
    if (!sections(file, secs)) return {};
    Bytes out;
    out.u16(uint32_t(secs.size()));
    for (const Section& s : secs) out.u16(uint32_t(s.id)).u32(s.offset).u32(s.id == 3 ? 0 : s.length);
    for (const Section& s : secs) {
        if (s.id == 1) {
            out.u32(s.length);
        } else if (s.id == 3) {
            std::vector<QByteArray> chunks;
            if (s.data.size() < 4 || !unpackChunks(s.data.mid(4), chunks)) return {};
            out.raw(s.data.left(4));
            for (const QByteArray& c : chunks) out.u32(uint32_t(c.size())).raw(c);
        } else {
            out.raw(s.data);
        }
    }
    return out;
}

// ---------------------------------------------------------------- drawings in memory

// The whole file as the document's archive writes it.
inline QByteArray save(CZlBase& db) {
    plat::CMemFile f(1 << 20);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    return tvtest::bytesOf(f);
}

// The same through the file-object form.
inline QByteArray saveFile(CZlBase& db) {
    plat::CMemFile f(1 << 20);
    db.ckWrite(&f);
    return tvtest::bytesOf(f);
}

// Reads the bytes into the drawing through an archive; ckRead's result.
inline int open(CZlBase& db, const QByteArray& bytes, int readDefs = 1, int envMode = 3, int keepLayers = 1) {
    plat::CMemFile f(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    plat::CArchive ar(&f, plat::CArchive::load);
    return db.ckRead(ar, readDefs, envMode, keepLayers);
}

} // namespace nativetest
