#pragma once
// Parameter values from value files: the reader, and the assignment of values and formulas
// to the parameters before an automatic execution.

#include <QString>
#include <QStringList>
#include <QStringView>

class CKParamExeAr;

// Reads a value file (UTF-16 with a byte-order mark, else code page 932; a line feed ends a
// line, carriage returns are ignored, fields are comma-separated): the first field of every
// line that has one, as a number printed with round-trip precision, is appended to out.
// 0 when the file cannot be read or is empty, when a line's first field begins with "?", or
// when one of a line's first 20 fields is neither a number nor begins with "?".
int _ZlLoadParamData(const QString& path, QStringList& out);
// The same over the text of a value file.
int _ZlParseParamData(QStringView text, QStringList& out);

// Gives every record its new value: the value texts go in order to the input variables (the
// names of plain records and the names formulas use, in order of first mention; "?", an empty
// or a missing text leaves one without value), formulas "name=expression" are evaluated in
// record order (arithmetic only) and, unless keepResults, their results are seen by later
// formulas. false as soon as a formula fails or a plain record's variable has no value.
bool _ZlPreSetParamData(CKParamExeAr& records, const QStringList& values, int keepResults);
