// Fuzz target of the drawing database's record readers over files: byte 0 picks the reader,
// byte 1 the file revision, the rest is the file. A record that reads must write and read
// back to the same record; the values read are used the way drawing code uses them.
//
// Readers: point lists, entity attributes, colours (file and settings forms), text font
// records, font tables, the old font definition file, reads through an archive, entity
// records (primitives, texts, leaders, balloons, markers), dimension records, tolerancing
// records (datums, tolerance leaders and frames), parts-list records (current, oldest-layout
// body, undo form), block records, symbol, file-reference, paint and fill records,
// parametric entity records with their region tables and
// parameter points, framed entity sections with the placement and pattern readers, the
// unframed records of the undo scratch file, the string fields of each revision, and raster
// image and OLE object records.

#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/ppp_tbl.h"
#include "db/core/str_field.h"
#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/sub_grp.h"
#include "db/special/symb.h"
#include "db/draw/mcolor.h"
#include "db/geom/vt2d.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "db/special/param_ent.h"
#include "db/special/plist.h"
#include "db/special/ref_ent.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/font_table.h"
#include "db/text/ltext.h"
#include "db/text/str_attr.h"
#include "image/qn_image.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool sameAttr(const _CZlEntAttr& a, const _CZlEntAttr& b) {
    // The blanked flag is never stored.
    constexpr WORD stored = WORD(~_CZlEntAttr::BLANKED);
    return (a.m_wFlag & stored) == (b.m_wFlag & stored) && a.m_dwID == b.m_dwID && a.m_mcColor1 == b.m_mcColor1 &&
           a.m_mcColor2 == b.m_mcColor2 && a.m_byColorC == b.m_byColorC && a.m_byLType == b.m_byLType &&
           a.m_byPen1 == b.m_byPen1 && a.m_byPen2 == b.m_byPen2 && a.m_wGroup == b.m_wGroup &&
           a.m_wLayer == b.m_wLayer;
}

void useColour(const MCOLOR& c) {
    TVFUZZ_CHECK(c.m_wIndex <= MCOLOR::kMaxIndex);
    for (int mode = 0; mode <= 2; ++mode) {
        const SHORT i = c.Index(mode);
        TVFUZZ_CHECK(i >= -1 && i <= MCOLOR::kMaxIndex);
        (void)c.Rgb(mode);
    }
}

void points(plat::CMemFile& f) {
    CKVt2Ds pts;
    if (!pts.ckRead(&f)) return;
    TVFUZZ_CHECK(pts.ckGetCn() >= 0);
    plat::CMemFile out;
    pts.ckWrite(&out);
    out.SeekToBegin();
    CKVt2Ds again;
    TVFUZZ_CHECK(again.ckRead(&out) == 1 && again.ckGetCn() == pts.ckGetCn());
    TVFUZZ_CHECK(pts.ckGetCn() == 0 ||
                 std::memcmp(again.ckGetVts(), pts.ckGetVts(), sizeof(tagDVT2D) * size_t(pts.ckGetCn())) == 0);
    CKVt2Ds thin;
    pts.ckCopy(thin, 3);
}

void attributes(plat::CMemFile& f, int version) {
    _CZlEntAttr a;
    if (!a.coRead(&f, version)) return;
    useColour(a.m_mcColor1);
    useColour(a.m_mcColor2);
    (void)a.rgbColorC();
    plat::CMemFile out;
    a.coWrite(&out, version);
    TVFUZZ_CHECK(out.GetLength() == uint64_t(_CZlEntAttr::coSize(version)));
    out.SeekToBegin();
    _CZlEntAttr b;
    TVFUZZ_CHECK(b.coRead(&out, version) == 1);
    // The older form keeps only the sixteen-colour codes; the newer one keeps everything.
    if (version > 13) TVFUZZ_CHECK(sameAttr(a, b));
}

void colours(plat::CMemFile& f, int revision) {
    MCOLOR c;
    if (!ohReadColor(&f, c, revision)) return;
    useColour(c);
    plat::CMemFile out;
    ohWriteColor(&out, c, revision);
    out.SeekToBegin();
    MCOLOR d;
    TVFUZZ_CHECK(ohReadColor(&out, d, revision) == 1);
    if (revision >= 14) TVFUZZ_CHECK(c == d);
}

void packedColour(const uint8_t* p, size_t n) {
    if (n < 4) return;
    MCOLOR c;
    c.iniIn(plat::getLE32(p));
    useColour(c);
    // After one trip through the packed form the value is stable.
    MCOLOR d;
    d.iniIn(c.iniOut());
    useColour(d);
    MCOLOR e;
    e.iniIn(d.iniOut());
    TVFUZZ_CHECK(d == e);
}

void fontRecord(plat::CMemFile& f, int revision) {
    _CZlFont a;
    if (!a.ckReadZil(&f, revision)) return;
    TVFUZZ_CHECK(a.m_byPlace >= 1 && a.m_byPlace <= 9 && a.m_iFont >= 0);
    plat::CMemFile out;
    a.ckWriteZil(&out, revision);
    out.SeekToBegin();
    _CZlFont b;
    TVFUZZ_CHECK(b.ckReadZil(&out, revision) == 1);
    BYTE ia[_CZlFont::kImageSize], ib[_CZlFont::kImageSize];
    a.coToImage(ia);
    b.coToImage(ib);
    TVFUZZ_CHECK(std::memcmp(ia, ib, sizeof ia) == 0);
}

void fontTable(plat::CMemFile& f, int revision) {
    CZlFont t;
    t.ckInitTv();
    const int before = t.ckGetAllFontCn();
    const int ok = t.ckRead(&f, revision);
    TVFUZZ_CHECK(t.m_names.size() == qsizetype(t.m_kinds.size()));
    if (!ok) {
        TVFUZZ_CHECK(t.ckGetAllFontCn() == before);
        return;
    }
    plat::CMemFile out;
    t.ckWrite(&out, revision);
    out.SeekToBegin();
    uint32_t count = 0;
    BYTE b[4];
    TVFUZZ_CHECK(out.Read(b, 4) == 4);
    count = plat::getLE32(b);
    TVFUZZ_CHECK(count == uint32_t(t.ckGetAllFontCn()));
    out.SeekToBegin();
    CZlFont again;
    TVFUZZ_CHECK(again.ckRead(&out, revision) == 1 && again.ckGetAllFontCn() == t.ckGetAllFontCn());
    for (int i = -1; i <= t.ckGetAllFontCn(); ++i) {
        (void)t.ckGetFontName(i);
        (void)t.ckIsStrokeFont(i);
    }
}

void oldFontFile(const uint8_t* p, size_t n) {
    static unsigned counter = 0;
    const QString path = tvfuzz::writeInput(QStringLiteral("v4-%1.ini").arg(++counter), p, n);
    CZlBase::sm_V40FontFile = path;
    CZlFont t;
    (void)t.ckReadV4File();
    TVFUZZ_CHECK(t.m_names.size() == qsizetype(t.m_kinds.size()));
    CZlBase::sm_V40FontFile.clear();
    QFile::remove(path);
    (void)plat::iniSectionNames(path); // drops the cached file
}

// Reads through an archive against a plain cursor over the same bytes: typed values, byte
// runs, and records read from the file beneath after a flush, as the database's records do.
// Input: the archive's buffer size, the operation count, the operations (code, argument),
// then the file.
void archive(const uint8_t* p, size_t n) {
    if (n < 2) return;
    const int bufferSize = 64 + p[0];
    const size_t ops = std::min<size_t>(p[1], (n - 2) / 2);
    const uint8_t* op = p + 2;
    const uint8_t* bytes = op + 2 * ops;
    const size_t length = n - 2 - 2 * ops;
    plat::CMemFile file(bytes, UINT(length));
    plat::CArchive ar(&file, plat::CArchive::load, bufferSize);
    size_t pos = 0; // the reference cursor
    auto expect = [&](const void* got, size_t count) {
        TVFUZZ_CHECK(pos + count <= length && (count == 0 || std::memcmp(got, bytes + pos, count) == 0));
        pos += count;
    };
    for (size_t i = 0; i < ops; ++i) {
        const int code = op[2 * i] % 8;
        const UINT arg = op[2 * i + 1];
        static const UINT kSizes[] = {1, 2, 4, 8, 8};
        if (code < 5) {
            const UINT size = kSizes[code];
            BYTE got[8];
            bool thrown = false;
            try {
                if (code == 0) { uint8_t v; ar >> v; std::memcpy(got, &v, 1); }
                else if (code == 1) { uint16_t v; ar >> v; plat::putLE16(got, v); }
                else if (code == 2) { uint32_t v; ar >> v; plat::putLE32(got, v); }
                else if (code == 3) { uint64_t v; ar >> v; plat::putLE32(got, uint32_t(v)); plat::putLE32(got + 4, uint32_t(v >> 32)); }
                else { double v; ar >> v; plat::putLEDouble(got, v); }
            } catch (const plat::CArchiveException& e) {
                TVFUZZ_CHECK(e.m_cause == plat::CArchiveException::endOfFile);
                thrown = true;
            }
            if (thrown) {
                TVFUZZ_CHECK(pos + size > length);
                pos = length; // a short read takes what is left
            } else {
                expect(got, size);
            }
        } else if (code == 5) {
            std::vector<BYTE> buf(size_t(arg) * 3 + 1);
            const UINT got = ar.Read(buf.data(), UINT(buf.size()));
            TVFUZZ_CHECK(got == std::min<size_t>(buf.size(), length - pos));
            expect(buf.data(), got);
        } else if (code == 6) {
            // As the objects' archive reads do: flush, then read from the file.
            ar.Flush();
            CKVt2Ds pts;
            const int ok = pts.ckRead(&file);
            // The record: a count, then 16 bytes per point; a bad count stops after the count.
            const size_t left = length - pos;
            if (left < 4) {
                TVFUZZ_CHECK(ok == 0);
                pos = length;
                continue;
            }
            const int32_t count = int32_t(plat::getLE32(bytes + pos));
            pos += 4;
            const bool fits = count >= 0 && uint64_t(count) * 16 <= left - 4;
            TVFUZZ_CHECK(ok == (fits ? 1 : 0));
            if (fits) {
                TVFUZZ_CHECK(pts.ckGetCn() == count);
                for (int32_t k = 0; k < count; ++k) {
                    BYTE xy[16];
                    plat::putLEDouble(xy, pts.ckGetVti(k)->x);
                    plat::putLEDouble(xy + 8, pts.ckGetVti(k)->y);
                    expect(xy, 16);
                }
            }
        } else {
            ar.Flush();
            std::vector<BYTE> buf(arg);
            const UINT got = file.Read(buf.data(), arg);
            TVFUZZ_CHECK(got == std::min<size_t>(arg, length - pos));
            expect(buf.data(), got);
        }
    }
}

QByteArray memBytes(const plat::CMemFile& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

// Reads a record of the type; when it reads, writes it and reads it back trips times, each
// read taking the whole record, and the last two writes must give the same bytes. The entity
// first read, or null.
std::unique_ptr<CZlEnt, CKObjZilDel> recordTrips(int type, plat::CMemFile& f, int revision, int trips) {
    std::unique_ptr<CZlEnt, CKObjZilDel> e(CZlEnt::ckCreate(type, nullptr));
    TVFUZZ_CHECK(e);
    if (!e->ckReadZil(&f, revision)) return nullptr;
    std::unique_ptr<CZlEnt, CKObjZilDel> hold;
    CZlEnt* cur = e.get();
    QByteArray last;
    for (int k = 0; k <= trips; ++k) {
        plat::CMemFile out;
        cur->ckWriteZil(&out, revision);
        const QByteArray bytes = memBytes(out);
        if (k == trips) {
            TVFUZZ_CHECK(bytes == last);
            break;
        }
        last = bytes;
        out.SeekToBegin();
        hold.reset(CZlEnt::ckCreate(type, nullptr));
        TVFUZZ_CHECK(hold->ckReadZil(&out, revision) == 1 && out.GetPosition() == out.GetLength());
        cur = hold.get();
    }
    return e;
}

// One entity record of the kind the first byte picks (primitives, texts, leader lines and
// texts, balloons and markers): a record that reads writes the same record again, and the
// entity answers its queries.
void entityRecord(plat::CMemFile& f, int revision, int pick) {
    static const int kTypes[] = {1, 2, 3, 4, 5, 6, 7, 10, 21, 22, 23, 24, 56, 57};
    constexpr int kTypeCn = int(sizeof kTypes / sizeof kTypes[0]);
    const int type = kTypes[pick % kTypeCn];
    revision = 4 + revision % 17;
    std::unique_ptr<CZlEnt, CKObjZilDel> e;
    if (type != 22) {
        e = recordTrips(type, f, revision, 1);
        if (!e) return;
    } else {
        e.reset(CZlEnt::ckCreate(type, nullptr));
        TVFUZZ_CHECK(e);
        if (!e->ckReadZil(&f, revision)) return;
        plat::CMemFile out;
        e->ckWriteZil(&out, revision);
        out.SeekToBegin();
        std::unique_ptr<CZlEnt, CKObjZilDel> again(CZlEnt::ckCreate(type, nullptr));
        TVFUZZ_CHECK(again->ckReadZil(&out, revision) == 1 && out.GetPosition() == out.GetLength());
        // A shelf turned onto the text direction is turned again only by rounding: far from
        // the origin a short shelf's direction is known to a few digits.
        auto& a = static_cast<CZlLtext&>(*e);
        auto& b = static_cast<CZlLtext&>(*again);
        const double len = std::hypot(a.m_vtEnd.x - a.m_vtKnee.x, a.m_vtEnd.y - a.m_vtKnee.y);
        const double tol = 1e-9 * (len + std::fabs(a.m_vtKnee.x) + std::fabs(a.m_vtKnee.y)) + 1e-300;
        TVFUZZ_CHECK(std::fabs(b.m_vtEnd.x - a.m_vtEnd.x) <= tol && std::fabs(b.m_vtEnd.y - a.m_vtEnd.y) <= tol);
        b.m_vtEnd = a.m_vtEnd;
        plat::CMemFile out2;
        again->ckWriteZil(&out2, revision);
        TVFUZZ_CHECK(memBytes(out) == memBytes(out2));
    }
    if (CZlStrAttr* s = dynamic_cast<CZlStrAttr*>(e.get()))
        TVFUZZ_CHECK(s->m_font.m_byPlace >= 1 && s->m_font.m_byPlace <= 9 && s->m_font.m_iFont >= 0);
    CKDReg2D reg;
    e->ckCalReg2D(&reg, nullptr);
    tagDVT2D pts[4];
    (void)e->ckGetMiddleVts(pts);
}

// A block record with its member list, nested blocks included (revisions 11 to 20): a record
// that reads writes the same record from the second trip on; hostile counts, list lengths
// and nesting fail without a huge allocation or deep recursion.
void blockRecord(plat::CMemFile& f, int revision) {
    revision = 11 + revision % 10;
    std::unique_ptr<CZlEnt, CKObjZilDel> e = recordTrips(99, f, revision, 2);
    if (!e) return;
    auto* b = CZlBlock::s_ckAsBlock(e.get());
    TVFUZZ_CHECK(b && b->thisGrp());
    CKDReg2D reg;
    e->ckCalReg2D(&reg, nullptr);
    (void)b->coHasBlankEnt();
}

// One parts-list record the first byte picks: the current record of a revision from 4 on, the
// oldest layout's body or the undo form. A record that reads writes the same record again; the
// table answers its cell, geometry and drawing queries.
void plistRecord(plat::CMemFile& f, int revision, int pick) {
    revision = 4 + revision % 17;
    std::unique_ptr<CZlEnt, CKObjZilDel> e;
    const int form = pick % 3;
    if (form == 0) {
        e = recordTrips(46, f, revision, 2);
        if (!e) return;
    } else {
        e.reset(new CZlPlist());
        auto* t = static_cast<CZlPlist*>(e.get());
        auto write = [form](CZlPlist& p, plat::CMemFile& out) {
            if (form == 1)
                p._ckWriteOldBody(&out);
            else
                p._ckWriteUndo(&out);
        };
        auto read = [form](CZlPlist& p, plat::CMemFile& in) {
            return form == 1 ? p._ckReadOldBody(&in) : p._ckReadUndo(&in);
        };
        if (!read(*t, f)) return;
        QByteArray last;
        std::unique_ptr<CZlPlist, CKObjZilDel> hold;
        CZlPlist* cur = t;
        for (int k = 0; k <= 2; ++k) {
            plat::CMemFile out;
            write(*cur, out);
            const QByteArray bytes = memBytes(out);
            if (k == 2) {
                TVFUZZ_CHECK(bytes == last);
                break;
            }
            last = bytes;
            out.SeekToBegin();
            hold.reset(new CZlPlist());
            TVFUZZ_CHECK(read(*hold, out) == 1 && out.GetPosition() == out.GetLength());
            cur = hold.get();
        }
    }
    auto* t = static_cast<CZlPlist*>(e.get());
    TVFUZZ_CHECK(t->ckGetColCn() == t->m_wCols);
    static CZlBase db(1);
    CKDReg2D reg;
    t->ckCalReg2D(&reg, nullptr);
    QString cell;
    tagDVT2D box[4];
    for (int r = -1; r < std::min<int>(t->m_wRows, 6); ++r)
        for (int c = -1; c < std::min(t->ckGetColCn(), 6); ++c) {
            (void)t->ckGetCellText(c, r, cell);
            (void)t->ckGetCellBox(box, c, r, &db);
        }
    if (t->m_str.size() < 4096) (void)t->coGetCellTexts(&db, 1, 1);
    const QString v = QStringLiteral("v");
    const QString before = t->m_str;
    if (t->ckSetCellText(0, std::max(0, t->m_wRows - 1), &v)) {
        TVFUZZ_CHECK(t->ckGetCellText(0, std::max(0, t->m_wRows - 1), cell) == 1 && cell == v);
    } else {
        TVFUZZ_CHECK(t->m_str == before);
    }
}

// One dimension record of the class the first byte picks: older revisions read the value text
// without the special switch it is written with, so the record is stable from the second trip
// on; the dimension answers its queries.
void dimensionRecord(plat::CMemFile& f, int revision, int pick) {
    static const int kDimTypes[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 71};
    const int type = kDimTypes[pick % 10];
    revision = 4 + revision % 17;
    std::unique_ptr<CZlEnt, CKObjZilDel> e = recordTrips(type, f, revision, 2);
    if (!e) return;
    CZlBase db;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    auto* dim = static_cast<CZlDim*>(e.get());
    (void)dim->ckIsSameAutoValueStr(grp, dim->m_strAttr.m_str, nullptr, nullptr, nullptr, 0);
    (void)dim->ckGetDimScale();
    CKDReg2D reg;
    e->ckCalReg2D(&reg, grp);
}

// One parametric entity record (length, radius under both its codes, angle): it reads back to
// the same record, its copy writes the same record, and its label, regions, measure and the
// extent of its parameter points work on what was read.
void parameterRecord(plat::CMemFile& f, int revision, int pick) {
    static const int kParamTypes[] = {44, 45, 53, 70};
    const int type = kParamTypes[pick % 4];
    revision = 4 + revision % 17;
    std::unique_ptr<CZlEnt, CKObjZilDel> e = recordTrips(type, f, revision, 1);
    if (!e) return;
    auto* p = static_cast<CZlParamEnt*>(e.get());
    QString label;
    (void)p->ckGetParamStr(label);
    int n = 0;
    const tagDVT2D* pts = p->ckPts(&n);
    for (int i = 0; i < n; ++i) (void)p->ckIsVtInside(pts[i]);
    (void)p->ckVGet_MrDist();
    // As the group readers do: points that name nothing go, an empty table with them.
    zlppp::dropBadParamPnts(e.get());
    // A copy owns the same regions; a copy of it writes the same record (an empty property
    // record is not copied, so the first copy may differ from the record read).
    std::unique_ptr<CZlEnt, CKObjZilDel> copy(e->ckDupZlEnt(nullptr));
    TVFUZZ_CHECK(copy && static_cast<CZlParamEnt*>(copy.get())->m_regTbl.ckGetCn() == p->m_regTbl.ckGetCn());
    std::unique_ptr<CZlEnt, CKObjZilDel> again(copy->ckDupZlEnt(nullptr));
    TVFUZZ_CHECK(again);
    plat::CMemFile a, b;
    copy->ckWriteZil(&a, revision);
    again->ckWriteZil(&b, revision);
    TVFUZZ_CHECK(memBytes(a) == memBytes(b));
    if (e->m_pPppTbl) {
        CKDReg2D reg;
        TVFUZZ_CHECK(e->ckGetParamPntsReg2D(e->m_pPppTbl->ckGetCn(), e->m_pPppTbl->ckGetItemI(0), &reg) == 1);
    }
}

// A framed entity section: what reads writes again and reads back to the same entities.
void framedSection(plat::CMemFile& f, int revision, int form) {
    revision = 4 + revision % 17;
    CZlEntGrp grp;
    int left = -1;
    if (!grp.ckReadZilRecords(&f, revision, form % 3, left)) return;
    plat::CMemFile out;
    grp.ckWriteZil(&out);
    out.SeekToBegin();
    CZlEntGrp again;
    left = -1;
    TVFUZZ_CHECK(again.ckReadZilRecords(&out, 20, CZlEntGrp::ZIL_FILE, left) == 1);
    TVFUZZ_CHECK(again.ckGetEntCn() == grp.ckGetEntCn());
    plat::CMemFile out2;
    again.ckWriteZil(&out2);
    TVFUZZ_CHECK(memBytes(out) == memBytes(out2));
}

// The placement and pattern readers over the same bytes, the placement taken from the input.
void placement(const uint8_t* p, size_t n, int revision) {
    if (n < 4) return;
    revision = 4 + revision % 17;
    const double scale = 0.5 + p[0] / 64.0;
    const double angle = p[1] * 0.0245;
    const int switches = p[2];
    plat::CMemFile f(p + 3, UINT(n - 3));
    CZlBase db;
    (void)db.thisEntGrpRoot()->ckReadZilEx(&f, switches & 1, {1, 2}, scale, std::sin(angle), std::cos(angle), 3, -4,
                                           switches & 2, switches & 4, switches & 8, revision, switches & 16, 1.0,
                                           (switches >> 5) & 1);
    f.SeekToBegin();
    int count = -1;
    const int before = db.thisEntGrpRoot()->ckGetEntCn();
    if (db.thisEntGrpRoot()->ckReadPtnZil(&f, {0, 0}, scale, std::sin(angle), std::cos(angle), 0, 0, revision, &count))
        TVFUZZ_CHECK(count >= 0);
    TVFUZZ_CHECK(db.thisEntGrpRoot()->ckGetEntCn() == before);
}

// Unframed records as the undo scratch file holds them.
void scratchRecords(plat::CMemFile& f) {
    CZlEntGrp grp;
    while (CZlEnt* e = CZlEnt::s_ckLoadZil(&f, nullptr, &grp)) grp.ckInc(e, 1, 1, nullptr);
    plat::CMemFile out;
    if (grp.ckGetEntCn() > 0) TVFUZZ_CHECK(grp.ckWriteZilEnts(&out, 0, grp.ckGetEntCn() - 1, 1) == 1);
}

// A symbol undo record of the kind pick names, recorded on a small drawing, whose bytes the
// input replaces in the scratch file: undo and redo fail cleanly or leave every index valid.
void symbScratchRecord(const uint8_t* body, size_t n, int pick) {
    CZlBase db;
    auto file = std::make_unique<plat::CMemFile>();
    plat::CMemFile* raw = file.get();
    db.thisCmdTree()->_ckSetFileForTests(std::move(file));
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // 0, 1, 2 lines | 3 symbol in mode above | 4 member circle | 5 line
    for (int k = -1; k <= 1; ++k) g.ckInc(new CZlLine(_CZlEntAttr(), {-10.0, double(k)}, {10.0, double(k)}), 1, 0, nullptr);
    auto* sy = new CZlSymb();
    sy->m_bySymb = 3;
    const CKDReg2D box(-1.5, -1.5, 1.5, 1.5);
    CZlSubGrp rect(box);
    sy->m_border.theSubGrp().coAppendMv(rect);
    sy->m_border.m_reg = box;
    g.ckInc(sy, 1, 0, nullptr);
    auto* m = new CZlCirc({0.0, 0.0}, 0.5);
    m->m_bySymb = 1;
    g.ckInc(m, 1, 0, nullptr);
    g.ckInc(new CZlLine(_CZlEntAttr(), {8.0, -5.0}, {8.0, 5.0}), 1, 0, nullptr);
    for (int i : {3, 4}) g.ckGetEntAt(i)->_ckSelOn();
    g.ckReBuildGrpCnAr(1);
    CKIntAr pair;
    pair.kInc(0);
    pair.kInc(1);
    static const USHORT kCodes[] = {28, 29, 30, 31, 34, 35, 36, 38, 39, 40};
    const USHORT code = kCodes[pick % 10];
    int done = 0;
    switch (code) {
    case 28: done = g.ckCmdMoveSymb({0.0, 2.5}, nullptr, 0); break;
    case 29: {
        const tagDVT2D move{0.0, 2.5};
        done = g.ckCmdRotateSymb({0.0, 0.0}, 1.0, 0.0, nullptr, 0, &move);
        break;
    }
    case 30: done = g.ckCmdCopyMovSymb({0.0, 2.5}, 0); break;
    case 31: done = g.ckCmdCopyRotSymb({0.0, 0.0}, 1.0, 0.0, 0, nullptr); break;
    case 34: done = g.ckCmdDelSymb(pair, CKIntAr(), 0); break;
    case 35: done = g.ckCmdDynSymb(pair, 0); break;
    case 36: done = g.ckCmdChxModeSymb(1, 0); break;
    case 38: done = g.ckCmdPopInSymb(pair, 0, 1, 0); break;
    case 39: done = g.ckCmdPopOffSymb(pair, 1, 1, 0); break;
    default: done = g.ckCmdPackToEnd(&pair, 0); break;
    }
    TVFUZZ_CHECK(done == 1);
    CKCmdTree* tree = db.thisCmdTree();
    int at = -1;
    for (int i = 0; i < tree->ckGetCmdCn(); ++i)
        if (tree->ckGetKnot(i).ckGetType() == code) at = i;
    TVFUZZ_CHECK(at >= 0);
    const int64_t offset = tree->ckGetKnot(at).ckGetRecordOffset();
    raw->SetLength(uint64_t(offset));
    raw->Seek(offset, plat::CFile::begin);
    raw->Write(body, UINT(n));
    USHORT type = 0;
    if (db.ckOnEditUndo(type)) (void)db.ckOnEditRedo(type);
    for (int i = 0; i < g.ckGetEntCn(); ++i) TVFUZZ_CHECK(g.ckGetEntAt(i) != nullptr);
    for (int i = 0; i < g.ckGetSelCn(); ++i) TVFUZZ_CHECK(g.ckGetSelAt(i) >= 0 && g.ckGetSelAt(i) < g.ckGetEntCn());
}

// The string fields of a revision: buffers stay terminated, counts never overrun them.
void stringFields(plat::CMemFile& f, int revision, int pick) {
    revision = revision % 22 - 1;
    switch (pick % 6) {
    case 0: {
        QString s;
        (void)muReadStr(&f, s, revision, pick & 8);
        break;
    }
    case 1: {
        char16_t buf[21];
        (void)_muReadStrStd16(&f, buf, 20, revision);
        TVFUZZ_CHECK(std::char_traits<char16_t>::length(buf) <= 20);
        break;
    }
    case 2: {
        char16_t buf[65];
        (void)_muReadStrStd32(&f, buf, 64, revision);
        TVFUZZ_CHECK(std::char_traits<char16_t>::length(buf) <= 64);
        break;
    }
    case 3: {
        char16_t buf[18];
        (void)_muReadStrFix(&f, buf, 17, revision);
        TVFUZZ_CHECK(std::char_traits<char16_t>::length(buf) <= 17);
        break;
    }
    case 4: {
        QStringList ar;
        if (_ohReadStrAr(&f, ar)) {
            plat::CMemFile out;
            _ohWriteStrAr(&out, ar);
            out.SeekToBegin();
            QStringList again;
            TVFUZZ_CHECK(_ohReadStrAr(&out, again) == 1 && again == ar);
        }
        break;
    }
    default: {
        QStringList ar;
        (void)muReadStrArray(&f, ar);
    }
    }
}

// One tolerancing record (datum, tolerance leader or frame) of the kind the first byte picks:
// a record that reads writes the same record again; the entity answers its layout queries.
void gtRecord(plat::CMemFile& f, int revision, int pick) {
    static const int kGtTypes[] = {62, 61, 60};
    const int type = kGtTypes[pick % 3];
    revision = 4 + revision % 17;
    std::unique_ptr<CZlEnt, CKObjZilDel> e = recordTrips(type, f, revision, 1);
    if (!e) return;
    CZlBase db;
    CKDReg2D reg;
    e->ckCalReg2D(&reg, db.thisEntGrpRoot());
    MCOLOR cols[8];
    TVFUZZ_CHECK(e->coGetColors(nullptr) <= 8);
    (void)e->coGetColors(cols);
    if (auto* d = dynamic_cast<CZlDatum*>(e.get())) {
        tagDVT2D box[4];
        double pad = 0.0;
        const int code = d->coGetDatumBox(&db, box, &pad);
        TVFUZZ_CHECK(code == 0 || code == 2 || code == 4 || code == 6 || code == 8);
        tagDVT2D tri[4];
        if (d->m_pts.ckGetCn() >= 2)
            (void)_CTvDatumL::_coGetTermPolygon(d->m_byTermKind, d->m_pts.GetAt(0), d->m_pts.GetAt(1),
                                                d->m_dTermSize, tri);
    }
}

// One raster image or OLE object record (bit 4 of the selector byte picks the OLE object). An
// OLE record that reads writes the same bytes again; an image record writes a record that reads
// back to a picture of the same kind and size at the same place. Copies write what the entity
// writes, and the picks and extents answer.
void imageRecord(plat::CMemFile& f, int revision, int pick) {
    revision = 4 + revision % 17;
    CZlBase db;
    if (pick & 1) {
        std::unique_ptr<CZlEnt, CKObjZilDel> e = recordTrips(48, f, revision, 1);
        if (!e) return;
        std::unique_ptr<CZlEnt, CKObjZilDel> copy(static_cast<CZlEnt*>(e->ckDup(nullptr)));
        TVFUZZ_CHECK(copy);
        plat::CMemFile a, b;
        e->ckWriteZil(&a, revision);
        copy->ckWriteZil(&b, revision);
        TVFUZZ_CHECK(memBytes(a) == memBytes(b));
        const tagDVT2D pt{0, 0};
        const tagDVT2D seg[2] = {{-1, -1}, {1, 1}};
        (void)e->ckSelect(&pt, nullptr, nullptr);
        (void)e->ckSelectCross(seg);
        return;
    }
    CZlImgEnt e;
    if (!e.ckReadZil(&f, revision)) return;
    plat::CMemFile out;
    e.ckWriteZil(&out, revision);
    out.SeekToBegin();
    CZlImgEnt back;
    TVFUZZ_CHECK(back.ckReadZil(&out, revision) == 1 && out.GetPosition() == out.GetLength());
    TVFUZZ_CHECK(back.IsImageValid() == e.IsImageValid());
    if (e.IsImageValid()) {
        TVFUZZ_CHECK(back.thisImage()->GetType() == e.thisImage()->GetType());
        TVFUZZ_CHECK(back.thisImage()->GetWidthOrg() == e.thisImage()->GetWidthOrg());
        TVFUZZ_CHECK(back.thisImage()->GetHeightOrg() == e.thisImage()->GetHeightOrg());
    }
    CKDReg2D reg;
    e.ckCalReg2D(&reg, db.thisEntGrpRoot());
    tagDVT2D pts[4];
    TVFUZZ_CHECK(e.ckGetFeatureVts(nullptr) <= 4);
    (void)e.ckGetFeatureVts(pts);
    const tagDVT2D seg[2] = {reg.vmin, reg.vmax};
    (void)e.ckSelect(&reg.vmin, nullptr, nullptr);
    (void)e.ckSelectCross(seg);
    std::unique_ptr<CZlEnt, CKObjZilDel> copy(static_cast<CZlEnt*>(e.ckDup(nullptr)));
    TVFUZZ_CHECK(copy);
}


// A record of a kind bounded by an outline or placing other files (symbol, file references,
// paint, fill under its two type codes, the fill of older files), revisions 4 to 20; for
// references below 11 only those that name no drawing of this edition, whose copies need a
// save. A record that reads writes the same record from the second trip on.
void outlineRecord(plat::CMemFile& f, int revision, int pick) {
    static const int kOutlineTypes[] = {27, 28, 29, 26, 49, 25, 0};
    const int type = kOutlineTypes[pick % 7];
    revision = 4 + revision % 17;
    if (type == 0) {
        CZlFillOld old;
        if (!old.ckReadZil(&f, revision)) return;
        QByteArray last;
        for (int k = 0; k < 2; ++k) {
            plat::CMemFile out;
            old.ckWriteZil(&out, revision);
            const QByteArray bytes = memBytes(out);
            if (k == 1) TVFUZZ_CHECK(bytes == last);
            last = bytes;
            out.SeekToBegin();
            TVFUZZ_CHECK(old.ckReadZil(&out, revision) == 1 && out.GetPosition() == out.GetLength());
        }
        return;
    }
    if (type == 28 || type == 29) {
        CZlBase db;
        std::unique_ptr<CZlEnt, CKObjZilDel> e(CZlEnt::ckCreate(type, db.thisEntGrpRoot()));
        TVFUZZ_CHECK(e);
        if (!e->ckReadZil(&f, revision)) return;
        auto* ref = static_cast<CZlRefEnt*>(e.get());
        if (revision < 11 && CZlRefEnt::s_ckIsNativePath(ref->coGetStoredPath())) return;
        // Nothing is loaded from a path of the input: the record is only written and read.
        QByteArray last;
        for (int k = 0; k < 2; ++k) {
            plat::CMemFile out;
            e->ckWriteZil(&out, revision);
            const QByteArray bytes = memBytes(out);
            if (k == 1) TVFUZZ_CHECK(bytes.size() == last.size());
            last = bytes;
            out.SeekToBegin();
            std::unique_ptr<CZlEnt, CKObjZilDel> again(CZlEnt::ckCreate(type, db.thisEntGrpRoot()));
            TVFUZZ_CHECK(again->ckReadZil(&out, revision) == 1 && out.GetPosition() == out.GetLength());
        }
        return;
    }
    std::unique_ptr<CZlEnt, CKObjZilDel> e = recordTrips(type, f, revision, 2);
    if (!e) return;
    CKDReg2D reg;
    e->ckCalReg2D(&reg, nullptr);
    (void)e->ckGetFeatureVts(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int which = data[0] % 16;
    const int revision = data[1] % 32;
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    plat::CMemFile f(body, UINT(n));
    switch (which) {
    case 0: points(f); break;
    case 1: attributes(f, revision); break;
    case 2: colours(f, revision); break;
    case 3: packedColour(body, n); break;
    case 4: fontRecord(f, revision); break;
    case 5: fontTable(f, revision); break;
    case 6: oldFontFile(body, n); break;
    case 8: entityRecord(f, revision, data[0] / 16); break;
    case 9: framedSection(f, revision, data[0] / 16); break;
    case 10: placement(body, n, revision); break;
    case 11:
        // The high nibble of the selector byte: 0 entity records, 1-10 a symbol undo record.
        if (data[0] / 16 >= 1 && data[0] / 16 <= 10) symbScratchRecord(body, n, data[0] / 16 - 1);
        else scratchRecords(f);
        break;
    case 12: stringFields(f, revision, data[0] / 16); break;
    case 13:
        // The high nibble of the selector byte: 8-15 a block record, 4-7 a parametric entity,
        // 0-3 a parts list.
        if (data[0] & 0x80) blockRecord(f, revision);
        else if (data[0] & 0x40) parameterRecord(f, revision, (data[0] >> 4) & 3);
        else plistRecord(f, revision, data[0] / 16);
        break;
    case 14: gtRecord(f, revision, data[0] / 16); break;
    case 15: dimensionRecord(f, revision, data[0] / 16); break;
    case 7:
        // Selector 7 by its high nibble: 0 the archive reads, 1-7 the outline and reference
        // records, 8-15 a raster image or OLE object record.
        if (data[0] & 0x80) imageRecord(f, revision, data[0] >> 4);
        else if (data[0] >> 4) outlineRecord(f, revision, (data[0] >> 4) - 1);
        else archive(body, n);
        break;
    default: archive(body, n); break;
    }
    return 0;
}
