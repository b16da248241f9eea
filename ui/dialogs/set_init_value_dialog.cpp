/*
 * Runs the initial-values sheet on class-wide pointers that the caller sets beforehand, and turns
 * its answer into "store" or "nothing to do". The constructor copies the entity's layer from them,
 * DoModal runs the dialog and compares the proposed defaults with the current ones by their
 * serialized bytes, and only a real difference is written to the database.
 */
#include "ui/dialogs/set_init_value_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/head.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "ui/kit/kit_modal.h"

#include <QByteArray>

namespace {

// The record of the defaults as files keep it: two sets are the same when these bytes are.
QByteArray initDefBytes(const CZlDef& def) {
    plat::CMemFile f;
    try {
        def.ckWrite(&f, CZlHead::kCurRevision);
    } catch (const plat::CException&) {
        // A failed write gives an empty array, so the exception does not leave DoModal.
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

} // namespace

int CDlgSetInitValue::sm_nInitMode = 0;
CZlEnt* CDlgSetInitValue::sm_pEnt = nullptr;
CZlDef* CDlgSetInitValue::sm_pCurDef = nullptr;
CZlDef* CDlgSetInitValue::sm_pWorkDef = nullptr;
CZlBase* CDlgSetInitValue::sm_pBase = nullptr;
int CDlgSetInitValue::sm_nEntLayer = 0;
int CDlgSetInitValue::sm_nCurLayer = 0;

CDlgSetInitValue::CDlgSetInitValue(const QString& caption, QWidget* parent, int page)
    : QDialog(parent), m_nLayer(sm_nEntLayer), m_nPage(page) {
    setWindowTitle(caption);
}

CDlgSetInitValue::~CDlgSetInitValue() = default;

void CDlgSetInitValue::OnButnSave() {
    if (sm_nInitMode == 0) m_bFinish = 1;
}

int CDlgSetInitValue::DoModal() {
    // The pages are not built yet: nobody can change the values here.
    if (!plat::hasModalDialogHandler()) return IDCANCEL;
    const int answer = tvui::execModal(this, 0, [this](int button) { done(button); });
    if (answer != IDOK || !sm_pWorkDef || !sm_pBase) return IDCANCEL;
    const bool layerChanged = m_nLayer != sm_nCurLayer;
    // Without current defaults to compare with, the proposed ones count as changed.
    const bool defChanged = !sm_pCurDef || initDefBytes(*sm_pWorkDef) != initDefBytes(*sm_pCurDef);
    if (!layerChanged && !defChanged) return IDCANCEL;
    // A change of layer alone also ends with IDOK but leaves the database defaults untouched; the
    // caller takes the layer from m_nLayer.
    if (defChanged) *sm_pBase->thisDef() = *sm_pWorkDef;
    return IDOK;
}
