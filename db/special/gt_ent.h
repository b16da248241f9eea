#pragma once
// Base of the tolerancing entities: the attribute parts, the pens, and the decomposition for
// older file revisions (declared; see docs/PENDING.md).

#include "db/core/entity.h"
#include "db/core/pending_records.h"
#include "db/special/gt_attr.h"

#include <vector>

class CZlDef;

// Base of the tolerancing entities. Its own records are its kinds' (until a kind writes them,
// the pending bodies: read 0, write raises).
class CZlGtEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlGtEnt() override;

    // Fixed traits of the tolerancing kinds.
    int cvIsAnnScalable() override { return 1; }
    int coIsOrderAble() override { return 0; }
    int ckIsMirrorAble() override { return 1; }

    // The pens of the entity into out (when given); their count. The base: first and second pen.
    virtual int coGetPens(BYTE* out);

    // Attribute parts (db/special/gt_attr.h). A getter fills the part and, given a map, the
    // part's map; 1 when the entity has the part. A changer copies the checked applicable
    // fields (every field without a map) and invalidates the entity; 1 when it changed it.
    // The base has no part: getters mark a given map not applicable and return 0, changers
    // change nothing and return 0.
    virtual int ckGetGtL(_CMaGtL* part, _CMmGtL* map);
    virtual int ckGetGtK(_CMaGtK* part, _CMmGtK* map);
    virtual int ckGetGtH(_CMaGtH* part, _CMmGtH* map);
    virtual int ckGetGtC(_CMaGtC* part, _CMmGtC* map);
    virtual int ckChxGtL(const _CMaGtL& part, const _CMmGtL* map);
    virtual int ckChxGtK(const _CMaGtK& part, const _CMmGtK* map);
    virtual int ckChxGtH(const _CMaGtH& part, const _CMmGtH* map);
    virtual int ckChxGtC(const _CMaGtC& part, const _CMmGtC* map);

    // The entity as plain entities for older file revisions (the members of its block),
    // appended to out (owned by the caller); the count appended. Tolerance leaders: leader
    // lines, terminator, extension line; frames: those, the link line and the frame outline;
    // datums: leader lines, terminator (a paint when filled), offset line, box and label.
    // Nothing for fewer than two leader points.
    virtual int ckDup2Block(std::vector<CZlEnt*>& out, CZlEntGrp* grp);
    // Most entity records that decomposition adds for this entity.
    virtual int _coGetDiv2EntArCnExMax(CZlEntGrp* grp);

    // The four parts (maps only when map is given).
    void ckGetGtBttr(_CMaGtBttr* attr, _CMmGtBttr* map);
    // Entity attributes, the four parts and both fonts; with a map the entity attribute and
    // font maps of the type (a font the entity lacks: its map not applicable). 1.
    int ckGetGtAttr(_CMaGtAttr* attr, _CMmGtAttr* map);

    // SXF output (db/sxf/sxf_write_fig.cpp): the placement of the entity's figure at its first
    // point; a symbol member writes nothing (1).
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
    // The entity's type code is one of the tolerancing kinds (60, 61, 62).
    static bool s_ckIsGtType(int type) { return type >= 60 && type <= 62; }
    // 1 when no two consecutive of the n points lie closer than 1e-6.
    static int s_ckChkGtLine(int n, const tagDVT2D* pts);

    // The entity attributes of a new tolerancing entity from the drawing defaults: the
    // construction bit when the line mode is 2, both colours and pens of the pointer defaults,
    // the centre-line colour code.
    static void s_ckLoadGtEntAttr(_CZlEntAttr& attr, CZlDef* def);

protected:
    CZlGtEnt();

    // The drawing a surface draws, or a group belongs to (the pick drawing without one).
    static CZlBase* s_dcBase(CKDC* dc);
    static CZlBase* s_baseOf(CZlEntGrp* grp);
    // The drawing's plot scale; 1 without a drawing.
    static double s_plotScale(CZlBase* base);

    // The fixed parts, then the comment's and the extension line's when they are present, into
    // out (when given); their count. Colours and pens are listed alike.
    template <class T, size_t N>
    static int s_partList(T* out, const T (&fixed)[N], bool cmt, const T& cmtPart, bool hline, const T& hPart) {
        int n = 0;
        auto put = [&](const T& v) {
            if (out) out[n] = v;
            ++n;
        };
        for (const T& v : fixed)
            put(v);
        if (cmt) put(cmtPart);
        if (hline) put(hPart);
        return n;
    }
};
