#pragma once
// Display and selection filters of a drawing. So far only the test the entity model calls.

class MCOLOR;

// The filter set of a drawing.
class _CTvFilter {
public:
    // 1 when the display filter shows the colour and pen; 0 until filters are built.
    int coIsVisCP(const MCOLOR& colour, int pen) const;
};
