#include "db/core/head.h"

#include "db/core/head_io.h"
#include "db/draw/draw_attr.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <vector>

int CZlHead::coGetLayerConfirmRGB(int layer, COLORREF& out, int printing) const {
    return zldraw::coGetLayerConfirmRGB(this, layer, out, printing);
}

int CZlHead::coGetLayerLockRGB(int layer, COLORREF& out, int printing) const {
    return zldraw::coGetLayerLockRGB(this, layer, out, printing);
}

// ---- sub-section chain ----

int CZlHead::s_ckFindSec(plat::CFile* file, const CZlTag& tag, WORD id, DWORD* length) {
    if (length) *length = 0;
    ZlFileTag head;
    if (!file || !tag.ckGetTagItem(CZlTag::TAG_HEAD, &head)) return 0;
    // The chain ends at the section's end; a section reaching beyond the file is cut there,
    // so a sub-section beyond the file's end is never found.
    const uint64_t fileLen = file->GetLength();
    const uint64_t end = std::min<uint64_t>(uint64_t(head.m_dwOffset) + head.m_dwLength, fileLen);
    uint64_t pos = head.m_dwOffset;
    while (pos < end) {
        if (end - pos < 6) return -1;
        file->Seek(int64_t(pos), plat::CFile::begin);
        BYTE b[6];
        if (file->Read(b, 6) != 6) return -1;
        const WORD secId = plat::getLE16(b);
        const DWORD len = plat::getLE32(b + 2);
        pos += 6;
        if (len > end - pos) return -1;
        if (secId == id) {
            if (length) *length = len;
            return len > 0 ? 1 : 0;
        }
        pos += len;
    }
    return 0;
}

DWORD CZlHead::s_ckSeekSec(plat::CFile* file, const CZlTag& tag, WORD id) {
    DWORD len = 0;
    return s_ckFindSec(file, tag, id, &len) > 0 ? len : 0;
}

int CZlHead::ckLoadSec(plat::CFile* file, WORD id, plat::CMemFile& mem) const {
    mem.SetLength(0);
    mem.SeekToBegin();
    DWORD len = 0;
    const int found = s_ckFindSec(file, m_tag, id, &len);
    if (found <= 0) return found;
    // The length was checked against the section and the file by the seek.
    std::vector<BYTE> data(len);
    if (file->Read(data.data(), len) != len) return -1;
    mem.Write(data.data(), len);
    mem.SeekToBegin();
    return 1;
}

void CZlHead::ckWrite_GridRef(plat::CFile* file) const {
    CZlHeadOut o;
    o.f64(std::isfinite(m_env.m_dGridOrgX) ? m_env.m_dGridOrgX : 0.0);
    o.f64(std::isfinite(m_env.m_dGridOrgY) ? m_env.m_dGridOrgY : 0.0);
    o.writeSec(file, zlhead::SEC_GRIDREF);
}

int CZlHead::ckRead_GridRef(plat::CFile* file) {
    plat::CMemFile s;
    const int r = ckLoadSec(file, zlhead::SEC_GRIDREF, s);
    if (r <= 0) return r == 0 ? 1 : 0;
    CZlHeadIn in(&s);
    // A value that is not finite is the origin's.
    const double x = in.f64Or(0.0);
    const double y = in.f64Or(0.0);
    if (!in.ok()) return 0;
    m_env.m_dGridOrgX = x;
    m_env.m_dGridOrgY = y;
    return 1;
}

void CZlHead::ckWrite_Param(plat::CFile* file) const {
    CZlHeadOut o;
    o.i32(m_iParamCn);
    o.writeSec(file, zlhead::SEC_PARAM);
}

int CZlHead::ckRead_Param(plat::CFile* file) {
    plat::CMemFile s;
    const int r = ckLoadSec(file, zlhead::SEC_PARAM, s);
    if (r <= 0) return r == 0 ? 1 : 0;
    CZlHeadIn in(&s);
    const int32_t n = in.i32();
    if (!in.ok()) return 0;
    m_iParamCn = n;
    return 1;
}

// ---- saving the selection only ----

void CZlHead::_ckBeginSaveSel(CZlFileAtt& att, CZlPicInfo& pic, CZlProp& prop, int& revision, int& paramCn) {
    revision = m_iRevFile;
    paramCn = m_iParamCn;
    att = m_fileAtt;
    pic = m_picInfo;
    prop = m_prop;
    m_prop.ckEmpty();
    // Texts and dates go; the attribute byte is no field of the drawing's own.
    const BYTE attr = m_fileAtt.m_byAttr;
    m_fileAtt.ckEmpty();
    m_fileAtt.m_byAttr = attr;
}

void CZlHead::_ckEndSaveSel(const CZlFileAtt& att, const CZlPicInfo& pic, const CZlProp& prop, int revision,
                            int paramCn) {
    m_fileAtt = att;
    m_picInfo = pic;
    m_prop = prop;
    m_iRevFile = revision;
    m_iParamCn = paramCn;
}
