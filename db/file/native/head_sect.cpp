/*
 * Writes and reads back the head section of a native drawing, working directly on the members of
 * the CZlBase passed in. Writing settles the entity and parameter counts, then puts out the
 * sub-sections in a fixed order for the target revision. Reading fills the same members by the
 * file's revision and ends with the extended environment record. That record is a flag word
 * followed by fields without markers of their own, so its writer and reader must agree on field
 * order and revision tests.
 */
#include "db/file/native/head_sect.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_io.h"
#include "db/draw/kui.h"
#include "db/file/native/container.h"
#include "db/file/records/records.h"
#include "db/geom/mvar.h"
#include "db/text/font_table.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>

namespace zlnative {

namespace {

// Bits of the extended environment record.
enum : DWORD {
    // A record for revision 14 without a print origin has flag 0x3B; one for revision 18 with an
    // origin has 0x1FF.
    ZE_FONTS = 0x1, ZE_SNAP = 0x2, ZE_PRNORG = 0x4, ZE_PRNFLAG = 0x8, ZE_POINTX = 0x10, ZE_LAYERCOL = 0x20,
    ZE_FF00 = 0x40, ZE_CONFIRM = 0x80, ZE_TXPTR = 0x100
};

// A negative max counts as 0, since std::clamp needs its lower bound not above the upper. With max
// 6, 9 gives 6 and -1 gives 0.
int clampDecimals(int32_t v, int max) { return std::clamp<int32_t>(v, 0, std::max(max, 0)); }

} // namespace

HeadCounts ckGetHeadCounts(CZlBase& base) {
    HeadCounts c;
    CZlEntGrp* root = base.thisEntGrpRoot();
    const int rev = base.m_iRevTarget;
    // Records the down-conversions of older revisions add (the tolerancing count is an upper
    // bound: the whole-file writer patches the count to the records written).
    const int64_t added = rev < CZlHead::kCurRevision ? int64_t(base.ckGetDTxPnt2SymbCn(0)) + base.ckGetDim2CompCn(0) +
                                                            base._coGetGtEnt2EntArCnExMax(rev, base.m_bSelOnly || base.m_bSymbol)
                                                      : 0;
    // Sheets and second-kind texts are left out of the records.
    int64_t n;
    if (base.m_bSymbol)
        n = int64_t(root->ckGetSelCn()) + 1 + added + zlnative::ckGetSymbExtraCn(base) - zlGetLeftOutCn(*root, 1, rev);
    else if (base.m_bSelOnly) n = int64_t(root->ckGetSelCn()) + added - zlGetLeftOutCn(*root, 1, rev);
    else n = int64_t(root->ckGetEntCn()) + added - (rev < 18 ? root->ckGetMarkupCn() : 0) - zlGetLeftOutCn(*root, 0, rev);
    // The sum is signed because counts are subtracted; a negative result would otherwise turn into
    // a huge DWORD. A whole write for revision 17 with 10 entities, 2 of them markups, and nothing
    // added or left out gives 8.
    c.entities = DWORD(std::max<int64_t>(n, 0));
    c.params = root->ckGetParamCn() - (rev > 15 ? 0 : root->ckGetParamACn());
    return c;
}

DWORD ckWriteHeadSect(CZlBase& base, plat::CFile* file) {
    return ckWriteHeadSect(base, file, ckGetHeadCounts(base));
}

DWORD ckWriteHeadSect(CZlBase& base, plat::CFile* file, const HeadCounts& counts) {
    // The counts must be in place before the records go out, and the earlier values are not put
    // back afterwards.
    base.m_picInfo.m_dwEntCn = counts.entities;
    base.m_iParamCn = counts.params;

    const int rev = base.m_iRevTarget;
    const uint64_t start = file->GetPosition();
    base.m_fileAtt.ckWrite(file, rev);
    base.m_picInfo.ckWrite(file, rev);
    base.m_prop.ckWriteH(file, rev);
    base.m_ref.ckWrite(file);
    base.m_env.ckWrite(file, rev);
    base.m_def.ckWrite(file, rev);
    base.ckWrite_GridRef(file);
    base.ckWrite_Param(file);
    if (rev > 6) ckWrite_ZilEnv(base, file);
    return DWORD(file->GetPosition() - start);
}

int ckReadHeadSect(CZlBase& base, plat::CFile* file, int readDefs, int envMode, int keepLayers) {
    CZlHead& h = base;
    const int rev = h.m_iRevFile;
    if (!h.m_fileAtt.ckRead(file, rev, &h) || !h.m_picInfo.ckRead(file, &h, rev) || !h.m_prop.ckReadH(file, rev, &h) ||
        !h.m_ref.ckRead(file, &h) || !h.m_env.ckRead(file, &h, envMode))
        return 0;
    if (readDefs && !h.m_def.ckRead(file, &h, rev)) return 0;
    if (!h.ckRead_GridRef(file) || !h.ckRead_Param(file)) return 0;
    // Must follow the environment read, which fills the angle. The tolerance allows for 5.18 not
    // being stored as exactly the same double; later revisions keep such an angle.
    if (rev <= 6 && std::fabs(h.m_env.m_dPrnAngle - 5.18) < 1e-6) h.m_env.m_dPrnAngle = 0.0;
    if (!keepLayers) {
        // Clearing comes first, so that whatever ckSetDefLayer sets in a layer's status is not
        // wiped.
        for (CZlLayer& l : h.m_picInfo.m_layers) l.m_byStatus = 0;
        h.m_picInfo.ckSetDefLayer(1);
    }
    return ckRead_ZilEnv(base, file, envMode, keepLayers);
}

void ckWrite_ZilEnv(CZlBase& base, plat::CFile* file) {
    const int rev = base.m_iRevTarget;
    const CZlEnv& env = base.m_env;
    // These four fields are written for every revision; the others depend on the revision or on a
    // set origin. Each bit set here must match a field written below, or the reader loses its
    // place.
    DWORD flag = ZE_FONTS | ZE_SNAP | ZE_PRNFLAG | ZE_POINTX;
    if (env.m_dwPrnFlag & CZlEnv::PRN_ORGSET) flag |= ZE_PRNORG;
    if (rev >= 15) flag |= ZE_FF00;
    if (rev >= 14) flag |= ZE_LAYERCOL;
    if (rev >= 17) flag |= ZE_CONFIRM;
    if (rev >= 18) flag |= ZE_TXPTR;
    CZlHeadOut o;
    o.u32(flag);
    // The font table goes into the same buffer, straight after the flag word, where the reader
    // expects it.
    base.theZlFont().ckWrite(o.file(), rev);
    o.u32(env.m_dwSnapSw);
    o.i32(env.m_iSnapDigits);
    if (flag & ZE_PRNORG) {
        // A NaN or infinite coordinate is stored as 0, which keeps the field's eight bytes in
        // place.
        o.f64(std::isfinite(env.m_vtPrnOrg.x) ? env.m_vtPrnOrg.x : 0.0);
        o.f64(std::isfinite(env.m_vtPrnOrg.y) ? env.m_vtPrnOrg.y : 0.0);
    }
    o.u32(env.m_dwPrnFlag & (CZlEnv::PRN_ORGSET | CZlEnv::PRN_SHEETDISP));
    o.u8(env.m_byPoinTx);
    // The field of bit 6 comes before the field of bit 5.
    if (flag & ZE_FF00) o.u32(0xFF00);
    if (flag & ZE_LAYERCOL) {
        o.u8(env.m_byBackSSw);
        o.u8(env.m_byOnlySSw);
        o.colour(env.m_mcColBack, 20);
        o.colour(env.m_mcColOnly, 20);
    }
    // No flag bit announces the decimals: the revision alone decides, and the reader makes the
    // same test.
    if (rev >= 16) {
        o.i32(env.m_iDecL);
        o.i32(env.m_iDecA);
        o.i32(env.m_iDecC);
    }
    if (flag & ZE_CONFIRM) o.u8(env.m_byConfCSw);
    if (flag & ZE_TXPTR) o.u8(env.m_byTxPtrFig);
    o.writeSec(file, zlhead::SEC_ZILENV);
}

int ckRead_ZilEnv(CZlBase& base, plat::CFile* file, int envMode, int keepLayers) {
    CZlEnv& env = base.m_env;
    env._ckOnNewEnvSnap();
    plat::CMemFile s;
    const int r = base.ckLoadSec(file, zlhead::SEC_ZILENV, s);
    // 0 means the record is absent, which is a success; a negative result is a failure.
    if (r <= 0) return r == 0 ? 1 : 0;
    const int rev = base.m_iRevFile;
    CZlHeadIn in(&s);
    const DWORD flag = in.u32();
    if (!in.ok()) return 0;
    if (flag & ZE_FONTS) {
        CZlFont& font = base.theZlFont();
        // The old names and kinds go before the read, so a failed read does not bring them back.
        font.m_names.clear();
        font.m_kinds.clear();
        if (!font.ckRead(&s, rev)) return 0;
    }
    const bool full = (envMode & 1) != 0;
    // Fonts are taken in every mode; the fields after them matter only to a full read or when
    // layers are kept.
    if (!full && !keepLayers) return 1;

    // Two 4-byte snap fields are passed over, not loaded, to reach the print fields.
    if (flag & ZE_SNAP) in.skip(8);
    DWORD prn = CZlEnv::PRN_SHEETDISP;
    tagDVT2D org = env.m_vtPrnOrg;
    BYTE pointTx = env.m_byPoinTx;
    if (flag & ZE_PRNORG) {
        org.x = in.f64Or(env.m_vtPrnOrg.x);
        org.y = in.f64Or(env.m_vtPrnOrg.y);
        prn |= CZlEnv::PRN_ORGSET;
    }
    // The stored switches replace the value built above, which serves only records without this
    // field.
    if (flag & ZE_PRNFLAG) prn = in.u32();
    if (flag & ZE_POINTX) pointTx = in.u8();
    if (!in.ok()) return 0;
    if (full) {
        env.m_dwPrnFlag = prn;
        env.m_vtPrnOrg = org;
        env.m_byPoinTx = pointTx;
    }
    if (flag & ZE_FF00) in.skip(4);
    if (flag & ZE_LAYERCOL) {
        if (keepLayers) {
            BYTE backSw = in.u8(), onlySw = in.u8();
            MCOLOR back, only;
            in.colour(back, 20);
            in.colour(only, 20);
            if (!in.ok()) return 0;
            env.m_byBackSSw = backSw;
            env.m_byOnlySSw = onlySw;
            env.m_mcColBack = back;
            env.m_mcColOnly = only;
        } else {
            // The bytes must be passed even when unwanted, or the decimals would be read from the
            // wrong place.
            in.skip(14);
        }
    }
    if (rev >= 16) {
        if (full) {
            const int32_t l = in.i32(), a = in.i32(), c = in.i32();
            if (!in.ok()) return 0;
            // The clamped values also go into the static CKUi settings, so reading a file changes
            // them beyond this drawing.
            env.m_iDecL = CKUi::sm_nDecL = clampDecimals(l, _CKMVar::sm_nLenPrecision);
            env.m_iDecA = CKUi::sm_nDecA = clampDecimals(a, _CKMVar::sm_nAngPrecision);
            env.m_iDecC = CKUi::sm_nDecS = clampDecimals(c, _CKMVar::sm_nCalcPrecision);
        } else {
            in.skip(12);
        }
    }
    // Without keepLayers both switches end as 0, yet the stored bytes are still read so that a
    // short record fails. With keepLayers, a switch the record lacks keeps its present value.
    BYTE confirm = keepLayers ? env.m_byConfCSw : 0;
    BYTE txPtr = keepLayers ? env.m_byTxPtrFig : 0;
    const BYTE readConfirm = (flag & ZE_CONFIRM) ? in.u8() : confirm;
    const BYTE readTxPtr = (flag & ZE_TXPTR) ? in.u8() : txPtr;
    if (!in.ok()) return 0;
    if (keepLayers) {
        confirm = readConfirm;
        txPtr = readTxPtr;
    }
    env.m_byConfCSw = confirm;
    env.m_byTxPtrFig = txPtr;
    return 1;
}

} // namespace zlnative
