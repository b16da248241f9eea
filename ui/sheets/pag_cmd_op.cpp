/*
 * Shows the command-behaviour options as combos, edits and radio buttons, with the page's members
 * holding the values between the controls and their storage. OnReset fills the members from the
 * sheet's setting file or, when there is none, from the running program's static values, and
 * DoDataExchange carries them to and from the controls. OnApply goes the other way: it checks the
 * edits, collects the controls, writes the profile and then, without a setting file, updates the
 * running values too. Between those transfers OnCmdMsg and enableByValues keep the dependent
 * controls enabled or greyed to match the current choices.
 */
#include "ui/sheets/pag_cmd_op.h"

#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_set_base.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace {

// A kit edit for a whole number in a range, without the modified-state colours.
void intRange(CqnEdit* e, double min, double max) {
    // Callers pass the result of a dynamic_cast, which is null when the control is missing or of
    // another class.
    if (!e) return;
    e->SetRange(QNEDIT_KIND_INT, min, max, 1.0);
    // Only the QNEDIT_COLOR bit is cleared; the edit's other attributes stay as they were.
    e->SetAttr(e->GetAttr() & ~DWORD(QNEDIT_COLOR));
}

} // namespace

CPageCmdOpC::CPageCmdOpC() : CqnPropertyPage(27401, 0) { SetCaption(tvsheet::optText(u"コマンド操作性")); }

CPageCmdOpC::~CPageCmdOpC() = default;

// Both lambdas place a control on the grid line given by the shared counter row and advance it by
// one, so the order of the calls is the order on the page.
void CPageCmdOpC::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    g->setVerticalSpacing(4);
    int row = 0;
    auto combo = [&](int id, const char16_t* label, std::initializer_list<const char16_t*> items) {
        CKPagSetBase::addRow(g, row++, 0, tvsheet::optText(label), CKPagSetBase::makeCombo(this, id, items));
    };
    auto edit = [&](int id, const char16_t* label, const char16_t* range) {
        CqnEdit* e = CKPagSetBase::makeEdit(this, id);
        // Routes the edit's key presses through this page's eventFilter, which handles Enter.
        e->installEventFilter(this);
        auto* box = new QHBoxLayout;
        box->addWidget(e, 1);
        if (range) box->addWidget(new QLabel(tvsheet::optText(range), this));
        g->addWidget(new QLabel(tvsheet::optText(label), this), row, 0);
        g->addLayout(box, row++, 1);
        // The row counter has already moved on, so the label just added is at row - 1. As its
        // buddy, the edit takes the focus when the label's mnemonic is pressed.
        if (auto* l = qobject_cast<QLabel*>(g->itemAtPosition(row - 1, 0)->widget())) l->setBuddy(e);
    };
    // The position of an entry in these combos is the value that is exchanged and stored: the
    // third character size gives 2. IDC_SELFIL and IDC_DDRAG are stored inverted. Reordering
    // entries or inserting one in the middle would change the meaning of values already saved.
    combo(IDC_SELFIL, u"選択フィルタの状態保持(&E)：", {u"システム", u"図面毎"});
    combo(IDC_PRMCHR, u"測定変更値の文字サイズ(&Z)：", {u"小", u"中", u"大"});
    edit(IDC_LISTCNT, u"リボンバーの数値リスト履歴数(&R)：", nullptr);
    {
        auto* box = new QHBoxLayout;
        auto* r0 = new QRadioButton(tvsheet::optText(u"文字ｻｲｽﾞのままで表示(&T)"), this);
        auto* r1 = new QRadioButton(tvsheet::optText(u"より小さければ拡大表示(&S)"), this);
        tvui::SetDlgCtrlID(r0, IDC_TXSW0);
        tvui::SetDlgCtrlID(r1, IDC_TXSW1);
        auto* group = new QButtonGroup(this);
        group->addButton(r0);
        group->addButton(r1);
        auto* size = CKPagSetBase::makeCombo(this, IDC_TXSIZE, {});
        // The entries are the sizes 8 to 26 themselves. This combo is exchanged by its text, not
        // its index, so "12" means size 12 although it is the fifth entry.
        for (int i = 8; i <= 26; ++i) size->addItem(QString::number(i));
        box->addWidget(r0);
        box->addWidget(r1);
        box->addWidget(size);
        g->addLayout(box, row++, 0, 1, 2);
    }
    combo(IDC_CLINE, u"仮想線の方向指示(&C)：", {u"間隔値で自動判定", u"配置方向を指示"});
    combo(IDC_PNTENT, u"変形－端点処理－指示要素に伸縮(&M)：", {u"指示点方向を伸縮", u"最寄の端点を伸縮"});
    combo(IDC_WHEEL, u"マウスホイール表示操作(&H)：", {u"拡大・縮小(上：ズームイン)", u"拡大・縮小(下：ズームイン)", u"上下移動"});
    combo(IDC_MSELDP, u"重なり選択のダイアログ(&D)：", {u"選択位置の近くに表示", u"前回の位置に表示", u"リボンバーに表示"});
    combo(IDC_SAVEAS, u"「名前を付けて保存」のﾃﾞﾌｫﾙﾄ保存先(&F)：", {u"すべて最後の保存先", u"既存図面だけは元と同じ"});
    combo(IDC_SELRESTORE, u"コピー後の「復帰」動作(&Q)：", {u"コピー元の図形を選択", u"コピーした図形を選択"});
    combo(IDC_DDRAG, u"ダイナミックドラッグ設定(&A)：", {u"有効", u"無効"});
    edit(IDC_DDRAGLEN, u"判定距離(&Y)：", u"(１～５０)");
    edit(IDC_NODEOBJ, u"移動ポイントを表示する要素最大数(&O)：", u"(０～１００)");
    edit(IDC_DIMLEN, u"寸法コマンドの要素計測判定距離(&J)：", u"(１～５０)");
    g->setRowStretch(row, 1);
}

// OnReset runs first so that the members hold the stored values before the base class and the
// transfer below use them. The limits set here are the ones OnApply checks against.
BOOL CPageCmdOpC::OnInitDialog() {
    OnReset();
    CqnPropertyPage::OnInitDialog();
    intRange(dynamic_cast<CqnEdit*>(GetDlgItem(IDC_LISTCNT)), 7, 30);
    intRange(dynamic_cast<CqnEdit*>(GetDlgItem(IDC_DDRAGLEN)), 1, 50);
    intRange(dynamic_cast<CqnEdit*>(GetDlgItem(IDC_NODEOBJ)), 0, 100);
    intRange(dynamic_cast<CqnEdit*>(GetDlgItem(IDC_DIMLEN)), 1, 50);
    // Repeated after the ranges are set, so the values go into edits that already work as
    // whole-number edits.
    UpdateData(FALSE);
    enableByValues();
    return TRUE;
}

void CPageCmdOpC::enableByValues() {
    if (!HasWindow()) return;
    // The size combo matters only for the second radio button, which enlarges text smaller than
    // the chosen size.
    EnableDlgItem(UINT(IDC_TXSIZE), m_nTxSw == 1 ? TRUE : FALSE);
    // The two drag distances only mean something while the dynamic drag is on.
    EnableDlgItem(UINT(IDC_NODEOBJ), m_nDDrag == 0 ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_DDRAGLEN), m_nDDrag == 0 ? TRUE : FALSE);
}

// Runs in both directions: UpdateData(FALSE) shows the members and UpdateData(TRUE) collects the
// controls. A new option needs a line here as well as in OnReset and OnApply.
void CPageCmdOpC::DoDataExchange(CDataExchange* pDX) {
    CqnPropertyPage::DoDataExchange(pDX);
    tvui::DDX_CBIndex(pDX, IDC_SELFIL, m_nSelFil);
    tvui::DDX_CBIndex(pDX, IDC_PRMCHR, m_nPrmChr);
    DDX_Text(pDX, IDC_LISTCNT, m_nListCnt);
    tvui::DDX_Radio(pDX, IDC_TXSW0, m_nTxSw);
    tvui::DDX_CBString(pDX, IDC_TXSIZE, m_strTxSize);
    tvui::DDX_CBIndex(pDX, IDC_CLINE, m_nCLine);
    tvui::DDX_CBIndex(pDX, IDC_PNTENT, m_nPntEnt);
    tvui::DDX_CBIndex(pDX, IDC_WHEEL, m_nWheel);
    tvui::DDX_CBIndex(pDX, IDC_MSELDP, m_nMSelDp);
    tvui::DDX_CBIndex(pDX, IDC_SAVEAS, m_nSaveas);
    tvui::DDX_CBIndex(pDX, IDC_SELRESTORE, m_nSelRestore);
    tvui::DDX_CBIndex(pDX, IDC_DDRAG, m_nDDrag);
    DDX_Text(pDX, IDC_DDRAGLEN, m_nDDragLen);
    DDX_Text(pDX, IDC_NODEOBJ, m_nNodeObj);
    DDX_Text(pDX, IDC_DIMLEN, m_nDimLen);
    // Follows the combo value just exchanged, so a transfer in either direction also refreshes
    // this edit's enabled state.
    if (HasWindow()) EnableDlgItem(UINT(IDC_NODEOBJ), m_nDDrag == 0 ? TRUE : FALSE);
}

// Reloads the members from one of two sources and then redraws the controls if the window exists.
// It may run before that, since only the members are needed to hold the values.
void CPageCmdOpC::OnReset() {
    const QString file = tvsheet::optionFileOf(this);
    if (!file.isEmpty()) {
        CkProfileCustomize c(nullptr, file);
        // The first combo entry is the system-wide state, so the flag is inverted: a set flag
        // gives index 0, a cleared one index 1. OnApply inverts it back.
        m_nSelFil = c.ReadSelFiltSysHold() ? 0 : 1;
        m_nPrmChr = c.ReadPrmCharSize();
        m_nListCnt = c.ReadRBListCnt();
        // The member is text while the profile works with a number, so the current size is handed
        // in as a number and the result turned back into text.
        int size = m_strTxSize.toInt();
        c.ReadTxSwSize(m_nTxSw, size);
        m_strTxSize = QString::number(size);
        m_nCLine = c.ReadSwCLineDrag();
        m_nPntEnt = c.ReadSwChxPntEnt();
        m_nWheel = c.ReadSwWheelExec();
        m_nMSelDp = c.ReadMSelDpMode();
        m_nSaveas = c.ReadSaveasDir();
        m_nSelRestore = c.ReadModeSelRestore();
        // Index 0 is the "enabled" entry, hence the inversion: enabled reads as 0, and OnApply
        // writes 0 back as 1.
        m_nDDrag = c.ReadEnDynamicDrag() ? 0 : 1;
        m_nDDragLen = c.ReadDDragJudgeLen();
        m_nNodeObj = c.ReadNodeObjNum();
        m_nDimLen = c.ReadDimJudgeLen();
        m_nParamSelMode = c.ReadParamSelMode();
    } else {
        m_nSelFil = _CTvFilter::ckIsSelFilterSysHold() ? 0 : 1;
        m_nPrmChr = _CKMVar::sm_nPrmCharSz;
        m_nListCnt = _CKMVar::sm_cnListBackup;
        m_nTxSw = _CKMVar::sm_iTxSw;
        m_strTxSize = QString::number(_CKMVar::sm_cnTxSize);
        m_nCLine = _CKMVar::sm_iCLineDir;
        m_nPntEnt = _CKMVar::sm_nChxPointEnt;
        m_nWheel = _CKMVar::sm_nWheelExec;
        m_nMSelDp = _CKMVar::sm_nMSelDpMode;
        m_nSaveas = _CKMVar::sm_nSaveasDir;
        m_nSelRestore = _CKMVar::sm_nMode_SelRestore;
        m_nDDrag = _CKMVar::sm_bEnDynamicDrag ? 0 : 1;
        m_nDDragLen = _CKMVar::sm_nDDragJudgeLen;
        m_nNodeObj = _CKMVar::sm_cnNodeObjNum;
        m_nDimLen = _CKMVar::sm_nDimJudgeLen;
    }
    if (HasWindow()) {
        UpdateData(FALSE);
        enableByValues();
    }
}

// Nothing is stored until both the range checks and the transfer have succeeded, so a refused
// apply leaves the profile and the running values untouched. Disabled edits are not checked,
// because the user could not correct a value in them.
BOOL CPageCmdOpC::OnApply() {
    // A value outside its edit's range keeps the sheet open with the edit's message.
    for (int id : {IDC_LISTCNT, IDC_DDRAGLEN, IDC_NODEOBJ, IDC_DIMLEN})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id)); e && e->isEnabled() && !e->VerifyValue(1)) {
            // Puts the user in the first edit that failed; the edits after it are not checked in
            // this pass.
            e->setFocus(Qt::OtherFocusReason);
            return FALSE;
        }
    if (HasWindow() && !UpdateData(TRUE)) return FALSE;
    const QString file = tvsheet::optionFileOf(this);
    // An empty file name gives the default options profile, so the same writes below serve both
    // cases.
    const auto c = tvsheet::optionProfile(file);
    const int size = m_strTxSize.toInt();
    c->WriteSelFiltSysHold(m_nSelFil == 0 ? 1 : 0);
    c->WritePrmCharSize(m_nPrmChr);
    c->WriteRBListCnt(m_nListCnt);
    c->WriteTxSwSize(m_nTxSw, size);
    c->WriteSwCLineDrag(m_nCLine);
    c->WriteSwChxPntEnt(m_nPntEnt);
    c->WriteSwWheelExec(m_nWheel);
    c->WriteMSelDpMode(m_nMSelDp);
    c->WriteSaveasDir(m_nSaveas);
    c->WriteModeSelRestore(m_nSelRestore);
    c->WriteEnDynamicDrag(m_nDDrag == 0 ? 1 : 0);
    c->WriteDDragJudgeLen(m_nDDragLen);
    c->WriteNodeObjNum(m_nNodeObj);
    c->WriteDimJudgeLen(m_nDimLen);
    c->WriteParamSelMode(m_nParamSelMode);
    // Saved into a setting file: the running program keeps its values.
    if (!file.isEmpty()) return TRUE;
    // These assignments mirror the second branch of OnReset. A value written to the profile but
    // left out here would keep its old effect in the running program and be shown again by the
    // next OnReset.
    _CTvFilter::ckSetSelFilterSysHold(m_nSelFil == 0 ? 1 : 0);
    _CKMVar::sm_nPrmCharSz = m_nPrmChr;
    _CKMVar::sm_cnListBackup = m_nListCnt;
    _CKMVar::sm_iTxSw = m_nTxSw;
    _CKMVar::sm_cnTxSize = size;
    _CKMVar::sm_iCLineDir = m_nCLine;
    _CKMVar::sm_nChxPointEnt = m_nPntEnt;
    _CKMVar::sm_nWheelExec = m_nWheel;
    _CKMVar::sm_nMSelDpMode = m_nMSelDp;
    _CKMVar::sm_nSaveasDir = m_nSaveas;
    _CKMVar::sm_nMode_SelRestore = m_nSelRestore;
    _CKMVar::sm_bEnDynamicDrag = m_nDDrag == 0 ? 1 : 0;
    _CKMVar::sm_nDDragJudgeLen = m_nDDragLen;
    _CKMVar::sm_cnNodeObjNum = m_nNodeObj;
    _CKMVar::sm_nDimJudgeLen = m_nDimLen;
    return CqnPropertyPage::OnApply();
}

// Reacts to the two controls that others depend on. Only their two members are refreshed, straight
// from the widgets, so the numeric edits are neither read nor checked while the user is still
// typing in them.
BOOL CPageCmdOpC::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && HasWindow()) {
        const bool radio = (id == UINT(IDC_TXSW0) || id == UINT(IDC_TXSW1)) && code == int(BN_CLICKED);
        const bool drag = id == UINT(IDC_DDRAG) && code == int(CBN_SELCHANGE);
        if (radio || drag) {
            // Reading the second button is enough: the two share an exclusive group, so if it is
            // not checked the value is 0.
            if (auto* r1 = qobject_cast<QRadioButton*>(GetDlgItem(IDC_TXSW1))) m_nTxSw = r1->isChecked() ? 1 : 0;
            if (auto* c = qobject_cast<QComboBox*>(GetDlgItem(IDC_DDRAG))) m_nDDrag = c->currentIndex();
            enableByValues();
            return TRUE;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

bool CPageCmdOpC::eventFilter(QObject* watched, QEvent* event) {
    // Enter in an edit checks the page's values instead of closing the sheet.
    if (event->type() == QEvent::KeyPress && dynamic_cast<CqnEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main Enter key and Key_Enter the one on the keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnKillActive();
            // Returning true consumes the key press, so neither the edit nor the sheet gets it.
            return true;
        }
    }
    return CqnPropertyPage::eventFilter(watched, event);
}
