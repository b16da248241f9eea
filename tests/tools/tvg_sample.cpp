/*
 * Builds sample drawings out of fixed texts and index arithmetic, so the same arguments always
 * give the same content. A full drawing gets its file attributes, layers, group comments,
 * properties and environment first, then its entities: one of each primitive kind, followed by the
 * filler, all handed to the root group. The entity builders return objects made with new and add
 * them to no group themselves. The text and dimension builders serve annotated drawings and are
 * not used by the full sample.
 */
#include "tests/tools/tvg_sample.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/head_io.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/text/atext.h"
#include "db/text/diml.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>

namespace tvgsample {

const char16_t* const kProject = u"東京第二工場";

namespace {

// The braces zero the record first, because copy writes no closing zero. Names are cut to 16 units
// and values to 64.
ZlPropItem item(std::u16string_view name, std::u16string_view value) {
    ZlPropItem it{};
    name.copy(it.m_szName, std::min<size_t>(name.size(), 16));
    value.copy(it.m_szValue, std::min<size_t>(value.size(), 64));
    return it;
}

// cap is the size of the whole field: callers pass the longest text length plus one.
void setText(char16_t* field, int cap, const QString& text) {
    zlhead::putUnits(field, cap, text);
}

} // namespace

QString layerName(int layer) {
    return QStringLiteral("第%1層・配管").arg(layer);
}

CZlEnt* fillerEntity(int i, double scale) {
    // A row holds 1000 entities, and the integer division gives the row: i = 2345 at scale 1 lands
    // at (345, 2).
    const double x = (i % 1000) * scale, y = (i / 1000) * scale;
    CZlEnt* e;
    switch (i % 4) {
    case 0: {
        auto* l = new CZlLine();
        l->vs() = {x, y};
        l->ve() = {x + 0.5 * scale, y + 0.7 * scale};
        e = l;
        break;
    }
    case 1: {
        auto* a = new CZlArc();
        a->vc() = {x, y};
        a->r = 0.4 * scale;
        // Both ends lie exactly r from the centre, at 0 and 90 degrees, so points and radius
        // agree.
        a->vs() = {x + 0.4 * scale, y};
        a->ve() = {x, y + 0.4 * scale};
        a->dir = 1;
        e = a;
        break;
    }
    case 2: {
        auto* c = new CZlCirc();
        c->vc = {x, y};
        c->r = 0.3 * scale;
        e = c;
        break;
    }
    default:
        // Only i % 4 == 3 gets here. The second argument runs through 1 to 3: i = 3 gives 1, 7
        // gives 2, 11 gives 3.
        e = new CZlPoint({x, y}, BYTE(1 + i % 3));
        break;
    }
    // Layers count from 1: i = 254 gives 255 and i = 255 starts again at 1.
    e->m_wLayer = WORD(1 + i % 255);
    e->m_byPen1 = BYTE(1 + i % 8);
    e->m_mcColor1.setIndex(1 + i % 8);
    return e;
}

CZlEnt* primitive(int k) {
    const double pi = std::numbers::pi;
    CZlEnt* e = nullptr;
    switch (k) {
    case 0: {
        auto* l = new CZlLine();
        l->vs() = {-40, -30};
        l->ve() = {60, 45};
        e = l;
        break;
    }
    case 1:
        e = new CZlPoint({12.5, -7.25}, 3);
        break;
    case 2: {
        auto* c = new CZlCirc();
        c->vc = {20, 10};
        c->r = 15;
        e = c;
        break;
    }
    case 3: {
        auto* a = new CZlArc();
        a->vc() = {-20, 5};
        a->r = 12;
        a->vs() = {-8, 5};
        a->ve() = {-20, 17};
        a->dir = 1;
        e = a;
        break;
    }
    case 4: {
        auto* o = new CZlOval();
        o->vc = {35, -20};
        o->a = 18;
        o->b = 7;
        o->angle = pi / 6;
        e = o;
        break;
    }
    case 5: {
        auto* ea = new CZlEarc();
        ea->vc() = {-35, -20};
        ea->a = 14;
        ea->b = 6;
        ea->angle = pi / 8;
        // The ends are the tips of the turned half axes: centre + a(cos, sin), about (-22.07,
        // -14.64), and centre + b(-sin, cos), about (-37.30, -14.46).
        ea->vs() = {-35 + 14 * std::cos(pi / 8), -20 + 14 * std::sin(pi / 8)};
        ea->ve() = {-35 - 6 * std::sin(pi / 8), -20 + 6 * std::cos(pi / 8)};
        ea->dir = 1;
        e = ea;
        break;
    }
    default: {
        auto* h = new CZlHole();
        h->vc = {0, 25};
        h->r = 4;
        h->m_dAngle = pi / 4;
        h->m_dExtLen = 2.5;
        e = h;
        break;
    }
    }
    e->m_wLayer = WORD(1 + k);
    e->m_byPen1 = BYTE(1 + k % 8);
    e->m_byLType = BYTE(k % 4);
    e->m_mcColor1.setIndex(1 + k);
    // One bit for each kind: k = 0 gives 1, k = 6 gives 64.
    e->m_wGroup = WORD(1u << k);
    e->m_pProp = std::make_unique<CZlProp>();
    e->m_pProp->ckExInc(item(u"部品名", u"六角ボルト"), 0);
    e->m_pProp->ckExInc(item(u"材質", u"ＳＳ４００"), 0);
    return e;
}

void fill(CZlBase& db, int extra) {
    CZlFileAtt& att = db.theZlFileAtt();
    setText(att.m_szProject, CZlFileAtt::kTextMax + 1, QString::fromUtf16(kProject));
    setText(att.m_szName, CZlFileAtt::kTextMax + 1, QStringLiteral("配管系統図　第３版"));
    setText(att.m_szComment, CZlFileAtt::kTextMax + 1, QStringLiteral("検図済み"));
    // Packs three numbers as decimal digits, here 1240401; the next line gives 1261213.
    att.m_iCreated = 124 * 10000 + 4 * 100 + 1;
    att.m_iUpdated = 126 * 10000 + 12 * 100 + 13;

    CZlPicInfo* pi = db.ckGetCZlPicInfo();
    for (int n = 1; n <= CZlPicInfo::kLayerCn; ++n)
        setText(pi->ckGetLayer(n)->m_szName, CZlLayer::kNameMax + 1, layerName(n));
    pi->ckGetLayer(9)->m_byStatus = CZlLayer::ST_HIDDEN;
    pi->ckGetLayer(10)->m_byStatus = CZlLayer::ST_BACK;
    pi->ckSetCurLayer(3);
    for (int g = 0; g < 3; ++g) {
        pi->m_byGroupUsed[g] = 1;
        setText(pi->m_szGroupComment[g], CZlPicInfo::kCommentMax + 1, QStringLiteral("系統%1").arg(g + 1));
    }

    CZlProp& prop = db.theZlProp();
    prop.ckExInc(item(u"顧客", u"北陸精機株式会社"), 0);
    prop.ckExInc(item(u"図番", u"TV-2026-0042"), 0);

    // The same point as the start of the line that primitive(0) makes.
    db.theZlRef().m_vtBase = {-40, -30};
    db.ckGetCZlEnv()->ckSetPScale(-1, 50.0, "1/50");

    CZlEntGrp* root = db.thisEntGrpRoot();
    // The primitives go in first, so filler entity i is number kPrimitiveKinds + i in the order of
    // adding, counted from 0.
    for (int k = 0; k < kPrimitiveKinds; ++k) root->ckInc(primitive(k), 1, 0, nullptr);
    for (int i = 0; i < extra; ++i) root->ckInc(fillerEntity(i, 1.0), 1, 0, nullptr);
}

CZlEnt* annotText(double x, double y, int i, double scale) {
    auto* t = new CZlAText();
    t->m_vtRef = {x, y};
    t->m_font.m_vtDir = {1.0, 0.0};
    t->m_font.m_dHeight = t->m_font.m_dWidth = 2.5 * scale;
    t->m_font.m_dSlant = 1.5707963267948966;
    t->m_font.m_byPlace = 1;
    // Odd entities get the Japanese text and even ones the ASCII text: 3 gives "部品 3", 4 gives
    // "Part 4".
    t->m_str = i % 2 ? QStringLiteral("部品 %1").arg(i) : QStringLiteral("Part %1").arg(i);
    t->m_wLayer = 1;
    return t;
}

CZlEnt* annotDiml(CZlEntGrp* grp, double x, double y, int i, double scale, int decimals) {
    auto* d = new CZlDiml();
    d->m_dimAttr.m_byKind = 0;
    d->m_dimAttr.m_byTierNo = 1;
    if (decimals > 0) d->m_dimAttr.m_byDecimals = BYTE(decimals);
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 1;
    d->m_strAttr.m_font.m_vtDir = {1.0, 0.0};
    d->m_strAttr.m_font.m_dHeight = d->m_strAttr.m_font.m_dWidth = 3.5 * scale;
    d->m_strAttr.m_font.m_dSlant = 1.5707963267948966;
    d->m_strAttr.m_font.m_byPlace = 1;
    d->m_wLayer = 1;
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1.0 * scale;
    r.overshoot = 2.0 * scale;
    r.termLengthStart = r.termLengthEnd = r.leaderTermLength = 3.0 * scale;
    // Lengths repeat every seven entities, from 10 to 25 in steps of 2.5, times scale: i = 3 at
    // scale 2 gives 35.
    const double len = (10.0 + (i % 7) * 2.5) * scale;
    r.pts[0] = {x, y};
    r.pts[1] = {x + len, y};
    r.pts[2] = r.pts[5] = r.pts[11] = {x, y + 5.0 * scale};
    r.pts[3] = {x + len, y + 5.0 * scale};
    // Comes last, when the attributes, sizes and points it works on are all set.
    d->ckChxEntPnt(grp, nullptr, 0, nullptr);
    return d;
}

} // namespace tvgsample
