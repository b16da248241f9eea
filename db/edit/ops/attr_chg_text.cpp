// Text changes and entity replacement of the entity group.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_str.h"
#include "db/text/dim.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

constexpr QChar kLineBreak(0xE084);

// The text of s from its first line break on (empty without one) and before it.
QString fromBreak(const QString& s) {
    // The break itself belongs to this part and not to firstLine, so joining the two results gives
    // the original string back.
    const qsizetype at = s.indexOf(kLineBreak);
    return at < 0 ? QString() : s.mid(at);
}
QString firstLine(const QString& s) {
    const qsizetype at = s.indexOf(kLineBreak);
    return at < 0 ? s : s.left(at);
}

bool hasText(CZlEnt* e) { return e->cvGetStr() != nullptr; }

// One entity without a text rejects the whole list, so callers may use the text pointer of each
// listed entity without testing it again.
bool listWithText(CZlEntGrp& g, int n, const int* list) {
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k)
        if (!hasText(g.ckGetEntAt(list[k]))) return false;
    return true;
}

// Distinct indexes of the group, as many as there are entities; false for none.
bool replaceable(CZlEntGrp& g, const CKIntAr& list, CZlEnt* const* ents) {
    const int n = list.ckGetCn();
    if (n < 1 || !ents || !list.ckGetData() || !zledit::validList(g, n, list.ckGetData())) return false;
    // A copy is sorted because adjacent_find sees only neighbouring duplicates: {5, 2, 5} becomes
    // {2, 5, 5}. The list itself must keep its order, since element k belongs to ents[k].
    std::vector<int> sorted(list.ckGetData(), list.ckGetData() + n);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
    for (int k = 0; k < n; ++k)
        if (!ents[k]) return false;
    return true;
}

void setSelected(CZlEnt* e, int select) {
    if (select)
        e->_ckSelOn();
    else
        e->_ckSelOff();
}

} // namespace

// Writing the break as "/", old "A/B" and text "C/D" give "C/B" in mode 1, "A/D" in mode 2 and
// "C/D" in any other mode. In mode 2 a text without a break drops the old lower part, leaving "A".
QString zledit::changedText(const QString& old, const QString& text, int mode) {
    if (mode == 2) return firstLine(old) + fromBreak(text);
    if (mode == 1) return firstLine(text) + fromBreak(old);
    return text;
}

// The entity must have a text, because the pointer is not tested here; listWithText sees to that
// for ckChxCZlStr.
void zledit::setText(CZlEnt* e, const QString& text) {
    // The entity hands out its own text for assignment.
    *const_cast<QString*>(e->cvGetStr()) = text;
    e->coInvalidate();
}

// The whole stored string is compared with text. No mode is passed in, so the choice does not
// depend on which part of the string will be replaced.
int CZlEntGrp::ckGetSelEntIA_ChxCZlStr(CKIntAr& out, const QString& text, const CKIntAr* list) {
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        const QString* s = e->cvGetStr();
        return s && *s != text;
    });
}

// mode affects only entities that are not dimensions; a dimension receives the full text.
int CZlEntGrp::ckChxCZlStr(int n, const int* list, const QString& text, int mode) {
    if (!listWithText(*this, n, list)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        // Dimensions take the text as their value text.
        if (auto* d = dynamic_cast<CZlDim*>(e))
            d->ckChxDimValueStr(text, this, 0);
        else
            zledit::setText(e, zledit::changedText(*e->cvGetStr(), text, mode));
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckCmdChxCZlStr(const CKIntAr* list, const QString& text, int child, int mode) {
    CKIntAr l;
    // A list from the caller is taken in full, even where the text already matches, while the
    // selection is narrowed to entities that differ.
    if (list)
        l = *list;
    else if (ckGetSelEntIA_ChxCZlStr(l, text, nullptr) < 1)
        return 0;
    // Checked before the step is opened, so a list that does not fit leaves no step behind.
    if (!listWithText(*this, l.ckGetCn(), l.ckGetData())) return 0;
    CKCmdStrParam data{&l};
    if (!ckOnCmdBegin(CKCmdStrX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxCZlStr(l.ckGetCn(), l.ckGetData(), text, mode);
    ckOnCmdEnd(ok, &data);
    return ok;
}

// ---- replacement ----

int CZlEntGrp::ckChxCZlEnts(const CKIntAr& list, CZlEnt* const* ents, int select, int update) {
    // ents[k] takes the place of index list[k], and a bad list or a null entity stops everything
    // before the first replacement. The single replacements run with update 0, so the group is
    // rebuilt once at the end.
    if (!replaceable(*this, list, ents)) return 0;
    for (int k = 0; k < list.ckGetCn(); ++k) {
        setSelected(ents[k], select);
        ckChxCZlEnt(list.ckGetAt(k), ents[k], 0);
    }
    if (update) {
        ckReBuildGrpCnAr(1);
        ckReGetReg2D(nullptr, 0);
    }
    return 1;
}

int CZlEntGrp::ckCmdChxCZlEnt(int index, CZlEnt* ent, int select, int update, int child) {
    if (!ent || !ckGetEntAt(index)) return 0;
    int32_t at = index;
    CKCmdEntParam data{&at};
    if (!ckOnCmdBegin(CKCmdEntX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    // Done only after the step has been accepted; a refused step leaves the new entity's selection
    // state alone.
    setSelected(ent, select);
    int ok = 0;
    {
        // The inner block ends the counter's life before ckOnCmdEnd closes the step.
        zledit::TransCounter refresh(thisDbBase(), true);
        ok = ckChxCZlEnt(index, ent, update);
    }
    ckOnCmdEnd(ok, &data);
    return ok;
}

// Two lists are at work: recList names the entities the step records, and list the ones that are
// replaced. Only list has to be free of duplicates and match ents in length; recList just needs at
// least one valid index.
int CZlEntGrp::ckCmdChxCZlEntsMirror(const CKIntAr& recList, const CKIntAr& list, CZlEnt* const* ents, int select,
                                     int update, int child) {
    if (!replaceable(*this, list, ents) || recList.ckGetCn() < 1 ||
        !zledit::validList(*this, recList.ckGetCn(), recList.ckGetData()))
        return 0;
    CKCmdEntsParam data{&recList};
    if (!ckOnCmdBegin(CKCmdEntsX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    int ok = 0;
    {
        zledit::TransCounter refresh(thisDbBase(), true);
        ok = ckChxCZlEnts(list, ents, select, update);
    }
    ckOnCmdEnd(ok, &data);
    return ok;
}

int CZlEntGrp::ckCmdChxCZlEnts(const CKIntAr& list, CZlEnt* const* ents, int select, int update, int child) {
    return ckCmdChxCZlEntsMirror(list, list, ents, select, update, child);
}
