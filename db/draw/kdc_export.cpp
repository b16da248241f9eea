// Export hooks of the drawing surface: what is drawn goes also to the plot file or the PDF
// writer attached to the surface. The plot file wins when it is attached and holds the record
// the primitive needs; otherwise the PDF writer takes it.

#include "db/draw/kdc.h"
#include "db/draw/kdc_export_image.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/core/prim_records.h"
#include "db/core/str_util.h"
#include "db/draw/draw_attr.h"
#include "db/draw/mcolor.h"
#include "db/draw/ovp.h"
#include "db/draw/pdf_env.h"
#include "db/geom/subdivide.h"
#include "db/text/font.h"
#include "platform/paths.h"

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cmath>
#include <vector>

// Parking slots shared by every surface, one per kind of target: ckExportRepose moves a surface's
// target in and ckExportReStart moves it out again. A slot holds one pointer, so a pair of calls
// must close before the next one opens, and both calls must be made on the same surface.
COvpEnv* CKDC::s_pcReposeOvpEnv = nullptr;
CABCPdfEnv* CKDC::s_pcReposePdfEnv = nullptr;

namespace {

// The larger number of curve points an oval or elliptic arc is cut into (0.5 degree steps).
constexpr int kMaxCurvePts = 800;

// Kinds whose drawing puts out texts.
bool drawsExportText(int type) {
    // Kinds for which the entity overload of ckExportDrawAttr also sets up the text template; a
    // kind missing here would leave its plot-file texts with the template's earlier colour, line
    // type and layer.
    return (type >= 10 && type <= 20) || type == 22 || type == 23 || type == 24 || type == 28 || type == 29 ||
           type == 44 || type == 45 || type == 56 || type == 57 || type == 70;
}

} // namespace

// ---------------------------------------------------------------- options

int CKDC::ckIsStroke2TTF() const {
    if (m_pcOvpEnv) return m_pcOvpEnv->GetStroke2TTF();
    if (m_pcPdfEnv) return m_pcPdfEnv->GetStroke2TTFFace();
    return 1;
}

QString CKDC::ckIsStroke2TTFName() const {
    if (m_pcOvpEnv) return QStringLiteral("ＭＳ ゴシック");
    if (m_pcPdfEnv) return m_pcPdfEnv->GetStroke2TTFName();
    return QString();
}

int CKDC::ckIsExportCLine() const {
    if (m_pcOvpEnv) return m_pcOvpEnv->GetOutCLine();
    if (m_pcPdfEnv) return m_pcPdfEnv->GetOutCLine();
    return 1;
}

int CKDC::ckIsPaperRect() const {
    if (m_pcOvpEnv) return m_pcOvpEnv->GetPaperRect();
    if (m_pcPdfEnv) return m_pcPdfEnv->GetPaperRect();
    return 1;
}

double CKDC::ckExportGetRasterPitch() const {
    if (m_pcOvpEnv) return m_pcOvpEnv->GetRasterPitch();
    if (m_pcPdfEnv) return m_pcPdfEnv->GetRasterPitch();
    return 0.1;
}

double CKDC::ckExportGetPaintPitch() const {
    if (m_pcOvpEnv) return m_pcOvpEnv->GetPaintPitch();
    if (m_pcPdfEnv) return m_pcPdfEnv->GetPaintPitch();
    return 0.1;
}

// ---------------------------------------------------------------- targets

void CKDC::ckSetOvpEnv(COvpEnv* env) {
    // Clearing the target also drops the line, arc and text records. The plot environment is not
    // owned: it is replaced without a delete, so it must stay alive for as long as it is attached
    // here.
    if (!env) ckExportDeleteOvpRecords();
    m_pcOvpEnv = env;
}

void CKDC::ckExportMakeOvpRecords() {
    if (!m_pcOvpLine) m_pcOvpLine = new COvpLine;
    if (!m_pcOvpArcCirc) m_pcOvpArcCirc = new COvpArcCirc;
    if (!m_pcOvpTextArray) m_pcOvpTextArray = new COvpTextArray;
}

void CKDC::ckExportDeleteOvpRecords() {
    // A null record doubles as a switch: the primitives write to the plot file when both the
    // environment and the record are set, so deleting the records silences it until
    // ckExportMakeOvpRecords runs again. The pointers are nulled for that test and to make a
    // second call harmless.
    delete m_pcOvpLine;
    m_pcOvpLine = nullptr;
    delete m_pcOvpArcCirc;
    m_pcOvpArcCirc = nullptr;
    delete m_pcOvpTextArray;
    m_pcOvpTextArray = nullptr;
}

void CKDC::ckSetPdfEnv(CABCPdfEnv* env) {
    // The surface owns its PDF writer and deletes the one it replaces; the comparison keeps a
    // second call with the same writer from deleting the object about to be stored.
    if (m_pcPdfEnv != env) delete m_pcPdfEnv;
    m_pcPdfEnv = env;
}

CABCPdfEnv* CKDC::ckTakePdfEnv() {
    // Ownership passes to the caller: with the member nulled, ckExportRelease no longer deletes
    // the writer.
    CABCPdfEnv* env = m_pcPdfEnv;
    m_pcPdfEnv = nullptr;
    return env;
}

void CKDC::ckExportRelease() {
    ckExportDeleteOvpRecords();
    m_pcOvpEnv = nullptr;
    delete m_pcPdfEnv;
    m_pcPdfEnv = nullptr;
}

void CKDC::ckExportRepose() {
    // One target moves per call, the plot file before the PDF writer. The plot records stay on the
    // surface, so after ckExportReStart the primitives find environment and records together
    // again.
    if (m_pcOvpEnv) {
        s_pcReposeOvpEnv = m_pcOvpEnv;
        m_pcOvpEnv = nullptr;
    } else if (m_pcPdfEnv) {
        s_pcReposePdfEnv = m_pcPdfEnv;
        m_pcPdfEnv = nullptr;
    }
}

void CKDC::ckExportReStart() {
    if (s_pcReposeOvpEnv) {
        m_pcOvpEnv = s_pcReposeOvpEnv;
        s_pcReposeOvpEnv = nullptr;
    } else if (s_pcReposePdfEnv) {
        m_pcPdfEnv = s_pcReposePdfEnv;
        s_pcReposePdfEnv = nullptr;
    }
}

// ---------------------------------------------------------------- primitives

int CKDC::ckExportDrawLine(const tagDVT2D& p1, const tagDVT2D& p2) {
    if (m_pcOvpEnv && m_pcOvpLine) {
        m_pcOvpLine->SetParam(m_pcOvpEnv, p1, p2);
        return m_pcOvpLine->OvpWrite(m_pcOvpEnv);
    }
    if (m_pcPdfEnv) return m_pcPdfEnv->AddLine(p1, p2);
    return 0;
}

int CKDC::ckExportDrawPolyline(int n, const tagDVT2D* pts, int filled) {
    if (n < 2 || !pts) return 0;
    // The plot file takes one line record per segment, so 5 points give 4 records and the filled
    // flag has no effect there. A failed record turns the result to 0, but the remaining segments
    // are still written. The PDF writer takes the points whole, with 2 for filled and 0 for
    // outline.
    if (m_pcOvpEnv && m_pcOvpLine) {
        int ok = 1;
        for (int i = 0; i + 1 < n; ++i) {
            m_pcOvpLine->SetParam(m_pcOvpEnv, pts[i], pts[i + 1]);
            if (!m_pcOvpLine->OvpWrite(m_pcOvpEnv)) ok = 0;
        }
        return ok;
    }
    if (m_pcPdfEnv) return m_pcPdfEnv->AddPoly(n, pts, filled ? 2 : 0);
    return 0;
}

int CKDC::ckExportDrawCircle(const tagDVT2D& c, double r, int filled) {
    if (m_pcOvpEnv && m_pcOvpArcCirc) {
        m_pcOvpArcCirc->SetParam(m_pcOvpEnv, c, r, 0, nullptr, nullptr);
        return m_pcOvpArcCirc->OvpWrite(m_pcOvpEnv);
    }
    if (m_pcPdfEnv) return m_pcPdfEnv->AddCirc(c, r, filled ? 2 : 0);
    return 0;
}

int CKDC::ckExportDrawArc(const tagZlARC& arc) {
    if (!ckIsExported()) return 0;
    // The ends are exchanged unless dir is 1, so both targets receive arcs running in one
    // rotational sense and need no direction argument.
    const tagDVT2D& p1 = arc.dir == 1 ? arc.vs() : arc.ve();
    const tagDVT2D& p2 = arc.dir == 1 ? arc.ve() : arc.vs();
    if (m_pcOvpEnv && m_pcOvpArcCirc) {
        m_pcOvpArcCirc->SetParam(m_pcOvpEnv, arc.vc(), arc.r, 1, &p1, &p2);
        return m_pcOvpArcCirc->OvpWrite(m_pcOvpEnv);
    }
    if (m_pcPdfEnv) return m_pcPdfEnv->AddArc(arc.vc(), arc.r, p1, p2);
    return 0;
}

int CKDC::ckExportDrawOval(const tagZlOVAL& oval) {
    if (!ckIsExported()) return 0;
    // The step comes from the larger of a and b in device size and is held at 0.5 degree or more
    // below: a full turn then takes at most 720 steps, which fits the 800-point buffer however
    // large the oval is.
    const double step = _kGetArcStepDeg(std::max(oval.a, oval.b) * m_dScaleX, 1, m_dPixelPerMM, 1);
    std::vector<tagDVT2D> pts(kMaxCurvePts);
    // With a null output the routine just counts. The count is checked against the buffer before
    // the second call writes with the same step.
    int n = _kGetDdaOval(oval.vc, oval.a, oval.b, oval.angle, nullptr, std::max(step, 0.5));
    if (n <= 0 || n > kMaxCurvePts) return 0;
    n = _kGetDdaOval(oval.vc, oval.a, oval.b, oval.angle, pts.data(), std::max(step, 0.5));
    if (m_pcOvpEnv && m_pcOvpLine) return ckExportDrawPolyline(n, pts.data(), 0);
    if (m_pcPdfEnv) return m_pcPdfEnv->AddPoly(n, pts.data(), 0);
    return 0;
}

int CKDC::ckExportDrawEarc(const tagZlEARC& earc) {
    if (!ckIsExported()) return 0;
    const double step = std::max(_kGetArcStepDeg(std::max(earc.a, earc.b) * m_dScaleX, 1, m_dPixelPerMM, 1), 0.5);
    const int ccw = earc.dir == 1 ? 1 : 0;
    int n = _kGetDdaEarc(earc.vc(), earc.vs(), earc.ve(), earc.a, earc.b, earc.angle, nullptr, step, ccw, nullptr);
    if (n <= 0 || n > kMaxCurvePts) return 0;
    std::vector<tagDVT2D> pts(kMaxCurvePts);
    n = _kGetDdaEarc(earc.vc(), earc.vs(), earc.ve(), earc.a, earc.b, earc.angle, pts.data(), step, ccw, nullptr);
    if (m_pcOvpEnv && m_pcOvpLine) return ckExportDrawPolyline(n, pts.data(), 0);
    if (m_pcPdfEnv) return m_pcPdfEnv->AddPoly(n, pts.data(), 0);
    return 0;
}

// ---------------------------------------------------------------- clip areas

namespace {

// Calls area once per layer in use of the surface's drawing, after the layer's attributes.
template <class F>
void perLayerInUse(CKDC* dc, CABCPdfEnv* pdf, F area) {
    CZlBase* base = dc->thisDbBase();
    if (!base) return;
    CZlPicInfo* info = base->ckGetCZlPicInfo();
    // Layers run from 1 to 255 and unused ones are passed over. The layer is part of the
    // attributes set before a shape is added, so the area is repeated after SetAttr for each
    // layer; a single call would reach one layer.
    for (int layer = 1; layer <= 255; ++layer) {
        const CZlLayer* l = info->ckGetLayer(layer);
        if (!l || !l->m_byUsed) continue;
        pdf->SetAttr(0, 0, layer, 0.0);
        area();
    }
}

} // namespace

void CKDC::ckExportClipCirc(const tagDVT2D& c, double r) {
    // Areas go to the PDF writer alone, and not while the plot file has its arc record. The last
    // argument, 1, tells a clip area from the 0 and 2 of drawn shapes.
    if ((m_pcOvpEnv && m_pcOvpArcCirc) || !m_pcPdfEnv) return;
    perLayerInUse(this, m_pcPdfEnv, [&] { m_pcPdfEnv->AddCirc(c, r, 1); });
}

void CKDC::ckExportClipPoly(int n, const tagDVT2D* pts) {
    if ((m_pcOvpEnv && m_pcOvpArcCirc) || !m_pcPdfEnv || n < 2 || !pts) return;
    perLayerInUse(this, m_pcPdfEnv, [&] { m_pcPdfEnv->AddPoly(n, pts, 1); });
}

void CKDC::ckExportClipBox(const tagDVT2D* corners4) {
    if ((m_pcOvpEnv && m_pcOvpArcCirc) || !m_pcPdfEnv || !corners4) return;
    const tagDVT2D pts[5] = {corners4[0], corners4[1], corners4[2], corners4[3], corners4[0]};
    perLayerInUse(this, m_pcPdfEnv, [&] { m_pcPdfEnv->AddPoly(5, pts, 1); });
}

// ---------------------------------------------------------------- attributes

void CKDC::ckExportDrawAttr(int type, CZlBase* db, COLORREF colour, int ltype, int layer, int pen) {
    if (m_pcOvpEnv) {
        if (m_pcOvpLine) {
            m_pcOvpLine->SetColor(m_pcOvpEnv->GetOvpColor(colour, pen));
            m_pcOvpLine->SetLineType(COvpEnv::GetOvpLType(ltype));
            m_pcOvpLine->SetLayer(layer);
        }
        if (m_pcOvpArcCirc) {
            m_pcOvpArcCirc->SetColor(m_pcOvpEnv->GetOvpColor(colour, pen));
            m_pcOvpArcCirc->SetLineType(COvpEnv::GetOvpLType(ltype));
            m_pcOvpArcCirc->SetLayer(layer);
        }
        return;
    }
    if (!m_pcPdfEnv) return;
    // This width holds unless the writer has line widths enabled, a database is given and the pen
    // is not 0. Pens count from 1 and the environment's entries from 0, so pen 3 reads entry 2.
    double width = 0.4233333333333333;
    if (m_pcPdfEnv->GetEnableLineWidth() && pen != 0 && db)
        width = db->ckGetCZlEnv()->kGetEnvPlotPenWd(pen - 1);
    if (m_pcPdfEnv->GetMonochrome()) {
        // In monochrome the entity's colour is replaced: hatch kinds 25 and 49 and fill kind 26
        // take an index from the writer, other kinds index 0, and 255 is turned into 9 before the
        // lookup.
        int index = 0;
        if (type == 25 || type == 49) index = m_pcPdfEnv->GetColHatch();
        else if (type == 26) index = m_pcPdfEnv->GetColFill();
        if (index == 255) index = 9;
        colour = MCOLOR(index).Rgb(0);
    }
    m_pcPdfEnv->SetAttr(colour, type == 26 ? 0 : ltype, layer, width);
}

void CKDC::ckExportDrawAttr(CZlEnt* ent, CZlBase* db, int part) {
    if (!ent || !ckIsExported()) return;
    const CZlEnv* env = db ? db->ckGetCZlEnv() : nullptr;
    const DWORD envFlag = env ? env->m_dwFlag : 0;
    const int type = ent->ckType();
    const WORD flag = ent->m_wFlag;
    const int popin = coIsDrawAsPopin();
    const int clineAs = coIsDrawAsCline();
    const bool markup = (flag & 0x8000) != 0;
    MCOLOR colour(0);
    // Colour stays 0 for an entity with flag 0x200, unless its kind is 30, and for one with flag
    // 0x0001 or 0x0400 or drawn as a cline. The returns in this block leave the targets with the
    // attributes they had.
    if (!(flag & 0x200) || type == 30) {
        if ((markup || popin) && !(envFlag & 0x8000)) return;
        if (!(flag & 0x0401) && !clineAs) {
            // Pens 1 to 8 index a table that starts at 0, so pen 8 reads entry 7; a pen outside
            // that range falls back to the entity's own colour for the part.
            const int penNo = part == 2 ? ent->m_byPen2 : ent->m_byPen1;
            if ((envFlag & 1) && !zldraw::isParamType(type) && env && penNo >= 1 && penNo <= 8)
                colour = env->m_mcPenColors[penNo - 1];
            else
                colour = part == 2 ? ent->m_mcColor2 : ent->m_mcColor1;
            if (zldraw::isParamType(type) && !(envFlag & 0x400000)) return;
        }
    }
    const bool cline = (flag & 1) || clineAs;
    int pen = 0;
    int ltype;
    if (cline && type != 30) {
        ltype = env ? env->m_byCLine : 0;
    } else {
        const bool penless = zldraw::isPenlessType(type) || zldraw::isParamType(type);
        // Pen 0 means the default width in the overload above, so the entity's pen counts here
        // only with the display-pen switch on, on surfaces of a type other than 1 and 5, and for
        // kinds that have pens.
        if (env && env->m_byDispPenSw && ckGetDCType() != 1 && ckGetDCType() != 5 && !penless)
            pen = part == 2 ? ent->m_byPen2 : ent->m_byPen1;
        ltype = ((markup || popin) && !zldraw::isParamType(type)) ? 17 : ent->m_byLType;
    }
    // Line types go down by one here, so 17 becomes 16; 0 stays 0 instead of turning negative.
    if (ltype != 0) ltype -= 1;
    if (m_pcOvpEnv) {
        // Entities kept out of the plot file are stopped by deleting the records: the drawing
        // calls that follow find none. The next entity that is let through makes them afresh,
        // before its attributes are set.
        if (cline || type == 48 || (m_pcOvpEnv->IsEnablePenColor() && zldraw::isParamType(type))) {
            ckExportDeleteOvpRecords();
            return;
        }
        ckExportMakeOvpRecords();
        if (drawsExportText(type)) {
            COvpText* t = m_pcOvpTextArray->GetTemplate();
            t->SetColor(m_pcOvpEnv->GetOvpColor(colour.Rgb(0), pen));
            t->SetLineType(COvpEnv::GetOvpLType(ltype));
            t->SetLayer(ent->m_wLayer);
        }
    }
    ckExportDrawAttr(type, db, colour.Rgb(0), ltype, ent->m_wLayer, pen);
}

// ---------------------------------------------------------------- images and texts

// CKDC::ckExportDrawImage is with the image entity's drawing (db/special/img_ent_draw.cpp).

void CKDC::ckExportDrawText(const tagDVT2D& pos, const char16_t* text, const _CZlFont* font, int mode, int square) {
    if (!ckIsExported() || !text || !font || !*text) return;
    const QString str = QString::fromUtf16(text);
    if (m_pcOvpEnv && m_pcOvpTextArray) {
        m_pcOvpTextArray->SetPosition(pos);
        // The font is changed on a copy, so the caller's stays as it is: square text gets its
        // width from its height and no extra pitch.
        _CZlFont copy = *font;
        if (square) {
            copy.m_dWidth = copy.m_dHeight;
            copy.m_dCharPitch = 0.0;
        }
        m_pcOvpTextArray->SetFont(copy);
        m_pcOvpTextArray->SetText(m_pcOvpEnv, muStrU2A(str));
        m_pcOvpTextArray->OvpWrite(m_pcOvpEnv);
        return;
    }
    if (!m_pcPdfEnv) return;
    QString face;
    if (font->ckIsStrokeFont(m_pcDbBase)) {
        if (!m_pcPdfEnv->GetStroke2TTFFace()) {
            // The strokes are collected on a surface of their own, in drawing millimetres, and
            // handed on as lines: by choice, or for want of the face that would stand for them.
            CKDC tmp;
            tmp.kInit(0.0, 0.0, 1.0, 1.0);
            tmp.coSetDbBase(m_pcDbBase);
            tmp.coSetEntGrp(m_pcEntGrp);
            tmp.m_bCollectArc = 1;
            // The writer is parked while the temporary surface draws, and must be back before the
            // AddLine calls below use m_pcPdfEnv. The plot scale is set to 1 for the same span and
            // then restored, since the environment belongs to the database and not to this call.
            ckExportRepose();
            CZlEnv* env = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv() : nullptr;
            double pscale = 1.0;
            if (env) {
                env->ckGetPScale(&pscale, nullptr);
                env->ckSetPScaleEx(1.0);
            }
            tmp.kDrawText(&pos, nullptr, int(str.size()) + 1, text, font, mode, 1, 0, 0, nullptr);
            if (env) env->ckSetPScaleEx(pscale);
            ckExportReStart();
            if (tmp.m_pcCollectCnts && tmp.m_pcCollectVts) {
                size_t at = 0;
                const auto& v = *tmp.m_pcCollectVts;
                for (UINT c : *tmp.m_pcCollectCnts) {
                    for (UINT i = 1; i < c && at + i < v.size(); ++i) m_pcPdfEnv->AddLine(v[at + i - 1], v[at + i]);
                    at += c;
                }
            }
            return;
        }
        face = m_pcPdfEnv->GetStroke2TTFName();
    } else {
        face = font->ohGetFontName(m_pcDbBase);
    }
    _CZlFont copy = *font;
    if (square) {
        copy.m_dWidth = copy.m_dHeight;
        copy.m_dCharPitch = 0.0;
    }
    m_pcPdfEnv->AddText(pos, str, copy, face);
}

bool CKDC::ckExportTakesTextRuns() const { return ckIsExported() && !m_pcOvpEnv && m_pcPdfEnv; }

void CKDC::ckExportDrawTextRun(const tagDVT2D& pos, const std::u16string& text, const std::vector<double>& advances,
                               const _CZlFont* font) {
    if (!ckExportTakesTextRuns() || !font || text.empty()) return;
    QString face;
    if (font->ckIsStrokeFont(m_pcDbBase)) {
        // Without a substitute face nothing is added here; the route that draws strokes as lines
        // is in ckExportDrawText.
        if (!m_pcPdfEnv->GetStroke2TTFFace()) return;
        face = m_pcPdfEnv->GetStroke2TTFName();
    } else {
        face = font->ohGetFontName(m_pcDbBase);
    }
    _CZlFont copy = *font;
    copy.m_dWidth = copy.m_dHeight;
    copy.m_dCharPitch = 0.0;
    m_pcPdfEnv->AddTextRun(pos, QString::fromStdU16String(text), advances, copy, face);
}

// ---------------------------------------------------------------- raster images

int kExportDrawImage(CKDC* dc, CKExportImage& image, const CKDReg2D& region) {
    if (!dc || !dc->ckIsExported()) return 0;
    COvpEnv* ovp = dc->m_pcOvpEnv;
    CABCPdfEnv* pdf = dc->m_pcPdfEnv;
    const bool toOvp = ovp && dc->m_pcOvpLine;
    if (image.GetType() == 100) {
        if (!toOvp && !pdf) return 0;
        // Runs of one-bit pixels, k lines per pixel row, at the raster pitch (never 0).
        double pitch = dc->ckExportGetRasterPitch();
        // Written as a negated test so that NaN is caught along with 0 and negatives; the pitch is
        // a divisor below.
        if (!(pitch > 0.0) || !std::isfinite(pitch)) pitch = 0.1;
        const int w = image.GetWidth(), h = image.GetHeight();
        if (w <= 0 || h <= 0) return 0;
        // Pitch units per pixel: a region 100 wide at pitch 0.1 over 500 pixels gives 2.
        const double sx = (region.vmax.x - region.vmin.x) / pitch / w;
        const double sy = (region.vmax.y - region.vmin.y) / pitch / h;
        if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy)) return 0;
        // k is larger than sy, so the spacing stays under one pitch: sy 2.5 at pitch 0.1 gives 3
        // passes about 0.083 apart, and sy below 1 gives one pass.
        const int k = int(std::floor(sy)) + 1;
        const double spacing = pitch * sy / k;
        const double rowsD = std::floor(h * sy);
        // The limit is tested as a double, before the conversion to int could overflow.
        if (rowsD > 1e7) return 0;
        const int rows = int(rowsD);
        const int invert = (toOvp && CKUi::sm_rgbBkg == 0) ? 1 : 0;
        std::vector<int> runs;
        int wrote = 0;
        for (int r = 0; r < rows; ++r) {
            runs.clear();
            if (!image.GetOvpCoods(runs, r, sx, sy, invert)) continue;
            double y = region.vmax.y - r * pitch;
            for (int pass = 0; pass < k; ++pass) {
                for (size_t i = 0; i + 1 < runs.size(); i += 2) {
                    const tagDVT2D a{region.vmin.x + pitch * runs[i], y}, b{region.vmin.x + pitch * runs[i + 1], y};
                    if (toOvp) {
                        dc->m_pcOvpLine->SetParam(ovp, a, b);
                        dc->m_pcOvpLine->OvpWrite(ovp);
                    } else {
                        pdf->AddLine(a, b);
                    }
                    wrote = 1;
                }
                y -= spacing;
            }
        }
        return wrote;
    }
    if (toOvp || !pdf) return 0;
    // Other images go to the PDF writer through a file made exclusively for them.
    const QString folder = plat::privateTempDir();
    if (folder.isEmpty()) return 0;
    QTemporaryFile file(folder + QStringLiteral("/PdfTiff__XXXXXX"));
    // Automatic removal is off because the writer is handed a path and the file must outlive this
    // function. Opening it reserves a unique name; it is closed again so that Save can write by
    // path.
    file.setAutoRemove(false);
    if (!file.open()) return 0;
    const QString path = file.fileName();
    file.close();
    pdf->AddTempFile(path);
    const double angle = image.GetAngle();
    if (!image.Save(path, angle != 0.0 ? 1 : 0, pdf->GetMonochrome())) {
        QFile::remove(path);
        return 0;
    }
    double scale = 1.0;
    if (CZlBase* db = dc->thisDbBase()) db->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    const double mag = image.GetMagnification();
    // Read after Save, which may change the logical size. A size of 50 at plot scale 2 and
    // magnification 1.5 comes to 150.
    const double w = image.GetLogWidth() * scale * mag, h = image.GetLogHeight() * scale * mag;
    const tagDVT2D centre{(region.vmin.x + region.vmax.x) / 2, (region.vmin.y + region.vmax.y) / 2};
    return pdf->AddImage(path, centre, angle, w, h);
}
