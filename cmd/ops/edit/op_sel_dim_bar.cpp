// The option bar of the dimension modify command: its tables, the exchange, the control
// handlers, the selection-bar state, the option values and the Shift+F2..F6 keys.

#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QComboBox>

#include <cmath>
#include <functional>

namespace {

constexpr int kSdbNoteChange = 1;
// Compared with ckType() and ckGetFirstEntType(); it has nothing to do with control id 71, which
// is the multi-row list in the tables below.
constexpr int kSdbCoordType = 71;

// Bitmaps and tips are parallel arrays, so entry i of one belongs to entry i of the other. The
// shorter lists drop entries from the middle and keep the symmetric position last, so the same
// index means different things in different lists: symmetric is 4 in the five-entry list, 2 in the
// three-entry one. ckPosIndexToKind and startPosIndex depend on this order.
constexpr UINT kSdbPosBmp5[] = {9129, 9130, 9131, 9132, 9195};
const char16_t* const kSdbPosTexts5[] = {u"通常位置", u"任意位置", u"任意引出", u"平行引出", u"対称位置"};
constexpr UINT kSdbPosBmp4[] = {9129, 9130, 9131, 9195};
const char16_t* const kSdbPosTexts4[] = {u"通常位置", u"任意位置", u"任意引出", u"対称位置"};
constexpr UINT kSdbPosBmp3[] = {9129, 9130, 9195};
const char16_t* const kSdbPosTexts3[] = {u"通常位置", u"任意位置", u"対称位置"};
constexpr UINT kSdbPosBmp2[] = {9129, 9195};
const char16_t* const kSdbPosTexts2[] = {u"通常位置", u"対称位置"};
const CKRBarBmpList kSdbPos5{5, kSdbPosBmp5, kSdbPosTexts5};
const CKRBarBmpList kSdbPos4{4, kSdbPosBmp4, kSdbPosTexts4};
const CKRBarBmpList kSdbPos3{3, kSdbPosBmp3, kSdbPosTexts3};
const CKRBarBmpList kSdbPos2{2, kSdbPosBmp2, kSdbPosTexts2};
// Entry 0 is ON, so m_nMultiLayer == 0 means that the multi-row display is switched on.
constexpr UINT kSdbMultiBmp[] = {9182, 9183};
const char16_t* const kSdbMultiTexts[] = {u"ON", u"OFF"};
const CKRBarBmpList kSdbMulti{2, kSdbMultiBmp, kSdbMultiTexts};
// The entry position is itself the value stored in m_byTermStart and m_byTermEnd, and onTerminal
// accepts 0 to 4. Reordering the list would change the meaning of stored values.
constexpr const char16_t* kSdbTermList = u"なし\n矢\nスラッシュ\n丸\n塗り潰し";

CKRBarItemDef sdbItem(WORD code, short width, WORD flags, CKRBarData data, const char16_t* tip) {
    CKRBarItemDef d;
    d.code = code;
    d.width = width;
    d.flags = flags;
    d.data = data;
    d.tip = tip;
    return d;
}
CKRBarItemDef sdbLabel(const char16_t* text) { return sdbItem(RBC_LABEL, 0, 0, rbText(text), nullptr); }
CKRBarItemDef sdbSpace(short n) { return sdbItem(RBC_SPACER, n, 0, {}, nullptr); }

// The entry of a combo or picture list (-1: none).
int sdbSel(QWidget* w) {
    // A missing control gives the same -1 as an empty selection, so callers need only test for a
    // negative index.
    if (!w) return -1;
    // Bar controls are either a QComboBox or a widget that answers the combo messages; both kinds
    // must be handled here and in sdbSetSel.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
    return int(tvui::SendMessage(w, CB_GETCURSEL, 0, 0));
}
// An index of -1 clears the selection; the exchange uses that for attributes that do not apply to
// the selection.
void sdbSetSel(QWidget* w, int index) {
    if (!w) return;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(index);
    else
        tvui::SendMessage(w, CB_SETCURSEL, WPARAM(index), 0);
}
// Shows the control as undefined while the selected dimensions differ in this attribute, and takes
// the mark off again once they agree. Ids that ckPrepare yields no widget for are skipped.
void sdbMark(CKRBarExchange* ex, int id, BYTE flag) {
    if (QWidget* w = ex->ckPrepare(id, RBX_WRITEONLY)) ckbar::setUndef(w, (flag & ZLMAP_VARIES) != 0);
}
bool sdbRadius(int k) { return seldim::in(k, {10, 11, 12, 19, 23}); }
bool sdbDiameter(int k) { return seldim::in(k, {13, 16, 20, 22}); }
// Bit 1 of a direction code: steeper than 45 degrees.
bool sdbVertical(int code) { return (code & 2) != 0; }

} // namespace

// Kinds whose bar has the single terminal list 42 instead of the pair 42 and 43. The exchange and
// onTerminal both branch on this test, so that the end shown is also the end written.
bool CKOpSelDim::oneTerminal(int kind) {
    return seldim::in(kind, {5, 7, 14, 21}) || sdbRadius(kind) || sdbDiameter(kind) || (kind >= 24 && kind <= 26);
}

// ---- tables ----

void CKOpSelDim::setTermLabels() {
    // Has to run before buildTable, which copies the label pointers into the items.
    int dir = 0;
    ckGetSelDimAttr(1, &dir, nullptr);
    // dir packs two direction codes, the first end in the high four bits and the second in the low
    // four. For example 0x23 gives codes 2 and 3, both with bit 1 set, so the ends are named upper
    // and lower; 0x10 gives 1 and 0, so they are named left and right.
    const bool v1 = sdbVertical((dir >> 4) & 0xF), v2 = sdbVertical(dir & 0xF);
    const bool firstNA = (ckDimExMap().m_by[13] & ZLMAP_NA) != 0;
    if (v1 && v2) {
        m_pszTermLabel[0] = u"上端末記号：";
        m_pszTermLabel[1] = u"下端末記号：";
        m_pszTermLabel[2] = firstNA ? u"下端末記号：" : u"上端末記号：";
    } else if (!v1 && !v2) {
        m_pszTermLabel[0] = u"左端末記号：";
        m_pszTermLabel[1] = u"右端末記号：";
        m_pszTermLabel[2] = firstNA ? u"右端末記号：" : u"左端末記号：";
    } else {
        // With one steep and one flat end neither pair of names fits both, so the ends are merely
        // numbered.
        m_pszTermLabel[0] = u"第一端末記号：";
        m_pszTermLabel[1] = u"第二端末記号：";
        m_pszTermLabel[2] = u"端末記号：";
    }
}

// Composes the table from the small builders below into m_barDef and returns a pointer into that
// vector. The pointer holds only until the next call, which clears and refills it.
const CKRBarItemDef* CKOpSelDim::buildTable(int table) {
    // startPosIndex reads this number later to know how long the shown position list is, so a
    // table given another list needs a matching change there.
    m_nBarTable = table;
    std::vector<CKRBarItemDef>& t = m_barDef;
    t.clear();
    const auto bmp = [&](WORD id, UINT bitmap, const char16_t* tip) { t.push_back(sdbItem(id, 0, 0, rbBitmap(bitmap), tip)); };
    const auto pos = [&](const CKRBarBmpList* list) { t.push_back(sdbItem(70, 0, 0, rbList(list), u"寸法値位置")); };
    const auto pitch = [&] {
        t.push_back(sdbLabel(u"間隔："));
        t.push_back(sdbItem(169, 44, 0x108, {}, nullptr));
        t.push_back(sdbItem(112, 0, 0, {}, nullptr));
    };
    const auto term = [&](WORD id, const char16_t* label) {
        t.push_back(sdbLabel(label));
        t.push_back(sdbItem(id, 50, 0, rbText(kSdbTermList), nullptr));
    };
    const auto both = [&] {
        term(42, m_pszTermLabel[0]);
        term(43, m_pszTermLabel[1]);
    };
    const auto check = [&](WORD id, const char16_t* tip) {
        t.push_back(sdbItem(id, 0, 0, rbBitmap(id == 81 ? 9161 : 9162), tip));
    };
    const auto tail = [&](bool del) {
        if (del) bmp(53, 9163, u"寸法削除");
        bmp(54, 9164, u"寸法分解");
        t.push_back(sdbItem(71, 0, 0, rbList(&kSdbMulti), u"多段表示"));
    };
    // A null list leaves the position item out.
    const auto head = [&](const CKRBarBmpList* list) {
        bmp(51, 9023, u"寸法値編集");
        if (list) pos(list);
        bmp(52, 9086, u"寸法スタイル");
    };
    switch (table) {
    case 1:
        head(&kSdbPos5), pitch(), both();
        check(81, u"並列割込寸法追加"), check(82, u"直列割込寸法追加");
        tail(true);
        break;
    case 2: head(&kSdbPos3), pitch(), both(), check(82, u"割込寸法追加"), tail(true); break;
    case 3: head(&kSdbPos3), pitch(), term(42, u"端末記号："), check(81, u"割込寸法追加"), tail(true); break;
    // The only table with the align button 55; the exchange enables it according to
    // ckIsDimoAlignAble().
    case 4:
        head(&kSdbPos3), pitch(), term(42, u"端末記号："), check(82, u"割込寸法追加"), tail(false);
        bmp(55, 9192, u"金型整列");
        break;
    case 5:
        bmp(52, 9086, u"寸法スタイル");
        tail(false);
        break;
    case 6:
        bmp(56, 9209, u"寸法値編集");
        bmp(52, 9086, u"寸法スタイル");
        tail(false);
        break;
    case 7: head(&kSdbPos2), pitch(), tail(false); break;
    case 8: head(&kSdbPos2), tail(false); break;
    case 9: head(&kSdbPos5), pitch(), both(), tail(false); break;
    case 10: head(&kSdbPos5), both(), tail(false); break;
    case 11: case 13: head(&kSdbPos3), term(42, u"端末記号："), tail(false); break;
    case 12: case 14: case 15: head(&kSdbPos4), term(42, u"端末記号："), tail(false); break;
    case 16:
        bmp(56, 9209, u"寸法値編集");
        bmp(52, 9086, u"寸法スタイル");
        term(42, u"端末記号：");
        tail(false);
        break;
    default: break;
    }
    t.push_back(sdbSpace(4));
    t.push_back(sdbItem(5, 0, 0, {}, nullptr));
    // A default-constructed item ends the table, since the caller gets a bare pointer without a
    // count.
    t.push_back(CKRBarItemDef{});
    return t.data();
}

const CKRBarItemDef* CKOpSelDim::ckGetRBarDef() {
    // Done first because the tables for two-ended dimensions take their terminal labels from here.
    setTermLabels();
    const int n = selCount();
    // Table number 0 stands for the base class's bar.
    if (s_nBarPage == 0 || n == 0) {
        m_nBarTable = 0;
        return CKOpSelect::ckGetRBarDef();
    }
    const int k = firstKind();
    // The order of the tests matters: an enabled edit 8 wins over the size of the selection and
    // over the finer split by kind, because its tables carry the insert switches 81 and 82. Kind 4
    // gives table 2, kind 18 table 3 and kind 7 table 4.
    if (ckIsEnable(8)) {
        m_nSelClass = 0;
        return buildTable(k <= 2 ? 1 : (k == 3 || k == 4) ? 2 : (k == 5 || k == 18) ? 3 : 4);
    }
    if (n > 1) {
        // Refreshes m_nSelClass, which the next tests read. Classes 2 and 1 get bars without a
        // position list; class 1 also has button 56, which edits coordinate values, in place of
        // 51.
        classifySelection();
        if (m_nSelClass == 2) return buildTable(5);
        if (m_nSelClass == 1) return buildTable(6);
        ckGetSelDimAttr(1, nullptr, nullptr);
        // Tables 7 and 8 differ only in the pitch field, which is left out when entry 1 of the map
        // says that spacing does not apply.
        return buildTable(ckDimExMap().m_by[1] == ZLMAP_NA ? 8 : 7);
    }
    m_nSelClass = 0;
    if (k == 6) return buildTable(9);
    if (k == 8 || k == 9 || k == 15) return buildTable(10);
    if (sdbRadius(k)) return buildTable(k == 12 || k == 23 ? 11 : 12);
    if (sdbDiameter(k)) return buildTable(k == 20 || k == 22 ? 13 : 14);
    if (ckIsEnable(3)) return buildTable(15);
    if (k >= 24 && k <= 26) {
        // A single dimension of kind 24 to 26 is put in the same class as a multiple selection
        // that gets table 6.
        m_nSelClass = 1;
        return buildTable(16);
    }
    return buildTable(15);
}

const CKRBarItemDef* CKOpSelDim::ckGetSelRBarDef() {
    // Built once, on the first call, and shared by every instance. It must stay constant and keep
    // its closing empty item.
    static const CKRBarItemDef kCommon[] = {sdbItem(103, 20, 0, {}, nullptr), sdbItem(108, 35, 0, {}, nullptr),
                                            sdbItem(106, 20, 0, {}, nullptr), sdbItem(136, 30, 0, {}, nullptr),
                                            CKRBarItemDef{}};
    if (s_nBarPage == 0) return CKOpSelect::ckGetSelRBarDef();
    return kCommon;
}

int CKOpSelDim::ckGetSelBarState() {
    const int n = selCount();
    // Multiple selections are decided before the page is looked at, so they get their state on
    // page 0 as well. Without a summary kind (-1) the state is 0, otherwise it counts up from 19.
    if (n > 1) {
        classifySelection();
        if (m_nSelClass == 2) return 18;
        if (m_nSelClass == 1) return 17;
        return m_nSummaryKind != -1 ? 19 + m_nSummaryKind : 0;
    }
    if (s_nBarPage == 0 || n == 0) return CKOpSelect::ckGetSelBarState();
    const int k = firstKind();
    int dir = 0;
    ckGetSelDimAttr(0, &dir, nullptr);
    // For the listed kinds the state comes in pairs, and r picks the second one when both ends run
    // steeper than 45 degrees. Kind 3 with dir 0x22 gives 3 + 1 = 4, with dir 0x00 it gives 3;
    // kind 5 is not listed and gives 9 for any direction.
    const int r = (seldim::in(k, {0, 1, 2, 3, 4, 6, 8, 9, 15}) && sdbVertical((dir >> 4) & 0xF) && sdbVertical(dir & 0xF)) ? 1 : 0;
    if (k <= 2) return 1 + r;
    if (k == 3 || k == 4) return 3 + r;
    if (k == 6) return 5 + r;
    if (k == 8 || k == 9 || k == 15) return 7 + r;
    if (k == 5) return 9;
    if (k == 7) return 10;
    if (k == 14 || k == 21) return 11;
    if (k == 10 || k == 11 || k == 19) return 12;
    if (k == 12 || k == 23) return 13;
    if (k == 13 || k == 16) return 14;
    if (k == 20 || k == 22) return 15;
    if (k >= 24 && k <= 26) return 16;
    return 0;
}

// ---- the exchange ----

void CKOpSelDim::ckDoRBarExchange(CKRBarExchange* ex) {
    // The bar is left alone while the style dialog is open.
    if (m_bStyleDlgOpen || !ex) return;
    CKOpSelect::ckDoRBarExchange(ex);
    if (s_nBarPage == 0 || selCount() == 0 || !firstDim()) return;
    _CZlEntAttr* attr = ckGetEntAttr(1);
    CZlDimExAttr* rec = ckGetSelDimAttr(1, nullptr, nullptr);
    // Only direction 0, filling the controls from the selection, is handled here; the change
    // handlers further down read the controls one at a time.
    if (!attr || !rec || ex->m_nDirection != 0) return;
    const _CZlEntAttrMAP& am = ckSharedAttrMap();
    const _CZlDimExMap& dm = ckDimExMap();
    const auto na = [&](int f) { return (am.m_by[f] & ZLMAP_NA) != 0; };
    const int w = RBX_WRITEONLY;
    // m_nAttrTarget, chosen in list 41, decides which of the two colour and pen pairs the bar
    // shows. onColor and onPen use the same switch, so display and editing stay on the same pair.
    const int cf = m_nAttrTarget ? _CZlEntAttrMAP::COLOR2 : _CZlEntAttrMAP::COLOR1;
    const int pf = m_nAttrTarget ? _CZlEntAttrMAP::PEN2 : _CZlEntAttrMAP::PEN1;
    MCOLOR colour = na(cf) ? MCOLOR() : (m_nAttrTarget ? attr->m_mcColor2 : attr->m_mcColor1);
    ckDDXColor(ex, 103, colour, w);
    // Pens are numbered from 1 and list entries from 0, so pen 3 selects entry 2. An attribute
    // that does not apply becomes -1 and clears the list; the layer below works the same way.
    int pen = na(pf) ? -1 : (m_nAttrTarget ? attr->m_byPen2 : attr->m_byPen1) - 1;
    if (QWidget* c = ex->ckPrepare(108, w)) sdbSetSel(c, pen);
    int rc = na(_CZlEntAttrMAP::CLINE) ? -1 : (attr->m_wFlag & 0x1);
    if (QWidget* c = ex->ckPrepare(106, w)) sdbSetSel(c, rc);
    int layer = na(_CZlEntAttrMAP::LAYER) ? -1 : attr->m_wLayer - 1;
    if (QWidget* c = ex->ckPrepare(136, w)) sdbSetSel(c, layer);
    // The undefined marks depend on the attribute map alone, so a list can show the value of the
    // attribute record and still be marked as varying.
    sdbMark(ex, 103, am.m_by[cf]);
    sdbMark(ex, 108, am.m_by[pf]);
    sdbMark(ex, 136, am.m_by[_CZlEntAttrMAP::LAYER]);
    sdbMark(ex, 106, am.m_by[_CZlEntAttrMAP::CLINE]);
    const int k = firstKind();
    // Map entries 13 and 14 belong to the start and end terminals.
    const bool na1 = (dm.m_by[13] & ZLMAP_NA) != 0, na2 = (dm.m_by[14] & ZLMAP_NA) != 0;
    // Enabled first, so that a lock set for an earlier selection does not linger; the tests below
    // may disable it again.
    if (ckGetCtrlWnd(42)) ckEnableCtrl(42, TRUE);
    if (oneTerminal(k)) {
        // The one list shows the start terminal, unless only the end applies (na1 set, na2 clear).
        // When neither applies, the start value is shown and the list is disabled.
        m_nTerm1 = (!na1 || na2) ? rec->m_byTermStart : rec->m_byTermEnd;
        ckDDXComboIndex(ex, 42, m_nTerm1, w);
        if (na1 && na2 && ckGetCtrlWnd(42)) ckEnableCtrl(42, FALSE);
    } else if (!(k == 17 || k == 18)) {
        m_nTerm1 = na1 ? -1 : rec->m_byTermStart;
        m_nTerm2 = na2 ? -1 : rec->m_byTermEnd;
        ckDDXComboIndex(ex, 42, m_nTerm1, w);
        ckDDXComboIndex(ex, 43, m_nTerm2, w);
    }
    // During edits 12 and 15 the pitch is left as it is. Input such as "a5" in onPitch stores its
    // value in m_dPitch and then starts edit 15; refreshing here would replace it with the spacing
    // of the first dimension.
    if (m_nEditKind != 12 && m_nEditKind != 15) {
        if (CZlDim* d = firstDim()) m_dPitch = d->ckGetDimSpan();
        ckDDXLength(ex, 169, m_dPitch, w);
        sdbMark(ex, 169, dm.m_by[1]);
    }
    const int code = rec->m_byLeaderMode;
    // Leader codes 0 to 2 are list entries already; 3 is shown as entry 2, and 4 and 5 share entry
    // 3.
    m_nPosIndex = code == 3 ? 2 : (code > 3 ? 3 : code);
    // For these two kinds only code 1 is told apart; every other code shows the normal position.
    if ((k == 22 || k == 23) && code != 1) m_nPosIndex = 0;
    if (QWidget* c = ex->ckPrepare(70, w)) sdbSetSel(c, m_nPosIndex);
    // Inverted because entry 0 of the list is ON; any non-zero m_byMultiLine counts as on.
    m_nMultiLayer = rec->m_byMultiLine ? 0 : 1;
    if (QWidget* c = ex->ckPrepare(71, w)) sdbSetSel(c, m_nMultiLayer);
    ckDDXCheck(ex, 81, m_bInsParallel, w);
    ckDDXCheck(ex, 82, m_bInsSerial, w);
    ckDDXCheck(ex, 83, m_bLineMode, w);
    if (ckGetCtrlWnd(55)) {
        CZlEntGrp* g = ckThisEntGrp();
        ckEnableCtrl(55, g && g->ckIsDimoAlignAble() ? TRUE : FALSE);
    }
    // Kind 7 has an extra condition: its terminal can be changed only when the environment's mode
    // is 2. It has to come after the general enabling above, or that would undo it.
    if (k == 7 && ckGetCtrlWnd(42)) {
        CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
        if (!env || env->kGetEnvDimMode_ordd() != 2) ckEnableCtrl(42, FALSE);
    }
}

// ---- handlers ----

BOOL CKOpSelDim::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Ids in this list go straight to CKOperate, passing over CKOpSelect's own routing. A new
    // control on this bar needs an entry here as well as a handler in ckBuildMsgMap. On page 0
    // everything goes to CKOpSelect.
    static const std::initializer_list<int> kOwn = {41, 42, 43, 46, 51, 52, 53, 54, 55, 56, 70, 71, 72, 73,
                                                    81, 82, 83, 103, 104, 106, 108, 117, 169, 175};
    if (s_nBarPage != 0 && seldim::in(int(id), kOwn)) return CKOperate::OnCmdMsg(id, code, cmdUI);
    return CKOpSelect::OnCmdMsg(id, code, cmdUI);
}

void CKOpSelDim::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(41, kSdbNoteChange, [this](UINT) {
           int t = m_nAttrTarget;
           // List 41 only changes which colour and pen pair the bar works on; no dimension is
           // altered, so refreshing the bar is enough.
           if (ckExComboIndex(this, 1, 41, t) && t != m_nAttrTarget) {
               m_nAttrTarget = t;
               ckUpdateRBar(0, 0);
           }
       })
        .On(103, kSdbNoteChange, [this](UINT) { onColor(); })
        .On(108, kSdbNoteChange, [this](UINT) { onPen(); })
        .On(106, kSdbNoteChange, [this](UINT) { onRealVirtual(); })
        .On(42, kSdbNoteChange, [this](UINT) { onTerminal(0); })
        .On(43, kSdbNoteChange, [this](UINT) { onTerminal(1); })
        .On(169, kSdbNoteChange, [this](UINT) { onPitch(); })
        .On(70, kSdbNoteChange, [this](UINT) { onPosList(); })
        .On(71, kSdbNoteChange, [this](UINT) { onMultiLayer(); })
        .On(72, kSdbNoteChange, [this](UINT) { ckStartEdit(16); })
        .On(73, kSdbNoteChange, [this](UINT) {
            const int index = sdbSel(ckGetCtrlWnd(73));
            if (index >= 0) ckOnDecorIndex(index);
        })
        .On(46, kSdbNoteChange, [this](UINT) { onAngleMode(); })
        .On(175, kSdbNoteChange, [this](UINT) { onAngleValue(false); })
        .On(175, CN_COMMAND, [this](UINT) { onAngleValue(true); })
        .On(81, CN_COMMAND, [this](UINT) { onInsertSwitch(0); })
        .On(82, CN_COMMAND, [this](UINT) { onInsertSwitch(1); })
        .On(83, CN_COMMAND, [this](UINT) { onLineMode(); })
        .On(51, CN_COMMAND, [this](UINT) { ckEditValueText(0); })
        .On(56, CN_COMMAND, [this](UINT) { ckEditCoordValue(0); })
        .On(52, CN_COMMAND, [this](UINT) { onStyleDialog(); })
        .On(53, CN_COMMAND, [this](UINT) { ckStartEdit(9); })
        .On(54, CN_COMMAND, [this](UINT) { ckStartEdit(13); })
        .On(55, CN_COMMAND, [this](UINT) { ckStartEdit(6); });
    map.OnUpdate(81, [this](CCmdUI* ui) {
        const int k = firstKind();
        // The two insert switches lock each other out: each is disabled while the other is on but
        // not by its own state, so it can be switched off again. Kinds 0 and 1 do not offer the
        // parallel one.
        ui->Enable(ckIsEnable(8) && !m_bInsSerial && k != 0 && k != 1 ? TRUE : FALSE);
    });
    map.OnUpdate(82, [this](CCmdUI* ui) { ui->Enable(ckIsEnable(8) && !m_bInsParallel ? TRUE : FALSE); });
    map.OnUpdate(53, [this](CCmdUI* ui) { ui->Enable(ckIsEnable(9) && !m_bInsParallel && !m_bInsSerial ? TRUE : FALSE); });
    map.OnUpdate(71, [this](CCmdUI* ui) {
        const int n = selCount();
        const int k = firstKind();
        BOOL on = TRUE;
        if (n == 1 && (k == 24 || k == 26)) on = FALSE;
        if (n > 1) {
            classifySelection();
            // For a selection of class 1, bit 1 of m_nCoordKinds decides whether the multi-row
            // list is usable. Classes other than 1 keep it enabled.
            if (m_nSelClass == 1) on = (m_nCoordKinds & 2) ? TRUE : FALSE;
        }
        ui->Enable(on);
    });
    map.OnUpdate(72, [this](CCmdUI* ui) { ui->Enable(m_pWork && m_pWork->m_dimAttr.ckIsDimRDNotThunder() ? TRUE : FALSE); });
    map.OnUpdate(83, [](CCmdUI* ui) { ui->Enable(TRUE); });
    // The four ids share one rule. A single dimension of kind 24 disables them, and so does a
    // multiple selection in which bit 0 or bit 2 of m_nCoordKinds is set.
    for (UINT id : {46u, 56u, 117u, 175u})
        map.OnUpdate(id, [this](CCmdUI* ui) {
            const int n = selCount();
            BOOL on = TRUE;
            if (n == 1 && firstKind() == 24) on = FALSE;
            if (n > 1) {
                classifySelection();
                if (m_nCoordKinds & 5) on = FALSE;
            }
            ui->Enable(on);
        });
    CKOpSelect::ckBuildMsgMap(map);
}

// Writes one attribute to the whole selection and tells the caller whether anything was done. The
// caller works out same before set runs, while the record still holds the old value.
bool CKOpSelDim::applyAttrField(int field, bool same, const std::function<void()>& set) {
    _CZlEntAttrMAP& map = ckSharedAttrMap();
    // An equal value is skipped only when the field applies and is uniform. If it varies, choosing
    // the value already in the record still has to bring the other dimensions into line.
    if (!(map.m_by[field] & (ZLMAP_NA | ZLMAP_VARIES)) && same) return false;
    set();
    // Marked before ckChxSelAttr so that the chosen field is flagged when the change is applied.
    map.m_by[field] |= ZLMAP_CHECKED;
    ckChxSelAttr(0);
    ckGetEntAttr(1);
    ckRefreshPropSheet(1, 0);
    return true;
}

void CKOpSelDim::onColor() {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    MCOLOR colour;
    if (!attr || !ckExColor(this, 1, 103, colour)) return;
    // Index colour 0 is not accepted as a choice.
    if (colour.isIndexColor() && colour.m_wIndex == 0) return;
    // A reference into the attribute record: the lambda below writes the new colour there before
    // applyAttrField applies it.
    MCOLOR& current = m_nAttrTarget ? attr->m_mcColor2 : attr->m_mcColor1;
    if (applyAttrField(m_nAttrTarget ? _CZlEntAttrMAP::COLOR2 : _CZlEntAttrMAP::COLOR1, current == colour,
                       [&] { current = colour; }))
        backToSelection();
}

void CKOpSelDim::onPen() {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    const int index = sdbSel(ckGetCtrlWnd(108));
    if (!attr || index < 0) return;
    BYTE& current = m_nAttrTarget ? attr->m_byPen2 : attr->m_byPen1;
    // Turns the list entry back into a pen number, the reverse of the subtraction in the exchange.
    if (applyAttrField(m_nAttrTarget ? _CZlEntAttrMAP::PEN2 : _CZlEntAttrMAP::PEN1, current == index + 1,
                       [&] { current = BYTE(index + 1); }))
        backToSelection();
}

void CKOpSelDim::onRealVirtual() {
    _CZlEntAttr* attr = ckGetEntAttr(1);
    const int index = sdbSel(ckGetCtrlWnd(106));
    if (!attr || index < 0 || index > 1) return;
    // Only bit 0 of the flags is touched: 0x5 becomes 0x4 for entry 0 and stays 0x5 for entry 1.
    // Unlike colour and pen, this change does not go back to the selection step.
    applyAttrField(_CZlEntAttrMAP::CLINE, int(attr->m_wFlag & 0x1) == index, [&] {
        attr->m_wFlag = WORD(index ? (attr->m_wFlag | 0x1) : (attr->m_wFlag & ~0x1));
    });
}

void CKOpSelDim::onTerminal(int which) {
    CZlDimExAttr* rec = ckGetSelDimAttr(1, nullptr, nullptr);
    if (!rec) return;
    int value = -1;
    // The initial -1 and the range test keep anything but the five terminal entries from reaching
    // the byte fields.
    if (!ckExComboIndex(this, 1, which ? 43 : 42, value) || value < 0 || value > 4) return;
    _CZlDimExMap& map = ckDimExMap();
    const int k = firstKind();
    if (which == 0 && oneTerminal(k)) {
        // Mirrors the exchange: when the start does not apply, the single list stands for the end
        // terminal. This branch applies the value even when it is unchanged.
        if (map.m_by[13] & ZLMAP_NA) {
            rec->m_byTermEnd = BYTE(value);
            map.m_by[14] |= 1;
        } else {
            rec->m_byTermStart = BYTE(value);
            map.m_by[13] |= 1;
        }
        // Kind 7 flags entry 26 of the map along with its terminal.
        if (k == 7) map.m_by[26] |= 1;
    } else if (which == 0) {
        // An unchanged value is ignored unless the selection varies; in that case it must still be
        // applied to make all ends alike.
        if (!(map.m_by[13] & ZLMAP_VARIES) && rec->m_byTermStart == value) return;
        rec->m_byTermStart = BYTE(value);
        map.m_by[13] |= 1;
    } else {
        if (!(map.m_by[14] & ZLMAP_VARIES) && rec->m_byTermEnd == value) return;
        rec->m_byTermEnd = BYTE(value);
        map.m_by[14] |= 1;
    }
    ckApplySelAttr(1);
    ckRefreshPropSheet(1, 0);
}

void CKOpSelDim::onPitch() {
    QWidget* w = ckGetCtrlWnd(169);
    if (!w) return;
    const QString text = ckbar::text(w).trimmed();
    // The field takes three forms. With unit scale 1, "*2" passes 2 to ckAddSpanAll, "a5" stores 5
    // as the pitch and starts edit 15, and a plain number sets the spacing of the selection. The
    // prefixes are tested first because the plain path reads the control as a length.
    if (text.startsWith(u'*')) {
        double amount = 0.0;
        const QString rest = text.mid(1);
        if (!strtoans(reinterpret_cast<const char16_t*>(rest.utf16()), &amount)) {
            ckExLength(this, 1, 169, m_dPitch);
            return;
        }
        ckAddSpanAll(amount * ckGetUnitScale());
        // The resulting spacing is read back from the first dimension, so the field shows the real
        // pitch and not the typed amount.
        if (CZlDim* d = firstDim()) m_dPitch = d->ckGetDimSpan();
        ckExLength(this, 0, 169, m_dPitch);
        ckRefreshPropSheet(1, 0);
        return;
    }
    if (text.startsWith(u'a') || text.startsWith(u'A')) {
        double pitch = 0.0;
        const QString rest = text.mid(1);
        if (!strtoans(reinterpret_cast<const char16_t*>(rest.utf16()), &pitch)) {
            ckExLength(this, 1, 169, m_dPitch);
            return;
        }
        // Typed numbers are in display units and are scaled here; the pitch must be set before
        // edit 15 starts.
        m_dPitch = pitch * ckGetUnitScale();
        ckStartEdit(15);
        m_nTypedMark = 0;
        ckShowStatus();
        ckRefreshPropSheet(1, 0);
        return;
    }
    // Read into a local first, so that a failed read leaves m_dPitch unchanged.
    double pitch = m_dPitch;
    if (!ckExLength(this, 1, 169, pitch)) return;
    // An edit already under way is left before the new pitch is stored and applied.
    if (m_nEditStep > 0) backToSelection();
    m_dPitch = pitch;
    CZlDimExAttr* rec = ckGetSelDimAttr(1, nullptr, nullptr);
    if (!rec) return;
    rec->m_dSpacing = pitch;
    ckDimExMap().m_by[1] |= 1;
    ckGetSelFont(1);
    ckApplySelAttr(1);
    ckExLength(this, 0, 169, m_dPitch);
}

int CKOpSelDim::ckPosIndexToKind(int index) {
    // Edit kinds in the order of the five-entry list. Since the symmetric position comes last
    // there, index 4 leads to edit 7.
    static const int kKinds[5] = {2, 1, 3, 4, 7};
    const int n = selCount();
    const int k = firstKind();
    int i = index;
    // With edit 8 enabled and kinds from 3 up the list has three entries, so its last one, 2, is
    // moved to 4 and gives edit 7.
    if (ckIsEnable(8) && k >= 3) {
        if (i == 2) i = 4;
    } else if (n == 1 && !seldim::in(k, {6, 8, 9, 15})) {
        if (i == (ckIsEnable(3) ? 3 : 2)) i = 4;
    } else if (n > 1) {
        // The list for a multiple selection holds just normal and symmetric, so entry 1 becomes 4
        // and gives edit 7, while entry 0 gives edit 2.
        if (i == 1) i = 4;
    }
    // The -1 makes onStartKindFromList do nothing.
    if (i < 0 || i > 4) return -1;
    return kKinds[i];
}

void CKOpSelDim::onStartKindFromList(int kind) {
    if (kind < 0) return;
    ckStartEdit(kind);
    // Set after ckStartEdit, so that the value stands whatever the start of the edit does to it.
    // The same holds for the preview of edit 7, which needs the edit to be running.
    if (kind == 3) m_nLeaderOrigin = 2;
    if (kind == 7) ckCalcSymPreview();
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0, nullptr);
}

void CKOpSelDim::onPosList() {
    const int index = sdbSel(ckGetCtrlWnd(70));
    if (index < 0) return;
    m_nPosIndex = index;
    onStartKindFromList(ckPosIndexToKind(index));
}

void CKOpSelDim::startPosIndex(int index) {
    // The count of the list the table shows.
    int count = 5;
    switch (m_nBarTable) {
    case 2: case 3: case 4: case 11: case 13: count = 3; break;
    case 12: case 14: case 15: count = 4; break;
    case 7: case 8: count = 2; break;
    default: break;
    }
    // Index 4 always means the last entry, the symmetric position: with three entries it becomes
    // 2, with two it becomes 1. Other indices beyond the list are ignored.
    if (index == 4) index = count - 1;
    if (index >= count) return;
    m_nPosIndex = index;
    // The list is set by hand because this path comes from a key or an option value, not from the
    // control.
    sdbSetSel(ckGetCtrlWnd(70), index);
    onStartKindFromList(ckPosIndexToKind(index));
}

void CKOpSelDim::onMultiLayer() {
    CZlEntGrp* g = ckThisEntGrp();
    const int index = sdbSel(ckGetCtrlWnd(71));
    if (!g || index < 0 || !m_pBase || !m_pDoc) return;
    m_nMultiLayer = index;
    CZlDimExAttr* rec = ckGetSelDimAttr(1, nullptr, nullptr);
    _CZlFont* font = ckGetSelFont(1);
    if (!rec || !font) return;
    // ON is stored as 2 and OFF as 0; the exchange reads any non-zero value back as ON.
    rec->m_byMultiLine = BYTE(index == 0 ? 2 : 0);
    ckDimExMap().m_by[30] |= 1;
    CKDReg2D region;
    region.kPreReg();
    // The area is taken before the change and joined below with the area after it. Without the
    // first part, the old drawing would stay on screen where the dimensions shrink or move.
    ckGetSelReg2D(&region, 0);
    // Localized on a copy, so the font record from ckGetSelFont keeps its own values.
    _CZlFont local = *font;
    local.ckLocalizeFont(m_pBase);
    CKDReg2D changed;
    changed.kPreReg();
    // A zero result ends the handler before the document is marked as modified or redrawn.
    if (!g->ckCmdChxCZlDimAttr(local, ckDimFontMap(), *rec, ckDimExMap(), &changed, 0)) return;
    // Keeps the working copy in step with the stored dimensions.
    if (m_pWork) m_pWork->ckPutCZlDimExAttr(rec);
    m_pDoc->SetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 0)) region.kExpand(after);
    m_pDoc->UpdateAllViews(nullptr, 1, region.kIsValid() ? &region : nullptr);
    // The cached attributes date from before the change, so the pointer is dropped.
    m_pCacheAttr = nullptr;
}

void CKOpSelDim::onInsertSwitch(int which) {
    BOOL on = which ? m_bInsSerial : m_bInsParallel;
    if (!ckExCheck(this, 1, which ? 82 : 81, on)) return;
    BOOL& current = which ? m_bInsSerial : m_bInsParallel;
    // A report that brings no change must not restart the edit.
    if (on == current) return;
    current = on;
    if (on) {
        // The direction, 0 for serial and 1 for parallel, is set before edit 8 starts. The other
        // switch is not cleared here; the update handlers keep it disabled while this one is on.
        m_nInterruptDir = which ? 0 : 1;
        ckStartEdit(8);
    } else {
        ckStartEdit(0);
    }
}

void CKOpSelDim::onLineMode() {
    BOOL on = m_bLineMode;
    if (ckGetCtrlWnd(83) && !ckExCheck(this, 1, 83, on)) return;
    setLineMode(on);
}

// Switching on clears the drag nodes and starts edit 17; switching off rebuilds them and goes back
// to the selection step. Both directions end by writing the state to control 83, since the call
// may come from an option value and not from the control.
void CKOpSelDim::setLineMode(BOOL on) {
    m_bLineMode = on ? 1 : 0;
    if (on) {
        ckClearDragNodes(0, 1);
        ckStartEdit(17);
        // Set once more because the flag must be on after ckStartEdit, whatever that call does to
        // it.
        m_bLineMode = 1;
    } else {
        ckRebuildDragNodes(0, 1);
        ckStartEdit(0);
        backToSelection();
    }
    if (ckGetCtrlWnd(83)) ckExCheck(this, 0, 83, m_bLineMode);
}

void CKOpSelDim::onAngleMode() {
    CZlDim* d = firstDim();
    if (m_nAngleMode && d && d->ckType() == kSdbCoordType) {
        // Kind 24 starts from 0 degrees. Other coordinate dimensions take the direction of their
        // first two feature points: from (0,0) to (1,1) atan2 gives a quarter of pi, times 180/pi
        // makes 45 degrees. With fewer than two points the previous angle stays.
        if (d->m_dimAttr.m_byKind == 24) {
            m_dAngle = 0.0;
        } else {
            int n = 0;
            const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
            if (p && n >= 2) m_dAngle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 57.29577951308232;
        }
        // Mode 1 allows signed angles up to a full turn, since atan2 can be negative; mode 0 is
        // limited to 0 to 180.
        ckSetCtrlRange(175, -360.0, 360.0);
        m_bAngleSwitch = 0;
    } else if (!m_nAngleMode) {
        ckSetCtrlRange(175, 0.0, 180.0);
    }
    if (ckGetCtrlWnd(175)) ckExAngle(this, 0, 175, m_dAngle);
}

void CKOpSelDim::onAngleValue(bool click) {
    // Clicks count in mode 0 only, where they go with the on/off state m_bAngleSwitch.
    if (click && m_nAngleMode) return;
    if (ckGetCtrlWnd(175) && !ckExAngle(this, 1, 175, m_dAngle)) return;
    m_nTargetIndex = -1;
    // A click while the switch is off ends the angle edit by starting edit 0.
    if (click && !m_bAngleSwitch) {
        ckStartEdit(0);
        return;
    }
    if (!m_nAngleMode) m_bAngleSwitch = 1;
    ckStartEdit(12);
    // In the non-zero mode the step runs at once with the value just read.
    if (m_nAngleMode) ckRunCoordAngleStep();
}

void CKOpSelDim::onStyleDialog() { ckOnDimStyleDialog(); }

// ---- option values and keys ----

void CKOpSelDim::ckSetCmdValue(int index, double value, int mode) {
    // One call with mode 1 for the pending index is swallowed and the mark cleared; the next call
    // with the same index acts as usual.
    if (m_nPendingSet >= 0 && mode == 1 && index == m_nPendingSet) {
        m_nPendingSet = -1;
        return;
    }
    if (s_nBarPage == 0) {
        CKOpSelect::ckSetCmdValue(index, value, mode);
        return;
    }
    switch (index) {
    // Both flags are set explicitly, because an option value can switch straight from one insert
    // mode to the other, without passing through the locks on the bar.
    case 101: m_bInsSerial = 0; m_bInsParallel = 1; m_nInterruptDir = 1; ckStartEdit(8); return;
    case 102: m_bInsParallel = 0; m_bInsSerial = 1; m_nInterruptDir = 0; ckStartEdit(8); return;
    case 103: ckStartEdit(9); return;
    case 104: ckStartEdit(13); return;
    case 105:
        // Toggles by selecting the opposite entry and then running the list's own handler, which
        // reads the choice from the control. Without the control nothing happens.
        sdbSetSel(ckGetCtrlWnd(71), m_nMultiLayer ? 0 : 1);
        if (ckGetCtrlWnd(71)) onMultiLayer();
        return;
    case 106: ckSetFocusCtrl(169, 0); return;
    case 107:
    case 108:
        // Option 107 is mode 0 and 108 mode 1. The mode is set first, as onAngleMode picks the
        // range and start value by it.
        m_nAngleMode = index - 107;
        onAngleMode();
        ckSetFocusCtrl(175, 0);
        return;
    case 109: setLineMode(!m_bLineMode); return;
    case 110:
        if (ckGetFirstEntType() == kSdbCoordType)
            ckEditCoordValue(0);
        else
            ckEditValueText(0);
        return;
    case 111: onStyleDialog(); return;
    case 130: ckStartEdit(6); return;
    case 135:
    case 136:
        m_nRadiusForm = index - 135;
        ckStartEdit(16);
        return;
    default: break;
    }
    if (index >= 120 && index <= 124) {
        startPosIndex(index - 120);
        return;
    }
    if (index >= 160 && index <= 164) {
        // onTerminal takes its value from the control, so the entry is selected there first;
        // option 162 selects entry 2.
        sdbSetSel(ckGetCtrlWnd(42), index - 160);
        onTerminal(0);
        return;
    }
    if (index >= 170 && index <= 174) {
        sdbSetSel(ckGetCtrlWnd(43), index - 170);
        onTerminal(1);
        return;
    }
    if (index >= 179 && index <= 194) {
        ckOnDecorIndex(index - 179);
        return;
    }
    if (index >= 250 && index <= 269) {
        // Options 250 to 269 count from the first user-defined entry; a negative index means there
        // is none and the option is ignored.
        const int first = ckGetUserDecorIndex();
        if (first >= 0) ckOnDecorIndex(first + (index - 250));
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

void CKOpSelDim::ckUpdateCmdUI(int index, CCmdUI* ui) {
    if (s_nBarPage == 0 || !ui) {
        CKOpSelect::ckUpdateCmdUI(index, ui);
        return;
    }
    // Asks the update handler of the matching bar control, so that an option and its control are
    // enabled by one rule. An id that nobody handles is enabled.
    const auto viaMap = [&](UINT id) {
        if (!OnCmdMsg(id, CN_UPDATE_COMMAND_UI, ui)) ui->Enable(TRUE);
    };
    switch (index) {
    case 101: ui->SetCheck(m_bInsParallel ? 1 : 0); viaMap(81); return;
    case 102: ui->SetCheck(m_bInsSerial ? 1 : 0); viaMap(82); return;
    case 103: viaMap(53); return;
    case 105: ui->SetCheck(m_nMultiLayer == 0 ? 1 : 0); viaMap(71); return;
    case 106: case 111: return;
    // Control 117 has no action of its own in ckBuildMsgMap; here its update rule for coordinate
    // dimensions is borrowed.
    case 107: case 108: ui->SetCheck(m_nAngleMode == index - 107 ? 1 : 0); viaMap(117); return;
    case 109: ui->SetCheck(m_bLineMode ? 1 : 0); ui->Enable(TRUE); return;
    case 110: viaMap(117); return;
    case 130: {
        CZlEntGrp* g = ckThisEntGrp();
        ui->Enable(g && g->ckIsDimoAlignAble() ? TRUE : FALSE);
        return;
    }
    case 135: case 136: ui->SetCheck(m_nRadiusForm == index - 135 ? 1 : 0); viaMap(72); return;
    default: break;
    }
    if (index >= 120 && index <= 124) {
        ui->SetCheck(sdbSel(ckGetCtrlWnd(70)) == index - 120 ? 1 : 0);
        return;
    }
    if (index >= 160 && index <= 164) {
        ui->SetCheck(m_nTerm1 == index - 160 ? 1 : 0);
        int dir = 0;
        ckGetSelDimAttr(0, &dir, nullptr);
        // The lowest bit of dir chooses which terminal decides: an odd value looks at entry 14,
        // the end, an even one at entry 13, the start.
        const int byte = (dir & 1) ? 14 : 13;
        bool off = (ckDimExMap().m_by[byte] & ZLMAP_NA) != 0;
        // The same condition as in the exchange, so the options and list 42 are locked together
        // for kind 7.
        if (firstKind() == 7) {
            CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
            if (!env || env->kGetEnvDimMode_ordd() != 2) off = true;
        }
        ui->Enable(off ? FALSE : TRUE);
        return;
    }
    if (index >= 170 && index <= 174) {
        ui->SetCheck(m_nTerm2 == index - 170 ? 1 : 0);
        return;
    }
    CKOpSelect::ckUpdateCmdUI(index, ui);
}

BOOL CKOpSelDim::ckIsNeedExecKeyProc(UINT key, UINT modifiers) {
    // Keys 113 to 117 are F2 to F6 and bit 0 of modifiers is Shift; each key stands for a place in
    // the position list.
    if (key >= 113 && key <= 117 && (modifiers & 1)) {
        CZlDimExAttr* rec = ckGetSelDimAttr(0, nullptr, nullptr);
        // Without a record the kind is -1, which matches no listed kind and falls through to the
        // narrower limits.
        const int k = rec ? rec->m_byKind : -1;
        if (seldim::in(k, {0, 1, 2, 6, 8, 9, 15})) return TRUE;
        // The listed kinds take all five keys; otherwise F2 to F4 are taken when edit 3 is
        // enabled, and only F2 and F3 when it is not.
        if (ckIsEnable(3)) return key <= 115 ? TRUE : FALSE;
        return key <= 114 ? TRUE : FALSE;
    }
    return CKOpSelect::ckIsNeedExecKeyProc(key, modifiers);
}

void CKOpSelDim::ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) {
    // The base class sees every key first, including those handled below.
    CKOpSelect::ckOnKeyDown(key, down, view, modifiers);
    if (!down || !(modifiers & 1) || key < 113 || key > 117) return;
    const int n = selCount();
    const int k = firstKind();
    // The bar for these kinds has no position list, so there is nothing to choose.
    if (n == 1 && k >= 24 && k <= 26) return;
    // A multiple selection has only two positions, so F3 to F5 are dropped. F6 gives 117 - 113 =
    // 4, which startPosIndex turns into the last entry, 1 in a list of two.
    if (n > 1 && key >= 114 && key <= 116) return;
    if (n > 1) {
        classifySelection();
        // Only class 0 has a position list; the bars of classes 1 and 2 do without one.
        if (m_nSelClass != 0) return;
    }
    if (!ckIsNeedExecKeyProc(key, modifiers)) return;
    startPosIndex(int(key - 113));
}
