#pragma once
// Field names of parts-list lines and the helpers that find, count and merge the fields of
// the lines (the gathering itself is CZlEntGrp::_ckGetPListProp).

#include <QString>
#include <QStringList>

// One field name: a property name of up to 16 characters, or "_COUNT", "_SYMNAME",
// "_REFPT.X", "_REFPT.Y" (any other name beginning with "_" gives an empty field).
struct ZlPropName {
    char16_t m_szName[17];
};

// Characters a line holds per field (a value has at most 64).
constexpr int kPlistFieldRoom = 67;

// Index of the first name "_COUNT"; -1 when none.
int _kGetFieldCountIndex(int n, const ZlPropName* names);
// Position where field k of the tab-separated line starts (0 for k = 0, else just after the
// k-th tab); -1 when the line has fewer tabs.
int _kFindFieldPos(int k, const QString& line);
// Writes count into the line's count field (which holds "1").
void _kSetPropPlistCount(int countIndex, int count, QString& line);
// Removes the later copies of every line and writes how many there were into its count field;
// lines keep the order of their first appearance.
void _kFiltCountPropForPlist(int countIndex, QStringList& lines);
