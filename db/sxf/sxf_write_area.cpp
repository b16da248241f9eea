// Writing composite curves, paints and hatch fills as SXF, and the three definition passes
// that write the composite curves of every fill and the raster figure of every image before
// the figures and the sheet that use them.
//
// Definitions and uses are tied by running numbers (CZlBase::m_nSXFCurveNo for curve sets,
// m_nSXFRasterNo for raster names), so both sides visit the same entities in the same order:
//   _ckWriteSXFPaint_ImageSym  tolerance frames, leaders and datums and symbols with members,
//                              in group order as _ckWriteSXFSymbol writes their figures
//                              ("Toler_S%d", "%s_S%d"): a tolerance entity through its
//                              decomposition (CZlGtEnt::ckDup2Block), a symbol through its
//                              members in order (a tolerance member through its decomposition).
//   _ckWriteSXFPaint_ImageRef  the member groups of references and blocks, nested ones first
//                              (depth-first, as _ckWriteSXFRefEnt writes their figures), then
//                              the members of each reference and block of the group.
//   _ckWriteSXFPaint_Image     the group's own entities that are no symbol members: the sheet.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/special/img_ent.h"
#include "db/special/ref_ent.h"
#include "db/sxf/sxf_area.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "db/sxf/sxf_write_fig.h"
#include "outside/sxf/sxf_records.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double kPiSxfWriteArea = 3.141592653589793;
constexpr uint32_t kInnerBit = 0x80000000u;

bool putArea(const char* name, const void* rec) { return SXF_WriteNextFeature(QString::fromLatin1(name), rec) >= 0; }

double gap(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Header codes of the features of a fill's boundary: the fill's layer, colour and pen with
// line type 1.
sxffeat::Codes areaCodes(CZlEntGrp& grp, CZlEnt& ent) {
    sxffeat::Codes c = sxffeat::codesOf(grp, ent);
    c.ltype = grp.thisDbBase()->m_aSXFLTypeCv.ckGetInt(0);
    return c;
}

template <class Rec>
Rec areaHeaded(const sxffeat::Codes& c) {
    Rec r{};
    r.layer = c.layer;
    r.color = c.colour;
    r.type = c.ltype;
    r.line_width = c.width;
    return r;
}

struct LoopOut {
    int code = 0;
    CKDReg2D ext;
};

bool extentWithin(const CKDReg2D& in, const CKDReg2D& out) {
    return out.vmin.x <= in.vmin.x && out.vmin.y <= in.vmin.y && out.vmax.x >= in.vmax.x && out.vmax.y >= in.vmax.y;
}

// Writes one chain of pieces as the features of the current composite curve.
class ChainWriter {
public:
    ChainWriter(const sxffeat::Codes& c, const tagDVT2D& o) : m_codes(c), m_o(o) {}

    bool write(CZlSubEnt* const* pieces, int n, CKDReg2D& ext) {
        ext.kPreReg();
        const tagDVT2D* first = n > 0 ? CZlSubGrp::s_ckGetSubTermVt(pieces[0], 0) : nullptr;
        m_run.clear();
        for (int i = 0; i < n; ++i) {
            CZlSubEnt* p = pieces[i];
            if (!p) continue;
            CKDReg2D r;
            p->ckGetReg2D(&r);
            ext.kExpand(r);
            if (p->ckType() == 257) {
                const auto& l = static_cast<const _CZlLine&>(*static_cast<CZlSubLine*>(p));
                if (m_run.empty()) m_run.push_back(l.vt[0]);
                if (gap(l.vt[1], m_run.back()) > 1e-6) m_run.push_back(l.vt[1]);
                continue;
            }
            if (!flush(p, nullptr) || !writePiece(p)) return false;
        }
        return flush(nullptr, first);
    }

private:
    // Ends a run of lines before next (null at the chain's end, with the chain's first point).
    bool flush(CZlSubEnt* next, const tagDVT2D* first) {
        if (m_run.empty()) return true;
        if (m_run.size() == 1) {
            const int t = next ? next->ckType() : 0;
            if (t == 260 || t == 262)
                m_run.push_back(*CZlSubGrp::s_ckGetSubTermVt(next, 0));
            else if (!next && first && gap(*first, m_run[0]) > 1e-6)
                m_run.push_back(*first);
            else {
                m_run.clear();
                return true;
            }
        }
        auto r = areaHeaded<sxf::PolylineRec>(m_codes);
        r.number = int(m_run.size());
        for (const tagDVT2D& p : m_run) {
            r.x.push_back(p.x - m_o.x);
            r.y.push_back(p.y - m_o.y);
        }
        m_run.clear();
        return putArea("POLYLINE", &r);
    }

    bool writePiece(CZlSubEnt* p) {
        switch (p->ckType()) {
        case 260: {
            auto r = areaHeaded<sxf::ArcRec>(m_codes);
            return static_cast<const _CZlArc&>(*static_cast<CZlSubArc*>(p)).ckWriteSXF(r, &m_o) != 0;
        }
        case 262: {
            auto r = areaHeaded<sxf::EllipseArcRec>(m_codes);
            return static_cast<const _CZlEarc&>(*static_cast<CZlSubEarc*>(p)).ckWriteSXF(r, &m_o) != 0;
        }
        case 259: {
            const auto& c = static_cast<const _CZlCirc&>(*static_cast<CZlSubCirc*>(p));
            auto r = areaHeaded<sxf::ArcRec>(m_codes);
            r.center_x = c.vc.x - m_o.x;
            r.center_y = c.vc.y - m_o.y;
            r.radius = c.r;
            r.direction = 0;
            r.start_angle = 0.0;
            r.end_angle = 180.0;
            if (!putArea("ARC", &r)) return false;
            r.start_angle = 180.0;
            r.end_angle = 0.0;
            return putArea("ARC", &r);
        }
        case 261: {
            const auto& e = static_cast<const _CZlOval&>(*static_cast<CZlSubOval*>(p));
            auto r = areaHeaded<sxf::EllipseArcRec>(m_codes);
            r.center_x = e.vc.x - m_o.x;
            r.center_y = e.vc.y - m_o.y;
            r.radius_x = e.a;
            r.radius_y = e.b;
            r.direction = 0;
            r.rotation_angle = sxffeat::degrees(e.angle);
            r.start_angle = 0.0;
            r.end_angle = 180.0;
            if (!putArea("ELLIPSE_ARC", &r)) return false;
            r.start_angle = 180.0;
            r.end_angle = 0.0;
            return putArea("ELLIPSE_ARC", &r);
        }
        case 314: {
            const _CZlNurbs& nb = static_cast<CZlSubNurbs*>(p)->m_nurbs;
            if (!nb._hasSpans()) return true;
            auto r = areaHeaded<sxf::SplineRec>(m_codes);
            return nb.ckWriteSXF(r, &m_o) != 0;
        }
        default:
            return true; // marks and other pieces bound nothing
        }
    }

    sxffeat::Codes m_codes;
    tagDVT2D m_o;
    std::vector<tagDVT2D> m_run;
};

// The curve set of the running number, which moves on; null when none was defined.
SXFCurveSet* takeSet(CZlBase* base) {
    const auto it = base->m_mapSXFCurve.find(sxfCurveKey(base->m_nSXFCurveNo++));
    return it == base->m_mapSXFCurve.end() ? nullptr : dynamic_cast<SXFCurveSet*>(it->second.get());
}

// The outer loops of a set with their inner loops.
std::vector<std::pair<int, std::vector<int>>> splitSet(const SXFCurveSet& set) {
    std::vector<std::pair<int, std::vector<int>>> out;
    for (const uint32_t c : set.codes) {
        if ((c & kInnerBit) && !out.empty())
            out.back().second.push_back(int(c & ~kInnerBit));
        else
            out.push_back({int(c & ~kInnerBit), {}});
    }
    return out;
}

int storeSet(CZlEntGrp& grp, CZlEnt& ent, _CTvLoop& loop, tagDVT2D* origin) {
    CZlBase* base = grp.thisDbBase();
    std::unique_ptr<SXFCurveSet> set(loop.theSubGrp().ckWriteSXF(&grp, origin, &ent));
    if (!set) return 0;
    base->m_mapSXFCurve[sxfCurveKey(base->m_nSXFCurveNo++)] = std::move(set);
    return 1;
}

// Whether a definition pass passes the entity over.
bool passSkips(CZlEnt* e) {
    return !e || e->IsMarkuped() || (e->m_wFlag & _CZlEntAttr::CLINE) || (sxftab::sm_bSaveSelOnly && !e->ckIsSelected());
}

// The loops of a fill or paint, or the raster figure of an image; 1 for other entities.
int defineOf(CZlEntGrp& grp, CZlEnt* e, tagDVT2D* origin) {
    switch (e->ckType()) {
    case 26:
        return static_cast<CZlPaint*>(e)->ckWriteSXFLoop(&grp, origin);
    case 49:
        return static_cast<CZlFill*>(e)->ckWriteSXFLoop(&grp, origin);
    case 55:
        return static_cast<CZlImgEnt*>(e)->ckWriteSXF_RasterGrp(&grp, origin);
    default:
        return 1;
    }
}

// Clears the save-selection switch while members are written.
struct AllMembers {
    bool saved = sxftab::sm_bSaveSelOnly;
    AllMembers() { sxftab::sm_bSaveSelOnly = false; }
    ~AllMembers() { sxftab::sm_bSaveSelOnly = saved; }
};

tagDVT2D originOf(CZlEntGrp& grp) {
    CKDReg2D extent(0.0, 0.0, 0.0, 0.0);
    grp.ckGetReg2D(&extent);
    return extent.vmin;
}

// The member group of a reference (reloaded; null when it holds nothing) or block.
CZlEntGrp* membersOf(CZlEnt* e, tagDVT2D& ins) {
    const int t = e->ckType();
    if (t == 28 || t == 29) {
        auto* ref = static_cast<CZlRefEnt*>(e);
        ref->coUpdateRef(1);
        ins = ref->m_vtIns;
        CZlEntGrp* g = ref->thisGrp();
        return g && g->ckGetEntCn() > 0 ? g : nullptr;
    }
    if (t == 99) {
        auto* blk = static_cast<CZlBlock*>(e);
        ins = blk->m_vtIns;
        return blk->thisGrp();
    }
    return nullptr;
}

int countTypes(CZlEntGrp& g, std::initializer_list<int> types) {
    int n = 0;
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (CZlEnt* e = g.ckGetEntAt(i))
            for (int t : types) n += e->ckType() == t;
    return n;
}

// The loops and rasters of the members of a reference or block (construction lines and
// symbol members passed over).
int defineMembers(CZlEntGrp& members, tagDVT2D* origin) {
    AllMembers all;
    for (int i = 0; i < members.ckGetEntCn(); ++i) {
        CZlEnt* e = members.ckGetEntAt(i);
        if (passSkips(e) || e->m_bySymb) continue;
        if (!defineOf(members, e, origin)) return 0;
    }
    return 1;
}

} // namespace

// ---- composite curves of one fill ----

SXFCurveSet* CZlSubGrp::ckWriteSXF(CZlEntGrp* grp, const tagDVT2D* origin, CZlEnt* ent) const {
    auto set = std::make_unique<SXFCurveSet>();
    // The chains are analysed on a copy: writing leaves the drawing as it was.
    std::unique_ptr<CZlSubGrp> work(ckDup());
    if (!work) throw std::bad_alloc();
    std::vector<int32_t> counts;
    const int chains = work->ckCheckChain(&counts);
    if (chains <= 0) return set.release();
    const sxffeat::Codes codes = areaCodes(*grp, *ent);
    sxf::CurveRec head{};
    head.color = codes.colour;
    head.type = codes.ltype;
    head.line_width = codes.width;
    head.flag = 0;
    std::vector<LoopOut> loops;
    ChainWriter writer(codes, *origin);
    int first = 0;
    for (int k = 0; k < chains && k < int(counts.size()); ++k) {
        LoopOut loop;
        loop.code = SXF_WriteAssemblyName(kSxfAsmCurve, &head);
        if (loop.code < 0) {
            sxffeat::writeFailure();
            return nullptr;
        }
        std::vector<CZlSubEnt*> pieces;
        for (int i = first; i < first + counts[size_t(k)] && i < work->ckGetCn(); ++i) pieces.push_back(work->ckGetObj(i));
        first += counts[size_t(k)];
        if (!writer.write(pieces.data(), int(pieces.size()), loop.ext)) {
            sxffeat::writeFailure();
            return nullptr;
        }
        loops.push_back(loop);
    }
    // Containing loops first. Loops of one extent contain each other: they keep their order,
    // so that the reordering ends.
    for (size_t i = 0; i < loops.size(); ++i) {
        for (size_t j = i + 1; j < loops.size(); ++j) {
            if (extentWithin(loops[i].ext, loops[j].ext) && !extentWithin(loops[j].ext, loops[i].ext)) {
                std::swap(loops[i], loops[j]);
                j = i;
            }
        }
    }
    std::vector<bool> taken(loops.size(), false);
    for (size_t i = 0; i < loops.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        set->codes.push_back(uint32_t(loops[i].code));
        for (size_t j = i + 1; j < loops.size(); ++j) {
            if (taken[j] || !extentWithin(loops[j].ext, loops[i].ext)) continue;
            taken[j] = true;
            set->codes.push_back(uint32_t(loops[j].code) | kInnerBit);
        }
    }
    return set.release();
}

// ---- paints and hatch fills ----

int CZlPaint::ckWriteSXFLoop(CZlEntGrp* grp, tagDVT2D* origin) { return storeSet(*grp, *this, *this, origin); }
int CZlFill::ckWriteSXFLoop(CZlEntGrp* grp, tagDVT2D* origin) { return storeSet(*grp, *this, *this, origin); }

int CZlPaint::ckWriteSXF(CZlEntGrp* grp, tagDVT2D*) {
    const sxffeat::Codes c = sxffeat::codesOf(*grp, *this);
    const SXFCurveSet* set = takeSet(grp->thisDbBase());
    if (!set || set->codes.empty()) return 0;
    for (const auto& [outer, inner] : splitSet(*set)) {
        sxf::FillColourRec r{};
        r.layer = c.layer;
        r.color = c.colour;
        r.out_id = outer;
        r.number = int(inner.size());
        r.in_id = inner;
        if (!putArea("FILL_AREA_STYLE_COLOUR", &r)) return sxffeat::writeFailure();
    }
    return 1;
}

int CZlFill::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const int kind = ckGetFillType();
    if (kind == 1 || kind == 2 || kind == 3 || kind == 14) return _ckWriteSXFHatchUser(grp, origin);
    if (kind >= 4 && kind <= 13) {
        std::unique_ptr<CZlFill, CKObjZilDel> copy(static_cast<CZlFill*>(ckDup(grp)));
        if (!copy) throw std::bad_alloc();
        const double v[2] = {kPiSxfWriteArea / 4.0, 2.0};
        copy->ckSetPattern(1, v, 2);
        return copy->_ckWriteSXFHatchUser(grp, origin);
    }
    // Its loops were defined all the same: the running number keeps in step.
    ++grp->thisDbBase()->m_nSXFCurveNo;
    return 0;
}

int CZlFill::_ckWriteSXFHatchUser(CZlEntGrp* grp, tagDVT2D* origin) {
    CZlBase* base = grp->thisDbBase();
    double s = 1.0;
    base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    const sxffeat::Codes c = areaCodes(*grp, *this);
    const double* p = ckGetPatValues();
    const int pn = ckGetPatValueCn();
    auto at = [&](int i) { return p && i < pn ? p[i] : 0.0; };
    const double bx = m_vtPass.x - origin->x, by = m_vtPass.y - origin->y;
    sxf::FillHatchRec r{};
    r.layer = c.layer;
    auto family = [&](int k, double angle, double spacing, double x, double y) {
        r.hatch_color[k] = c.colour;
        r.hatch_type[k] = c.ltype;
        r.hatch_line_width[k] = c.width;
        r.hatch_start_x[k] = x;
        r.hatch_start_y[k] = y;
        r.hatch_spacing[k] = spacing;
        r.hatch_angle[k] = sxffeat::degrees(angle);
    };
    // The start of the k-th parallel family at the gap: on the vertical through the base point,
    // or across the lines when they are vertical.
    auto parallel = [&](int k) {
        const double a = at(0), g = at(2) * k;
        if (std::fabs(std::cos(a)) > 1e-9) return tagDVT2D{bx, by + g / std::cos(a)};
        return tagDVT2D{bx - g * std::sin(a), by + g * std::cos(a)};
    };
    switch (ckGetFillType()) {
    case 1:
        r.hatch_number = 1;
        family(0, at(0), at(1) * s, bx, by);
        break;
    case 2:
        r.hatch_number = 2;
        family(0, at(0), at(2) * s, bx, by);
        family(1, at(1), at(3) * s, bx, by);
        break;
    default: {
        r.hatch_number = ckGetFillType() == 3 ? 2 : 3;
        for (int k = 0; k < r.hatch_number; ++k) {
            const tagDVT2D st = parallel(k);
            family(k, at(0), at(1) * s, st.x, st.y);
        }
        break;
    }
    }
    const SXFCurveSet* set = takeSet(base);
    if (!set) return 1;
    for (const auto& [outer, inner] : splitSet(*set)) {
        r.out_id = outer;
        r.number = int(inner.size());
        r.in_id = inner;
        if (!putArea("FILL_AREA_STYLE_HATCHING", &r)) return sxffeat::writeFailure();
    }
    return 1;
}

// ---- definition passes ----

int CZlEntGrp::_ckWriteSXFPaint_Image() {
    tagDVT2D o = originOf(*this);
    return _ckWriteSXFPaint_Image(&o);
}
int CZlEntGrp::_ckWriteSXFPaint_ImageSym() {
    tagDVT2D o = originOf(*this);
    return _ckWriteSXFPaint_ImageSym(&o);
}
int CZlEntGrp::_ckWriteSXFPaint_ImageRef() {
    tagDVT2D o = originOf(*this);
    return _ckWriteSXFPaint_ImageRef(&o);
}

int CZlEntGrp::_ckWriteSXFPaint_Image(tagDVT2D* origin) {
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (passSkips(e) || e->m_bySymb) continue;
        if (!defineOf(*this, e, origin)) return 0;
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFPaint_ImageSym(tagDVT2D* origin) {
    // The loops of a tolerance entity's decomposition.
    const auto defineGt = [&](CZlEnt* e) {
        auto* gt = dynamic_cast<CZlGtEnt*>(e);
        if (!gt) return 1;
        std::vector<CZlEnt*> parts;
        gt->ckDup2Block(parts, this);
        std::vector<std::unique_ptr<CZlEnt, CKObjZilDel>> owned;
        for (CZlEnt* m : parts) owned.emplace_back(m);
        for (CZlEnt* m : parts)
            if (m && !(m->m_wFlag & _CZlEntAttr::CLINE) && !defineOf(*this, m, origin)) return 0;
        return 1;
    };
    // The figures' own walk (_ckWriteSXFSymbol): tolerance entities and symbols in group order,
    // a symbol's members in theirs, a tolerance member through its decomposition.
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (passSkips(e)) continue;
        const int t = e->ckType();
        if (CZlGtEnt::s_ckIsGtType(t)) {
            if (!e->m_bySymb && !defineGt(e)) return 0;
        } else if (t == 27) {
            AllMembers all;
            for (CZlEnt* m : sxffig::symbolMembers(*this, i)) {
                const int mt = m->ckType();
                if (CZlGtEnt::s_ckIsGtType(mt)) {
                    if (!defineGt(m)) return 0;
                } else if (mt != 27 && mt != 28 && mt != 29 && mt != 99 && !defineOf(*this, m, origin)) {
                    return 0;
                }
            }
        }
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFPaint_ImageRef(tagDVT2D* origin) {
    CZlBase* base = thisDbBase();
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (passSkips(e)) continue;
        tagDVT2D ins{0.0, 0.0};
        CZlEntGrp* members = membersOf(e, ins);
        if (!members) continue;
        tagDVT2D o = base->m_nSXFRefDepth == 0 ? ins : *origin;
        AllMembers all;
        if (countTypes(*members, {27, 99, 60, 61, 62}) > 0 && !members->_ckWriteSXFPaint_ImageSym(&o)) return 0;
        if (countTypes(*members, {28, 29, 99, 60, 61, 62}) > 0) {
            ++base->m_nSXFRefDepth;
            const int ok = members->_ckWriteSXFPaint_ImageRef(&o);
            --base->m_nSXFRefDepth;
            if (!ok) return 0;
        }
    }
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (passSkips(e)) continue;
        const int t = e->ckType();
        if (t != 28 && t != 29 && t != 99) continue;
        tagDVT2D o = base->m_nSXFRefDepth == 0 ? (t == 99 ? static_cast<CZlBlock*>(e)->m_vtIns
                                                          : static_cast<CZlRefEnt*>(e)->m_vtIns)
                                                : *origin;
        const int ok = t == 99 ? static_cast<CZlBlock*>(e)->ckWriteSXF_Img_FillEntity(this, &o)
                               : static_cast<CZlRefEnt*>(e)->ckWriteSXF_Img_FillEntity(this, &o);
        if (!ok) return 0;
    }
    return 1;
}

int CZlBlock::ckWriteSXF_Img_FillEntity(CZlEntGrp*, tagDVT2D* origin) {
    CZlEntGrp* g = thisGrp();
    return g ? defineMembers(*g, origin) : 1;
}

int CZlRefEnt::ckWriteSXF_Img_FillEntity(CZlEntGrp* grp, tagDVT2D* origin) {
    coUpdateRef(1);
    CZlEntGrp* g = thisGrp();
    if (!g || g->ckGetEntCn() == 0) {
        // A reference whose file cannot be loaded cannot be written as it is drawn.
        QString path;
        coGetPathRef(grp->thisDbBase(), path);
        CZlBase::ckSXFErrMsg(0, path, -1, QString::fromUtf8("参照ファイルを読み込めません。"));
        return 0;
    }
    return defineMembers(*g, origin);
}
