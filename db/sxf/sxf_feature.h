#pragma once
// Helpers shared by the SXF feature converters and writers: placement tables, the degree
// conversion of the writers, coded strings, and the header codes of an entity.

#include "db/geom/dvt2d.h"

#include <QByteArray>
#include <QString>

class CZlEnt;
class CZlEntGrp;

namespace sxffeat {

// The drawing's reference-point code of an SXF placement code (0 to 9) of horizontal or
// vertical text; codes outside 1 to 9 give 1.
int placeFromSxf(int code, bool vertical);
// The SXF placement code of a drawing's reference-point code (the transposed 3 by 3 grid);
// codes outside 0 to 9 give 1.
int placeToSxf(int code);

// Radians to written degrees in [0, 360): below 1e-6 in magnitude 0, one turn added to a
// negative result or taken from one of 360 or more, and a result within 1e-6 of 360 gives 0.
double degrees(double rad);

// Reduces an angle of very large magnitude (more than a thousand turns) to one turn, so that
// the normalising loops stay short; other angles are returned unchanged.
double tameAngle(double rad);

// The coded bytes of a field (up to its terminator, at most max bytes), cut before a lead
// byte that would lose its trail byte.
QByteArray codedField(const char* field, int size, int max);
// text in code page 932 cut to at most max bytes without splitting a double-byte character.
// Characters the code page lacks become "?" and are counted (noteReplaced).
QByteArray codedCut(const QString& text, int max);

// The characters of a write that code page 932 lacks, each written as "?": reset when a write
// starts, counted by noteReplaced for every text it converts, told once when it ends.
void resetReplaced();
void noteReplaced(QStringView text);
int replacedCount();

// Header codes of an entity written by a curve feature: layer, colour, line type, width.
// Tables are the drawing's (the lookups throw std::invalid_argument beyond a table).
struct Codes {
    int layer = 0;
    int colour = 0;
    int ltype = 0;
    int width = 0;
};
Codes codesOf(CZlEntGrp& grp, CZlEnt& ent);

// The output error box with the library's last message; 0.
int writeFailure();

} // namespace sxffeat
