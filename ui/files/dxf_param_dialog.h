#pragma once
// The DXF/DWG input and output conversion-parameter dialogs. The caller sets the parameter
// file before DoModal and reads the one the user ended with after IDOK. The parameter pages
// themselves come with the conversion front end: for now the dialogs show the file and
// offer OK and Cancel.

#include "ui/kit/qn_dialog.h"

#include <QString>

class CDlgDxfParamBase : public CqnDialog {
public:
    CDlgDxfParamBase(const QString& templateName, QWidget* parent);
    // The parameter file edited.
    QString m_strPrmFile;

protected:
    void BuildTemplate() override;
};

class CDlgDxfInParam : public CDlgDxfParamBase {
public:
    explicit CDlgDxfInParam(QWidget* parent = nullptr);
};

class CDlgDxfOutParam : public CDlgDxfParamBase {
public:
    explicit CDlgDxfOutParam(QWidget* parent = nullptr);
};
