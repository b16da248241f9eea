// Reading the header variables and the layer and text-style tables, and the conversion of
// colours, line types and record attributes that every entity reader uses.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/bridge/bridge.h"
#include "db/dxf/records/dxf_records.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// The two tables undo each other over 0-8: DXF colour 1 becomes index 2, and index 2 becomes
// colour 1 again. Change them together, because layer colours are converted to indexes and later
// back.
constexpr int kColorToIndex[9] = {0, 2, 4, 3, 7, 5, 6, 1, 8};
constexpr int kIndexToColor[9] = {0, 7, 1, 3, 2, 5, 6, 4, 8};

// Standard line weights in hundredths of a millimetre; their position picks the pen.
constexpr int kStdLineWeights[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Exclusive upper bound for lengths taken from the header; it also keeps infinity out of the
// defaults.
constexpr double kHuge = 1e15;

// A null group gives a null base, so each caller has to test the result before using it.
CZlBase* baseOfReadHeader(CZlEntGrp* group) {
    return group ? group->thisDbBase() : nullptr;
}

// NaN fails both comparisons and so counts as out of range, which leaves the earlier default in
// place.
bool inRangeReadHeader(double v, double lo, double hiExclusive) {
    return v >= lo && v < hiExclusive;
}

// Entry of the line-width pen table for a line weight: its position in the standard list,
// 24 for a negative or other weight.
int lineWeightSlot(int weight) {
    // The position in the list is the result: weight 25 stands at position 7 and gives slot 7. The
    // order of the list must therefore match the pen table, which needs 25 entries because 24 is a
    // valid result.
    for (int i = 0; i < 24; ++i)
        if (kStdLineWeights[i] == weight) return i;
    return 24;
}

// Pen of a packed colour in pen mode 0: index 1 pen 7, 2-7 pens 1-6, anything else pen 8.
BYTE penOfPacked(DWORD packed) {
    if (packed == 1) return 7;
    if (packed >= 2 && packed <= 7) return BYTE(packed - 1);
    return 8;
}

// A layer colour outside -255..255 reads as 7; an entity colour outside 0..256 as BYLAYER.
int layerColor(int c) {
    // Negative values are let through because the sign carries a meaning: the layer table hides a
    // layer with a negative colour.
    return c >= -255 && c <= 255 ? c : 7;
}
int entityColor(int c) {
    return c >= 0 && c <= 256 ? c : 256;
}

// The part after the last "$digits$" of an external-reference name; the name when it has none.
QString reducedLineTypeName(const QString& name) {
    // "XREF$0$DASHED" sets the cut behind the second "$" and gives "DASHED". A name without such a
    // mark keeps a cut of 0 and is returned from its start, in both cases limited to 59
    // characters.
    qsizetype cut = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != u'$') continue;
        qsizetype j = i + 1;
        while (j < name.size() && name[j].isDigit() && name[j].unicode() < 0x80) ++j;
        // At least one digit is required between the dollars, so "A$$B" stays whole. The scan
        // resumes behind the closing "$", which therefore cannot open another mark: "A$0$1$B"
        // gives "1$B".
        if (j > i + 1 && j < name.size() && name[j] == u'$') {
            cut = j + 1;
            i = j;
        }
    }
    return name.mid(cut).left(59);
}

} // namespace

// Only 0-8 are renumbered; larger values, 256 for BYLAYER included, pass unchanged. The sign
// survives, so -7 gives -1, and callers that need a plain index take the absolute value.
int kDxfColorToIndex(int color) {
    const int a = std::abs(color);
    const int index = a <= 8 ? kColorToIndex[a] : a;
    return color < 0 ? -index : index;
}

// Inverse of kDxfColorToIndex for values from 0 up; a negative index is returned untouched rather
// than mapped by its absolute value.
int kDxfIndexToColor(int index) {
    return index >= 0 && index <= 8 ? kIndexToColor[index] : index;
}

// Has to run before _coCDxfReadTable, which uses the current layer, the two style names and the
// text heights stored here. Scale and units are taken only with m_bInitScale, the drawing defaults
// only with m_bInitAnnoDefaults; the remaining members are filled in either case.
int CCnvDXF::_coCDxfReadHeader() {
    CDXFHeaderMember_t h;
    // The tests below take -1 as "not given". Presetting it tells a variable that the read leaves
    // alone from one that really holds 0, and lets the fallbacks work.
    h.m_nDIMALTD = h.m_nDIMDEC = h.m_nDIMLUNIT = h.m_nLUNITS = h.m_nDIMAUNIT = h.m_nAUNITS = -1;
    h.m_nDIMLWD = -2;
    if (!brReadDxfHeader(h)) {
        _coSetReadFailure(QStringLiteral("ヘッダーを読めません。"));
        return 0;
    }

    m_strAcadVer = h.m_strACADVER;
    m_nAcadVer = -1;
    if (m_strAcadVer.contains(QStringLiteral("AC"))) {
        const QString digits = m_strAcadVer.mid(2);
        qsizetype n = 0;
        while (n < digits.size() && n < 9 && digits[n] >= u'0' && digits[n] <= u'9') ++n;
        // "AC1015" gives 1015. No digits after the first two characters gives 0, and a version
        // without "AC" keeps -1. Stopping at nine digits keeps the number within an int.
        m_nAcadVer = n ? digits.left(n).toInt() : 0;
    }

    CZlBase* base = baseOfReadHeader(m_pEntGrp);
    CZlEnv* env = base ? &base->m_env : nullptr;
    double plot = 1.0;
    if (env) env->ckGetPScale(&plot, nullptr);
    // A DIMSCALE outside the limits, such as 0, falls back to the plot scale of the drawing, or to
    // 1.0 when there is no drawing to ask.
    m_dPaperScale = h.m_dDIMSCALE >= 0.0001 && h.m_dDIMSCALE <= 999999990.0 ? h.m_dDIMSCALE : plot;

    m_nDimClrE = kDxfColorToIndex(entityColor(h.m_nDIMCLRE));
    m_strTextStyle = h.m_strTEXTSTYLE;
    m_strDimTextStyle = h.m_strDIMTXSTY;
    m_strCurLayer = h.m_strCLAYER;
    m_nDimTix = h.m_nDIMTIX != 0 ? 1 : 0;
    // The low part is tested first and wins: 34 and 66 both leave 2 and give mode 2, while 64
    // leaves 0 and gives mode 1. A plain 0 gives mode 0.
    const int pd = h.m_nPDMODE % 32;
    m_nPdMode = (pd == 2 || pd == 3) ? 2 : h.m_nPDMODE >= 64 ? 1 : 0;
    m_dInsBaseX = h.m_posINSBASE.x;
    m_dInsBaseY = h.m_posINSBASE.y;
    // The drawing's base point.
    if (base && std::isfinite(m_dInsBaseX) && std::isfinite(m_dInsBaseY))
        base->m_ref.m_vtBase = {m_dInsBaseX, m_dInsBaseY};

    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    // With this switch on, a source setting other than 0 keeps the matching header value out:
    // paper scale, arrow size, overshoot or extension offset. With it off, those settings are
    // ignored and the header decides.
    const bool user = in.m_nInAnotPropSw == 1;
    if (m_bInitScale && env) {
        // The dimension's own angle unit takes precedence over the general one. Decimal degrees
        // (0), or neither being given, select unit 0; any other value selects 1.
        const int ang = h.m_nDIMAUNIT != -1 ? h.m_nDIMAUNIT : h.m_nAUNITS;
        env->kSetUnitAngle(ang == -1 || ang == 0 ? 0 : 1);
        // Formats 3 and 4 are engineering and architectural, which count in inches, hence 25.4.
        // LUNITS is consulted only if DIMLUNIT is missing: DIMLUNIT 2 with LUNITS 4 still gives
        // 1.0.
        const bool inch = h.m_nDIMLUNIT == 3 || h.m_nDIMLUNIT == 4 ||
                          (h.m_nDIMLUNIT == -1 && (h.m_nLUNITS == 3 || h.m_nLUNITS == 4));
        env->kSetUnitLenth(inch ? 25.4 : 1.0);
        if (h.m_nDIMTAD != 0) env->m_dwFlag &= ~DWORD(0x70);
        env->m_dDimTxtOff = inRangeReadHeader(h.m_dDIMGAP, 0.0, kHuge) ? h.m_dDIMGAP : 0.0;
        if (!user || in.m_nInPaperScaleSrc == 0) env->ckSetPScaleEx(m_dPaperScale);
        // The factor becomes a percentage held within 50-100: 0.75 gives 75, 1.2 gives 100 and 0.3
        // gives 50. NaN is caught before the cast to int, whose result would be undefined.
        const double ratio = h.m_dDIMTFAC * 100.0;
        m_nTolTextRatio = uint8_t(ratio >= 100.0 ? 100 : ratio <= 50.0 || std::isnan(ratio) ? 50 : int(ratio));
        // The drawing's tolerance text ratio.
        env->m_byCDiff = m_nTolTextRatio;
    }

    if (m_bInitAnnoDefaults && base) {
        CZlDef* def = base->thisDef();
        def->m_mcColor.setIndex(std::abs(kDxfColorToIndex(entityColor(h.m_nCECOLOR))));
        m_bHeaderDimDec = h.m_nDIMDEC != -1 ? 1 : 0;
        // Decimal places come from DIMDEC, then DIMALTD, then the value already held. A result of
        // 8 is cut to 6, and a negative one leaves the held value alone.
        const int dec = h.m_nDIMDEC != -1 ? h.m_nDIMDEC : h.m_nDIMALTD != -1 ? h.m_nDIMALTD : int(m_nDefDecPlaces);
        if (dec >= 0) m_nDefDecPlaces = uint8_t(dec > 6 ? 6 : dec);
        def->m_dim.m_byV1 = m_nDefDecPlaces;
        // Bits 4 and 8 of DIMZIN suppress leading and trailing zeros; either of them turns the
        // zero display off.
        def->ckSetDefZeroDisp((h.m_nDIMZIN & 12) ? 0 : 1);
        const int dimIndex = std::abs(kDxfColorToIndex(entityColor(h.m_nDIMCLRD)));
        const int textIndex = std::abs(kDxfColorToIndex(entityColor(h.m_nDIMCLRT)));
        def->m_dim.m_mcColor.setIndex(dimIndex);
        def->m_dimTx.m_mcColor.setIndex(textIndex);
        // The drawing's dimension defaults: layer pitch, arrow size, overshoot, extension-line
        // offset (the converter keeps them for records without a style).
        tagTvDefDIM& dd = def->m_dim;
        // In this group the drawing's default and the converter's copy are set in one statement,
        // so they stay equal. A value out of range changes neither. The layer pitch has no source
        // setting and is taken whenever it is in range.
        if (inRangeReadHeader(h.m_dDIMDLI, 0.0, kHuge)) dd.m_dVal[0] = m_dDefDimSpan = h.m_dDIMDLI;
        if (inRangeReadHeader(h.m_dDIMASZ, 0.0, kHuge) && (!user || in.m_nInArrowSizeSrc == 0))
            dd.m_dV3 = m_dDefArrowSize = h.m_dDIMASZ;
        if (inRangeReadHeader(h.m_dDIMEXE, 0.0, kHuge) && (!user || in.m_nInOvershootSrc == 0))
            dd.m_dVal[2] = m_dDefOvershoot = h.m_dDIMEXE;
        if (inRangeReadHeader(h.m_dDIMEXO, 0.0, kHuge) && (!user || in.m_nInDimOffsetSrc == 0))
            dd.m_dVal[1] = m_dDefExtOffset = h.m_dDIMEXO;
        // The small lower bound refuses a height of 0, which would also make the width and
        // spacings derived from it 0.
        if (inRangeReadHeader(h.m_dDIMTXT, 0.000001, kHuge)) {
            double* v = def->m_dimTx.m_dVal;
            v[0] = h.m_dDIMTXT;
            // A DIMTXT of 2.5 gives a width of 1.575 and spacings of 0.425. This width is
            // provisional: _coCDxfReadTabTxtStyle replaces it when the style's font is of kind 2.
            v[1] = 0.63 * h.m_dDIMTXT;
            v[2] = v[3] = 0.17 * h.m_dDIMTXT;
        }
        if (inRangeReadHeader(h.m_dTEXTSIZE, 0.000001, kHuge)) {
            double* v = def->m_text.m_dVal;
            v[0] = v[1] = h.m_dTEXTSIZE;
            v[2] = v[3] = 0.17 * h.m_dTEXTSIZE;
        }
        // Mode 1 picks pens by DXF colour and mode 2 by line weight. In other modes the default
        // pens stay as they were.
        if (in.m_nInPenMode == 1) {
            // The table holds colours 0-255; BYLAYER (256) looks up colour 7.
            def->m_dim.m_byPen = in.m_byInColorPen[dimIndex <= 255 ? dimIndex : 7];
            def->m_dimTx.m_byPen = in.m_byInColorPen[textIndex <= 255 ? textIndex : 7];
        } else if (in.m_nInPenMode == 2) {
            def->m_dim.m_byPen = in.m_byInLnwPen[lineWeightSlot(h.m_nDIMLWD)];
            // The text pen starts from the slot for non-standard weights, and the current line
            // weight replaces it below only if it is a standard one. The general default pen is
            // otherwise left alone.
            def->m_dimTx.m_byPen = in.m_byInLnwPen[24];
            const int slot = lineWeightSlot(h.m_nCELWEIGHT);
            if (slot < 24) def->m_byPen = def->m_dimTx.m_byPen = in.m_byInLnwPen[slot];
        }
    }
    return 1;
}

// Layers come first, and a failure there skips the styles, so the failure text already set is not
// replaced by a second one.
int CCnvDXF::_coCDxfReadTable() {
    return _coCDxfReadTabLayer() && _coCDxfReadTabTxtStyle() ? 1 : 0;
}

// The key of a layer name: DXF names match whatever the case of their ASCII letters.
QString CCnvDXF::_coLayerKey(const QString& name) {
    // A name without ASCII lower-case letters is its own key and is returned without building a
    // new string, which keeps the frequent lookups cheap.
    for (const QChar c : name) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z') {
            QString key = name;
            brUpperAscii(key);
            return key;
        }
    }
    return name;
}

int CCnvDXF::_coCDxfReadTabLayer() {
    // Layers are read by their position in the table: a name whose stored bytes mix raw
    // characters with "\U+" escapes cannot be found again from its decoded form.
    const int layers = brGetLayerCount();
    if (layers < 1) {
        _coSetReadFailure(QStringLiteral("画層テーブルに画層がありません。"));
        return 0;
    }
    CZlBase* base = baseOfReadHeader(m_pEntGrp);
    CZlPicInfo* pic = base ? base->ckGetCZlPicInfo() : nullptr;
    // Layer 1 is the current layer until the loop meets a visible, unlocked layer that carries the
    // header's current name.
    if (pic) pic->ckSetCurLayer(1);
    // The layer that holds construction lines under the chosen option. It is barred from becoming
    // the current layer; with any other option the name is empty and nothing is barred.
    const QString construct = m_prms.m_in.m_nInConstructCnv == 0 ? QStringLiteral("DEFPOINTS")
                              : m_prms.m_in.m_nInConstructCnv == 1 ? QStringLiteral("CONSTRUCTION_LINE")
                                                                   : QString();
    // The memos hold positions in this table and attributes derived from it, so they must be
    // emptied with it. Otherwise entities would receive layers and colours of the table read
    // before.
    m_aLayerIn.clear();
    m_hashLayerIn.clear();
    m_memoLayerIn.clear();
    m_memoAttrIn.clear();
    m_hashStyleIn.clear();
    m_aLayerIn.reserve(size_t(layers));
    for (int k = 0; k < layers; ++k) {
        const int i = k + 1;
        CDXFTabLayerMember_t rec;
        if (!brReadDxfTableLayerAt(k, rec)) continue;
        // Rows beyond the drawing's layer count get no layer of their own, yet they still enter
        // m_aLayerIn below, so entities on them keep their colour, line type and weight.
        CZlLayer* layer = pic && i <= CZlPicInfo::kLayerCn ? pic->ckGetLayer(i) : nullptr;
        if (layer && m_bTakeLayerNames) {
            const QString name = rec.m_strName.left(CZlLayer::kNameMax);
            // Clearing the whole buffer first removes the tail of a longer earlier name, since the
            // copy writes no terminator.
            std::fill(std::begin(layer->m_szName), std::end(layer->m_szName), u'\0');
            std::copy(name.utf16(), name.utf16() + name.size(), layer->m_szName);
            // Bit 1 marks a frozen layer and bit 4 a locked one. The chain makes these exclusive:
            // a layer that is both is only hidden, and neither kind can become current.
            if (rec.m_nFlags & 1) {
                layer->m_byStatus |= CZlLayer::ST_HIDDEN;
            } else if (rec.m_nFlags & 4) {
                layer->setBackShow(1);
            } else if (rec.m_strName.compare(m_strCurLayer, Qt::CaseInsensitive) == 0 &&
                       (construct.isEmpty() || rec.m_strName.compare(construct, Qt::CaseInsensitive) != 0)) {
                pic->ckSetCurLayer(i);
            }
        }
        TagDxfLayInf entry;
        const int lt = _coGetDxfInLineType(rec.m_strLineType);
        // BYBLOCK (0) and BYLAYER (256) have no meaning for a layer itself and become line type 1.
        entry.m_nLineType = lt >= 1 && lt <= 16 ? lt : 1;
        const int color = kDxfColorToIndex(layerColor(rec.m_nColor));
        // A negative colour means the layer is switched off: -7 gives index -1, which hides the
        // layer and is stored as 1. This happens even when layer names are not taken over.
        if (color < 0 && layer) layer->m_byStatus |= CZlLayer::ST_HIDDEN;
        entry.m_nColor = std::abs(color);
        entry.m_nLineWeight = rec.m_nLineWeight;
        entry.m_strName = rec.m_strName;
        if (layer && m_bTakeLayerNames) layer->m_dwColor = DWORD(entry.m_nColor);
        // The first of names that differ only in letter case wins, as in the engine's tables.
        const QString key = _coLayerKey(entry.m_strName);
        if (!m_hashLayerIn.contains(key)) m_hashLayerIn.insert(key, int(m_aLayerIn.size()));
        m_aLayerIn.push_back(std::move(entry));
    }
    return 1;
}

// Both styles named in the header must exist even if their fonts are not used, so that check comes
// before the test of m_bInitAnnoDefaults. An empty name is passed over without failing.
int CCnvDXF::_coCDxfReadTabTxtStyle() {
    CZlBase* base = baseOfReadHeader(m_pEntGrp);
    for (int which = 0; which < 2; ++which) {
        const QString& name = which == 0 ? m_strTextStyle : m_strDimTextStyle;
        if (name.isEmpty()) continue;
        CDXFTabStyleMember_t style;
        if (!brReadDxfTableStyleData(name, style)) {
            _coSetReadFailure(QStringLiteral("ヘッダーの %1 が指す文字スタイル「%2」が STYLE テーブルにありません。")
                                  .arg(which == 0 ? QStringLiteral("$TEXTSTYLE") : QStringLiteral("$DIMTXSTY"), name));
            return 0;
        }
        if (style.m_strFont.isEmpty() || !m_bInitAnnoDefaults) continue;
        int number = 0;
        const int kind = _coCDxfGetFontNumber(style.m_strFont, &number);
        if (kind == 2) {
            if (!base) continue;
            CZlDef* def = base->thisDef();
            double* v = which == 0 ? def->m_text.m_dVal : def->m_dimTx.m_dVal;
            // The height set from the header times the style's width factor: 2.5 with 0.8 gives a
            // width of 2.0. Running this before the header is read would scale an old height.
            v[1] = v[0] * style.m_dWidthFactor;
            if (style.m_nFlags & 4) v[4] = (style.m_dOblique - 90.0) * std::numbers::pi / 180.0;
        } else if (base) {
            CZlDef* def = base->thisDef();
            (which == 0 ? def->m_text.m_dwV : def->m_dimTx.m_dwV) = DWORD(number);
        }
    }
    return 1;
}

// Returns 1 when the caller should store the font number and 2 when it should shape the letters by
// the style's width. The tests run from file endings to the font maps, and the first match
// decides. An unknown name gives 1 with number 0, and number may be null.
int CCnvDXF::_coCDxfGetFontNumber(const QString& name, int* number) {
    CZlBase* base = baseOfReadHeader(m_pEntGrp);
    const auto find = [base](const QString& face) { return base ? base->ckFindFont(face) : -1; };
    if (name.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive)) {
        QString file = name;
        const bool vertical = file.startsWith(QLatin1Char('@'));
        // A leading "@" marks the vertical form of a font. It is taken off for the lookup and put
        // back on the face name, so the vertical face is the one searched for.
        if (vertical) file.remove(0, 1);
        const QString baseName = file.left(file.indexOf(QLatin1Char('.')));
        QString key = baseName;
        key.remove(QLatin1Char(' '));
        key = key.toUpper();
        QString face;
        // A filled map is tried with the file name as written, then without spaces and in
        // capitals. The built-in list serves only while the map is empty. Without a match the file
        // name minus its ending is used as the face.
        if (!m_mapFontIn.empty()) {
            auto it = m_mapFontIn.find(baseName);
            if (it == m_mapFontIn.end()) it = m_mapFontIn.find(key);
            if (it != m_mapFontIn.end()) face = it->second;
        } else {
            static const char16_t* const files[4][2] = {{u"MS Mincho.ttf", u"ＭＳ 明朝"},
                                                        {u"MS PMincho.ttf", u"ＭＳ Ｐ明朝"},
                                                        {u"MS Gothic.ttf", u"ＭＳ ゴシック"},
                                                        {u"MS PGothic.ttf", u"ＭＳ Ｐゴシック"}};
            for (const auto& f : files)
                if (file == QString::fromUtf16(f[0])) face = QString::fromUtf16(f[1]);
        }
        if (face.isEmpty()) face = baseName;
        if (vertical) face.prepend(QLatin1Char('@'));
        int n = find(face);
        // A face that is not installed is replaced by the Gothic one of the same direction; if
        // that is missing too, the number is 0.
        if (n < 0) n = find(QString::fromUtf16(vertical ? u"@ＭＳ ゴシック" : u"ＭＳ ゴシック"));
        if (number) *number = n < 0 ? 0 : n;
        return 1;
    }
    if (name.endsWith(QStringLiteral(".shx"), Qt::CaseInsensitive)) {
        if (number) *number = 0;
        return 2;
    }
    if (name.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0) {
        if (number) *number = 0;
        return 1;
    }
    // Here and in the map lookup below, a face that is listed but not found does not end the
    // search; control goes on to the next rule.
    if (m_mapFontOut.count(name)) {
        const int n = find(name);
        if (n >= 0) {
            if (number) *number = n;
            return 2;
        }
    }
    if (!m_mapFontIn.empty()) {
        auto it = m_mapFontIn.find(name);
        // A name without a dot is tried again as a file name, so "arial" also finds an entry for
        // "arial.ttf".
        if (it == m_mapFontIn.end() && !name.contains(QLatin1Char('.')))
            it = m_mapFontIn.find(name + QStringLiteral(".ttf"));
        if (it != m_mapFontIn.end()) {
            const int n = find(it->second);
            if (n >= 0) {
                if (number) *number = n;
                return 2;
            }
        }
    }
    if (number) *number = 0;
    return 1;
}

// Gives 0 for BYBLOCK, 256 for BYLAYER and otherwise 1-16. The memo is asked first, then the hash;
// a name enters the memo on its first hit in the hash. The results depend on the line-type
// options, so those must not change while cached values are in use.
int CCnvDXF::_coGetDxfInLineType(const QString& name) {
    if (const int* memo = m_memoLineTypeIn.find(name)) return *memo;
    const auto cached = m_hashLineTypeIn.constFind(name);
    if (cached != m_hashLineTypeIn.constEnd()) {
        m_memoLineTypeIn.add(name, *cached);
        return *cached;
    }
    const QString reduced = reducedLineTypeName(name);
    int result = 0;
    if (reduced == QStringLiteral("BYBLOCK")) result = 0;
    else if (reduced == QStringLiteral("BYLAYER")) result = 256;
    else result = _coGetDxfInLineTypeString(reduced);
    m_hashLineTypeIn.insert(name, result);
    return result;
}

int CCnvDXF::_coGetDxfInLineTypeString(const QString& name) const {
    for (int n = 1; n <= 16; ++n) {
        const QString& list = m_prms.m_in.m_strInLineType[n - 1];
        qsizetype start = 0;
        // The index runs one past the end so that the last word is closed like the others. Commas
        // and spaces both separate, and empty words are skipped: "DASHED, HIDDEN" holds two names.
        // The lowest-numbered list with the name wins, and an unknown name gives 1.
        for (qsizetype i = 0; i <= list.size(); ++i) {
            if (i < list.size() && list[i] != u',' && list[i] != u' ') continue;
            if (i > start && QStringView(list).mid(start, i - start).compare(name, Qt::CaseInsensitive) == 0) return n;
            start = i + 1;
        }
    }
    return 1;
}

// Fills attr with the layer's own values, which _coSetDxfEntityAttribute then overrides, so it
// must be called first. Returns the layer's line weight, or -3 for an unknown layer, which
// lineWeightSlot maps to 24. The entry handed out points into m_aLayerIn and is valid only until
// the layer table is read again.
int CCnvDXF::_coGetDxfColLineLayer(_CZlEntAttr& attr, const QString& layer, const TagDxfLayInf** entry) {
    int at = -1;
    if (const int* memo = m_memoLayerIn.find(layer)) {
        at = *memo;
    } else if (const auto it = m_hashLayerIn.constFind(_coLayerKey(layer)); it != m_hashLayerIn.constEnd()) {
        at = *it;
        // Names not found are not kept: the table may take them later.
        m_memoLayerIn.add(layer, at);
    }
    if (at < 0) {
        if (entry) *entry = nullptr;
        attr.m_wLayer = 1;
        attr.m_mcColor1.setIndex(1);
        attr.m_mcColor2.setIndex(1);
        attr.m_byLType = 1;
        return -3;
    }
    const TagDxfLayInf& e = m_aLayerIn[size_t(at)];
    if (entry) *entry = &e;
    // Table positions start at 0 and layer numbers at 1. A position past the last layer of the
    // drawing falls back to layer 1, while its colour and line type are still used.
    attr.m_wLayer = WORD(at + 1 <= CZlPicInfo::kLayerCn ? at + 1 : 1);
    attr.m_mcColor1.setIndex(e.m_nColor);
    attr.m_mcColor2.setIndex(e.m_nColor);
    attr.m_byLType = BYTE(e.m_nLineType);
    return e.m_nLineWeight;
}

int CCnvDXF::_coSetDxfEntityAttribute(_CZlEntAttr& attr, int color, int lineType, int lineWeight, int layerWeight) {
    // Type 0 takes the line type of the enclosing insert. A result outside 1-16, such as 256,
    // writes nothing and so keeps the layer's type already in attr.
    if (lineType == 0) lineType = m_nInsLineType;
    if (lineType >= 1 && lineType <= 16) attr.m_byLType = BYTE(lineType);

    // The pen table is indexed by DXF colour while attr stores the converted index, so the
    // unconverted colour is kept apart for the lookup.
    int lookup = color;
    if (color == 0) {
        const int ins = entityColor(m_nInsColor);
        // An insert colour of BYLAYER has no layer to ask at this point and is treated as colour
        // 7, which is stored as index 1.
        const int index = std::abs(kDxfColorToIndex(ins == 256 ? 7 : ins));
        attr.m_mcColor1.setIndex(index);
        attr.m_mcColor2.setIndex(index);
        lookup = ins;
    } else if (color == 256) {
        lookup = 7;
    } else {
        const int index = std::abs(kDxfColorToIndex(color));
        attr.m_mcColor1.setIndex(index);
        attr.m_mcColor2.setIndex(index);
    }
    // The colour pen table ends at 255; an insert colour of 256 would otherwise read past it.
    if (lookup < 0 || lookup > 255) lookup = 7;

    if (lineWeight == -2) lineWeight = layerWeight;
    else if (lineWeight == -1) lineWeight = m_nInsLineWeight;

    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    if (in.m_nInPenMode == 1) {
        attr.m_byPen1 = attr.m_byPen2 = in.m_byInColorPen[lookup];
    } else if (in.m_nInPenMode == 2) {
        attr.m_byPen1 = attr.m_byPen2 = in.m_byInLnwPen[lineWeightSlot(lineWeight)];
    } else {
        // Here the pens follow from the colours already stored in attr, so this has to come after
        // the colour branches above.
        attr.m_byPen1 = penOfPacked(attr.m_mcColor1.iniOut());
        attr.m_byPen2 = penOfPacked(attr.m_mcColor2.iniOut());
    }
    return 1;
}

namespace {

bool sameColorReadHeader(const MCOLOR& a, const MCOLOR& b) {
    return a.m_wIndex == b.m_wIndex && a.m_dwRgb == b.m_dwRgb;
}

// Decides whether a remembered conversion may be reused, so it must cover the fields that can
// influence or survive the conversion. A field added to the attributes but not here would let a
// stale value be copied out.
bool sameAttrReadHeader(const _CZlEntAttr& a, const _CZlEntAttr& b) {
    return a.m_wFlag == b.m_wFlag && a.m_dwID == b.m_dwID && sameColorReadHeader(a.m_mcColor1, b.m_mcColor1) &&
           sameColorReadHeader(a.m_mcColor2, b.m_mcColor2) && a.m_byColorC == b.m_byColorC &&
           a.m_byLType == b.m_byLType && a.m_byPen1 == b.m_byPen1 && a.m_byPen2 == b.m_byPen2 &&
           a.m_wGroup == b.m_wGroup && a.m_wLayer == b.m_wLayer;
}

// Compares the buffers instead of the text, which is quick. The memo's own copy keeps its buffer
// alive, so the same address cannot come to hold another name. Equal text in a different buffer is
// merely a miss and is converted again.
bool sameNameReadHeader(const QString& held, const QString& name) {
    return held.constData() == name.constData() && held.size() == name.size();
}

} // namespace

// Converts a record's attributes in three steps: the layer's values, the record's colour and line
// type resolved against them, then the overrides and pens. Runs of similar entities are answered
// from the memo. The insert's values and the incoming attr belong to the comparison because the
// result depends on them.
int CCnvDXF::_coCDxfCnvAttrDxf2Tvane(_CZlEntAttr& attr, const CDXFAttr_t& rec) {
    // The conversion reads nothing else that changes while entities are read: the layer table
    // is read before them (and empties the memo), the options stay.
    const bool memoable = !rec.m_strLayer.isNull() && !rec.m_strLineType.isNull();
    const int slot = memoable ? AttrMemo::slotOf(rec.m_strLayer, rec.m_strLineType, rec.m_nColor) : 0;
    if (memoable && m_memoAttrIn.filled[slot]) {
        const AttrMemo::Entry& e = m_memoAttrIn.entries[slot];
        if (sameNameReadHeader(e.layer, rec.m_strLayer) && sameNameReadHeader(e.lineType, rec.m_strLineType) &&
            e.color == rec.m_nColor && e.weight == rec.m_nLineWeight && e.insColor == m_nInsColor &&
            e.insLineType == m_nInsLineType && e.insLineWeight == m_nInsLineWeight && sameAttrReadHeader(e.in, attr)) {
            attr = e.out;
            return 1;
        }
    }
    // The incoming state is copied before the layer lookup overwrites attr; the memo needs it to
    // recognise the same starting point later.
    const _CZlEntAttr in = attr;
    const TagDxfLayInf* layer = nullptr;
    const int layerWeight = _coGetDxfColLineLayer(attr, rec.m_strLayer, &layer);
    const int lineType = _coGetDxfInLineType(rec.m_strLineType);
    int color = entityColor(rec.m_nColor);
    // The layer's colour is turned back into a DXF colour so that pen selection sees the real one
    // instead of 7: a layer of colour 1 is held as index 2 and gives 1 again. A BYBLOCK entity in
    // a BYLAYER insert takes the colour of its own layer. An unknown layer counts as index 1, thus
    // colour 7.
    if (color == 256 || (color == 0 && m_nInsColor == 256)) {
        const int layerIndex = layer ? layer->m_nColor : 1;
        color = layerIndex <= 8 ? kDxfIndexToColor(layerIndex) : layerIndex;
    }
    const int mode = m_prms.m_in.m_nInConstructCnv;
    if ((mode == 0 && rec.m_strLayer.compare(QStringLiteral("DEFPOINTS"), Qt::CaseInsensitive) == 0) ||
        (mode == 1 && rec.m_strLayer.compare(QStringLiteral("CONSTRUCTION_LINE"), Qt::CaseInsensitive) == 0))
        attr.m_wFlag |= _CZlEntAttr::CLINE;
    const int result = _coSetDxfEntityAttribute(attr, color, lineType, rec.m_nLineWeight, layerWeight);
    if (memoable) {
        // Each slot holds one entry, so a different record that falls on the same slot replaces
        // it. The slot is marked filled only after all fields are written.
        AttrMemo::Entry& e = m_memoAttrIn.entries[slot];
        e.layer = rec.m_strLayer;
        e.lineType = rec.m_strLineType;
        e.color = rec.m_nColor;
        e.weight = rec.m_nLineWeight;
        e.insColor = m_nInsColor;
        e.insLineType = m_nInsLineType;
        e.insLineWeight = m_nInsLineWeight;
        e.in = in;
        e.out = attr;
        m_memoAttrIn.filled[slot] = true;
    }
    return result;
}

// Makes the file-local slot rule callable from other files, so that they share one list of
// standard weights.
int dxfLineWeightSlot(int weight) {
    return lineWeightSlot(weight);
}

unsigned char dxfPenOfPacked(uint32_t packed) {
    return penOfPacked(packed);
}
