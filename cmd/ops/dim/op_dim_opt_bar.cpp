// The option bars of the dimension input commands, their symbol lists with the user-defined
// symbols of the drawing, and the head of the family's option string.

#include "cmd/ops/dim/op_dim_opt.h"

#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/core/option_string.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "db/core/def.h"
#include "db/draw/mcolor.h"
#include "platform/numfmt.h"

#include <array>
#include <string>

namespace dimopt {

namespace {

// ---- lists ----

constexpr UINT kDoDirBmp[] = {9018, 9019, 9020, 9021, 9022, 9165};
// The order is the direction index that CKOpDimLn tests: 0 follows the automatic recognition, 4
// and 5 are the reference-line modes. An entry moved here would change what a stored index means
// there.
const char16_t* const kDoDirTexts[] = {u"自動認識", u"水平方向", u"垂直方向", u"測定点に平行", u"基準に平行", u"基準に垂直"};
const CKRBarBmpList kDoDirList{6, kDoDirBmp, kDoDirTexts};
constexpr UINT kDoMouldDirBmp[] = {9072, 9073, 9074, 9075, 9166};
// Shares the texts from the second entry on, since this list has no automatic entry. Its indices
// are therefore one lower than in kDoDirList: 0 is horizontal here and 1 there. The count of 5
// must stay one below the length of kDoDirTexts.
const CKRBarBmpList kDoMouldDirList{5, kDoMouldDirBmp, kDoDirTexts + 1};

// Index 0 is off and 1 is on, so the image numbers run downwards to match the shared texts.
constexpr UINT kDoZeroBmp[] = {9065, 9064};
constexpr UINT kDoMouldZeroBmp[] = {9080, 9079};
const char16_t* const kDoOffOnTexts[] = {u"オフ", u"オン"};
const CKRBarBmpList kDoZeroList{2, kDoZeroBmp, kDoOffOnTexts};
const CKRBarBmpList kDoMouldZeroList{2, kDoMouldZeroBmp, kDoOffOnTexts};

constexpr UINT kDoShiftBmp[] = {9078, 9077, 9076};
const char16_t* const kDoShiftTexts[] = {u"直線", u"手動シフト", u"自動シフト"};
const CKRBarBmpList kDoShiftList{3, kDoShiftBmp, kDoShiftTexts};

// One pair of arrays serves all three lists, which differ only in how many leading entries they
// show. An index such as 1 (free position) thus means the same for each kind, and a new entry can
// only go at the end.
constexpr UINT kDoPosBmp[] = {9129, 9130, 9131, 9132};
const char16_t* const kDoPosTexts[] = {u"通常位置", u"任意位置", u"任意引出", u"平行引出"};
const CKRBarBmpList kDoPos4{4, kDoPosBmp, kDoPosTexts};
const CKRBarBmpList kDoPos3{3, kDoPosBmp, kDoPosTexts};
const CKRBarBmpList kDoPos2{2, kDoPosBmp, kDoPosTexts};

constexpr UINT kDoLevelBmp[] = {9189, 9190, 9191};
const char16_t* const kDoLevelTexts[] = {u"配置点で指定", u"直列寸法", u"並列寸法"};
const CKRBarBmpList kDoLevelList{3, kDoLevelBmp, kDoLevelTexts};

constexpr UINT kDoShapeBmp[] = {9081, 9082};
const char16_t* const kDoShapeTexts[] = {u"通常", u"カミナリ"};
const CKRBarBmpList kDoShapeList{2, kDoShapeBmp, kDoShapeTexts};

constexpr UINT kDoRangeBmp[] = {9083, 9084, 9085};
const char16_t* const kDoRangeTexts[] = {u"全て", u"内寸", u"外寸"};
const CKRBarBmpList kDoRangeList{3, kDoRangeBmp, kDoRangeTexts};

constexpr UINT kDoTargetBmp[] = {9089, 9090};
const char16_t* const kDoTargetTexts[] = {u"深さ", u"深さと角度"};
const CKRBarBmpList kDoTargetList{2, kDoTargetBmp, kDoTargetTexts};

constexpr UINT kDoObjBmp[] = {9091, 9092, 9093};
const char16_t* const kDoObjTexts[] = {u"要素", u"３点", u"自動"};
const CKRBarBmpList kDoObjList{3, kDoObjBmp, kDoObjTexts};

// Index 0 is ON and 1 is OFF here, the reverse of kDoOffOnTexts, so the two text tables cannot be
// exchanged.
constexpr UINT kDoMultiBmp[] = {9182, 9183};
const char16_t* const kDoMultiTexts[] = {u"ON", u"OFF"};
const CKRBarBmpList kDoMultiList{2, kDoMultiBmp, kDoMultiTexts};

// Symbol lists: built-in entries, then room for the user-defined symbols.
constexpr int kDoUser = dimtext::kUserSymbolMax;
// Image of the first user-defined symbol. The k-th one, counted from 0, takes 9227 + k, so the
// images must be numbered without a gap.
constexpr UINT kDoUserBmp = 9227;

// The texts are borrowed pointers: string literals for the built-in entries, and buffers of names
// for the user-defined ones. The 15 is the length of the longest built-in list. A sixteenth
// built-in entry needs both array sizes raised, or a full set of user symbols would run past the
// end.
struct DoSymbolList {
    int builtIn = 0;
    std::array<UINT, 15 + kDoUser> bitmaps{};
    std::array<const char16_t*, 15 + kDoUser> texts{};
    std::array<std::u16string, kDoUser> names;
    CKRBarBmpList list;
};

// Fills only the built-in part and counts it in builtIn, which later marks where the user entries
// begin. The member list is left for doSymbolLists to set. Nothing checks the number of entries
// against the array size.
DoSymbolList doMakeList(std::initializer_list<std::pair<UINT, const char16_t*>> entries) {
    DoSymbolList s;
    for (const auto& [bmp, text] : entries) {
        s.bitmaps[size_t(s.builtIn)] = bmp;
        s.texts[size_t(s.builtIn)] = text;
        ++s.builtIn;
    }
    return s;
}

// These fragments are bare entries without outer braces, so they can be spliced into the
// initializer lists below. The head opens all four lists, which keeps indices 0 to 2 the same for
// each kind.
#define TVAN_DIM_SYM_HEAD {9167, u"通常"}, {9168, u"正確な値"}, {9169, u"参考寸法"}
#define TVAN_DIM_SYM_R9174 {9174, u"半径は他の寸法から求まる(数値無し)"}, {9175, u"半径は他の寸法から求まる(数値有り)"}
#define TVAN_DIM_SYM_D9212 {9212, u"直径は他の寸法から求まる(数値無し)"}, {9213, u"直径は他の寸法から求まる(数値有り)"}

// The four lists: long, radius, diameter, short.
std::array<DoSymbolList, 4>& doSymbolLists() {
    // Built at the first call and then kept for the whole run, so the addresses handed out by
    // doSym stay valid. The lists hold 15, 9, 9 and 3 built-in entries. Their counts cover just
    // these until loadUserSymbols extends them.
    static std::array<DoSymbolList, 4> lists = [] {
        std::array<DoSymbolList, 4> l{
            doMakeList({TVAN_DIM_SYM_HEAD, {9171, u"正方形の辺"}, {9172, u"半径"}, {9173, u"球の半径"},
                        TVAN_DIM_SYM_R9174, {9170, u"内側半径寸法"}, {9176, u"直径"}, {9177, u"球の直径"},
                        TVAN_DIM_SYM_D9212, {9179, u"内側の直径寸法"}, {9178, u"内側の寸法"}}),
            doMakeList({TVAN_DIM_SYM_HEAD, {9180, u"半径(正確な値)"}, {9172, u"半径"}, {9173, u"球の半径"},
                        TVAN_DIM_SYM_R9174, {9170, u"内側半径寸法"}}),
            doMakeList({TVAN_DIM_SYM_HEAD, {9181, u"直径(正確な値)"}, {9176, u"直径"}, {9177, u"球の直径"},
                        TVAN_DIM_SYM_D9212, {9179, u"内側の直径寸法"}}),
            doMakeList({TVAN_DIM_SYM_HEAD})};
        for (DoSymbolList& s : l) s.list = CKRBarBmpList{s.builtIn, s.bitmaps.data(), s.texts.data()};
        return l;
    }();
    return lists;
}

#undef TVAN_DIM_SYM_HEAD
#undef TVAN_DIM_SYM_R9174
#undef TVAN_DIM_SYM_D9212

// Which of the four lists a kind shows.
int doListIndex(int kind) {
    // Kinds that share a list also share its user entries and its indices. The choice must agree
    // with the first argument of TVAN_DIM_BAR_SYMBOL in the kind's bar: kind 5, for example, gives
    // 0 here and kOblique uses 0 too.
    switch (kind) {
    case 1:
    case 5: return 0;
    case 7: return 1;
    case 8: return 2;
    case 3:
    case 4:
    case 6:
    case 9:
    case 10: return 3;
    default: return -1;
    }
}

// Returns the address of the live list, not a copy, so a caller holding it sees the new count
// after loadUserSymbols. The argument must be 0 to 3; symbolList filters out the -1 of doListIndex
// first.
const CKRBarBmpList* doSym(int which) { return &doSymbolLists()[size_t(which)].list; }

// ---- bars ----

#define TVAN_DIM_BAR_HEAD                                                                                          \
    {103, 20, 0, 0, {}, nullptr}, {108, 35, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},                      \
        {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr}, {53, 0, 0, 0, rbBitmap(9133), u"スタイル読込"}, \
        {1, 8, 0, 0, {}, nullptr}
// The first argument picks the symbol list and the second the value-position list. The second must
// have as many entries as valuePosCount returns for the same kind and shape, because the two are
// kept by hand in separate places.
#define TVAN_DIM_BAR_SYMBOL(which, pos)                                                                           \
    {72, 0, 0, 0, rbList(doSym(which)), u"寸法補助記号"}, {51, 0, 0, 0, rbBitmap(9023), u"寸法値編集"},         \
        {70, 0, 0, 0, rbList(&(pos)), u"寸法値位置"}
#define TVAN_DIM_BAR_TAIL                                                                                          \
    {1, 8, 0, 0, {}, nullptr}, {31, 40, RBF_READONLY, 0, {}, u"測定値"},                                          \
        {52, 0, 0, 0, rbBitmap(9086), u"寸法スタイル"}, {71, 0, 0, 0, rbList(&kDoMultiList), u"多段表示"}
// Used by the length, progressive, one-arrow, oblique and mould bars only. The radius, diameter,
// chamfer and angle bars go straight from the tail to the end entry.
#define TVAN_DIM_BAR_SPACING                                                                                       \
    {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"寸法線間隔："), nullptr},                                    \
        {167, 44, RBF_TABSTOP, 0, {}, u"寸法線間隔値:右ボタンでロック"}, {112, 0, 0, 0, {}, nullptr}
// The all-zero entry must close each bar: barDef hands out a bare pointer without a length, so
// nothing else marks where the array stops.
#define TVAN_DIM_BAR_END {0, 0, 0, 0, {}, nullptr}
#define TVAN_DIM_DIRECTION {61, 0, 0, 0, rbList(&kDoDirList), u"測定方向"}
#define TVAN_DIM_CHAIN {43, 40, 0, 0, rbText(u"連続\n単独"), u"寸法作図連続／単体"}

// The argument is a position in kAll, not a dimension kind; barDef translates between them. Kind 5
// becomes 3, and kind 8 with shape 1 becomes 8. There is no range check here, so a bar inserted
// into kAll shifts the numbers that barDef must pass.
const CKRBarItemDef* doBars(int which) {
    static const CKRBarItemDef kLength[] = {TVAN_DIM_BAR_HEAD,
                                            TVAN_DIM_DIRECTION,
                                            TVAN_DIM_CHAIN,
                                            TVAN_DIM_BAR_SYMBOL(0, kDoPos4),
                                            {73, 0, 0, 0, rbList(&kDoLevelList), u"寸法階層"},
                                            TVAN_DIM_BAR_TAIL,
                                            TVAN_DIM_BAR_SPACING,
                                            TVAN_DIM_BAR_END};
    static const CKRBarItemDef kProgressive[] = {TVAN_DIM_BAR_HEAD,
                                                 TVAN_DIM_DIRECTION,
                                                 {63, 0, 0, 0, rbList(&kDoZeroList), u"ゼロ寸法設定"},
                                                 TVAN_DIM_BAR_SYMBOL(3, kDoPos2),
                                                 TVAN_DIM_BAR_TAIL,
                                                 TVAN_DIM_BAR_SPACING,
                                                 TVAN_DIM_BAR_END};
    static const CKRBarItemDef kOneArrow[] = {TVAN_DIM_BAR_HEAD,        TVAN_DIM_DIRECTION,   TVAN_DIM_BAR_SYMBOL(3, kDoPos2),
                                              TVAN_DIM_BAR_TAIL,        TVAN_DIM_BAR_SPACING, TVAN_DIM_BAR_END};
    // The only bar with the slant angle field. It has no direction control, unlike the other bars
    // for measured lengths.
    static const CKRBarItemDef kOblique[] = {TVAN_DIM_BAR_HEAD,
                                             TVAN_DIM_CHAIN,
                                             TVAN_DIM_BAR_SYMBOL(0, kDoPos4),
                                             TVAN_DIM_BAR_TAIL,
                                             {1, 8, 0, 0, {}, nullptr},
                                             {4, 0, 0, 0, rbText(u"傾き角度："), nullptr},
                                             {174, 44, RBF_LOCK1 | RBF_TABSTOP, 0, {}, u"傾き角度:右ボタンで確定"},
                                             {116, 0, 0, 0, {}, nullptr},
                                             TVAN_DIM_BAR_SPACING,
                                             TVAN_DIM_BAR_END};
    static const CKRBarItemDef kMould[] = {TVAN_DIM_BAR_HEAD,
                                           {61, 0, 0, 0, rbList(&kDoMouldDirList), u"測定方向"},
                                           {62, 0, 0, 0, rbList(&kDoShiftList), u"寸法値シフト"},
                                           {63, 0, 0, 0, rbList(&kDoMouldZeroList), u"ゼロ寸法設定"},
                                           TVAN_DIM_BAR_SYMBOL(3, kDoPos2),
                                           TVAN_DIM_BAR_TAIL,
                                           TVAN_DIM_BAR_SPACING,
                                           TVAN_DIM_BAR_END};
    // The two radius bars differ only in the value-position list: three entries for the normal
    // shape, two for the other. The diameter bars below are paired in the same way.
    static const CKRBarItemDef kRadius0[] = {TVAN_DIM_BAR_HEAD,
                                             {65, 0, 0, 0, rbList(&kDoShapeList), u"寸法形状"},
                                             {66, 0, 0, 0, rbList(&kDoRangeList), u"寸法線範囲"},
                                             TVAN_DIM_BAR_SYMBOL(1, kDoPos3),
                                             TVAN_DIM_BAR_TAIL,
                                             TVAN_DIM_BAR_END};
    static const CKRBarItemDef kRadius1[] = {TVAN_DIM_BAR_HEAD,
                                             {65, 0, 0, 0, rbList(&kDoShapeList), u"寸法形状"},
                                             {66, 0, 0, 0, rbList(&kDoRangeList), u"寸法線範囲"},
                                             TVAN_DIM_BAR_SYMBOL(1, kDoPos2),
                                             TVAN_DIM_BAR_TAIL,
                                             TVAN_DIM_BAR_END};
    static const CKRBarItemDef kDiameter0[] = {TVAN_DIM_BAR_HEAD, {65, 0, 0, 0, rbList(&kDoShapeList), u"寸法形状"},
                                               TVAN_DIM_BAR_SYMBOL(2, kDoPos3), TVAN_DIM_BAR_TAIL, TVAN_DIM_BAR_END};
    static const CKRBarItemDef kDiameter1[] = {TVAN_DIM_BAR_HEAD, {65, 0, 0, 0, rbList(&kDoShapeList), u"寸法形状"},
                                               TVAN_DIM_BAR_SYMBOL(2, kDoPos2), TVAN_DIM_BAR_TAIL, TVAN_DIM_BAR_END};
    static const CKRBarItemDef kChamfer[] = {TVAN_DIM_BAR_HEAD, {68, 0, 0, 0, rbList(&kDoTargetList), u"計測対象"},
                                             TVAN_DIM_BAR_SYMBOL(3, kDoPos3), TVAN_DIM_BAR_TAIL, TVAN_DIM_BAR_END};
    static const CKRBarItemDef kAngle[] = {TVAN_DIM_BAR_HEAD,
                                           {69, 0, 0, 0, rbList(&kDoObjList), u"測定対象"},
                                           TVAN_DIM_CHAIN,
                                           {81, 0, 0, 0, rbBitmap(9094), u"拡張切替"},
                                           TVAN_DIM_BAR_SYMBOL(3, kDoPos4),
                                           TVAN_DIM_BAR_TAIL,
                                           TVAN_DIM_BAR_END};
    // The order is fixed by the numbers in barDef, with the two shapes of radius and of diameter
    // next to each other.
    static const CKRBarItemDef* const kAll[] = {kLength,  kProgressive, kOneArrow,  kOblique,   kMould, kRadius0,
                                                kRadius1, kDiameter0,   kDiameter1, kChamfer, kAngle};
    return kAll[which];
}

#undef TVAN_DIM_BAR_HEAD
#undef TVAN_DIM_BAR_SYMBOL
#undef TVAN_DIM_BAR_TAIL
#undef TVAN_DIM_BAR_SPACING
#undef TVAN_DIM_BAR_END
#undef TVAN_DIM_DIRECTION
#undef TVAN_DIM_CHAIN

// Table ranges of the option-string head.
constexpr int kDoUnitLenMax = 7;
// These are counts, so headValid tests up to one less, while kDoUnitLenMax is itself the highest
// value allowed. As pens and layers are stored minus 1, pens 1 to 8 appear as 0 to 7 and layers 1
// to 255 as 0 to 254.
constexpr int kDoPenCount = 8;
constexpr int kDoColourCCount = 8;
constexpr int kDoLayerCount = 255;

// Both limits are included.
bool doIn(int v, int lo, int hi) { return v >= lo && v <= hi; }

} // namespace

// Only kinds 7 and 8 look at the shape, and any value other than 1 gives their first bar. Kind 2
// has no bar and falls to the default.
const CKRBarItemDef* barDef(int kind, int shape) {
    switch (kind) {
    case 1: return doBars(0);
    case 3: return doBars(1);
    case 4: return doBars(2);
    case 5: return doBars(3);
    case 6: return doBars(4);
    case 7: return doBars(shape == 1 ? 6 : 5);
    case 8: return doBars(shape == 1 ? 8 : 7);
    case 9: return doBars(9);
    case 10: return doBars(10);
    default: return nullptr;
    }
}

// The kind is checked before doSym, which would otherwise index the array with -1. The result is
// null for a kind without a bar.
const CKRBarBmpList* symbolList(int kind) {
    const int which = doListIndex(kind);
    return which < 0 ? nullptr : doSym(which);
}

// Must agree with the kDoPos list named in each bar: kind 7 gives 3 for kRadius0 and 2 for
// kRadius1.
int valuePosCount(int kind, int shape) {
    switch (kind) {
    case 1:
    case 5:
    case 10: return 4;
    case 7:
    case 8: return shape == 1 ? 2 : 3;
    case 9: return 3;
    case 3:
    case 4:
    case 6: return 2;
    default: return 0;
    }
}

// Each call starts again from the built-in entries, so repeated calls do not pile up symbols and a
// drawing with fewer of them shortens the lists. With two user symbols the long list gets indices
// 15 and 16, images 9227 and 9228 and a count of 17; the radius list gets indices 9 and 10. A text
// pointer taken from a user entry must not be kept across a call, as its string is assigned anew.
void loadUserSymbols(const CZlDef& def) {
    const std::vector<dimtext::UserSymbol> users = dimtext::userSymbols(def);
    for (DoSymbolList& s : doSymbolLists()) {
        int n = s.builtIn;
        // The second condition caps the symbols at the room reserved in the arrays; any beyond it
        // are left out.
        for (size_t k = 0; k < users.size() && k < size_t(kDoUser); ++k, ++n) {
            // The name is copied into the static list because users ends with this function. The
            // pointer stored in texts has to refer to that copy, and is taken again after each
            // assignment since the buffer may have moved.
            s.names[k] = users[k].name.toStdU16String();
            s.bitmaps[size_t(n)] = kDoUserBmp + UINT(k);
            s.texts[size_t(n)] = s.names[k].c_str();
        }
        // Shortening the count is enough to drop old entries; what lies behind it in the arrays
        // stays but is no longer part of the list.
        s.list.count = n;
    }
}

// Depends on the last loadUserSymbols call, before which it gives -1. With user symbols loaded,
// kind 7 gives 9. A result of -1 does not tell a kind without a list from a list without user
// entries.
int firstUserSymbol(int kind) {
    const int which = doListIndex(kind);
    if (which < 0) return -1;
    const DoSymbolList& s = doSymbolLists()[size_t(which)];
    return s.list.count > s.builtIn ? s.builtIn : -1;
}

// The colour indices start at 1 and are stored unreduced, unlike the pens, the layer and the
// centre-line colour, which start at 0.
bool headValid(const DimOptionHead& h) {
    return doIn(h.unitLen, 0, kDoUnitLenMax) && doIn(h.unitAng, 0, 1) && doIn(h.colour1, 1, MCOLOR::kMaxIndex) &&
           doIn(h.pen1, 0, kDoPenCount - 1) && doIn(h.colour2, 1, MCOLOR::kMaxIndex) &&
           doIn(h.pen2, 0, kDoPenCount - 1) && doIn(h.colourC, 0, kDoColourCCount - 1) &&
           doIn(h.layer, 0, kDoLayerCount - 1) && doIn(h.rc, 0, 1);
}

// Each number is followed by an underscore, the last one too, so the next field can be appended
// directly. The ranges are not checked here; a head outside them would be written and then refused
// by readHead.
QString formatHead(const DimOptionHead& h) {
    return plat::formatW(u"%d_%d_%d_%d_%d_%d_%d_%d_%d_", h.unitLen, h.unitAng, h.colour1, h.pen1, h.colour2, h.pen2,
                         h.colourC, h.layer, h.rc);
}

bool readHead(const QString& text, qsizetype& pos, DimOptionHead& h) {
    std::array<int, 9> n{};
    // Works on a copy of the position and on a local head, so a failure at either check leaves
    // both pos and h as the caller had them.
    qsizetype at = pos;
    if (!ckTakeOptionInts(text, at, n.data(), int(n.size()))) return false;
    // Filled by position: the member order of DimOptionHead must equal the argument order in
    // formatHead. Swapping two members with similar ranges, such as pen1 and pen2, would pass
    // headValid unnoticed.
    const DimOptionHead r{n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]};
    if (!headValid(r)) return false;
    h = r;
    pos = at;
    return true;
}

// The position is taken by value, so the caller has to step over the field and its underscore
// itself. Either output may be null, and neither is written on failure.
bool readScaleField(const QString& text, qsizetype pos, QString* field, double* value) {
    qsizetype end = text.indexOf(u'_', pos);
    // The last field of a string has no closing underscore and then runs to the end. An underscore
    // right at pos gives an empty field, which is left to ckPaperScaleValue to judge.
    if (end < 0) end = text.size();
    const QString f = text.mid(pos, end - pos);
    double v = 0.0;
    if (!ckPaperScaleValue(f, &v)) return false;
    if (field) *field = f;
    if (value) *value = v;
    return true;
}

} // namespace dimopt
