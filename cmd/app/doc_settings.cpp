// The document's settings commands: the environment sheet (1374), the initial values of all
// items (1391) and of the running command (1393), the option-value service of the menus and
// the dimension sub-commands, and the outside commands (2900-2999).

#include "cmd/app/doc.h"
#include "platform/run_program.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "cmd/pages/zorp_solid_dialog.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "res/zil_res.h"
#include "ui/dialogs/disp_filter.h"
#include "ui/dialogs/set_lstyle_dialog.h"
#include "ui/frame/cmd_pack.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_small.h"
#include "ui/sheets/settings_sheets.h"

#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <memory>

// Runs the settings dialogs on the drawing's data and then brings whatever depends on that data up
// to date. The environment and initial-value sheets work on a copy, and a cancelled sheet returns
// before any follow-up step. If one of the two static runners is set, it receives the copy in
// place of the sheet and the same follow-up runs after it. For the running command, the
// operation's ids pick a temporary sample entity that exists only while the sheet needs it.
// ckAddSettingsHandlers ties the command ids to the methods.
CZilDoc::EnvSheetRunner CZilDoc::s_envSheetRunner;
CZilDoc::InitSheetRunner CZilDoc::s_initSheetRunner;

namespace {

// Hint 2: the display attributes changed.
constexpr LPARAM kHintSettingsAttr = 2;
// Option-value exchange kinds of the packet (as the drag menu sends them).
constexpr int kSettingsPackRead = 0;
constexpr int kSettingsPackWrite = 7;

// What every settings sheet does first: the mouse let go and the active view's focus taken.
void settingsReleaseInput(CZilDoc* doc) {
    // A widget that still grabs the mouse would receive every mouse event, so the sheet opened
    // next could not be clicked.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (CZilView* view = doc->ckGetActiveView()) view->clearFocus();
}

// The entity type code (and dimension kind) of the sample the running command's sheet shows.
struct SettingsSample {
    int type = 0; // 0: none
    // Stays 0 except for the one dimension mode that needs a kind, and 0 leaves the sample's kind
    // as it was created.
    int dimKind = 0;
};

} // namespace

// ---- the environment sheet ----

int CZilDoc::ckDoSetZilEnv(int startPage) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    CZlEntGrp* root = thisEntGrpRoot();
    if (!base || !grp || !root) return 0;
    settingsReleaseInput(this);
    CZlEnv* env = base->ckGetCZlEnv();
    CZlEnv work(*env);
    // The offset, the scale and the print scale are read before the sheet runs, because the
    // environment is overwritten in place and the old values are needed for the comparisons below.
    const double oldOffset = env->m_dDimTxtOff;
    double oldScale = 1.0;
    env->ckGetPScale(&oldScale, nullptr);
    double printScale = 1.0;
    base->ckGetPrintScale(&printScale);
    // Print scale relative to the drawing scale, kept so that the proportion survives a scale
    // change. With an old scale of 0 the print scale itself serves as the ratio, which avoids a
    // division by zero.
    const double ratio = oldScale != 0.0 ? printScale / oldScale : printScale;
    if (s_envSheetRunner) {
        // Any answer but IDOK drops the copy and leaves the drawing's environment as it was.
        if (s_envSheetRunner(work, startPage) != IDOK) return 0;
        *env = work;
    } else {
        // The sheet copies its working copy into the drawing when something changed.
        CDlgSetEnvValue sheet(QStringLiteral(u"環境設定"), ckGetMainFrameWnd(), startPage);
        // The sheet's working copy and drawing pointer are static, so they have to be filled
        // before DoModal starts.
        CDlgSetEnvValue::sm_cZlWrk = work;
        CDlgSetEnvValue::sm_pcZlBase = base;
        sheet.SetHelpID(int(_ZilGetCommandHelpID(ID_SET_ENV, 0)));
        const int answer = sheet.DoModal();
        // Cleared before the answer is looked at, so that a cancelled sheet does not leave the
        // drawing's pointer behind either.
        CDlgSetEnvValue::sm_pcZlBase = nullptr;
        if (answer != IDOK) return 0;
    }
    // The same env pointer now shows the accepted values. Each dimension of the edited group is
    // told both offsets, and only when they differ.
    const double newOffset = env->m_dDimTxtOff;
    if (newOffset != oldOffset)
        for (int i = 0; i < grp->ckGetEntCn(); ++i)
            if (CZlEnt* e = grp->ckGetEntAt(i); e && e->ckIsDimEnt())
                static_cast<CZlDim*>(e)->ckOnEnvTextOffsetChx(oldOffset, newOffset);
    double newScale = oldScale;
    env->ckGetPScale(&newScale, nullptr);
    // The root group gets the factor between the scales, not the new scale: going from 0.5 to 0.25
    // passes 0.5. An old scale of 0 gives no factor, so the step is skipped.
    if (newScale != oldScale && oldScale != 0.0) root->coOnEnvPScaleChx(newScale / oldScale);
    env->ckOnNewEnv();
    grp->ckUpdateAllEnts(nullptr);
    ckShowEnvInStatusBar();
    // With an old scale of 0.5 and a print scale of 1.0 the ratio is 2, so a new scale of 0.25
    // gives a print scale of 0.5.
    const double newPrint = newScale * ratio;
    base->ckSetPrintScale(&newPrint);
    SetModifiedFlag(TRUE);
    root->coInvalidateTrim(3);
    UpdateAllViews(nullptr, kHintSettingsAttr, nullptr);
    if (m_pSheetFrame) m_pSheetFrame->ckChangeOpe(this, m_pOperate, 1);
    ckChangePropSheet(0, 1);
    return 1;
}

void CZilDoc::cxUpdateBarScale() { ckShowEnvInStatusBar(); }

// ---- display filter ----

void CZilDoc::OnSetShowfilt() {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* root = thisEntGrpRoot();
    if (!base || !root) return;
    CDlgDispFilter dlg(nullptr);
    dlg.m_nHelpID = _ZilGetCommandHelpID(ID_SET_SHOWFILT, 0);
    // The dialog gets the address of the drawing's own filter, not a copy, so nothing has to be
    // stored back after OK.
    dlg.m_pFilter = &base->theFilterDisp();
    base->coGetColorUsedMap(dlg.m_abColorUsed, 1);
    if (dlg.DoModal() != IDOK) return;
    // The entities are updated from the root group after the filter is set and before the views
    // redraw, so the redraw comes last.
    base->ckSetFilterDisp();
    root->ckUpdateAllEnts(nullptr);
    UpdateAllViews(nullptr, kHintSettingsAttr, nullptr);
}

// ---- line styles ----

void CZilDoc::OnSetLinSty() {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    CPdlgSetLStyle dlg(nullptr);
    // The dialog works through these two pointers into the drawing; after OK this method only
    // refreshes the property sheet.
    dlg.m_pZlEnv = base->ckGetCZlEnv();
    dlg.m_pZlBase = base;
    if (dlg.DoModal() != IDOK) return;
    ckChangePropSheet(0, 1);
}

// ---- 3D export ----

void CZilDoc::OnBrandelSolid() {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    CDlgZorpSolid dlg(nullptr);
    dlg.m_pBase = base;
    dlg.DoModal();
}

// ---- initial values ----

int CZilDoc::ckSampleEntType(UINT nameId, UINT modeId, int coordSecond, int* dimKind) {
    // Maps a command's name id to the entity type of its sample; two of the names also look at the
    // mode. Name 10013 with mode 10219 and coordSecond 1 gives type 71 and kind 26, while any
    // other mode of 10013 gives type 12 and kind 0. An id that is not listed, 0 included, gives
    // type 0, which means no sample.
    SettingsSample s;
    switch (nameId) {
    case 1277: s.type = 62; break;  // datum
    case 10006: s.type = 2; break;  // point
    case 10007: s.type = 7; break;  // hole mark
    case 10011: s.type = 27; break; // projection view: a symbol
    case 10012: s.type = 10; break; // text
    case 10013:
        if (modeId == 10219) {
            s.type = 71;
            s.dimKind = coordSecond ? 26 : 25;
        } else {
            s.type = 12;
        }
        break;
    case 10014: s.type = 21; break; // pointer
    case 10015: s.type = 25; break; // hatching
    case 10017: s.type = 46; break; // parts list
    case 10027: s.type = 1; break;  // construction line
    case 10064: s.type = modeId == 10267 ? 48 : 0; break;
    case 10084: s.type = 60; break; // tolerance
    default: break;
    }
    // The caller may pass null when it needs only the type; otherwise the kind is written every
    // time, also as 0.
    if (dimKind) *dimKind = s.dimKind;
    return s.type;
}

// Mode 2 shows the values of the running command, the other mode those of all items. The sample is
// only borrowed: the caller creates and deletes it. Returns 1 after OK, and 0 on cancel or without
// a drawing.
int CZilDoc::ckRunInitSheet(int mode, CZlEnt* sample) {
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    settingsReleaseInput(this);
    if (s_initSheetRunner) {
        CZlDef work(*base->thisDef());
        if (s_initSheetRunner(work, mode, sample) != IDOK) return 0;
        *base->thisDef() = work;
    } else {
        // Mode and sample are static and are set ahead of the sheet object, so they are already in
        // place while its constructor runs.
        CDlgSetInitValue::sm_iInitMode = mode;
        CDlgSetInitValue::sm_pcEnt = sample;
        CDlgSetInitValue sheet(mode == 2 ? QStringLiteral(u"実行中コマンド初期値") : QStringLiteral(u"全項目初期値"),
                               ckGetMainFrameWnd(), -1);
        CDlgSetInitValue::sm_pcZlBase = base;
        CDlgSetInitValue::sm_cZlWrk = *base->thisDef();
        sheet.SetHelpID(int(_ZilGetCommandHelpID(mode == 2 ? ID_SET_INIVALUE_EXE : ID_SET_INIVALUE, 0)));
        const int answer = sheet.DoModal();
        // The caller deletes the sample once this method returns, so the static pointer must not
        // outlive the sheet, whatever the answer.
        CDlgSetInitValue::sm_pcEnt = nullptr;
        CDlgSetInitValue::sm_pcZlBase = nullptr;
        if (answer != IDOK) return 0;
    }
    tvui::SendMessage(ckGetMainFrameWnd(), WM_COMMAND, ID_FILTER_REFRESH, 0);
    ckOnSysDefChx();
    SetModifiedFlag(TRUE);
    return 1;
}

void CZilDoc::OnSetIniValue() { ckRunInitSheet(1, nullptr); }

void CZilDoc::OnSetExevalue() {
    // Without an operation both ids are 0, which leads to no sample and so to the sheet for all
    // items.
    const UINT nameId = m_pOperate ? m_pOperate->ckGetCmdNameID() : 0;
    const UINT modeId = m_pOperate ? m_pOperate->ckGetModeNameID() : 0;
    // The coordinate-dimension command's second kind: at step 12 with its second switch set.
    const int coordSecond =
        m_pOperate && m_pOperate->ckGetPoint() == 12 && m_pOperate->ckGetCoordDimSwitch2() ? 1 : 0;
    int dimKind = 0;
    const int type = ckSampleEntType(nameId, modeId, coordSecond, &dimKind);
    CZlEnt* sample = type ? CZlEnt::ckCreate(type, thisEntGrp()) : nullptr;
    // The kind goes in before the sheet opens, and the cast is valid only because ckIsDimEnt was
    // asked first.
    if (sample && dimKind && sample->ckIsDimEnt()) static_cast<CZlDim*>(sample)->m_dimAttr.m_byKind = BYTE(dimKind);
    // If no sample could be made, the command falls back to mode 1, the sheet for all items.
    ckRunInitSheet(sample ? 2 : 1, sample);
    // Deleted only after the sheet has closed, since the sheet holds a pointer to it while it
    // runs.
    if (sample) sample->ckDel();
}

// ---- option values ----

void CZilDoc::valueSet(UINT command, int index, double value) {
    CKCmdPack pack(kSettingsPackRead, -1, int(command));
    // The message points at the packet, so the changes made to the packet below travel with the
    // second send. The first send asks for the present values, and the second returns them with
    // one slot replaced.
    zilmsg::OpParam message{int(command), &pack};
    zilmsg::send(message);
    pack.m_nMode = kSettingsPackWrite;
    // An index outside the slots changes no value, but the packet is still sent back in write
    // mode.
    if (index >= 0 && index < CKCmdPrmValue::kSlots) {
        pack.m_pValues->ckSetValue(index, value);
        pack.m_nIndex = index;
    }
    zilmsg::send(message);
}

// ---- outside commands ----

QStringList CZilDoc::s_ckSplitCommandLine(const QString& line) { return plat::splitCommandLine(line); }

void CZilDoc::OnOutsideCmd(UINT id) {
    // The entry number counts from the start of the id range: ID_OUTSIDE_FIRST + 3 is entry 3.
    const int n = int(id - ID_OUTSIDE_FIRST);
    CZilApp* app = ckGetZilApp();
    CkProfileOutsideCmd* outside = app ? app->ckGetOutsideCmd() : nullptr;
    QString line;
    if (!outside || !outside->GetCmdLine(n, line)) {
        const QString what = QStringLiteral("%1 %2").arg(QStringLiteral("外部ｺﾏﾝﾄﾞ")).arg(n);
        _ZilMessageBoxEx(2147, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(what));
        return;
    }
    // Program and arguments as the line gives them; no shell ever sees the line.
    QStringList args = s_ckSplitCommandLine(line);
    // takeFirst removes the program from the list, so args then holds the arguments alone.
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    // A detached process keeps running after this program ends. An entry whose line holds no
    // program gets the same message as a program that does not start.
    if (program.isEmpty() || !QProcess::startDetached(program, args)) {
        QString name;
        outside->GetCmdName(n, name, 0);
        _ZilMessageBoxEx(2104, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(name));
    }
}

void CZilDoc::OnUpdateOutsideCmd(CCmdUI* cmdUI) {
    // The rule call takes an address for a second answer, which is not used here.
    int markable = 0;
    const int on = ckOpeCommandRule(cmdUI->m_nID, &markable);
    cmdUI->Enable(on && !ckIsInPlace() ? TRUE : FALSE);
}

// ---- the command map ----

void CZilDoc::ckAddSettingsHandlers(CKCmdMap& m) {
    // The handlers capture this document, so the map must not call them after the document is
    // gone.
    m.OnCommand(ID_SET_ENV, [this] { ckDoSetZilEnv(-1); });
    m.OnCommand(ID_SET_INIVALUE, [this] { OnSetIniValue(); });
    m.OnCommand(ID_SET_SHOWFILT, [this] { OnSetShowfilt(); });
    m.OnCommand(ID_SET_LAYER, [this] { OnSetLayer(); });
    m.OnCommand(ID_SET_LINSTY, [this] { OnSetLinSty(); });
    m.OnCommand(ID_ZORP_SOLID, [this] { OnBrandelSolid(); });
    m.OnCommand(ID_SET_INIVALUE_EXE, [this] { OnSetExevalue(); });
    m.OnUpdate(ID_SET_INIVALUE_EXE, [this](CCmdUI* ui) { ckEnableHandled(ui, !ckIsCmdLocked()); });
    m.OnCommandRange(ID_OUTSIDE_FIRST, ID_OUTSIDE_LAST, [this](UINT id) { OnOutsideCmd(id); });
    m.OnUpdateRange(ID_OUTSIDE_FIRST, ID_OUTSIDE_LAST, [this](CCmdUI* ui) { OnUpdateOutsideCmd(ui); });
}
