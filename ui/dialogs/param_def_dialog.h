#pragma once
// The parameter table editor of the parametric placements: rows of parameter values edited
// modally. Until the editor's page is built it shows nothing and answers 0 (not confirmed),
// leaving the rows as they are.

#include <QString>
#include <QStringList>

// The rows edited (emptied first by the editor), an optional caption and the calling command's
// id (unused); 1 when the user confirmed, the rows then holding the table entered.
int Zilui_DlgParamDef(QStringList* rows, const QString* caption, int cmdId);
