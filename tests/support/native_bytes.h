#pragma once
// Native drawings as bytes for the readers' tests: written by the database's writer, the
// entity section found from the tag directory, and the same file damaged where a record
// walk must end cleanly.

#include "db/core/base.h"
#include "platform/file.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <vector>

namespace tvtest {

// The file bytes of db written at the revision.
inline QByteArray nativeBytes(CZlBase& db, int revision) {
    db.m_iRevTarget = revision;
    plat::CMemFile f;
    db.ckWrite(&f);
    const uint64_t n = f.GetLength();
    QByteArray out(qsizetype(n), '\0');
    f.Seek(0, plat::CFile::begin);
    f.Read(out.data(), UINT(n));
    return out;
}

// Where the entity section of a native file starts (from its tag directory); 0 when none.
inline uint32_t entitySection(const QByteArray& b) {
    const int n = b.size() < 2 ? 0 : int(qFromLittleEndian<uint16_t>(b.constData()));
    for (int i = 0; i < n && 2 + 10 * i + 10 <= b.size(); ++i) {
        const char* e = b.constData() + 2 + 10 * i;
        if (qFromLittleEndian<uint16_t>(e) == 3) return qFromLittleEndian<uint32_t>(e + 2);
    }
    return 0;
}

struct DamagedFile {
    const char* what;
    QByteArray bytes;
};

// plain (records as they lie, revision below 20) and packed (chunked) copies of one drawing
// with their record lengths and chunk sizes broken or the data cut short; the packed file
// loses its last chunkCut bytes.
inline std::vector<DamagedFile> damagedWalks(const QByteArray& plain, const QByteArray& packed, int chunkCut) {
    const uint32_t p0 = entitySection(plain) + 4, c0 = entitySection(packed) + 4;
    auto patched = [](QByteArray b, uint32_t at, uint32_t v) {
        qToLittleEndian<uint32_t>(v, b.data() + at);
        return b;
    };
    return {
        {"zero record length", patched(plain, p0 + 1, 0)},
        {"negative record length", patched(plain, p0 + 1, 0xFFFFFFF0u)},
        {"huge record length", patched(plain, p0 + 1, 0x7FFFFFFFu)},
        {"huge raw chunk size", patched(packed, c0, 0xFFFFFFFFu)},
        {"huge packed chunk size", patched(packed, c0 + 4, 0x7FFFFFFFu)},
        {"cut chunk", packed.left(packed.size() - chunkCut)},
        {"cut records", plain.left(qsizetype(p0) + 12)},
    };
}

} // namespace tvtest
