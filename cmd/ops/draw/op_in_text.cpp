/*
 * Runs the interactive command that places text in a drawing: at a point, on a host element,
 * inside a box, or as running numbers. The template m_text is rebuilt by ckUpdateTemplate from the
 * settings in m_font, the string in m_strEntered or the number counter, and the picked points.
 * ckOnStep moves m_nPoint through the picks and opens or closes the view's edit box, ckOnMovePoint
 * and ckOnDrawOpe show the template as a preview, and ckAddTextEnt puts a copy of it into the
 * drawing and restarts. The option bar, dialogs and command values change the same font, method
 * and mode fields and then redraw.
 */
#include "cmd/ops/draw/op_in_text.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/text/baln.h"
#include "db/text/dim.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "res/zil_res.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/stack_txt.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Lengths up to this size count as zero: for box sides, host lines, the cursor's distance from a
// host line, and as the lowest text width the bar accepts.
constexpr double kTextZero = 0.000001;
constexpr double kTextPi = 3.14159265358979323846;
constexpr UINT kTextMsgNoFile = 3044;
constexpr UINT kTextMsgUnreadable = 3045;
constexpr int kTextSel = 1;   // a choice of a list or combo, or a confirmed value
constexpr int kTextValue = 5; // Enter in an edit
// Length given to a host line that is made from a point and a tangent. It sets no limit to where
// text can stand, since textFoot works on the endless line.
constexpr int kTextHostLen = 100;
// Hit-code kinds (high byte) of the dimension parts a text can stand on.
constexpr DWORD kTextDimLine = 2;
constexpr DWORD kTextDimArc = 18;
// Navigation state of a highlighted host element.
constexpr UINT kTextNaviHost = 256;

enum TextBarItem : int {
    kTextItemPrev = 5,
    kTextItemNext = 6,
    kTextItemWidth = 31,
    kTextItemCharGap = 32,
    kTextItemLineGap = 33,
    kTextItemAngle = 34,
    kTextItemSlant = 35,
    kTextItemFile = 51,
    kTextItemDialog = 52,
    kTextItemClip = 53,
    kTextItemMirror = 54,
    kTextItemBold = 55,
    kTextItemItalic = 56,
    kTextItemStyle = 57,
    kTextItemMethod = 61,
    kTextItemRefPoint = 62,
    kTextItemMode = 63,
    kTextItemRefLine = 81,
    kTextItemFont = 144,
    kTextItemHeight = 171
};

// The reference codes of the entries of list 62 (left, centre, right columns; top to bottom).
constexpr BYTE kTextRefCodes[9] = {3, 2, 1, 6, 5, 4, 9, 8, 7};

// The order is fixed: the list position is exchanged directly with m_nMethod, and command values
// 150 onwards count through the same positions.
const char16_t* const kTextMethodTexts[] = {u"通常", u"要素上", u"均等割付", u"左寄せ", u"右寄せ", u"中央配置"};
const CKRBarBmpList kTextMethodList{6, nullptr, kTextMethodTexts};
const char16_t* const kTextRefTexts[] = {u"左上", u"左中", u"左下", u"中上", u"中央", u"中下", u"右上", u"右中", u"右下"};
const CKRBarBmpList kTextRefList{9, nullptr, kTextRefTexts};
// The list position is the text mode itself, so 0 is numbering and 1 is normal text.
const char16_t* const kTextModeTexts[] = {u"連続", u"通常"};
const CKRBarBmpList kTextModeList{2, nullptr, kTextModeTexts};

// Common tail of both first-page tables. It ends with the all-zero entry that also closes
// kTextBar1; the tables are handed out as bare pointers without a length, so nothing may follow
// this macro in a table.
#define TVAN_TEXT_BAR_FONT                                                                                 \
    {4, 0, 0, 0, rbText(u"ﾌｫﾝﾄ:"), nullptr}, {144, 50, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"高さ:"), nullptr}, \
        {171, 44, 0x108, 0, {}, nullptr}, {114, 0, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"幅:"), nullptr},      \
        {31, 40, RBF_TABSTOP, 0, {}, nullptr}, {115, 0, 0, 0, {}, nullptr}, {6, 0, 0, 0, rbText(u"文字属性"), nullptr}, \
        {0, 0, 0, 0, {}, nullptr}

const CKRBarItemDef kTextBar0[] = {{91, 20, 0, 0, {}, nullptr},
                                   {99, 35, 0, 0, {}, nullptr},
                                   {97, 20, 0, 0, {}, nullptr},
                                   {135, 30, 0, 0, {}, nullptr},
                                   {3, 8, 0, 0, {}, nullptr},
                                   {57, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   {61, 0, 0, 0, rbList(&kTextMethodList), u"配置方法"},
                                   {62, 0, 0, 0, rbList(&kTextRefList), u"基準点"},
                                   {81, 0, 0, 0, rbBitmap(9014), u"位置合わせ"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   {51, 0, 0, 0, rbBitmap(9133), u"ファイル入力"},
                                   {63, 0, 0, 0, rbList(&kTextModeList), u"モード"},
                                   {52, 0, 0, 0, rbBitmap(9133), u"文字列入力ダイアログ表示"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   {53, 0, 0, 0, rbBitmap(9014), u"文字列クリップ"},
                                   {54, 0, 0, 0, rbBitmap(9014), u"文字列を反転"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   TVAN_TEXT_BAR_FONT};
// The bar for markup text leaves out items 135, 57, 81, 51, 63, 52 and 54, so style loading, file
// input, the mode list and the text dialog can't be reached from it.
const CKRBarItemDef kTextMarkupBar0[] = {{91, 20, 0, 0, {}, nullptr},
                                         {99, 35, 0, 0, {}, nullptr},
                                         {97, 20, 0, 0, {}, nullptr},
                                         {3, 8, 0, 0, {}, nullptr},
                                         {61, 0, 0, 0, rbList(&kTextMethodList), u"配置方法"},
                                         {62, 0, 0, 0, rbList(&kTextRefList), u"基準点"},
                                         {1, 8, 0, 0, {}, nullptr},
                                         {53, 0, 0, 0, rbBitmap(9014), u"文字列クリップ"},
                                         {1, 8, 0, 0, {}, nullptr},
                                         TVAN_TEXT_BAR_FONT};
const CKRBarItemDef kTextBar1[] = {{55, 0, 0, 0, rbBitmap(9014), u"文字属性-太字"},
                                   {56, 0, 0, 0, rbBitmap(9014), u"文字属性-斜体"},
                                   {4, 0, 0, 0, rbText(u"字間:"), nullptr},
                                   {32, 40, RBF_TABSTOP, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"行間:"), nullptr},
                                   {33, 40, RBF_TABSTOP, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"角度:"), nullptr},
                                   {34, 40, RBF_TABSTOP, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"傾斜:"), nullptr},
                                   {35, 40, RBF_TABSTOP, 0, {}, nullptr},
                                   {5, 0, 0, 0, rbText(u"文字入力"), nullptr},
                                   {0, 0, 0, 0, {}, nullptr}};

#undef TVAN_TEXT_BAR_FONT

// The first argument is the markup switch; without arguments the command makes ordinary text.
const CKOpMakerRegistration kRegInText("CKOpInText", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpInText(args.empty() ? 0 : args[0]);
});

double textDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Degrees in [0, 360) of a direction.
double textDegrees(double x, double y) {
    // atan2 gives -180 to 180, so negative results are moved up by a full turn: (0, -1) gives -90
    // and comes back as 270.
    double a = std::atan2(y, x) * 180.0 / kTextPi;
    return a < 0.0 ? a + 360.0 : a;
}

// Projection of p onto the line through a and b.
tagDVT2D textFoot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    // With both points the same there is no direction and the division below would be by zero, so
    // the point itself is the foot.
    if (l2 <= 0.0) return a;
    // t isn't clamped to 0..1, so the foot can lie beyond either end. With a (0,0), b (10,0) and p
    // (15,3), t is 150 / 100 = 1.5 and the foot is (15,0).
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    return {a.x + t * dx, a.y + t * dy};
}

// The host line a dimension offers under pick for a hit code: its extension lines (high byte
// 2) as the line and the foot of pick on it, an auxiliary arc (18) by its point and tangent.
bool textDimHost(CZlDim* dim, DWORD code, const tagDVT2D& pick, CKOpInText::TextHost& host) {
    const DWORD kind = code >> 24;
    if (kind != kTextDimLine && kind != kTextDimArc) return false;
    // Room for every point the piece can hand back (a polyline's up to the hit segment).
    size_t room = 4;
    if (dim->m_pDrawFig) {
        // The low 16 bits of the hit code are the index of the piece in the drawn figure. Here the
        // index serves just to size the point buffer.
        const int piece = int(code & 0xFFFF);
        if (piece < dim->m_pDrawFig->ckGetCn())
            if (auto* poly = dynamic_cast<CKZlSubPoly*>(dim->m_pDrawFig->ckGetObj(piece)))
                room = std::max(room, size_t(std::max(0, poly->m_poly.m_n)) + 2);
    }
    // The call below gets a raw pointer and no capacity, so the buffer has to be large enough
    // beforehand.
    std::vector<tagDVT2D> pts(room);
    tagDVT2D ends[2]{};
    int n = 0;
    if (!dim->_coGetSelGtSubVt(code, pick, n, pts.data(), ends)) return false;
    if (kind == kTextDimLine) {
        if (textDist(ends[0], ends[1]) < kTextZero) return false;
        host.line[0] = ends[0];
        host.line[1] = ends[1];
        // The foot is taken on the endless line, so text can stand beyond the ends of the
        // extension line.
        host.p0 = textFoot(pick, ends[0], ends[1]);
        return true;
    }
    // For an arc, ends[0] is a point but ends[1] is a direction vector. It is brought to length 1
    // before use: (3,4) has length 5, becomes (0.6, 0.8), and puts the second line point 60 and 80
    // away from the first.
    const double len = std::hypot(ends[1].x, ends[1].y);
    if (len < kTextZero) return false;
    const tagDVT2D dir{ends[1].x / len, ends[1].y / len};
    host.p0 = ends[0];
    host.line[0] = ends[0];
    host.line[1] = {ends[0].x + kTextHostLen * dir.x, ends[0].y + kTextHostLen * dir.y};
    return true;
}

// Whether e under pt can carry a text: its host line and point 0.
bool textHostOf(CZlEnt* e, const tagDVT2D& pt, CKOpInText::TextHost& host) {
    // Starts as the raw pick. Callers must not use the host unless the result is true, because a
    // failing branch leaves it partly filled.
    host.p0 = pt;
    switch (e->ckType()) {
    case 1: {
        auto* line = static_cast<CZlLine*>(e);
        host.line[0] = line->vs();
        host.line[1] = line->ve();
        host.p0 = textFoot(pt, host.line[0], host.line[1]);
        return true;
    }
    case 3:
    case 4: {
        // A curve has no line of its own, so its tangent at the point nearest the pick stands in,
        // drawn 100 units to both sides. The direction starts as horizontal so that it has a value
        // before the tangent call.
        tagDVT2D near = pt;
        if (!e->ckGetNearPrjVt(&pt, &near)) return false;
        tagDVT2D dir{1.0, 0.0};
        e->ckGetTangentDir(&near, &dir);
        host.p0 = near;
        host.line[0] = {near.x - kTextHostLen * dir.x, near.y - kTextHostLen * dir.y};
        host.line[1] = {near.x + kTextHostLen * dir.x, near.y + kTextHostLen * dir.y};
        return true;
    }
    case 21:
    case 22:
    case 23:
    case 56: {
        // A pointer segment of a leader line, leader text or balloon.
        int part = 0;
        double dist = 0.0;
        if (!e->ckSelect(&pt, &part, &dist)) return false;
        // The high byte of the hit code tells which kind of part was hit. Kinds other than 4 and 5
        // are refused, so other parts of these elements can't carry the text.
        const int high = int((DWORD(part) >> 24) & 0xFF);
        if (high != 4 && high != 5) return false;
        tagDVT2D seg[2]{};
        tagDVT2D pts[16]{};
        int n = 0;
        if (auto* llin = dynamic_cast<CZlLlin*>(e)) {
            if (!llin->_coGetSelGtSubVt(DWORD(part), pt, n, pts, seg)) return false;
        } else if (auto* ltext = dynamic_cast<CZlLtext*>(e)) {
            if (!ltext->_coGetSelGtSubVt(DWORD(part), pt, n, pts, seg)) return false;
        } else if (auto* baln = dynamic_cast<CZlBaln*>(e)) {
            // A balloon needs no query for the hit segment: its pointer runs from the tip to the
            // centre.
            seg[0] = baln->m_vtTip;
            seg[1] = baln->m_vtCentre;
        } else {
            return false;
        }
        // A segment without length has no direction to align the text with.
        if (textDist(seg[0], seg[1]) < kTextZero) return false;
        host.line[0] = seg[0];
        host.line[1] = seg[1];
        host.p0 = textFoot(pt, seg[0], seg[1]);
        return true;
    }
    default:
        break;
    }
    // Types without a case above end up here. Of these only dimensions qualify, and only if
    // ckSelect finds a part at pt that textDimHost accepts.
    if (!e->ckIsDimEnt()) return false;
    auto* dim = dynamic_cast<CZlDim*>(e);
    int part = 0;
    double dist = 0.0;
    return dim && dim->ckSelect(&pt, &part, &dist) && textDimHost(dim, DWORD(part), pt, host);
}

} // namespace

CKOpInText::CKOpInText(int markup) : m_bMarkup(markup ? 1 : 0) {
    ckSetOverlayMode(1);
    // Gives the preview something to show before anything is typed, as ckOnDrawOpe draws no text
    // for an empty string.
    m_strEntered = QStringLiteral("Text");
}

// The edit box belongs to the view and would outlive the command, so it is closed here; the string
// in it isn't read back.
CKOpInText::~CKOpInText() {
    if (CZilView* v = ckGetView())
        if (v->ckIsTextEditOpen()) v->ckDisableTextEdit();
}

// Moves an open edit box along to the new view. Whether it is open must be tested before the base
// call, which may change what ckGetView returns. The box is opened again with m_strEntered, the
// last string taken over. A null view or the same view leaves the box alone.
BOOL CKOpInText::ckSetView(CZilView* view) {
    CZilView* old = ckGetView();
    const bool shown = old && view && old != view && old->ckIsTextEditOpen();
    if (shown) old->ckDisableTextEdit();
    const BOOL result = CKOperate::ckSetView(view);
    if (shown) ckOpenTextEdit(m_strEntered);
    return result;
}

BOOL CKOpInText::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    // The caller's point limit is ignored in favour of 5, enough for the slots the steps below
    // write.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    m_text.ckLoadDef(base, -1);
    m_text.m_font.ckGlobalizeFont(base);
    // m_font holds the chosen settings in global units. ckUpdateTemplate copies it over
    // m_text.m_font on each run, because positioning changes the template's font; a lasting change
    // therefore has to go into m_font.
    m_font = m_text.m_font;
    return 1;
}

// ---- steps ----

BOOL CKOpInText::ckRestart(int flag) {
    // A non-zero flag carries on after a placed text and keeps the string; zero starts afresh.
    // When carrying on, slots 1 and 2 take the current input so that no point of the finished text
    // is left in them.
    if (flag && !m_text.m_str.isEmpty()) {
        m_nPoint = 0;
        if (m_pvtPoint) m_pvtPoint[1] = m_pvtPoint[2] = m_vtInput;
    } else if (m_nPoint == 0) {
        m_text.m_str.clear();
    }
    m_nPoint = 0;
    // A restart returns the bar to its first page, and the bar has to be rebuilt as the two pages
    // use different tables.
    if (m_nBarPage != 0) {
        m_nBarPage = 0;
        ckPostSheetCode2();
    }
    if (m_nTextMode == MODE_NUMBER) {
        m_strPending = m_number.ckPeek(m_numFormat);
        // A fresh start also resets the numbering, so the number fetched above is out of date and
        // is fetched again.
        if (!flag) {
            m_number.ckResetCounter(false);
            m_strPending = m_number.ckPeek(m_numFormat);
        }
    }
    // Command 1233 starts with the front entry of the text history. History entries keep line
    // breaks as a single marker character, which is turned into CR LF before use. An empty history
    // leaves the entered text as it was.
    if (m_nCmdID == 1233 && !flag) {
        const QStringList& history = theStackTxt();
        QString text = history.isEmpty() ? QString() : history.front();
        text.replace(QChar(kInTextLineBreak), QStringLiteral("\r\n"));
        if (!text.isEmpty()) {
            ckCutMarkText(text, kInTextMax);
            m_strEntered = m_strPending = text;
            ckUpdateTemplate(1);
        }
    }
    return CKOperate::ckRestart(flag);
}

// Handles one confirmed input, with m_nPoint telling what it means. Point placement needs a point,
// then the typed text; placement on an element needs the host, the text, then the side; box
// placement needs two corners, then the text. An input that doesn't fit breaks out without
// advancing m_nPoint.
int CKOpInText::ckOnStep() {
    int n = m_nPoint;
    if (n == 0 && m_strEntered.isEmpty()) m_strEntered = QStringLiteral("Text");
    if (m_pvtPoint && n < m_nPointMax) m_pvtPoint[n] = m_vtInput;

    if (m_nTextMode == MODE_NUMBER) {
        if (m_strPending.isEmpty()) m_strPending = m_number.ckPeek(m_numFormat);
        // Numbering needs a single click per text. The position goes into slot 0 whatever the
        // step, since ckUpdateTemplate places from that slot.
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        ckUpdateTemplate(1);
        ckAddTextEnt(1.0);
        return CKOperate::ckOnStep();
    }

    switch (m_nMethod) {
    case PLACE_POINT:
        if (n == 0) {
            if (m_pvtPoint) m_pvtPoint[0] = m_pvtPoint[1] = m_vtInput;
            ckUpdateTemplate(1);
            m_nPoint = 1;
            // Slot 0 is set and the template updated before this, because the box opens at the
            // template's corners.
            ckOpenTextEdit(m_strEntered);
            ckSetCurPoint(m_vtInput);
        } else {
            QString text;
            // The text is read while the box is still open, as closing with 0 drops it. An empty
            // box falls back on the last entered string.
            ckGetTextEditText(text, nullptr);
            if (text.isEmpty()) text = m_strEntered;
            if (text.isEmpty()) break;
            // The box must be gone before ckUpdateTemplate, which for this method leaves the
            // position alone while the box is shown.
            ckCloseTextEdit(0, nullptr);
            ckCutMarkText(text, kInTextMax);
            m_strEntered = text;
            ckUpdateTemplate(1);
            ckAddTextEnt(1.0);
        }
        break;
    case PLACE_ON_ENT:
        if (n == 0) {
            // With no suitable element under the input, the step stays at 0 and another pick can
            // follow.
            if (!ckPickTextHost(m_vtInput)) break;
            m_nPoint = 1;
            ckUpdateTemplate(1);
            ckOpenTextEdit(m_strEntered);
        } else if (n == 1) {
            // The typed text is taken over here, but nothing is added yet: the next input chooses
            // the side of the host line.
            ckCloseTextEdit(1, nullptr);
            m_nPoint = 2;
            ckUpdateTemplate(1);
        } else {
            ckUpdateTemplate(1);
            ckAddTextEnt(1.0);
        }
        break;
    default:
        if (n == 0) {
            m_vtCorner[0] = m_vtInput;
            m_nPoint = 1;
        } else if (n == 1) {
            // A box needs a width and a height.
            if (std::fabs(m_vtInput.x - m_vtCorner[0].x) < kTextZero ||
                std::fabs(m_vtInput.y - m_vtCorner[0].y) < kTextZero)
                break;
            m_vtCorner[1] = m_vtInput;
            // The reference point is the middle of the box, or the middle of one side. For corners
            // (0,0) and (40,10) it is (20,5) with code 5, for left placement (0,5) with code 2,
            // and for right placement (40,5) with code 8.
            tagDVT2D ref{(m_vtCorner[0].x + m_vtCorner[1].x) / 2, (m_vtCorner[0].y + m_vtCorner[1].y) / 2};
            BYTE code = 5;
            if (m_nMethod == PLACE_LEFT) {
                ref.x = m_vtCorner[0].x;
                code = 2;
            } else if (m_nMethod == PLACE_RIGHT) {
                ref.x = m_vtCorner[1].x;
                code = 8;
            }
            if (m_pvtPoint) m_pvtPoint[0] = ref;
            // The code goes into m_font rather than the template, whose font is overwritten by the
            // ckUpdateTemplate call that follows.
            m_font.m_byPlace = code;
            m_nPoint = 2;
            ckUpdateTemplate(1);
            ckOpenTextEdit(m_strEntered);
        } else {
            ckClearCapture(nullptr);
            ckRedrawOpe(0);
            // Taking over the text also rebuilds the template, so the width measured below belongs
            // to the final string.
            ckCloseTextEdit(1, nullptr);
            ckCalcTemplate();
            const double width = ckTemplateWidth();
            // Text without any width can't be placed. The strings are cleared and no entity is
            // made.
            if (width <= kTextZero) {
                m_strEntered.clear();
                m_strPending.clear();
                m_text.m_str.clear();
                break;
            }
            const double box = std::fabs(m_vtCorner[1].x - m_vtCorner[0].x);
            // Text wider than the box is shrunk to fit: width 50 in a box of 40 gives 40 / 50 =
            // 0.8. Narrower text keeps its size.
            ckAddTextEnt(width > box ? box / width : 1.0);
        }
        break;
    }
    return CKOperate::ckOnStep();
}

int CKOpInText::ckBackStep(int n) {
    const int result = CKOperate::ckBackStep(n);
    if (result < 0) return result;
    // Going back to the typing step opens the box again with the last string. Going back further,
    // to a placement point, closes it and drops what was typed.
    if (m_nTextMode == MODE_NORMAL && result == ckGetPlacePointCount())
        ckOpenTextEdit(m_strEntered);
    else if (result < ckGetPlacePointCount() && ckIsTextEditShown(nullptr))
        ckCloseTextEdit(0, nullptr);
    return result;
}

BOOL CKOpInText::ckReset(BOOL restart) {
    ckCloseTextEdit(0, nullptr);
    return CKOperate::ckReset(restart);
}

_CZlEntAttr* CKOpInText::ckGetEntAttr(int kind) {
    (void)kind;
    // Hands out the template itself, whatever the kind, so an attribute changed through this
    // pointer shows up in the texts placed next. The command keeps ownership.
    return &m_text;
}

BOOL CKOpInText::ckIsPmodeEnabled() {
    if (ckIsTextEditShown(nullptr)) return 0;
    // At this step the input just chooses a side of the host line.
    if (m_nMethod == PLACE_ON_ENT && m_nPoint == 2) return 0;
    return 1;
}

unsigned CKOpInText::ckGetPmodeFlags() {
    if (ckIsTextEditShown(nullptr)) return 0;
    // The pick of a host element asks for different flags than the placing of a free point; while
    // text is typed there are none.
    if (m_nMethod == PLACE_ON_ENT && m_nPoint == 0 && m_nTextMode == MODE_NORMAL) return 2;
    return 513;
}

UINT CKOpInText::ckGetStepMessageID() {
    // Typing comes first, as it can be active at several steps. This is also why point placement
    // has no message of its own after its first click.
    if (ckIsTextEditShown(nullptr)) return 10886;
    if (m_nTextMode == MODE_NUMBER) return 10720;
    switch (m_nMethod) {
    case PLACE_POINT:
        return m_nPoint == 0 ? 10720 : 0;
    case PLACE_ON_ENT:
        return m_nPoint == 0 ? 10748 : 10939;
    default:
        return m_nPoint == 0 ? 10708 : 10709;
    }
}

BOOL CKOpInText::ckIsRubberDone(int arg) {
    (void)arg;
    return m_nPoint == 0 ? 1 : 0;
}

// Non-zero loads the defaults in one go, zero loads the attributes and then the text defaults.
// Either way m_font is replaced, so font settings made on the bar give way to the defaults.
void CKOpInText::ckOnDefChange(int arg) {
    if (!m_pBase) return;
    if (arg) {
        m_text.ckLoadDef(m_pBase, -1);
    } else {
        m_text.ckLoadDefAttr(m_pBase, 0xffff);
        m_text.ckLoadDef(m_pBase, 1);
    }
    m_text.m_font.ckGlobalizeFont(m_pBase);
    m_font = m_text.m_font;
    ckRefreshPropSheet(1, 0);
}

void CKOpInText::ckOnEditUndo() {
    if (!ckIsReady()) return;
    ckCloseTextEdit(0, nullptr);
    // The counter goes back only if something was undone, so the next number repeats the one
    // removed: at 7 with an increment of 2 it returns to 5. ckOnEditRedo does the reverse.
    if (ckMarkUndoRedo(m_pDoc, true, m_nCreated) && m_nTextMode == MODE_NUMBER)
        m_number.nCounter -= m_number.nIncrement;
    m_nPoint = 0;
    ckUpdateTemplate(0);
    ckShowStatus();
}

void CKOpInText::ckOnEditRedo() {
    if (!ckIsReady()) return;
    if (ckMarkUndoRedo(m_pDoc, false, m_nCreated) && m_nTextMode == MODE_NUMBER)
        m_number.nCounter += m_number.nIncrement;
    ckUpdateTemplate(0);
    ckShowStatus();
}

// ---- the template ----

void CKOpInText::ckCalcTemplate() {
    // Refreshes the template's corners m_vtBox; the region itself is thrown away. The font is
    // local just for the measurement and must be made global again, as the rest of the code
    // expects it that way between calls.
    if (!m_pBase) return;
    m_text.m_font.ckLocalizeFont(m_pBase);
    CKDReg2D reg;
    reg.kPreReg();
    m_text.ckCalReg2D(&reg, ckThisEntGrp());
    m_text.m_font.ckGlobalizeFont(m_pBase);
}

// Measured along the box edge instead of as a difference in x, so it also holds for rotated text.
// Needs a ckCalcTemplate after the last change.
double CKOpInText::ckTemplateWidth() const { return textDist(m_text.m_vtBox[0], m_text.m_vtBox[1]); }

// Rebuilds the template from font, text and placement, then its corners. With follow at 0 the box
// methods hang the text on its centre instead of the chosen reference code.
void CKOpInText::ckUpdateTemplate(int follow) {
    if (!m_pBase) return;
    m_text.m_font = m_font;
    if (m_nTextMode == MODE_NORMAL) {
        const ZlDefText* def = m_pBase->thisDef()->ckGetDefText();
        // Tabs are replaced before wrapping so that the wrap counts the real characters, and the
        // cut to the maximum comes last because wrapping can add some. m_strEntered stays
        // unwrapped, so the edit box shows the text as it was typed.
        QString plain;
        muTxtUnTabify(m_strEntered, plain, int(def->m_byV1));
        QString wrapped;
        muTxtLnWrap(plain, wrapped, int(def->m_byV2));
        ckCutMarkText(wrapped, kInTextMax);
        m_strPending = wrapped;
    } else {
        m_strPending = m_number.ckPeek(m_numFormat);
    }
    m_text.m_str = m_strPending;
    // While the box is open the text keeps its position, except on a host element, where it is
    // aligned again.
    if (!ckIsTextEditShown(nullptr) || m_nMethod == PLACE_ON_ENT) {
        tagDVT2D p0 = m_pvtPoint ? m_pvtPoint[0] : m_vtInput;
        // Numbers, point placement and texts whose placement points aren't complete yet need just
        // the one reference point.
        if (m_nTextMode == MODE_NUMBER || m_nPoint < ckGetPlacePointCount() || m_nMethod == PLACE_POINT) {
            if (!follow && m_nMethod >= PLACE_SPREAD) m_text.m_font.m_byPlace = 5;
            m_text.ckSetTextPos(m_pBase, 0, &p0);
        } else if (m_nMethod == PLACE_ON_ENT) {
            // Layout 1 takes the base point first and then the two points of the host line. The
            // font is made local for the call and global again after it.
            tagDVT2D pts[3] = {p0, m_vtHost[0], m_vtHost[1]};
            m_text.m_font.ckLocalizeFont(m_pBase);
            m_text.ckSetTextPos(m_pBase, 1, pts);
            m_text.m_font.ckGlobalizeFont(m_pBase);
            if (m_nPoint > 1) {
                // The text stands on the cursor's side of the host line.
                const tagDVT2D foot = textFoot(m_vtInput, m_vtHost[0], m_vtHost[1]);
                const tagDVT2D d = m_text.m_font.m_vtDir;
                const double toCursor = textDegrees(m_vtInput.x - foot.x, m_vtInput.y - foot.y);
                // The direction (d.y, -d.x) points below the text. For text along (1,0) it is 270
                // degrees: a cursor under the line is also at 270, the difference is 0 and the
                // text is turned round; a cursor above is at 90, the difference is 180 and the
                // text stays. A cursor on the line changes nothing.
                const double down = textDegrees(d.y, -d.x);
                if (textDist(foot, m_vtInput) > kTextZero && std::fabs(toCursor - down) < 90.0)
                    m_text.m_font.m_vtDir = {-d.x, -d.y};
                else if (textDist(foot, m_vtInput) > kTextZero && std::fabs(toCursor - down) > 270.0)
                    m_text.m_font.m_vtDir = {-d.x, -d.y};
            }
        } else {
            m_text.m_font.ckLocalizeFont(m_pBase);
            // The method number doubles as the layout code here, so the values of the box methods
            // must agree with what ckSetTextPos expects.
            if (!m_text.ckSetTextPos(m_pBase, m_nMethod, m_vtCorner)) {
                // If the box layout fails, the plain placement at the reference point takes over.
                // Copying m_font back also undoes the change to local units, so this branch needs
                // no ckGlobalizeFont.
                m_text.m_font = m_font;
                m_text.ckSetTextPos(m_pBase, 0, &p0);
            } else {
                m_text.m_font.ckGlobalizeFont(m_pBase);
            }
        }
    }
    ckCalcTemplate();
}

void CKOpInText::ckOpenTextEdit(const QString& text) {
    // The box opens at the template's corners, which may be out of date after a font or text
    // change.
    ckCalcTemplate();
    ckActiveTextEdit(m_text.m_vtBox, text, nullptr, 0, -1.0);
}

// Ends the edit box in the given view or the current one. With apply at 0 the text is dropped;
// otherwise whatever came back, even an empty string, becomes m_strEntered. The template is
// updated after the box has closed, since an open box holds its position.
void CKOpInText::ckCloseTextEdit(int apply, CZilView* view) {
    QString text;
    CZilView* v = view ? view : ckGetView();
    if (v && v->ckIsTextEditOpen()) ckEndTextEdit(text, v);
    if (!apply) return;
    ckCutMarkText(text, kInTextMax);
    m_strEntered = text;
    ckUpdateTemplate(1);
}

// Sizes the edit box for the text typed so far. This is done on a trial copy, so the template
// stays as it is until the text is taken over. The copy is laid horizontally, whatever the angle
// set, and its font can stay local because it is discarded.
BOOL CKOpInText::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    if (!m_pBase) return 0;
    CZlAText trial(m_text);
    trial.m_font = m_font;
    trial.m_font.m_vtDir = {1.0, 0.0};
    trial.m_str = text;
    tagDVT2D p0 = m_pvtPoint ? m_pvtPoint[0] : m_vtInput;
    trial.ckSetTextPos(m_pBase, 0, &p0);
    trial.m_font.ckLocalizeFont(m_pBase);
    CKDReg2D reg;
    reg.kPreReg();
    trial.ckCalReg2D(&reg, ckThisEntGrp());
    // The view keeps the region it handed over; the edit box takes the trial text's box.
    auto* out = const_cast<CKDReg2D*>(region);
    if (out) {
        out->kPreReg();
        out->kExpand(4, trial.m_vtBox);
    }
    return 1;
}

// Adds a duplicate of the template to the group and restarts with the string kept. The factor
// scales the duplicate alone, so a text shrunk to its box doesn't make the following ones smaller.
// Returns 0, with the counters untouched, if there is no group or text or the insertion fails.
int CKOpInText::ckAddTextEnt(double factor) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || m_text.m_str.isEmpty()) return 0;
    auto* copy = static_cast<CZlAText*>(m_text.ckDup(grp));
    if (!copy) return 0;
    if (factor != 1.0) copy->m_font.ckAntScale_CZlFont(factor);
    if (m_bMarkup) copy->SetMarkupBit();
    // Taken before the insertion, so that the view update covers just the new entities: with 12
    // before and one added, the range is 12 to 12.
    const int count = grp->ckGetEntCn();
    if (!grp->ckCmdIncEntWithFont(copy, 1, 0)) return 0;
    ckSetModifiedFlag(1);
    ++m_nCreated;
    const QString entered = m_strEntered;
    // The number moves on only after a successful insertion, so a failed one leaves no gap.
    if (m_nTextMode == MODE_NUMBER) {
        m_number.ckNext(0, m_numFormat);
        m_strPending = m_number.ckPeek(m_numFormat);
    }
    ckRedrawOpe(0);
    ckUpdateViewsHint16(count, grp->ckGetEntCn() - 1, 1);
    // Numbers and texts loaded from a file stay out of the history. The file flag holds for one
    // placed text and is cleared right after.
    if (!m_bFromFile && m_nTextMode == MODE_NORMAL) muStackTxt(entered, 1);
    m_bFromFile = 0;
    // Sets m_nPoint back to 0, so callers can't count on the old step after this.
    ckRestart(1);
    return 1;
}

int CKOpInText::ckFindTextHost(const tagDVT2D& pt, TextHost* host) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    ckPreparePick(ckGetView());
    // The filter applies to this one search. It is removed right after it, before any return, or
    // later picks would be limited by it too.
    grp->ckSetFilterSelTxLine();
    std::vector<CZlEnt*> ents;
    CKIntAr indexes;
    grp->_ckSelObjCnt(&pt, ents, indexes, 1, 0);
    grp->ckInvalidFilterSel();
    for (size_t i = 0; i < ents.size(); ++i) {
        CZlEnt* e = ents[i];
        if (!e) continue;
        // A new record for each candidate, as textHostOf may write to it before refusing the
        // element. The first candidate it accepts wins, and one without a matching index gets -1.
        TextHost found;
        found.index = int(i) < indexes.ckGetCn() ? indexes.ckGetAt(int(i)) : -1;
        if (!textHostOf(e, pt, found)) continue;
        if (host) *host = found;
        return 1;
    }
    return 0;
}

// On failure the earlier host and points stay as they are. Otherwise slot 0 gets the base point on
// the element and slot 1 the raw pick.
int CKOpInText::ckPickTextHost(const tagDVT2D& pt) {
    TextHost host;
    if (!ckFindTextHost(pt, &host)) return 0;
    m_vtHost[0] = host.line[0];
    m_vtHost[1] = host.line[1];
    if (m_pvtPoint) {
        m_pvtPoint[0] = host.p0;
        m_pvtPoint[1] = pt;
    }
    return 1;
}

void CKOpInText::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_nTextMode != MODE_NORMAL || m_nMethod != PLACE_ON_ENT || m_nPoint != 0) return;
    // The element the pick would take is highlighted.
    TextHost host;
    // Uses the same search as the click, but at the mouse position, so the highlight and the pick
    // follow the same rules. An element without an index can't be highlighted.
    if (!ckFindTextHost(m_vtMouse, &host) || host.index < 0) return;
    m_navi.m_iSnapEnt[0] = host.index;
    m_navi.m_uNaviEnt = kTextNaviHost;
}

// ---- input and drawing ----

void CKOpInText::ckOnMovePoint(UINT flags) {
    // The current and the next slot follow the cursor. On a host element this stops after the
    // pick, so the picked points aren't overwritten; the first test keeps both writes within the
    // point limit.
    if (m_pvtPoint && m_nPoint + 1 < m_nPointMax && !(m_nMethod == PLACE_ON_ENT && m_nPoint >= 1)) {
        m_pvtPoint[m_nPoint] = m_vtInput;
        m_pvtPoint[m_nPoint + 1] = m_vtInput;
    }
    _CZlHintRegs regs;
    // The region is collected before and after the update, so the redraw clears the old preview as
    // well as showing the new one.
    ckAddOpeRegs(regs, 0);
    if (m_nTextMode == MODE_NUMBER || (m_nMethod == PLACE_POINT && m_nPoint == 0)) {
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        ckUpdateTemplate(0);
    } else if (m_nMethod == PLACE_ON_ENT && m_nPoint == 2) {
        ckUpdateTemplate(1);
    } else if (m_nMethod >= PLACE_SPREAD && m_nPoint < 2) {
        m_vtCorner[m_nPoint] = m_vtInput;
    }
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInText::ckOnDrawOpe(CKDC& dc) {
    // Without text there is nothing to preview, except for the box methods, which still show their
    // rectangle.
    if (m_text.m_str.isEmpty() && m_nMethod < PLACE_SPREAD) return;
    // Both modes cancel themselves when the same figure is drawn twice. XOR with 0 leaves a pixel
    // unchanged while NOTXOR with 0 inverts it, so the choice depends on whether the foreground is
    // 0.
    const int rop = CKUi::sm_rgbFrg ? R2_XORPEN : R2_NOTXORPEN;
    if (m_nTextMode == MODE_NUMBER || (m_nMethod == PLACE_POINT && m_nPoint == 0)) {
        m_text.ckDrawOpZlEntWithFont(&dc, 13, CKDC::sm_ckUI.m_pcPenOpe.get());
    } else if (m_nMethod == PLACE_ON_ENT && m_nPoint == 2) {
        m_text.ckDrawOpZlEntWithFont(&dc, 13, CKDC::sm_ckUI.m_pcPenOpe.get());
        double scale = 1.0;
        if (CZilView* v = ckGetView()) scale = std::fabs(v->theKDC().m_dScaleX);
        double ps = 1.0;
        if (m_pBase) m_pBase->ckGetCZlEnv()->ckGetPScale(&ps, nullptr);
        const tagDVT2D d = m_text.m_font.m_vtDir;
        const tagDVT2D up{-d.y, d.x};
        // Length of the arrow marking the chosen side: a part that stays the same on screen at any
        // zoom, and a part that grows with the text. With scale 2, height 3 and ps 1 it is 10 / 2
        // + 1.5 * 3 = 9.5.
        const double c = (scale > 0.0 ? 10.0 / scale : 0.0) + 1.5 * m_text.m_font.m_dHeight * ps;
        const tagDVT2D from = m_text.m_vtRef;
        dc.kDrawOpMarkArrow({from.x + c * up.x, from.y + c * up.y}, from, rop, CKDC::sm_ckUI.m_pcPenOpe.get(), 10);
    } else if (m_nMethod >= PLACE_SPREAD && m_nPoint >= 1) {
        // Until the second corner is picked the rectangle follows the cursor.
        dc.kDrawOpRect(m_vtCorner[0], m_nPoint >= 2 ? m_vtCorner[1] : m_vtInput, rop, CKDC::sm_ckUI.m_pcPenOpe.get());
    }
}

// Reports the area the preview covers, or 0 if there is none, as while the edit box is open. It
// reads the template's corners and the current method and step, so it has to be asked before these
// change as well as after.
BOOL CKOpInText::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckIsTextEditShown(nullptr)) return 0;
    region.kPreReg();
    if (m_nMethod >= PLACE_SPREAD && m_nPoint >= 1 && m_nTextMode == MODE_NORMAL) {
        region.kExpand(m_vtCorner[0]);
        region.kExpand(m_nPoint >= 2 ? m_vtCorner[1] : m_vtInput);
        return 1;
    }
    if (m_text.m_str.isEmpty()) return 0;
    region.kExpand(4, m_text.m_vtBox);
    if (m_nMethod == PLACE_ON_ENT && m_nPoint == 2) {
        double ps = 1.0;
        if (m_pBase) m_pBase->ckGetCZlEnv()->ckGetPScale(&ps, nullptr);
        // Widened for the arrow that ckOnDrawOpe draws beside the text at this step.
        region.kExpand(20.0 + 1.5 * m_text.m_font.m_dHeight * ps);
    }
    return 1;
}

// Called after a setting has changed. A change to m_font reaches the template only in
// ckUpdateTemplate, so the first region still describes the old preview.
void CKOpInText::ckRedrawOverlay() {
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateTemplate(1);
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

// ---- files, dialogs, modes ----

int CKOpInText::ckLoadTextFile(const QString& path) {
    if (path.isEmpty()) {
        _ZilMessageBox(kTextMsgNoFile, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    QString text;
    if (!muLoadTxtFile(path, text)) {
        _ZilMessageBox(kTextMsgUnreadable, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    {
        CkProfileWorkMemo memo;
        // Only the folder of a file that could be read is remembered, with a closing slash.
        memo.WriteLastTextDataPath(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    }
    ckCutMarkText(text, kInTextMax);
    m_strEntered = text;
    // Tells ckAddTextEnt to leave this text out of the history.
    m_bFromFile = 1;
    ckUpdateTemplate(1);
    // If the placement points are already set, the command is past the point of waiting for a
    // pick, so the loaded text goes to the edit box.
    if (m_nPoint >= ckGetPlacePointCount()) ckOpenTextEdit(m_strEntered);
    return 1;
}

void CKOpInText::OnBarFileInput() {
    if (ckIsTextEditShown(nullptr) || m_nTextMode != MODE_NORMAL) return;
    QString start;
    {
        CkProfileWorkMemo memo;
        start = memo.GetLastTextDataPath();
    }
    // The pattern is appended to the folder, so the slash is needed between them. An empty folder
    // leaves just the pattern.
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    CKFileDialog dlg(1, u"*.txt", start + QStringLiteral("*.txt"), 6, u"ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt||",
                     tvui::mainWindow());
    dlg.SetPathType(6);
    dlg.SetDbBase(m_pBase);
    if (dlg.DoModal() != IDOK) return;
    ckLoadTextFile(dlg.GetPathName());
}

void CKOpInText::OnBarTextDialog() {
    if (ckIsTextEditShown(nullptr)) return;
    if (m_nTextMode == MODE_NUMBER) {
        // The mode is set again although it doesn't change: this resets the counter and the count
        // of created texts and redraws with the new numbering.
        if (ckMarkNumDialog(m_number, m_numFormat, m_number.nCounter, ckGetView())) ckSetTextMode(MODE_NUMBER);
        return;
    }
    CDlgTxLead dlg;
    dlg.m_strText = m_strEntered;
    dlg.m_pZlBase = m_pBase;
    dlg.m_nMaxLength = kInTextMax;
    // Confirming an empty text counts as cancelling and keeps the earlier string.
    if (dlg.DoModal() != IDOK || dlg.m_strText.isEmpty()) return;
    m_strEntered = dlg.m_strText;
    ckCutMarkText(m_strEntered, kInTextMax);
    ckUpdateTemplate(1);
    if (m_nPoint >= ckGetPlacePointCount()) ckOpenTextEdit(m_strEntered);
}

void CKOpInText::OnBarStyleLoad() {
    if (!m_pBase) return;
    CZlDef def;
    const int family = ckReadStyleFile(this, 4, 1, def);
    if (family < 0) return;
    // The line type is saved and put back, so a style file doesn't change it.
    const BYTE ltype = m_text.m_byLType;
    ckApplyStyleAttr(&m_text, def);
    m_text.m_byLType = ltype;
    if (family == 4) {
        // The file's text defaults through the text's own loader, in the drawing's place.
        m_pBase->ckPushDef();
        *m_pBase->thisDef() = def;
        CZlAText loaded;
        loaded.ckLoadDef(m_pBase, 1);
        m_pBase->ckPopDef();
        loaded.m_font.ckGlobalizeFont(m_pBase);
        m_font = loaded.m_font;
    }
    ckRedrawOverlay();
    ckUpdateRBar(0, 0);
}

void CKOpInText::ckSetPlaceMode(int method) {
    // Also catches the command values 156 to 159, which lie past the last method.
    if (method < PLACE_POINT || method > PLACE_CENTRE) return;
    _CZlHintRegs regs;
    // The old preview's region is taken while m_nMethod still has the old value, because
    // ckGetOpeReg2D depends on it.
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    m_nMethod = method;
    // With fewer than two steps done the current step carries on under the new method; later ones
    // start over.
    if (m_nPoint < 2)
        ckRedrawOverlay();
    else
        ckReset(1);
    ckShowStatus();
}

void CKOpInText::ckSetTextMode(int mode) {
    if (mode < MODE_NUMBER || mode > MODE_NORMAL) return;
    // Resets while the old mode is still set, so the steps already made end under the mode they
    // began in.
    if (m_nPoint > 0) ckReset(0);
    ckShowStatus();
    m_strPending.clear();
    const bool changed = mode != m_nTextMode;
    m_nTextMode = mode;
    // Numbering works with single points, so the other methods are given up for it.
    if (changed && mode == MODE_NUMBER && m_nMethod != PLACE_POINT) m_nMethod = PLACE_POINT;
    m_number.ckResetCounter(changed);
    // The count that undo and redo work with starts again for the new mode.
    m_nCreated = 0;
    ckRedrawOverlay();
    ckUpdateRBar(0, 0);
}

// ---- option bar ----

const CKRBarItemDef* CKOpInText::ckGetRBarDef() {
    if (m_nBarPage == 1) return kTextBar1;
    return m_bMarkup ? kTextMarkupBar0 : kTextBar0;
}

void CKOpInText::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // Only the items of the page on show are exchanged, as the bar is built from that page's
    // table.
    if (m_nBarPage == 0) {
        ckDDXComboIndex(ex, kTextItemMethod, m_nMethod);
        // A code missing from the table shows as entry 4, the centre.
        int ref = 4;
        for (int i = 0; i < 9; ++i)
            if (kTextRefCodes[i] == m_font.m_byPlace) ref = i;
        ckDDXComboIndex(ex, kTextItemRefPoint, ref);
        // Direction 1 reads from the bar into the fields. Filling the bar must not write back, or
        // the fallback entry would replace the real code.
        if (ex->m_nDirection == 1 && ref >= 0 && ref < 9) m_font.m_byPlace = kTextRefCodes[ref];
        ckDDXComboIndex(ex, kTextItemMode, m_nTextMode);
        ckDDXComboIndex(ex, kTextItemFont, m_font.m_iFont);
        ckDDXLength(ex, kTextItemHeight, m_font.m_dHeight, RBX_ROUNDLEN);
        ckSetCtrlRange(kTextItemWidth, kTextZero, 1e15);
        ckDDXLength(ex, kTextItemWidth, m_font.m_dWidth, RBX_ROUNDLEN);
    } else {
        ckSetCtrlRange(kTextItemCharGap, 0.0, 1e15);
        ckSetCtrlRange(kTextItemLineGap, 0.0, 1e15);
        ckSetCtrlRange(kTextItemAngle, -360.0, 360.0);
        ckSetCtrlRange(kTextItemSlant, 45.0, 135.0);
        ckDDXLength(ex, kTextItemCharGap, m_font.m_dCharPitch, RBX_ROUNDLEN);
        ckDDXLength(ex, kTextItemLineGap, m_font.m_dLinePitch, RBX_ROUNDLEN);
        // The font stores a direction and the bar shows degrees. On reading, 90 degrees turns back
        // into the vector (0, 1).
        double angle = textDegrees(m_font.m_vtDir.x, m_font.m_vtDir.y);
        ckDDXAngle(ex, kTextItemAngle, angle, RBX_ROUNDANG);
        if (ex->m_nDirection == 1) m_font.m_vtDir = {std::cos(angle * kTextPi / 180.0), std::sin(angle * kTextPi / 180.0)};
        ckDDXAngleRad(ex, kTextItemSlant, m_font.m_dSlant, RBX_ROUNDANG);
    }
}

void CKOpInText::ckBuildMsgMap(CKOpMsgMap& map) {
    // The bar is rebuilt with the page's table.
    map.On(kTextItemPrev, CN_COMMAND, [this](UINT) {
           m_nBarPage = 0;
           ckPostSheetCode2();
           ckRefreshPropSheet(1, 0);
       })
        .On(kTextItemNext, CN_COMMAND, [this](UINT) {
            m_nBarPage = 1;
            ckPostSheetCode2();
            ckRefreshPropSheet(1, 0);
        })
        .On(kTextItemMethod, kTextSel, [this](UINT) { OnBarPlaceMode(); })
        .On(kTextItemRefPoint, kTextSel, [this](UINT) { OnBarRefPoint(); })
        .On(kTextItemMode, kTextSel, [this](UINT) { OnBarTextMode(); })
        .On(kTextItemFile, CN_COMMAND, [this](UINT) { OnBarFileInput(); })
        .On(kTextItemDialog, CN_COMMAND, [this](UINT) { OnBarTextDialog(); })
        .On(kTextItemStyle, CN_COMMAND, [this](UINT) { OnBarStyleLoad(); })
        .On(kTextItemClip, CN_COMMAND, [this](UINT) { ckSetCmdValue(103, 0.0, 0); })
        .On(kTextItemRefLine, CN_COMMAND, [this](UINT) { ckSetCmdValue(104, 0.0, 0); })
        .On(kTextItemMirror, CN_COMMAND, [this](UINT) { ckSetCmdValue(105, 0.0, 0); })
        .On(kTextItemBold, CN_COMMAND, [this](UINT) {
            if (m_font.ckIsBoldText()) m_font._ckSetBoldTextOff(); else m_font._ckSetBoldTextOn();
            ckRedrawOverlay();
        })
        .On(kTextItemItalic, CN_COMMAND, [this](UINT) {
            if (m_font.ckIsItalicText()) m_font._ckSetItalicTextOff(); else m_font._ckSetItalicTextOn();
            ckRedrawOverlay();
        })
        .On(kTextItemFont, kTextSel, [this](UINT id) { OnBarFont(id); })
        .On(kTextItemHeight, kTextSel, [this](UINT id) { OnBarFont(id); })
        .On(kTextItemWidth, kTextValue, [this](UINT id) { OnBarFont(id); })
        .On(kTextItemCharGap, kTextValue, [this](UINT id) { OnBarFont(id); })
        .On(kTextItemLineGap, kTextValue, [this](UINT id) { OnBarFont(id); })
        .On(kTextItemAngle, kTextValue, [this](UINT id) { OnBarFont(id); })
        .On(kTextItemSlant, kTextValue, [this](UINT id) { OnBarFont(id); });
    // Numbering allows point placement alone, so the method list is off there. The reference point
    // is off for the box methods, which set the code themselves.
    map.OnUpdate(kTextItemMethod, [this](CCmdUI* ui) { ui->Enable(m_nTextMode == MODE_NORMAL); })
        .OnUpdate(kTextItemRefPoint, [this](CCmdUI* ui) { ui->Enable(m_nMethod <= PLACE_ON_ENT); })
        .OnUpdate(kTextItemFile, [this](CCmdUI* ui) {
            ui->Enable(!ckIsTextEditShown(nullptr) && m_nTextMode == MODE_NORMAL);
        })
        .OnUpdate(kTextItemDialog, [this](CCmdUI* ui) { ui->Enable(!ckIsTextEditShown(nullptr)); })
        .OnUpdate(kTextItemRefLine, [this](CCmdUI* ui) { ui->Enable(m_nTextMode == MODE_NORMAL); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInText::OnBarPlaceMode() {
    // Read into a local so that m_nMethod keeps its old value until ckSetPlaceMode has dealt with
    // the old preview.
    int method = m_nMethod;
    if (!ckExComboIndex(this, 1, kTextItemMethod, method)) return;
    if (method != m_nMethod) ckSetPlaceMode(method);
}

void CKOpInText::OnBarRefPoint() {
    int index = 4;
    if (!ckExComboIndex(this, 1, kTextItemRefPoint, index) || index < 0 || index > 8) return;
    m_font.m_byPlace = kTextRefCodes[index];
    ckRedrawOverlay();
}

void CKOpInText::OnBarTextMode() {
    // Kept in a local because ckSetTextMode compares it with m_nTextMode to see whether the mode
    // changes.
    int mode = m_nTextMode;
    if (!ckExComboIndex(this, 1, kTextItemMode, mode)) return;
    if (mode != m_nTextMode) ckSetTextMode(mode);
}

void CKOpInText::OnBarFont(UINT id) {
    // Brings the one changed item from the bar into m_font; a value that isn't accepted ends the
    // change here.
    if (!ckUpdateRBar(1, int(id))) return;
    if (m_pBase && (id == UINT(kTextItemFont) || id == UINT(kTextItemHeight))) {
        // A font other than a stroke font takes its height as width: on a font change unless
        // the drawing keeps the fonts' widths, on a height change when it does.
        _CZlFont local = m_font;
        // The stroke font test runs on a local copy, so m_font stays in global units.
        local.ckLocalizeFont(m_pBase);
        const bool keepWidths = m_pBase->ckGetCZlEnv()->kGetEnvWinFontWd() != 0;
        const bool follow = id == UINT(kTextItemFont) ? !keepWidths : keepWidths;
        // With the widths kept, a new height of 5 sets the width to 5 as well; without, the width
        // is matched when the font changes. The bar is then refilled to show it.
        if (follow && !local.ckIsStrokeFont(m_pBase)) m_font.m_dWidth = m_font.m_dHeight;
        ckUpdateRBar(0, 0);
    }
    if (ckIsTextEditShown(nullptr)) ckShowTextEdit(nullptr, nullptr);
    ckRedrawOverlay();
}

int CKOpInText::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    if (pack->m_nMode == 2) {
        // A value request exchanges nothing: the sheet shows the page that serves it.
        if (pack->m_nIndex == 0) {
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + 10040, this);
            ckPostSheetCode1(1);
        } else {
            const bool plain = m_nCmdID == 1231 || m_nCmdID == 1233;
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + (plain ? 10039 : 10041), this);
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x70000 + (plain ? 6698 : 6687), this);
        }
        return 1;
    }
    // The exchange writes straight into the fields, so the earlier values are saved here to tell
    // afterwards what a load changed.
    const int method = m_nMethod;
    pack->ckExchangeInt(0, m_nMethod, 0, 5, 0);
    // The field is a byte and the exchange works on an int, hence the detour. Codes run from 1 to
    // 9, with 5, the centre, as the default.
    int place = m_font.m_byPlace;
    pack->ckExchangeInt(1, place, 1, 9, 5);
    m_font.m_byPlace = BYTE(place);
    const int mode = m_nTextMode;
    if (m_nCmdID == 1233) {
        // Command 1233 exchanges a dummy in this slot, so a stored mode can't switch it to
        // numbering.
        int ignored = MODE_NORMAL;
        pack->ckExchangeInt(2, ignored, 0, 1, 0);
    } else {
        pack->ckExchangeInt(2, m_nTextMode, 0, 1, 0);
    }
    // A remembered numbering starts at the start number, as a switch to it does.
    if (pack->ckIsLoad() && mode != m_nTextMode) m_number.ckResetCounter(true);
    if (pack->ckIsLoad() && method != m_nMethod) {
        // The old method is put back first, so that ckSetPlaceMode makes the full change: clearing
        // the old preview and resetting where needed.
        const int wanted = m_nMethod;
        m_nMethod = method;
        ckSetPlaceMode(wanted);
    }
    return 1;
}

// Runs a command value from the bar or elsewhere. The numbers must match those in ckUpdateCmdUI,
// which sets the state of the same commands; those not handled go to the base class.
void CKOpInText::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 50: OnBarStyleLoad(); return;
    case 101: OnBarFileInput(); return;
    case 102: OnBarTextDialog(); return;
    case 103:
        if (m_font.ckIsClipText()) m_font._ckSetClipTextOff(); else m_font._ckSetClipTextOn();
        ckRedrawOverlay();
        return;
    case 104:
        m_font._ckSetRefPerLine(m_font.ckIsRefPerLine() ? 0 : 1);
        ckRedrawOverlay();
        return;
    case 105:
        m_font._ckSetMirror(m_font.ckIsMirror() ? 0 : 1);
        ckRedrawOverlay();
        return;
    default:
        break;
    }
    if (index >= 150 && index <= 159) {
        // 150 is method 0, so 153 selects method 3. Values past the last method are ignored there.
        ckSetPlaceMode(index - 150);
        ckUpdateRBar(0, kTextItemMethod);
        return;
    }
    if (index >= 160 && index <= 168) {
        // 160 to 168 run through the reference list by columns: 160 is the upper left with code 3,
        // 164 the centre with code 5, 168 the lower right with code 7.
        m_font.m_byPlace = kTextRefCodes[index - 160];
        ckUpdateRBar(0, kTextItemRefPoint);
        ckRedrawOverlay();
        return;
    }
    if (index == 170 || index == 171) {
        ckSetTextMode(index - 170);
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpInText::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    const bool normal = m_nTextMode == MODE_NORMAL;
    switch (index) {
    case 101: cmdUI->Enable(!ckIsTextEditShown(nullptr) && normal); return;
    case 102: cmdUI->Enable(!ckIsTextEditShown(nullptr)); return;
    case 103: cmdUI->Enable(1); cmdUI->SetCheck(m_font.ckIsClipText()); return;
    case 104: cmdUI->Enable(normal); cmdUI->SetCheck(m_font.ckIsRefPerLine()); return;
    case 105:
        // Mirroring is offered just for font index 0 and with a drawing base present.
        cmdUI->Enable(m_pBase && m_font.m_iFont == 0);
        cmdUI->SetCheck(m_font.ckIsMirror());
        return;
    default:
        break;
    }
    if (index >= 150 && index <= 159) {
        cmdUI->Enable(normal);
        cmdUI->SetCheck(m_nMethod == index - 150);
        return;
    }
    if (index >= 160 && index <= 168) {
        // The box methods fix the reference code on their own, so the choice is open for points
        // and host elements only.
        cmdUI->Enable(m_nMethod <= PLACE_ON_ENT);
        cmdUI->SetCheck(m_font.m_byPlace == kTextRefCodes[index - 160]);
        return;
    }
    if (index == 170 || index == 171) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_nTextMode == index - 170);
        return;
    }
    CKOperate::ckUpdateCmdUI(index, cmdUI);
}
