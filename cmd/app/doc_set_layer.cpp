// The layer command (1372): the layer dialog on the drawing's layer table.

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/edit/op_del_markup.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "res/zil_res.h"
#include "ui/dialogs/layer_filter_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QWidget>

#include <optional>

namespace {

constexpr UINT kLayerHintDisplay = 2;

} // namespace

void CZilDoc::OnSetLayer() {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    grp->ckUpdateAllEnts(nullptr);
    // The dialog shows and edits the user's flags, not a running markup erase's display state.
    std::optional<CKMarkupLayerScope> userFlags(std::in_place, this);
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    grp->ckReSetLayerStatus();

    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    CDlgLayerFilter dlg(nullptr);
    dlg.m_nIDHelp = int(_ZilGetCommandHelpID(ID_SET_LAYER, 1));
    dlg.m_pDrawing = base;
    dlg.m_pLayers = pic->m_layers;
    dlg.m_nLayerCount = CZlPicInfo::kLayerCn;
    dlg.m_nActiveLayer = pic->ckGetCurLayer();
    dlg.m_bActiveOnly = pic->m_bOneLayerDisp;
    CKCmdPack remembered(CKCmdPack::kLoad, -1, int(ID_SET_LAYER));
    dlg.m_nView = ckCommandParam(ID_SET_LAYER, &remembered) ? int(remembered.m_pValues->ckGetValue(0)) : 0;
    if (dlg.DoModal() != IDOK) return;

    const int active = pic->ckGetCurLayer();
    if (dlg.m_bChanged || dlg.m_nActiveLayer != active) SetModifiedFlag(TRUE);
    pic->m_bOneLayerDisp = dlg.m_bActiveOnly ? 1 : 0;
    pic->ckSetCurLayer(dlg.m_nActiveLayer);
    // The bars and the sheet follow the new active layer.
    if (QWidget* main = ckGetMainFrameWnd()) tvui::SendMessage(main, WM_COMMAND, ID_FILTER_REFRESH, 0);
    ckOnDefComStyleChx(2);
    if (m_pSheetFrame) m_pSheetFrame->ckChangeOpe(this, m_pOperate, 1);
    grp->ckUpdateAllEnts(nullptr);
    // A running markup erase keeps the flags just chosen as the user's and shows its state again.
    userFlags.reset();
    grp->ckUpdateAllEnts(nullptr);
    base->ckSetFilterDisp();
    UpdateAllViews(nullptr, kLayerHintDisplay, nullptr);
    // Other values stored for the command are kept.
    remembered.m_nMode = CKCmdPack::kStore;
    remembered.m_pValues->ckSetValue(0, dlg.m_nView);
    ckCommandParam(ID_SET_LAYER, &remembered);
}
