#pragma once
// The database-wide values of a drawing that come before its groups: the filter set, the
// entity-grow value, the undo mode, selection-mask and navigation values, the parametric
// renumbering list, the identifier counter and mode, and the search-and-replace job.

#include "db/select/filter.h"
#include "db/select/search_replace.h"
#include "platform/win_types.h"

#include <memory>
#include <vector>

class CZlBase;

// One entry of the parametric renumbering list: a parametric entity's new index, its old
// identifier and its parameter order.
struct _CZlParamRenum {
    int32_t m_iIndex = 0;
    UINT m_dwOldID = 0;
    int32_t m_iOrder = 0;
};
using _CZlParamRenumAr = std::vector<_CZlParamRenum>;

// Filter set (its base) and database-wide values of a drawing.
class _CTvBase : public _CTvFilter {
public:
    _CTvBase() = default;
    _CTvBase(const _CTvBase&) = delete;
    _CTvBase& operator=(const _CTvBase&) = delete;

    // --- database-wide values ---
    int32_t& theEntityGrow() { return m_iEntityGrow; }
    void ckEnableSelMask() { m_bSelMask = 1; }
    int ckIsSelMaskEnabled() const { return m_bSelMask; }
    void ckSetUndoMode(int mode) { m_iUndoMode = mode; }
    // The undo mode is 0.
    int ckIsChildUndoMode() const { return m_iUndoMode == 0 ? 1 : 0; }
    // The search-and-replace job in force: the shared one while the selection filter is held.
    _CZlSR& theSR() { return sm_bSelFilterSysHold ? sm_ckSR : m_sr; }
    static _CZlSR sm_ckSR;

    // Raises the entity-identifier counter and returns it.
    UINT ckIncEntIDCn() { return ++m_dwEntIDCn; }
    UINT ckGetEntIDCn() const { return m_dwEntIDCn; }
    void ckSetEntIDCn(UINT v) { m_dwEntIDCn = v; }
    // Identifier mode: 0 new identifiers, 1 new ones with parametric renumbering, 2 kept.
    int ckGetEntIDMode() const { return m_iEntIDMode; }
    void ckSetEntIDMode(int mode) { m_iEntIDMode = mode; }
    // The parametric renumbering list; null when none is open.
    _CZlParamRenumAr* thisParamRenumAr() { return m_pParamRenum.get(); }
    // Opens a new, empty renumbering list (the previous one is dropped).
    void ckNewParamRenumAr() { m_pParamRenum = std::make_unique<_CZlParamRenumAr>(); }
    void ckFreeParamRenumAr() { m_pParamRenum.reset(); }

    // Database-wide values.
    int32_t m_iEntityGrow = 0;
    int32_t m_iUndoMode = 0;
    int32_t m_iAfterUndoMode = 0;
    int32_t m_bSelMask = 0;
    int32_t m_iSelNext[3] = {0, 0, 0};
    std::unique_ptr<_CZlParamRenumAr> m_pParamRenum;
    int32_t m_iAppendIDCn = 0;    // noted when appending starts: identifier counter,
    int32_t m_iAppendEntCn = 0;   // entity count
    int32_t m_iAppendParamCn = 0; // and number of parametric entities
    UINT m_dwEntIDCn = 0;
    int32_t m_iEntIDMode = 0;
    _CZlSR m_sr;
};
