/*
 * Edits the font and the pointer attributes of a marker through one set of controls, each governed
 * by a byte of the caller's maps. Opening the dialog sets the edit ranges, loads the records into
 * the controls and keeps copies of two maps for a reset. Loading a style file changes only the
 * controls and, for entity attributes such as colours and pens, a pending copy; ckStoreResult
 * carries both to the caller. Throughout, the marker length is held at or above the marker size,
 * and the triangle shape switches the length off.
 */
#include "ui/dialogs/sty_mark_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace stydlg;

namespace {

using M = CPdlgStyMark;
// Pairs each font control with its map byte. The constructor, the load and the store all run over
// this table, so a row added here is registered and exchanged by all three.
const CPdlgStyBase::FontRow kMarkFontRows[] = {
    {M::IDC_FONT, _CZlFontMap::FONT, false},          {M::IDC_HEIGHT, _CZlFontMap::HEIGHT, false},
    {M::IDC_WIDTH, _CZlFontMap::WIDTH, false},        {M::IDC_CHARPITCH, _CZlFontMap::CHARPITCH, true},
    {M::IDC_LINEPITCH, _CZlFontMap::LINEPITCH, false}, {M::IDC_SLANT, _CZlFontMap::SLANT, true},
    {M::IDC_DIR, _CZlFontMap::DIR, true},             {M::IDC_ITALIC, _CZlFontMap::ITALIC, true},
    {M::IDC_BOLD, _CZlFontMap::BOLD, true},           {M::IDC_CLIP, _CZlFontMap::CLIP, true},
    {M::IDC_CLIPRATIO, _CZlFontMap::CLIPRATIO, true},
};

// Zero-based position of the triangle in the shape list built in BuildTemplate; the two must
// change together.
constexpr int kMarkTriangle = 7;

} // namespace

// Registers every control with its value kind before any exchange. Font rows not named in the
// switch count as lengths, so a new index or angle row needs its own case.
CPdlgStyMark::CPdlgStyMark(QWidget* parent) : CPdlgStyBase(IDD, parent) {
    for (const FontRow& r : kMarkFontRows) {
        Xk kind = Xk::Len;
        switch (r.field) {
        case _CZlFontMap::FONT: case _CZlFontMap::CLIP: case _CZlFontMap::ITALIC: case _CZlFontMap::BOLD:
            kind = Xk::Index;
            break;
        case _CZlFontMap::SLANT: case _CZlFontMap::DIR: kind = Xk::Ang; break;
        default: break;
        }
        addCtl(r.id, kind);
    }
    for (int id : {IDC_MARKSIZE, IDC_MARKLEN, IDC_TERMLEN}) addCtl(id, Xk::Len);
    for (int id : {IDC_MARKTYPE, IDC_TERMKIND, IDC_SHAPECLIP}) addCtl(id, Xk::Index);
    // Start value that stands when no font record is given, because loadAll then skips the font
    // group.
    num(IDC_CLIPRATIO) = 1.0;
}

void CPdlgStyMark::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"ポインタスタイル"));
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* box = new QGroupBox(QStringLiteral(u"文字フォント"), this);
    auto* g = new QGridLayout(box);
    auto* font = new CkFontComboBox(box);
    tvui::SetDlgCtrlID(font, IDC_FONT);
    font->Initialize();
    addRow(g, 0, 0, u"ﾌｫﾝﾄ(&F)：", font);
    addRow(g, 1, 0, u"高さ(&H)：", makeEdit(box, IDC_HEIGHT));
    addRow(g, 2, 0, u"幅(&W)：", makeEdit(box, IDC_WIDTH));
    addRow(g, 3, 0, u"字間(&G)：", makeEdit(box, IDC_CHARPITCH));
    addRow(g, 4, 0, u"行間(&V)：", makeEdit(box, IDC_LINEPITCH));
    addRow(g, 5, 0, u"傾き(&A)：", makeEdit(box, IDC_SLANT));
    addRow(g, 6, 0, u"角度(&R)：", makeEdit(box, IDC_DIR));
    addRow(g, 7, 0, u"斜体(&I)：", makeOnoff(box, IDC_ITALIC));
    addRow(g, 8, 0, u"太字(&B)：", makeOnoff(box, IDC_BOLD));
    addRow(g, 9, 0, u"クリップ(&K)：", makeOnoff(box, IDC_CLIP));
    addRow(g, 10, 0, u"クリップ係数(&Z)：", makeEdit(box, IDC_CLIPRATIO));
    columns->addWidget(box);

    auto* pbox = new QGroupBox(QStringLiteral(u"ポインタ"), this);
    auto* p = new QGridLayout(pbox);
    addRow(p, 0, 0, u"ﾏｰｶｰｻｲｽﾞ(&S)：", makeEdit(pbox, IDC_MARKSIZE));
    addRow(p, 1, 0, u"ﾏｰｶｰ長さ(&N)：", makeEdit(pbox, IDC_MARKLEN));
    // The item position is itself the stored value: kUpdataData2 writes the selected index as a
    // byte into the record. Reordering the list would change the meaning of existing data.
    addRow(p, 2, 0, u"ﾏｰｶｰ形状(&T)：",
           makeCombo(pbox, IDC_MARKTYPE,
                     {u"両丸", u"左丸", u"右丸", u"両ﾄｶﾞﾘ", u"左ﾄｶﾞﾘ", u"右ﾄｶﾞﾘ", u"四角", u"三角"}));
    addRow(p, 3, 0, u"端末記号(&M)：", makeCombo(pbox, IDC_TERMKIND, kTermItems()));
    addRow(p, 4, 0, u"端末記号長(&L)：", makeEdit(pbox, IDC_TERMLEN));
    addRow(p, 5, 0, u"形状ｸﾘｯﾌﾟ(&J)：", makeCombo(pbox, IDC_SHAPECLIP, {u"オフ", u"オン"}));
    columns->addWidget(pbox);
    top->addLayout(styButtons(this));
}

BOOL CPdlgStyMark::OnInitDialog() {
    CPdlgStyBase::OnInitDialog();
    setFontEditRanges(true);
    // The size must be above zero, while the terminator length below may be exactly 0.
    setEditRange(IDC_MARKSIZE, QNEDIT_KIND_DOUBLE, 1e-6, 1e15);
    setEditRange(IDC_TERMLEN, QNEDIT_KIND_DOUBLE, 0, 1e15);
    loadAll();
    // These copies serve OnStyleReset, and OnStyleLoad also asks the font copy whether the font
    // applies.
    if (m_pFontMap) m_savedFontMap = *m_pFontMap;
    if (m_pAttrMap) m_savedAttrMap = *m_pAttrMap;
    m_bPendAttr = false;
    m_pendMap = _CZlEntAttrMAP{};
    return TRUE;
}

// Loads each record only if both it and its map are present. The lower limit of the length comes
// last because it is the size just loaded.
void CPdlgStyMark::loadAll() {
    if (m_pFont && m_pFontMap) kUpdataData1(1, *m_pFont, *m_pFontMap);
    if (m_pPtrAttr && m_pPtrMap) kUpdataData2(1, *m_pPtrAttr, *m_pPtrMap);
    setEditRange(IDC_MARKLEN, QNEDIT_KIND_DOUBLE, num(IDC_MARKSIZE), 1e15);
}

int CPdlgStyMark::kUpdataData1(int load, _CZlFont& font, _CZlFontMap& map) {
    if (!GetDlgItem(IDC_FONT)) return 0;
    if (load) {
        loadFontGroup(font, map, kMarkFontRows);
        showLoaded();
        // Bit 0x40 marks an attribute that does not apply; the font rule is then left out.
        if (!(map.m_by[_CZlFontMap::FONT] & 0x40)) applyFontRule();
    } else {
        storeFontGroup(font, map, kMarkFontRows);
    }
    return 1;
}

// Moves the six pointer values between controls and record. Returns 0 when the controls do not
// exist, 1 after a load, and after a store 1 only if at least one row passed the write test.
int CPdlgStyMark::kUpdataData2(int load, _CZlPointrerAttr& attr, _CZlPointerMap& map) {
    if (!GetDlgItem(IDC_MARKSIZE)) return 0;
    struct Row {
        int id, byte;
    };
    static constexpr Row rows[] = {{IDC_TERMKIND, _CZlPointerMap::TERM_KIND}, {IDC_TERMLEN, _CZlPointerMap::TERM_SIZE},
                                   {IDC_MARKSIZE, _CZlPointerMap::SIZE2},     {IDC_MARKLEN, _CZlPointerMap::SIZE3},
                                   {IDC_MARKTYPE, _CZlPointerMap::KIND2},     {IDC_SHAPECLIP, _CZlPointerMap::KIND3}};
    // Any byte not tested here ends at m_dSize3, so call it only after isReal has accepted the
    // byte. A new real row needs a branch here and an entry in isReal.
    auto real = [&attr](int byte) -> double& {
        return byte == _CZlPointerMap::TERM_SIZE ? attr.m_dTermSize
               : byte == _CZlPointerMap::SIZE2   ? attr.m_dSize2
                                                 : attr.m_dSize3;
    };
    auto kind = [&attr](int byte) -> BYTE& {
        return byte == _CZlPointerMap::TERM_KIND ? attr.m_byTermKind
               : byte == _CZlPointerMap::KIND2   ? attr.m_byKind2
                                                 : attr.m_byKind3;
    };
    auto isReal = [](int byte) {
        return byte == _CZlPointerMap::TERM_SIZE || byte == _CZlPointerMap::SIZE2 || byte == _CZlPointerMap::SIZE3;
    };
    if (load) {
        for (const Row& r : rows) {
            const BYTE b = map.m_by[r.byte];
            num(r.id) = 0.0;
            sel(r.id) = -1;
            // Undefined means 0x80 set with 0x01 clear: 0x80 is undefined, while 0x81 and 0x00 are
            // defined.
            setUndef(r.id, (b & 0x80) && !(b & 0x01));
            const bool applicable = !(b & 0x40);
            if (applicable) {
                if (isReal(r.byte)) num(r.id) = real(r.byte);
                else sel(r.id) = kind(r.byte);
            }
            setApplicable(r.id, applicable);
        }
        showLoaded();
        setEditRange(IDC_MARKLEN, QNEDIT_KIND_DOUBLE, num(IDC_MARKSIZE), 1e15);
        // A length ruled out by 0x40 keeps the state setApplicable gave it.
        if (isApplicable(IDC_MARKLEN)) EnableDlgItem(UINT(IDC_MARKLEN), sel(IDC_MARKTYPE) != kMarkTriangle);
        return 1;
    }
    int written = 0;
    for (const Row& r : rows) {
        BYTE& b = map.m_by[r.byte];
        const bool defined = !isUndef(r.id);
        // With size 5 and length 3 the stored length becomes 5. A disabled length is not raised,
        // so the triangle leaves the record's value alone.
        if (r.id == IDC_MARKLEN && num(IDC_MARKLEN) < num(IDC_MARKSIZE) && defined && isCtlEnabled(IDC_MARKLEN))
            num(IDC_MARKLEN) = num(IDC_MARKSIZE);
        if (defined && !(b & 0x40) && isCtlEnabled(r.id)) {
            if (isReal(r.byte)) {
                writeLength(r.id, num(r.id), real(r.byte));
            } else if (sel(r.id) >= 0) {
                // An index of -1 means no selection and would turn into 255 as a byte, hence the
                // test.
                kind(r.byte) = BYTE(sel(r.id));
            }
            if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(r.id))) e->SetModify(FALSE);
            written = 1;
        }
        // Only bit 0x01 changes, the others survive: a defined row turns 0x80 into 0x81, an
        // undefined one turns 0x81 into 0x80.
        b = defined ? BYTE(b | 0x01) : BYTE(b & ~0x01);
        if (r.id == IDC_MARKLEN) setEditRange(IDC_MARKLEN, QNEDIT_KIND_DOUBLE, num(IDC_MARKSIZE), 1e15);
    }
    return written;
}

void CPdlgStyMark::OnSelchangeMarkType() {
    // Read from the combo itself: a full exchange would stop at a length the user is still
    // typing.
    sel(IDC_MARKTYPE) = tvui::ComboBoxGetCurSel(GetDlgItem(IDC_MARKTYPE));
    if (isApplicable(IDC_MARKLEN)) EnableDlgItem(UINT(IDC_MARKLEN), sel(IDC_MARKTYPE) != kMarkTriangle);
}

// Brings the length up to the size shown now: size 4 with length 2.5 gives 4. An unreadable size
// ends the method with nothing changed, whereas an unreadable length is replaced by the size.
void CPdlgStyMark::raiseMarkerLength() {
    double size = 0, length = 0;
    if (!GetEquValue(IDC_MARKSIZE, size)) return;
    setEditRange(IDC_MARKLEN, QNEDIT_KIND_DOUBLE, size, 1e15);
    if (GetEquValue(IDC_MARKLEN, length) && length >= size) return;
    num(IDC_MARKSIZE) = size;
    num(IDC_MARKLEN) = size;
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_MARKLEN))) {
        e->SetWindowText(RoundValText(size, CKUi::sm_nDecL));
        e->SetModify(TRUE);
    }
}

// Entering the length field picks up a size edited just before, so the user starts from a
// permitted value.
void CPdlgStyMark::OnEnSetfocusEditMarklen() { raiseMarkerLength(); }

void CPdlgStyMark::OnOK() {
    // A marker length below the size is raised to it before the entries are checked.
    if (isCtlEnabled(IDC_MARKLEN) && !isUndef(IDC_MARKLEN)) raiseMarkerLength();
    CPdlgStyBase::OnOK();
}

// A null cmdUI marks a real notification, not a request to update the state of a command.
// Everything but the two cases handled here goes to the base class.
BOOL CPdlgStyMark::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_MARKTYPE) && code == int(CBN_SELCHANGE)) {
        OnSelchangeMarkType();
        return TRUE;
    }
    if (!cmdUI && id == UINT(IDC_MARKLEN) && code == int(EN_SETFOCUS)) {
        OnEnSetfocusEditMarklen();
        return TRUE;
    }
    return CPdlgStyBase::OnCmdMsg(id, code, cmdUI);
}

void CPdlgStyMark::OnStyleLoad() {
    // Takes over the current entries first, since the file does not supply every control: the text
    // direction, for one, keeps what the user entered.
    UpdateData(TRUE);
    CZlDef def;
    const int read = readStyleFile(7, def, 1);
    const bool whole = m_bLoadAll;
    // Cleared before the failure exit, so that a failed read does not leave the switch on for the
    // next load.
    m_bLoadAll = 0;
    if (read < 0) return;
    const ZlDefPointer* d = def.ckGetDefPointer();
    const ZlDefPointerEx* e = def.ckGetDefPointerEx();
    const ZlDefPntrEx2W* x = def.ckGetDefPntrEx2();
    if (whole && m_pAttr) {
        // Kept in the dialog until OK: a cancelled dialog leaves the caller's attributes alone.
        if (!m_bPendAttr) m_pendAttr = *m_pAttr;
        m_bPendAttr = true;
        m_pendAttr.m_mcColor1 = d->m_mcColorPtr;
        m_pendAttr.m_mcColor2 = d->m_mcColorTx;
        m_pendAttr.m_byPen1 = d->m_byPenPtr;
        m_pendAttr.m_byPen2 = d->m_byPenTx;
        for (int i : {int(_CZlEntAttrMAP::COLOR1), int(_CZlEntAttrMAP::COLOR2), int(_CZlEntAttrMAP::PEN1),
                      int(_CZlEntAttrMAP::PEN2)})
            m_pendMap.m_by[i] |= 0x01;
        // Line type, colour and the CLINE flag are taken only on result 0; other non-negative
        // results bring just colours and pens.
        if (read == 0) {
            m_pendAttr.m_byLType = def.ckGetDefLType();
            m_pendAttr.m_byColorC = def.ckGetDefColorC();
            if (def.ckGetDefRCmode() == 1) m_pendAttr.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
            else m_pendAttr.m_wFlag |= _CZlEntAttr::CLINE;
            for (int i : {int(_CZlEntAttrMAP::LTYPE), int(_CZlEntAttrMAP::CLINE), int(_CZlEntAttrMAP::COLORC)})
                m_pendMap.m_by[i] |= 0x01;
        }
    }
    // With a base, the low 16 bits of the file's font number are converted by ckFontL2G; without
    // one the number is used as it stands.
    sel(IDC_FONT) = m_pZlBase ? m_pZlBase->ckFontL2G(int16_t(d->m_dwV)) : int(d->m_dwV);
    num(IDC_TERMLEN) = d->m_dV3;
    num(IDC_MARKSIZE) = d->m_dV5;
    num(IDC_HEIGHT) = d->m_dVal[0];
    num(IDC_WIDTH) = d->m_dVal[1];
    num(IDC_CHARPITCH) = d->m_dVal[2];
    num(IDC_LINEPITCH) = d->m_dVal[3];
    num(IDC_SLANT) = _kStyAngDeg(d->m_dVal[4]);
    sel(IDC_TERMKIND) = d->m_byV4;
    // The file counts these switches from 1 and the combo from 0: 2 selects item 1, 1 selects item
    // 0, and 0 gives -1, no selection. The shape clip further down is taken without this shift.
    sel(IDC_BOLD) = int(d->m_byV1) - 1;
    sel(IDC_ITALIC) = int(d->m_byV2) - 1;
    sel(IDC_CLIP) = int(x->m_byV1) - 1;
    sel(IDC_MARKTYPE) = e->m_byV;
    sel(IDC_SHAPECLIP) = x->m_byV2;
    num(IDC_CLIPRATIO) = x->m_dV;
    num(IDC_MARKLEN) = e->m_dV;
    if (!(m_savedFontMap.m_by[_CZlFontMap::FONT] & 0x40)) {
        UpdateData(FALSE);
        applyFontRule();
    }
    // After a load every control counts as defined, so a later store marks all pointer rows with
    // 0x01.
    clearAllUndef();
    UpdateData(FALSE);
}

// Puts back the saved maps, drops pending entity attributes and reads the records again, so the
// entries made in the controls are lost.
void CPdlgStyMark::OnStyleReset() {
    if (m_pAttrMap) *m_pAttrMap = m_savedAttrMap;
    if (m_pFontMap) *m_pFontMap = m_savedFontMap;
    m_bPendAttr = false;
    m_pendMap = _CZlEntAttrMAP{};
    loadAll();
}

void CPdlgStyMark::ckStoreResult() {
    if (m_pFont && m_pFontMap) {
        kUpdataData1(0, *m_pFont, *m_pFontMap);
        if (m_pPtrAttr && m_pPtrMap) kUpdataData2(0, *m_pPtrAttr, *m_pPtrMap);
    }
    if (m_bPendAttr && m_pAttr && m_pAttrMap) {
        m_pAttr->ckChx_CZlEntAttr(m_pendAttr, m_pendMap);
        // Bits are added, not copied, so marks already in the caller's map remain.
        for (int i = 0; i < _CZlEntAttrMAP::SIZE; ++i) m_pAttrMap->m_by[i] |= m_pendMap.m_by[i];
    }
    // Keeps a second store from applying the same pending attributes again.
    m_bPendAttr = false;
}
