// The four mark commands: balloon (1273), marker (1274), leader line (1272) and leader text
// (1271, 1289), with their option bars, clearance fitting and the entities they add.

#include "cmd/ops/draw/op_in_mark.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/reg2d.h"
#include "db/text/text_measure.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest size used in this code: the floor when a font is shrunk, the lower limit of the outline
// and balloon terminator fields, and the threshold of the clearance check. Keeping sizes above
// zero stops a mark from collapsing to nothing.
constexpr double kMarkMinSize = 0.000001;
constexpr char16_t kMarkLineSep = u'\xE084';

// The index in this array is the input mode, and mode 2 (the last entry) joins two texts.
// kMarkModeList2 shares the array but exposes just the first two entries, so reordering the texts
// would change both lists.
const char16_t* const kMarkModeTexts[] = {u"連続", u"通常", u"２段"};
const CKRBarBmpList kMarkModeList{3, nullptr, kMarkModeTexts};
const CKRBarBmpList kMarkModeList2{2, nullptr, kMarkModeTexts};
// The position in this list is stored directly as m_byKind. Index 7, the triangle, is tested by
// number in the clearance fit and wherever the width field is disabled, so the order must not
// change.
const char16_t* const kMarkShapeTexts[] = {u"両丸", u"左丸", u"右丸", u"両トガリ", u"左トガリ", u"右トガリ", u"四角", u"三角"};
const CKRBarBmpList kMarkShapeList{8, nullptr, kMarkShapeTexts};
// ON is index 0, so m_nMultiLine runs opposite to the entity flag: index 0 gives m_byMLA 1 and
// index 1 gives m_byMLA 0.
const char16_t* const kMarkMultiTexts[] = {u"ON", u"OFF"};
const CKRBarBmpList kMarkMultiList{2, nullptr, kMarkMultiTexts};
// Newline-separated choices; the position of each is the stored terminator kind. The handlers
// accept 0 to 4, matching these five entries, so a new kind needs both places changed.
constexpr const char16_t* kMarkTermKinds = u"なし\n矢\nスラッシュ\n丸\n塗つぶし";

// The item groups below are macros because they are spliced into several brace-initialised tables.
// They are undefined again after the last table.
#define MARK_ATTR_ITEMS                                                                                                \
    {103, 20, 0, 0, {}, nullptr}, {108, 35, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},                          \
        {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr}
#define MARK_ANGLE_ITEMS                                                                                               \
    {46, 30, 0, 0, rbText(u"刻み角:\n指定角:"), nullptr}, {174, 44, 0, 0, {}, nullptr}
#define MARK_FONT_ITEMS                                                                                                \
    {55, 0, 0, 0, rbBitmap(0), u"文字属性-太字"}, {56, 0, 0, 0, rbBitmap(0), u"文字属性-斜体"},                        \
        {4, 0, 0, 0, rbText(u"ﾌｫﾝﾄ:"), nullptr}, {144, 50, 0, 0, {}, nullptr}

// Item ids are reused between the bars with different meanings. Here 33 is the terminator length
// and 34 the clearance, while in the marker bar 33 is the clearance; 31 is the outline height here
// but the terminator length in both leader commands. A handler must therefore be bound per
// command, not per id.
const CKRBarItemDef kBalnBar0[] = {MARK_ATTR_ITEMS,
                                   {53, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   {61, 0, 0, 0, rbList(&kMarkModeList), u"モード"},
                                   {62, 0, 0, 0, rbList(&kMarkShapeList), u"マーカー形状"},
                                   {1, 8, 0, 0, {}, nullptr},
                                   MARK_ANGLE_ITEMS,
                                   {2, 0, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"ﾏｰｶｰ高さ:"), nullptr},
                                   {31, 30, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"ﾏｰｶｰ幅:"), nullptr},
                                   {32, 30, 0, 0, {}, nullptr},
                                   {52, 0, 0, 0, rbBitmap(0), u"文字列入力ダイアログ表示"},
                                   {4, 0, 0, 0, rbText(u"端末記号:"), nullptr},
                                   {42, 40, 0, 0, rbText(kMarkTermKinds), u"端末記号種別"},
                                   {4, 0, 0, 0, rbText(u"長さ:"), nullptr},
                                   {33, 30, 0, 0, {}, u"端末記号長"},
                                   {6, 0, 0, 0, {}, u"フォント属性"},
                                   {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kBalnBar1[] = {MARK_FONT_ITEMS,
                                   {4, 0, 0, 0, rbText(u"文字高さ:"), nullptr},
                                   {171, 44, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"文字幅:"), nullptr},
                                   {35, 40, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"字間:"), nullptr},
                                   {36, 40, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"行間:"), nullptr},
                                   {37, 40, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"傾斜:"), nullptr},
                                   {38, 40, 0, 0, {}, nullptr},
                                   {4, 0, 0, 0, rbText(u"クリアランス:"), nullptr},
                                   {34, 40, 0, 0, {}, nullptr},
                                   {5, 0, 0, 0, {}, u"マーカー入力"},
                                   {0, 0, 0, 0, {}, nullptr}};

const CKRBarItemDef kMarkerBar0[] = {MARK_ATTR_ITEMS,
                                     {53, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                     {61, 0, 0, 0, rbList(&kMarkModeList), u"モード"},
                                     {62, 0, 0, 0, rbList(&kMarkShapeList), u"マーカー形状"},
                                     {4, 0, 0, 0, rbText(u"ﾏｰｶｰ高さ:"), nullptr},
                                     {31, 40, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"ﾏｰｶｰ幅:"), nullptr},
                                     {32, 40, 0, 0, {}, nullptr},
                                     {52, 0, 0, 0, rbBitmap(0), u"文字列入力ダイアログ表示"},
                                     {4, 0, 0, 0, rbText(u"文字高さ:"), nullptr},
                                     {171, 44, 0, 0, {}, nullptr},
                                     {6, 0, 0, 0, {}, u"フォント属性"},
                                     {0, 0, 0, 0, {}, nullptr}};
#define MARK_FONT_PAGE1                                                                                                \
    MARK_FONT_ITEMS, {4, 0, 0, 0, rbText(u"文字幅:"), nullptr}, {35, 40, 0, 0, {}, nullptr},                            \
        {4, 0, 0, 0, rbText(u"字間:"), nullptr}, {36, 40, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"行間:"), nullptr}, \
        {37, 40, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"傾斜:"), nullptr}, {38, 40, 0, 0, {}, nullptr}
// Item 33 is the clearance on this page, which is why CKOpInMarker sets m_nClearanceId to
// kMarkItemBalnTerm.
const CKRBarItemDef kMarkerBar1[] = {MARK_FONT_PAGE1,
                                     {4, 0, 0, 0, rbText(u"クリアランス:"), nullptr},
                                     {33, 40, 0, 0, {}, nullptr},
                                     {5, 0, 0, 0, {}, u"マーカー入力"},
                                     {0, 0, 0, 0, {}, nullptr}};

const CKRBarItemDef kLlinBar[] = {MARK_ATTR_ITEMS,
                                  {53, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                  MARK_ANGLE_ITEMS,
                                  {7, 40, 0, 0, rbText(u"終了"), nullptr},
                                  {4, 0, 0, 0, rbText(u"端末記号:"), nullptr},
                                  {42, 40, 0, 0, rbText(kMarkTermKinds), u"端末記号種別"},
                                  {4, 0, 0, 0, rbText(u"長さ:"), nullptr},
                                  {31, 30, 0, 0, {}, u"端末記号長"},
                                  {0, 0, 0, 0, {}, nullptr}};

const CKRBarItemDef kLtextBar0[] = {MARK_ATTR_ITEMS,
                                    {53, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                    {61, 0, 0, 0, rbList(&kMarkModeList2), u"入力モード"},
                                    {52, 0, 0, 0, rbBitmap(0), u"文字列入力ダイアログ表示"},
                                    {71, 0, 0, 0, rbList(&kMarkMultiList), u"多段表示"},
                                    MARK_ANGLE_ITEMS,
                                    {4, 0, 0, 0, rbText(u"文字高さ:"), nullptr},
                                    {171, 34, 0, 0, {}, nullptr},
                                    {4, 0, 0, 0, rbText(u"端末記号:"), nullptr},
                                    {42, 40, 0, 0, rbText(kMarkTermKinds), u"端末記号種別"},
                                    {4, 0, 0, 0, rbText(u"長さ:"), nullptr},
                                    {31, 30, 0, 0, {}, u"端末記号長"},
                                    {6, 0, 0, 0, {}, u"フォント属性"},
                                    {0, 0, 0, 0, {}, nullptr}};
// The markup variant leaves out the captions, the style button and the text dialog button, but
// keeps the ids of the controls it shares with kLtextBar0, so one set of handlers serves both.
const CKRBarItemDef kLtextMarkupBar0[] = {{103, 20, 0, 0, {}, nullptr},
                                          {108, 35, 0, 0, {}, nullptr},
                                          {97, 20, 0, 0, {}, nullptr},
                                          {3, 8, 0, 0, {}, nullptr},
                                          {61, 0, 0, 0, rbList(&kMarkModeList2), u"入力モード"},
                                          {71, 0, 0, 0, rbList(&kMarkMultiList), u"多段表示"},
                                          MARK_ANGLE_ITEMS,
                                          {171, 34, 0, 0, {}, nullptr},
                                          {42, 40, 0, 0, rbText(kMarkTermKinds), u"端末記号種別"},
                                          {31, 30, 0, 0, {}, u"端末記号長"},
                                          {6, 0, 0, 0, {}, u"フォント属性"},
                                          {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kLtextBar1[] = {MARK_FONT_PAGE1, {5, 0, 0, 0, {}, u"マーカー入力"}, {0, 0, 0, 0, {}, nullptr}};

#undef MARK_ATTR_ITEMS
#undef MARK_ANGLE_ITEMS
#undef MARK_FONT_ITEMS
#undef MARK_FONT_PAGE1

const CKOpMakerRegistration kRegMarkBaln("CKOpInMarkBaln",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpInMarkBaln(); });
const CKOpMakerRegistration kRegMarker("CKOpInMarker",
                                       [](const std::vector<int>&) -> CKOperate* { return new CKOpInMarker(); });
const CKOpMakerRegistration kRegMarkLline("CKOpInMarkLline",
                                          [](const std::vector<int>&) -> CKOperate* { return new CKOpInMarkLline(); });
// The first registration argument selects the markup variant: no argument or 0 gives the plain
// leader text, and any other value the markup one.
const CKOpMakerRegistration kRegMarkLtext("CKOpInMarkLtext", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpInMarkLtext(args.empty() ? 0 : args[0]);
});

double markDistance(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The region of ent computed with its fonts drawing-local (the template keeps global ones).
void markCalcRegion(CZlTxPtrEnt* ent, CZlBase* base, CZlEntGrp* grp) {
    // The region itself is thrown away. Callers want the side effect on the entity: they read its
    // m_vtBox corners afterwards, so this must run before any fitting. A null entity is ignored.
    if (!ent) return;
    // The font is localised just for the calculation and made global again before returning, so
    // the entity leaves in the same form as it came. An early return added between the two calls
    // would break that.
    ent->m_font.ckLocalizeFont(base);
    CKDReg2D reg;
    reg.kPreReg();
    ent->ckCalReg2D(&reg, grp);
    ent->m_font.ckGlobalizeFont(base);
}

// Shrinks the font by f (height and width kept at least 1e-6).
void markShrinkFont(_CZlFont& font, double f) {
    // Both pitches scale by the same factor to keep the text's proportions, but they get no floor
    // since a pitch may well be zero. With f = 0.4 a height of 5 becomes 2 and a line pitch of 1
    // becomes 0.4.
    font.m_dHeight = std::max(kMarkMinSize, font.m_dHeight * f);
    font.m_dWidth = std::max(kMarkMinSize, font.m_dWidth * f);
    font.m_dCharPitch *= f;
    font.m_dLinePitch *= f;
}

// The text of a balloon or marker: two lines joined by the line separator, else the first
// text or a blank.
QString markOutlineText(int mode, const QString& first, const QString& second) {
    if (mode == 2) return (first.isEmpty() ? QStringLiteral(" ") : first) + QChar(kMarkLineSep) +
                          (second.isEmpty() ? QStringLiteral(" ") : second);
    return first.isEmpty() ? QStringLiteral(" ") : first;
}

// The extent of four corners as a region.
void markBoxRegion(const tagDVT2D* box, CKDReg2D& out) {
    // The result is axis-aligned, so a tilted box yields a larger extent than its own sides: a
    // square of side 10 turned by 45 degrees gives about 14.14 both ways.
    out.kPreReg();
    for (int i = 0; i < 4; ++i) out.kExpand(box[i]);
}

// Attributes of a new mark: the command's record with line type 0.
void markApplyAttr(CZlEnt* ent, const _CZlEntAttr& attr) {
    // The assignment goes through the base class, so just the attribute part is copied and the
    // geometry, text and font of the entity stay. The line type is reset afterwards because the
    // copy would overwrite it.
    static_cast<_CZlEntAttr&>(*ent) = attr;
    ent->m_byLType = 0;
}


// Both colours and both pens of keep back into attr (a defaults change that is not a full one).
void markKeepColours(_CZlEntAttr& attr, const _CZlEntAttr& keep) {
    attr.m_mcColor1 = keep.m_mcColor1;
    attr.m_mcColor2 = keep.m_mcColor2;
    attr.m_byPen1 = keep.m_byPen1;
    attr.m_byPen2 = keep.m_byPen2;
}

// The clearance check: a positive clearance that leaves the text below 1e-6 is refused.
bool markClearanceOk(double c, double height, double S) {
    // The product is the allowed text height in drawing units: clearance 0.5, height 3 and scale
    // 100 give 150, which passes. Zero means no fitting, and a negative clearance enlarges the
    // outline instead of shrinking the text, so neither is tested.
    if (c > 0.0 && std::fabs(c) * height * S < kMarkMinSize) {
        plat::messageBox(QStringLiteral("入力されたクリアランスでは文字サイズが小さくなりすぎますので入力をキャンセルします。"),
                         MB_OK);
        return false;
    }
    return true;
}

// The terminator controls of a leader (kind 42, size 31): handlers and exchange.
template <class Leader>
void markLeaderTermMap(CKOpInMark* op, Leader& leader, CKOpMsgMap& map) {
    // The handlers keep a reference to the leader, so it must live as long as the map does; both
    // callers pass a member of the operation itself. An index that cannot be read or lies outside
    // 0 to 4 leaves the leader unchanged.
    map.On(kMarkItemTermKind, kMarkCmdChange,
           [op, &leader](UINT) {
               int kind = 0;
               if (!ckExComboIndex(op, 1, kMarkItemTermKind, kind) || kind < 0 || kind > 4) return;
               leader.m_byTermKind = BYTE(kind);
               op->m_bTermChosen = 1;
           })
        .On(kMarkItemHeight, kMarkCmdCommit, [op, &leader](UINT) {
            // Reading into a local first means a failed entry leaves the stored size as it was.
            double size = leader.m_dTermSize;
            if (ckExDouble(op, 1, kMarkItemHeight, size)) leader.m_dTermSize = size;
        });
}

template <class Leader>
void markLeaderTermExchange(CKOpInMark* op, Leader& leader, CKRBarExchange* ex) {
    // Zero is allowed as a terminator length here, whereas the balloon's own field starts at
    // kMarkMinSize.
    op->ckSetCtrlRange(kMarkItemHeight, 0.0, 1e15);
    int term = leader.m_byTermKind;
    // Values go to the bar through a write-only exchange; the way back is the change and commit
    // handlers, so an exchange cannot overwrite the template with a half-typed entry.
    ckDDXComboIndex(ex, kMarkItemTermKind, term, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemHeight, leader.m_dTermSize, RBX_WRITEONLY);
}

// A leader's template after a defaults change: everything with full, else the attributes with
// both colours and pens kept; the font made global when it has one.
template <class Leader>
void markLeaderDefChange(Leader& leader, CZlBase* base, int full, bool font) {
    if (full) {
        leader.ckLoadDef(base, -1);
        // The requires test lets the same template serve CZlLlin, which takes this path without a
        // font, and CZlLtext, whose freshly loaded font has to be made global.
        if constexpr (requires { leader.m_font; })
            if (font) leader.m_font.ckGlobalizeFont(base);
        return;
    }
    // The attributes are copied before loading because ckLoadDef overwrites the colours and pens
    // that are put back afterwards.
    const _CZlEntAttr keep = leader;
    leader.ckLoadDef(base, 0);
    markKeepColours(leader, keep);
}

// The leader's terminator kind by snap; 1 when it changed.
template <class Leader>
int markSetLeaderTerm(Leader& leader, int termKind) {
    if (leader.m_byTermKind == BYTE(termKind)) return 0;
    leader.m_byTermKind = BYTE(termKind);
    return 1;
}

} // namespace

// Fits text and outline to each other, and only one of them gives way. With a positive clearance
// the outline stays and the result is the factor, below 1, by which the font must shrink. With a
// negative one the result is 1 and H and W are enlarged in place. The box is in drawing units
// while H and W are unscaled, hence the divisions by S. Callers shrink the font when the result is
// below 1 and otherwise store H and W.
double ckFitMarkClearance(const tagDVT2D* box4, const tagDVT2D& centre, double S, double c, int shape,
                          double triangleFactor, bool byCorners, double& H, double& W) {
    // A zero clearance, a missing box or a scale that is not positive means nothing to fit.
    // Writing the test as !(S > 0.0) also catches NaN.
    if (c == 0.0 || !box4 || !(S > 0.0)) return 1.0;
    const double a = std::fabs(c);
    // A triangle is compared by a single length r instead of width and height. With c = 0.9, H =
    // 10 and factor 1/3, r is 3; a text measure of 4 then gives the factor 0.75. With c = -0.9 the
    // height instead grows to 10 * 4 / 3 = 13.33, which makes r equal to 4. W is left alone.
    if (shape == 7) {
        const double r = a * H * triangleFactor;
        double m = 0.0;
        // The two measures belong to different factors. The balloon takes the farthest corner from
        // the centre, a half-size measure, with 1/3; the marker takes the longer side of the box,
        // a full-size measure, with 2/3. Changing one without the other would double or halve the
        // fit.
        if (byCorners) {
            for (int i = 0; i < 4; ++i) m = std::max(m, markDistance(centre, box4[i]));
        } else {
            m = std::max(markDistance(box4[0], box4[1]), markDistance(box4[0], box4[3]));
        }
        m /= S;
        // Returns when the text already fits. The second test keeps a zero height or factor from
        // becoming the divisor when H is enlarged.
        if (!(r < m) || r <= 0.0) return 1.0;
        if (c > 0.0) return r / m;
        H = H * m / r;
        return 1.0;
    }
    // The usable area is the given fraction of the outline: c = 0.8 with W = 20 and H = 10 leaves
    // 16 by 8.
    const double w = a * W, h = a * H;
    CKDReg2D box;
    markBoxRegion(box4, box);
    const double dx = (box.vmax.x - box.vmin.x) / S, dy = (box.vmax.y - box.vmin.y) / S;
    if (c > 0.0) {
        // The smaller ratio makes both directions fit. In a usable area of 16 by 8, a text of 20
        // by 6 gives min(0.8, 1.33) = 0.8. The two tests after this one handle a box with no
        // extent in one direction, where this quotient would divide by zero.
        if ((dx > w || dy > h) && dx > 0.0 && dy > 0.0) return std::min(w / dx, h / dy);
        if (dx > w && dx > 0.0) return w / dx;
        if (dy > h && dy > 0.0) return h / dy;
        return 1.0;
    }
    // Each side grows just enough for the text to fill its fraction: with W = 20, w = 16 and a
    // text width of 24, W becomes 30, and 0.8 * 30 is 24 again.
    if (dx > w && w > 0.0) W = W * dx / w;
    if (dy > h && h > 0.0) H = H * dy / h;
    // Keeps the rule that the width is never below the height, the same one ckSetSize applies,
    // since H may have grown past W on the line before.
    if (W < H) W = H;
    return 1.0;
}

// ==== what balloon and marker share ====

template <class One, class Two>
BOOL CKOpInMarkOutline<One, Two>::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                               unsigned autoFlags) {
    if (!CKOpInMark::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // Both the one-line and the two-line template are prepared at once, so switching the input
    // mode later needs no reload. The cast relies on Two being derived from One.
    for (One* t : {&m_one, static_cast<One*>(&m_two)}) {
        t->ckLoadDef(base, -1);
        t->m_font.ckGlobalizeFont(base);
    }
    // The attributes for new marks live in m_attr apart from the templates; ckMakeMarkEnt applies
    // them to the finished entity.
    m_attr = static_cast<_CZlEntAttr&>(m_two);
    return 1;
}

template <class One, class Two>
void CKOpInMarkOutline<One, Two>::ckOnDefChange(int arg) {
    CKOpInMark::ckOnDefChange(arg);
    if (!m_pBase) return;
    for (One* t : {&m_one, static_cast<One*>(&m_two)}) {
        t->ckLoadDef(m_pBase, -1);
        t->m_font.ckGlobalizeFont(m_pBase);
    }
    // There are three outcomes. With arg 0 the attributes are reloaded but colours and pens are
    // kept. With a non-zero arg the balloon takes over everything, while the marker, which sets
    // m_bFullKeepsAttr, keeps m_attr untouched.
    if (!arg || !m_bFullKeepsAttr) {
        const _CZlEntAttr keep = m_attr;
        m_attr = static_cast<_CZlEntAttr&>(m_one);
        if (!arg) markKeepColours(m_attr, keep);
    }
    ckRefreshPropSheet(1, 0);
}

template <class One, class Two>
void CKOpInMarkOutline<One, Two>::ckSetShape(int shape) {
    // Written to both templates so that shape and mode can be chosen in either order. The triangle
    // has no width of its own, so its field is disabled.
    m_one.m_byKind = m_two.m_byKind = BYTE(shape);
    ckEnableCtrl(kMarkItemWidth, shape != 7);
}

template <class One, class Two>
void CKOpInMarkOutline<One, Two>::ckSetSize(double height, double width) {
    // A width below the height is raised to it: height 10 with width 6 stores 10 for both.
    m_one.m_dSize = m_two.m_dSize = height;
    m_one.m_dSize2 = m_two.m_dSize2 = std::max(width, height);
}

// Reports the area the text would cover while it is being typed. A trial entity is built from the
// template of the current mode, placed by the derived command through ckPlaceTrial and measured,
// so neither the templates nor the drawing change. Returns 0 without a region or points.
template <class One, class Two>
BOOL CKOpInMarkOutline<One, Two>::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    if (!region || !m_pvtPoint) return 0;
    One trial1(m_one);
    Two trial2;
    // Only the One part is copied, but trial still refers to a real Two object in mode 2, so the
    // measuring runs on the two-line type.
    static_cast<One&>(trial2) = m_two;
    One& trial = m_nInputMode == 2 ? static_cast<One&>(trial2) : trial1;
    ckPlaceTrial(trial);
    // The edited string is split and joined again so that an empty half becomes a blank, just as
    // ckMakeMarkEnt will do it; otherwise the preview could differ from the final mark.
    if (m_nInputMode == 2) {
        QString first, second;
        CKOpInMark::ckSplitMarkText(text, first, second);
        trial.m_str = markOutlineText(2, first, second);
    } else {
        trial.m_str = text.isEmpty() ? QStringLiteral(" ") : text;
    }
    markCalcRegion(&trial, m_pBase, ckThisEntGrp());
    // The region is the output despite its const parameter, so the caller must pass an object that
    // is really modifiable.
    markBoxRegion(trial.m_vtBox, *const_cast<CKDReg2D*>(region));
    return 1;
}

template <class One, class Two>
void CKOpInMarkOutline<One, Two>::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    One& t = static_cast<One&>(*ckGetMarkEnt());
    ckSetCtrlRange(kMarkItemHeight, kMarkMinSize, 1e15);
    // The lower limit of the width is the current height, so it has to be set again whenever the
    // height changes; the height handler does this too.
    ckSetCtrlRange(kMarkItemWidth, t.m_dSize, 1e15);
    // The sign of the clearance chooses what is adjusted: positive shrinks the text, negative
    // enlarges the outline, and the size is the fraction of the outline the text may fill.
    ckSetCtrlRange(m_nClearanceId, -1.0, 1.0);
    int shape = t.m_byKind;
    ckDDXComboIndex(ex, kMarkItemShape, shape, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemHeight, t.m_dSize, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemWidth, t.m_dSize2, RBX_WRITEONLY);
    ckDDXDouble(ex, m_nClearanceId, m_dClearance, RBX_WRITEONLY);
    if (ex->m_nDirection == 0) ckEnableCtrl(kMarkItemWidth, t.m_byKind != 7);
}

template <class One, class Two>
void CKOpInMarkOutline<One, Two>::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemShape, kMarkCmdChange,
           [this](UINT) {
               int shape = 0;
               if (!ckExComboIndex(this, 1, kMarkItemShape, shape) || shape < 0 || shape > 9) return;
               ckSetShape(shape);
           })
        // Height 31: a width below it is raised to it.
        .On(kMarkItemHeight, kMarkCmdCommit,
            [this](UINT) {
                // The new limit is set before the width is written, so that the raised width lies
                // inside the range. With height 5 and width 8, entering 10 makes both 10; entering
                // 6 leaves the width at 8.
                double h = m_one.m_dSize, width = m_one.m_dSize2;
                if (!ckExDouble(this, 1, kMarkItemHeight, h) || h < kMarkMinSize) return;
                ckSetCtrlRange(kMarkItemWidth, h, 1e15);
                if (width < h) {
                    width = h;
                    ckExDouble(this, 0, kMarkItemWidth, width);
                }
                ckSetSize(h, width);
            })
        // Width 32: an entry that cannot be taken makes it the height.
        .On(kMarkItemWidth, kMarkCmdCommit,
            [this](UINT) {
                // With height 5, an entry of 3 is replaced by 5, and the field is rewritten to
                // show what is stored.
                const double height = m_one.m_dSize;
                double w = m_one.m_dSize2;
                if (!ckExDouble(this, 1, kMarkItemWidth, w) || w < height) {
                    w = height;
                    ckExDouble(this, 0, kMarkItemWidth, w);
                }
                ckSetSize(height, w);
            })
        .On(m_nClearanceId, kMarkCmdCommit, [this](UINT) {
            // A refused clearance puts the old value back into the field, so the bar and
            // m_dClearance stay in step.
            double c = m_dClearance;
            if (!ckExDouble(this, 1, m_nClearanceId, c)) return;
            if (!markClearanceOk(c, m_one.m_dSize, ckPlotScale())) {
                ckExDouble(this, 0, m_nClearanceId, m_dClearance);
                return;
            }
            m_dClearance = c;
        });
    map.OnUpdate(kMarkItemWidth, [this](CCmdUI* ui) { ui->Enable(m_one.m_byKind != 7); });
    CKOpInMark::ckBuildMsgMap(map);
}

// The member definitions are in this source file, so other sources can link only to the pairs
// instantiated here. A new outline command needs its own line.
template class CKOpInMarkOutline<CZlBaln, CZlBaln2>;
template class CKOpInMarkOutline<CZlMarker, CZlMarker2>;

// ==== balloon ====

CKOpInMarkBaln::CKOpInMarkBaln() {
    // One pointer point (the tip) comes before the position and the text step. m_nClearanceId must
    // be set here because the message map and the exchange of the base template read it.
    m_nPointerCount = 1;
    m_bTextStep = 1;
    m_nClearanceId = kMarkItemBalnClear;
}

UINT CKOpInMarkBaln::ckGetStepMessageID() {
    if (m_nPoint == 0) return 10717;
    if (m_nPoint == 1) return 10720;
    return CKOpInMark::ckGetStepMessageID();
}

int CKOpInMarkBaln::ckSetTermKindBySnap(int termKind) {
    // Unchanged counts only when both templates already have the kind; if either differs, both are
    // set and 1 is returned.
    if (m_one.m_byTermKind == BYTE(termKind) && m_two.m_byTermKind == BYTE(termKind)) return 0;
    m_one.m_byTermKind = m_two.m_byTermKind = BYTE(termKind);
    return 1;
}

void CKOpInMarkBaln::ckPlaceTrial(CZlBaln& trial) {
    trial.m_vtTip = m_pvtPoint[0];
    trial.m_vtCentre = m_pvtPoint[1];
}

// Builds the balloon, or a plain marker when the tip lies too close to the centre for a pointer to
// show, then fits text and outline and adds the result. Returns 0 without a group or points.
int CKOpInMarkBaln::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return 0;
    const double S = ckPlotScale();
    const bool two = m_nInputMode == 2;
    const QString text = markOutlineText(m_nInputMode, m_strText1, m_strText2);
    const tagDVT2D tip = m_pvtPoint[0], centre = m_pvtPoint[1];
    const double d = markDistance(tip, centre);
    const CZlBaln& tmpl = two ? static_cast<const CZlBaln&>(m_two) : m_one;
    const double H = tmpl.m_dSize, W = tmpl.m_dSize2;
    // The two-line outline is treated as twice as large. At scale 1 with H = 10 and W = 20, a
    // one-line balloon turns into a marker below a distance of 5 and a two-line one below 10. Both
    // sides are tested, so the smaller decides.
    const double limit = two ? 1.0 : 0.5;
    CZlTxPtrEnt* ent = nullptr;
    double* size = nullptr;
    double* size2 = nullptr;
    tagDVT2D* box = nullptr;
    if (d < limit * S * H && d < limit * S * W) {
        // The pointer ends inside the outline: a marker instead.
        CZlMarker* m = two ? new CZlMarker2 : new CZlMarker;
        // The marker is built from scratch, so outline size, shape and font are carried over one
        // by one. The terminator is dropped because there is no pointer to put it on.
        m->m_dSize = H;
        m->m_dSize2 = W;
        m->m_byKind = tmpl.m_byKind;
        m->m_vtPos = centre;
        m->m_font = tmpl.m_font;
        m->m_str = text;
        // These pointers let the fitting below work on either kind of entity without knowing which
        // one was made.
        ent = m, size = &m->m_dSize, size2 = &m->m_dSize2, box = m->m_vtBox;
    } else {
        auto* b = dynamic_cast<CZlBaln*>(static_cast<CZlEnt*>(const_cast<CZlBaln&>(tmpl).ckDup(nullptr)));
        if (!b) return 0;
        b->m_vtTip = tip;
        b->m_vtCentre = centre;
        b->m_str = text;
        ent = b, size = &b->m_dSize, size2 = &b->m_dSize2, box = b->m_vtBox;
    }
    // The attributes come from m_attr and not from the copied template, whose own ones may be out
    // of step with the command.
    markApplyAttr(ent, m_attr);
    if (m_dClearance != 0.0) {
        // This call fills the corners that box points to; they hold no usable text extent before
        // it.
        markCalcRegion(ent, m_pBase, grp);
        double h = *size, w = *size2;
        const double f = ckFitMarkClearance(box, centre, S, m_dClearance, tmpl.m_byKind, 1.0 / 3.0, true, h, w);
        // Font and outline are never both changed: a factor below 1 shrinks the font, and
        // otherwise the possibly enlarged sizes are stored. When everything fits already, the same
        // sizes are simply written back.
        if (f < 1.0) markShrinkFont(ent->m_font, f);
        else *size = h, *size2 = w;
    }
    return ckAddMarkEnt(ent, text);
}

// Decides which command indices this operation takes as its own. The leader line leaves out 102
// and the 110 and 140 groups, and the leader text adds 160 and 161.
bool CKOpInMarkBaln::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 102 || index == 103 || index == 105 || index == 106 || (index >= 110 && index <= 112) ||
           (index >= 140 && index <= 149);
}

const CKRBarItemDef* CKOpInMarkBaln::ckGetRBarDef() { return m_nBarPage ? kBalnBar1 : kBalnBar0; }

void CKOpInMarkBaln::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMarkOutline::ckDoRBarExchange(ex);
    const CZlBaln& t = static_cast<CZlBaln&>(*ckGetMarkEnt());
    ckSetCtrlRange(kMarkItemBalnTerm, kMarkMinSize, 1e15);
    int term = t.m_byTermKind;
    double size = t.m_dTermSize;
    ckDDXComboIndex(ex, kMarkItemTermKind, term, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemBalnTerm, size, RBX_WRITEONLY);
}

void CKOpInMarkBaln::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemTermKind, kMarkCmdChange,
           [this](UINT) {
               int kind = 0;
               if (!ckExComboIndex(this, 1, kMarkItemTermKind, kind) || kind < 0 || kind > 4) return;
               // Both templates get the terminator, so a balloon looks the same in whichever mode
               // it is finished.
               m_one.m_byTermKind = m_two.m_byTermKind = BYTE(kind);
               m_bTermChosen = 1;
           })
        .On(kMarkItemBalnTerm, kMarkCmdCommit, [this](UINT) {
            double size = m_one.m_dTermSize;
            if (!ckExDouble(this, 1, kMarkItemBalnTerm, size)) return;
            m_one.m_dTermSize = m_two.m_dTermSize = size;
        });
    CKOpInMarkOutline::ckBuildMsgMap(map);
}

// ==== marker ====

CKOpInMarker::CKOpInMarker() {
    // A marker has no pointer, so its first point is already its position.
    m_nPointerCount = 0;
    m_bTextStep = 1;
    m_nClearanceId = kMarkItemBalnTerm;
    m_bFullKeepsAttr = true;
}

UINT CKOpInMarker::ckGetStepMessageID() { return m_nPoint == 0 ? 10720 : CKOpInMark::ckGetStepMessageID(); }

void CKOpInMarker::ckPlaceTrial(CZlMarker& trial) { trial.m_vtPos = m_pvtPoint[0]; }

int CKOpInMarker::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return 0;
    const double S = ckPlotScale();
    const QString text = markOutlineText(m_nInputMode, m_strText1, m_strText2);
    const tagDVT2D pos = m_pvtPoint[1];
    CZlMarker& tmpl = static_cast<CZlMarker&>(*ckGetMarkEnt());
    // The position is set on the template before duplicating, so the copy inherits it.
    tmpl.m_vtPos = pos;
    auto* m = dynamic_cast<CZlMarker*>(static_cast<CZlEnt*>(tmpl.ckDup(nullptr)));
    if (!m) return 0;
    m->m_str = text;
    markApplyAttr(m, m_attr);
    if (m_dClearance != 0.0) {
        markCalcRegion(m, m_pBase, grp);
        double h = m->m_dSize, w = m->m_dSize2;
        // Uses the pairing of 2/3 with the box sides, unlike the balloon's 1/3 with corner
        // distances.
        const double f = ckFitMarkClearance(m->m_vtBox, pos, S, m_dClearance, m->m_byKind, 2.0 / 3.0, false, h, w);
        if (f < 1.0) markShrinkFont(m->m_font, f);
        else m->m_dSize = h, m->m_dSize2 = w;
    }
    // The current point moves only after the marker was really added; a failure leaves it where it
    // was.
    if (!ckAddMarkEnt(m, text)) return 0;
    ckSetCurPoint(pos);
    return 1;
}

bool CKOpInMarker::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 102 || (index >= 110 && index <= 112) || (index >= 140 && index <= 149);
}

const CKRBarItemDef* CKOpInMarker::ckGetRBarDef() { return m_nBarPage ? kMarkerBar1 : kMarkerBar0; }

// ==== leader line ====

CKOpInMarkLline::CKOpInMarkLline() {
    m_nPointerCount = 4;
    // A leader line carries no text, so ckOnInputTermpoint ends it instead of a text entry.
    m_bTextStep = 0;
}

BOOL CKOpInMarkLline::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    if (!CKOpInMark::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_llin.ckLoadDef(base, -1);
    // Set after the base initialisation, because this command offers no mode list and should not
    // start in a mode other than 0.
    m_nInputMode = 0;
    return 1;
}

int CKOpInMarkLline::ckOnStep() {
    const int result = CKOpInMark::ckOnStep();
    // The finish control is enabled as soon as the points entered so far allow an end, after the
    // base step has counted the new point.
    if (ckIsEnableTermpoint()) ckEnableCtrl(kMarkItemFinish, 1);
    return result;
}

_CZlEntAttr* CKOpInMarkLline::ckGetEntAttr(int kind) {
    (void)kind;
    // The bar edits the template's own attributes, so the duplicate made in ckMakeMarkEnt already
    // carries them and nothing is applied separately.
    return &m_llin;
}

UINT CKOpInMarkLline::ckGetStepMessageID() {
    if (m_nPoint == 0) return 10717;
    return m_nPoint == 1 ? 10730 : 10731;
}

void CKOpInMarkLline::ckOnDefChange(int arg) {
    CKOpInMark::ckOnDefChange(arg);
    if (!m_pBase) return;
    markLeaderDefChange(m_llin, m_pBase, arg, false);
    ckRefreshPropSheet(1, 0);
}

void CKOpInMarkLline::ckOnInputTermpoint(int arg) {
    (void)arg;
    // A line needs at least two points, so an earlier finish does nothing. The redraw comes while
    // m_nPoint still counts the points, since ckMakeMarkEnt sets it to 0, and the command restarts
    // only if the line was added.
    if (m_nPoint < 2) return;
    ckRedrawOpe(0);
    if (ckMakeMarkEnt()) ckRestart(1);
}

int CKOpInMarkLline::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint || m_nPoint < 1) return 0;
    // The count is capped by m_nPointMax so that no more than the point array is copied, even if
    // m_nPoint has gone past it.
    m_llin.m_pts.assign(m_pvtPoint, m_pvtPoint + std::min(m_nPoint, m_nPointMax));
    auto* copy = dynamic_cast<CZlLlin*>(static_cast<CZlEnt*>(m_llin.ckDup(nullptr)));
    // The template gives its points back before the result is checked, so neither success nor
    // failure leaves an old line in it.
    m_llin.m_pts.clear();
    if (!copy || !grp->ckCmdInc(copy, 1, 0)) return 0;
    ckSetModifiedFlag(1);
    m_nPoint = 0;
    ckUpdateDrawHint3(copy);
    ++m_nMadeCount;
    return 1;
}

int CKOpInMarkLline::ckSetTermKindBySnap(int termKind) { return markSetLeaderTerm(m_llin, termKind); }

bool CKOpInMarkLline::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 103 || index == 104 || index == 105 || index == 106;
}

const CKRBarItemDef* CKOpInMarkLline::ckGetRBarDef() { return kLlinBar; }

void CKOpInMarkLline::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    markLeaderTermExchange(this, m_llin, ex);
}

void CKOpInMarkLline::ckBuildMsgMap(CKOpMsgMap& map) {
    // The bar button and command 1908 do the same thing and share one enabling condition, so they
    // must be changed together.
    map.On(kMarkItemFinish, CN_COMMAND, [this](UINT) { ckOnInputTermpoint(0); })
        .On(1908, CN_COMMAND, [this](UINT) { ckOnInputTermpoint(0); });
    markLeaderTermMap(this, m_llin, map);
    map.OnUpdate(kMarkItemFinish, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); });
    map.OnUpdate(1908, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); });
    CKOpInMark::ckBuildMsgMap(map);
}

// ==== leader text ====

CKOpInMarkLtext::CKOpInMarkLtext(int markup) : m_bMarkup(markup ? 1 : 0) {
    m_nPointerCount = 2;
    m_bTextStep = 1;
}

BOOL CKOpInMarkLtext::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    if (!CKOpInMark::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_ltext.ckLoadDef(base, -1);
    m_ltext.m_font.ckGlobalizeFont(base);
    // Set after ckLoadDef, which would otherwise overwrite the flag with the value from the
    // defaults.
    m_ltext.m_byMLA = m_nMultiLine == 0 ? 1 : 0;
    return 1;
}

_CZlEntAttr* CKOpInMarkLtext::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_ltext;
}

BOOL CKOpInMarkLtext::ckIsPmodeEnabled() {
    if (m_nPoint == 2) return 0;
    return CKOpInMark::ckIsPmodeEnabled();
}

UINT CKOpInMarkLtext::ckGetStepMessageID() {
    switch (m_nPoint) {
    case 0: return 10717;
    case 1: return 10734;
    case 2: return 10735;
    default: return CKOpInMark::ckGetStepMessageID();
    }
}

void CKOpInMarkLtext::ckOnDefChange(int arg) {
    CKOpInMark::ckOnDefChange(arg);
    if (!m_pBase) return;
    markLeaderDefChange(m_ltext, m_pBase, arg, true);
    ckRefreshPropSheet(1, 0);
}

int CKOpInMarkLtext::ckOnCmdParam(CKCmdPack* pack) {
    const int result = CKOpInMark::ckOnCmdParam(pack);
    // The leader text offers modes 0 and 1 only, so a parameter that leaves the two-text mode set
    // falls back to 0.
    if (m_nInputMode > 1) m_nInputMode = 0;
    return result;
}

BOOL CKOpInMarkLtext::ckGetAngleConstraint(double* angle, int* mode) {
    // For the third point the constraint is fixed at 90 degrees, whatever angle is set in the bar.
    // This suits ckMakeMarkEnt, which knows just a horizontal and a vertical text direction.
    if (m_nPoint != 2) return CKOpInMark::ckGetAngleConstraint(angle, mode);
    if (angle) *angle = 90.0;
    if (mode) *mode = 0;
    return 1;
}

void CKOpInMarkLtext::ckGetMarkPoint(tagDVT2D* out, double height) {
    if (!out || !m_pvtPoint) return;
    const tagDVT2D bend = m_pvtPoint[1], dir = m_pvtPoint[2];
    // On a horizontal arm the point is above its middle: bend (0,0), direction point (10,0) and
    // height 3 give (5,5). Otherwise it is halfway up the arm at the bend's x, so (0,0) and (0,10)
    // give (0,5).
    if (bend.y == dir.y) *out = {(bend.x + dir.x) / 2.0, bend.y + height + 2.0};
    else *out = {bend.x, (bend.y + dir.y) / 2.0};
}

// Prepares the text for the entity: an empty text becomes a blank, and when the ratio switch is 1
// the first full-width period not already led by a control code is wrapped in U+E087 and U+E088.
// So １．５ becomes １, U+E087, ．, U+E088, ５.
QString CKOpInMarkLtext::ckLtextString(const QString& text) const {
    QString s = text.isEmpty() ? QStringLiteral(" ") : text;
    if (!m_pBase || zlRatioNumSwitch(m_pBase->ckGetEnvTextRatio()) != 1) return s;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'．') continue;
        const char16_t before = i > 0 ? s[i - 1].unicode() : 0;
        // A period directly after one of these codes is left alone, so one wrapped earlier is not
        // wrapped again; U+E08D is the exception and does not protect it. A period at the very
        // start has 0 before it and is wrapped.
        if (before >= 0xE082 && before <= 0xE090 && before != 0xE08D) continue;
        s.replace(i, 1, QStringLiteral(u"\xE087．\xE088"));
        break;
    }
    return s;
}

BOOL CKOpInMarkLtext::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    if (!region || !m_pvtPoint || !m_pBase) return 0;
    auto* out = const_cast<CKDReg2D*>(region);
    CZlLtext trial(m_ltext);
    trial.m_vtTip = m_pvtPoint[0];
    trial.m_vtKnee = m_pvtPoint[1];
    trial.m_vtEnd = m_pvtPoint[2];
    // The preview is measured horizontally with placement 1 whatever the direction of the arm; the
    // final direction and placement are chosen in ckMakeMarkEnt.
    trial.m_font.m_vtDir = {1.0, 0.0};
    trial.m_font.m_byPlace = 1;
    trial.m_str = ckLtextString(text);
    // The font is not made global again because trial is a local copy that is dropped on return.
    trial.m_font.ckLocalizeFont(m_pBase);
    m_pBase->ckGetTxtBoxReg2D(&trial, out);
    return 1;
}

int CKOpInMarkLtext::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return 0;
    auto* t = dynamic_cast<CZlLtext*>(static_cast<CZlEnt*>(m_ltext.ckDup(nullptr)));
    if (!t) return 0;
    t->m_vtTip = m_pvtPoint[0];
    t->m_vtKnee = m_pvtPoint[1];
    t->m_vtEnd = m_pvtPoint[2];
    const double dx = t->m_vtEnd.x - t->m_vtKnee.x, dy = t->m_vtEnd.y - t->m_vtKnee.y;
    // The longer component of the arm decides the text direction, with a tie counting as vertical.
    // A negative component means the arm runs left or down and selects placement 7. With the knee
    // at (0,0) and the end at (-10,2) the text is horizontal with placement 7.
    const bool horizontal = std::fabs(dx) > std::fabs(dy);
    t->m_font.m_vtDir = horizontal ? tagDVT2D{1.0, 0.0} : tagDVT2D{0.0, 1.0};
    t->m_font.m_byPlace = (horizontal ? dx : dy) < 0.0 ? 7 : 1;
    t->m_str = ckLtextString(m_strText1);
    // Set again from the bar's choice, because a defaults change may have reloaded the template
    // since the flag was last written.
    t->m_byMLA = m_nMultiLine == 0 ? 1 : 0;
    if (m_bMarkup) t->SetMarkupBit();
    const QString text = t->m_str;
    return ckAddMarkEnt(t, text);
}

int CKOpInMarkLtext::ckSetTermKindBySnap(int termKind) { return markSetLeaderTerm(m_ltext, termKind); }

bool CKOpInMarkLtext::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 102 || index == 103 || index == 105 || index == 106 || index == 110 ||
           index == 111 || index == 160 || index == 161;
}

void CKOpInMarkLtext::ckSetCmdValue(int index, double value, int mode) {
    if (index == 160 || index == 161) {
        // Index 160 means ON and 161 OFF: 160 stores 0 and sets m_byMLA to 1. The bar is then
        // updated so that its list follows the command.
        m_nMultiLine = index - 160;
        m_ltext.m_byMLA = m_nMultiLine == 0 ? 1 : 0;
        ckUpdateRBar(0, kMarkItemMultiLine);
        return;
    }
    CKOpInMark::ckSetCmdValue(index, value, mode);
}

void CKOpInMarkLtext::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && (index == 160 || index == 161)) {
        cmdUI->SetCheck(m_nMultiLine == index - 160);
        return;
    }
    CKOpInMark::ckUpdateCmdUI(index, cmdUI);
}

// The font page is shared by both variants; they differ only on the first page.
const CKRBarItemDef* CKOpInMarkLtext::ckGetRBarDef() {
    if (m_nBarPage) return kLtextBar1;
    return m_bMarkup ? kLtextMarkupBar0 : kLtextBar0;
}

void CKOpInMarkLtext::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    markLeaderTermExchange(this, m_ltext, ex);
    ckDDXComboIndex(ex, kMarkItemMultiLine, m_nMultiLine, RBX_WRITEONLY);
}

void CKOpInMarkLtext::ckBuildMsgMap(CKOpMsgMap& map) {
    markLeaderTermMap(this, m_ltext, map);
    map.On(kMarkItemMultiLine, kMarkCmdChange, [this](UINT) {
            int v = m_nMultiLine;
            if (!ckExComboIndex(this, 1, kMarkItemMultiLine, v) || v < 0 || v > 1) return;
            m_nMultiLine = v;
            // The template flag is kept in step with the list, so the text preview, which copies
            // the template, uses the new choice at once.
            m_ltext.m_byMLA = v == 0 ? 1 : 0;
        });
    CKOpInMark::ckBuildMsgMap(map);
}
