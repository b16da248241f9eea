/*
 * Records dimension edits and replays them, one TCKCmdReplayed specialization pair per record
 * code. ckOnOpeBegin checks that the list names only dimensions and writes the new values, the
 * list and whatever old state the undo needs. replay reads the record into local variables, checks
 * the list against the present group, and only then changes dimensions. Undo restores stored
 * values or applies an inverse, while redo mostly runs the group's own change again. The reported
 * region joins the extent before the change with the one after it, so both places are covered.
 */
#include "db/edit/undo/cmd_dim.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/str_field.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"

#include <QString>

#include <cstring>
#include <vector>

namespace {

constexpr int kScaleBytesCmdDim = CZlDim::kScaleTextBytes;

// Gives null for an entity of another kind. The other functions use the result unchecked because
// dimListCmdDim has accepted the list first.
CZlDim* dimAtCmdDim(CZlEntGrp& g, int i) { return dynamic_cast<CZlDim*>(g.ckGetEntAt(i)); }

bool dimListCmdDim(CZlEntGrp& g, const std::vector<int>& list) {
    // The indexes are checked before the loop uses them to fetch entities. An empty list counts as
    // bad.
    if (list.empty() || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list)
        if (!dimAtCmdDim(g, i)) return false;
    return true;
}

std::vector<int> listOfCmdDim(const CKCmdDimParam* p) {
    // A null parameter block, a null array or a count below 1 all become an empty list, which
    // dimListCmdDim then refuses.
    if (!p || p->n < 1 || !p->list) return {};
    return std::vector<int>(p->list, p->list + p->n);
}

bool isCoordCmdDim(CZlDim* d) { return d->m_dimAttr.ckIsDimCoord() != 0; }

QString secondTextCmdDim(CZlDim* d) {
    // Other kinds give an empty string, so the record holds two strings for every dimension and
    // the reader need not know its kind.
    const QString* t = isCoordCmdDim(d) ? d->ckValueText(1) : nullptr;
    return t ? *t : QString();
}

void readTextCmdDim(plat::CFile* f, QString& s) {
    if (!_ohReadStr(f, s)) zlundo::fail(f);
}

void readBytesCmdDim(plat::CFile* f, void* out, UINT n) {
    // Read tells of a short count only by its return value; throwing keeps a half-filled buffer
    // from being used.
    if (f->Read(out, n) != n) throw plat::CFileException(plat::CFileException::endOfFile);
}

// The 255-byte scale text field: the text cut to 254 bytes, zero-filled.
void writeScaleCmdDim(plat::CFile* f, const char* text) {
    // The field has a fixed size whatever the text: "1:50" is stored as 4 characters and 251
    // zeros, and a 300-character text keeps its first 254. A null text gives all zeros.
    char buf[kScaleBytesCmdDim] = {};
    if (text) std::memcpy(buf, text, strnlen(text, kScaleBytesCmdDim - 1));
    f->Write(buf, sizeof buf);
}
void readScaleCmdDim(plat::CFile* f, char (&buf)[kScaleBytesCmdDim]) {
    readBytesCmdDim(f, buf, sizeof buf);
    // Ends the text even if the stored bytes hold no zero, so it can be used as a C string.
    buf[kScaleBytesCmdDim - 1] = 0;
}

// A dimension's texts as they stand: value text, second text, fixed flag.
struct DimTextsCmdDim {
    QString text;
    QString second;
    // Filled only by a read with the flag; otherwise it stays 0 and must not be put back.
    BYTE fixed = 0;
};
void writeTextsCmdDim(plat::CFile* f, CZlDim* d, bool withFlag) {
    _ohWriteStr(f, d->m_strAttr.m_str);
    _ohWriteStr(f, secondTextCmdDim(d));
    // The file does not mark whether the flag is there, so reader and writer must agree: record 64
    // stores it, record 65 does not.
    if (withFlag) zlundo::writeU8(f, BYTE(d->m_dimAttr.kmDimA_textFlag()));
}
DimTextsCmdDim readTextsCmdDim(plat::CFile* f, bool withFlag) {
    DimTextsCmdDim t;
    readTextCmdDim(f, t.text);
    readTextCmdDim(f, t.second);
    if (withFlag) t.fixed = zlundo::readU8(f);
    return t;
}
// Gives the dimension the texts (the second text only to coordinate kinds) with cleared
// value positions; the fixed flag when withFlag.
void putTextsCmdDim(CZlDim* d, const DimTextsCmdDim& t, bool withFlag) {
    d->m_strAttr.m_str = t.text;
    d->ckClearValPost(0);
    if (isCoordCmdDim(d)) {
        // The second text may be missing even for a coordinate kind, so the pointer is tested
        // before the write.
        if (QString* y = d->ckValueText(1)) *y = t.second;
        d->ckClearValPost(1);
    }
    if (withFlag) d->m_dimAttr.ckSetDimA_textFlag(t.fixed);
    d->coInvalidate();
}

} // namespace

void _ckWriteDimExAttr(plat::CFile* f, const CZlDimExAttr& a) {
    // The order here is the stored layout: twelve f64 values, the scale text, 25 bytes, and the
    // mark height last. _ckReadDimExAttr must follow it exactly.
    for (double v : {a.m_dDimDistance, a.m_dSpacing, a.m_dSpacingDelta, a.m_dOvershoot, a.m_dSlantAngle,
                     a.m_dShiftLineLength, a.m_dShiftLineHeight, a.m_dTermLength, a.m_dLeaderTermLength,
                     a.m_dBreakValue, a.m_dShaftLength, a.m_dScale})
        zlundo::writeF64(f, v);
    f->Write(a.m_szScale, sizeof a.m_szScale);
    // 22 fields followed by three zero bytes that complete the 25-byte block. Moving an entry
    // shifts its meaning for the reader, which goes by position.
    const BYTE bytes[25] = {a.m_byKind,        a.m_byTermStart,   a.m_byTermEnd,    a.m_byNarrowTerm,
                            a.m_byLeaderMode,  a.m_byLeaderTerm,  a.m_byBreakOn,    a.m_byArcLenType,
                            a.m_byExtLineStart, a.m_byExtLineEnd, a.m_byTermInside, a.m_byDecimals,
                            a.m_byZeroOmit,    a.m_byGroupMark,   a.m_byMouldDigits, a.m_byFixedText,
                            a.m_byChain,       a.m_byTierNo,      a.m_byMultiLine,  a.m_byCoordDimLine,
                            a.m_byCoordFormat, a.m_byCoordMark,   0,                0,
                            0};
    f->Write(bytes, sizeof bytes);
    zlundo::writeF64(f, a.m_dCoordMarkHeight);
}

void _ckReadDimExAttr(plat::CFile* f, CZlDimExAttr& a) {
    for (double* v : {&a.m_dDimDistance, &a.m_dSpacing, &a.m_dSpacingDelta, &a.m_dOvershoot, &a.m_dSlantAngle,
                      &a.m_dShiftLineLength, &a.m_dShiftLineHeight, &a.m_dTermLength, &a.m_dLeaderTermLength,
                      &a.m_dBreakValue, &a.m_dShaftLength, &a.m_dScale})
        *v = zlundo::readF64(f);
    readBytesCmdDim(f, a.m_szScale, sizeof a.m_szScale);
    a.m_szScale[sizeof a.m_szScale - 1] = 0;
    BYTE b[25];
    readBytesCmdDim(f, b, sizeof b);
    // Same order as the byte table of the writer. All 25 bytes are read to keep the file position
    // right, but the last three have no field and are dropped.
    BYTE* fields[22] = {&a.m_byKind,        &a.m_byTermStart,   &a.m_byTermEnd,    &a.m_byNarrowTerm,
                        &a.m_byLeaderMode,  &a.m_byLeaderTerm,  &a.m_byBreakOn,    &a.m_byArcLenType,
                        &a.m_byExtLineStart, &a.m_byExtLineEnd, &a.m_byTermInside, &a.m_byDecimals,
                        &a.m_byZeroOmit,    &a.m_byGroupMark,   &a.m_byMouldDigits, &a.m_byFixedText,
                        &a.m_byChain,       &a.m_byTierNo,      &a.m_byMultiLine,  &a.m_byCoordDimLine,
                        &a.m_byCoordFormat, &a.m_byCoordMark};
    for (int i = 0; i < 22; ++i) *fields[i] = b[i];
    a.m_dCoordMarkHeight = zlundo::readF64(f);
}

// ---- value texts (64) ----

template <>
int TCKCmdReplayed<64>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    const std::vector<int> list = listOfCmdDim(static_cast<CKCmdDimParam*>(data));
    // Nothing is written unless the group exists and every listed entity is a dimension.
    if (!g || !dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, int(list.size()), list.data());
        // The texts follow in list order without indexes of their own; replay pairs the k-th set
        // with the k-th list entry.
        for (int i : list) writeTextsCmdDim(f, dimAtCmdDim(*g, i), true);
        return true;
    });
}

// Undo keeps every dimension's own texts as redo data, so that redo gives each back exactly
// what the change made of it, and puts the recorded texts back.
template <>
int TCKCmdReplayed<64>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    std::vector<DimTextsCmdDim> texts;
    // Without a group the read is skipped and counts as failed, so g can be used freely after the
    // test of read.
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, list);
        if (!dimListCmdDim(*g, list)) return false;
        // For redo the texts lie in the redo data written by the last undo, not behind the list,
        // where the texts from before the change are.
        if (!undo) f->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
        for (size_t k = 0; k < list.size(); ++k) texts.push_back(readTextsCmdDim(f, true));
        // Starts only after the recorded texts are read, since writing moves the file position,
        // and before putTextsCmdDim below replaces the current texts.
        if (undo) {
            const int64_t start = _ckBeginRedoData();
            for (int i : list) writeTextsCmdDim(f, dimAtCmdDim(*g, i), true);
            _ckEndRedoData(knot, start);
        }
        return true;
    }) : 0;
    if (!read) return 0;
    // Taken before the texts change, so that the area the dimensions covered until now is reported
    // too.
    CKDReg2D reg = _ckExtentOf(*g, list);
    for (size_t k = 0; k < list.size(); ++k) putTextsCmdDim(dimAtCmdDim(*g, list[k]), texts[k], true);
    // No knot is passed here, as undo has just stored redo data for it; records 67 and 92 pass
    // theirs on undo.
    return _ckEndListed(*g, list, reg, nullptr);
}

// ---- break (65) ----

template <>
int TCKCmdReplayed<65>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdDimParam*>(data);
    const std::vector<int> list = listOfCmdDim(p);
    if (!g || !p->length || !dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeF64(f, *p->length);
        zlundo::writeList(f, int(list.size()), list.data());
        // First all breaks with their flags, then all texts. replay reads them in the same two
        // passes.
        for (int i : list) {
            CZlDim* d = dimAtCmdDim(*g, i);
            zlundo::writeF64(f, d->ckGetDimBreak());
            zlundo::writeU8(f, BYTE(d->m_dimAttr.kmDimA_bflag()));
        }
        // The texts the change may regenerate.
        for (int i : list) writeTextsCmdDim(f, dimAtCmdDim(*g, i), false);
        return true;
    });
}

// Undo puts back each dimension's break and the value texts it had before the change; redo
// changes the break again.
template <>
int TCKCmdReplayed<65>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    double length = 0.0;
    std::vector<int> list;
    std::vector<std::pair<double, BYTE>> old;
    std::vector<DimTextsCmdDim> texts;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        length = zlundo::readF64(f);
        zlundo::readList(f, list);
        if (!dimListCmdDim(*g, list)) return false;
        // Redo needs only the new length and the list; the old values behind them are left unread.
        if (!undo) return true;
        for (size_t k = 0; k < list.size(); ++k) {
            // Read into a variable first: C++ does not fix the order in which call arguments are
            // evaluated, so two reads inside emplace_back could swap length and flag.
            const double len = zlundo::readF64(f);
            old.emplace_back(len, zlundo::readU8(f));
        }
        for (size_t k = 0; k < list.size(); ++k) texts.push_back(readTextsCmdDim(f, false));
        return true;
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (undo) {
        for (size_t k = 0; k < list.size(); ++k) {
            CZlDim* d = dimAtCmdDim(*g, list[k]);
            // The break goes back before the texts, and the extent is computed last, when both are
            // in place.
            d->ckSetDimBreak(old[k].first, old[k].second);
            putTextsCmdDim(d, texts[k], false);
            d->ckCalReg2D(nullptr, g);
        }
        // The region now joins the extent with the changed break and the one with the old break.
        reg.kExpand(_ckExtentOf(*g, list));
        g->ckReGetReg2D(nullptr, 0);
        _ckNoRedoData(knot);
    } else {
        // If the change is refused, redo fails and no region is reported.
        if (!g->ckChxCZlDimBreak(int(list.size()), list.data(), length, 1)) return 0;
        reg.kExpand(_ckExtentOf(*g, list));
    }
    _ckReportReg(reg);
    return 1;
}

// ---- scale (66) ----

template <>
int TCKCmdReplayed<66>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdDimParam*>(data);
    const std::vector<int> list = listOfCmdDim(p);
    if (!g || !p->scale || !dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        // The new scale leads the record, in the same fixed-size field that holds each old scale
        // further down.
        writeScaleCmdDim(f, p->scale);
        zlundo::writeList(f, int(list.size()), list.data());
        for (int i : list) {
            CZlDim* d = dimAtCmdDim(*g, i);
            _ohWriteStr(f, d->m_strAttr.m_str);
            zlundo::writeU8(f, BYTE(d->m_dimAttr.kmDimA_textFlag()));
            writeScaleCmdDim(f, d->m_szScale);
        }
        return true;
    });
}

// Undo gives each dimension its old scale through the scale change (which rewrites an
// automatic value text for it); redo changes the scale again.
template <>
int TCKCmdReplayed<66>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    char scale[kScaleBytesCmdDim] = {};
    std::vector<int> list;
    std::vector<std::vector<char>> old;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        readScaleCmdDim(f, scale);
        zlundo::readList(f, list);
        if (!dimListCmdDim(*g, list)) return false;
        if (!undo) return true;
        for (size_t k = 0; k < list.size(); ++k) {
            // The old text and flag are read only to reach the scale behind them. Undo does not
            // put them back, since the scale change itself rewrites an automatic text.
            QString unused;
            readTextCmdDim(f, unused);
            zlundo::readU8(f);
            char s[kScaleBytesCmdDim];
            readScaleCmdDim(f, s);
            // A plain array cannot be a vector element, so each scale is copied into a vector of
            // its own, ending zero included.
            old.emplace_back(s, s + kScaleBytesCmdDim);
        }
        return true;
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (undo) {
        // Lives until the end of this branch and so spans the scale change of every listed
        // dimension.
        zledit::TransCounter refresh(g->thisDbBase(), true);
        for (size_t k = 0; k < list.size(); ++k) {
            CZlDim* d = dimAtCmdDim(*g, list[k]);
            d->ckChxDimScale(g, old[k].data());
            CKDReg2D r;
            // Each dimension's new extent is gathered in a fresh region and joined to the one
            // taken before the undo.
            r.kPreReg();
            d->ckCalReg2D(&r, g);
            reg.kExpand(r);
        }
        g->ckReGetReg2D(nullptr, 0);
        _ckNoRedoData(knot);
    } else {
        if (!g->ckChxCZlDimScale(int(list.size()), list.data(), scale, 1)) return 0;
        reg.kExpand(_ckExtentOf(*g, list));
    }
    _ckReportReg(reg);
    return 1;
}

// ---- extended attributes (67) ----

template <>
int TCKCmdReplayed<67>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdDimParam*>(data);
    const std::vector<int> list = listOfCmdDim(p);
    // Both the new attributes and the map that says which of them apply are needed, for the redo
    // and for the undo.
    if (!g || !p->attr || !p->map || !dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        _ckWriteDimExAttr(f, *p->attr);
        f->Write(p->map->m_by, _CZlDimExMap::SIZE);
        zlundo::writeList(f, int(list.size()), list.data());
        for (int i : list) {
            // The complete attributes of each dimension are stored, whichever the map selects;
            // undo applies them under the same map, so the others stay alone.
            CZlDimExAttr old;
            dimAtCmdDim(*g, i)->ckGetCZlDimExAttr(g->thisDbBase(), &old);
            _ckWriteDimExAttr(f, old);
        }
        return true;
    });
}

// Undo applies each dimension's old attributes under the recorded map (sides exchanged for
// odd direction codes; the values are in the dimension's own orientation), the line shift
// reversed, the value texts regenerated when the decimals or the grouping were changed. Redo
// runs the change again.
template <>
int TCKCmdReplayed<67>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    CZlDimExAttr attr;
    _CZlDimExMap map;
    std::vector<int> list;
    std::vector<CZlDimExAttr> old;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        _ckReadDimExAttr(f, attr);
        readBytesCmdDim(f, map.m_by, _CZlDimExMap::SIZE);
        zlundo::readList(f, list);
        if (!dimListCmdDim(*g, list)) return false;
        if (!undo) return true;
        // Sized after the list is read, as the record holds one attribute block for each entry in
        // list order.
        old.resize(list.size());
        for (CZlDimExAttr& a : old) _ckReadDimExAttr(f, a);
        return true;
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (!undo) {
        if (!g->_ckChxCZlDimAttr(int(list.size()), list.data(), attr, map, 1)) return 0;
        reg.kExpand(_ckExtentOf(*g, list));
        _ckReportReg(reg);
        return 1;
    }
    _CZlDimExMap swapped = map;
    // Only the map has its sides exchanged; the null first argument leaves the attributes out of
    // it. The original map is kept for the even directions.
    _CZlDimExMap::s_ckSwapSides(nullptr, &swapped);
    // The line shift is relative, so undo needs its opposite and not an old value: a change by 5
    // is undone with -5. When the map leaves the shift off, 0 is used.
    const double shift = map.ckIsOn(2) ? -attr.m_dSpacingDelta : 0.0;
    const bool regen = map.ckIsOn(23) || map.ckIsOn(25);
    for (size_t k = 0; k < list.size(); ++k) {
        CZlDim* d = dimAtCmdDim(*g, list[k]);
        old[k].m_dSpacingDelta = shift;
        // The state for the new value text is taken before the attributes change and handed to
        // ckPostRegenValue after it. Without regeneration a default one is passed.
        const CZlDim::DimRegen r = regen ? d->ckPreRegenValue(g) : CZlDim::DimRegen{};
        // The direction is asked for each dimension, because one list can mix odd and even codes
        // and each needs its own map.
        const bool odd = (g->ckGetSelDimDirection(d) & 1) != 0;
        d->ckChxCZlDimExAttr(g, &old[k], odd ? &swapped : &map);
        d->ckPostRegenValue(g, r);
        // The points follow the attributes back, as the redo's update recomputes them.
        d->ckUpdateEnt(nullptr, g);
    }
    return _ckEndListed(*g, list, reg, &knot);
}

// ---- terminal reversal (91) ----

template <>
int TCKCmdReplayed<91>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    const std::vector<int> list = listOfCmdDim(static_cast<CKCmdDimParam*>(data));
    if (!g || !dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        // The list alone is enough, because the reversal needs neither a new value nor an old one.
        zlundo::writeList(f, int(list.size()), list.data());
        return true;
    });
}

// The reversal is its own inverse: undo and redo reverse the listed dimensions again.
template <>
int TCKCmdReplayed<91>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, list);
        return dimListCmdDim(*g, list);
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (!g->_ckChxDimTermRevserse(int(list.size()), list.data(), 1)) return 0;
    // Joined with the extent taken before the reversal, so the region covers the dimensions in
    // both states.
    reg.kExpand(_ckExtentOf(*g, list));
    if (undo) _ckNoRedoData(knot);
    _ckReportReg(reg);
    return 1;
}

// ---- dimension-line move (92) ----

template <>
int TCKCmdReplayed<92>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdDimParam*>(data);
    // This move is recorded for exactly one dimension, so any other count is refused along with a
    // missing point or mode.
    if (!g || !p || p->n != 1 || !p->list || !p->p1 || !p->p2 || !p->mode) return 0;
    const std::vector<int> list = listOfCmdDim(p);
    if (!dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writePt(f, *p->p1);
        zlundo::writePt(f, *p->p2);
        zlundo::writeList(f, 1, p->list);
        // The mode stands behind the list, and replay reads it there, after both points and the
        // list.
        zlundo::writeI32(f, *p->mode);
        return true;
    });
}

// Undo moves the line back through the point before, redo through the point after.
template <>
int TCKCmdReplayed<92>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    tagDVT2D before{}, after{};
    std::vector<int> list;
    int mode = 0;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        before = zlundo::readPt(f);
        after = zlundo::readPt(f);
        zlundo::readList(f, list);
        mode = zlundo::readI32(f);
        // The count is tested again, since the code below works on the first entry alone.
        return list.size() == 1 && dimListCmdDim(*g, list);
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    // Both directions use the same call and differ only in the point: a line moved from A to B is
    // sent to A by undo and to B by redo.
    tagDVT2D pt = undo ? before : after;
    dimAtCmdDim(*g, list[0])->ckMoveDimLine(g, &pt, mode);
    return _ckEndListed(*g, list, reg, undo ? &knot : nullptr);
}

// ---- coordinate origin (105) ----

template <>
int TCKCmdReplayed<105>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdDimParam*>(data);
    const std::vector<int> list = listOfCmdDim(p);
    if (!g || !p->p1 || !p->p2 || !dimListCmdDim(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        // Here the list comes first and the points after it, the reverse of record 92.
        zlundo::writeList(f, int(list.size()), list.data());
        zlundo::writePt(f, *p->p1);
        zlundo::writePt(f, *p->p2);
        return true;
    });
}

// Dimensions whose origin lies at the first point take the second: the new origin back to
// the old one for undo, the reverse for redo.
template <>
int TCKCmdReplayed<105>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    tagDVT2D oldPt{}, newPt{};
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, list);
        oldPt = zlundo::readPt(f);
        newPt = zlundo::readPt(f);
        return dimListCmdDim(*g, list);
    }) : 0;
    if (!read) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    CKDReg2D scratch;
    scratch.kPreReg();
    // The order of the two points picks the direction. For a change from (0, 0) to (10, 5), undo
    // looks for dimensions at (10, 5) and gives them (0, 0).
    if (undo)
        g->_ckCmdChxDimzOrg(int(list.size()), list.data(), newPt, oldPt, &scratch);
    else
        g->_ckCmdChxDimzOrg(int(list.size()), list.data(), oldPt, newPt, &scratch);
    // What the origin change reported in scratch is added to the extent from before it.
    reg.kExpand(scratch);
    g->ckReGetReg2D(nullptr, 0);
    if (undo) _ckNoRedoData(knot);
    _ckReportReg(reg);
    return 1;
}

namespace {
// Built during static initialization, each row ties a record code to the function that makes its
// command. A code added above needs its row here.
const CKCmdRegistrar registerDimEdits[] = {
    {{CKCmdDimStrX::kType}, &_ckMakeCmdOf<CKCmdDimStrX>},
    {{CKCmdDimBreakX::kType}, &_ckMakeCmdOf<CKCmdDimBreakX>},
    {{CKCmdDimScaleX::kType}, &_ckMakeCmdOf<CKCmdDimScaleX>},
    {{CKCmdDimAttrX::kType}, &_ckMakeCmdOf<CKCmdDimAttrX>},
    {{CKCmdDimTermReverse::kType}, &_ckMakeCmdOf<CKCmdDimTermReverse>},
    {{CKCmdDimMoveLine::kType}, &_ckMakeCmdOf<CKCmdDimMoveLine>},
    {{CKCmdDimzOrgChx::kType}, &_ckMakeCmdOf<CKCmdDimzOrgChx>},
};
} // namespace
