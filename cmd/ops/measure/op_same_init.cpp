/*
 * Picks an entity and offers its attributes as the drawing's new initial values in a modal
 * settings sheet. A step goes to one shared routine for both the own and the other document: it
 * picks, copies the base's defaults into m_def, lets the take functions overwrite what the
 * entity's type holds, and passes both sets to the sheet through static members. Those statics
 * must be filled before the sheet runs, and their pointers are cleared after it. The hover routine
 * repeats the same pick and refusal test, so what is marked under the mouse matches what a click
 * accepts.
 */
#include "cmd/ops/measure/op_same_init.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/special/datum.h"
#include "db/special/plist.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"
#include "db/text/ptr_attr.h"
#include "ui/sheets/settings_sheets.h"
#include "ui/kit/win_msg.h"

#include <cmath>
#include <memory>

namespace {

// The maker ignores its integer arguments and hands a new object to the caller as a raw pointer.
const CKOpMakerRegistration kRegSameInit("CKOpSameInit", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSameInit;
});

// Serves here as the help ID of the sheet.
constexpr int kSameInitCmd = 1392;

// The pattern values of a hatching into the editable set of its kind; false for kinds
// without one.
bool takeFillPattern(const CZlFill& fill, CZlDef& def) {
    const double* v = fill.ckGetPatValues();
    const int n = fill.ckGetPatValueCn();
    // Writes exactly count values. A null array or a short one is filled up with 0.0, so no
    // earlier default survives: with n = 2 and count = 5 the last three become 0.
    auto copy = [&](double* to, int count) {
        for (int i = 0; i < count; ++i) to[i] = (v && i < n) ? v[i] : 0.0;
    };
    switch (fill.ckGetFillType()) {
    case 1: {
        // The values pass through a local array because m_set[0] is assigned as one aggregate;
        // only element 0 is replaced.
        double s[2];
        copy(s, 2);
        def.ckGetDefFillSgl()->m_set[0] = {s[0], s[1]};
        return true;
    }
    case 2: {
        double c[4];
        copy(c, 4);
        def.ckGetDefFillCrs()->m_set[0] = {c[0], c[1], c[2], c[3]};
        return true;
    }
    case 3: copy(def.ckGetDefFillDbl()->m_dVal, 3); return true;
    case 8: copy(def.ckGetDefFillEarth()->m_dVal, 2); return true;
    case 10: copy(def.ckGetDefFillCyl()->m_dVal, 3); return true;
    case 12: copy(def.ckGetDefFillsBrk()->m_dVal, 5); return true;
    case 13: copy(def.ckGetDefFillrBrk()->m_dVal, 5); return true;
    case 14: copy(def.ckGetDefFillTrpl()->m_dVal, 3); return true;
    default: return false;
    }
}


// Switch bytes of the defaults: 2 on, 1 off.
BYTE onOff(int on) { return on ? BYTE(2) : BYTE(1); }

// The kind's own part of the defaults, as the entity saves it into a work drawing.
template <class Save> void saveThrough(CZlBase* base, CZlDef& def, Save&& save) {
    // The work drawing lives only for this call. If none can be made, def stays as it was.
    std::unique_ptr<CZlBase> work(base->_czNewWorkBb());
    if (!work) return;
    *work->thisDef() = def;
    // def goes in before the save and comes back whole after it, so values that the save does not
    // touch survive the round trip.
    save(work.get());
    def = *work->thisDef();
}

// A dimension: its line and text colours and pens, its text values, and the sizes, kinds and
// switches of its kind (what the kind does not hold comes from the drawing's defaults).
void takeDim(CZlDim& dim, CZlBase* base, CZlDef& def) {
    tagTvDefDIM& d = def.m_dim;
    d.m_mcColor = dim.m_mcColor1;
    d.m_byPen = dim.m_byPen1;
    def.m_dimTx.m_mcColor = dim.m_mcColor2;
    def.m_dimTx.m_byPen = dim.m_byPen2;
    // This replaces the whole of def, so it comes before the values read into x are stored; run
    // later, it could overwrite them. The reference d stays usable because def is assigned in
    // place.
    saveThrough(base, def, [&](CZlBase* work) { dim.ckSaveDefText(work); });
    CZlDimExAttr x;
    dim.ckGetCZlDimExAttr(base, &x);
    d.m_dVal[0] = x.m_dSpacing;
    d.m_dVal[1] = x.m_dDimDistance;
    d.m_dVal[2] = x.m_dOvershoot;
    d.m_dVal[3] = x.m_dShaftLength;
    d.m_dVal[4] = x.m_dShiftLineLength;
    d.m_dVal[5] = x.m_dSlantAngle;
    d.m_dV3 = x.m_dTermLength;
    d.m_dV7 = x.m_dLeaderTermLength;
    d.m_byV1 = x.m_byDecimals;
    d.m_byV2 = x.m_byMouldDigits;
    d.m_byV4 = x.m_byTermStart;
    d.m_byV6 = x.m_byLeaderTerm;
    d.m_byV8 = x.m_byNarrowTerm;
    // The sense is inverted here: a nonzero omit byte gives 0, a zero byte gives 1.
    CZlDef::ckSetDefZeroDisp(def.m_wFlag, x.m_byZeroOmit ? 0 : 1);
    // Only the value 1 counts as set; a 2, for instance, passes false. The arc type below follows
    // the same rule.
    CZlDef::ckSetDefDimDir(def.m_wFlag, x.m_byTermInside == 1);
    CZlDef::ckSetDefArcType(def.m_wFlag, x.m_byArcLenType == 1);
    CZlDef::ckSetDefCommaFlag(def.m_wFlag, x.m_byGroupMark);
    // Only these kinds write to m_dimEx; for the others its earlier values remain.
    switch (x.m_byKind) {
    case 10: case 11: case 12: case 13: case 14: case 19: case 20: case 23:
        def.m_dimEx.m_byRHLine = x.m_byExtLineStart ? 1 : 0;
        break;
    case 24: case 25: case 26:
        // Two bytes share one word, the line value low and the format high: 1 and 2 give 1 | 512 =
        // 513.
        def.m_dimEx.m_wV = WORD(x.m_byCoordDimLine | (x.m_byCoordFormat << 8));
        def.m_dimEx.m_byV = x.m_byCoordMark;
        def.m_dimEx.m_dV = x.m_dCoordMarkHeight;
        break;
    default: break;
    }
}

// The text values of a leader-bearing entity into the leader defaults.
void takePointerFont(const _CZlFont& f, CZlDef& def, bool clip) {
    ZlDefPointer& p = *def.ckGetDefPointer();
    p.m_dVal[0] = f.m_dHeight;
    p.m_dVal[1] = f.m_dWidth;
    p.m_dVal[2] = f.m_dCharPitch;
    p.m_dVal[3] = f.m_dLinePitch;
    p.m_dVal[4] = f.m_dSlant;
    p.m_byV1 = onOff(f.ckIsBoldText());
    p.m_byV2 = onOff(f.ckIsItalicText());
    // Callers that pass false leave the clip byte at its earlier default.
    if (clip) def.ckGetDefPntrEx2()->m_byV1 = onOff(f.ckIsClipText());
}

// Leader lines and texts, balloons and markers: the leader's colours and pens, the terminal
// and outline values the kind holds, and the text values of those with a text.
void takePointer(CZlEnt& e, CZlDef& def) {
    const int type = e.ckType();
    ZlDefPointer& p = *def.ckGetDefPointer();
    p.m_mcColorPtr = e.m_mcColor1;
    p.m_byPenPtr = e.m_byPen1;
    _CZlPointrerAttr a;
    // When the attributes cannot be read, the colours and pens are still taken, and only the
    // terminal and outline values keep their defaults.
    if (_CZlPointrerAttr::s_ckGetCZlPointrerAttr(&e, &a)) {
        // One bit per field number: a mask of 10 (binary 1010) holds fields 1 and 3. Fields not
        // held are skipped, so that the unused members of a do not overwrite good defaults.
        const unsigned held = _CZlPointrerAttr::s_ckHeldFields(type);
        auto has = [&](int field) { return (held & (1u << field)) != 0; };
        if (has(_CZlPointerMap::TERM_SIZE)) p.m_dV3 = a.m_dTermSize;
        if (has(_CZlPointerMap::TERM_KIND)) p.m_byV4 = a.m_byTermKind;
        if (has(_CZlPointerMap::SIZE2)) p.m_dV5 = a.m_dSize2;
        if (has(_CZlPointerMap::SIZE3)) def.ckGetDefPointerEx()->m_dV = a.m_dSize3;
        if (has(_CZlPointerMap::KIND2)) def.ckGetDefPointerEx()->m_byV = a.m_byKind2;
        if (has(_CZlPointerMap::KIND3)) def.ckGetDefPntrEx2()->m_byV2 = a.m_byKind3;
    }
    // Type 21 ends here, so the text colour, pen and font defaults are left alone.
    if (type == 21) return;
    p.m_mcColorTx = e.m_mcColor2;
    p.m_byPenTx = e.m_byPen2;
    // An entity without a font returns null and leaves the text values as they were.
    if (_CZlFont* f = e.ckVGet_CZlFont(0)) takePointerFont(*f, def, true);
}

// A tolerance leader's own values (frames and datums share them).
void takeTolLeader(const _CTvTolerL& l, CZlDef& def) {
    ZlDefToler& t = *def.ckGetDefToler();
    t.m_byV2 = l.m_byStyle;
    t.m_dV3 = l.m_dLink;
}

// Tolerance frames, leaders and datums: the leader and text colours and pens, then the
// frame, text and leader values of the kind.
void takeToler(CZlEnt& e, CZlDef& def) {
    ZlDefPointer& p = *def.ckGetDefPointer();
    ZlDefToler& t = *def.ckGetDefToler();
    p.m_mcColorPtr = e.m_mcColor1;
    p.m_byPenPtr = e.m_byPen1;
    p.m_mcColorTx = e.m_mcColor2;
    p.m_byPenTx = e.m_byPen2;
    // A datum keeps its terminal kind and size in the tolerance defaults, while the leaders below
    // put theirs in m_byV1 and in the pointer defaults' m_dV3. It therefore returns before that
    // part.
    if (auto* d = dynamic_cast<CZlDatum*>(&e)) {
        takeTolLeader(*d, def);
        t.m_byV4 = d->m_byTermKind;
        t.m_dV5 = d->m_dTermSize;
        t.m_mcColor = d->m_mcBox;
        t.m_byPen = d->m_byBoxPen;
        t.m_dVal[0] = d->m_dBoxSize;
        t.m_dVal[1] = d->m_dBoxMargin;
        takePointerFont(d->m_font, def, false);
        p.m_dwV = DWORD(d->m_font.m_iFont);
        return;
    }
    auto* l = dynamic_cast<CZlTolLn*>(&e);
    if (!l) return;
    takeTolLeader(*l, def);
    t.m_byV1 = l->m_byTermKind;
    p.m_dV3 = l->m_dTermSize;
    // Frame values are taken only from an entity that passed the leader cast above as well; a
    // plain leader leaves them unchanged.
    if (auto* f = dynamic_cast<CZlToler*>(&e)) {
        t.m_mcColor = f->m_mcFrame;
        t.m_byPen = f->m_byFramePen;
        t.m_dVal[0] = f->m_dRowH;
        t.m_dVal[1] = f->m_dMargin;
        t.m_mcColor2 = f->m_mcCmt;
        t.m_byV6 = f->m_byCmtPen;
        takePointerFont(f->m_font, def, false);
        p.m_dwV = DWORD(f->m_font.m_iFont);
        // The second font gives only its index and its bold and italic switches; its sizes are not
        // carried over.
        t.m_dwV = DWORD(f->m_fontCmt.m_iFont);
        t.m_byE[0] = onOff(f->m_fontCmt.ckIsBoldText());
        t.m_byE[1] = onOff(f->m_fontCmt.ckIsItalicText());
    }
}

void takePlistFont(const _CZlFont& f, ZlDefPListFont& d) {
    d.m_dVal[0] = f.m_dHeight;
    d.m_dVal[1] = f.m_dWidth;
    d.m_dVal[2] = f.m_dCharPitch;
    d.m_dVal[3] = f.m_dLinePitch;
    d.m_dVal[4] = f.m_dSlant;
    // The direction vector becomes an angle in radians: (1, 0) gives 0, (0, 1) about 1.571 and
    // (-1, 0) about 3.142.
    d.m_dVal[5] = std::atan2(f.m_vtDir.y, f.m_vtDir.x);
    d.m_dwV = DWORD(f.m_iFont);
    d.m_byE[0] = onOff(f.ckIsBoldText());
    d.m_byE[1] = onOff(f.ckIsItalicText());
}

// A parts list: its layout, line and text attributes and its two fonts.
void takePlist(CZlPlist& pl, CZlDef& def) {
    ZlDefPList& d = *def.ckGetDefPList();
    d.framePen() = pl.m_byPen1;
    d.frameColour() = pl.m_mcColor1;
    d.titlePen() = pl.m_byPen2;
    d.titleColour() = pl.m_mcColor2;
    d.frameLType() = pl.m_byFrameLType;
    d.rulePen() = pl.m_byRulePen;
    d.ruleColour() = pl.m_mcRule;
    d.ruleLType() = pl.m_byRuleLType;
    d.boundPen() = pl.m_byBoundPen;
    d.boundColour() = pl.m_mcBound;
    d.boundLType() = pl.m_byBoundLType;
    d.valuePen() = pl.m_byValPen;
    d.valueColour() = pl.m_mcVal;
    d.placement() = pl.m_byPlace;
    d.titleBottom() = pl.m_byTitleBottom;
    d.display() = pl.m_byDisp;
    takePlistFont(pl.m_fontTitle, d.m_font[0]);
    takePlistFont(pl.m_fontValue, d.m_font[1]);
}

} // namespace

// The null test must stay first, since the later tests call through the pointer.
bool CKOpSameInit::ckIsRefused(CZlEnt* ent) {
    // A symbol is picked through its members.
    return !ent || ent->ckIsSymbolized() || ckIsRefused(ent->ckType());
}

bool CKOpSameInit::ckIsRefused(int type) {
    // None of these types has a case of its own in ckTakeEntDefaults.
    return type == 27 || type == 44 || type == 45 || type == 47 || type == 53 || type == 70;
}

// Expects def to be filled already, normally with a copy of the base's defaults, because only
// values the entity holds are replaced. The common attributes come first, then those of its type;
// a type without a case gets just the common ones.
void CKOpSameInit::ckTakeEntDefaults(CZlEnt* ent, CZlBase* base, CZlDef& def) {
    if (!ent || !base) return;
    def.ckSetDefColor(ent->m_mcColor1);
    def.ckSetDefPen(ent->m_byPen1);
    def.ckSetDefColorC(ent->m_byColorC);
    def.ckSetDefLType(ent->m_byLType);
    // Bit 0 of the flag word selects the mode: a word of 5 gives 2, a word of 4 gives 1.
    def.ckSetDefRCMode((ent->m_wFlag & 0x1) ? 2 : 1);
    switch (ent->ckType()) {
    case 2:
    case 10:
    // The common attributes set above are already in def, so they enter the work drawing too.
    case 48: saveThrough(base, def, [&](CZlBase* work) { ent->ckSaveDef(work, 1); }); break;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 71:
        // The cast guards against a type number whose object is of another class; then only the
        // common attributes are taken.
        if (auto* dim = dynamic_cast<CZlDim*>(ent)) takeDim(*dim, base, def);
        break;
    case 21: case 22: case 23: case 24: case 56: case 57: takePointer(*ent, def); break;
    case 46:
        if (auto* pl = dynamic_cast<CZlPlist*>(ent)) takePlist(*pl, def);
        break;
    case 60: case 61: case 62: takeToler(*ent, def); break;
    case 7:
        // The hole defaults hold the centre cross: its pen, colour and reach beyond the circle
        // (what new holes load), not the size of the picked hole.
        if (auto* h = dynamic_cast<CZlHole*>(ent)) def.ckSetDefHole(h->m_byPen2, h->m_mcColor2, h->m_dExtLen);
        break;
    case 49:
        if (const CZlFill* f = CZlFill::s_ckAsFill(ent)) takeFillPattern(*f, def);
        // The result is ignored: a hatching without an editable pattern still passes on its colour
        // and pen.
        break;
    default:
        break;
    }
}

void CKOpSameInit::ckClearNaviState() {
    // Cleared before anything can return, so a miss or a refused entity leaves no earlier mark
    // standing.
    m_navi.m_uNaviEnt = 0;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->_ckSelObj(&m_vtMouse, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) || !ent ||
        ckIsRefused(ent))
        return;
    m_navi.m_iSnapEnt[0] = index;
    m_navi.m_uNaviEnt = 256;
    m_vtCursor = m_vtMouse;
}

int CKOpSameInit::ckOnStep() { return ckIsOtherDoc() ? ckOnStepOtherDoc() : ckOnStepSameDoc(); }

int CKOpSameInit::ckOnStepSameDoc() { return ckStep(m_pBase, true); }

int CKOpSameInit::ckOnStepOtherDoc() {
    // Without a source state there is nothing to pick from yet, so the step goes to the base
    // class.
    if (!ckGetSourceStateIf()) return CKOperate::ckOnStep();
    return ckStep(ckGetSrcBase(), false);
}

// base supplies the defaults and receives the layer; sameDoc decides which redraws and
// notifications follow. Returns -2 when the command has ended, otherwise the base class's result.
int CKOpSameInit::ckStep(CZlBase* base, bool sameDoc) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!ckIsReady() || !base || !grp) return CKOperate::ckOnStep();
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->_ckSelObj(&m_vtMouse, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) || !ent ||
        ckIsRefused(ent)) {
        if (!sameDoc) m_pDoc->UpdateAllViews(nullptr, 0);
        return CKOperate::ckOnStep();
    }
    m_pEnt = ent;
    m_pAttr = ent;
    // A full copy, so the take functions work on m_def and the base's own defaults stay untouched
    // while the sheet is open.
    m_def = *base->thisDef();
    ckTakeEntDefaults(ent, base, m_def);

    int answer = IDCANCEL;
    BOOL finish = 0;
    CDlgSetInitValue::sm_iInitMode = 0;
    CDlgSetInitValue::sm_pcEnt = ent;
    {
        CDlgSetInitValue sheet(QStringLiteral("同様初期値"), m_pDoc->ckGetMainFrameWnd(), 0);
        CDlgSetInitValue::sm_pcZlBase = base;
        CDlgSetInitValue::sm_cZlWrk = m_def;
        CDlgSetInitValue::sm_cZlDef = *base->thisDef();
        // The sheet's layer numbers count from 0 and the drawing's from 1: layer 3 is passed as 2,
        // and 1 is added again when the choice is stored.
        CDlgSetInitValue::sm_nLayerEnt = int(ent->m_wLayer) - 1;
        CDlgSetInitValue::sm_nLayerOrg = base->ckGetCurLayer() - 1;
        sheet.SetHelpID(int(kSameInitCmd));
        answer = sheet.DoModal();
        // Must be read inside this block, because the sheet is destroyed at its end.
        finish = sheet.ckIsFinish();
    }
    // Read back from the static rather than from base, so that a layer changed while the sheet was
    // open is the one stored.
    const int layer = CDlgSetInitValue::sm_nLayerOrg;
    // The statics outlive this step, so the pointers are reset on every answer and cannot refer to
    // an entity or base deleted later.
    CDlgSetInitValue::sm_pcEnt = nullptr;
    CDlgSetInitValue::sm_pcZlBase = nullptr;
    if (answer == IDOK) {
        base->ckSetCurLayer(layer + 1);
        tvui::SendMessage(m_pDoc->ckGetMainFrameWnd(), WM_COMMAND, ID_FILTER_REFRESH, 0);
        if (sameDoc) {
            // Only a change in the own document is announced to it and to the waiting parent
            // command.
            m_pDoc->ckOnSysDefChx();
            if (m_pParentOp) m_pParentOp->ckOnDefChange(1);
        }
        ckSetModifiedFlag(1);
    } else if (sameDoc) {
        m_pDoc->UpdateAllViews(nullptr, 0);
    }
    // Tested apart from the answer, so the sheet can end the command after a cancel as well as
    // after OK.
    if (finish) {
        ckEndInterupt();
        return -2;
    }
    return CKOperate::ckOnStep();
}
