#pragma once
// Byte builders for hand-made records of the native drawing file, and small helpers of the
// record tests.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "platform/codepage.h"
#include "platform/file.h"

#include <QByteArray>

#include <cstring>
#include <string_view>

namespace tvtest {

// Little-endian bytes written field by field, as the file layouts state them.
class Bytes {
public:
    Bytes& u8(int v) {
        m_b += char(v);
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(int(v & 0xFF)).u8(int((v >> 8) & 0xFF)); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return u32(uint32_t(u)).u32(uint32_t(u >> 32));
    }
    Bytes& pt(double x, double y) { return f64(x).f64(y); }
    Bytes& raw(const QByteArray& b) {
        m_b += b;
        return *this;
    }
    // A fixed UTF-16 field of n characters, zero-filled.
    Bytes& wfix(std::u16string_view s, int n) {
        for (int i = 0; i < n; ++i)
            u16(i < int(s.size()) ? s[size_t(i)] : 0);
        return *this;
    }
    // A fixed Shift-JIS field of n bytes, zero-filled.
    Bytes& afix(std::u16string_view s, int n) {
        QByteArray b = plat::fromUnicode(QStringView(s.data(), qsizetype(s.size())));
        b.resize(n, '\0');
        return raw(b);
    }
    // A framed record: type code, u32 length, record.
    Bytes& frame(int type, const QByteArray& record) {
        return u8(type).u32(uint32_t(record.size())).raw(record);
    }
    const QByteArray& bytes() const { return m_b; }
    operator QByteArray() const { return m_b; }

private:
    QByteArray m_b;
};

// The 26-byte attribute record of revisions 14 to 20.
inline QByteArray attr26(const _CZlEntAttr& a) {
    return Bytes()
        .u16(a.m_wFlag)
        .u32(a.m_dwID)
        .u16(a.m_mcColor1.m_wIndex)
        .u32(a.m_mcColor1.m_dwRgb)
        .u16(a.m_mcColor2.m_wIndex)
        .u32(a.m_mcColor2.m_dwRgb)
        .u8(a.m_byColorC)
        .u8(a.m_byLType)
        .u8(a.m_byPen1)
        .u8(a.m_byPen2)
        .u16(a.m_wGroup)
        .u16(a.m_wLayer);
}

inline QByteArray bytesOf(const plat::CMemFile& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

// A memory file over a copy of the bytes, positioned at 0.
struct MemIn {
    explicit MemIn(const QByteArray& b) : f(reinterpret_cast<const BYTE*>(b.constData()), UINT(b.size())) {}
    plat::CMemFile f;
};

// The record an entity writes for a revision.
inline QByteArray recordOf(CZlEnt& e, int revision) {
    plat::CMemFile f;
    e.ckWriteZil(&f, revision);
    return bytesOf(f);
}

// Each member's type and record for a revision, one after the other.
inline QByteArray typedRecordsOf(CZlEntGrp& grp, int revision) {
    QByteArray all;
    for (int i = 0; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        all += char(e->ckType());
        all += recordOf(*e, revision);
    }
    return all;
}

// The framed records of every member of the group for a revision, in the file-object form.
inline QByteArray framedRecordsOf(CZlEntGrp& grp, int revision) {
    plat::CMemFile out;
    for (int i = 0; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        grp.ckWriteZilRecord(&out, e, e->ckType(), revision, CZlEntGrp::ZIL_FILE);
    }
    return bytesOf(out);
}

} // namespace tvtest
