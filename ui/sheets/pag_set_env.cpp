/*
 * Builds the pages of the environment sheet and moves their values between the controls and the
 * sheet's working copy. On each page, BuildTemplate creates the controls, OnInitDialog does the
 * setup and calls ckShowWorkValues, which copies the working copy into members and, once a window
 * exists, sends them to the controls through UpdateData(FALSE). DoDataExchange serves both
 * directions: it returns early when loading, and when saving it goes on to store the members. Pen
 * colours and the plot scale bypass this member step and reach the working copy directly. Handlers
 * that show, hide or enable controls run after the controls have been loaded, or on a user's
 * change.
 */
#include "ui/sheets/pag_set_env.h"

#include "db/core/env.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/profile_env.h"
#include "ui/sheets/settings_sheets.h"
#include "ui/sheets/sheet_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace tvsheet;

namespace {

// Returned by reference, so a store made by one page is what the other pages read at their next
// reload.
CZlEnv& env() { return CDlgSetEnvValue::sm_cZlWrk; }



// The standard plot scales and the user item.
constexpr int kUserScale = 6;

} // namespace

// ---------------------------------------------------------------- general

CPagSetEnv_Comm::CPagSetEnv_Comm() : CKPagSetBase(26050, tr16(u"全般")) {}

void CPagSetEnv_Comm::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, tr16(u"文字間隔："), makeEdit(this, IDC_TXTDH));
    addRow(g, 1, 0, tr16(u"文字表示："), makeCombo(this, IDC_TXTMODE, {u"自動切替え", u"文字固定", u"Box固定"}));
    // The position of an item is the index passed to ckSetPScale. The empty seventh entry, at
    // index kUserScale, is the slot that receives a typed scale, so entries can't be added or
    // moved without adjusting kUserScale.
    auto* scale = makeCombo(this, IDC_PSCALE, {u"1/1", u"1/2", u"1/5", u"1/10", u"1/50", u"1/100", u""});
    scale->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
    scale->setEditable(true);
    // By default Qt appends typed text to an editable combo as a new item. Here typed text goes
    // into the slot at kUserScale instead, which keeps the number and order of the items fixed.
    scale->setInsertPolicy(QComboBox::NoInsert);
    if (scale->lineEdit()) scale->lineEdit()->installEventFilter(this);
    addRow(g, 2, 0, tr16(u"仮想尺度："), scale);
    addRow(g, 3, 0, tr16(u"仮想線種："), makeLineStyle(this, IDC_CLINE));
    addRow(g, 4, 0, tr16(u"Windows文字幅："), makeCombo(this, IDC_WINFONTW, {u"幅値は有効", u"高さと同じ"}));
    auto* pan = new QGroupBox(tr16(u"パニング"), this);
    auto* pg = new QGridLayout(pan);
    addRow(pg, 0, 0, tr16(u"移動量："), makeEdit(pan, IDC_PANMOVE));
    addRow(pg, 1, 0, tr16(u"拡大率："), makeEdit(pan, IDC_PANZOOM));
    g->addWidget(pan, 5, 0, 1, 2);
    g->setRowStretch(6, 1);
}

BOOL CPagSetEnv_Comm::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    // The value is static, so this resets it for all users of CqnEditMsg, not just for this page.
    CqnEditMsg::sm_MsgEntKey = 0;
    setEditRange(IDC_TXTDH, QNEDIT_KIND_DOUBLE, 0, 1e15);
    setEditRange(IDC_PANMOVE, QNEDIT_KIND_DOUBLE, 0, 1);
    setEditRange(IDC_PANZOOM, QNEDIT_KIND_DOUBLE, 1, 5);
    ckShowWorkValues();
    return TRUE;
}

// The members are loaded even without a window, so the page can be called before its controls
// exist.
void CPagSetEnv_Comm::ckShowWorkValues() {
    CZlEnv& e = env();
    m_dTxtDH = e.m_dDimTxtOff;
    m_nTxtMode = e.kGetEnvTextMode();
    // The stored line style counts from 1 and the combo from 0: a stored 5 selects index 4 and is
    // saved as 5 again. A stored 0 would give -1, which the lower limit turns into index 0.
    m_nCLine = std::max(0, int(e.m_byCLine) - 1);
    m_nWinFontW = e.kGetEnvWinFontWd() ? 0 : 1;
    m_dPanMove = e.m_dPanMove;
    m_dPanZoom = e.m_dPanZoom;
    // One byte more than the longest scale text, zero-filled, so that the text stays terminated at
    // full length.
    char text[CZlEnv::kPScaleTextMax + 1] = {};
    const int kind = e.ckGetPScale(nullptr, text);
    m_strLastScale = QString::fromLocal8Bit(text);
    if (HasWindow()) {
        UpdateData(FALSE);
        // DoDataExchange only checks the scale when saving and doesn't load it, so its text is set
        // here. A user scale is also written into its list entry, where the prefix search of
        // ckCheckPScale can find it again.
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_PSCALE))) {
            if (kind == kUserScale) combo->setItemText(kUserScale, m_strLastScale);
            combo->setEditText(m_strLastScale);
        }
    }
}

// When saving, the controls are read into the members first, and the working copy is written only
// after the scale has been accepted.
void CPagSetEnv_Comm::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_TXTDH, m_dTxtDH);
    DDX_CBIndex(pDX, IDC_TXTMODE, m_nTxtMode);
    DDX_CBIndex(pDX, IDC_CLINE, m_nCLine);
    // "幅値は有効" (index 0) stores 1, "高さと同じ" (index 1) 0.
    DDX_CBIndex(pDX, IDC_WINFONTW, m_nWinFontW);
    DDX_Text(pDX, IDC_PANMOVE, m_dPanMove);
    DDX_Text(pDX, IDC_PANZOOM, m_dPanZoom);
    if (!pDX->IsSaving()) return;
    // Checked ahead of the stores below. The order relies on Fail leaving the function, as it does
    // in MFC, so that a refused scale leaves the other values in the working copy as they were.
    if (!ckCheckPScale(true)) {
        pDX->PrepareCtrl(IDC_PSCALE);
        pDX->Fail();
    }
    CZlEnv& e = env();
    e.m_dDimTxtOff = m_dTxtDH;
    e.kSetEnvTextMode(m_nTxtMode);
    // An index of -1 means that nothing is selected; the stored value is then kept. The font width
    // below follows the same rule.
    if (m_nCLine >= 0) e.m_byCLine = BYTE(m_nCLine + 1);
    if (m_nWinFontW >= 0) e.kSetEnvWinFontWd(m_nWinFontW == 0 ? 1 : 0);
    e.m_dPanMove = m_dPanMove;
    e.m_dPanZoom = m_dPanZoom;
}

// Accepts the text of the scale box, or puts the last accepted text back and returns false. An
// accepted scale is written to the working copy at once, also when the call comes from
// eventFilter. Returns true without checking when there is no combo or a check is already running.
bool CPagSetEnv_Comm::ckCheckPScale(bool showMessage) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_PSCALE));
    if (!combo || m_bChecking) return true;
    // The message box and the focus change below can make the box lose focus, which would bring
    // eventFilter back here. The flag makes such a nested call return at once; it has to be
    // cleared on the way out.
    m_bChecking = true;
    QString text = combo->currentText().trimmed();
    int found = -1;
    // The first item that begins with the typed text wins: "1" gives "1/1" at index 0, and "1/5"
    // gives index 2 before "1/50" at index 4 is reached. Empty text skips the loop, because it
    // would match the first item.
    for (int i = 0; i < combo->count() && !text.isEmpty(); ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    CZlEnv& e = env();
    bool ok = true;
    // A match with the user entry is evaluated afresh from the typed text, because the text may be
    // just the beginning of that entry.
    if (found < 0 || found == kUserScale) {
        double value = 0.0;
        // Both limits are exclusive. The lower one also keeps zero and negative values away from
        // the division 1.0 / value below.
        if (text.isEmpty() || !strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value) || value <= 0.00001 ||
            value >= 100000.0) {
            // The old text comes back even when no message is asked for, and the focus returns to
            // the box for another try.
            combo->setEditText(m_strLastScale);
            if (showMessage) _ZilMessageBox(2133, MB_OK | MB_ICONEXCLAMATION);
            if (QWidget* edit = combo->lineEdit()) edit->setFocus(Qt::OtherFocusReason);
            ok = false;
        } else {
            // A plain number gets a denominator for display. If "2" evaluates to 2, the box and
            // the user entry show "2/1", and the reciprocal 0.5 is stored.
            if (!text.contains(QLatin1Char('/'))) text += QStringLiteral("/1");
            combo->setItemText(kUserScale, text);
            combo->setCurrentIndex(kUserScale);
            combo->setEditText(text);
            // Cut to the length that the buffer in ckShowWorkValues provides for. The local array
            // keeps the bytes alive during the call that receives the pointer.
            const QByteArray bytes = tvui::cp932Cut(text, CZlEnv::kPScaleTextMax);
            e.ckSetPScale(found < 0 ? -1 : kUserScale, 1.0 / value, bytes.constData());
        }
    } else {
        double value = 1.0;
        // For a listed scale no factor is worked out here: the value already held is read and
        // handed back together with the new index and text.
        e.ckGetPScale(&value, nullptr);
        const QString item = combo->itemText(found);
        combo->setCurrentIndex(found);
        combo->setEditText(item);
        text = item;
        e.ckSetPScale(found, value, item.toLatin1().constData());
    }
    // Updated only on success, since this is the text a later refusal restores.
    if (ok) m_strLastScale = text;
    m_bChecking = false;
    return ok;
}

// The scale is covered by the base's exchange, because DoDataExchange fails when ckCheckPScale
// refuses the text.
BOOL CPagSetEnv_Comm::OnKillActive() { return CKPagSetBase::OnKillActive(); }

// Checks the scale when its edit loses the focus or receives Return or Enter. The key is consumed
// after the check and doesn't reach the edit; a focus loss is passed on to the base.
bool CPagSetEnv_Comm::eventFilter(QObject* watched, QEvent* event) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_PSCALE));
    if (combo && watched == combo->lineEdit() && isVisible()) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the box checks it, unless the focus goes to Cancel.
            QWidget* to = QApplication::focusWidget();
            // No focus widget at all also counts as leaving the box, so the check runs then too.
            if (!to || tvui::GetDlgCtrlID(to) != IDCANCEL) ckCheckPScale(true);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ckCheckPScale(true);
                return true;
            }
        }
    }
    return CKPagSetBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------- display options

namespace {

// One row ties a check box to its getter and setter in CZlEnv. Loading, saving and building the
// page loop over these rows, so a switch needs no code of its own.
struct DispSwitch {
    int id;
    const char16_t* caption;
    int (CZlEnv::*get)() const;
    void (CZlEnv::*set)(int);
};

// The row number is also the index into m_sw, and the order decides the place on the page. The
// count 11 is repeated in the loops below and has to change with the table.
const DispSwitch kDisp[11] = {
    {26737, u"隠れ図形", &CZlEnv::kIsEnvPopinDisp, &CZlEnv::kSetEnvPopinDisp},
    {26741, u"寸法既存点", &CZlEnv::kIsEnvDimnExptDisp, &CZlEnv::kSetEnvDimnExptDisp},
    {26742, u"測定寸法", &CZlEnv::kIsEnvParamDisp, &CZlEnv::kSetEnvParamDisp},
    {26739, u"参照", &CZlEnv::kIsEnvRefDisp, &CZlEnv::kSetEnvRefDisp},
    {26740, u"シンボル基準点", &CZlEnv::kIsEnvSymbolDisp, &CZlEnv::kSetEnvSymbolDisp},
    {26744, u"属性", &CZlEnv::kIsEnvSysPropDisp, &CZlEnv::kSetEnvSysPropDisp},
    {26738, u"既存点", &CZlEnv::kIsEnvExptDisp, &CZlEnv::kSetEnvExptDisp},
    {26743, u"寸法値全角表示", &CZlEnv::kGetEnvAntDosCv, &CZlEnv::kSetEnvAntDosCv},
    {26745, u"シート枠", &CZlEnv::kIsEnvPrnSheetDisp, &CZlEnv::kSetEnvPrnSheetDisp},
    {26746, u"ブロック内仮想線", &CZlEnv::kIsEnvBlkClineDisp, &CZlEnv::kSetEnvBlkClineDisp},
    {26747, u"参照配置基準点", &CZlEnv::kIsEnvRefBaseDisp, &CZlEnv::kSetEnvRefBaseDisp},
};

} // namespace

CPagSetEnv_Disp::CPagSetEnv_Disp() : CKPagSetBase(27431, tr16(u"表示オプション")) {}

void CPagSetEnv_Disp::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    int row = 0;
    // Fills two columns of six rows from top to bottom. The counter advances only for visible
    // boxes, so the hidden 26744 shares row 5 of column 0 with 26738 after it. The next box,
    // 26743, has counter 6 and starts column 1; the last, with counter 9, lands in row 3.
    for (const DispSwitch& d : kDisp) {
        QCheckBox* c = makeCheck(this, d.id, tr16(d.caption));
        g->addWidget(c, row % 6, row / 6);
        // Hidden but still created, because the exchange handles this switch like the others and
        // carries its value through unchanged.
        if (d.id == 26744) c->hide();
        else ++row;
    }
    g->setRowStretch(6, 1);
}

BOOL CPagSetEnv_Disp::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    ckShowWorkValues();
    return TRUE;
}

void CPagSetEnv_Disp::ckShowWorkValues() {
    for (int i = 0; i < 11; ++i) m_sw[i] = (env().*kDisp[i].get)() ? 1 : 0;
    if (HasWindow()) UpdateData(FALSE);
}

void CPagSetEnv_Disp::DoDataExchange(CDataExchange* pDX) {
    for (int i = 0; i < 11; ++i) DDX_Check(pDX, kDisp[i].id, m_sw[i]);
    if (pDX->IsSaving())
        for (int i = 0; i < 11; ++i) (env().*kDisp[i].set)(m_sw[i] ? 1 : 0);
}

// ---------------------------------------------------------------- pens

CPagSetEnv_Pen::CPagSetEnv_Pen() : CKPagSetBase(26055, tr16(u"ペン")) {}

void CPagSetEnv_Pen::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    g->addWidget(new QLabel(tr16(u"色"), this), 0, 1);
    g->addWidget(new QLabel(tr16(u"ペン幅(mm)"), this), 0, 2);
    // The ids are computed from the first one, so the eight colour ids and the eight width ids
    // each have to be consecutive.
    for (int i = 0; i < 8; ++i) {
        // 0xFF11 is the full-width digit one, so i = 0 to 7 gives the full-width digits 1 to 8.
        g->addWidget(new QLabel(QStringLiteral(u"ペン%1").arg(QChar(0xFF11 + i)), this), i + 1, 0);
        g->addWidget(makeColor(this, IDC_COLOR1 + i, 0), i + 1, 1);
        g->addWidget(makeEdit(this, IDC_WIDTH1 + i), i + 1, 2);
    }
    g->addWidget(makeCheck(this, IDC_PENON, tr16(u"ﾍﾟﾝ番号確認")), 9, 0, 1, 3);
    g->addWidget(makeCheck(this, IDC_DISPPEN, tr16(u"画面ペン幅")), 10, 0, 1, 3);
    g->addWidget(makeCheck(this, IDC_DPENFIT, tr16(u"最小ペン幅を1Pixelで表示")), 11, 0, 1, 3);
}

BOOL CPagSetEnv_Pen::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    for (int i = 0; i < 8; ++i) setEditRange(IDC_WIDTH1 + i, QNEDIT_KIND_DOUBLE, 0, 12);
    ckShowWorkValues();
    return TRUE;
}

void CPagSetEnv_Pen::ckShowWorkValues() {
    CZlEnv& e = env();
    for (int i = 0; i < 8; ++i) m_dWidth[i] = e.m_dPlotPenWd[i];
    m_bPenOn = e.kIsEnvPenOn();
    m_bDispPen = e.kIsEnvDispPenSw() ? 1 : 0;
    m_bFit = e.kIsEnvDPenFitPixel();
    if (HasWindow()) {
        UpdateData(FALSE);
        // Comes after the load of m_bDispPen, on which the visibility depends.
        showFit();
    }
}

// Works from the member, not from the check box, so a caller has to bring m_bDispPen up to date
// first. Hiding the box doesn't change its value, which is still exchanged.
void CPagSetEnv_Pen::showFit() { ShowDlgItem(IDC_DPENFIT, m_bDispPen ? TRUE : FALSE); }

void CPagSetEnv_Pen::DoDataExchange(CDataExchange* pDX) {
    CZlEnv& e = env();
    for (int i = 0; i < 8; ++i) {
        // The colours have no member copy: the exchange reads and writes the working copy itself.
        // The widths wait in m_dWidth until the stores at the end.
        DDX_CBColor(pDX, IDC_COLOR1 + i, e.m_mcPenColors[i]);
        DDX_Text(pDX, IDC_WIDTH1 + i, m_dWidth[i]);
    }
    DDX_Check(pDX, IDC_PENON, m_bPenOn);
    DDX_Check(pDX, IDC_DISPPEN, m_bDispPen);
    DDX_Check(pDX, IDC_DPENFIT, m_bFit);
    if (!pDX->IsSaving()) return;
    for (int i = 0; i < 8; ++i) e.m_dPlotPenWd[i] = m_dWidth[i];
    e.kSetEnvPenOn(m_bPenOn);
    e.kSetEnvDispPenSw(m_bDispPen ? 1 : 0);
    e.m_dwDPenFit = m_bFit ? 1 : 0;
}

// A null cmdUI marks a real command, as opposed to a request for the state of a command. A click
// updates the member and the visibility at once, while the working copy changes only at the next
// saving exchange.
BOOL CPagSetEnv_Pen::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_DISPPEN) && code == int(BN_CLICKED)) {
        auto* c = qobject_cast<QCheckBox*>(GetDlgItem(IDC_DISPPEN));
        m_bDispPen = c && c->isChecked() ? 1 : 0;
        showFit();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- grid

CPagSetEnv_Grid::CPagSetEnv_Grid() : CKPagSetBase(26056, tr16(u"グリッド")) {}

void CPagSetEnv_Grid::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, tr16(u"グリッド種類："), makeCombo(this, IDC_TYPE, {u"通常", u"アイソメ"}));
    auto* normal = new QGroupBox(tr16(u"通常"), this);
    auto* ng = new QGridLayout(normal);
    addRow(ng, 0, 0, tr16(u"間隔 X："), makeEdit(normal, IDC_IX));
    addRow(ng, 1, 0, tr16(u"間隔 Y："), makeEdit(normal, IDC_IY));
    addRow(ng, 0, 2, tr16(u"大格子 X："), makeEdit(normal, IDC_MRKX));
    addRow(ng, 1, 2, tr16(u"大格子 Y："), makeEdit(normal, IDC_MRKY));
    g->addWidget(normal, 1, 0, 1, 2);
    auto* iso = new QGroupBox(tr16(u"アイソメ"), this);
    auto* ig = new QGridLayout(iso);
    addRow(ig, 0, 0, tr16(u"角度："), makeEdit(iso, IDC_IANGLE));
    addRow(ig, 1, 0, tr16(u"間隔："), makeEdit(iso, IDC_IIX));
    addRow(ig, 0, 2, tr16(u"大格子："), makeEdit(iso, IDC_IMRK));
    g->addWidget(iso, 2, 0, 1, 2);
    auto* org = new QGroupBox(tr16(u"グリッド原点"), this);
    auto* og = new QGridLayout(org);
    addRow(og, 0, 0, QStringLiteral("X："), makeEdit(org, IDC_ORGX));
    addRow(og, 0, 2, QStringLiteral("Y："), makeEdit(org, IDC_ORGY));
    g->addWidget(org, 3, 0, 1, 2);
    addRow(g, 4, 0, tr16(u"グリッド表示："), makeCombo(this, IDC_SW, {u"ﾎﾟｲﾝﾄﾓｰﾄﾞに連動", u"常に表示"}));
    g->setRowStretch(5, 1);
}

BOOL CPagSetEnv_Grid::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    // The small lower limit keeps a spacing of zero out.
    setEditRange(IDC_IX, QNEDIT_KIND_DOUBLE, 0.000001, 1e15);
    setEditRange(IDC_IY, QNEDIT_KIND_DOUBLE, 0.000001, 1e15);
    setEditRange(IDC_MRKX, QNEDIT_KIND_INT, 0, 100);
    setEditRange(IDC_MRKY, QNEDIT_KIND_INT, 0, 100);
    // The limits exclude 0 and 90 degrees themselves. The two origin edits get no range here.
    setEditRange(IDC_IANGLE, QNEDIT_KIND_DOUBLE, 0.000001, 89.999999);
    setEditRange(IDC_IIX, QNEDIT_KIND_DOUBLE, 0.000001, 1e15);
    setEditRange(IDC_IMRK, QNEDIT_KIND_INT, 0, 100);
    ckShowWorkValues();
    return TRUE;
}

void CPagSetEnv_Grid::ckShowWorkValues() {
    CZlEnv& e = env();
    m_nType = e.kGetGridType();
    m_nSw = e.kIsGridOn();
    m_dIX = e.m_dGridX;
    m_dIY = e.m_dGridY;
    m_nMrkX = e.m_nGridMrkX;
    m_nMrkY = e.m_nGridMrkY;
    // The member holds degrees for display, while the working copy holds radians; angStore is the
    // way back.
    m_dIAngleDeg = angDeg(e.m_dIGridAngle);
    m_dIIX = e.m_dIGridPitch;
    m_nIMrk = e.m_nIGridMrk;
    m_dOrgX = e.m_dGridOrgX;
    m_dOrgY = e.m_dGridOrgY;
    if (HasWindow()) {
        UpdateData(FALSE);
        enableByType();
    }
}

// Reads the combo and not m_nType, because on a selection change the member still has the old
// type. It therefore has to run after UpdateData(FALSE) when loading. A missing selection (-1)
// counts as the normal grid.
void CPagSetEnv_Grid::enableByType() {
    const bool iso = comboSel(IDC_TYPE) == 1;
    for (int id : {IDC_IANGLE, IDC_IIX, IDC_IMRK}) EnableDlgItem(UINT(id), iso);
    for (int id : {IDC_IX, IDC_IY, IDC_MRKX, IDC_MRKY}) EnableDlgItem(UINT(id), !iso);
}

// The values of both grid types are exchanged whichever type is selected, so switching the type
// doesn't discard the settings of the other.
void CPagSetEnv_Grid::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, IDC_TYPE, m_nType);
    DDX_Text(pDX, IDC_IX, m_dIX);
    DDX_Text(pDX, IDC_IY, m_dIY);
    DDX_Text(pDX, IDC_MRKX, m_nMrkX);
    DDX_Text(pDX, IDC_MRKY, m_nMrkY);
    DDX_Text(pDX, IDC_IANGLE, m_dIAngleDeg);
    DDX_Text(pDX, IDC_IIX, m_dIIX);
    DDX_Text(pDX, IDC_IMRK, m_nIMrk);
    DDX_Text(pDX, IDC_ORGX, m_dOrgX);
    DDX_Text(pDX, IDC_ORGY, m_dOrgY);
    DDX_CBIndex(pDX, IDC_SW, m_nSw);
    if (!pDX->IsSaving()) return;
    CZlEnv& e = env();
    e.kSetGridType(m_nType == 1 ? 1 : 0);
    e.kSetGrid(m_nSw == 1 ? 1 : 0);
    e.m_dGridX = m_dIX;
    e.m_dGridY = m_dIY;
    e.m_nGridMrkX = m_nMrkX;
    e.m_nGridMrkY = m_nMrkY;
    // The shown degrees are rounded, so converting them back each time could shift the stored
    // angle slightly although nobody edited it. angStore avoids this by comparing with the shown
    // value first.
    angStore(m_dIAngleDeg, e.m_dIGridAngle);
    e.m_dIGridPitch = m_dIIX;
    e.m_nIGridMrk = m_nIMrk;
    e.m_dGridOrgX = m_dOrgX;
    e.m_dGridOrgY = m_dOrgY;
}

BOOL CPagSetEnv_Grid::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_TYPE) && code == int(CBN_SELCHANGE)) {
        enableByType();
        return TRUE;
    }
    return CKPagSetBase::OnCmdMsg(id, code, cmdUI);
}

// ---------------------------------------------------------------- dimensioning

CPagSetEnv_Dim::CPagSetEnv_Dim() : CKPagSetBase(26052, tr16(u"寸法記入")) {}

void CPagSetEnv_Dim::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, tr16(u"通常："), makeCombo(this, 26677, {u"MOD1", u"MOD2", u"MOD3", u"MOD4"}));
    addRow(g, 1, 0, tr16(u"累進："), makeCombo(this, 26678, {u"MOD1", u"MOD2"}));
    addRow(g, 2, 0, tr16(u"金型："), makeCombo(this, 26676, {u"MOD1", u"MOD2", u"MOD3"}));
    // The ids 26745 and 26746 also occur on the display page with another meaning. Controls are
    // looked up through their own page, so ids must differ only within a page.
    g->addWidget(makeCheck(this, 26745, tr16(u"基準点指定")), 3, 0, 1, 2);
    g->addWidget(makeCheck(this, 26746, tr16(u"寸法補助記号表示")), 4, 0, 1, 2);
    g->setRowStretch(5, 1);
}

BOOL CPagSetEnv_Dim::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    ckShowWorkValues();
    return TRUE;
}

void CPagSetEnv_Dim::ckShowWorkValues() {
    CZlEnv& e = env();
    m_nStd = e.kGetEnvDimMode_sstd();
    m_nStep = e.kGetEnvDimMode_srun();
    m_nOrdd = e.kGetEnvDimMode_ordd();
    m_bBase = e.kGetEnvDimMode_RefPoint();
    m_bUnit = e.kIsEnvDimUnitDisp();
    if (HasWindow()) UpdateData(FALSE);
}

void CPagSetEnv_Dim::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, 26677, m_nStd);
    DDX_CBIndex(pDX, 26678, m_nStep);
    DDX_CBIndex(pDX, 26676, m_nOrdd);
    DDX_Check(pDX, 26745, m_bBase);
    DDX_Check(pDX, 26746, m_bUnit);
    if (!pDX->IsSaving()) return;
    // The arc-length mode has no control and stays as it is.
    CZlEnv& e = env();
    // With no selection the index is -1, which is stored as mode 0; the old mode isn't kept.
    e.kSetEnvDimMode_sstd(std::max(0, m_nStd));
    e.kSetEnvDimMode_srun(std::max(0, m_nStep));
    e.kSetEnvDimMode_ordd(std::max(0, m_nOrdd));
    e.kSetEnvDimMode_RefPoint(m_bBase);
    e.kSetEnvDimUnitDisp(m_bUnit ? 1 : 0);
}

// ---------------------------------------------------------------- units

CPagSetEnv_Unit::CPagSetEnv_Unit() : CKPagSetBase(26054, tr16(u"単位＆精度")) {}

void CPagSetEnv_Unit::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    auto* ang = new QGroupBox(tr16(u"角度単位"), this);
    auto* av = new QVBoxLayout(ang);
    // The order of the two buttons gives the stored value, 0 for degrees and 1 for degrees,
    // minutes and seconds. Sharing the group box as parent makes them exclusive in Qt.
    auto* deg = new QRadioButton(tr16(u"度(°)/&Deg  "), ang);
    // The radio buttons are created directly, not by a make function, so they need their control
    // ids set here for the exchange to find them.
    tvui::SetDlgCtrlID(deg, 26967);
    auto* dms = new QRadioButton(tr16(u"度・分・秒(°′″)/DM&S"), ang);
    tvui::SetDlgCtrlID(dms, 26968);
    av->addWidget(deg);
    av->addWidget(dms);
    g->addWidget(ang, 0, 0, 1, 2);
    addRow(g, 1, 0, tr16(u"長さ単位："),
           makeCombo(this, 26708, {u"mm", u"cm", u"m", u"km", u"inch", u"feet", u"yard", u"mile"}));
    auto* dec = new QGroupBox(tr16(u"小数点以下の桁数"), this);
    auto* dg = new QGridLayout(dec);
    addRow(dg, 0, 0, tr16(u"角度表示："), makeEdit(dec, 27224));
    addRow(dg, 1, 0, tr16(u"座標と長さ："), makeEdit(dec, 27225));
    addRow(dg, 2, 0, tr16(u"計算値："), makeEdit(dec, 27226));
    g->addWidget(dec, 2, 0, 1, 2);
    g->setRowStretch(3, 1);
}

BOOL CPagSetEnv_Unit::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    // The upper limits are read from _CKMVar when the page is initialised, so a later change there
    // doesn't reach these edits.
    setEditRange(27224, QNEDIT_KIND_INT, 0, _CKMVar::sm_nAngPrecision);
    setEditRange(27225, QNEDIT_KIND_INT, 0, _CKMVar::sm_nLenPrecision);
    setEditRange(27226, QNEDIT_KIND_INT, 0, _CKMVar::sm_nCalcPrecision);
    ckShowWorkValues();
    return TRUE;
}

void CPagSetEnv_Unit::ckShowWorkValues() {
    CZlEnv& e = env();
    m_nAngle = e.kGetUnitAngle();
    m_nLength = e.kGetUnitLenth();
    m_nDecA = e.m_iDecA;
    m_nDecL = e.m_iDecL;
    m_nDecC = e.m_iDecC;
    if (HasWindow()) UpdateData(FALSE);
}

void CPagSetEnv_Unit::DoDataExchange(CDataExchange* pDX) {
    // Names the first button of the group; the member is the index of the checked one, counted
    // from it.
    DDX_Radio(pDX, 26967, m_nAngle);
    DDX_CBIndex(pDX, 26708, m_nLength);
    DDX_Text(pDX, 27224, m_nDecA);
    DDX_Text(pDX, 27225, m_nDecL);
    DDX_Text(pDX, 27226, m_nDecC);
    if (!pDX->IsSaving()) return;
    CZlEnv& e = env();
    e.kSetUnitAngle(m_nAngle == 1 ? 1 : 0);
    // Without a selection the length unit stays as stored, whereas the angle unit above falls back
    // to 0.
    if (m_nLength >= 0) e.kSetUnitLenth(m_nLength);
    e.m_iDecA = m_nDecA;
    e.m_iDecL = m_nDecL;
    e.m_iDecC = m_nDecC;
}

// ---------------------------------------------------------------- text ratios

CPagSetEnv_TxRate::CPagSetEnv_TxRate() : CKPagSetBase(26051, tr16(u"文字比率")) {}

void CPagSetEnv_TxRate::BuildTemplate() {
    QGridLayout* g = pageGrid(this);
    addRow(g, 0, 0, tr16(u"小数点以下(%)："), makeEdit(this, 26808));
    addRow(g, 1, 0, tr16(u"公差文字(%)："), makeEdit(this, 26801));
    addRow(g, 2, 0, tr16(u"小数文字配置："), makeCombo(this, 26675, {u"下付き", u"上付き"}));
    addRow(g, 3, 0, tr16(u"ポインタ文字："), makeCombo(this, 26676, {u"標準スタイル", u"寸法文字スタイル"}));
    g->setRowStretch(4, 1);
}

BOOL CPagSetEnv_TxRate::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    CqnEditMsg::sm_MsgEntKey = 0;
    // Both ratios are percentages, limited to 50 to 100.
    setEditRange(26808, QNEDIT_KIND_BYTE, 50, 100);
    setEditRange(26801, QNEDIT_KIND_BYTE, 50, 100);
    ckShowWorkValues();
    return TRUE;
}

void CPagSetEnv_TxRate::ckShowWorkValues() {
    CZlEnv& e = env();
    m_byZOmit = e.m_byZOmit;
    m_byCDiff = e.m_byCDiff;
    // The two choices are reduced to 0 or 1 in both directions: a stored 2 would select index 1
    // and be saved as 1, and a missing selection is saved as 0.
    m_nDecUp = e.m_byDecUp ? 1 : 0;
    m_nPoinTx = e.m_byPoinTx ? 1 : 0;
    if (HasWindow()) UpdateData(FALSE);
}

void CPagSetEnv_TxRate::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 26808, m_byZOmit);
    DDX_Text(pDX, 26801, m_byCDiff);
    DDX_CBIndex(pDX, 26675, m_nDecUp);
    DDX_CBIndex(pDX, 26676, m_nPoinTx);
    if (!pDX->IsSaving()) return;
    CZlEnv& e = env();
    e.m_byZOmit = m_byZOmit;
    e.m_byCDiff = m_byCDiff;
    e.m_byDecUp = BYTE(m_nDecUp == 1 ? 1 : 0);
    e.m_byPoinTx = BYTE(m_nPoinTx == 1 ? 1 : 0);
}
