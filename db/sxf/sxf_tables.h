#pragma once
// Conversion tables between the SXF attribute tables (layers, colours, line types, widths,
// fonts) and the drawing's numbers, and the process-wide reference-figure table.

#include "platform/win_types.h"

#include <QString>

#include <vector>

struct tagZlLTypeData;

// A growable table of unsigned 32-bit values; new elements are 0. Every access tests the
// index: one below 0 or beyond the end raises std::invalid_argument.
class CKSXFCvTab {
public:
    int GetSize() const { return int(m_v.size()); }
    UINT GetAt(int i) const;
    UINT& ElementAt(int i);
    UINT& operator[](int i) { return ElementAt(i); }
    UINT operator[](int i) const { return GetAt(i); }
    // Grows the table to i + 1 elements when it is shorter, then stores v (i must not be
    // negative).
    void SetAtGrow(int i, UINT v);
    void SetSize(int n);
    void RemoveAll() { m_v.clear(); }
    // The value at i as a signed number (reading tables hold -1 for names not listed).
    int ckGetInt(int i) const { return int(GetAt(i)); }
    // Whether i lies within the table.
    bool ckIsIn(int i) const { return i >= 0 && i < GetSize(); }

private:
    std::vector<UINT> m_v;
};

namespace sxfref {
// Stores value at index, growing the table with zeros.
void set(int index, int value);
// The entry at index; -1 beyond the end (and for a negative index).
int get(int index);
// Empties the table.
void clear();
} // namespace sxfref

namespace sxftab {
// Set by the writer while the drawing is saved with only its selection.
extern bool sm_bSaveSelOnly;
// The predefined colour names of the reading table, positions 1 to 16.
extern const char* const kPreColourNames[16];
// The names written for colours 1 to 8.
extern const char* const kWriteColourNames[8];
// The predefined line-type names of the reading table and the line type each gives
// (19 positions; 9, 11 and 14 empty).
extern const char* const kPreLTypeNames[19];
extern const int kPreLTypeNumbers[19];
// The user line-type names written for line types 2 to 8.
extern const char* const kWriteLTypeNames[7];
// Standard widths on reading (9) and on writing (10).
extern const double kReadWidths[9];
extern const double kWriteWidths[10];

// The nearest colour among colours 9 to 256 to rgb (sum of absolute channel differences);
// ties go to the lower number, or the higher one with higherWins.
int nearestColour(COLORREF rgb, bool higherWins);
// The nearest colours of the seven reference colours (deeppink ... lightgray).
void referenceColours(int out[7]);
// Reading: the line type of a predefined name (-1 when not listed).
int preLineTypeOf(const char* name);
// Reading: the colour of a predefined name, given the reference colours (-1 when not listed).
int preColourOf(const char* name, const int refs[7]);
// A pattern's value count as segments: reduced by one when odd.
int segmentCount(const tagZlLTypeData& lt);
// Reading: the line type of a user pattern of segment values with code; the first of line
// types 1 to 16 whose pattern matches, else (code - 16) / 2 + 8 kept within 1..16.
int userLineTypeOf(int segment, const double* pitch, int code);
// The value of a feature's code in a reading table: false after the reading box (the
// feature's name, code -1) when the code lies outside the table.
bool lookup(const CKSXFCvTab& tab, int code, const QString& feature, int& out);
// Takes the library's last message and shows it in the box (reading or writing); 0.
int libraryFailure(int reading);
// Closes the library's file and drops the message a failure leaves; the close's result.
int closeQuietly();
// After a failed read: true when the library's code is want (the message is taken either
// way); otherwise the reading box was shown.
bool endedWith(int want);
// A coded text field of a record as UTF-16 (up to its terminator or size bytes).
QString fromField(const char* buf, size_t size);
// Writing: the standard writing width a pen width is raised to (above 3.0 unchanged).
double writingWidth(double w);
// Restores the current folder when it leaves.
struct FolderGuard {
    QString saved;
    FolderGuard();
    ~FolderGuard();
};
} // namespace sxftab

// A value of the composite-curve map of CZlBase (reading: a composite-curve record; writing:
// an entity's code array); the map owns it.
class CKSXFMapVal {
public:
    virtual ~CKSXFMapVal() = default;
};

// A composite figure found by the pre-scan of a read.
struct SXFSFigInfo {
    int type = 0;                   // type flag of the definition, 1 to 4
    double scale = 1.0;             // scale of the last placement (or of the enclosing figure)
    double x = 0.0;                 // placement point, millimetres
    double y = 0.0;
    SXFSFigInfo* parent = nullptr; // enclosing figure, null on the sheet
};
