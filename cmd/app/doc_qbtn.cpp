// The status bar's quick buttons run on the document, and the document's reaction to a change
// of the default styles.

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/str_util.h"
#include "db/geom/mvar.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

namespace {

// The whole client area, repainted at once.
constexpr LPARAM kHintWholeNow = 2;

} // namespace

// While this is set, ckOnQBtnExec leaves out the update of the entities but still marks the
// document as changed and repaints the views.
bool CZilDoc::s_bPrintPreviewOpen = false;

// Turns a button position into its command id and toggles the setting behind it. A missing
// application, an unknown position or a document without a database ends it with nothing changed.
void CZilDoc::ckOnQBtnExec(int index) {
    QBtnInfo info;
    CZilApp* app = ckGetZilApp();
    if (!app || !app->ckGetQBtnInfo(index, &info)) return;
    CZlBase* base = ckGetDBase();
    if (!base) return;
    CZlEnv* env = base->ckGetCZlEnv();
    bool redraw = true;
    switch (info.commandId) {
    case ID_QBTN_REFDISP: env->kSetEnvRefDisp(!env->kIsEnvRefDisp()); break;
    case ID_QBTN_EXPTDISP: env->kSetEnvExptDisp(!env->kIsEnvExptDisp()); break;
    case ID_QBTN_SYMBOLDISP: env->kSetEnvSymbolDisp(!env->kIsEnvSymbolDisp()); break;
    case ID_QBTN_PARAMDISP: env->kSetEnvParamDisp(!env->kIsEnvParamDisp()); break;
    case ID_QBTN_ANTDOSCV: env->kSetEnvAntDosCv(!env->kGetEnvAntDosCv()); break;
    case ID_QBTN_PENON: env->kSetEnvPenOn(!env->kIsEnvPenOn()); break;
    case ID_QBTN_DISPPENSW: env->kSetEnvDispPenSw(env->kIsEnvDispPenSw() ? 0 : 1); break;
    case ID_QBTN_DIMUNITDISP:
        env->kSetEnvDimUnitDisp(env->kIsEnvDimUnitDisp() ? 0 : 1);
        redraw = false;
        break;
    case ID_QBTN_GRID: env->kSetGrid(!env->kIsGridOn()); break;
    case ID_QBTN_PMODEREG:
        // This switch belongs to the program, not to the drawing, so the document is not marked as
        // changed.
        _CKMVar::sm_bPmodeRegSw = _CKMVar::sm_bPmodeRegSw ? 0 : 1;
        redraw = false;
        break;
    case ID_QBTN_NAVI:
        // Posted, so the command runs after this method has returned; whatever has to follow the
        // switch is left to that command's handler.
        tvui::PostMessage(ckGetMainFrameWnd(), WM_COMMAND, ID_NABI_SW, 0);
        redraw = false;
        break;
    case ID_QBTN_DYNAMICDRAG:
        tvui::PostMessage(ckGetMainFrameWnd(), WM_COMMAND, ID_ENABLE_DYNAMICDRAG, 0);
        redraw = false;
        break;
    case ID_QBTN_PRNSHEETDISP: env->kSetEnvPrnSheetDisp(!env->kIsEnvPrnSheetDisp()); break;
    case ID_QBTN_BACKLOCKCOLOR: env->m_byBackSSw = env->m_byBackSSw ? 0 : 1; break;
    case ID_QBTN_ONLYLOCKCOLOR: env->m_byOnlySSw = env->m_byOnlySSw ? 0 : 1; break;
    case ID_QBTN_CONFCOLOR: env->m_byConfCSw = env->m_byConfCSw ? 0 : 1; break;
    case ID_QBTN_MARKUPHIDE:
        env->m_byMarkupSw = env->m_byMarkupSw ? 0 : 1;
        // The display filter is set again before the common redraw below, so the views repaint
        // with the new markup state.
        base->ckSetFilterDisp();
        break;
    default:
        // 3018 and others do nothing.
        redraw = false;
        break;
    }
    // Everything below is for settings that alter the drawing's look: the entities are updated
    // first, then the views repaint from them, and the property sheet follows.
    if (!redraw) return;
    if (!s_bPrintPreviewOpen)
        if (CZlEntGrp* grp = thisEntGrp()) grp->ckUpdateAllEnts(nullptr);
    SetModifiedFlag();
    UpdateAllViews(nullptr, kHintWholeNow, nullptr);
    ckChangePropSheet(0, 1);
}

void CZilDoc::ckOnDefComStyleChx(int flags) {
    // The running command hears of the change first, even when the document has no database or
    // group.
    if (m_pOperate) m_pOperate->ckOnDefChange(0);
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return;
    if (flags & 1) {
        CZlPicInfo* pic = base->ckGetCZlPicInfo();
        const int layer = pic->ckGetDefLayer();
        const CZlLayer* rec = pic->ckGetLayer(layer);
        // A hidden default layer is shown again, since new entities placed on it would not be
        // seen. For layer 3, ckGetLayer is given 3 but ckSetLayerDisp is given 2.
        if (rec && (rec->m_byStatus & CZlLayer::ST_HIDDEN)) {
            pic->ckSetLayerDisp(layer - 1, 1);
            CKDReg2D reg;
            grp->ckReGetReg2D(&reg, 0);
            UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
        }
    }
    if (grp->ckIsFilterDispOn()) {
        // Sent rather than posted, so the refresh command is finished before the filter is applied
        // and the views repaint.
        tvui::SendMessage(ckGetMainFrameWnd(), WM_COMMAND, ID_FILTER_REFRESH, 0);
        base->ckSetFilterDisp();
        UpdateAllViews(nullptr, kHintWholeNow, nullptr);
    }
}

bool CZilDoc::s_ckIsPrivateChar(char16_t c) { return _muIsCntlCode(c); }
