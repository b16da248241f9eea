// Placing a native drawing, symbol or pattern file into the open drawing: the head parts a
// placement needs, the entities placed into the root group or into a reference's member
// group, and the plain curves of a pattern. The entity records of every framed revision go
// through the group's placement readers; revision-20 chunks are unpacked one at a time into a
// stream the readers see as one file, which they read to its end.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/file_hooks.h"
#include "db/core/head_io.h"
#include "db/file/native/container.h"
#include "db/file/native/oldv.h"
#include "db/file/records/rec_io.h"
#include "db/special/block.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/font_table.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "res/zil_res.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

constexpr int kFramedRevisionAppend = 4;
constexpr double kTwoPiAppend = 6.283185307179586476925286766559;

// The entity data of a section as the placement readers read it: the records of revisions 4
// to 19 as they stand, bounded by the section; revision-20 chunks unpacked one after another
// into one stream. A record never straddles two chunks, so seeks stay within the chunk being
// read (or land on its end); anything else is damage and raises.
class EntityStream : public plat::CFile {
public:
    EntityStream(plat::CFile* file, uint64_t end, bool chunks)
        : m_file(file), m_end(std::min(end, file->GetLength())), m_chunks(chunks) {
        const uint64_t start = file->GetPosition();
        if (!chunks) {
            m_base = start;
            m_total = m_end > start ? m_end - start : 0;
            return;
        }
        // The total of the raw lengths, from the chunk heads alone; a head out of range ends
        // the stream there and marks it damaged.
        uint64_t at = start;
        while (at < m_end) {
            BYTE head[8];
            file->Seek(int64_t(at), begin);
            if (m_end - at < 8 || file->Read(head, 8) != 8) {
                m_damaged = true;
                break;
            }
            const uint32_t raw = plat::getLE32(head), packed = plat::getLE32(head + 4);
            if (raw == 0 || packed == 0 || raw > zlnative::kChunkRawMax || packed > m_end - at - 8) {
                m_damaged = true;
                break;
            }
            m_total += raw;
            at += 8 + uint64_t(packed);
        }
        m_dataEnd = at;
        file->Seek(int64_t(start), begin);
    }

    bool damaged() const { return m_damaged; }

    UINT Read(void* buffer, UINT count) override {
        if (!m_chunks) {
            const uint64_t pos = m_file->GetPosition();
            const uint64_t left = m_base + m_total > pos ? m_base + m_total - pos : 0;
            return m_file->Read(buffer, UINT(std::min<uint64_t>(count, left)));
        }
        if (m_pos == m_chunkAt + m_raw.size() && !nextChunk()) return 0;
        const uint64_t left = m_chunkAt + m_raw.size() - m_pos;
        const UINT n = UINT(std::min<uint64_t>(count, left));
        std::memcpy(buffer, m_raw.data() + (m_pos - m_chunkAt), n);
        m_pos += n;
        return n;
    }
    void Write(const void*, UINT) override { throw plat::CFileException(plat::CFileException::accessDenied); }
    uint64_t Seek(int64_t offset, UINT from) override {
        int64_t base = 0;
        if (from == current)
            base = int64_t(GetPosition());
        else if (from == end)
            base = int64_t(m_total);
        const int64_t to = base + offset;
        if (to < 0 || uint64_t(to) > m_total) throw plat::CFileException(plat::CFileException::badSeek);
        if (!m_chunks) return m_file->Seek(int64_t(m_base) + to, begin) - m_base;
        if (uint64_t(to) < m_chunkAt || uint64_t(to) > m_chunkAt + m_raw.size())
            throw plat::CFileException(plat::CFileException::badSeek);
        m_pos = uint64_t(to);
        return m_pos;
    }
    uint64_t GetPosition() const override { return m_chunks ? m_pos : m_file->GetPosition() - m_base; }
    uint64_t GetLength() const override { return m_total; }
    void SetLength(uint64_t) override { throw plat::CFileException(plat::CFileException::accessDenied); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

private:
    bool nextChunk() {
        m_chunkAt += m_raw.size();
        m_raw.clear();
        if (m_file->GetPosition() >= m_dataEnd) return false;
        if (zlnative::ckReadChunk(m_file, m_dataEnd, m_raw, true) != zlnative::ChunkRead::Ok) {
            m_damaged = true;
            m_raw.clear();
            return false;
        }
        return true;
    }

    plat::CFile* m_file;
    uint64_t m_end;
    bool m_chunks;
    bool m_damaged = false;
    uint64_t m_base = 0;    // raw records: the section's data start in the file
    uint64_t m_total = 0;   // bytes of the stream
    uint64_t m_dataEnd = 0; // chunks: the end of the last whole chunk head
    uint64_t m_chunkAt = 0; // stream position of the chunk held
    uint64_t m_pos = 0;
    std::vector<BYTE> m_raw;
};

// What a placement reads of a file's head.
struct AppendHead {
    CZlHead head;         // directory and revision
    double pscale = 1.0;  // paper scale (sub-section 4)
    double textOff = 0.0; // dimension text offset (sub-section 9)
    DWORD envFlags = 0;
    CZlFont font; // font table (sub-section 100), when hasFont
    bool hasFont = false;
};

// Directory and revision: false when either cannot be read.
bool readDirAndRevision(plat::CFile* file, CZlHead& head) {
    file->SeekToBegin();
    return head.m_tag.ckRead(file) && head.ckRead_Revision(file) && head.m_iRevFile > 0;
}

// Paper scale, environment flags and dimension text offset; defaults where absent or short.
void readScaleAndOffset(plat::CFile* file, AppendHead& h) {
    plat::CMemFile sec;
    const int penBytes = h.head.m_iRevFile >= 14 ? 48 : 8;
    if (h.head.ckLoadSec(file, zlhead::SEC_ENV, sec) > 0) {
        CZlHeadIn in(&sec);
        const DWORD flags = in.u32();
        in.skip(uint64_t(penBytes));
        const double scale = in.f64();
        if (in.ok()) {
            h.envFlags = flags;
            if (std::isfinite(scale) && scale > 0) h.pscale = scale;
        }
    }
    plat::CMemFile sec9;
    if (h.head.ckLoadSec(file, 9, sec9) > 0) {
        CZlHeadIn in(&sec9);
        in.u32();
        const double off = in.f64();
        if (in.ok() && std::isfinite(off)) h.textOff = off;
    }
}

// The font table of sub-section 100 (from revision 4, when its bit 0 is set); the old font
// table below revision 4.
void readFontTable(plat::CFile* file, AppendHead& h) {
    if (h.head.m_iRevFile < kFramedRevisionAppend) {
        h.font.ckReadV4File();
        h.hasFont = true;
        return;
    }
    plat::CMemFile sec;
    if (h.head.ckLoadSec(file, 100, sec) <= 0) return;
    uint32_t flags = 0;
    if (!zlrec::readU32(&sec, flags) || !(flags & 1)) return;
    h.font.m_names.clear();
    h.font.m_kinds.clear();
    h.hasFont = h.font.ckRead(&sec, h.head.m_iRevFile) != 0;
}

// Dimension texts of entities first.. (the members of their blocks too: the readers turn
// placed symbols into blocks) move from one text offset to another, their text boxes and
// extents with them.
void shiftDimTexts(CZlEntGrp& grp, int first, double from, double to) {
    if (from == to) return;
    for (int i = first; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (CZlBlock* blk = CZlBlock::s_ckAsBlock(e); blk && blk->thisGrp()) {
            shiftDimTexts(*blk->thisGrp(), 0, from, to);
            blk->coInvalidate();
            blk->ckCalReg2D(nullptr, &grp);
        } else if (e && e->ckIsDimEnt()) {
            static_cast<CZlDim*>(e)->ckOnEnvTextOffsetChx(from, to);
            e->ckCalReg2D(nullptr, &grp);
        }
    }
}

// Font indexes of entities first.. (and of their blocks' members) from the file's table to
// the drawing's.
void remapFonts(CZlBase& db, CZlEntGrp& grp, int first, const AppendHead& h) {
    if (!h.hasFont) return;
    for (int i = first; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (CZlBlock* blk = CZlBlock::s_ckAsBlock(e); blk && blk->thisGrp()) remapFonts(db, *blk->thisGrp(), 0, h);
        else if (e)
            for (int which = 0; which < 2; ++which)
                if (_CZlFont* rec = e->ckVGet_CZlFont(which))
                    CZlFont::s_ckGetDesZlFontType(db.theZlFont(), h.font, rec->m_iFont);
    }
}

// Reads the entity section with the placement reader of the file's revision: 1, 0 when the
// file has no entity section, -1 when it cannot be read.
template <class ReadRecords> int readEntitySection(plat::CFile* file, const CZlHead& head, ReadRecords read) {
    ZlFileTag item;
    if (!head.m_tag.ckGetTagItem(CZlTag::TAG_ENTITY, &item)) return 0;
    if (!head.m_tag.ckSeekTag(file, CZlTag::TAG_ENTITY) || item.m_dwLength < 4) return -1;
    uint32_t carried = 0;
    if (!zlrec::readU32(file, carried)) return -1;
    const uint64_t end = uint64_t(item.m_dwOffset) + item.m_dwLength;
    EntityStream stream(file, end, head.m_iRevFile >= CZlHead::kCurRevision);
    const int ok = read(&stream);
    return ok && !stream.damaged() && end <= file->GetLength() ? 1 : -1;
}

// The angle of (sin, cos) brought into 0 to 2 pi.
double normalizedAngle(double sin, double cos) {
    double a = std::atan2(sin, cos);
    if (a < 0) a += kTwoPiAppend;
    if (a >= kTwoPiAppend) a -= kTwoPiAppend;
    return a;
}

// The drawing's paper scale and dimension text offset while a file is read in its own, put
// back when the read ends, also when it raises.
class FileScaleScope {
public:
    explicit FileScaleScope(CZlEnv& env) : m_env(env), m_offset(env.m_dDimTxtOff) {
        env.ckGetPScale(&m_scale, m_text);
    }
    ~FileScaleScope() { restore(); }
    FileScaleScope(const FileScaleScope&) = delete;
    FileScaleScope& operator=(const FileScaleScope&) = delete;

    // The file's text offset, and its paper scale with useScale.
    void useFile(const AppendHead& h, bool useScale) {
        if (useScale && h.pscale != m_scale) {
            m_env.ckSetPScaleEx(h.pscale);
            m_switched = true;
        }
        m_env.m_dDimTxtOff = h.textOff;
    }
    // Puts the drawing's back; true when its paper scale had been switched.
    bool restore() {
        if (m_restored) return false;
        m_restored = true;
        m_env.m_dDimTxtOff = m_offset;
        if (m_switched) m_env.ckSetPScale(-1, m_scale, m_text);
        return m_switched;
    }
    double offset() const { return m_offset; }

private:
    CZlEnv& m_env;
    double m_scale = 1.0;
    char m_text[sizeof CZlEnv::m_szPScale] = {};
    double m_offset;
    bool m_switched = false;
    bool m_restored = false;
};

// The unit length the file's environment flags give.
double fileUnitLength(const AppendHead& h) {
    CZlEnv env;
    env.m_dwFlag = h.envFlags;
    return env.kGetUnitLenth();
}

// After a placement: the entities from first on go to the layer (setLayer), get selected
// (select), and give their extents. The number of them.
int finishAdded(CZlEntGrp& grp, int first, int setLayer, WORD layer, int select, CKDReg2D* extents) {
    const int n = grp.ckGetEntCn() - first;
    if (n <= 0) return 0;
    std::vector<int> list;
    list.reserve(size_t(n));
    for (int i = first; i < grp.ckGetEntCn(); ++i) {
        list.push_back(i);
        if (setLayer) grp.ckGetEntAt(i)->m_wLayer = layer;
    }
    if (select) grp._ckSelOn(n, list.data(), 1);
    if (extents) grp.ckGetReg2D(first, grp.ckGetEntCn() - 1, extents);
    return n;
}

// Opens a regular file for reading; false when it is none or cannot be opened.
bool openForAppend(plat::CFile& file, const QString& path) {
    return QFileInfo(path).isFile() && file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone);
}

// Raised and failed reads of the open-file forms give fail.
template <class Body> int guarded(int fail, Body body) {
    try {
        return body();
    } catch (const plat::CFileException&) {
        return fail;
    } catch (const plat::CArchiveException&) {
        return fail;
    }
}

// Opens the file a name form reads: a native file, or (oldV) an old-version file of one of
// the three kinds.
bool openNamed(plat::CFile& file, const QString& name, bool oldV) {
    return (!oldV || zlnative::ckOldVKind(name) != zlnative::OldVKind::None) && openForAppend(file, name);
}

// The name forms: the name resolved (0 when it resolves to nothing) and opened (unopened when
// it cannot be), then read.
template <class Read> int readNamed(const QString& path, bool oldV, int unopened, Read read) {
    const QString name = kResolveReadName(path);
    if (name.isEmpty()) return 0;
    plat::CFile file;
    if (!openNamed(file, name, oldV)) return unopened;
    return read(&file);
}

// The name form of a head read: 0 also shows message 1003, unless the name resolves to
// nothing or the file cannot be opened.
template <class Read> int readHeadNamed(const QString& path, bool oldV, Read read) {
    return readNamed(path, oldV, 0, [&](plat::CFile* file) {
        const int r = read(file);
        if (r == 0) _ZilMessageBox(1003, MB_OK | MB_ICONEXCLAMATION);
        return r;
    });
}

// The name form of an append: -2 for a file that cannot be opened; read gets the rotation
// brought into 0 to 2 pi; the entities added belong to no drawing group.
template <class Read>
int appendNamed(CZlEntGrp& root, const QString& path, bool oldV, double sin, double cos, Read read) {
    return readNamed(path, oldV, -2, [&](plat::CFile* file) {
        const double angle = normalizedAngle(sin, cos);
        const int first = root.ckGetEntCn();
        const int r = read(file, std::sin(angle), std::cos(angle));
        for (int i = first; i < root.ckGetEntCn(); ++i)
            root.ckGetEntAt(i)->m_wGroup = 0;
        return r;
    });
}

// The end of an append into the root group, whatever the read gave (r: 1 read, 0 no entity
// section, -1 failed): the drawing's paper scale and text offset back (the added dimensions
// follow), font indexes mapped, the added entities put on the layer, selected and measured.
// Their number, 0 or -1 by r.
int endAppend(CZlBase& db, CZlEntGrp& root, FileScaleScope& scales, const AppendHead& h, int first, int r,
              int setLayer, WORD layer, int select, CKDReg2D* extents) {
    if (scales.restore()) root.ckUpdateAllEnts(nullptr);
    shiftDimTexts(root, first, h.textOff, scales.offset());
    remapFonts(db, root, first, h);
    const int added = finishAdded(root, first, setLayer, layer, select, extents);
    return r < 0 ? -1 : (r == 0 ? 0 : added);
}

// The end of a load into a reference's group: as endAppend; the group's entity count.
int endAppendRef(CZlBase& db, CZlEntGrp& target, FileScaleScope& scales, const AppendHead& h, int r,
                 CKDReg2D* extent) {
    if (scales.restore()) {
        db.thisEntGrpRoot()->ckUpdateAllEnts(nullptr);
        target.ckUpdateAllEnts(nullptr);
    }
    shiftDimTexts(target, 0, h.textOff, scales.offset());
    remapFonts(db, target, 0, h);
    if (extent) target.ckGetReg2D(extent);
    return r < 0 ? -1 : (r == 0 ? 0 : target.ckGetEntCn());
}

// The angle brought into 0 to 2 pi.
double wrappedAngle(double angle) {
    return std::fmod(std::fmod(angle, kTwoPiAppend) + kTwoPiAppend, kTwoPiAppend);
}

} // namespace

// ---------------------------------------------------------------- head parts

int CZlBase::ckAppendPre(plat::CFile* file, tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents,
                         int readProps, double* pscale) {
    if (!file) return 0;
    return guarded(0, [&] {
        CZlHead head;
        file->SeekToBegin();
        if (!head.m_tag.ckRead(file)) return 0;
        if (!head.ckRead_Revision(file) || head.m_iRevFile <= 0) return -1;
        if (!head.m_ref.ckRead(file, &head)) return 0;
        if (!head.ckRead_Param(file)) return 0;
        if (readProps && props && !props->ckReadH(file, head.m_iRevFile, &head)) return -1;
        if (basePt) *basePt = head.m_ref.m_vtBase;
        if (extents) *extents = CKDReg2D(head.m_ref.m_reg);
        if (paramCn) *paramCn = head.m_iParamCn;
        if (pscale) {
            AppendHead h;
            h.head.m_tag = head.m_tag;
            h.head.m_iRevFile = head.m_iRevFile;
            readScaleAndOffset(file, h);
            *pscale = h.pscale;
        }
        return 1;
    });
}

int CZlBase::ckAppendPre(const QString& path, tagDVT2D* basePt, int* paramCn, CZlProp* props,
                         CKDReg2D* extents, int readProps, double* pscale) {
    return readHeadNamed(path, false, [&](plat::CFile* file) {
        return ckAppendPre(file, basePt, paramCn, props, extents, readProps, pscale);
    });
}

// ---------------------------------------------------------------- placing into the drawing

int CZlBase::ckAppend(plat::CFile* file, const tagDVT2D& pt, double scale, double sin, double cos, double dx,
                      double dy, int mirror1, int mirror2, int symbol, int setLayer, WORD layer, int select,
                      CKDReg2D* extents, int relative, int dimScale) {
    if (!file) return -1;
    CZlEntGrp& root = *thisEntGrpRoot();
    auto h = std::make_unique<AppendHead>();
    FileScaleScope scales(m_env);
    const int first = root.ckGetEntCn();
    const int r = guarded(-1, [&] {
        if (!readDirAndRevision(file, h->head)) return -1;
        tagDVT2D base = pt;
        double mx = dx, my = dy;
        if (relative) {
            // Scaled and turned about the file's base point, then moved onto pt.
            if (!h->head.m_ref.ckRead(file, &h->head)) return -1;
            base = h->head.m_ref.m_vtBase;
            mx = pt.x - base.x;
            my = pt.y - base.y;
        }
        readScaleAndOffset(file, *h);
        if (!h->head.ckRead_Param(file)) return -1;
        readFontTable(file, *h);
        scales.useFile(*h, !symbol);
        const double unitLen = fileUnitLength(*h);
        const int rev = h->head.m_iRevFile;
        return readEntitySection(file, h->head, [&](plat::CFile* records) {
            const int opened = root._ckReadBracketBegin();
            const int ok =
                rev < kFramedRevisionAppend
                    ? root.ckReadEx(records, symbol, base, scale, sin, cos, mx, my, mirror1, mirror2, 0, setLayer,
                                    unitLen, dimScale)
                    : root.ckReadZilEx(records, symbol, base, scale, sin, cos, mx, my, mirror1, mirror2, 0, rev,
                                       setLayer, unitLen, dimScale);
            root._ckReadBracketEnd(opened);
            return ok;
        });
    });
    return endAppend(*this, root, scales, *h, first, r, setLayer, layer, select, extents);
}

int CZlBase::ckAppend(const QString& path, const tagDVT2D& pt, double scale, double sin, double cos,
                      double dx, double dy, int mirror1, int mirror2, int symbol, int setLayer, WORD layer,
                      int select, CKDReg2D* extents, int relative, int dimScale) {
    return appendNamed(*thisEntGrpRoot(), path, false, sin, cos, [&](plat::CFile* file, double s, double c) {
        return ckAppend(file, pt, scale, s, c, dx, dy, mirror1, mirror2, symbol, setLayer, layer, select, extents,
                        relative, dimScale);
    });
}

// ---------------------------------------------------------------- references

int CZlBase::ckAppendRef(plat::CFile* file, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins,
                         double scale, double angle, CKDReg2D* extent) {
    if (!file || !target || !ins) return -1;
    auto h = std::make_unique<AppendHead>();
    FileScaleScope scales(m_env);
    const int r = guarded(-1, [&] {
        if (!readDirAndRevision(file, h->head)) return -1;
        if (!h->head.m_ref.ckRead(file, &h->head)) return -1;
        readScaleAndOffset(file, *h);
        if (!h->head.ckRead_Param(file)) return -1;
        readFontTable(file, *h);
        scales.useFile(*h, true);
        const tagDVT2D base = h->head.m_ref.m_vtBase;
        const double a = wrappedAngle(angle);
        const double unitLen = fileUnitLength(*h);
        const int rev = h->head.m_iRevFile;
        return readEntitySection(file, h->head, [&](plat::CFile* records) {
            const int opened = target->_ckReadBracketBegin();
            const double mx = ins->x - base.x, my = ins->y - base.y;
            const int ok =
                rev < kFramedRevisionAppend
                    ? target->ckReadEx(records, asSymbol, base, scale, std::sin(a), std::cos(a), mx, my, 0, 0, 1, 0,
                                       unitLen, 1)
                    : target->ckReadZilEx(records, asSymbol, base, scale, std::sin(a), std::cos(a), mx, my, 0, 0, 1,
                                          rev, 0, unitLen, 1);
            target->_ckReadBracketEnd(opened);
            return ok;
        });
    });
    return endAppendRef(*this, *target, scales, *h, r, extent);
}

namespace {

// A DXF candidate converted into a private scratch drawing, removed when it goes; empty
// path when no converter is installed or the conversion failed.
class ConvertedCandidate {
public:
    explicit ConvertedCandidate(const QString& source) {
        const KConvertToPiwProc convert = kGetConvertToPiw();
        const QString dir = plat::privateTempDir();
        if (!convert || dir.isEmpty()) return;
        m_file = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/refcnv_XXXXXX.piw"));
        if (!m_file->open()) return;
        m_file->close();
        if (convert(source, m_file->fileName())) m_path = m_file->fileName();
    }
    const QString& path() const { return m_path; }

private:
    std::unique_ptr<QTemporaryFile> m_file; // removes the scratch file
    QString m_path;
};

// The candidates of a reference's search (from stage *stage on) tried in turn until one opens
// (native files: in conversion mode a DXF candidate through the installed converter); read
// reads it. -2 when none could be opened.
template <class Read>
int readRefCandidates(CZlEntGrp& target, const QString& path, UINT flags, int* stage, QString* usedPath, bool oldV,
                      Read read) {
    int at = stage ? *stage : 0;
    QString found;
    while (target.coGetRPicPath(path, flags, found, at)) {
        std::unique_ptr<ConvertedCandidate> converted;
        QString name;
        if (!oldV && CZlBase::sm_bConvertMode && QFileInfo(found).suffix().toUpper() == u"DXF") {
            converted = std::make_unique<ConvertedCandidate>(found);
            name = converted->path();
        } else {
            name = kResolveReadName(found);
        }
        plat::CFile file;
        // A candidate that cannot be opened (or converted) gives way to the next.
        if (name.isEmpty() || !openNamed(file, name, oldV)) continue;
        if (stage) *stage = at;
        if (usedPath) *usedPath = found;
        return read(&file);
    }
    if (stage) *stage = at;
    return -2;
}

} // namespace

int CZlBase::ckAppendRef(const QString& path, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins,
                         double scale, double angle, CKDReg2D* extent, UINT flags, int* stage,
                         QString* usedPath) {
    if (!target || !ins) return -1;
    return readRefCandidates(*target, path, flags, stage, usedPath, false, [&](plat::CFile* file) {
        return ckAppendRef(file, asSymbol, target, ins, scale, angle, extent);
    });
}

// ---------------------------------------------------------------- patterns

int CZlBase::ckAppendPtn(plat::CFile* file, tagDVT2D* basePt, double scale, double angle, double dx,
                         double dy, int setLayer, WORD layer, int select, CKDReg2D* extents, int* count) {
    if (!file) return -1;
    CZlEntGrp& root = *thisEntGrpRoot();
    const int first = root.ckGetEntCn();
    const int r = guarded(-1, [&] {
        CZlHead head;
        if (!readDirAndRevision(file, head)) return -1;
        if (!head.m_ref.ckRead(file, &head)) return -1;
        if (basePt) *basePt = head.m_ref.m_vtBase;
        if (!head.ckRead_Param(file)) return -1;
        const tagDVT2D base = head.m_ref.m_vtBase;
        return readEntitySection(file, head, [&](plat::CFile* records) {
            if (head.m_iRevFile < kFramedRevisionAppend)
                return root.ckReadPtn(records, base, scale, std::sin(angle), std::cos(angle), dx, dy, count);
            return root.ckReadPtnZil(records, base, scale, std::sin(angle), std::cos(angle), dx, dy,
                                     head.m_iRevFile, count);
        });
    });
    if (r < 0) return -1;
    if (count) return 0;
    return r == 0 ? 0 : finishAdded(root, first, setLayer, layer, select, extents);
}

int CZlBase::ckAppendPtn(const QString& path, tagDVT2D* basePt, double scale, double angle, double dx,
                         double dy, int setLayer, WORD layer, int select, CKDReg2D* extents, int* count) {
    return readNamed(path, false, -2, [&](plat::CFile* file) {
        return ckAppendPtn(file, basePt, scale, angle, dx, dy, setLayer, layer, select, extents, count);
    });
}

// ---------------------------------------------------------------- old-version files

namespace {

// The head of an old-version file to be placed, read from the file's start in the layout of
// the file's kind (symbol files have no environment and defaults, whatever the caller reads
// them as); a ".pr3" file's parameter table into params. False when it cannot be read.
bool readOldVAppendHead(plat::CFile* file, AppendHead& h, zlnative::ZlParamOldV* params) {
    const zlnative::OldVKind kind = zlnative::ckOldVKind(file->GetFilePath());
    const bool param = kind == zlnative::OldVKind::Param;
    if (!zlnative::ckReadOldVHead(h.head, file, kind == zlnative::OldVKind::Symbol, param ? params : nullptr, 0,
                                  1, 0))
        return false;
    double scale = 1.0;
    h.head.m_env.ckGetPScale(&scale, nullptr);
    if (std::isfinite(scale) && scale > 0) h.pscale = scale;
    if (std::isfinite(h.head.m_env.m_dDimTxtOff)) h.textOff = h.head.m_env.m_dDimTxtOff;
    h.envFlags = h.head.m_env.m_dwFlag;
    return true;
}

// The parameter table's points placed as the entities are: mirrored about base, then moved,
// scaled and turned.
void placeOldVParams(zlnative::ZlParamOldV& params, const tagDVT2D& base, double scale, double sin, double cos,
                     double dx, double dy, int mirror1, int mirror2) {
    const auto place = [&](tagDVT2D& p) {
        if (mirror1) p.y = 2 * base.y - p.y;
        if (mirror2) p.x = 2 * base.x - p.x;
        const double x = p.x - base.x, y = p.y - base.y;
        p = {base.x + scale * (x * cos - y * sin) + dx, base.y + scale * (x * sin + y * cos) + dy};
    };
    for (zlnative::ZlParamOldVItem& it : params.items) {
        for (tagDVT2D& p : it.p) place(p);
        for (tagDVT2D& r : it.r) place(r);
    }
}

} // namespace

int CZlBase::ckAppendPreOldV(plat::CFile* file, tagDVT2D* basePt, int* paramCn, CZlProp* props,
                             CKDReg2D* extents, int readProps, double* pscale) {
    if (!file) return 0;
    return guarded(0, [&] {
        auto h = std::make_unique<AppendHead>();
        zlnative::ZlParamOldV params;
        if (!readOldVAppendHead(file, *h, &params)) return 0;
        if (basePt) *basePt = h->head.m_ref.m_vtBase;
        if (extents) *extents = CKDReg2D(h->head.m_ref.m_reg);
        if (paramCn) *paramCn = int(params.items.size());
        if (readProps && props) *props = h->head.m_prop;
        if (pscale) *pscale = h->pscale;
        return 1;
    });
}

int CZlBase::ckAppendPreOldV(const QString& path, tagDVT2D* basePt, int* paramCn, CZlProp* props,
                             CKDReg2D* extents, int readProps, double* pscale) {
    return readHeadNamed(path, true, [&](plat::CFile* file) {
        return ckAppendPreOldV(file, basePt, paramCn, props, extents, readProps, pscale);
    });
}

int CZlBase::ckAppendOldV(plat::CFile* file, const tagDVT2D& pt, double scale, double sin, double cos, double dx,
                          double dy, int mirror1, int mirror2, int symbol, int setLayer, WORD layer, int select,
                          CKDReg2D* extents, int relative, int dimScale) {
    if (!file) return -1;
    CZlEntGrp& root = *thisEntGrpRoot();
    auto h = std::make_unique<AppendHead>();
    FileScaleScope scales(m_env);
    const int first = root.ckGetEntCn();
    const int r = guarded(-1, [&] {
        zlnative::ZlParamOldV params;
        if (!readOldVAppendHead(file, *h, &params)) return -1;
        tagDVT2D base = pt;
        double mx = dx, my = dy;
        if (relative) {
            base = h->head.m_ref.m_vtBase;
            mx = pt.x - base.x;
            my = pt.y - base.y;
        }
        scales.useFile(*h, !symbol);
        const int opened = root._ckReadBracketBegin();
        const int ok = root.ckReadExOldV(file, symbol, base, scale, sin, cos, mx, my, mirror1, mirror2, 0,
                                         setLayer, dimScale);
        if (ok && !params.items.empty()) {
            placeOldVParams(params, base, scale, sin, cos, mx, my, mirror1, mirror2);
            CZlEntGrp::s_ckPutParamDataOldV(&root, params);
        }
        root._ckReadBracketEnd(opened);
        return ok ? 1 : -1;
    });
    return endAppend(*this, root, scales, *h, first, r, setLayer, layer, select, extents);
}

int CZlBase::ckAppendOldV(const QString& path, const tagDVT2D& pt, double scale, double sin, double cos,
                          double dx, double dy, int mirror1, int mirror2, int symbol, int setLayer, WORD layer,
                          int select, CKDReg2D* extents, int relative, int dimScale) {
    return appendNamed(*thisEntGrpRoot(), path, true, sin, cos, [&](plat::CFile* file, double s, double c) {
        return ckAppendOldV(file, pt, scale, s, c, dx, dy, mirror1, mirror2, symbol, setLayer, layer, select,
                            extents, relative, dimScale);
    });
}

int CZlBase::ckAppendRefOldV(plat::CFile* file, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins,
                             double scale, double angle, CKDReg2D* extent) {
    if (!file || !target || !ins) return -1;
    auto h = std::make_unique<AppendHead>();
    FileScaleScope scales(m_env);
    const int r = guarded(-1, [&] {
        if (!readOldVAppendHead(file, *h, nullptr)) return -1;
        scales.useFile(*h, true);
        const tagDVT2D base = h->head.m_ref.m_vtBase;
        const double a = wrappedAngle(angle);
        const int opened = target->_ckReadBracketBegin();
        const int ok = target->ckReadExOldV(file, asSymbol, base, scale, std::sin(a), std::cos(a), ins->x - base.x,
                                            ins->y - base.y, 0, 0, 1, 0, 1);
        target->_ckReadBracketEnd(opened);
        return ok ? 1 : -1;
    });
    return endAppendRef(*this, *target, scales, *h, r, extent);
}

int CZlBase::ckAppendRefOldV(const QString& path, int asSymbol, CZlEntGrp* target, const tagDVT2D* ins,
                             double scale, double angle, CKDReg2D* extent, UINT flags, int* stage,
                             QString* usedPath) {
    if (!target || !ins) return -1;
    return readRefCandidates(*target, path, flags, stage, usedPath, true, [&](plat::CFile* file) {
        return ckAppendRefOldV(file, asSymbol, target, ins, scale, angle, extent);
    });
}

int CZlBase::ckAppendPtnOldV(plat::CFile* file, tagDVT2D* basePt, double scale, double angle, double dx,
                             double dy, int setLayer, WORD layer, int select, CKDReg2D* extents, int* count) {
    if (!file) return -1;
    CZlEntGrp& root = *thisEntGrpRoot();
    const int first = root.ckGetEntCn();
    const int r = guarded(-1, [&] {
        auto h = std::make_unique<AppendHead>();
        if (!readOldVAppendHead(file, *h, nullptr)) return -1;
        const tagDVT2D base = h->head.m_ref.m_vtBase;
        if (basePt) *basePt = base;
        return root.ckReadPtnOldV(file, base, scale, std::sin(angle), std::cos(angle), dx, dy, count) ? 1 : -1;
    });
    if (r < 0) return -1;
    if (count) return 0;
    return finishAdded(root, first, setLayer, layer, select, extents);
}

int CZlBase::ckAppendPtnOldV(const QString& path, tagDVT2D* basePt, double scale, double angle, double dx,
                             double dy, int setLayer, WORD layer, int select, CKDReg2D* extents, int* count) {
    return readNamed(path, true, -2, [&](plat::CFile* file) {
        return ckAppendPtnOldV(file, basePt, scale, angle, dx, dy, setLayer, layer, select, extents, count);
    });
}
