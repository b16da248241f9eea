// The whole native drawing file: CZlBase's writer and reader of the container (directory,
// revision text, preview, head section, entity section of every revision) and the load of
// a whole file into a new database.

#include "db/file/native/container.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/dib_preview.h"
#include "db/file/native/block2ref.h"
#include "db/file/native/head_sect.h"
#include "db/file/records/older_write.h"
#include "db/file/records/rec_io.h"
#include "db/text/font_table.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using namespace zlrec;

namespace {

// Revisions of the entity section layouts.
constexpr int kFramedRevision = 4;   // framed records from here
constexpr int kPrnSheetRevision = 6; // up to here the print sheet switch follows the parameter display

// A view of the bytes of one section of a file: reads, seeks and the length stop at the
// section's end (or the file's, when the file is shorter).
class SectionFile : public plat::CFile {
public:
    SectionFile(plat::CFile* file, uint64_t end) : m_file(file), m_end(std::min(end, file->GetLength())) {}

    UINT Read(void* buffer, UINT count) override {
        const uint64_t pos = m_file->GetPosition();
        const uint64_t left = m_end > pos ? m_end - pos : 0;
        return m_file->Read(buffer, UINT(std::min<uint64_t>(count, left)));
    }
    void Write(const void*, UINT) override { throw plat::CFileException(plat::CFileException::accessDenied); }
    uint64_t Seek(int64_t offset, UINT from) override {
        int64_t base = 0;
        if (from == current) base = int64_t(m_file->GetPosition());
        else if (from == end) base = int64_t(m_end);
        const int64_t to = base + offset;
        if (to < 0) throw plat::CFileException(plat::CFileException::badSeek);
        return m_file->Seek(to, begin);
    }
    uint64_t GetPosition() const override { return m_file->GetPosition(); }
    uint64_t GetLength() const override { return m_end; }
    void SetLength(uint64_t) override { throw plat::CFileException(plat::CFileException::accessDenied); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

private:
    plat::CFile* m_file;
    uint64_t m_end;
};

// Adds a directory entry for a section written from start with len bytes (none when empty).
void addTag(CZlTag& tag, WORD id, uint64_t start, DWORD len) {
    if (len == 0) return;
    if (start + len > std::numeric_limits<DWORD>::max())
        throw plat::CFileException(plat::CFileException::genericException);
    tag.m_items.push_back(ZlFileTag{id, DWORD(start), len});
}

DWORD sectionLength(plat::CFile* file, uint64_t start) {
    const uint64_t len = file->GetPosition() - start;
    if (len > std::numeric_limits<DWORD>::max()) throw plat::CFileException(plat::CFileException::genericException);
    return DWORD(len);
}

// The end of a directory section, when the file holds it whole; 0 when it does not.
uint64_t wholeSectionEnd(plat::CFile* file, const ZlFileTag& item) {
    const uint64_t end = uint64_t(item.m_dwOffset) + item.m_dwLength;
    return end <= file->GetLength() ? end : 0;
}

// Whether the name ends in the extension (with its dot), in any letter case.
bool hasExtension(const QString& name, const char* ext) {
    return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

// The target revision goes back to 20 when a write ends, also when it fails.
class TargetReset {
public:
    explicit TargetReset(CZlHead& head) : m_head(head) {}
    ~TargetReset() { m_head.m_iRevTarget = CZlHead::kCurRevision; }
    TargetReset(const TargetReset&) = delete;
    TargetReset& operator=(const TargetReset&) = delete;

private:
    CZlHead& m_head;
};

} // namespace

// ---------------------------------------------------------------- writing

DWORD CZlBase::ckWriteBitmapSect(plat::CFile* file) {
    BYTE* header = nullptr;
    BYTE* bits = nullptr;
    std::unique_ptr<CZlDIBSection> dib =
        m_pGrpRoot->ckDrawToDIB(zlnative::kPreviewWidth, zlnative::kPreviewHeight, 8, &header, &bits);
    std::unique_ptr<BYTE, decltype(&std::free)> keep(header, &std::free);
    if (!dib || !header || !bits) return 0;
    const uint32_t imageSize = plat::getLE32(header + 20);
    if (imageSize != dib->imageSize()) return 0;
    file->Write(header, zlnative::kPreviewInfoBytes);
    file->Write(bits, imageSize);
    return DWORD(zlnative::kPreviewInfoBytes + imageSize);
}

DWORD CZlBase::ckWriteHeadSect(plat::CFile* file) {
    return zlnative::ckWriteHeadSect(*this, file);
}

namespace {

// The entity data of the target revision after the carried word; archive is the document's
// archive (null for the file-object form, whose records carry the clipboard's flags).
void writeEntityData(CZlBase& base, plat::CFile* file, plat::CArchive* ar) {
    CZlEntGrp& root = *base.thisEntGrpRoot();
    const int rev = base.m_iRevTarget;
    const bool sel = base.m_bSelOnly != 0;
    if (rev < kFramedRevision) {
        // The oldest layout (the archive form splits long splines).
        if (ar) {
            plat::CArchive& a = *ar;
            if (sel) root.ckWriteSel(a);
            else root.ckWrite(a);
        } else if (sel) {
            root.ckWriteSel(file);
        } else {
            root.ckWrite(file);
        }
    } else if (rev < CZlHead::kCurRevision) {
        if (ar) {
            plat::CArchive& a = *ar;
            if (sel) root.ckWriteZilSel(a);
            else root.ckWriteZil(a);
        } else if (sel) {
            root.ckWriteZilSel(file);
        } else {
            root.ckWriteZil(file);
        }
    } else {
        zlnative::ckWriteCelest(root, file, sel);
    }
}

} // namespace

DWORD CZlBase::ckWriteEntitySect(plat::CFile* file) {
    const uint64_t start = file->GetPosition();
    writeU32(file, uint32_t(m_iEntSectWord));
    writeEntityData(*this, file, nullptr);
    return sectionLength(file, start);
}

DWORD CZlBase::ckWriteEntitySect(plat::CArchive& ar) {
    ar.Flush();
    plat::CFile* file = ar.GetFile();
    const uint64_t start = file->GetPosition();
    writeU32(file, uint32_t(m_iEntSectWord));
    writeEntityData(*this, file, &ar);
    ar.Flush();
    return sectionLength(file, start);
}

namespace {

// The whole file; writeEntities writes the entity section and gives its length.
template <class WriteEntities> void writeFile(CZlBase& base, plat::CFile* file, WriteEntities writeEntities) {
    TargetReset reset(base);
    const char* text = CZlHead::s_ckRevisionNumToStr(base.m_iRevTarget);
    if (!text) throw plat::CFileException(plat::CFileException::genericException);

    const uint64_t start = file->GetPosition();
    CZlTag& tag = base.m_tag;
    tag.m_items.clear();
    // Room for the directory, filled in at the end.
    BYTE room[zlnative::kFirstSection] = {};
    plat::putLE16(room, uint16_t(zlnative::kTagSlots));
    file->Write(room, sizeof room);

    uint64_t at = file->GetPosition();
    file->Write(text, UINT(std::strlen(text)));
    addTag(tag, CZlTag::TAG_REVISION, at, sectionLength(file, at));

    at = file->GetPosition();
    addTag(tag, CZlTag::TAG_BITMAP, at, base.ckWriteBitmapSect(file));

    // Up to revision 10 blocks that can become symbols again are written as symbols.
    _CO2ZorpStack zorp(base);

    // Every save numbers the blocks and symbols its down-conversions make from the start.
    CZlEntGrp* root = base.thisEntGrpRoot();
    root->ckChxDim2Compatible(nullptr, nullptr, 0, 0);
    root->ckChxDTxPointer2Symb(nullptr, nullptr, 0, 0);
    _ohPreGtEntWriteAsOld();

    const uint64_t headAt = file->GetPosition();
    const zlnative::HeadCounts counts = zlnative::ckGetHeadCounts(base);
    const DWORD headLen = zlnative::ckWriteHeadSect(base, file, counts);
    addTag(tag, CZlTag::TAG_HEAD, headAt, headLen);

    at = file->GetPosition();
    zlolder::RecordTally tally;
    addTag(tag, CZlTag::TAG_ENTITY, at, writeEntities());

    // Readers of the older revisions stop at the announced count: it is made the number of
    // records written (the down-conversions' counts are estimates).
    if (base.m_iRevTarget < CZlHead::kCurRevision && tally.active() && DWORD(tally.count()) != counts.entities) {
        zlnative::HeadCounts fixed = counts;
        fixed.entities = DWORD(tally.count());
        const uint64_t end = file->GetPosition();
        file->Seek(int64_t(headAt), plat::CFile::begin);
        if (zlnative::ckWriteHeadSect(base, file, fixed) != headLen)
            throw plat::CFileException(plat::CFileException::genericException);
        file->Seek(int64_t(end), plat::CFile::begin);
    }

    const uint64_t end = file->GetPosition();
    file->Seek(int64_t(start), plat::CFile::begin);
    zlnative::ckWriteTagDir(file, tag);
    file->Seek(int64_t(end), plat::CFile::begin);
}

} // namespace

void CZlBase::ckWrite(plat::CFile* file) {
    writeFile(*this, file, [&] { return ckWriteEntitySect(file); });
}

void zlnative::ckWriteFile(CZlBase& base, plat::CFile* file, const std::function<DWORD()>& writeEntities) {
    writeFile(base, file, writeEntities);
}

void CZlBase::ckWrite(plat::CArchive& ar) {
    ar.Flush();
    writeFile(*this, ar.GetFile(), [&] { return ckWriteEntitySect(ar); });
}

// ---------------------------------------------------------------- reading

int CZlBase::ckReadHead(plat::CFile* file, int readDefs, int envMode, int keepLayers) {
    if (!file || !m_tag.ckRead(file)) return 0;
    // The revision text and the head must be whole: a file cut inside them is no drawing.
    for (WORD id : {CZlTag::TAG_REVISION, CZlTag::TAG_HEAD}) {
        ZlFileTag item;
        if (m_tag.ckGetTagItem(id, &item) && !wholeSectionEnd(file, item)) return 0;
    }
    if (!ckRead_Revision(file)) return 0;
    return zlnative::ckReadHeadSect(*this, file, readDefs, envMode, keepLayers);
}

namespace {

// Steps of the read after the head: the entity section of the file's revision. 1, or 0.
int readEntities(CZlBase& base, plat::CFile* file, DWORD& word) {
    ZlFileTag item;
    if (!base.m_tag.ckGetTagItem(CZlTag::TAG_ENTITY, &item)) {
        base.m_picInfo.m_dwEntCn = 0;
        return 1;
    }
    if (!base.m_tag.ckSeekTag(file, CZlTag::TAG_ENTITY) || item.m_dwLength < 4) return 0;
    uint32_t carried = 0;
    if (!readU32(file, carried)) return 0;
    word = carried;
    base.theEntityGrow() = int32_t(std::min<DWORD>(base.m_picInfo.m_dwEntCn, std::numeric_limits<int32_t>::max()));

    // The records stop at the section's end; a section the file does not hold whole was cut
    // short: what was read stays, and the read fails.
    const uint64_t end = uint64_t(item.m_dwOffset) + item.m_dwLength;
    const bool whole = end <= file->GetLength();
    SectionFile section(file, end);
    CZlEntGrp& root = *base.thisEntGrpRoot();
    CZlEnv& env = base.m_env;
    const int rev = base.m_iRevTarget;
    int ok;
    if (rev < kFramedRevision) {
        env.kSetEnvPrnSheetDisp(1);
        base.theZlFont().ckReadV4File();
        ok = root.ckRead(&section);
    } else if (rev < CZlHead::kCurRevision) {
        if (rev <= kPrnSheetRevision) env.kSetEnvPrnSheetDisp((env.m_dwFlag & CZlEnv::F_PRMEXE) ? 1 : 0);
        plat::CArchive sub(&section, plat::CArchive::load);
        ok = root.ckReadZil(sub);
    } else {
        ok = zlnative::ckReadCelest(root, &section, section.GetLength());
    }
    return ok && whole ? 1 : 0;
}

} // namespace

int CZlBase::ckRead(plat::CArchive& ar, int readDefs, int envMode, int keepLayers) {
    // The drawing's paper scale and dimension text offset before the read.
    double scale = 1.0;
    char scaleText[sizeof m_env.m_szPScale] = {};
    m_env.ckGetPScale(&scale, scaleText);
    const double textOffset = m_env.m_dDimTxtOff;

    int ok = 0;
    bool noMemory = false;
    try {
        ar.Flush();
        plat::CFile* file = ar.GetFile();
        DWORD word = DWORD(m_iEntSectWord);
        ok = ckReadHead(file, readDefs, envMode, keepLayers) && readEntities(*this, file, word) ? 1 : 0;
        m_iEntSectWord = int32_t(word);
    } catch (const plat::CFileException&) {
        ok = 0;
    } catch (const plat::CArchiveException&) {
        ok = 0;
    } catch (const plat::CMemoryException&) {
        noMemory = true;
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }
    theEntityGrow() = 0;
    m_iRevTarget = kCurRevision;
    if (noMemory) {
        // No part of the drawing stays: its memory goes back before the failure is told.
        m_pGrpRoot->ckEmpty();
        m_pGrpRoot->theEntAr().shrink_to_fit();
        m_pGrpRoot->ckReBuildGrpCnAr(1);
        throw plat::CMemoryException();
    }

    // Reading into a drawing that keeps its environment: its paper scale and dimension text
    // offset stay; with the whole environment the file's are taken.
    if (!(envMode & 1)) {
        m_env.ckSetPScale(-1, scale, scaleText);
        m_env.m_dDimTxtOff = textOffset;
        m_env.ckOnNewEnv();
        m_pGrpRoot->ckUpdateAllEnts(nullptr);
    }
    return ok;
}

CZlBase* CZlBase::cxLoadFile(plat::CFile* file) {
    if (!file) return nullptr;
    auto db = std::make_unique<CZlBase>(sm_bConvertMode);
    db->ckSetDbDoc(m_pDoc);
    const QString name = file->GetFilePath();
    const bool oldV = hasExtension(name, ".pi3") || hasExtension(name, ".sy3") || hasExtension(name, ".pr3");
    plat::CArchive ar(file, plat::CArchive::load, 4096);
    const int ok = oldV ? db->ckReadOldV(ar, 1, 3, 1) : db->ckRead(ar, 1, 3, 1);
    ar.Close();
    return ok ? db.release() : nullptr;
}
