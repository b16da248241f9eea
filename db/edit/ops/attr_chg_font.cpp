// Font changes of text-bearing entities: query, collector, action and undoable edit.

#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_font.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"

namespace {

using zledit::kindMap;

// The record and map font and map give the entity's record rec: an outline face (the new
// one when the face is changed, else its own) takes the new height as width unless the
// drawing lets such faces keep their own widths.
void effectiveChange(CZlBase* base, const _CZlFont& rec, _CZlFont& font, _CZlFontMap& map) {
    // Without a base, or with the environment value set, font and map stay as passed in, so a
    // width checked by the caller applies as entered.
    if (!base || base->ckGetCZlEnv()->kGetEnvWinFontWd() != 0) return;
    _CZlFont face;
    // Only the face index of this temporary record matters; it is there to ask whether the face
    // that will be in force is a stroke font.
    face.m_iFont = map.ckIsOn(_CZlFontMap::FONT) ? font.m_iFont : rec.m_iFont;
    if (face.ckIsStrokeFont(base)) return;
    // With a new height of 5 checked the width becomes 5; with the height unchecked and 3.5 in the
    // record it becomes 3.5. This overwrites font, so callers must pass a copy.
    font.m_dWidth = map.ckIsOn(_CZlFontMap::HEIGHT) ? font.m_dHeight : rec.m_dHeight;
    map.m_by[_CZlFontMap::WIDTH] |= ZLMAP_CHECKED;
}

} // namespace

int CZlEntGrp::ckGetSelEntCZlFont(_CZlFont* font, _CZlFontMap* map, int slot) {
    const int n = ckGetSelCn();
    if (n < 1 || !font || !map) return 0;
    CZlEnt* first = ckGetEntAt(ckGetSelAt(0));
    if (!first) return 0;
    map->ckInitEnt(first->ckType(), 1);
    // The reported font is that of the first selected entity having one in this slot, which need
    // not be the first selected. If none has one, font keeps the caller's content.
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(i));
        if (const _CZlFont* f = e ? e->ckVGet_CZlFont(slot) : nullptr) {
            *font = *f;
            break;
        }
    }
    for (int i = 1; i < n; ++i) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(i));
        if (!e) continue;
        _CZlFontMap m;
        m.ckInitEnt(e->ckType(), 1);
        // Without a font only the kind's applicability counts.
        const _CZlFont* f = e->ckVGet_CZlFont(slot);
        // An entity without a font is merged with the reference value itself, so it cannot show up
        // as a difference in value.
        const _CZlFont value = f ? *f : *font;
        map->ckMergeMap(font, &m, &value);
    }
    // This is the size of the selection, including entities without text.
    return n;
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlFont(const CKIntAr* list, CKIntAr& out, const _CZlFont& font,
                                        const _CZlFontMap& map, int slot) {
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        const _CZlFont* f = e->ckVGet_CZlFont(slot);
        const _CZlFontMap m = kindMap(e, map);
        return f && !f->ckIsSame_CZlFont(&font, &m);
    });
}

int CZlEntGrp::ckChxCZlFont(int n, const int* list, const _CZlFont& font, const _CZlFontMap& map, int update,
                            int slot) {
    if (n < 0 || (n > 0 && !list) || !zledit::validList(*this, n, list)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        _CZlFont* rec = e->ckVGet_CZlFont(slot);
        if (!rec) continue;
        // Fresh copies for each entity, because effectiveChange writes into both. A shared copy
        // would carry the width derived from one entity's height over to the next.
        _CZlFont src = font;
        _CZlFontMap m = kindMap(e, map);
        effectiveChange(m_pBase, *rec, src, m);
        rec->ckChx_CZlFont(&src, &m);
        // Without update the entities are only invalidated, and neither the group's extents nor
        // its arrays are refreshed here.
        if (update) {
            CKDReg2D r;
            r.kPreReg();
            e->ckCalReg2D(&r, this);
        } else {
            e->coInvalidate();
        }
    }
    if (update) {
        ckReGetReg2D(nullptr, 0);
        ckReBuildGrpCnAr(1);
    }
    return 1;
}

int CZlEntGrp::ckCmdChxCZlFont(const CKIntAr* list, const _CZlFont& font, const _CZlFontMap& map, int update,
                               int child, int slot) {
    CKIntAr changed;
    if (ckGetSelEntIA_ChxCZlFont(list, changed, font, map, slot) < 1) return 0;
    // The parameter block takes the address of the slot, so the value needs a local that lives
    // until ckOnCmdEnd.
    const int32_t s = slot;
    CKCmdFontParam data{&font, &map, &changed, &s};
    if (!ckOnCmdBegin(CKCmdFontX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxCZlFont(changed.ckGetCn(), changed.ckGetData(), font, map, update, slot);
    ckOnCmdEnd(ok, &data);
    return ok;
}
