/*
 * Keeps a drawing's window, layers, groups, reference points and entity count, and stores them as
 * one section of the file head. ckWrite puts a flag word first and then the parts in a fixed
 * order; ckRead walks the same order and learns from the flag word which optional parts are
 * present. The file revision decides the layout inside the layer and group parts, so each writer
 * and its reader must change together. Reading fills the object part by part, so a failure can
 * leave it partly updated.
 */
#include "db/core/pic_info.h"

#include "db/core/base.h"
#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/core/str_field.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Start colour of layer index i (0-254): layers 1-8 take colours 1-8, 9-16 the extended
// colours 256-263, the rest 9-247.
DWORD startColour(int i) {
    const int n = i + 1;
    // Index 8 is layer 9 and gives 9 + 247 = 256; index 16 is layer 17 and gives 17 - 8 = 9.
    return DWORD(n <= 8 ? n : n <= 16 ? n + 247 : n - 8);
}

} // namespace

// ST_BACK and ST_ONLY exclude each other here: switching one on clears the other, while switching
// it off clears just its own bit.
void CZlLayer::setBackShow(int on) {
    if (on) m_byStatus = BYTE((m_byStatus & ~ST_ONLY) | ST_BACK);
    else m_byStatus &= BYTE(~ST_BACK);
}

void CZlLayer::setOnlyShow(int on) {
    if (on) m_byStatus = BYTE((m_byStatus & ~ST_BACK) | ST_ONLY);
    else m_byStatus &= BYTE(~ST_ONLY);
}

CZlPicInfo::CZlPicInfo() {
    for (int i = 0; i < kLayerCn; ++i) m_layers[i].m_dwColor = startColour(i);
}

// Layer numbers start at 1, so layer 1 is table entry 0; a number outside the table gives null.
CZlLayer* CZlPicInfo::ckGetLayer(int n) { return (n >= 1 && n <= kLayerCn) ? &m_layers[n - 1] : nullptr; }

// Takes an index from 0, unlike ckGetLayer and ckSetCurLayer. The other status bits are kept.
void CZlPicInfo::ckSetLayerDisp(int index, int shown) {
    if (index < 0 || index >= kLayerCn) return;
    BYTE& st = m_layers[index].m_byStatus;
    st = shown ? BYTE(st & ~CZlLayer::ST_HIDDEN) : BYTE(st | CZlLayer::ST_HIDDEN);
}

void CZlPicInfo::ckSetCurLayer(int layer) {
    if (layer >= 1 && layer <= kLayerCn) m_byCurLayer = BYTE(layer);
}

CTvGroup* CZlPicInfo::ckGetTvGroup(int i) { return (i >= 0 && i < kGroupCn) ? &m_groups[i] : nullptr; }

int CZlPicInfo::ckIsTheTvGroupUsed(int i) const { return (i >= 0 && i < kGroupCn && m_byGroupUsed[i]) ? 1 : 0; }

char16_t* CZlPicInfo::ckGetTvGroupComment(int i) { return (i >= 0 && i < kGroupCn) ? m_szGroupComment[i] : nullptr; }

// ---- files ----

namespace {

using zlhead::SEC_PICINFO;

// Bytes of one stored window: three 16-bit fields, two 32-bit fields and three doubles, 6 + 8 + 24
// = 38. It must match ckWriteWindow.
constexpr UINT kWindowSize = 38;

} // namespace

const ZlWindow CZlPicInfo::sm_wndConvert{0, 0, 800, 600, 0, 400.0, 300.0, 1.0};

// Gives 0 and leaves out untouched until ckRead has met a window record.
int CZlPicInfo::ckGetZlWndInfo(ZlWindow* out) const {
    if (!m_bWndRead) return 0;
    if (out) *out = m_wnd;
    return 1;
}

void CZlPicInfo::ckCopyPicInfo(CZlPicInfo& target) const {
    if (&target != this) target = *this;
}

namespace {

// The block holds the four reference points as little-endian doubles, x then y.
double tiGetF64(const BYTE* p) {
    // Building the value from the highest byte down makes the result independent of the host's
    // byte order.
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void tiPutF64(BYTE* p, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i, bits >>= 8) p[i] = BYTE(bits & 0xFF);
}

bool tiViewOk(int view) { return view >= 0 && view < CZlTI::kViewCn; }

} // namespace

BYTE CZlTI::ckIsRefSet(int view) const { return tiViewOk(view) && (m_byV & (1u << view)) ? 1 : 0; }

tagDVT2D CZlTI::ckGetRefVt(int view) const {
    if (!tiViewOk(view)) return {0.0, 0.0};
    // Each view takes 16 bytes: view 2 has x at byte 32 and y at byte 40.
    const BYTE* p = m_byBlock + 16 * view;
    return {tiGetF64(p), tiGetF64(p + 8)};
}

void CZlTI::ckSetRefVt(int view, const tagDVT2D& pt) {
    if (!tiViewOk(view)) return;
    BYTE* p = m_byBlock + 16 * view;
    tiPutF64(p, pt.x);
    tiPutF64(p + 8, pt.y);
    m_byV = BYTE(m_byV | (1u << view));
}

void CZlTI::ckClearRefVt(int view) {
    if (!tiViewOk(view)) return;
    // The bytes are zeroed as well as the bit, so ckGetRefVt then gives (0, 0).
    std::memset(m_byBlock + 16 * view, 0, 16);
    m_byV = BYTE(m_byV & ~(1u << view));
}

const CKVt2Ds& CZlTI::ckGetFence(int view) const {
    // One shared empty list lets an invalid view still return a reference that outlives the call.
    static const CKVt2Ds kNone;
    return (view >= 0 && view < kFenceCn) ? m_pts[view] : kNone;
}

void CZlTI::ckSetFence(int view, int n, const tagDVT2D* pts) {
    if (view < 0 || view >= kFenceCn) return;
    m_pts[view].ckEmpty();
    if (n > 0 && pts) m_pts[view].ckInc(pts, n);
}

void CZlTI::ckWrite(plat::CFile* file, int lists) const {
    CZlHeadOut o;
    o.u8(m_byV);
    o.raw(m_byBlock, sizeof m_byBlock);
    // The buffered bytes must go out before the fence lists, which are written straight to the
    // file.
    o.put(file);
    if (lists)
        for (const CKVt2Ds& pts : m_pts) pts.ckWrite(file);
}

int CZlTI::ckRead(plat::CFile* file, int lists) {
    CZlHeadIn in(file);
    m_byV = in.u8();
    in.raw(m_byBlock, sizeof m_byBlock);
    if (!in.ok()) return 0;
    if (!lists) return 1;
    for (CKVt2Ds& pts : m_pts) {
        // Each list is read into a temporary, so one that fails leaves its own fence as it was;
        // earlier fences have already taken their points.
        CKVt2Ds read;
        if (!read.ckRead(file)) return 0;
        if (read.ckGetCn() > 0) pts.ckInc(read.ckGetVts(), read.ckGetCn());
    }
    return 1;
}

void CZlPicInfo::ckWriteWindow(plat::CFile* file) const {
    const ZlWindow& w = CZlBase::sm_bConvertMode ? sm_wndConvert : m_wnd;
    CZlHeadOut o;
    o.u16(w.m_wLeft);
    o.u16(w.m_wTop);
    o.u32(w.m_dwHeight);
    o.u32(w.m_dwWidth);
    o.u16(w.m_wZero);
    o.f64(w.m_dCx);
    o.f64(w.m_dCy);
    o.f64(w.m_dUnitPix);
    o.put(file);
}

void CZlPicInfo::ckWriteLayers(plat::CFile* file, int revision) const {
    CZlHeadOut o;
    if (revision >= 14) {
        for (const CZlLayer& l : m_layers) o.u8(l.m_byStatus);
    } else {
        // Before revision 14 only visibility is stored, one bit per layer from the high bit down:
        // index 10 is bit 0x20 of byte 1. The other status bits are not written.
        BYTE shown[32] = {};
        for (int i = 0; i < kLayerCn; ++i)
            if (!(m_layers[i].m_byStatus & CZlLayer::ST_HIDDEN)) shown[i / 8] |= BYTE(0x80 >> (i % 8));
        o.raw(shown, sizeof shown);
    }
    // The count comes first because only named layers are stored, each with its index from 0.
    WORD named = 0;
    for (const CZlLayer& l : m_layers) named += l.m_szName[0] ? 1 : 0;
    o.u16(named);
    for (int i = 0; i < kLayerCn; ++i) {
        if (!m_layers[i].m_szName[0]) continue;
        o.u16(WORD(i));
        zlhead::putHeadStr16(o.file(), m_layers[i].m_szName, CZlLayer::kNameMax, revision);
    }
    if (revision >= 17)
        for (const CZlLayer& l : m_layers) o.u32(l.m_dwColor);
    o.put(file);
}

void CZlPicInfo::ckWriteGroups(plat::CFile* file, int revision) const {
    CZlHeadOut o;
    WORD disp = 0, used = 0;
    for (int i = 0; i < kGroupCn; ++i) {
        if (m_groups[i].m_dwDisp) disp |= WORD(1u << i);
        if (m_byGroupUsed[i]) used |= WORD(1u << i);
    }
    // Revisions below 8 store no display mask; ckReadGroups then takes every group as displayed.
    if (revision >= 8) o.u16(disp);
    o.u16(used);
    for (int i = 0; i < kGroupCn; ++i)
        if (used & (1u << i)) zlhead::putHeadStr16(o.file(), m_szGroupComment[i], kCommentMax, revision);
    o.put(file);
}

void CZlPicInfo::ckWrite(plat::CFile* file, int revision) const {
    DWORD flag = PI_WINDOW | PI_LAYERS | PI_GROUPS | PI_TI | PI_ENTCN;
    if (revision >= 11) flag |= PI_TILISTS;
    if (revision >= 14) flag |= PI_PATHS;
    CZlHeadOut o;
    o.u32(flag);
    // The window count; exactly one window record follows.
    o.u16(1);
    ckWriteWindow(o.file());
    ckWriteLayers(o.file(), revision);
    // Stored from 0, so current layer 1 is written as 0.
    o.u8(BYTE(m_byCurLayer - 1));
    ckWriteGroups(o.file(), revision);
    m_ti.ckWrite(o.file(), (flag & PI_TILISTS) ? 1 : 0);
    o.u32(m_dwEntCn);
    if (flag & PI_PATHS) m_pathRef.ckWrite(o.file(), revision);
    o.writeSec(file, SEC_PICINFO);
}

int CZlPicInfo::ckReadLayers(plat::CFile* file, int revision) {
    CZlHeadIn in(file);
    if (revision >= 14) {
        BYTE st[kLayerCn];
        in.raw(st, sizeof st);
        if (!in.ok()) return 0;
        for (int i = 0; i < kLayerCn; ++i) m_layers[i].m_byStatus = st[i];
    } else {
        BYTE shown[32];
        in.raw(shown, sizeof shown);
        if (!in.ok()) return 0;
        for (int i = 0; i < kLayerCn; ++i)
            m_layers[i].m_byStatus = (shown[i / 8] & (0x80 >> (i % 8))) ? 0 : CZlLayer::ST_HIDDEN;
    }
    const WORD named = in.u16();
    if (!in.ok() || named > kLayerCn) return 0;
    // Unnamed layers are absent from the record, so old names are cleared first.
    for (CZlLayer& l : m_layers) l.m_szName[0] = 0;
    for (int k = 0; k < named; ++k) {
        const WORD index = in.u16();
        char16_t name[CZlLayer::kNameMax + 1] = {};
        if (!in.ok() || !_muReadStrStd16(file, name, CZlLayer::kNameMax, revision)) return 0;
        // An index beyond the table names no layer: its name is passed over.
        if (index < kLayerCn) std::copy(std::begin(name), std::end(name), m_layers[index].m_szName);
    }
    if (revision >= 17) {
        for (CZlLayer& l : m_layers) l.m_dwColor = in.u32();
        if (!in.ok()) return 0;
    } else {
        // Files before revision 17 carry no colours, so the layers get their start colours.
        for (int i = 0; i < kLayerCn; ++i) m_layers[i].m_dwColor = startColour(i);
    }
    return 1;
}

int CZlPicInfo::ckReadGroups(plat::CFile* file, int revision) {
    CZlHeadIn in(file);
    const WORD disp = revision >= 8 ? in.u16() : WORD(0xFFFF);
    const WORD used = in.u16();
    if (!in.ok()) return 0;
    for (int i = 0; i < kGroupCn; ++i) {
        m_groups[i].m_dwDisp = (disp >> i) & 1;
        m_byGroupUsed[i] = (used >> i) & 1;
        m_szGroupComment[i][0] = 0;
    }
    // All 16 bits are walked, since each set bit has a comment in the stream and leaving one
    // unread would misplace everything after it.
    for (int i = 0; i < 16; ++i) {
        if (!(used & (1u << i))) continue;
        char16_t comment[kCommentMax + 1] = {};
        if (!_muReadStrStd16(file, comment, kCommentMax, revision)) return 0;
        // Bits beyond the ten groups name no group: their comments are passed over.
        if (i < kGroupCn) std::copy(std::begin(comment), std::end(comment), m_szGroupComment[i]);
    }
    return 1;
}

int CZlPicInfo::ckRead(plat::CFile* file, CZlHead* head, int revision) {
    plat::CMemFile sec;
    plat::CFile* f = file;
    // With a head the section is loaded into memory and read there; without one, reading goes on
    // from the file's current position.
    if (head) {
        if (head->ckLoadSec(file, SEC_PICINFO, sec) <= 0) return 0;
        f = &sec;
    }
    CZlHeadIn in(f);
    const DWORD flag = in.u32();
    const WORD windows = in.u16();
    if (!in.ok()) return 0;
    if (flag & PI_WINDOW) {
        // The count is checked against the bytes left before any window is read.
        if (uint64_t(windows) * kWindowSize > in.left()) return 0;
        if (windows > 0) {
            ZlWindow w;
            w.m_wLeft = in.u16();
            w.m_wTop = in.u16();
            w.m_dwHeight = in.u32();
            w.m_dwWidth = in.u32();
            w.m_wZero = in.u16();
            w.m_dCx = in.f64();
            w.m_dCy = in.f64();
            w.m_dUnitPix = in.f64();
            // Only the first window is kept; with a count of 3 the other 76 bytes are skipped. The
            // result goes to m_wnd only after the whole block has been read.
            in.skip(uint64_t(windows - 1) * kWindowSize);
            if (!in.ok()) return 0;
            m_wnd = w;
            m_bWndRead = 1;
        }
    }
    if ((flag & PI_LAYERS) && !ckReadLayers(f, revision)) return 0;
    const BYTE def = in.u8();
    if (!in.ok()) return 0;
    // A stored index outside the table falls back to layer 1.
    m_byCurLayer = def < kLayerCn ? BYTE(def + 1) : 1;
    if ((flag & PI_GROUPS) && !ckReadGroups(f, revision)) return 0;
    if ((flag & PI_TI) && !m_ti.ckRead(f, (flag & PI_TILISTS) ? 1 : 0)) return 0;
    if (flag & PI_ENTCN) {
        const DWORD n = in.u32();
        if (!in.ok()) return 0;
        m_dwEntCn = n;
    }
    if ((flag & PI_PATHS) && !m_pathRef.ckRead(f, revision)) return 0;
    // The flag word is kept only once every part has been read.
    m_dwFlag = flag;
    return 1;
}
