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

constexpr double kMarkMinSize = 0.000001;
constexpr char16_t kMarkLineSep = u'\xE084';

enum MarkCmdItem : int {
    kMarkItemFinish = 7,
    kMarkItemHeight = 31,
    kMarkItemWidth = 32,
    kMarkItemBalnTerm = 33,
    kMarkItemBalnClear = 34,
    kMarkItemTermKind = 42,
    kMarkItemShape = 62,
    kMarkItemMultiLine = 71
};

constexpr int kMarkCmdChange = 1;
constexpr int kMarkCmdCommit = 5;

const char16_t* const kMarkModeTexts[] = {u"連続", u"通常", u"２段"};
const CKRBarBmpList kMarkModeList{3, nullptr, kMarkModeTexts};
const CKRBarBmpList kMarkModeList2{2, nullptr, kMarkModeTexts};
const char16_t* const kMarkShapeTexts[] = {u"両丸", u"左丸", u"右丸", u"両トガリ", u"左トガリ", u"右トガリ", u"四角", u"三角"};
const CKRBarBmpList kMarkShapeList{8, nullptr, kMarkShapeTexts};
const char16_t* const kMarkMultiTexts[] = {u"ON", u"OFF"};
const CKRBarBmpList kMarkMultiList{2, nullptr, kMarkMultiTexts};
constexpr const char16_t* kMarkTermKinds = u"なし\n矢\nスラッシュ\n丸\n塗つぶし";

#define MARK_ATTR_ITEMS                                                                                                \
    {103, 20, 0, 0, {}, nullptr}, {108, 35, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},                          \
        {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr}
#define MARK_ANGLE_ITEMS                                                                                               \
    {46, 30, 0, 0, rbText(u"刻み角:\n指定角:"), nullptr}, {174, 44, 0, 0, {}, nullptr}
#define MARK_FONT_ITEMS                                                                                                \
    {55, 0, 0, 0, rbBitmap(0), u"文字属性-太字"}, {56, 0, 0, 0, rbBitmap(0), u"文字属性-斜体"},                        \
        {4, 0, 0, 0, rbText(u"ﾌｫﾝﾄ:"), nullptr}, {144, 50, 0, 0, {}, nullptr}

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
const CKOpMakerRegistration kRegMarkLtext("CKOpInMarkLtext", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpInMarkLtext(args.empty() ? 0 : args[0]);
});

double markDistance(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The region of ent computed with its fonts drawing-local (the template keeps global ones).
void markCalcRegion(CZlTxPtrEnt* ent, CZlBase* base, CZlEntGrp* grp) {
    if (!ent) return;
    ent->m_font.ckLocalizeFont(base);
    CKDReg2D reg;
    reg.kPreReg();
    ent->ckCalReg2D(&reg, grp);
    ent->m_font.ckGlobalizeFont(base);
}

// Shrinks the font by f (height and width kept at least 1e-6).
void markShrinkFont(_CZlFont& font, double f) {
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
    out.kPreReg();
    for (int i = 0; i < 4; ++i) out.kExpand(box[i]);
}

// Attributes of a new mark: the command's record with line type 0.
void markApplyAttr(CZlEnt* ent, const _CZlEntAttr& attr) {
    static_cast<_CZlEntAttr&>(*ent) = attr;
    ent->m_byLType = 0;
}


// ---- the two templates of balloon and marker ----

// Both templates load the drawing's mark defaults, fonts made global.
template <class One, class Two>
void markLoadPair(CZlBase* base, One& one, Two& two) {
    for (One* t : {&one, static_cast<One*>(&two)}) {
        t->ckLoadDef(base, -1);
        t->m_font.ckGlobalizeFont(base);
    }
}

// The attribute record after a defaults change: from the one-line template, keeping both
// colours and pens unless the change was a full one.
void markRecopyAttr(_CZlEntAttr& attr, const _CZlEntAttr& from, int full) {
    const _CZlEntAttr keep = attr;
    attr = from;
    if (full) return;
    attr.m_mcColor1 = keep.m_mcColor1;
    attr.m_mcColor2 = keep.m_mcColor2;
    attr.m_byPen1 = keep.m_byPen1;
    attr.m_byPen2 = keep.m_byPen2;
}

// Shape, height and width written to both templates.
template <class One>
void markSetPairShape(One& one, One& two, int shape) {
    one.m_byKind = two.m_byKind = BYTE(shape);
}
template <class One>
void markSetPairSize(One& one, One& two, double height, double width) {
    one.m_dSize = two.m_dSize = height;
    one.m_dSize2 = two.m_dSize2 = std::max(width, height);
}

// The text box of a trial copy of the template of the mode with text (place: puts the points).
template <class One, class Two, class Place>
BOOL markTrialBox(int mode, const One& one, const Two& two, const QString& text, CZlBase* base, CZlEntGrp* grp,
                  const CKDReg2D* region, Place place) {
    if (!region) return 0;
    One trial1(one);
    Two trial2;
    static_cast<One&>(trial2) = two;
    One& trial = mode == 2 ? static_cast<One&>(trial2) : trial1;
    place(trial);
    if (mode == 2) {
        QString first, second;
        CKOpInMark::ckSplitMarkText(text, first, second);
        trial.m_str = markOutlineText(2, first, second);
    } else {
        trial.m_str = text.isEmpty() ? QStringLiteral(" ") : text;
    }
    markCalcRegion(&trial, base, grp);
    markBoxRegion(trial.m_vtBox, *const_cast<CKDReg2D*>(region));
    return 1;
}
} // namespace

double ckFitMarkClearance(const tagDVT2D* box4, const tagDVT2D& centre, double S, double c, int shape,
                          double triangleFactor, bool byCorners, double& H, double& W) {
    if (c == 0.0 || !box4 || !(S > 0.0)) return 1.0;
    const double a = std::fabs(c);
    if (shape == 7) {
        const double r = a * H * triangleFactor;
        double m = 0.0;
        if (byCorners) {
            for (int i = 0; i < 4; ++i) m = std::max(m, markDistance(centre, box4[i]));
        } else {
            m = std::max(markDistance(box4[0], box4[1]), markDistance(box4[0], box4[3]));
        }
        m /= S;
        if (!(r < m) || r <= 0.0) return 1.0;
        if (c > 0.0) return r / m;
        H = H * m / r;
        return 1.0;
    }
    const double w = a * W, h = a * H;
    CKDReg2D box;
    markBoxRegion(box4, box);
    const double dx = (box.vmax.x - box.vmin.x) / S, dy = (box.vmax.y - box.vmin.y) / S;
    if (c > 0.0) {
        if ((dx > w || dy > h) && dx > 0.0 && dy > 0.0) return std::min(w / dx, h / dy);
        if (dx > w && dx > 0.0) return w / dx;
        if (dy > h && dy > 0.0) return h / dy;
        return 1.0;
    }
    if (dx > w && w > 0.0) W = W * dx / w;
    if (dy > h && h > 0.0) H = H * dy / h;
    if (W < H) W = H;
    return 1.0;
}

// ---- common to balloon and marker: the height, width, shape and clearance controls ----

namespace {

// Height 31 (a width below it is raised to it) and width 32 (an entry that cannot be taken
// makes it the height) into both templates.
template <class Op>
void markOnBarHeight(Op* op, double height, double width) {
    double h = height;
    if (!ckExDouble(op, 1, kMarkItemHeight, h) || h < kMarkMinSize) return;
    op->ckSetCtrlRange(kMarkItemWidth, h, 1e15);
    if (width < h) {
        width = h;
        ckExDouble(op, 0, kMarkItemWidth, width);
    }
    op->ckSetSize(h, width);
}

template <class Op>
void markOnBarWidth(Op* op, double height, double width) {
    double w = width;
    if (!ckExDouble(op, 1, kMarkItemWidth, w) || w < height) {
        w = height;
        ckExDouble(op, 0, kMarkItemWidth, w);
    }
    op->ckSetSize(height, w);
}

// The clearance check: a positive clearance that leaves the text below 1e-6 is refused.
bool markClearanceOk(double c, double height, double S) {
    if (c > 0.0 && std::fabs(c) * height * S < kMarkMinSize) {
        plat::messageBox(QStringLiteral("入力されたクリアランスでは文字サイズが小さくなりすぎますので入力をキャンセルします。"),
                         MB_OK);
        return false;
    }
    return true;
}

template <class Op>
void markOnBarClearance(Op* op, int id, double height) {
    double c = op->m_dClearance;
    if (!ckExDouble(op, 1, id, c)) return;
    if (!markClearanceOk(c, height, op->ckPlotScale())) {
        ckExDouble(op, 0, id, op->m_dClearance);
        return;
    }
    op->m_dClearance = c;
}

template <class Op>
void markOnBarShape(Op* op) {
    int shape = 0;
    if (!ckExComboIndex(op, 1, kMarkItemShape, shape) || shape < 0 || shape > 9) return;
    op->ckSetShape(shape);
}

} // namespace

// ==== balloon ====

CKOpInMarkBaln::CKOpInMarkBaln() {
    m_nPointerCount = 1;
    m_bTextStep = 1;
}

BOOL CKOpInMarkBaln::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                  unsigned autoFlags) {
    if (!CKOpInMark::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    markLoadPair(base, m_baln, m_baln2);
    m_attr = static_cast<_CZlEntAttr&>(m_baln2);
    return 1;
}

_CZlEntAttr* CKOpInMarkBaln::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_attr;
}

UINT CKOpInMarkBaln::ckGetStepMessageID() {
    if (m_nPoint == 0) return 10717;
    if (m_nPoint == 1) return 10720;
    return CKOpInMark::ckGetStepMessageID();
}


void CKOpInMarkBaln::ckOnDefChange(int arg) {
    CKOpInMark::ckOnDefChange(arg);
    if (!m_pBase) return;
    markLoadPair(m_pBase, m_baln, m_baln2);
    markRecopyAttr(m_attr, m_baln, arg);
    ckRefreshPropSheet(1, 0);
}

CZlEnt* CKOpInMarkBaln::ckGetMarkEnt() {
    return m_nInputMode == 2 ? static_cast<CZlEnt*>(&m_baln2) : static_cast<CZlEnt*>(&m_baln);
}



int CKOpInMarkBaln::ckSetTermKindBySnap(int termKind) {
    if (m_baln.m_byTermKind == BYTE(termKind) && m_baln2.m_byTermKind == BYTE(termKind)) return 0;
    m_baln.m_byTermKind = m_baln2.m_byTermKind = BYTE(termKind);
    return 1;
}


void CKOpInMarkBaln::ckSetShape(int shape) {
    markSetPairShape(m_baln, static_cast<CZlBaln&>(m_baln2), shape);
    ckEnableCtrl(kMarkItemWidth, shape != 7);
}

void CKOpInMarkBaln::ckSetSize(double height, double width) { markSetPairSize(m_baln, static_cast<CZlBaln&>(m_baln2), height, width); }

BOOL CKOpInMarkBaln::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    if (!m_pvtPoint) return 0;
    return markTrialBox(m_nInputMode, m_baln, m_baln2, text, m_pBase, ckThisEntGrp(), region, [this](CZlBaln& t) {
        t.m_vtTip = m_pvtPoint[0];
        t.m_vtCentre = m_pvtPoint[1];
    });
}

int CKOpInMarkBaln::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return 0;
    const double S = ckPlotScale();
    const bool two = m_nInputMode == 2;
    const QString text = markOutlineText(m_nInputMode, m_strText1, m_strText2);
    const tagDVT2D tip = m_pvtPoint[0], centre = m_pvtPoint[1];
    const double d = markDistance(tip, centre);
    const CZlBaln& tmpl = two ? static_cast<const CZlBaln&>(m_baln2) : m_baln;
    const double H = tmpl.m_dSize, W = tmpl.m_dSize2;
    const double limit = two ? 1.0 : 0.5;
    CZlTxPtrEnt* ent = nullptr;
    double* size = nullptr;
    double* size2 = nullptr;
    tagDVT2D* box = nullptr;
    if (d < limit * S * H && d < limit * S * W) {
        // The pointer ends inside the outline: a marker instead.
        CZlMarker* m = two ? new CZlMarker2 : new CZlMarker;
        m->m_dSize = H;
        m->m_dSize2 = W;
        m->m_byKind = tmpl.m_byKind;
        m->m_vtPos = centre;
        m->m_font = tmpl.m_font;
        m->m_str = text;
        ent = m, size = &m->m_dSize, size2 = &m->m_dSize2, box = m->m_vtBox;
    } else {
        auto* b = dynamic_cast<CZlBaln*>(static_cast<CZlEnt*>(const_cast<CZlBaln&>(tmpl).ckDup(nullptr)));
        if (!b) return 0;
        b->m_vtTip = tip;
        b->m_vtCentre = centre;
        b->m_str = text;
        ent = b, size = &b->m_dSize, size2 = &b->m_dSize2, box = b->m_vtBox;
    }
    markApplyAttr(ent, m_attr);
    if (m_dClearance != 0.0) {
        markCalcRegion(ent, m_pBase, grp);
        double h = *size, w = *size2;
        const double f = ckFitMarkClearance(box, centre, S, m_dClearance, tmpl.m_byKind, 1.0 / 3.0, true, h, w);
        if (f < 1.0) markShrinkFont(ent->m_font, f);
        else *size = h, *size2 = w;
    }
    return ckAddMarkEnt(ent, text);
}

int CKOpInMarkBaln::ckGetShape() { return m_baln.m_byKind; }

bool CKOpInMarkBaln::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 102 || index == 103 || index == 105 || index == 106 || (index >= 110 && index <= 112) ||
           (index >= 140 && index <= 149);
}


const CKRBarItemDef* CKOpInMarkBaln::ckGetRBarDef() { return m_nBarPage ? kBalnBar1 : kBalnBar0; }

void CKOpInMarkBaln::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    CZlBaln& t = static_cast<CZlBaln&>(*ckGetMarkEnt());
    ckSetCtrlRange(kMarkItemHeight, kMarkMinSize, 1e15);
    ckSetCtrlRange(kMarkItemWidth, t.m_dSize, 1e15);
    ckSetCtrlRange(kMarkItemBalnTerm, kMarkMinSize, 1e15);
    ckSetCtrlRange(kMarkItemBalnClear, -1.0, 1.0);
    int shape = t.m_byKind, term = t.m_byTermKind;
    ckDDXComboIndex(ex, kMarkItemShape, shape, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemHeight, t.m_dSize, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemWidth, t.m_dSize2, RBX_WRITEONLY);
    ckDDXComboIndex(ex, kMarkItemTermKind, term, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemBalnTerm, t.m_dTermSize, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemBalnClear, m_dClearance, RBX_WRITEONLY);
    if (ex->m_nDirection == 0) ckEnableCtrl(kMarkItemWidth, t.m_byKind != 7);
}

void CKOpInMarkBaln::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemShape, kMarkCmdChange, [this](UINT) { markOnBarShape(this); })
        .On(kMarkItemHeight, kMarkCmdCommit, [this](UINT) { markOnBarHeight(this, m_baln.m_dSize, m_baln.m_dSize2); })
        .On(kMarkItemWidth, kMarkCmdCommit, [this](UINT) { markOnBarWidth(this, m_baln.m_dSize, m_baln.m_dSize2); })
        .On(kMarkItemTermKind, kMarkCmdChange,
            [this](UINT) {
                int kind = 0;
                if (!ckExComboIndex(this, 1, kMarkItemTermKind, kind) || kind < 0 || kind > 4) return;
                m_baln.m_byTermKind = m_baln2.m_byTermKind = BYTE(kind);
                m_bTermChosen = 1;
            })
        .On(kMarkItemBalnTerm, kMarkCmdCommit,
            [this](UINT) {
                double size = m_baln.m_dTermSize;
                if (!ckExDouble(this, 1, kMarkItemBalnTerm, size)) return;
                m_baln.m_dTermSize = m_baln2.m_dTermSize = size;
            })
        .On(kMarkItemBalnClear, kMarkCmdCommit, [this](UINT) { markOnBarClearance(this, kMarkItemBalnClear, m_baln.m_dSize); });
    map.OnUpdate(kMarkItemWidth, [this](CCmdUI* ui) { ui->Enable(m_baln.m_byKind != 7); });
    CKOpInMark::ckBuildMsgMap(map);
}

// ==== marker ====

CKOpInMarker::CKOpInMarker() {
    m_nPointerCount = 0;
    m_bTextStep = 1;
}

BOOL CKOpInMarker::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOpInMark::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    markLoadPair(base, m_marker, m_marker2);
    m_attr = static_cast<_CZlEntAttr&>(m_marker2);
    return 1;
}

_CZlEntAttr* CKOpInMarker::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_attr;
}

UINT CKOpInMarker::ckGetStepMessageID() { return m_nPoint == 0 ? 10720 : CKOpInMark::ckGetStepMessageID(); }


void CKOpInMarker::ckOnDefChange(int arg) {
    CKOpInMark::ckOnDefChange(arg);
    if (!m_pBase) return;
    markLoadPair(m_pBase, m_marker, m_marker2);
    // A full change keeps the attribute record.
    if (!arg) markRecopyAttr(m_attr, m_marker, 0);
    ckRefreshPropSheet(1, 0);
}

CZlEnt* CKOpInMarker::ckGetMarkEnt() {
    return m_nInputMode == 2 ? static_cast<CZlEnt*>(&m_marker2) : static_cast<CZlEnt*>(&m_marker);
}




void CKOpInMarker::ckSetShape(int shape) {
    markSetPairShape(m_marker, static_cast<CZlMarker&>(m_marker2), shape);
    ckEnableCtrl(kMarkItemWidth, shape != 7);
}

void CKOpInMarker::ckSetSize(double height, double width) { markSetPairSize(m_marker, static_cast<CZlMarker&>(m_marker2), height, width); }

BOOL CKOpInMarker::ckOnTextEdit(const CKDReg2D* region, const QString& text) {
    if (!m_pvtPoint) return 0;
    return markTrialBox(m_nInputMode, m_marker, m_marker2, text, m_pBase, ckThisEntGrp(), region,
                        [this](CZlMarker& t) { t.m_vtPos = m_pvtPoint[0]; });
}

int CKOpInMarker::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint) return 0;
    const double S = ckPlotScale();
    const QString text = markOutlineText(m_nInputMode, m_strText1, m_strText2);
    const tagDVT2D pos = m_pvtPoint[1];
    CZlMarker& tmpl = static_cast<CZlMarker&>(*ckGetMarkEnt());
    tmpl.m_vtPos = pos;
    auto* m = dynamic_cast<CZlMarker*>(static_cast<CZlEnt*>(tmpl.ckDup(nullptr)));
    if (!m) return 0;
    m->m_str = text;
    markApplyAttr(m, m_attr);
    if (m_dClearance != 0.0) {
        markCalcRegion(m, m_pBase, grp);
        double h = m->m_dSize, w = m->m_dSize2;
        const double f = ckFitMarkClearance(m->m_vtBox, pos, S, m_dClearance, m->m_byKind, 2.0 / 3.0, false, h, w);
        if (f < 1.0) markShrinkFont(m->m_font, f);
        else m->m_dSize = h, m->m_dSize2 = w;
    }
    if (!ckAddMarkEnt(m, text)) return 0;
    ckSetCurPoint(pos);
    return 1;
}

int CKOpInMarker::ckGetShape() { return m_marker.m_byKind; }

bool CKOpInMarker::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 102 || (index >= 110 && index <= 112) || (index >= 140 && index <= 149);
}


const CKRBarItemDef* CKOpInMarker::ckGetRBarDef() { return m_nBarPage ? kMarkerBar1 : kMarkerBar0; }

void CKOpInMarker::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    CZlMarker& t = static_cast<CZlMarker&>(*ckGetMarkEnt());
    ckSetCtrlRange(kMarkItemHeight, kMarkMinSize, 1e15);
    ckSetCtrlRange(kMarkItemWidth, t.m_dSize, 1e15);
    ckSetCtrlRange(kMarkItemBalnTerm, -1.0, 1.0);
    int shape = t.m_byKind;
    ckDDXComboIndex(ex, kMarkItemShape, shape, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemHeight, t.m_dSize, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemWidth, t.m_dSize2, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemBalnTerm, m_dClearance, RBX_WRITEONLY);
    if (ex->m_nDirection == 0) ckEnableCtrl(kMarkItemWidth, t.m_byKind != 7);
}

void CKOpInMarker::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemShape, kMarkCmdChange, [this](UINT) { markOnBarShape(this); })
        .On(kMarkItemHeight, kMarkCmdCommit, [this](UINT) { markOnBarHeight(this, m_marker.m_dSize, m_marker.m_dSize2); })
        .On(kMarkItemWidth, kMarkCmdCommit, [this](UINT) { markOnBarWidth(this, m_marker.m_dSize, m_marker.m_dSize2); })
        .On(kMarkItemBalnTerm, kMarkCmdCommit, [this](UINT) { markOnBarClearance(this, kMarkItemBalnTerm, m_marker.m_dSize); });
    map.OnUpdate(kMarkItemWidth, [this](CCmdUI* ui) { ui->Enable(m_marker.m_byKind != 7); });
    CKOpInMark::ckBuildMsgMap(map);
}

// ==== leader line ====

CKOpInMarkLline::CKOpInMarkLline() {
    m_nPointerCount = 4;
    m_bTextStep = 0;
}

BOOL CKOpInMarkLline::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    if (!CKOpInMark::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_llin.ckLoadDef(base, -1);
    m_nInputMode = 0;
    return 1;
}

int CKOpInMarkLline::ckOnStep() {
    const int result = CKOpInMark::ckOnStep();
    if (ckIsEnableTermpoint()) ckEnableCtrl(kMarkItemFinish, 1);
    return result;
}

_CZlEntAttr* CKOpInMarkLline::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_llin;
}

UINT CKOpInMarkLline::ckGetStepMessageID() {
    if (m_nPoint == 0) return 10717;
    return m_nPoint == 1 ? 10730 : 10731;
}

void CKOpInMarkLline::ckOnDefChange(int arg) {
    CKOpInMark::ckOnDefChange(arg);
    if (!m_pBase) return;
    if (arg) {
        m_llin.ckLoadDef(m_pBase, -1);
    } else {
        const _CZlEntAttr keep = m_llin;
        m_llin.ckLoadDef(m_pBase, 0);
        m_llin.m_mcColor1 = keep.m_mcColor1;
        m_llin.m_mcColor2 = keep.m_mcColor2;
        m_llin.m_byPen1 = keep.m_byPen1;
        m_llin.m_byPen2 = keep.m_byPen2;
    }
    ckRefreshPropSheet(1, 0);
}

void CKOpInMarkLline::ckOnInputTermpoint(int arg) {
    (void)arg;
    if (m_nPoint < 2) return;
    ckRedrawOpe(0);
    if (ckMakeMarkEnt()) ckRestart(1);
}

int CKOpInMarkLline::ckMakeMarkEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pvtPoint || m_nPoint < 1) return 0;
    m_llin.m_pts.assign(m_pvtPoint, m_pvtPoint + std::min(m_nPoint, m_nPointMax));
    auto* copy = dynamic_cast<CZlLlin*>(static_cast<CZlEnt*>(m_llin.ckDup(nullptr)));
    m_llin.m_pts.clear();
    if (!copy || !grp->ckCmdInc(copy, 1, 0)) return 0;
    ckSetModifiedFlag(1);
    m_nPoint = 0;
    ckUpdateDrawHint3(copy);
    ++m_nMadeCount;
    return 1;
}

int CKOpInMarkLline::ckSetTermKindBySnap(int termKind) {
    if (m_llin.m_byTermKind == BYTE(termKind)) return 0;
    m_llin.m_byTermKind = BYTE(termKind);
    return 1;
}

bool CKOpInMarkLline::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 103 || index == 104 || index == 105 || index == 106;
}

const CKRBarItemDef* CKOpInMarkLline::ckGetRBarDef() { return kLlinBar; }

void CKOpInMarkLline::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    ckSetCtrlRange(kMarkItemHeight, 0.0, 1e15);
    int term = m_llin.m_byTermKind;
    ckDDXComboIndex(ex, kMarkItemTermKind, term, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemHeight, m_llin.m_dTermSize, RBX_WRITEONLY);
}

void CKOpInMarkLline::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemFinish, CN_COMMAND, [this](UINT) { ckOnInputTermpoint(0); })
        .On(1908, CN_COMMAND, [this](UINT) { ckOnInputTermpoint(0); })
        .On(kMarkItemTermKind, kMarkCmdChange,
            [this](UINT) {
                int kind = 0;
                if (!ckExComboIndex(this, 1, kMarkItemTermKind, kind) || kind < 0 || kind > 4) return;
                m_llin.m_byTermKind = BYTE(kind);
                m_bTermChosen = 1;
            })
        .On(kMarkItemHeight, kMarkCmdCommit, [this](UINT) {
            double size = m_llin.m_dTermSize;
            if (ckExDouble(this, 1, kMarkItemHeight, size)) m_llin.m_dTermSize = size;
        });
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
    if (arg) {
        m_ltext.ckLoadDef(m_pBase, -1);
        m_ltext.m_font.ckGlobalizeFont(m_pBase);
    } else {
        const _CZlEntAttr keep = m_ltext;
        m_ltext.ckLoadDef(m_pBase, 0);
        m_ltext.m_mcColor1 = keep.m_mcColor1;
        m_ltext.m_mcColor2 = keep.m_mcColor2;
        m_ltext.m_byPen1 = keep.m_byPen1;
        m_ltext.m_byPen2 = keep.m_byPen2;
    }
    ckRefreshPropSheet(1, 0);
}

int CKOpInMarkLtext::ckOnCmdParam(CKCmdPack* pack) {
    const int result = CKOpInMark::ckOnCmdParam(pack);
    if (m_nInputMode > 1) m_nInputMode = 0;
    return result;
}

BOOL CKOpInMarkLtext::ckGetAngleConstraint(double* angle, int* mode) {
    if (m_nPoint != 2) return CKOpInMark::ckGetAngleConstraint(angle, mode);
    if (angle) *angle = 90.0;
    if (mode) *mode = 0;
    return 1;
}

void CKOpInMarkLtext::ckGetMarkPoint(tagDVT2D* out, double height) {
    if (!out || !m_pvtPoint) return;
    const tagDVT2D bend = m_pvtPoint[1], dir = m_pvtPoint[2];
    if (bend.y == dir.y) *out = {(bend.x + dir.x) / 2.0, bend.y + height + 2.0};
    else *out = {bend.x, (bend.y + dir.y) / 2.0};
}

QString CKOpInMarkLtext::ckLtextString(const QString& text) const {
    QString s = text.isEmpty() ? QStringLiteral(" ") : text;
    if (!m_pBase || zlRatioNumSwitch(m_pBase->ckGetEnvTextRatio()) != 1) return s;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'．') continue;
        const char16_t before = i > 0 ? s[i - 1].unicode() : 0;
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
    trial.m_font.m_vtDir = {1.0, 0.0};
    trial.m_font.m_byPlace = 1;
    trial.m_str = ckLtextString(text);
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
    const bool horizontal = std::fabs(dx) > std::fabs(dy);
    t->m_font.m_vtDir = horizontal ? tagDVT2D{1.0, 0.0} : tagDVT2D{0.0, 1.0};
    t->m_font.m_byPlace = (horizontal ? dx : dy) < 0.0 ? 7 : 1;
    t->m_str = ckLtextString(m_strText1);
    t->m_byMLA = m_nMultiLine == 0 ? 1 : 0;
    if (m_bMarkup) t->SetMarkupBit();
    const QString text = t->m_str;
    return ckAddMarkEnt(t, text);
}

int CKOpInMarkLtext::ckSetTermKindBySnap(int termKind) {
    if (m_ltext.m_byTermKind == BYTE(termKind)) return 0;
    m_ltext.m_byTermKind = BYTE(termKind);
    return 1;
}

bool CKOpInMarkLtext::ckIsMarkCmdValue(int index) const {
    return index == 50 || index == 102 || index == 103 || index == 105 || index == 106 || index == 110 ||
           index == 111 || index == 160 || index == 161;
}

void CKOpInMarkLtext::ckSetCmdValue(int index, double value, int mode) {
    if (index == 160 || index == 161) {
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

const CKRBarItemDef* CKOpInMarkLtext::ckGetRBarDef() {
    if (m_nBarPage) return kLtextBar1;
    return m_bMarkup ? kLtextMarkupBar0 : kLtextBar0;
}

void CKOpInMarkLtext::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpInMark::ckDoRBarExchange(ex);
    ckSetCtrlRange(kMarkItemHeight, 0.0, 1e15);
    int term = m_ltext.m_byTermKind;
    ckDDXComboIndex(ex, kMarkItemTermKind, term, RBX_WRITEONLY);
    ckDDXDouble(ex, kMarkItemHeight, m_ltext.m_dTermSize, RBX_WRITEONLY);
    ckDDXComboIndex(ex, kMarkItemMultiLine, m_nMultiLine, RBX_WRITEONLY);
}

void CKOpInMarkLtext::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kMarkItemTermKind, kMarkCmdChange,
           [this](UINT) {
               int kind = 0;
               if (!ckExComboIndex(this, 1, kMarkItemTermKind, kind) || kind < 0 || kind > 4) return;
               m_ltext.m_byTermKind = BYTE(kind);
               m_bTermChosen = 1;
           })
        .On(kMarkItemHeight, kMarkCmdCommit,
            [this](UINT) {
                double size = m_ltext.m_dTermSize;
                if (ckExDouble(this, 1, kMarkItemHeight, size)) m_ltext.m_dTermSize = size;
            })
        .On(kMarkItemMultiLine, kMarkCmdChange, [this](UINT) {
            int v = m_nMultiLine;
            if (!ckExComboIndex(this, 1, kMarkItemMultiLine, v) || v < 0 || v > 1) return;
            m_nMultiLine = v;
            m_ltext.m_byMLA = v == 0 ? 1 : 0;
        });
    CKOpInMark::ckBuildMsgMap(map);
}
