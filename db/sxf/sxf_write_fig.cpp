// SXF composite figures of tolerance entities, symbols, blocks and file references, the two
// figure passes of the writer and the placements of the sheet.

#include "db/sxf/sxf_write_fig.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/file/records/older_write.h"
#include "db/special/block.h"
#include "db/special/gt_ent.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"

#include <QStringList>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Indexes of the references and blocks whose figure is being written, from the sheet down.
std::vector<int> g_figPath;
// The index of the entity whose placement is being written (-1: look it up).
int g_figHere = -1;
// Names of the tolerance and symbol figures by position.
std::map<QString, QString> g_figNames;

QString figKey(int index) {
    QString key;
    for (int i : g_figPath)
        key += QString::number(i) + u'/';
    return key + QString::number(index);
}

// The index of e in grp (-1 when it is not there).
int figIndexOf(CZlEntGrp* grp, const CZlEnt* e) {
    for (int i = 0; grp && i < grp->ckGetEntCn(); ++i)
        if (grp->ckGetEntAt(i) == e) return i;
    return -1;
}

struct FigPathStep {
    explicit FigPathStep(int index) { g_figPath.push_back(index); }
    ~FigPathStep() { g_figPath.pop_back(); }
    FigPathStep(const FigPathStep&) = delete;
    FigPathStep& operator=(const FigPathStep&) = delete;
};

// The save-selection switch is off while members are handled.
struct FigAllMembers {
    bool saved = sxftab::sm_bSaveSelOnly;
    FigAllMembers() { sxftab::sm_bSaveSelOnly = false; }
    ~FigAllMembers() { sxftab::sm_bSaveSelOnly = saved; }
    FigAllMembers(const FigAllMembers&) = delete;
    FigAllMembers& operator=(const FigAllMembers&) = delete;
};

bool isClineEnt(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::CLINE) != 0; }

// Whether a figure pass of the sheet visits the entity at all.
bool figVisits(CZlEnt* e) {
    if (!e || e->IsMarkuped() || isClineEnt(e)) return false;
    return !sxftab::sm_bSaveSelOnly || e->ckIsSelected();
}

bool isLinkType(int type) { return type == 28 || type == 29 || type == 99; }

// The entities of a tolerance entity's decomposition (owned).
struct GtParts {
    std::vector<CZlEnt*> ents;
    GtParts(CZlEnt* e, CZlEntGrp* grp) {
        if (auto* gt = dynamic_cast<CZlGtEnt*>(e)) gt->ckDup2Block(ents, grp);
    }
    ~GtParts() {
        for (CZlEnt* p : ents)
            if (p) p->ckDel();
    }
    GtParts(const GtParts&) = delete;
    GtParts& operator=(const GtParts&) = delete;
};

// The part of the automatic block name before its first "_".
QString gtFigBase(int type) {
    const QString name = s_ohGetAutoGtEntBlockName(type);
    const qsizetype cut = name.indexOf(u'_');
    return cut < 0 ? name : name.left(cut);
}

// Writes the header of a composite figure of the type; 0 after the output box.
int writeFigHeader(const QString& name, int type) {
    sxf::FigureRec rec{};
    const QByteArray coded = sxffeat::codedCut(name, sxf::kTextBytes - 1);
    std::memcpy(rec.name, coded.constData(), size_t(coded.size()));
    rec.flag = type;
    if (SXF_WriteAssemblyName(kSxfAsmFigure, &rec) < 0) return sxffeat::writeFailure();
    return 1;
}

// Writes a placement of the figure name at pt on the entity's layer; 0 after the output box.
int writeLocate(CZlEntGrp* grp, CZlEnt* e, const QString& name, const tagDVT2D& pt) {
    sxf::SfigLocateRec rec{};
    rec.layer = grp->thisDbBase()->m_aSXFLayerCv.ckGetInt(int(e->m_wLayer) - 1);
    const QByteArray coded = sxffeat::codedCut(name, sxf::kTextBytes - 1);
    std::memcpy(rec.name, coded.constData(), size_t(coded.size()));
    rec.x = pt.x;
    rec.y = pt.y;
    rec.rotation_angle = 0.0;
    rec.ratio_x = 1.0;
    rec.ratio_y = 1.0;
    if (SXF_WriteNextFeature(QStringLiteral("SFIG_LOCATE"), &rec) < 0) return sxffeat::writeFailure();
    return 1;
}

// A placement whose entity has no figure: not written, told once per placement; 0.
int figMissing(const QString& what) {
    CZlBase::ckSXFErrMsg(0, what, -1, QString::fromUtf8("複合図形が定義されていないため配置を出力しません。"));
    return 0;
}

// The member group of a reference (reloaded) or block; null when a reference holds nothing,
// after the output box naming its file.
CZlEntGrp* linkMembers(CZlEnt* e) {
    if (auto* blk = CZlBlock::s_ckAsBlock(e)) return blk->thisGrp();
    auto* ref = CZlRefEnt::s_ckCast(e);
    if (!ref) return nullptr;
    ref->coUpdateRef(1);
    if (ref->thisGrp() && ref->thisGrp()->ckGetEntCn() > 0) return ref->thisGrp();
    const QString path = ref->theZlPathRef().isEmpty() ? ref->coGetStoredPath() : ref->theZlPathRef();
    CZlBase::ckSXFErrMsg(0, path, -1, QString::fromUtf8("参照ファイルを読み込めません。"));
    return nullptr;
}

tagDVT2D linkBase(CZlEnt* e) {
    if (auto* blk = CZlBlock::s_ckAsBlock(e)) return blk->m_vtIns;
    if (auto* ref = CZlRefEnt::s_ckCast(e)) return ref->m_vtIns;
    return {0.0, 0.0};
}

QString linkName(CZlEnt* e) {
    if (auto* blk = CZlBlock::s_ckAsBlock(e)) return sxffig::fileNamePart(blk->m_strName);
    if (auto* ref = CZlRefEnt::s_ckCast(e)) return sxffig::fileNamePart(ref->theZlPathRef());
    return QString();
}

// Whether the group holds tolerance entities, or symbols with members.
bool holdsFigures(CZlEntGrp& grp) {
    for (int i = 0; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e) continue;
        if (CZlGtEnt::s_ckIsGtType(e->ckType())) return true;
        if (e->ckType() == 27 && grp.coGetSymbMemberOneCn(i, nullptr) > 0) return true;
    }
    return false;
}

bool holdsLinks(CZlEntGrp& grp) {
    for (int i = 0; i < grp.ckGetEntCn(); ++i)
        if (CZlEnt* e = grp.ckGetEntAt(i); e && isLinkType(e->ckType())) return true;
    return false;
}

// Writes one member of a figure: parametric and OLE entities write nothing.
int writeFigMember(CZlEntGrp* grp, CZlEnt* m, int index, tagDVT2D* origin) {
    const int type = m->ckType();
    if (type == 44 || type == 45 || type == 70 || type == 48) return 1;
    g_figHere = index;
    const int r = m->ckWriteSXF(grp, origin);
    g_figHere = -1;
    return r;
}

bool isFillOrRaster(int type) { return type == 25 || type == 26 || type == 49 || type == 55; }

bool gtHasFills(CZlEnt* e, CZlEntGrp* grp) {
    GtParts parts(e, grp);
    for (CZlEnt* p : parts.ents)
        if (p && !isClineEnt(p) && isFillOrRaster(p->ckType())) return true;
    return false;
}

bool deepHasFills(CZlEntGrp& grp, int depth) {
    if (depth > 64) return true;
    for (int i = 0; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e || isClineEnt(e)) continue;
        const int type = e->ckType();
        if (isFillOrRaster(type)) return true;
        if (CZlGtEnt::s_ckIsGtType(type) && gtHasFills(e, &grp)) return true;
        if (isLinkType(type)) {
            if (auto* ref = CZlRefEnt::s_ckCast(e)) ref->coUpdateRef(1);
            CZlEntGrp* members = nullptr;
            if (auto* blk = CZlBlock::s_ckAsBlock(e)) members = blk->thisGrp();
            else if (auto* ref = CZlRefEnt::s_ckCast(e)) members = ref->thisGrp();
            if (members && deepHasFills(*members, depth + 1)) return true;
        }
    }
    return false;
}

} // namespace

void sxffig::reset() {
    g_figPath.clear();
    g_figHere = -1;
    g_figNames.clear();
}

QString sxffig::fileNamePart(const QString& name) {
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString part = name.mid(slash + 1);
    const qsizetype dot = part.lastIndexOf(u'.');
    if (dot >= 0) part.truncate(dot);
    return part;
}

std::vector<CZlEnt*> sxffig::symbolMembers(CZlEntGrp& grp, int index) {
    std::vector<CZlEnt*> out;
    const int n = grp.coGetSymbMemberOneCn(index, nullptr);
    for (int k = 1; k <= n; ++k)
        if (CZlEnt* m = grp.ckGetEntAt(index + k); m && !isClineEnt(m)) out.push_back(m);
    return out;
}

bool sxffig::hasLoopsOrRasters(CZlEntGrp& grp, bool tolerance) {
    if (!tolerance) {
        for (int i = 0; i < grp.ckGetEntCn(); ++i) {
            CZlEnt* e = grp.ckGetEntAt(i);
            if (!e || !isLinkType(e->ckType())) continue;
            if (auto* ref = CZlRefEnt::s_ckCast(e)) ref->coUpdateRef(1);
            CZlEntGrp* members = nullptr;
            if (auto* blk = CZlBlock::s_ckAsBlock(e)) members = blk->thisGrp();
            else if (auto* ref = CZlRefEnt::s_ckCast(e)) members = ref->thisGrp();
            if (members && deepHasFills(*members, 1)) return true;
        }
        return false;
    }
    for (int i = 0; i < grp.ckGetEntCn(); ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e || isClineEnt(e)) continue;
        if (CZlGtEnt::s_ckIsGtType(e->ckType()) && gtHasFills(e, &grp)) return true;
        if (e->ckType() != 27) continue;
        for (CZlEnt* m : symbolMembers(grp, i)) {
            if (isFillOrRaster(m->ckType())) return true;
            if (CZlGtEnt::s_ckIsGtType(m->ckType()) && gtHasFills(m, &grp)) return true;
        }
    }
    return false;
}

// ---- figures ----

int CZlEntGrp::_ckWriteSXFSymbol(tagDVT2D* origin, int) {
    CZlBase* base = thisDbBase();
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!figVisits(e)) continue;
        const int type = e->ckType();
        if (CZlGtEnt::s_ckIsGtType(type)) {
            GtParts parts(e, this);
            if (parts.ents.empty() || e->m_bySymb) continue;
            const QString name = gtFigBase(type) + QString::asprintf("_S%d", base->m_nSXFSymbNo++);
            if (!writeFigHeader(name, 3)) return 0;
            g_figNames[figKey(i)] = name;
            for (CZlEnt* p : parts.ents)
                if (p && !isClineEnt(p) && !writeFigMember(this, p, -1, origin)) return 0;
        } else if (type == 27) {
            const std::vector<CZlEnt*> members = sxffig::symbolMembers(*this, i);
            if (members.empty()) continue;
            auto* symb = static_cast<CZlSymb*>(e);
            const QString name = symb->m_strName + QString::asprintf("_S%d", base->m_nSXFSymbNo++);
            if (!writeFigHeader(name, 3)) return 0;
            g_figNames[figKey(i)] = name;
            for (CZlEnt* m : members) {
                const int mt = m->ckType();
                if (CZlGtEnt::s_ckIsGtType(mt)) {
                    GtParts parts(m, this);
                    for (CZlEnt* p : parts.ents)
                        if (p && !isClineEnt(p) && !writeFigMember(this, p, -1, origin)) return 0;
                } else if (mt != 27 && !isLinkType(mt)) {
                    if (!writeFigMember(this, m, -1, origin)) return 0;
                }
            }
        }
    }
    return 1;
}

int CZlEntGrp::_ckWriteSXFRefEnt(tagDVT2D* origin) {
    CZlBase* base = thisDbBase();
    const int depth = base->m_nSXFRefDepth;
    // Calls work(index, entity, member group, origin of the members) for each reference and
    // block; the origin is the entity's base point on the sheet, the top-level one deeper down.
    // 0 after the box of a reference that holds nothing, or when work gives 0.
    const auto eachLink = [&](const auto& work) {
        for (int i = 0; i < ckGetEntCn(); ++i) {
            CZlEnt* e = ckGetEntAt(i);
            if (!figVisits(e) || !isLinkType(e->ckType())) continue;
            tagDVT2D child = depth == 0 ? linkBase(e) : *origin;
            CZlEntGrp* members = linkMembers(e);
            if (!members || !work(i, e, members, child)) return 0;
        }
        return 1;
    };
    // Nested figures first. Tolerance and symbol figures are found by position, so the
    // per-depth restart of their numbers is not needed.
    const int nested = eachLink([&](int i, CZlEnt* e, CZlEntGrp* members, tagDVT2D& child) {
        FigAllMembers all;
        FigPathStep step(i);
        if (holdsFigures(*members) && !members->_ckWriteSXFSymbol(&child, 1)) return 0;
        if (!holdsLinks(*members)) return 1;
        if (depth == 0) base->m_pSXFRefTop = e;
        ++base->m_nSXFRefDepth;
        const int r = members->_ckWriteSXFRefEnt(&child);
        --base->m_nSXFRefDepth;
        return r;
    });
    if (!nested) return 0;
    // The figures of this group's references and blocks.
    return eachLink([&](int i, CZlEnt* e, CZlEntGrp* members, tagDVT2D& child) {
        const int n = base->m_nSXFRefNo++;
        if (depth == 0) base->m_pSXFRefTop = e;
        base->m_mapSXFRefNo[figKey(i)] = n;
        if (!writeFigHeader(linkName(e) + QString::asprintf("_R%d", n), depth == 0 ? 1 : 3)) return 0;
        FigAllMembers all;
        FigPathStep step(i);
        return e->ckType() == 99 ? static_cast<CZlBlock*>(e)->ckWriteSXF_BlockEntity(members, &child)
                                 : CZlRefEnt::s_ckCast(e)->ckWriteSXF_RefEntity(members, &child);
    });
}

namespace {

// The members of a reference or block figure; nested references and blocks are placed. The
// members of a symbol are in the symbol's figure (references and blocks among them are
// placed here).
int writeLinkMembers(CZlEntGrp* members, tagDVT2D* origin) {
    CZlBase* base = members->thisDbBase();
    int symbolRunEnd = -1;
    for (int j = 0; j < members->ckGetEntCn(); ++j) {
        CZlEnt* m = members->ckGetEntAt(j);
        if (!m || isClineEnt(m)) continue;
        const int type = m->ckType();
        if (type == 27) symbolRunEnd = j + members->coGetSymbMemberOneCn(j, nullptr);
        else if (m->m_bySymb && j <= symbolRunEnd && !isLinkType(type)) continue;
        if (isLinkType(type)) {
            ++base->m_nSXFRefDepth;
            // A placement without its figure is left out after its box.
            if (type == 99) static_cast<CZlBlock*>(m)->ckWriteSXF(members, origin, j);
            else CZlRefEnt::s_ckCast(m)->ckWriteSXF(members, origin, j);
            --base->m_nSXFRefDepth;
            continue;
        }
        if (!writeFigMember(members, m, j, origin)) {
            // A tolerance entity or symbol without figure has shown its box: left out.
            if (CZlGtEnt::s_ckIsGtType(type) || type == 27) continue;
            return 0;
        }
    }
    return 1;
}

// The placement of a reference or block under its position.
int placeLink(CZlEntGrp* grp, CZlEnt* e, tagDVT2D* origin, int index) {
    CZlBase* base = grp->thisDbBase();
    const QString name = linkName(e);
    const auto it = base->m_mapSXFRefNo.find(figKey(index));
    if (it == base->m_mapSXFRefNo.end()) return figMissing(name);
    tagDVT2D pt{0.0, 0.0};
    if (base->m_nSXFRefDepth == 0) {
        const tagDVT2D b = linkBase(e);
        pt = {b.x - origin->x, b.y - origin->y};
    }
    return writeLocate(grp, e, name + QString::asprintf("_R%d", it->second), pt);
}

// The placement of a tolerance or symbol figure under its position.
int placeNamed(CZlEntGrp* grp, CZlEnt* e, const tagDVT2D& at, tagDVT2D* origin, const QString& what) {
    const int index = g_figHere >= 0 ? g_figHere : figIndexOf(grp, e);
    const auto it = g_figNames.find(figKey(index));
    ++grp->thisDbBase()->m_nSXFSymbNo;
    if (it == g_figNames.end()) return figMissing(what);
    return writeLocate(grp, e, it->second, {at.x - origin->x, at.y - origin->y});
}

} // namespace

int CZlBlock::ckWriteSXF_BlockEntity(CZlEntGrp* grp, tagDVT2D* origin) { return writeLinkMembers(grp, origin); }

int CZlRefEnt::ckWriteSXF_RefEntity(CZlEntGrp* grp, tagDVT2D* origin) {
    coUpdateRef(1);
    if (!thisGrp() || thisGrp()->ckGetEntCn() == 0) return 0;
    return writeLinkMembers(grp, origin);
}

// ---- placements ----

int CZlBlock::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin, int index) { return placeLink(grp, this, origin, index); }

int CZlRefEnt::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin, int index) { return placeLink(grp, this, origin, index); }

int CZlGtEnt::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    if (m_bySymb) return 1;
    int n = 0;
    const tagDVT2D* pts = ckGetPaFeatureVts(&n, nullptr, nullptr);
    const tagDVT2D at = (pts && n > 0) ? pts[0] : tagDVT2D{0.0, 0.0};
    return placeNamed(grp, this, at, origin, gtFigBase(ckType()));
}

// A symbol without members has no figure and writes nothing (0, no box).
int CZlSymb::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const int index = g_figHere >= 0 ? g_figHere : figIndexOf(grp, this);
    if (!grp || grp->coGetSymbMemberOneCn(index, nullptr) == 0) return 0;
    return placeNamed(grp, this, m_vtIns, origin, m_strName);
}

// ---- sheet steps ----

int CZlEntGrp::_ckWriteSXFSym_Entity(tagDVT2D* origin) {
    bool any = false;
    for (int i = 0; i < ckGetEntCn() && !any; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!figVisits(e)) continue;
        const int type = e->ckType();
        any = CZlGtEnt::s_ckIsGtType(type) || type == 27 || type == 99;
    }
    if (!any) return 0;
    _ohPreGtEntWriteAsOld();
    int placed = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!figVisits(e)) continue;
        const int type = e->ckType();
        const bool gt = CZlGtEnt::s_ckIsGtType(type) && !e->m_bySymb;
        const bool symb = type == 27 && coGetSymbMemberOneCn(i, nullptr) > 0;
        if (!gt && !symb) continue;
        g_figHere = i;
        if (e->ckWriteSXF(this, origin) == 1) ++placed;
        g_figHere = -1;
    }
    return placed;
}

int CZlEntGrp::_ckWriteSXFRef_Entity(tagDVT2D* origin) {
    CZlBase* base = thisDbBase();
    int placed = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!figVisits(e)) continue;
        const int type = e->ckType();
        if (type == 99) {
            base->m_pSXFRefTop = e;
            if (static_cast<CZlBlock*>(e)->ckWriteSXF(this, origin, i) == 1) ++placed;
        } else if ((type == 28 || type == 29) && !e->m_bySymb) {
            base->m_pSXFRefTop = e;
            auto* ref = CZlRefEnt::s_ckCast(e);
            QString path;
            if (ref->coGetPathRef(base, path) > 0 && ref->ckWriteSXF(this, origin, i) == 1) ++placed;
        }
    }
    return placed;
}
