#pragma once
// Layout of a program text for DXF TEXT output: the text is cut into segments, one per run of
// characters that shares a line, a size and a baseline, each with its start and end in drawing
// coordinates, its height, character width, gap and its characters in TEXT code form.

#include "db/geom/dvt2d.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CZlBase;
class CZlStrAttr;

// One segment of a laid-out text.
struct CDxfTextSeg {
    tagDVT2D m_start{0.0, 0.0};
    tagDVT2D m_end{0.0, 0.0};
    double m_dHeight = 0.0;
    // Full-width character width: of the segment's size at creation; after ckSetSegEnds the
    // width that makes the segment's characters fill its length.
    double m_dWidth = 0.0;
    double m_dGap = 0.0;
    double m_dLength = 0.0;   // advance from the start to the end of the last character
    int m_nFull = 0;          // full-width and half-width characters of the widest line
    int m_nHalf = 0;
    uint8_t m_byLine = 0;     // text line the segment belongs to
    QString m_str;            // characters; TEXT codes once finished
    // Layout work: where the segment's characters start in the source text, the source
    // positions taken out of it without a split, and the decoration mark put at its front.
    int m_nSrcStart = 0;
    std::vector<int> m_aRemoved;
    QString m_strLead;
};

class CDxfTextSegs {
public:
    CDxfTextSegs() = default;
    CDxfTextSegs(const CDxfTextSegs&) = delete;
    CDxfTextSegs& operator=(const CDxfTextSegs&) = delete;

    // Count and decorations 0; all segments freed.
    void ckReset();
    // All segments freed.
    void ckClear();
    // Lays the text of attr out (sizes of its font record as they are, the text ratios of the
    // drawing), places the segments at the reference point turned by angle (radians) and gives
    // the total length. line: the line counter of the first line.
    double ckLayout(CZlBase* base, const CZlStrAttr& attr, const tagDVT2D& ref, double angle, uint8_t line);
    // Appends a segment at (x, y) whose characters start at srcIndex of the source; its text
    // starts with the decoration mark of an open overline or underline. split (when given)
    // gets srcIndex. 0.
    int ckAddSeg(double x, double y, double height, double width, double gap, uint8_t line, int srcIndex,
                 int* split);
    // The last segment's text into TEXT codes (marks U+E080 and U+E081 kept) with the counts
    // of its widest line; half + 2 x full of that line.
    int ckFinishSegText();
    // Each segment's text cut to its first line, its end along angle by its length and its
    // width from its characters. 1.
    int ckSetSegEnds(double angle);
    // Moves the segment starts by the placement code of a block length x height, turns them by
    // angle after dropping them by drop, and adds the reference point.
    void ckPlaceSegs(const tagDVT2D& ref, int place, double angle, double length, double height, double drop);
    // 0 when index is outside 0 to count - 1; else the segment's values (any out may be null).
    int ckGetSeg(int index, QString* text, tagDVT2D* start, tagDVT2D* end, double* width, double* height,
                 uint8_t* line) const;
    // Start of the first segment of the line and end of its last segment with text; 0 when no
    // segment has that line.
    int ckGetLineExtent(int line, tagDVT2D* start, tagDVT2D* end) const;

    int ckGetCount() const { return m_nCount; }
    const CDxfTextSeg* ckSegAt(int index) const {
        return index >= 0 && index < int(m_aSegs.size()) ? m_aSegs[size_t(index)].get() : nullptr;
    }

    int m_nCount = 0;
    int m_bOverline = 0;
    int m_bUnderline = 0;
    std::vector<std::unique_ptr<CDxfTextSeg>> m_aSegs;

private:
    // Ends the last segment at the source position end: its characters, TEXT codes and length.
    void finishAt(const QString& src, int end, double length);
};

// Moves the characters of text before its first line break (CR LF, CR, LF or U+E084) to the end
// of line and takes them and the break out of text; without a break the whole text is appended
// and text stays. 1 when a character was appended.
int _coTakeTextLine(QString& line, QString& text);
