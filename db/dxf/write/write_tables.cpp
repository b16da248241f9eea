// The LAYER table, the text styles with the style-name service of the text writers, and the
// view-port and paper-view records of PDF output.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/core/printer_caps.h"
#include "db/draw/mcolor.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/bridge/bridge.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"
#include "db/text/font.h"

#include <QSet>

#include <cmath>

namespace {

// Characters of table names that become "_": the full-width marks and what DXF forbids.
const char16_t kLayerNameReplaced[] = u"！”＃＄％＆’（）＝～｜＿＾￥＠‘「｛」｝；＋：＊、＜。＞／－・？|<>/\\\":;?*=`";

// Key for comparing table names without regard to ASCII case; the name itself is written with its
// own spelling.
QString nameKey(const QString& name) {
    QString key = name;
    brUpperAscii(key);
    return key;
}

QString bigFontOf(int fontNameSwitch) {
    switch (fontNameSwitch) {
    case 0: return QStringLiteral("BIGFONT.shx");
    case 1: return QStringLiteral("EXTFONT.shx");
    case 2: return QStringLiteral("EXTFONT2.shx");
    default: return QString();
    }
}

// Factor that brings text heights to the scale of the written drawing; 1.0 when there is no group
// or database to ask.
double plotScaleOf(CZlEntGrp* group) {
    double scale = 1.0;
    CZlBase* base = group ? group->thisDbBase() : nullptr;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    return scale;
}

} // namespace

// Replaces character by character, so the length stays the same. Different names can become equal,
// as "A/B" and "A:B" both give "A_B"; callers that need unique names have to sort that out, as the
// layer and line-type tables do. A name that comes back unchanged had nothing to replace.
QString kDxfTableName(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        for (const char16_t* p = kLayerNameReplaced; *p; ++p)
            if (c.unicode() == *p) c = u'_';
    return out;
}

// The handle seed is read before the write, since that is the handle the new record takes; read
// afterwards it could already belong to the next one. The caller's string is set only on success,
// and null is accepted from callers that do not need the handle.
int CCnvDXF::_coCDxfWriteStyle(CDXFTabStyleMember_t& rec, QString* handle) {
    const QString seed = _coCDxfHandSeed();
    if (!brWriteDxfTableStyleData(m_hDb, m_hOwner, rec)) return 0;
    brAddRecord(m_hDb, m_hOwner);
    if (handle) *handle = seed;
    return 1;
}

// Writes a record for each layer in use, stores its name for the entity writers, adds the layers
// for construction lines and markup, and finally names the current layer in the header.
int CCnvDXF::_coCDxfLayer2DXF() {
    if (!m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlPicInfo* pic = base ? base->ckGetCZlPicInfo() : nullptr;
    if (!pic) return 0;
    m_pEntGrp->ckReSetLayerStatus();
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int current = pic->ckGetCurLayer();
    const bool pdf = kIsDxfPdfMode() != 0;
    QSet<QString> taken;
    auto write = [&](const QString& name, int color, int flags, const QString& ltype) {
        CDXFTabLayerMember_t rec;
        rec.m_strName = name;
        rec.m_nColor = color;
        rec.m_nFlags = flags;
        rec.m_strLineType = ltype;
        return brWriteDxfTableLayerData(m_hDb, m_hOwner, rec) && brAppendRecord(m_hDb, m_hOwner);
    };
    for (int l = 1; l <= CZlPicInfo::kLayerCn; ++l) {
        const CZlLayer* layer = pic->ckGetLayer(l);
        if (!layer) continue;
        const bool hidden = (layer->m_byStatus & CZlLayer::ST_HIDDEN) != 0;
        // The current layer and used layers are written even when hidden; mode 1 adds the unused
        // ones that are not hidden.
        if (!(l == current || layer->m_byUsed || (out.m_nOutLayerMode == 1 && !hidden))) continue;
        const QString own = QString::fromUtf16(layer->m_szName);
        QString name = out.m_nOutDataType < 2 || own.isEmpty() ? QString::number(l) : kDxfTableName(own);
        // Names differing only in ASCII case are one layer to a reader.
        // The first free number after the name (one suffix, never a pile of them).
        const QString stem = name;
        // After "WALL", a layer "wall" becomes "wall_0" and a further "Wall" becomes "Wall_1".
        for (int k = 0; taken.contains(nameKey(name)); ++k) name = stem + QStringLiteral("_%1").arg(k);
        // CAD programs do not plot the layer DEFPOINTS, so in PDF output a user layer of that name
        // would vanish from the page.
        if (pdf && name.compare(QLatin1String("DEFPOINTS"), Qt::CaseInsensitive) == 0) name += u'_';
        taken.insert(nameKey(name));
        m_astrLayerName[l - 1] = name;
        int color = out.m_nOutColorType == 3 ? kDxfIndexToColor(MCOLOR(int(layer->m_dwColor)).Index(2)) : 7;
        int flags = 0;
        // Tested before the hidden state: a layer with both is written as locked (4) and keeps a
        // positive colour.
        if (layer->m_byStatus & (CZlLayer::ST_BACK | CZlLayer::ST_ONLY)) {
            flags = 4;
        } else if (hidden) {
            // A negative colour switches a DXF layer off while keeping its number: 7 becomes -7.
            color = -color;
            flags = 2;
        }
        if (!write(name, color, flags, QStringLiteral("CONTINUOUS"))) return 0;
    }
    // "DIVIDE" when the line-type table has it; a layer must name a line type that exists.
    const QString divide = m_bOpenLibrary || brFindTableRecord(1, morrit::kTabLtype, QStringLiteral("DIVIDE"))
                               ? QStringLiteral("DIVIDE")
                               : QStringLiteral("CONTINUOUS");
    if (!pdf && out.m_nOutClineSw != 2) {
        const QString name = out.m_nOutClineSw == 0 ? QStringLiteral("DEFPOINTS") : QStringLiteral("CONSTRUCTION_LINE");
        if (!write(name, 3, 0, divide)) return 0;
    }
    if (m_pEntGrp->ckGetMarkupCn() > 0) {
        // The negative sign again means off; the markup layer is still written, so its entities
        // have a layer to refer to.
        const int color = base->ckGetCZlEnv()->m_byMarkupSw ? -8 : 8;
        if (!write(QStringLiteral("MARKUP"), color, 0, divide)) return 0;
    }
    // Comes after the loop, which settles the layer names. The loop never skips the current layer
    // if it exists, so the header does not name a layer without a record.
    return brWriteDxfHeaderStrData(m_hDb, m_hOwner, QStringLiteral("$CLAYER"), _coCDxfGetDxfLayer(current)) &&
                   brAppendRecord(m_hDb, m_hOwner)
               ? 1
               : 0;
}

namespace {
// Dimension texts in full-width digits (the drawing's switch); without it their widths are halved.
bool dimTextFullWidth(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetEnvAntDosCv(); }

// The common part of the stroke styles. Heights and width factor are left for the caller to set.
CDXFTabStyleMember_t fixedStyle(const QString& name, int fontNameSwitch) {
    CDXFTabStyleMember_t rec;
    rec.m_strName = name;
    rec.m_strFont = QStringLiteral("MONOTXT.shx");
    rec.m_strBigFont = bigFontOf(fontNameSwitch);
    return rec;
}
} // namespace

// The general text style. Its handle is kept because _coCDxfGetTextStyleHndl falls back on it for
// names it does not know.
int CCnvDXF::_coCDxfFont2DXF() {
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    CDXFTabStyleMember_t rec = fixedStyle(QStringLiteral("STANDARD"), m_prms.m_out.m_nOutFontNameSw);
    rec.m_dWidthFactor = 0.8;
    rec.m_dLastHeight = (base ? base->thisDef()->ckGetDefText()->m_dVal[0] : 0.0) * plotScaleOf(m_pEntGrp);
    return _coCDxfWriteStyle(rec, &m_strStandardHandle);
}

int CCnvDXF::_coCDxfFontMirror2DXF() {
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    CDXFTabStyleMember_t rec = fixedStyle(QStringLiteral("STANDARD_M"), m_prms.m_out.m_nOutFontNameSw);
    rec.m_dWidthFactor = 0.8;
    // 2 marks text written backwards, mirrored left to right.
    rec.m_nGenFlags = 2;
    rec.m_dLastHeight = (base ? base->thisDef()->ckGetDefText()->m_dVal[0] : 0.0) * plotScaleOf(m_pEntGrp);
    if (!_coCDxfWriteStyle(rec, nullptr)) return 0;
    // Set only after a successful write, so a failed one is tried again at the next mirrored text.
    m_bStandardMirror = 1;
    return 1;
}

int CCnvDXF::_coCDxfZlDefDim2TxtStyle() {
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    if (!base) return 0;
    const ZlDefDimTx* tx = base->thisDef()->ckGetDefDimTx();
    CDXFTabStyleMember_t rec = fixedStyle(QStringLiteral("DIMSTANDARD"), m_prms.m_out.m_nOutFontNameSw);
    rec.m_dLastHeight = tx->m_dVal[0] * plotScaleOf(m_pEntGrp);
    // A stroke default text: its own width over its height; a Windows font 0.8.
    rec.m_dWidthFactor = tx->m_dwV != 0 || tx->m_dVal[0] == 0.0 ? 0.8 : tx->m_dVal[1] / tx->m_dVal[0];
    if (!dimTextFullWidth(base)) rec.m_dWidthFactor /= 2.0;
    return _coCDxfWriteStyle(rec, &m_strDimStandardHandle);
}

// Picks the style by the sort of entity: dimensions first, then the entities of ckIsGtEnt, then
// plain texts. Where a font needs a style of its own, the overload below finds or writes it, so
// asking for a name can add a record to the file.
QString CCnvDXF::_coCDxfGetTextStyleName(CZlEnt* ent, _CZlFont* font) {
    if (!ent) return QStringLiteral("STANDARD");
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    // With either setting no style is made for a single font; the fixed styles are used
    // throughout.
    const bool old = m_prms.m_out.m_nOutDataType < 2 || m_prms.m_out.m_nOutWinFontSw == 1;
    const QString dim = QStringLiteral("DIMSTANDARD");
    if (!font) font = ent->ckVGet_CZlFont(0);
    if (ent->ckIsDimEnt()) {
        if (!font || old || font->ckIsStrokeFont(base)) return dim;
        const CZlDim* d = dynamic_cast<const CZlDim*>(ent);
        // The kind steers the overload: 1 applies the dimension width rules, 10 keeps the style
        // from being shared with one already written for the same face.
        return _coCDxfGetTextStyleName(font, d && d->m_dimAttr.kmDimA_textFlag() ? 10 : 1);
    }
    if (ent->ckIsGtEnt()) {
        const int type = ent->ckType();
        if ((type != 60 && type != 62) || !font || old) return dim;
        if (font->ckIsStrokeFont(base) && base) {
            const ZlDefDimTx* tx = base->thisDef()->ckGetDefDimTx();
            // A font of exactly the default dimension size is already covered by DIMSTANDARD.
            if (font->m_dHeight == tx->m_dVal[0] && font->m_dWidth == tx->m_dVal[1]) return dim;
        }
        return _coCDxfGetTextStyleName(font, 2);
    }
    const int type = ent->ckType();
    const bool textKind = type == 10 || type == 22 || type == 23 || type == 24 || type == 56 || type == 57;
    if (!textKind || !font) return QStringLiteral("STANDARD");
    // Only Windows fonts get their own style here; plain texts in stroke fonts share STANDARD or
    // its mirrored form.
    if (!old && !font->ckIsStrokeFont(base)) return _coCDxfGetTextStyleName(font, 0);
    if (!font->ckIsMirror()) return QStringLiteral("STANDARD");
    if (!m_bStandardMirror) {
        CDXFTabStyleMember_t probe;
        // The style may already be in the table; writing it blindly would give two of the same
        // name. The record read is not used otherwise.
        if (brReadDxfTableStyleData(QStringLiteral("STANDARD_M"), probe)) {
            m_bStandardMirror = 1;
        } else if (!_coCDxfFontMirror2DXF()) {
            return QStringLiteral("STANDARD");
        }
    }
    return QStringLiteral("STANDARD_M");
}

// Finds or writes the style for one font. The answer comes from the cache, else from a style
// already written that fits, else from a new record. If the write fails, the fixed style is
// returned and not cached, so the next request tries again.
QString CCnvDXF::_coCDxfGetTextStyleName(_CZlFont* font, uint8_t kind) {
    const QString baseName = kind != 0 ? QStringLiteral("DIMSTANDARD") : QStringLiteral("STANDARD");
    if (!font) return baseName;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const bool stroke = font->ckIsStrokeFont(base) != 0;
    if (stroke && base) {
        const ZlDefDimTx* tx = base->thisDef()->ckGetDefDimTx();
        if (font->m_dHeight == tx->m_dVal[0] && font->m_dWidth == tx->m_dVal[1]) return baseName;
    }
    if (m_prms.m_out.m_nOutDataType < 2) return baseName;
    const double h = font->m_dHeight * plotScaleOf(m_pEntGrp);
    double w = stroke ? (font->m_dHeight != 0.0 ? font->m_dWidth / font->m_dHeight : 0.8) : 0.8;
    if (kind == 1 && !dimTextFullWidth(base)) w /= 2.0;
    const QString face = stroke ? QString() : font->ohGetFontName(base);
    const int italic = font->ckIsItalicText(), bold = font->ckIsBoldText();
    // One answer per kind of font: the same font asks for the same style every time.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(stroke ? 1 : 0)
                            .arg(kind)
                            .arg(face)
                            .arg(h, 0, 'g', 17)
                            .arg(w, 0, 'g', 17)
                            .arg(italic)
                            .arg(bold);
    if (const auto it = m_hashStyleOut.constFind(key); it != m_hashStyleOut.constEnd()) return *it;
    QString name;
    if (stroke) {
        // The list is searched with a small tolerance, so sizes that differ only by rounding, and
        // requests of another kind, still share one style.
        for (const CDxfStyleOut& e : m_aStrokeStyle)
            if (std::fabs(e.m_dHeight - h) <= 0.00000001 && std::fabs(e.m_dWidth - w) <= 0.00000001) {
                name = e.m_strName;
                break;
            }
        if (name.isEmpty()) {
            // The number follows the list size: the first is DIMSTANDARD1. The list grows only
            // after a successful write, so a failed one leaves no gap.
            CDXFTabStyleMember_t rec = fixedStyle(QStringLiteral("DIMSTANDARD%1").arg(m_aStrokeStyle.size() + 1),
                                                  m_prms.m_out.m_nOutFontNameSw);
            rec.m_dHeight = h;
            rec.m_dWidthFactor = w;
            rec.m_dLastHeight = h;
            QString handle;
            if (!_coCDxfWriteStyle(rec, &handle)) return baseName;
            m_aStrokeStyle.push_back(CDxfStyleOut{handle, QString(), h, w, rec.m_strName});
            name = rec.m_strName;
        }
    } else {
        // Doubles the factor for kind 1: with halved texts 0.8 became 0.4 and is written as 0.8,
        // with full-width digits 0.8 is written as 1.6.
        const double width = kind == 1 ? 2 * w : w;
        if (kind != 10) {
            for (size_t i = 0; i < m_aWinFontStyle.size() && name.isEmpty(); ++i) {
                const CDxfStyleOut& e = m_aWinFontStyle[i];
                if (e.m_strFace != face) continue;
                CDXFTabStyleMember_t rec;
                // Relies on entry i being "WinFont" with number i + 1. That holds because entries
                // are only appended, each right after its record is written.
                if (!brReadDxfTableStyleData(QStringLiteral("WinFont%1").arg(i + 1), rec)) continue;
                if (kind == 1 && std::fabs(rec.m_dWidthFactor - 2 * w) > 0.000001) continue;
                const bool hasFamily = !rec.m_strFullFont.isEmpty();
                // Italic and bold are bits 24 and 25 of the font flags. They are compared only
                // when the record names a font family; a record with just a font file is accepted
                // by its face alone.
                if (!hasFamily || (((rec.m_nFontFlags >> 24) & 1) == italic && ((rec.m_nFontFlags >> 25) & 1) == bold))
                    name = e.m_strName;
            }
        }
        if (name.isEmpty()) {
            CDXFTabStyleMember_t rec;
            rec.m_strName = QStringLiteral("WinFont%1").arg(m_aWinFontStyle.size() + 1);
            const auto dxf = m_mapFontOut.find(face);
            QString file = dxf != m_mapFontOut.end() ? dxf->second : face;
            // A face "Arial" without a mapping is written as the file "Arial.ttf"; a mapped name
            // that already has a dot stays as it is.
            if (!file.contains(u'.')) file += QStringLiteral(".ttf");
            rec.m_strFont = file;
            rec.m_dWidthFactor = width;
            rec.m_dLastHeight = h;
            if (const auto flags = m_mapFontOut2.find(face); flags != m_mapFontOut2.end()) {
                const QString dxfName = dxf != m_mapFontOut.end() ? dxf->second : face;
                // A face with stored flags is written by family instead of by file. The family is
                // the name up to its first dot, so "abc.ttf" gives "abc".
                rec.m_strFont.clear();
                rec.m_strFullFont = dxfName.left(dxfName.indexOf(u'.') < 0 ? dxfName.size() : dxfName.indexOf(u'.'));
                rec.m_nFontFlags = int(flags->second);
            }
            // Added after the stored flags are taken over, as that assignment would wipe these
            // bits.
            if (italic) rec.m_nFontFlags |= 1 << 24;
            if (bold) rec.m_nFontFlags |= 1 << 25;
            QString handle;
            if (!_coCDxfWriteStyle(rec, &handle)) return baseName;
            m_aWinFontStyle.push_back(CDxfStyleOut{handle, face, h, w, rec.m_strName});
            name = rec.m_strName;
        }
    }
    m_hashStyleOut.insert(key, name);
    return name;
}

// Turns a style name into the handle kept when its record was written. An empty or unlisted name
// gets the handle of STANDARD, so the result is usable only once that style has been written.
QString CCnvDXF::_coCDxfGetTextStyleHndl(const QString& name) const {
    if (name.isEmpty() || name == QStringLiteral("STANDARD")) return m_strStandardHandle;
    if (name == QStringLiteral("DIMSTANDARD")) return m_strDimStandardHandle;
    for (const CDxfStyleOut& e : m_aWinFontStyle)
        if (e.m_strName == name) return e.m_strHandle;
    for (const CDxfStyleOut& e : m_aStrokeStyle)
        if (e.m_strName == name) return e.m_strHandle;
    return m_strStandardHandle;
}

// Looks only among the blocks in m_aTermBlockOut; an empty string means the name is not there, and
// the caller has to allow for it.
QString CCnvDXF::_coCDxfGetBlockHndl(const QString& name) const {
    for (const CDxfBlockOut& b : m_aTermBlockOut)
        if (b.m_strName == name) return b.m_strHandle;
    return QString();
}

// Sets the active view to the extent of the whole group. An extent from (0, 0) to (420, 297) gives
// the centre (210, 148.5), the height 297 and an aspect of about 1.41.
int CCnvDXF::_coCDxfSetAllView() {
    if (!m_pEntGrp) return 0;
    CKDReg2D reg(0.0, 0.0, 0.0, 0.0);
    m_pEntGrp->ckGetReg2D(&reg);
    CDXFTabVPortMember_t rec;
    rec.m_strName = QStringLiteral("*Active");
    rec.m_posCentre = Pos3D_t{(reg.vmin.x + reg.vmax.x) / 2, (reg.vmin.y + reg.vmax.y) / 2, 0.0};
    const double height = reg.vmax.y - reg.vmin.y;
    rec.m_dHeight = height;
    // A flat extent has no aspect of its own: a square view.
    rec.m_dAspect = height > 0.0 ? (reg.vmax.x - reg.vmin.x) / height : 1.0;
    return brWriteDxfTableVPort(m_hDb, m_hOwner, rec) && brAppendRecord(m_hDb, m_hOwner) ? 1 : 0;
}

// Describes the printed sheet as a named view in drawing units: size and centre come from sheet,
// margins and print origin, then the centre is turned with the print angle.
int CCnvDXF::_coCDxfPaperSetting2DXF() {
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    if (!base) return 0;
    const CZlEnv* env = base->ckGetCZlEnv();
    const double s = env->m_dPrnScale, a = env->m_dPrnAngle;
    const double ox = env->m_vtPrnOrg.x, oy = env->m_vtPrnOrg.y;
    const double a1 = env->m_regSheetMargin.vmin.x, b1 = env->m_regSheetMargin.vmin.y;
    const double a2 = env->m_regSheetMargin.vmax.x, b2 = env->m_regSheetMargin.vmax.y;
    ZlPrinterCaps caps;
    const bool printer = kGetDefaultPrinterCaps(caps) && caps.m_dDpiX > 0.0 && caps.m_dDpiY > 0.0;
    // Cuts to tenths after adding 0.09, so a size just short of a round value is lifted to it:
    // 209.95 gives 210.04 and then 210.0.
    double w = std::trunc((env->m_vtSheetSize.x + 0.09) * 10) / 10 * s;
    double h = std::trunc((env->m_vtSheetSize.y + 0.09) * 10) / 10 * s;
    // The size of one printer dot in millimetres, times the print scale; at 600 dpi and scale 1
    // about 0.042. Without a usable printer it is zero.
    const double dx = printer ? 25.4 / caps.m_dDpiX * s : 0.0;
    const double dy = printer ? 25.4 / caps.m_dDpiY * s : 0.0;
    const double wn = w - (a2 + a1) - 2 * dx, hn = h - (b2 + b1) - 2 * dx;
    double cx, cy;
    // The print origin is the sheet's corner here and the corner inside the margins otherwise. For
    // a width of 210, margins of 5, origin 0, scale 1 and no printer, the first case gives centre
    // 105 and width 210, the second centre 100 and width 200.
    if (env->m_dwPrnBaseType != 0) {
        cx = wn / 2 + ox + a1 + dx;
        cy = hn / 2 + oy + b1 + dy;
    } else {
        cx = wn / 2 + ox;
        cy = hn / 2 + oy;
        w = wn + 2 * dx;
        h = hn + 2 * dx;
    }
    // A sheet without a real width or height is replaced by A4 upright, both values together.
    if (h <= 0.000001 || w <= 0.000001) {
        w = 210.0;
        h = 297.0;
    }
    if (std::fabs(a) > 0.000001) {
        const double c = std::cos(a), sn = std::sin(a);
        // First turns the centre about the print origin, then turns the result back about the
        // drawing's zero point, because a DXF view states its centre in the twisted view's own
        // coordinates. With origin (10, 0), centre (110, 50) and 90 degrees, the first step gives
        // (-40, 100) and the second (100, 40).
        const double rx = ox + (cx - ox) * c - (cy - oy) * sn, ry = oy + (cx - ox) * sn + (cy - oy) * c;
        cx = rx * c + ry * sn;
        cy = -rx * sn + ry * c;
    }
    CDXFTabViewMember_t rec;
    rec.m_strName = QStringLiteral("_PDF_View_");
    rec.m_dHeight = h;
    rec.m_dWidth = w;
    rec.m_posCentre = Pos3D_t{cx, cy, 0.0};
    // The view is twisted against the print angle, so that the turned sheet appears upright.
    rec.m_dTwist = -a;
    return brWriteDxfTableView(m_hDb, m_hOwner, rec) && brAppendRecord(m_hDb, m_hOwner) ? 1 : 0;
}
