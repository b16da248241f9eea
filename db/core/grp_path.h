#pragma once
// Records that save block-edit and group-edit state, group paths, and the state of writing
// blocks as reference files.

#include "db/core/int_array.h"
#include "db/geom/karray.h"
#include "db/select/nav_state.h" // CoGrpIdx, CoGrpIdxAr
#include "platform/win_types.h"

#include <QString>

#include <vector>

class CZlBase;
class CZlEntGrp;

// The attribute flag word of a block saved while it is edited.
struct _CKBlkEdBak {
    WORD m_wFlag = 0;
};

// One saved flag word per open block level.
class _CKBlkEdBakAr : public TKArray<_CKBlkEdBak> {};

// A value and a group path.
class _CoGrpIAr {
public:
    int32_t m_iV = 0;
    CKUIntArray m_path;
};

// A scoped switch of group editing (defined with the undo tree, db/edit/undo/cmd_tree.cpp):
// the database, the group that was edited before the switch (null when no switch was made)
// and the path that was current before it.
class _CGrpEdStack {
public:
    _CGrpEdStack() = default;
    // Switches to the group at the path when the current path differs (no switch when the
    // path leads to no group).
    _CGrpEdStack(CZlBase* base, const CKUIntArray& path);
    // Switches to the group when it is not the edited one.
    _CGrpEdStack(CZlBase* base, CZlEntGrp* grp);
    // Switches back when a switch was made.
    ~_CGrpEdStack();
    _CGrpEdStack(const _CGrpEdStack&) = delete;
    _CGrpEdStack& operator=(const _CGrpEdStack&) = delete;

    CZlBase* m_pBase = nullptr;
    CZlEntGrp* m_pGrp = nullptr;
    CKUIntArray m_path;
};


// State of writing blocks as reference files: folder, count and flags.
class _CTvB2R {
public:
    // Bit 0 of the flag word: the preparation succeeded.
    int ckIsB2RPreOK() const { return (m_dwFlag & 1) ? 1 : 0; }
    enum : DWORD {
        F_USABLE = 0x1, // the folder exists for this save
        F_NEW = 0x2     // the folder was created by this save
    };
    // Clears the count and the flags.
    void ckInit() {
        m_iCn = 0;
        m_dwFlag = 0;
    }
    int ckIsNewFolder() const { return (m_dwFlag & F_NEW) ? 1 : 0; }
    int ckIsNewBlankFolder() const { return (m_dwFlag & F_NEW) && m_iCn == 0 ? 1 : 0; }

    QString m_strFolder;
    int32_t m_iCn = 0;
    DWORD m_dwFlag = 0;
};
