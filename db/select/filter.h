#pragma once
// The filter set of a drawing: its display filter, its selection filter with backup,
// property selection and entity-value filter, their summary words and the filter mode; the
// process-wide hold that makes every drawing use one shared selection filter; and the scope
// object that switches the display restrictions for a while.

#include "db/core/filter_state.h"

#include <cstdint>

class CZlBase;
class MCOLOR;

// The filter set of a drawing. The accessors of the selection filter (record, backup,
// property selection, entity-value filter) answer the shared objects while the hold is set.
class _CTvFilter {
public:
    // Display record everything shown; selection records initialised for selection.
    _CTvFilter();
    _CTvFilter(const _CTvFilter&) = delete;
    _CTvFilter& operator=(const _CTvFilter&) = delete;

    // --- the process-wide hold ---
    // Set by the program from its settings; 1 until then.
    static int sm_bSelFilterSysHold;
    static void ckSetSelFilterSysHold(int on) { sm_bSelFilterSysHold = on ? 1 : 0; }
    static int ckIsSelFilterSysHold() { return sm_bSelFilterSysHold; }
    // The shared selection filter.
    static _CZlFilterECPLLG sm_ckFilterSel;
    static _CZlFilterECPLLG sm_ckFilterSelB;
    static _CZlFilterProp sm_ckFilterSelProp;
    static _CZlFilterEV sm_ckFilterSelEV;
    static int32_t sm_bFilterSelValid;
    static CZlBase* sm_pcBaseFilter;

    // --- the records in force ---
    _CZlFilterECPLLG& theFilterDisp() { return m_filterDisp; }
    const _CZlFilterECPLLG& theFilterDisp() const { return m_filterDisp; }
    _CZlFilterECPLLG& theFilterSel() { return sm_bSelFilterSysHold ? sm_ckFilterSel : m_filterSel; }
    _CZlFilterECPLLG& theFilterSelB() { return sm_bSelFilterSysHold ? sm_ckFilterSelB : m_filterSelB; }
    _CZlFilterProp& theFilterSelProp() { return sm_bSelFilterSysHold ? sm_ckFilterSelProp : m_filterSelProp; }
    _CZlFilterEV& theFilterSelEV() { return sm_bSelFilterSysHold ? sm_ckFilterSelEV : m_filterSelEV; }
    // The valid flag and the base drawing of the property selection in force; the setters
    // write the shared ones too while the hold is set, and always the drawing's own.
    int ckGetFilterSelValid() const { return sm_bSelFilterSysHold ? sm_bFilterSelValid : m_bFilterSelValid; }
    void ckSetFilterSelValid(int valid);
    CZlBase* ckGetBaseFilter() const { return sm_bSelFilterSysHold ? sm_pcBaseFilter : m_pBaseFilter; }
    void ckSetBaseFilter(CZlBase* base);
    // Clears the selection filter in force: record, property selection and entity-value filter.
    void ckInvalidFilterSel();
    // Empties the property selection in force, clears its valid flag and base drawing.
    void ckInvalidFilterSelProp();
    // Members of symbols may be selected (the symbol-member byte of the record in force).
    int ckIsEnableSelcSymbMember();
    // Display filter on, any layer hidden or any group hidden.
    int ckIsFilterDispOn() const;
    // The filter mode (the default mode of the layer test).
    int ckGetFilterMode() const { return m_iFilterMode; }
    void ckSetFilterMode(int mode) { m_iFilterMode = mode; }

    // Visibility tests of the display record.
    int coIsVisColor(const MCOLOR& colour) const { return m_filterDisp.coIsVisColor(colour); }
    int coIsVisPen(int pen) const { return m_filterDisp.coIsVisPen(pen); }
    int coIsVisLtype(int ltype) const { return m_filterDisp.coIsVisLtype(ltype); }
    int coIsVisCP(const MCOLOR& colour, int pen) const { return m_filterDisp.coIsVisCP(colour, pen); }
    int coIsVisCPL(const MCOLOR& colour, int pen, int ltype) const {
        return m_filterDisp.coIsVisCPL(colour, pen, ltype);
    }

    _CZlFilterECPLLG m_filterDisp;           // display filter
    _CZlFilterECPLLG m_filterSel;            // the drawing's own selection filter
    _CZlFilterECPLLG m_filterSelB;           // its backup
    _CZlFilterProp m_filterSelProp;          // its property selection
    _CZlFilterEV m_filterSelEV;              // its entity-value filter
    int32_t m_bFilterSelValid = 0;           // its property selection lists a drawing's names
    CZlBase* m_pBaseFilter = nullptr;        // the drawing whose names it lists
    int32_t m_bFilterDispOn[3] = {0, 0, 0};  // display filter on, any layer hidden, any group hidden
    int32_t m_bFilterSelOn = 0;              // selection filter on
    int32_t m_bFilterPropOn = 0;             // property selection on
    int32_t m_iFilterMode = 0;               // default mode of the layer test
    // Set while a display stack has switched the display filter (0), layer (1) or group (2)
    // restriction off; otherwise the display tests read layer and group states from the
    // picture information as they stand.
    int32_t m_iDispOff[3] = {0, 0, 0};
};

// Sets the three display words of a filter set (display filter on, any layer hidden, any
// group hidden) for its lifetime and puts the saved words back when destroyed. A word set to
// 0 switches that restriction off meanwhile.
class _COFilterDispStack {
public:
    _COFilterDispStack() = default;
    _COFilterDispStack(_CTvFilter* filter, int32_t disp, int32_t layers, int32_t groups);
    _COFilterDispStack(const _COFilterDispStack&) = delete;
    _COFilterDispStack& operator=(const _COFilterDispStack&) = delete;
    ~_COFilterDispStack();

private:
    _CTvFilter* m_pFilter = nullptr;
    int32_t m_saved[3] = {0, 0, 0};
    int32_t m_savedOff[3] = {0, 0, 0};
};
