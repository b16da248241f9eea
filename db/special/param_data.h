#pragma once
// Parameter values from value files: the reader, and the assignment of values and formulas
// to the parameters before an automatic execution.

#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class CKParamExeAr;
struct _CKParamExe;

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

// One variable of the parameters: a name used by the variable texts, its value, whether it has
// none yet and whether a formula or the user has settled it.
struct PA_VD {
    static constexpr int kNameMax = 41; // 40 characters and the terminating zero

    char16_t m_szName[kNameMax] = {};
    BYTE m_bUnset = 1;   // no value yet ("?")
    BYTE m_bDerived = 0; // settled by a formula or confirmed by the user
    double m_dValue = 0.0;

    QString ckGetName() const { return QString::fromUtf16(m_szName); }
    void ckSetName(const QString& name);
};
using PA_VDAr = std::vector<PA_VD>;

// The variables the records need values for, in order of first mention: the names formulas
// use and plain names, less the names assignments define (those come last, value 0, set).
// A variable whose plain record exists starts at that record's measured value, any other
// unset. presets: value texts given to the variables in table order ("", "?..." or a missing
// text: unset).
void _kBuildParamVars(PA_VDAr& table, const CKParamExeAr& records, const QStringList* presets);
// Adds or updates the variable: with a record its measured value (set), else unset; the
// derived flag cleared. 0 for an empty name.
int _kSetParamVar(PA_VDAr& table, const QString& name, const _CKParamExe* record);
// The variable of that exact name; null for none or an empty name.
PA_VD* _kFindParamVar(PA_VDAr& table, const QString& name);
const PA_VD* _kFindParamVar(const PA_VDAr& table, const QString& name);

// The defined name of an assignment: the text before the first "=", leading blanks and tabs
// skipped, ended at a blank or tab; empty for a text without "=".
QString _kParamLeftName(const QString& text);
// 1 when text can be a parameter's variable text: 1 to 40 characters, a name or an assignment
// whose formula parses whole.
int _kCheckParamText(const QString& text);
// The formula evaluated with the variables (a name not in the table or unset fails): the
// calculator's answer (1 success, 0 failure, -1 division by zero).
int _kEvalParamFormula(const PA_VDAr& table, const QString& formula, double& result);

// How an evaluated assignment treats its defined variable.
enum : int {
    kParamAssignAlways = 0, // takes the result
    kParamAssignOnce = 1,   // takes it only while not yet derived (then derived): the fixed table
    kParamAssignNever = 2,  // keeps its value
};
// Evaluates one record into its new value: an assignment's formula (its variable then set by
// assign), or the value of a plain name's variable, which becomes derived. false when the
// formula fails or the variable has no value; the record is then left as it was.
bool _kEvalParamRecord(PA_VDAr& table, _CKParamExe& record, int assign);
