#pragma once
// The variables of the parametric execution window: the look-up the formula calculator calls,
// the name in front of a record's "=", the list search, and the parametric data file (pairs of
// a variable name and its value, separated by ",", CR or LF).

#include "db/special/param_data.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CListCtrl;
class CKOpParamExe;

// The context handed to the calculator while the window lists or evaluates records.
struct CKParamVarCtx {
    const _CKParamExe* m_pParams = nullptr;
    int m_nParams = 0;
    CListCtrl* m_pList = nullptr;
    PA_VDAr* m_pVars = nullptr;
    QStringList m_astrAssigned;
    CKOpParamExe* m_pOpe = nullptr;

    // The calculator's look-up: TRUE with the value when the context's variables hold the name
    // with a value.
    static int ckGetVarValue(const char16_t* name, double& value, void* context);
};

// The variable name of a record's text: leading blanks and tabs skipped, ended at "=", a blank
// or tab, or the end; empty for none.
QString _kParseParamVarName(const QString& text);
// The display name of a parameter kind ("未知" for an unknown one).
QString _kGetParamKindName(int kind);
// The first row whose text in the column equals text; -1 for none or an empty text.
int _kFindListItem(const CListCtrl* list, const QString& text, int col);

// The name and value tokens of a data file's text, in pairs: tokens end at ",", CR or LF (the
// CRs and LFs right after an end are skipped, so blank lines vanish); an empty token where a
// name is due is passed over; a name without a value at the end is dropped.
std::vector<std::pair<QString, QString>> _kParseParamDataText(const QString& text);
// The leading number of a token (as the C library reads it); 0 when it starts with none.
double _kParamDataValue(const QString& token);
// The data file's text of name and value rows: "name,value" and CR LF a row.
QString _kComposeParamDataText(const std::vector<std::pair<QString, QString>>& rows);
