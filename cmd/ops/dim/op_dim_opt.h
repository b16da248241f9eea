#pragma once
// Options of the dimension input commands without the command: the option bar of each kind
// (two for the radius and diameter kinds, one per shape) with its symbol lists, and the head
// of this family's option string (nine numbers).

#include <QString>

class CZlDef;
struct CKRBarItemDef;
struct CKRBarBmpList;

namespace dimopt {

// Controls of the bars.
enum DimBarItem : int {
    kDimItemMeasured = 31,
    kDimItemChain = 43,
    kDimItemValueEdit = 51,
    kDimItemDimStyle = 52,
    kDimItemStyleRead = 53,
    kDimItemDirection = 61,
    kDimItemValueShift = 62,
    kDimItemZeroDim = 63,
    kDimItemShape = 65,
    kDimItemLineRange = 66,
    kDimItemMeasureTarget = 68,
    kDimItemMeasureObj = 69,
    kDimItemValuePos = 70,
    kDimItemMultiLevel = 71,
    kDimItemSymbol = 72,
    kDimItemLevel = 73,
    kDimItemExtension = 81,
    kDimItemColour = 103,
    kDimItemPen = 108,
    kDimItemSpacing = 167,
    kDimItemSlant = 174
};

// The bar of a dimension kind (1-10; shape 1 gives the second bar of kinds 7 and 8); null for
// a kind without one.
const CKRBarItemDef* barDef(int kind, int shape);
// The symbol list of the kind's bar.
const CKRBarBmpList* symbolList(int kind);
// Entries of the value-position list of the kind and shape (2, 3 or 4; 0 without a bar).
int valuePosCount(int kind, int shape);
// Cuts the four symbol lists back to their built-in entries and appends the names of the
// user-defined symbols of def (up to the first empty name), images from 9227 on.
void loadUserSymbols(const CZlDef& def);
// The index of the first user-defined entry of the kind's list; -1 when it has none.
int firstUserSymbol(int kind);

// The nine numbers at the head of an option string.
struct DimOptionHead {
    int unitLen = 0, unitAng = 0;
    int colour1 = 0, pen1 = 0;   // line part: colour index, pen minus 1
    int colour2 = 0, pen2 = 0;   // value part
    int colourC = 0;             // centre-line colour code minus 17
    int layer = 0;               // layer number minus 1
    int rc = 0;                  // bit 0 of the attribute flags
};
// Every number within its table.
bool headValid(const DimOptionHead& h);
// "%d_" for each number, in order.
QString formatHead(const DimOptionHead& h);
// Reads the nine numbers from pos on and moves pos past them; false (pos unchanged) when
// fewer are read or one is out of range.
bool readHead(const QString& text, qsizetype& pos, DimOptionHead& h);
// The scale field at pos (up to the next '_' or the end) and the value 1/scale is taken from;
// false when it does not evaluate or is 0.
bool readScaleField(const QString& text, qsizetype pos, QString* field, double* value);

} // namespace dimopt
