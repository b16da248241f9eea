#pragma once
// Display and selection filters of a drawing. So far only the test the entity model calls.

#include <cstdint>

class MCOLOR;
class _CTvBase;

// The filter set of a drawing.
class _CTvFilter {
public:
    // 1 when the display filter shows the colour and pen; 0 until filters are built.
    int coIsVisCP(const MCOLOR& colour, int pen) const;
};

// Sets the three display switches of a drawing's filter set (display filter, layer hiding,
// group hiding) for its lifetime and restores them when destroyed. With all three 0 the
// drawing's display test shows every entity meanwhile (blanked ones still follow their switch).
class _COFilterDispStack {
public:
    _COFilterDispStack(_CTvBase* base, int32_t filter, int32_t layers, int32_t groups);
    _COFilterDispStack(const _COFilterDispStack&) = delete;
    _COFilterDispStack& operator=(const _COFilterDispStack&) = delete;
    ~_COFilterDispStack();

private:
    _CTvBase* m_pBase;
    int32_t m_saved[3] = {0, 0, 0};
    bool m_off = false;
};
