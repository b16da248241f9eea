#include "ui/files/dxf_param_dialog.h"

#include "ui/kit/ctrl_id.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgDxfParamBase::CDlgDxfParamBase(const QString& templateName, QWidget* parent) : CqnDialog(templateName, parent) {}

void CDlgDxfParamBase::BuildTemplate() {
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(m_strPrmFile, this);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    tvui::SetDlgCtrlID(ok, IDOK);
    tvui::SetDlgCtrlID(cancel, IDCANCEL);
    layout->addWidget(buttons);
}

CDlgDxfInParam::CDlgDxfInParam(QWidget* parent) : CDlgDxfParamBase(QStringLiteral("DXFINPARAM"), parent) {}

CDlgDxfOutParam::CDlgDxfOutParam(QWidget* parent) : CDlgDxfParamBase(QStringLiteral("DXFOUTPARAM"), parent) {}
