/*
 * Converts DXF conversion parameters between numbered text slots and typed input and output
 * settings. The key table fixes which key a slot number stands for, and the decoders and encoders
 * address slots by that number. Decoding reads m_aValues into m_in and m_out through token sets,
 * number readers and name checks; encoding writes the members back through setSlot. An empty slot
 * mostly leaves its member alone, so the defaults must be in place before decoding. A step whose
 * failure is checked ends the conversion with 0, and whatever was stored before it stays stored.
 */
#include "db/dxf/params/conv_prms.h"

#include "db/core/str_util.h"
#include "outside/calc/tvan_calc.h"

#include <QChar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

// ---------------------------------------------------------------- key table

const QStringList& keyTable() {
    // The position in this list is the slot number that the conversion code uses as a literal, so
    // a key inserted or removed in the middle shifts all later slots and breaks those numbers.
    // Eight single keys take 0 to 7, the sixteen $INLTYPE keys take 8 to 23, $DXFINANOTPROPSW is
    // 24, and $EOF ends the list at 146.
    static const QStringList keys = [] {
        QStringList k;
        k.reserve(kDxfPrmSlotCn);
        auto add = [&k](const char* key) { k.append(QString::fromLatin1(key)); };
        // Key numbers start at 1 while the conversion loops count from 0, so $INLTYPE1 is slot 8 +
        // 0 and $INLTYPE16 is slot 8 + 15.
        auto addNumbered = [&k](const char* stem, int count) {
            for (int n = 1; n <= count; ++n)
                k.append(QString::fromLatin1(stem) + QString::number(n));
        };
        for (const char* key : {"$PRMVER", "$COMMENT", "$DXFINDATASPACE", "$STRWIDTHSWITCH",
                                "$DXFINLWDPOLYLINE", "$DXFINCOMPLEXTCNV", "$DXFCONSTRUCTCNV",
                                "$INLINEKINDSWITCH"})
            add(key);
        addNumbered("$INLTYPE", 16);
        for (const char* key :
             {"$DXFINANOTPROPSW", "$DXFINSWPSCL", "$DXFINPSCL", "$DXFINSWARROWSIZE", "$DXFINARROWSIZE",
              "$DXFINSWOFST", "$DXFINDIMOFST", "$DXFINSWOVERSHOOT", "$DXFINOVERSHOOT", "$DXFINSWDIMSPAN",
              "$DXFINDIMSPAN", "$DXFINSWDPLCE", "$DXFINDPLCE", "$DXFDIMSTYLESWITCH", "$DXFHVACONVERT",
              "$DXFHEIKOUCONVERT", "$2PANGCONVERTLOGIC", "$DXF3PANGCONVERT", "$DXFRADIUSCONVERT",
              "$DXFDIACONVERT", "$DXFKIJYUNCONVERT", "$DXFNOTDEFCONVERT", "$DXFINDIMNANALYZE",
              "$DXFINDIMANALYZETMTYPE", "$DXFINTMTYPEARROWNAME", "$DXFINTMTYPEDOTNAME",
              "$DXFINTMTYPESLASHNAME", "$DXFINTMTYPENOTNAME", "$DXFINTMTYPECOMPLEXENT",
              "$DXFINTMTYPEVCHAR", "$DXFINTMTYPEDOT", "$DXFINDIMAUTOCADTMTYPE", "$DXFINDIMTEXT",
              "$DXFINDIMNVALMODE", "$DXFINVALUSERTEXT", "$DXFINDELFROMTEXT", "$DXFINDIMNVALSEP",
              "$DXFINPENMODE"})
            add(key);
        // $DXFINCOL2PEN1 to 8 are slots 62 to 69 and the default key is 70; the next group repeats
        // the pattern with 71 to 78 and 79.
        addNumbered("$DXFINCOL2PEN", 8);
        add("$DXFINCOL2PEND");
        addNumbered("$DXFINLNW2PEN", 8);
        add("$DXFINLNW2PEND");
        for (const char* key :
             {"$DXFIN_PAPERSPACENAME", "$DXFOUTDATATYPESW", "$FONTNAMESWITCH", "$DXFOUTWINFONTSW",
              "$HIDDENPICTSWITCH", "$DXFOUTSTRWIDTHSW", "$DXFOUTHATCHSW", "$DXFOUTPAINTSW",
              "$DXFOUTPATTERNSZ", "$DXFOUTCLINESW", "$OUTSPLINEMODE", "$DXFOUTSPLINESEGS",
              "$OUTLINEKINDSWITCH"})
            add(key);
        // These take slots 93 to 108, which puts the width switch at 109 and the eight widths at
        // 110 to 117.
        addNumbered("$OUTLTYPE", 16);
        add("$OUTLINWWIDTHSW");
        addNumbered("$OUTLINEWIDTH", 8);
        for (const char* key :
             {"$DXFBLOCKSWITCH", "$DXFOUTSTDDIMSWITCH", "$DXFOUTCRUNDIMSWITCH", "$DXFOUTDHAFDIMSWITCH",
              "$DXFANGDIMSWITCH", "$DXFOUTALENDIMSWITCH", "$DXFOUTRADDIMSWITCH", "$DXFOUTRAD3DIMSWITCH",
              "$DXFOUTDIAMDIMSWITCH", "$DXFOUTDIAM3DIMSWITCH", "$DXFOUTSSLTDIMSWITCH",
              "$DXFOUTORDDDIMSWITCH", "$DXFOUTCUTDIMSWITCH", "$DXFOUTSYMBOLSWITCH",
              "$DXFOUTPOINTERSWITCH", "$OUTTOLERMODE", "$DXFOUTCOLORTYPE"})
            add(key);
        // Slots 135 to 142, one for each pen; the four keys after them end the table at 143 to
        // 146.
        addNumbered("$OUTPENTYPE", 8);
        for (const char* key : {"$DXFOUTTEXTDIMSWITCH", "$OUTLAYERMODE", "$DXFOUTZADDIMSWITCH", "$EOF"})
            add(key);
        return k;
    }();
    return keys;
}

// ---------------------------------------------------------------- tokens

struct Tok {
    // Compared exactly, including letter case, when a slot is decoded.
    const char16_t* text;
    int value;
};

// Token sets: the written token of a value is the first one carrying it; later ones are
// only read.
enum TokSet {
    // The enumerators are indexes into the sets array of tokens(), so both must keep the same
    // order. A set added here needs its array entry at the same position.
    TS_Space, TS_OnOff, TS_CenterFrame, TS_SymbolAlone, TS_Construct, TS_AnotProp, TS_Source,
    TS_DimStyle, TS_ExclInc, TS_OffOn, TS_Hva, TS_NotDef, TS_2pAng, TS_Dd, TS_Or, TS_Trm, TS_PenMode,
    TS_DataType, TS_FontName, TS_WinFont, TS_Hidden, TS_Hatch, TS_Cline, TS_Spline, TS_Block,
    TS_Dimn, TS_Cplx, TS_Pointer, TS_Toler, TS_Color, TS_Layer
};

constexpr Tok kSpaceConvPrms[] = {{u"MODEL", 0}, {u"PAPER", 1}};
constexpr Tok kOnOff[] = {{u"ON", 0}, {u"OFF", 1}};
constexpr Tok kCenterFrame[] = {{u"CENTER", 0}, {u"FRAME", 1}};
constexpr Tok kSymbolAlone[] = {{u"SYMBOL", 0}, {u"ALONE", 1}};
constexpr Tok kConstruct[] = {{u"DEFP", 0}, {u"LINE", 1}, {u"NONE", 2}};
// ON and OFF are read as 0 and 1 but written back as HEADER and USER, because those stand first
// for their values.
constexpr Tok kAnotProp[] = {{u"HEADER", 0}, {u"USER", 1}, {u"ACAD", 2}, {u"ON", 0}, {u"OFF", 1}};
constexpr Tok kSource[] = {{u"DXF", 0}, {u"TVANE", 1}, {u"OTHER", 2}};
constexpr Tok kDimStyle[] = {{u"ON", 0}, {u"OFF", 1}, {u"OTHER", 2}};
constexpr Tok kExclInc[] = {{u"EXCLUDE", 0}, {u"INCLUDE", 1}};
constexpr Tok kOffOn[] = {{u"OFF", 0}, {u"ON", 1}};
constexpr Tok kHva[] = {{u"ACAD", 0}, {u"TURN", 1}, {u"REV", 2}, {u"ANA", 3}, {u"SYMB", 4}};
// The same as kHva with SKIP added as value 5. Only slot 45 uses this set, so 5 is not valid for
// slots 38 and 39.
constexpr Tok kNotDef[] = {{u"ACAD", 0}, {u"TURN", 1}, {u"REV", 2}, {u"ANA", 3}, {u"SYMB", 4}, {u"SKIP", 5}};
constexpr Tok k2pAng[] = {{u"ACAD", 0}, {u"OTHER", 1}, {u"ANA", 2}, {u"SYMB", 3}};
constexpr Tok kDd[] = {{u"ACAD", 0}, {u"ANA", 1}, {u"SYMB", 2}};
constexpr Tok kOr[] = {{u"ACAD", 0}, {u"SYMB", 1}};
constexpr Tok kTrm[] = {{u"ARRW", 0}, {u"DOT", 1}, {u"SLSH", 2}, {u"NOT", 3}};
constexpr Tok kPenMode[] = {{u"DEFAULT", 0}, {u"COLORUSER", 1}, {u"LINEWUSER", 2}};
constexpr Tok kDataType[] = {{u"GX3", 0}, {u"GX5", 1}, {u"R13J", 2}, {u"AC2K", 3}};
// ON and OFF are accepted on reading and come back as BIG and EXT after a round trip.
constexpr Tok kFontName[] = {{u"BIG", 0}, {u"EXT", 1}, {u"EXT2", 2}, {u"ON", 0}, {u"OFF", 1}};
constexpr Tok kWinFont[] = {{u"WIN", 0}, {u"STD", 1}};
constexpr Tok kHidden[] = {{u"ON", 0}, {u"OFF", 1}, {u"DOT", 2}};
constexpr Tok kHatch[] = {{u"CPLX", 0}, {u"ANA", 1}, {u"HATCH", 2}};
constexpr Tok kCline[] = {{u"DEFP", 0}, {u"CONST", 1}, {u"NO", 2}};
constexpr Tok kSpline[] = {{u"SPLINE", 0}, {u"POLYLINE", 1}};
constexpr Tok kBlock[] = {{u"OFF", 0}, {u"ON", 1}, {u"SYMB", 2}, {u"OTHER", 3}};
constexpr Tok kDimn[] = {{u"DIMN", 0}, {u"CPLX", 1}, {u"ANA", 2}};
constexpr Tok kCplx[] = {{u"CPLX", 0}, {u"ANA", 1}};
constexpr Tok kPointer[] = {{u"CPLX", 0}, {u"ANA", 1}, {u"LEADER", 2}};
constexpr Tok kToler[] = {{u"TOLER", 0}, {u"CPLX", 1}, {u"ANA", 2}};
// COLOR_USER shares value 0 with COLOR_DEFAULT, so a slot that held COLOR_USER is written back as
// COLOR_DEFAULT.
constexpr Tok kColor[] = {{u"COLOR_DEFAULT", 0}, {u"PEN_DEFAULT", 1}, {u"PEN_USER", 2},
                          {u"LAYER_COLOR", 3}, {u"COLOR_USER", 0}};
constexpr Tok kLayer[] = {{u"ENTUSE", 0}, {u"DISPON", 1}};

// The index is not checked; pass a TokSet enumerator. The spans refer to constant arrays, so a
// returned span stays valid for the whole run.
std::span<const Tok> tokens(int set) {
    static const std::span<const Tok> sets[] = {
        kSpaceConvPrms, kOnOff, kCenterFrame, kSymbolAlone, kConstruct, kAnotProp, kSource, kDimStyle,
        kExclInc, kOffOn, kHva, kNotDef, k2pAng, kDd, kOr, kTrm, kPenMode, kDataType, kFontName,
        kWinFont, kHidden, kHatch, kCline, kSpline, kBlock, kDimn, kCplx, kPointer, kToler, kColor,
        kLayer};
    return sets[set];
}

// ---------------------------------------------------------------- built-in line-type lists

constexpr const char16_t* kInLineTypes[16] = {
    u"CONTINUOUS,BORDER", u"HIDDEN,HIDDEN2,M_HIDDEN", u"DOT,DOT2,M_HIDDEN2", u"DASHDOT,DASHDOT2,M_CENTER2",
    u"DIVIDE,DIVIDE2,M_PHANTOM2", u"DASHED,DASHED2,M_DASHED", u"CENTER,CENTER2,M_CENTER",
    u"PHANTOM,PHANTOM2,M_PHANTOM", u"BORDER2,BORDERX2,M_BORDER2", u"HIDDENX2,M_HIDDENX2",
    u"DOTX2,M_DOTX2", u"DASHDOTX2,M_DASHDOTX2", u"DIVIDEX2,M_DIVIDEX2", u"DASHEDX2,M_DASHEDX2",
    u"CENTERX2,M_CENTERX2", u"PHANTOMX2,M_PHANTOMX2"};
// The three output lists hold one name per entry, while the input list above holds several names
// joined by commas, so input and output lists are not interchangeable.
constexpr const char16_t* kOutGx3[16] = {
    u"CONTINUOUS", u"HIDDEN", u"DOT", u"DASHDOT", u"DIVIDE", u"DASHED", u"CENTER", u"PHANTOM",
    u"BORDER2", u"HIDDENX2", u"DOTX2", u"DASHDOTX2", u"DIVIDEX2", u"DASHEDX2", u"CENTERX2", u"PHANTOMX2"};
// The list ckSetDefault installs, matching its line kind of 1. It differs from kOutGx3 only in
// entries 3 to 5, counted from 1: HIDDEN2, CENTER2 and PHANTOM2.
constexpr const char16_t* kOutGx5[16] = {
    u"CONTINUOUS", u"HIDDEN", u"HIDDEN2", u"CENTER2", u"PHANTOM2", u"DASHED", u"CENTER", u"PHANTOM",
    u"BORDER2", u"HIDDENX2", u"DOTX2", u"DASHDOTX2", u"DIVIDEX2", u"DASHEDX2", u"CENTERX2", u"PHANTOMX2"};
constexpr const char16_t* kOutClt[16] = {
    u"CONTINUOUS", u"M_HIDDEN", u"M_HIDDEN2", u"M_CENTER2", u"M_PHANTOM2", u"M_DASHED", u"M_CENTER",
    u"M_PHANTOM", u"M_BORDER2", u"M_HIDDENX2", u"M_DOTX2", u"M_DASHDOTX2", u"M_DIVIDEX2",
    u"M_DASHEDX2", u"M_CENTERX2", u"M_PHANTOMX2"};

// Overwrites exactly 16 entries, so names must point to an array of at least that size. Names set
// by the user are lost.
void setList(QString* names, const char16_t* const* list) {
    for (int i = 0; i < 16; ++i)
        names[i] = QString::fromUtf16(list[i]);
}

// Indexed by pen number minus 1: pen 2 gets 3 and pen 3 gets 2. The values all lie in the 1 to 255
// that the colour decoder accepts.
constexpr int kDefPenColor[8] = {1, 3, 2, 5, 6, 4, 7, 8};

// Slot ranges.
constexpr int kSlotInLType = 8;
// The first slot of each numbered group; entry n, counted from 0, is at the base plus n. These
// must follow any change to the key table. The default for this group is in slot 70, right after
// its eight entries.
constexpr int kSlotColToPen = 62;
constexpr int kSlotLnwToPen = 71;
constexpr int kSlotOutLType = 93;
constexpr int kSlotOutLineWidth = 110;
constexpr int kSlotPenColor = 135;

// ---------------------------------------------------------------- numbers

bool isBlankConvPrms(QChar c) {
    // Only space and tab count as leading blanks. Any other character before the digits ends the
    // scan, and the number then reads as 0.
    return c == u' ' || c == u'\t';
}

} // namespace

// Reads blanks, one optional sign and the digits that follow, and ignores the rest: "12abc" gives
// 12, "-7" gives -7, and an empty text or a lone sign gives 0. Callers that treat an empty slot as
// "keep the old value" must therefore test for it before calling.
int kDxfPrmLeadingInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlankConvPrms(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long v = 0;
    // Capping at 2 to the power 32 on each digit keeps the product from overflowing on long texts.
    // The cap lies above INT_MAX, so the clamp below still sees the overflow: "99999999999" ends
    // as 2147483647 and its negative as -2147483648.
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = std::min<long long>(v * 10 + (text[i].unicode() - u'0'), 1LL << 32);
    if (negative) v = -v;
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

namespace {

// The leading decimal real (blanks, sign, digits, point, exponent), 0 when none. False when
// the number is not finite.
bool leadingReal(const QString& text, double* value) {
    // Marks the end of the number by scanning, then converts just that part. "1.5e3x" gives 1500,
    // ".5" gives 0.5, and text without any digit gives 0 with a true result. The value is left
    // untouched when the result is false.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    while (i < n && isBlankConvPrms(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
    // Set by digits on either side of the point, so "5." and ".5" both count as numbers while "."
    // alone does not.
    bool any = false;
    while (digit(i)) {
        ++i;
        any = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (digit(i)) {
            ++i;
            any = true;
        }
    }
    if (!any) {
        *value = 0;
        return true;
    }
    // The exponent is taken only when at least one digit follows it. For "2e" or "2e+" the scan
    // stays before the e and the result is 2.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'-' || text[j] == u'+')) ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    const QByteArray number = text.sliced(start, i - start).toLatin1();
    const double v = std::strtod(number.constData(), nullptr);
    // An exponent that is too large, as in "1e999", converts to infinity and is refused here.
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Fixes the text form at five decimals, so 2 becomes "2.00000" and anything finer is rounded away:
// 0.000004 is written as "0.00000".
QString formatReal(double v) {
    return QString::asprintf("%.5f", v);
}

} // namespace

QString kDxfPrmKey(int slot) {
    // The bound is kDxfPrmSlotCn and not the length of the list, so the key table must hold at
    // least that many keys. Slots outside the range give an empty string.
    if (slot < 0 || slot >= kDxfPrmSlotCn) return {};
    return keyTable()[slot];
}

// ---------------------------------------------------------------- file-level functions

int kDxfPrmEvalReal(const QString& text, double minimum, double maximum, double* value) {
    // An empty text succeeds without touching the value, which lets callers pass an unset slot and
    // keep the default.
    if (text.isEmpty()) return 1;
    // The calculator takes one arithmetic expression closed by ";" and refuses anything else
    // (names, statements, over-long or over-deep texts).
    if (text.contains(QChar(u'\0'))) return 0; // the conversion would cut the text there
    QByteArray script;
    muStrU2Tv(text, script, 1);
    // The limit is tested before the closing ";" is added. A text that converts to nothing is
    // refused too.
    if (script.isEmpty() || script.size() >= TVCALC_MAX_SCRIPT) return 0;
    script.append(';');
    double v = 0;
    if (!tvsMacroGetScriptValueReal(script.constData(), &v) || !std::isfinite(v)) return 0;
    // A result outside the limits is an error, yet the nearest limit is still stored. With a
    // minimum of 0.0001, the text "0" sets the value to 0.0001 and returns 0. The other failures
    // above leave the value as it was.
    if (v > maximum) {
        *value = maximum;
        return 0;
    }
    if (v < minimum) {
        *value = minimum;
        return 0;
    }
    *value = v;
    return 1;
}

// Accepts letters and digits of any script plus $, *, - and _, and the comma when a list is
// allowed. "ci,dot" is stored as "CI,DOT"; "A B" fails on the blank and leaves the member
// unchanged. An empty text succeeds and also changes nothing.
int kDxfPrmCheckNames(const QString& text, QString* member, bool allowComma) {
    if (text.isEmpty()) return 1;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c == u'$' || c == u'*' || c == u'-' || c == u'_') continue;
        if (allowComma && c == u',') continue;
        return 0;
    }
    *member = text.toUpper();
    return 1;
}

// Marks the numbers named in a comma-separated list with the pen. The table must have 256 entries.
// "1,3-5" with pen 2 sets entries 1, 3, 4 and 5 to 2 and leaves the others alone, so lists applied
// one after another override each other where they overlap.
void kDxfPrmSetPenList(const QString& list, int pen, uint8_t* table) {
    int number = -1; // the number being read; -1 when none
    int lower = -1;  // the lower bound of a range; -1 when none
    bool range = false;
    // Closes the item before a comma or at the end of the text, then resets the state for the next
    // one. A single number above 255 is dropped, but a range is cut to fit: "250-300" marks 250 to
    // 255. A range with a missing or reversed bound, such as "3-" or "5-3", marks nothing.
    auto endItem = [&] {
        if (!range) {
            if (number >= 0 && number <= 255) table[number] = uint8_t(pen);
        } else if (lower >= 0 && number >= 0) {
            for (int c = std::max(lower, 0); c <= std::min(number, 255); ++c)
                table[c] = uint8_t(pen);
        }
        number = -1;
        lower = -1;
        range = false;
    };
    // Characters other than digits, hyphens and commas are passed over without ending the number,
    // so "1 2" is read as 12. The cap of 100000 keeps long digit runs from overflowing and is
    // still far above 255, so such numbers stay out of range.
    for (const QChar c : list) {
        if (c >= u'0' && c <= u'9')
            number = std::min((number < 0 ? 0 : number) * 10 + (c.unicode() - u'0'), 100000);
        else if (c == u'-') {
            lower = number;
            number = -1;
            range = true;
        } else if (c == u',')
            endItem();
    }
    // The last item has no comma after it and would be lost without this call.
    endItem();
}

// ---------------------------------------------------------------- object

CZlDxfConvPrms::CZlDxfConvPrms() {
    // Defaults come first because the table builders read the lists and default pens set there.
    // ckSetDefault does not build the tables itself.
    ckSetDefault();
    // The pen tables follow the default lists from the start.
    buildColorPenTable(true);
    buildLnwPenTable();
}

CZlDxfConvPrms::~CZlDxfConvPrms() = default;

// Sets members only; the text slots and the pen tables are not changed. The numbers are values
// from the token sets, so reordering tokens is harmless but renumbering them changes these
// defaults.
void CZlDxfConvPrms::ckSetDefault() {
    m_strComment.clear();

    _CZlDxfInPrmStrs& in = m_in;
    in.m_nInDataSpace = 0;
    in.m_nInStrWidthSw = 0;
    in.m_nInLwPolylineWidth = 0;
    in.m_nInComplexLtCnv = 0;
    // 2 is NONE in the construct set.
    in.m_nInConstructCnv = 2;
    in.m_nInLineKindSw = 0;
    setList(in.m_strInLineType, kInLineTypes);
    in.m_nInAnotPropSw = 2;
    // The source switches all start at 2, which is OTHER, and are paired with a number below each
    // of them.
    in.m_nInPaperScaleSrc = 2;
    in.m_dInPaperScale = 2.0;
    in.m_nInArrowSizeSrc = 2;
    in.m_dInArrowSize = 3.0;
    in.m_nInDimOffsetSrc = 2;
    in.m_dInDimOffset = 1.0;
    in.m_nInOvershootSrc = 2;
    in.m_dInOvershoot = 1.0;
    in.m_nInDimSpanSrc = 2;
    in.m_dInDimSpan = 1.0;
    in.m_nInDecPlacesSrc = 2;
    in.m_nInDecPlaces = 3;
    in.m_nInDimStyleSw = 1;
    in.m_nInDimText = 1;
    // 1 is ON here, because this switch uses the OFF/ON set in which OFF is 0. Switches using the
    // ON/OFF set, such as m_nInValUserText, have the opposite numbering.
    in.m_nInDimValMode = 1;
    in.m_strInDimValSep.clear();
    in.m_nInHvaCnv = 0;
    in.m_nInHeikouCnv = 0;
    in.m_nIn2pAngLogic = 0;
    in.m_nIn3pAngCnv = 0;
    in.m_nInRadiusCnv = 0;
    in.m_nInDiaCnv = 0;
    in.m_nInKijyunCnv = 0;
    in.m_nInNotDefCnv = 0;
    in.m_nInDimAnalyzeTmType = 0;
    in.m_nInAcadTmType = 0;
    in.m_strInTmArrowNames = QStringLiteral("ARROW");
    in.m_strInTmDotNames = QStringLiteral("CI,DOT");
    in.m_strInTmSlashNames = QStringLiteral("SLSH");
    in.m_strInTmNotNames = QStringLiteral("PN");
    in.m_nInTmComplexEnt = 0;
    in.m_nInTmVChar = 0;
    in.m_nInTmDot = 1;
    in.m_nInValUserText = 0;
    in.m_nInDelFromText = 0;
    in.m_nInPenMode = 0;
    // Pen n + 1 starts with colour number n + 1 and with line width index n. The default pen
    // members below count from 0, so their 0 means pen 1.
    for (int n = 0; n < 8; ++n) {
        in.m_strInColToPen[n] = QString::number(n + 1);
        in.m_nInLnwToPen[n] = n;
    }
    in.m_nInColToPenDefault = 0;
    in.m_nInLnwToPenDefault = 0;

    _CZlDxfOutPrmStrs& out = m_out;
    out.m_nOutDataType = 3;
    out.m_nOutStrWidthSw = 0;
    out.m_nOutSplineSegs = 8;
    // Must agree with the list installed on the next line, as ckResetDxfOutLineType picks a list
    // from this kind.
    out.m_nOutLineKindSw = 1;
    setList(out.m_strOutLineType, kOutGx5);
    out.m_nOutTextDimSw = 0;
    out.m_nOutFontNameSw = 1;
    out.m_nOutHiddenPictSw = 0;
    out.m_nOutBlockSw = 2;
    // 0 is the first token of each set these switches use: DIMN for some and CPLX for the rest.
    for (int* sw : {&out.m_nOutStdDimSw, &out.m_nOutCrunDimSw, &out.m_nOutDhafDimSw, &out.m_nOutOrddDimSw,
                    &out.m_nOutRadDimSw, &out.m_nOutSsltDimSw, &out.m_nOutRad3DimSw, &out.m_nOutDiamDimSw,
                    &out.m_nOutDiam3DimSw, &out.m_nOutCutDimSw, &out.m_nOutAngDimSw, &out.m_nOutAlenDimSw,
                    &out.m_nOutZadDimSw, &out.m_nOutSymbolSw, &out.m_nOutPointerSw})
        *sw = 0;
    out.m_nOutColorType = 0;
    for (int n = 0; n < 8; ++n) {
        out.m_nOutPenColor[n] = kDefPenColor[n];
        // -3 is the one negative width that the decoder accepts, so these defaults survive being
        // written and read back.
        out.m_nOutLineWidth[n] = -3;
    }
    out.m_nOutLineWidthSw = 0;
    out.m_nOutSplineMode = 0;
    out.m_nOutTolerMode = 0;
    out.m_nOutLayerMode = 0;
    out.m_nOutWinFontSw = 0;
    out.m_nOutHatchSw = 0;
    out.m_nOutPaintSw = 0;
    out.m_dOutPatternSize = 1.0;
    out.m_nOutClineSw = 1;
}

void CZlDxfConvPrms::ckResetDxfOutLineType() {
    // Kinds 0, 1 and 3 replace all 16 names with a built-in list. Kind 2 goes back to the texts in
    // slots 93 to 108, where an empty slot leaves the current name standing. Any other kind
    // changes nothing.
    switch (m_out.m_nOutLineKindSw) {
    case 0:
        setList(m_out.m_strOutLineType, kOutGx3);
        break;
    case 1:
        setList(m_out.m_strOutLineType, kOutGx5);
        break;
    case 3:
        setList(m_out.m_strOutLineType, kOutClt);
        break;
    case 2:
        takeUpperNames(kSlotOutLType, m_out.m_strOutLineType);
        break;
    default:
        break;
    }
}

// Gives an empty string for slots that were never filled, so decoding works on a short or empty
// value list. The result is a reference into m_aValues; take a copy if setSlot may run while it is
// still needed.
const QString& CZlDxfConvPrms::slotText(int slot) const {
    static const QString empty;
    return slot >= 0 && slot < m_aValues.size() ? m_aValues[slot] : empty;
}

// Grows the list to its full size on first use, so slots can be written in any order. The slot
// must lie between 0 and kDxfPrmSlotCn - 1; it is not checked here.
void CZlDxfConvPrms::setSlot(int slot, const QString& text) {
    if (m_aValues.size() < kDxfPrmSlotCn) m_aValues.resize(kDxfPrmSlotCn);
    m_aValues[slot] = text;
}

// Reads 16 slots in a row and stores their texts in capitals. Empty slots are skipped, so a partly
// filled group overrides just those names and keeps the rest.
void CZlDxfConvPrms::takeUpperNames(int firstSlot, QString* names) const {
    for (int n = 0; n < 16; ++n) {
        const QString& v = slotText(firstSlot + n);
        if (!v.isEmpty()) names[n] = v.toUpper();
    }
}

int CZlDxfConvPrms::slotInt(int slot) const {
    return kDxfPrmLeadingInt(slotText(slot));
}

// Looks the slot's text up in a token set. An empty slot returns 1 and keeps the member. Unknown
// text returns 0 and keeps the member too, unless otherValue is 0 or more, in which case that
// value is stored and the call succeeds. With the ON/OFF set, "OFF" stores 1 and "off" fails.
int CZlDxfConvPrms::decodeTokens(int slot, int* member, int tokenSet, int otherValue) {
    const QString& v = slotText(slot);
    if (v.isEmpty()) return 1;
    for (const Tok& t : tokens(tokenSet)) {
        if (v == QStringView(t.text)) {
            *member = t.value;
            return 1;
        }
    }
    if (otherValue < 0) return 0;
    *member = otherValue;
    return 1;
}

// Writes the first token that carries the value, so reading aliases never appear in the output. A
// value the set does not hold returns 0 and leaves the slot's earlier text in place, which callers
// that ignore the result rely on being acceptable.
int CZlDxfConvPrms::encodeTokens(int slot, int value, int tokenSet) {
    for (const Tok& t : tokens(tokenSet)) {
        if (t.value == value) {
            setSlot(slot, QString::fromUtf16(t.text));
            return 1;
        }
    }
    return 0;
}

// Builds the colour-to-pen table from the eight lists. With fill, all entries first take the
// default pen, where a stored default of 0 means pen 1; without it, entries that no list names
// keep their earlier pen. Pens are applied in rising order, so a colour listed for pens 2 and 5
// ends with pen 5.
void CZlDxfConvPrms::buildColorPenTable(bool fill) {
    _CZlDxfInPrmStrs& in = m_in;
    if (fill) std::fill(std::begin(in.m_byInColorPen), std::end(in.m_byInColorPen), uint8_t(in.m_nInColToPenDefault + 1));
    for (int n = 0; n < 8; ++n)
        if (!in.m_strInColToPen[n].isEmpty()) kDxfPrmSetPenList(in.m_strInColToPen[n], n + 1, in.m_byInColorPen);
}

// Starts over with the default pen, then gives pen n + 1 the one width index it names. Indexes
// outside 0 to 24 are skipped, which protects the table bounds. When two pens name the same index,
// the higher pen wins.
void CZlDxfConvPrms::buildLnwPenTable() {
    _CZlDxfInPrmStrs& in = m_in;
    std::fill(std::begin(in.m_byInLnwPen), std::end(in.m_byInLnwPen), uint8_t(in.m_nInLnwToPenDefault + 1));
    for (int n = 0; n < 8; ++n)
        if (in.m_nInLnwToPen[n] >= 0 && in.m_nInLnwToPen[n] <= 24) in.m_byInLnwPen[in.m_nInLnwToPen[n]] = uint8_t(n + 1);
}

// ---------------------------------------------------------------- decoding: input

int CZlDxfConvPrms::ckConvDxfInPrsStringsToValue() {
    // Decodes slots 2 to 80 into m_in. Failures return at once and nothing is rolled back, so a
    // caller that needs the old settings after a 0 must keep its own copy.
    _CZlDxfInPrmStrs& in = m_in;
    if (!decodeTokens(2, &in.m_nInDataSpace, TS_Space) || !decodeTokens(3, &in.m_nInStrWidthSw, TS_OnOff) ||
        !decodeTokens(4, &in.m_nInLwPolylineWidth, TS_CenterFrame) ||
        !decodeTokens(5, &in.m_nInComplexLtCnv, TS_SymbolAlone) ||
        !decodeTokens(6, &in.m_nInConstructCnv, TS_Construct))
        return 0;
    if (!ckConvDxfInLineStringsToValue() || !ckConvDxfInAnotPropStringsToValue() ||
        !ckConvDxfInMeasureStringsToValue() || !ckConvDxfInMeasureTextStringsToValue() ||
        !ckConvDxfInTrmStringsToValue())
        return 0;

    // The pen settings are read unless m_nPrmVer is -1; in that case the lists and tables stay as
    // they are.
    if (m_nPrmVer != -1) {
        (void)decodeTokens(61, &in.m_nInPenMode, TS_PenMode); // other text leaves the mode
        for (int n = 0; n < 8; ++n)
            in.m_strInColToPen[n] = slotText(kSlotColToPen + n);
        // Stored texts of the colour lists are taken even when empty, which clears that pen's
        // list, but an empty default keeps the present one.
        const QString& colDefault = slotText(70);
        if (!colDefault.isEmpty()) {
            const int v = kDxfPrmLeadingInt(colDefault);
            in.m_nInColToPenDefault = std::clamp(v, 0, 7);
            // An out-of-range default is clamped and the table is still built from it before the
            // failure is reported: "9" is stored as 7, the entries outside the lists get pen 8,
            // and the result is 0.
            if (v != in.m_nInColToPenDefault) {
                buildColorPenTable(true);
                return 0;
            }
        }
        // Refills the table only when a default was given; otherwise the lists are laid over the
        // earlier entries.
        buildColorPenTable(!colDefault.isEmpty());
        for (int n = 0; n < 8; ++n) {
            const QString& v = slotText(kSlotLnwToPen + n);
            if (!v.isEmpty()) in.m_nInLnwToPen[n] = kDxfPrmLeadingInt(v);
        }
        const QString& lnwDefault = slotText(79);
        if (!lnwDefault.isEmpty()) {
            const int v = kDxfPrmLeadingInt(lnwDefault);
            // Clamped like the colour default, with the table built before the range check: "12"
            // is stored as 7, fills with pen 8 and then returns 0.
            in.m_nInLnwToPenDefault = std::clamp(v, 0, 7);
            buildLnwPenTable();
            if (v != in.m_nInLnwToPenDefault) return 0;
        }
    }
    // Read whatever m_nPrmVer holds. Its counterpart is in the output encoder, which writes slot
    // 80.
    if (!slotText(80).isEmpty()) in.m_strInPaperSpaceName = slotText(80);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInLineStringsToValue() {
    _CZlDxfInPrmStrs& in = m_in;
    const QString& sw = slotText(7);
    // OFF restores the built-in names and ignores slots 8 to 23. Any other text, not just ON,
    // selects kind 1. An empty switch keeps the kind but still takes over the names found in the
    // slots.
    if (sw == u"OFF") {
        in.m_nInLineKindSw = 0;
        setList(in.m_strInLineType, kInLineTypes);
        return 1;
    }
    if (!sw.isEmpty()) in.m_nInLineKindSw = 1;
    takeUpperNames(kSlotInLType, in.m_strInLineType);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInAnotPropStringsToValue() {
    _CZlDxfInPrmStrs& in = m_in;
    if (!decodeTokens(24, &in.m_nInAnotPropSw, TS_AnotProp) || !ckConvDxfIn3StateSw(25, &in.m_nInPaperScaleSrc))
        return 0;
    const QString& scale = slotText(26);
    // Without a text only the stored expression is cleared; the numeric scale keeps its value.
    if (scale.isEmpty()) {
        in.m_strInPaperScale.clear();
    } else {
        // The text is kept next to the number only after it has evaluated within limits. The
        // minimum of 0.0001 rules out a zero or negative scale.
        if (!kDxfPrmEvalReal(scale, 0.0001, 999999990.0, &in.m_dInPaperScale)) return 0;
        in.m_strInPaperScale = scale;
    }
    // Shared upper limit of the four sizes below. Their minimum is 0, so a negative size stores 0
    // and fails the whole decoding.
    constexpr double kMaxSize = 999999990000000.0;
    if (!ckConvDxfIn3StateSw(27, &in.m_nInArrowSizeSrc) ||
        !kDxfPrmEvalReal(slotText(28), 0, kMaxSize, &in.m_dInArrowSize) ||
        !ckConvDxfIn3StateSw(29, &in.m_nInDimOffsetSrc) ||
        !kDxfPrmEvalReal(slotText(30), 0, kMaxSize, &in.m_dInDimOffset) ||
        !ckConvDxfIn3StateSw(31, &in.m_nInOvershootSrc) ||
        !kDxfPrmEvalReal(slotText(32), 0, kMaxSize, &in.m_dInOvershoot) ||
        !ckConvDxfIn3StateSw(33, &in.m_nInDimSpanSrc) ||
        !kDxfPrmEvalReal(slotText(34), 0, kMaxSize, &in.m_dInDimSpan) ||
        !ckConvDxfIn3StateSw(35, &in.m_nInDecPlacesSrc))
        return 0;
    // Takes any integer without a range check, and text without leading digits gives 0.
    if (!slotText(36).isEmpty()) in.m_nInDecPlaces = kDxfPrmLeadingInt(slotText(36));
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInMeasureStringsToValue() {
    _CZlDxfInPrmStrs& in = m_in;
    // The calls run in this order and stop at the first failure, so members further down the chain
    // then keep their old values.
    return decodeTokens(37, &in.m_nInDimStyleSw, TS_DimStyle) && decodeTokens(40, &in.m_nIn2pAngLogic, TS_2pAng) &&
           ckConvDxfInSdMeasureStringsToValue(38, &in.m_nInHvaCnv) &&
           ckConvDxfInSdMeasureStringsToValue(39, &in.m_nInHeikouCnv) &&
           ckConvDxfInSdMeasureStringsToValue(45, &in.m_nInNotDefCnv) &&
           ckConvDxfInDdMeasureStringsToValue(43, &in.m_nInDiaCnv) &&
           ckConvDxfInDdMeasureStringsToValue(41, &in.m_nIn3pAngCnv) &&
           ckConvDxfInOrMeasureStringsToValue(42, &in.m_nInRadiusCnv) &&
           ckConvDxfInOrMeasureStringsToValue(44, &in.m_nInKijyunCnv);
}

int CZlDxfConvPrms::ckConvDxfInMeasureTextStringsToValue() {
    _CZlDxfInPrmStrs& in = m_in;
    if (!decodeTokens(56, &in.m_nInDimText, TS_ExclInc) || !decodeTokens(57, &in.m_nInDimValMode, TS_OffOn) ||
        !decodeTokens(58, &in.m_nInValUserText, TS_OnOff) || !decodeTokens(59, &in.m_nInDelFromText, TS_OnOff))
        return 0;
    // Taken as written, without capitals or a character check. Because an empty slot is skipped,
    // an existing separator cannot be cleared by decoding.
    if (!slotText(60).isEmpty()) in.m_strInDimValSep = slotText(60);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInTrmStringsToValue() {
    _CZlDxfInPrmStrs& in = m_in;
    // OFF stores 4, a value outside the four arrow kinds 0 to 3, and slot 47 is then not read. ON
    // takes the kind from slot 47. An empty switch keeps the member and ignores slot 47; any other
    // text fails.
    const QString& analyze = slotText(46);
    if (analyze == u"OFF")
        in.m_nInDimAnalyzeTmType = 4;
    else if (analyze == u"ON") {
        if (!ckConvDxfInTrmTypeStringsToValue(47, &in.m_nInDimAnalyzeTmType)) return 0;
    } else if (!analyze.isEmpty())
        return 0;
    return ckConvDxfInTrmTypeStringsToValue(55, &in.m_nInAcadTmType) &&
           kDxfPrmCheckNames(slotText(48), &in.m_strInTmArrowNames, true) &&
           kDxfPrmCheckNames(slotText(49), &in.m_strInTmDotNames, true) &&
           kDxfPrmCheckNames(slotText(50), &in.m_strInTmSlashNames, true) &&
           kDxfPrmCheckNames(slotText(51), &in.m_strInTmNotNames, true) &&
           ckConvDxfInTrmTypeStringsToValue(52, &in.m_nInTmComplexEnt) &&
           ckConvDxfInTrmTypeStringsToValue(53, &in.m_nInTmVChar) &&
           ckConvDxfInTrmTypeStringsToValue(54, &in.m_nInTmDot);
}

int CZlDxfConvPrms::ckConvDxfIn3StateSw(int slot, int* value) {
    return decodeTokens(slot, value, TS_Source);
}

int CZlDxfConvPrms::ckConvDxfInSdMeasureStringsToValue(int slot, int* value) {
    // Slots this helper does not handle succeed without touching the value, so a wrong slot number
    // goes unnoticed. Slot 45 uses the larger set that also knows SKIP.
    if (slot != 38 && slot != 39 && slot != 45) return 1;
    return decodeTokens(slot, value, slot == 45 ? TS_NotDef : TS_Hva);
}

int CZlDxfConvPrms::ckConvDxfInDdMeasureStringsToValue(int slot, int* value) {
    // Accepts two slots only and returns 1 for others without reading them.
    if (slot != 41 && slot != 43) return 1;
    return decodeTokens(slot, value, TS_Dd);
}

int CZlDxfConvPrms::ckConvDxfInOrMeasureStringsToValue(int slot, int* value) {
    if (slot != 42 && slot != 44) return 1;
    return decodeTokens(slot, value, TS_Or);
}

int CZlDxfConvPrms::ckConvDxfInTrmTypeStringsToValue(int slot, int* value) {
    // Slot 47 and slots 52 to 55 hold an arrow kind; 48 to 51 hold names and are left to
    // kDxfPrmCheckNames.
    if (slot != 47 && (slot < 52 || slot > 55)) return 1;
    return decodeTokens(slot, value, TS_Trm);
}

// ---------------------------------------------------------------- decoding: output

int CZlDxfConvPrms::ckConvDxfOutPrsStringsToValue() {
    // Decodes the output slots into m_out. A last argument of 0 or more in decodeTokens is the
    // value for unknown text: slot 83 falls back to STD and slots 86 and 87 to CPLX, where the
    // other slots of this group fail.
    _CZlDxfOutPrmStrs& out = m_out;
    if (!decodeTokens(81, &out.m_nOutDataType, TS_DataType) || !decodeTokens(82, &out.m_nOutFontNameSw, TS_FontName) ||
        !decodeTokens(83, &out.m_nOutWinFontSw, TS_WinFont, 1) ||
        !decodeTokens(84, &out.m_nOutHiddenPictSw, TS_Hidden) ||
        !decodeTokens(85, &out.m_nOutStrWidthSw, TS_OnOff) || !decodeTokens(86, &out.m_nOutHatchSw, TS_Hatch, 0) ||
        !decodeTokens(87, &out.m_nOutPaintSw, TS_Hatch, 0))
        return 0;
    // Reads a plain number, not an expression as for the input sizes, and applies no range limit.
    // Text without digits stores 0.
    if (!slotText(88).isEmpty() && !leadingReal(slotText(88), &out.m_dOutPatternSize)) return 0;
    if (!decodeTokens(89, &out.m_nOutClineSw, TS_Cline, 1) || !ckConvDxfOutDimnSymbStringsToValue() ||
        !ckConvDxfOutLineStringsToValue())
        return 0;
    // With the flag set, slots 134 to 142 are not looked at, so bad texts there cannot fail the
    // decoding.
    if (!m_bOutColorTypeDefaulted && !ckConvDxfOutColorStringsToValue()) return 0;
    if (!slotText(91).isEmpty()) {
        const int v = kDxfPrmLeadingInt(slotText(91));
        // Stores the clamped number even when it then fails: "12" leaves 9 in the member and
        // returns 0.
        out.m_nOutSplineSegs = std::clamp(v, 0, 9);
        if (v != out.m_nOutSplineSegs) return 0;
    }
    if (!decodeTokens(143, &out.m_nOutTextDimSw, TS_OnOff)) return 0;
    // Line widths, spline mode, tolerance mode and layer mode are read only for versions above 0.
    // This is stricter than the input side, which leaves out just version -1.
    if (m_nPrmVer > 0) {
        if (!decodeTokens(109, &out.m_nOutLineWidthSw, TS_OffOn)) return 0;
        for (int n = 0; n < 8; ++n) {
            const QString& text = slotText(kSlotOutLineWidth + n);
            if (text.isEmpty()) continue;
            const int v = kDxfPrmLeadingInt(text);
            // Accepts -3 and 0 to 211. A bad width fails before it is stored, so "212" leaves that
            // pen's width unchanged, while pens handled earlier in the loop keep their new widths.
            if (v != -3 && (v < 0 || v > 211)) return 0;
            out.m_nOutLineWidth[n] = v;
        }
        if (!decodeTokens(90, &out.m_nOutSplineMode, TS_Spline) || !decodeTokens(133, &out.m_nOutTolerMode, TS_Toler) ||
            !decodeTokens(144, &out.m_nOutLayerMode, TS_Layer))
            return 0;
    }
    return 1;
}

int CZlDxfConvPrms::ckConvDxfOutDimnSymbStringsToValue() {
    _CZlDxfOutPrmStrs& out = m_out;
    if (!decodeTokens(118, &out.m_nOutBlockSw, TS_Block)) return 0;
    // The pairs are walked in the order given, not in slot order; slots 122 and 123 belong to
    // different sets. Unknown text in this group is an error.
    const std::pair<int, int*> dimn[] = {
        {119, &out.m_nOutStdDimSw}, {120, &out.m_nOutCrunDimSw}, {121, &out.m_nOutDhafDimSw},
        {124, &out.m_nOutRadDimSw}, {125, &out.m_nOutRad3DimSw}, {126, &out.m_nOutDiamDimSw},
        {127, &out.m_nOutDiam3DimSw}, {122, &out.m_nOutAngDimSw}, {128, &out.m_nOutSsltDimSw},
        {129, &out.m_nOutOrddDimSw}};
    for (const auto& [slot, member] : dimn)
        if (!decodeTokens(slot, member, TS_Dimn)) return 0;
    // Unknown text here becomes 0, CPLX, so these calls cannot fail and their results need no
    // check.
    const std::pair<int, int*> cplx[] = {
        {123, &out.m_nOutAlenDimSw}, {130, &out.m_nOutCutDimSw}, {145, &out.m_nOutZadDimSw}, {131, &out.m_nOutSymbolSw}};
    for (const auto& [slot, member] : cplx)
        decodeTokens(slot, member, TS_Cplx, 0);
    // An exception to the usual rule: an empty slot resets this member to 0 instead of keeping it.
    if (slotText(132).isEmpty())
        out.m_nOutPointerSw = 0;
    else
        decodeTokens(132, &out.m_nOutPointerSw, TS_Pointer, 0);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfOutLineStringsToValue() {
    _CZlDxfOutPrmStrs& out = m_out;
    const QString& sw = slotText(92);
    // OFF is an older-style alias on reading: it selects the same kind and list as GX3 and is
    // written back as GX3.
    if (sw == u"GX3" || sw == u"OFF") {
        out.m_nOutLineKindSw = 0;
        setList(out.m_strOutLineType, kOutGx3);
    } else if (sw == u"GX5" || sw == u"CLT") {
        out.m_nOutLineKindSw = sw == u"GX5" ? 1 : 3;
        setList(out.m_strOutLineType, kOutGx5);
    } else {
        // Any other text selects kind 2, with names taken from slots 93 to 108. An empty switch
        // keeps the current kind but still reads those names.
        if (!sw.isEmpty()) out.m_nOutLineKindSw = 2;
        takeUpperNames(kSlotOutLType, out.m_strOutLineType);
    }
    return 1;
}

int CZlDxfConvPrms::ckConvDxfOutColorStringsToValue() {
    _CZlDxfOutPrmStrs& out = m_out;
    if (!decodeTokens(134, &out.m_nOutColorType, TS_Color)) return 0;
    for (int n = 0; n < 8; ++n) {
        const QString& text = slotText(kSlotPenColor + n);
        if (text.isEmpty()) continue;
        const int v = kDxfPrmLeadingInt(text);
        // The clamped colour stays in the member when the check below fails: "0" becomes 1 and
        // "300" becomes 255, both with a result of 0.
        out.m_nOutPenColor[n] = std::clamp(v, 1, 255);
        if (v != out.m_nOutPenColor[n]) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- encoding: input

int CZlDxfConvPrms::ckConvDxfInPrsValueToStrings() {
    // Writes m_in to its slots. Where a result is ignored, a value outside its token set leaves
    // the slot's earlier text unchanged; where it is checked, the encoding stops with the slots so
    // far already written.
    const _CZlDxfInPrmStrs& in = m_in;
    encodeTokens(2, in.m_nInDataSpace, TS_Space);
    if (!encodeTokens(3, in.m_nInStrWidthSw, TS_OnOff)) return 0;
    encodeTokens(4, in.m_nInLwPolylineWidth, TS_CenterFrame);
    encodeTokens(5, in.m_nInComplexLtCnv, TS_SymbolAlone);
    encodeTokens(6, in.m_nInConstructCnv, TS_Construct);
    if (!ckConvDxfInMeasureValueToStrings() || !ckConvDxfInLineValueToStrings() ||
        !ckConvDxfInAnotPropValueToStrings() || !ckConvDxfInMeasureTextValueToStrings() ||
        !ckConvDxfInTrmValueToStrings())
        return 0;
    // The pen slots are written whatever m_nPrmVer holds, although the decoder skips them for
    // version -1.
    encodeTokens(61, in.m_nInPenMode, TS_PenMode);
    for (int n = 0; n < 8; ++n)
        setSlot(kSlotColToPen + n, in.m_strInColToPen[n]);
    // Written as the stored number counted from 0, the same form the decoder reads, so a default
    // of pen 1 appears as "0".
    setSlot(70, QString::number(in.m_nInColToPenDefault));
    for (int n = 0; n < 8; ++n)
        setSlot(kSlotLnwToPen + n, QString::number(in.m_nInLnwToPen[n]));
    setSlot(79, QString::number(in.m_nInLnwToPenDefault));
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInLineValueToStrings() {
    setSlot(7, m_in.m_nInLineKindSw == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"));
    // The names are written even under OFF, where the decoder ignores them and installs the
    // built-in list.
    for (int n = 0; n < 16; ++n)
        setSlot(kSlotInLType + n, m_in.m_strInLineType[n]);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInAnotPropValueToStrings() {
    const _CZlDxfInPrmStrs& in = m_in;
    encodeTokens(24, in.m_nInAnotPropSw, TS_AnotProp);
    encodeTokens(25, in.m_nInPaperScaleSrc, TS_Source);
    // Writes the original text, so an expression survives a round trip. The sizes below are
    // written as numbers instead, which replaces an expression by its result with five decimals.
    setSlot(26, in.m_strInPaperScale);
    encodeTokens(27, in.m_nInArrowSizeSrc, TS_Source);
    setSlot(28, formatReal(in.m_dInArrowSize));
    encodeTokens(29, in.m_nInDimOffsetSrc, TS_Source);
    setSlot(30, formatReal(in.m_dInDimOffset));
    encodeTokens(31, in.m_nInOvershootSrc, TS_Source);
    setSlot(32, formatReal(in.m_dInOvershoot));
    encodeTokens(33, in.m_nInDimSpanSrc, TS_Source);
    setSlot(34, formatReal(in.m_dInDimSpan));
    encodeTokens(35, in.m_nInDecPlacesSrc, TS_Source);
    setSlot(36, QString::number(in.m_nInDecPlaces));
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInMeasureValueToStrings() {
    const _CZlDxfInPrmStrs& in = m_in;
    encodeTokens(37, in.m_nInDimStyleSw, TS_DimStyle);
    encodeTokens(40, in.m_nIn2pAngLogic, TS_2pAng);
    // The helpers take the address of a constant member and only read through it. In this chain
    // just the slots 38 and 39 can fail, when their value is 5.
    return ckConvDxfInSdMeasureValueToStrings(38, &in.m_nInHvaCnv) &&
           ckConvDxfInSdMeasureValueToStrings(39, &in.m_nInHeikouCnv) &&
           ckConvDxfInSdMeasureValueToStrings(45, &in.m_nInNotDefCnv) &&
           ckConvDxfInDdMeasureValueToStrings(43, &in.m_nInDiaCnv) &&
           ckConvDxfInDdMeasureValueToStrings(41, &in.m_nIn3pAngCnv) &&
           ckConvDxfInOrMeasureValueToStrings(42, &in.m_nInRadiusCnv) &&
           ckConvDxfInOrMeasureValueToStrings(44, &in.m_nInKijyunCnv);
}

int CZlDxfConvPrms::ckConvDxfInMeasureTextValueToStrings() {
    const _CZlDxfInPrmStrs& in = m_in;
    encodeTokens(56, in.m_nInDimText, TS_ExclInc);
    encodeTokens(57, in.m_nInDimValMode, TS_OffOn);
    encodeTokens(58, in.m_nInValUserText, TS_OnOff);
    encodeTokens(59, in.m_nInDelFromText, TS_OnOff);
    setSlot(60, in.m_strInDimValSep);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInTrmValueToStrings() {
    const _CZlDxfInPrmStrs& in = m_in;
    // 4 is the marker the decoder stores for OFF. Slot 47 still gets a valid token, since the kind
    // itself is not kept while the analysis is off.
    if (in.m_nInDimAnalyzeTmType == 4) {
        setSlot(46, QStringLiteral("OFF"));
        setSlot(47, QStringLiteral("ARRW"));
    } else {
        setSlot(46, QStringLiteral("ON"));
        if (!ckConvDxfInTrmTypeValueToStrings(47, in.m_nInDimAnalyzeTmType)) return 0;
    }
    // Slot 55 comes before the names, so a bad kind here leaves slots 48 to 51 unwritten.
    if (!ckConvDxfInTrmTypeValueToStrings(55, in.m_nInAcadTmType)) return 0;
    setSlot(48, in.m_strInTmArrowNames);
    setSlot(49, in.m_strInTmDotNames);
    setSlot(50, in.m_strInTmSlashNames);
    setSlot(51, in.m_strInTmNotNames);
    return ckConvDxfInTrmTypeValueToStrings(52, in.m_nInTmComplexEnt) &&
           ckConvDxfInTrmTypeValueToStrings(53, in.m_nInTmVChar) &&
           ckConvDxfInTrmTypeValueToStrings(54, in.m_nInTmDot);
}

int CZlDxfConvPrms::ckConvDxfInSdMeasureValueToStrings(int slot, const int* value) {
    if (slot != 38 && slot != 39 && slot != 45) return 1;
    // 5 is SKIP, which only slot 45 can express. For slots 38 and 39 it is reported as a failure,
    // while other values outside the set leave the slot unchanged and still return 1.
    if (*value == 5 && slot != 45) return 0;
    encodeTokens(slot, *value, slot == 45 ? TS_NotDef : TS_Hva);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInDdMeasureValueToStrings(int slot, const int* value) {
    // Returns 1 even when the value has no token; the slot then keeps its earlier text.
    if (slot == 41 || slot == 43) encodeTokens(slot, *value, TS_Dd);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInOrMeasureValueToStrings(int slot, const int* value) {
    if (slot == 42 || slot == 44) encodeTokens(slot, *value, TS_Or);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfInTrmTypeValueToStrings(int slot, int value) {
    if (slot != 47 && (slot < 52 || slot > 55)) return 1;
    // Values outside the four kinds fail (a negative one would be written as nothing).
    return encodeTokens(slot, value, TS_Trm);
}

// ---------------------------------------------------------------- encoding: output

int CZlDxfConvPrms::ckConvDxfOutPrsValueToStrings() {
    // Writes m_out to its slots, regardless of m_nPrmVer. The token writes checked here stop at
    // the first value outside its set, leaving later slots with their earlier texts.
    const _CZlDxfOutPrmStrs& out = m_out;
    if (!encodeTokens(81, out.m_nOutDataType, TS_DataType) || !encodeTokens(82, out.m_nOutFontNameSw, TS_FontName))
        return 0;
    // Any value other than 0 is written as STD, matching the decoder's fallback, so this slot
    // cannot fail.
    setSlot(83, out.m_nOutWinFontSw == 0 ? QStringLiteral("WIN") : QStringLiteral("STD"));
    if (!encodeTokens(84, out.m_nOutHiddenPictSw, TS_Hidden) || !encodeTokens(85, out.m_nOutStrWidthSw, TS_OnOff) ||
        !encodeTokens(86, out.m_nOutHatchSw, TS_Hatch) || !encodeTokens(87, out.m_nOutPaintSw, TS_Hatch))
        return 0;
    setSlot(88, formatReal(out.m_dOutPatternSize));
    if (!encodeTokens(89, out.m_nOutClineSw, TS_Cline)) return 0;
    // These three helpers always return 1, so there is no result to test.
    ckConvDxfOutDimnSymbValueToStrings();
    ckConvDxfOutLineValueToStrings();
    ckConvDxfOutColorValueToStrings();
    setSlot(91, QString::number(out.m_nOutSplineSegs));
    if (!encodeTokens(143, out.m_nOutTextDimSw, TS_OnOff)) return 0;
    // Non-zero means ON here, while slot 143 just above uses the set in which 0 is ON.
    setSlot(109, out.m_nOutLineWidthSw ? QStringLiteral("ON") : QStringLiteral("OFF"));
    for (int n = 0; n < 8; ++n)
        setSlot(kSlotOutLineWidth + n, QString::number(out.m_nOutLineWidth[n]));
    setSlot(90, out.m_nOutSplineMode ? QStringLiteral("POLYLINE") : QStringLiteral("SPLINE"));
    if (!encodeTokens(133, out.m_nOutTolerMode, TS_Toler)) return 0;
    setSlot(144, out.m_nOutLayerMode ? QStringLiteral("DISPON") : QStringLiteral("ENTUSE"));
    // This input setting is written with the output slots. An empty name leaves slot 80 as it was,
    // so clearing the member does not clear the slot.
    if (!m_in.m_strInPaperSpaceName.isEmpty()) setSlot(80, m_in.m_strInPaperSpaceName);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfOutDimnSymbValueToStrings() {
    const _CZlDxfOutPrmStrs& out = m_out;
    encodeTokens(118, out.m_nOutBlockSw, TS_Block);
    // The slot and member pairs must match those in the decoder, or settings would move between
    // dimension kinds on a round trip.
    const std::pair<int, int> dimn[] = {
        {119, out.m_nOutStdDimSw}, {120, out.m_nOutCrunDimSw}, {121, out.m_nOutDhafDimSw},
        {124, out.m_nOutRadDimSw}, {125, out.m_nOutRad3DimSw}, {126, out.m_nOutDiamDimSw},
        {127, out.m_nOutDiam3DimSw}, {122, out.m_nOutAngDimSw}, {128, out.m_nOutSsltDimSw},
        {129, out.m_nOutOrddDimSw}};
    for (const auto& [slot, value] : dimn)
        encodeTokens(slot, value, TS_Dimn);
    const std::pair<int, int> cplx[] = {
        {123, out.m_nOutAlenDimSw}, {130, out.m_nOutCutDimSw}, {145, out.m_nOutZadDimSw}, {131, out.m_nOutSymbolSw}};
    for (const auto& [slot, value] : cplx)
        encodeTokens(slot, value, TS_Cplx);
    // Uses the larger set with LEADER as value 2, which the four slots above do not know.
    encodeTokens(132, out.m_nOutPointerSw, TS_Pointer);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfOutLineValueToStrings() {
    const int kind = m_out.m_nOutLineKindSw;
    // Kinds other than 0, 1 and 3 are written as USR. The decoder has no token by that name: it
    // reads any unknown text as kind 2, which is what brings the user's names back.
    setSlot(92, kind == 0   ? QStringLiteral("GX3")
                : kind == 1 ? QStringLiteral("GX5")
                : kind == 3 ? QStringLiteral("CLT")
                            : QStringLiteral("USR"));
    for (int n = 0; n < 16; ++n)
        setSlot(kSlotOutLType + n, m_out.m_strOutLineType[n]);
    return 1;
}

int CZlDxfConvPrms::ckConvDxfOutColorValueToStrings() {
    encodeTokens(134, m_out.m_nOutColorType, TS_Color);
    // Colours are written as they stand, without the 1 to 255 limit, so a member set out of range
    // would make the next decoding fail.
    for (int n = 0; n < 8; ++n)
        setSlot(kSlotPenColor + n, QString::number(m_out.m_nOutPenColor[n]));
    return 1;
}
