#pragma once
// Writing entities for an older file revision: the record writer of the record modes, the
// tally of the records a section holds, and the automatic names of the symbols and blocks the
// down-conversions make.

#include <QString>

#include "db/geom/dvt2d.h"

#include <functional>
#include <vector>

namespace plat {
class CFile;
}
class CZlBase;
class _CZlEntAttr;
class CZlEnt;
class CZlEntGrp;
class CZlFont;

// Writes one record of ent for the record mode: below 2 the old-version tail (ckWriteOldV);
// 2 the oldest layout (u8 type code, u16 length, ckWrite body); above 2 the framed record of
// that revision (u8 type code, u32 length, ckWriteZil body). Lengths count the bytes after
// them and are patched after the body; the file is left at the record's end. symbMode 2
// writes the symbol-member form (flags reduced to bit 0, symbol-member mark 0); any other
// value the plain form (flags without the selection). The entity is unchanged afterwards.
// Write errors raise the file layer's exceptions.
void _ckWriteEntRecord(CZlEntGrp* grp, CZlEnt* ent, int mode, plat::CFile* file, int symbMode);
// The same, argument order of the member writers.
void _ohWriteEnt(CZlEnt* ent, plat::CFile* file, CZlEntGrp* grp, int mode, int symbMode);

// The record mode of a target revision: the sections of revisions 1 to 3 are read in the
// oldest layout throughout, so their records are written in it (mode 2).
int zlOlderRecordMode(int target);

// The name of the next block made of an entity of the type code for an older revision
// (23 "Baln_B%04d", 24 and 57 "Makr_B%04d", 56 "Baln2_B%04d", 60 "Toler_%04d", 61
// "TolLn_%04d", 62 "Datum_%04d", others "E<type>_%04d"); one counter per name, from 1.
QString s_ohGetAutoGtEntBlockName(int type);
// Resets the counters of s_ohGetAutoGtEntBlockName (every save starts with it).
void _ohPreGtEntWriteAsOld();

namespace zlolder {

// Counts the top-level records written while it lives; a tally made while another lives
// counts alone until it ends. Records written inside another record's body (block members)
// are not counted.
class RecordTally {
public:
    RecordTally();
    ~RecordTally();
    RecordTally(const RecordTally&) = delete;
    RecordTally& operator=(const RecordTally&) = delete;
    int count() const;
    bool active() const { return m_active; }

    // One record framed at the top level (no-op without a tally or inside a body).
    static void add();

    // Marks the span of a record's body: records framed inside it are not counted.
    class Body {
    public:
        Body();
        ~Body();
        Body(const Body&) = delete;
        Body& operator=(const Body&) = delete;
    };

private:
    bool m_active;
    bool m_outerOn = false;
    int m_outerCount = 0;
    int m_outerDepth = 0;
};

// Writes one entity of a section for target revision rev (1 to 19) with the down-conversions
// of that revision: dimensions (CZlEntGrp::ckChxDim2Compatible), balloons and markers
// (ckChxDTxPointer2Symb), tolerance frames, leaders and datums (blocks written as symbols,
// or block records at 11). What is written as usual goes through plain.
template <class Plain>
void writeSectionEnt(CZlEntGrp& grp, plat::CFile* file, CZlEnt* ent, int rev, Plain plain);

// The non-template core of writeSectionEnt: 0 when the entity is to be written as usual,
// 1 when it is to be written as usual as a symbol member (mark set for the write), 2 when
// it has been written.
int convertSectionEnt(CZlEntGrp& grp, plat::CFile* file, CZlEnt* ent, int rev);

// One framed record of revisions 4 to 20: the type code, a u32 length patched after what body
// writes (at most kZlRecordMax bytes, else the write fails), tallied as one record.
void writeFramedZil(plat::CFile* file, int type, const std::function<void()>& body);

// The entities that draw a balloon or marker of the drawing (null: paper scale 1), appended
// to out (owned by the caller): its outline pieces, a balloon's leader line (tip to where it
// meets the outline, when apart) and its text (two texts around the text point when the text
// breaks its line), with its attribute record and line type 1, texts in its colour 2 and
// pen 2. forBlock: flags without bits 0 and 1, colour 2 and pen 2 cleared, no symbol-member
// mark (else mark 1). tip receives the insertion point. false (nothing added) for other kinds.
bool txPointerParts(CZlBase* base, CZlEnt* e, std::vector<CZlEnt*>& out, bool forBlock, tagDVT2D* tip);

// A terminator of kind 1 (two lines at +-10 degrees), 2 (one slash at 45 degrees), 3 (a
// circle of size / 6) or 4 (a paint of that circle) at tip pointing away from from, appended
// to out with the attributes; nothing for other kinds or when tip and from are within 1e-6.
// The size of out.
int termMark2EntAr(int kind, const tagDVT2D& tip, const tagDVT2D& from, double size,
                   std::vector<CZlEnt*>& out, const _CZlEntAttr& attr);

// A new symbol of the name at ins with the drawing's defaults (mode 1, angle 0, scale 1),
// deselected; owned by the caller.
CZlEnt* olderSymbol(CZlEntGrp& grp, const tagDVT2D& ins, const QString& name);

// While it lives (on), an entity's font numbers are those of the record written: numbers not
// below the drawing's font table's count are 0 (CZlEntGrp::ckModifyZilFont), or, with an old
// font table, the numbers of their names in it (CZlEntGrp::ckModifyV4Font). They are put back
// when it ends.
class ZilFontScope {
public:
    ZilFontScope(CZlEntGrp& grp, CZlEnt* ent, bool on, CZlFont* oldTable = nullptr);
    ~ZilFontScope();
    ZilFontScope(const ZilFontScope&) = delete;
    ZilFontScope& operator=(const ZilFontScope&) = delete;

private:
    CZlEntGrp& m_grp;
    CZlEnt* m_ent;
    bool m_on;
    int m_first = -1;
    int m_second = -1;
};

// Keeps an entity's symbol-member mark and sets it to 1 for a write.
class MemberMark {
public:
    MemberMark(CZlEnt* ent, bool on);
    ~MemberMark();
    MemberMark(const MemberMark&) = delete;
    MemberMark& operator=(const MemberMark&) = delete;

private:
    CZlEnt* m_ent;
    unsigned char m_symb;
};

template <class Plain>
void writeSectionEnt(CZlEntGrp& grp, plat::CFile* file, CZlEnt* ent, int rev, Plain plain) {
    const int r = convertSectionEnt(grp, file, ent, rev);
    if (r == 2) return;
    MemberMark mark(ent, r == 1);
    plain(ent);
}

} // namespace zlolder
