/*
 * Edits the navigation options of the customisation file through one set of members. OnReset loads
 * them, DoDataExchange moves the switches and texts between them and the controls, and OnApply
 * writes them out. The two colours bypass the exchange: showColours puts them into their lists and
 * OnApply reads them back. enableControls greys controls by m_bNavi, m_bSnapAng and m_bLimit, so
 * these must be current before it runs. OnCmdMsg keeps the greying in step with clicks and raises
 * m_bChanged.
 */
#include "ui/sheets/pag_navi_option.h"

#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "db/geom/mvar.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_customize.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_set_base.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <memory>

namespace {

QString pitchText(double pitch) { return QString::asprintf("%.6f", pitch); }

// Controls that follow the navigation switch alone. The pitch and the maximum count are left out
// because each also needs a second switch; enableControls handles them separately.
constexpr int kNaviDependent[] = {CPagNaviOption::IDC_SNAPCROSS, CPagNaviOption::IDC_SNAPEQXY,
                                  CPagNaviOption::IDC_SNAPHV,    CPagNaviOption::IDC_SNAPANG,
                                  CPagNaviOption::IDC_DISPENT,   CPagNaviOption::IDC_OPECOLOR,
                                  CPagNaviOption::IDC_ENTCOLOR,  CPagNaviOption::IDC_LIMIT};

} // namespace

CPagNaviOption::CPagNaviOption() : CqnPropertyPage(26133, 0) { SetCaption(tvsheet::optText(u"ナビゲーション")); }

CPagNaviOption::~CPagNaviOption() = default;

void CPagNaviOption::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_NAVI, tvsheet::optText(u"ナビゲーション機能有効")), 0, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_SNAPCROSS, tvsheet::optText(u"延長交点スナップ")), 1, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_SNAPEQXY, tvsheet::optText(u"X・Y位置合わせスナップ")), 2, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_SNAPHV, tvsheet::optText(u"水平・垂直スナップ")), 3, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_SNAPANG, tvsheet::optText(u"角度増量スナップ")), 4, 0, 1, 2);
    CKPagSetBase::addRow(g, 5, 0, tvsheet::optText(u"増量値:"), CKPagSetBase::makeEdit(this, IDC_PITCH));
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_DISPENT, tvsheet::optText(u"ナビゲーション図形を表示する")), 6, 0, 1, 2);
    CKPagSetBase::addRow(g, 7, 0, tvsheet::optText(u"入力操作中要素色:"), CKPagSetBase::makeColor(this, IDC_OPECOLOR, 0));
    CKPagSetBase::addRow(g, 8, 0, tvsheet::optText(u"ナビゲーション要素色: "), CKPagSetBase::makeColor(this, IDC_ENTCOLOR, 0));
    // Disabled and hidden, yet still part of the exchange: the box carries the stored drag switch
    // from OnReset to WriteDragDisp, so applying the page writes the value that was loaded.
    QCheckBox* drag = CKPagSetBase::makeCheck(this, IDC_DRAGDRAW, tvsheet::optText(u"ドラッグ図形を表示する"));
    drag->setEnabled(false);
    drag->hide();
    g->addWidget(drag, 9, 0, 1, 2);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_LIMIT, tvsheet::optText(u"図形数を制限")), 10, 0, 1, 2);
    CKPagSetBase::addRow(g, 11, 0, tvsheet::optText(u"最大数:"), CKPagSetBase::makeEdit(this, IDC_LIMITCNT));
    g->setColumnStretch(1, 1);
    // Row 12 holds no control and takes the spare height, which keeps the rows above it together
    // at the top.
    g->setRowStretch(12, 1);
}

QString CPagNaviOption::settingsFile() const {
    // The cast gives null both without a parent and under another kind of sheet, so both cases end
    // in the empty name.
    const auto* sheet = dynamic_cast<const CDlgCustomize*>(parentWidget());
    return sheet ? sheet->GetSetFile() : QString();
}

BOOL CPagNaviOption::OnInitDialog() {
    // The members must hold the file's values before the controls are first filled from them.
    OnReset();
    CqnPropertyPage::OnInitDialog();
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_PITCH))) e->SetRange(6, 0.000001, 90.0, 1.0);
    showColours();
    enableControls();
    // Cleared last, because filling the controls above may raise the same change notifications as
    // typing, and OnCmdMsg counts those as edits.
    m_bChanged = 0;
    return TRUE;
}

// Pitch and count travel as plain text, so the exchange does not judge them as numbers; OnApply
// converts them. The colour lists are not exchanged here.
void CPagNaviOption::DoDataExchange(CDataExchange* pDX) {
    CqnPropertyPage::DoDataExchange(pDX);
    tvui::DDX_Check(pDX, IDC_NAVI, m_bNavi);
    tvui::DDX_Check(pDX, IDC_SNAPCROSS, m_bSnapCross);
    tvui::DDX_Check(pDX, IDC_SNAPEQXY, m_bSnapEqXY);
    tvui::DDX_Check(pDX, IDC_SNAPHV, m_bSnapHV);
    tvui::DDX_Check(pDX, IDC_SNAPANG, m_bSnapAng);
    tvui::DDX_Text(pDX, IDC_PITCH, m_strPitch);
    tvui::DDX_Check(pDX, IDC_DISPENT, m_bDispEnt);
    tvui::DDX_Check(pDX, IDC_DRAGDRAW, m_bDragDraw);
    tvui::DDX_Check(pDX, IDC_LIMIT, m_bLimit);
    tvui::DDX_Text(pDX, IDC_LIMITCNT, m_strLimitCnt);
}

// Each reader takes its variables by reference, preset with the value to show if it leaves them
// alone. The limit has no running value to start from, so it begins as off with a count of 5. The
// auxiliary display flag is read only because ReadNaviDisp needs a place for it; the page has no
// member for it.
void CPagNaviOption::OnReset() {
    const QString file = settingsFile();
    auto profile = tvsheet::optionProfile(file);
    int valid = _CKMVar::sm_bNavi, cross = _CKMVar::sm_bSnapCrsEx, eqxy = _CKMVar::sm_bSnapEqXY;
    int hv = _CKMVar::sm_bSnapHV, ang = _CKMVar::sm_bSnapAng;
    double pitch = _CKMVar::sm_dSnapAngPitch;
    profile->ReadNaviSnap(valid, cross, eqxy, hv, ang, pitch);
    int dispEnt = _CKMVar::sm_bDispNavEnt, dispAux = _CKMVar::sm_bDispNavAux;
    DWORD ope = CKUi::sm_rgbOpe, ent = CKUi::sm_rgbNavEnt;
    profile->ReadNaviDisp(dispEnt, dispAux, ope, ent);
    int drag = _CKMVar::sm_bDragDraw;
    profile->ReadDragDisp(drag);
    int limit = 0, count = 5;
    profile->ReadNaviLimit(limit, count);
    // The readers answer both switches as off; the page shows the stored ones so that apply
    // does not turn a user's navigation off unasked.
    valid = int(profile->ReadInt(u"NaviOption", u"NaviValid", valid));
    limit = int(profile->ReadInt(u"NaviOption", u"NaviLimit", limit));
    m_bNavi = valid;
    m_bSnapCross = cross;
    m_bSnapEqXY = eqxy;
    m_bSnapHV = hv;
    m_bSnapAng = ang;
    m_strPitch = pitchText(pitch);
    m_bDispEnt = dispEnt;
    m_rgbOpe = ope;
    m_rgbEnt = ent;
    m_bDragDraw = drag;
    m_bLimit = limit;
    m_strLimitCnt = QString::number(count);
    m_bChanged = 0;
    // Without a window the members are loaded all the same, and only the display step is left out.
    if (!HasWindow()) return;
    UpdateData(FALSE);
    showColours();
    enableControls();
}

void CPagNaviOption::showColours() {
    const std::pair<int, DWORD> lists[] = {{IDC_OPECOLOR, m_rgbOpe}, {IDC_ENTCOLOR, m_rgbEnt}};
    for (const auto& [id, rgb] : lists)
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(id))) {
            MCOLOR colour;
            colour.setRgb(COLORREF(rgb), 0, 1);
            c->SetMColor(colour);
        }
}

void CPagNaviOption::enableControls() {
    // Example: navigation on, angle snap off, limit on leaves the pitch grey and the count open;
    // with navigation off both are grey whatever their own switches say.
    if (!HasWindow()) return;
    for (int id : kNaviDependent) EnableDlgItem(UINT(id), m_bNavi ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_PITCH), (m_bNavi && m_bSnapAng) ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_LIMITCNT), (m_bNavi && m_bLimit) ? TRUE : FALSE);
}

BOOL CPagNaviOption::OnApply() {
    // A failed exchange stops here, before anything is written. Without a window the loaded
    // members are written as they stand.
    if (HasWindow() && !UpdateData(TRUE)) return FALSE;
    if (HasWindow()) {
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_OPECOLOR))) m_rgbOpe = c->GetMColor().Rgb(0);
        if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_ENTCOLOR))) m_rgbEnt = c->GetMColor().Rgb(0);
    }
    auto profile = tvsheet::optionProfile(settingsFile());
    bool ok = false;
    double pitch = m_strPitch.trimmed().toDouble(&ok);
    if (!ok) pitch = 0.0; // the reader turns a pitch outside its range back into 30
    profile->WriteNaviSnap(m_bNavi, m_bSnapCross, m_bSnapEqXY, m_bSnapHV, m_bSnapAng, pitch);
    // One check box stands for both display flags, so the same value is passed twice.
    profile->WriteNaviDisp(m_bDispEnt, m_bDispEnt, m_rgbOpe, m_rgbEnt);
    profile->WriteDragDisp(m_bDragDraw);
    // toInt gives 0 for an empty text or one that is not a whole number, and that 0 is what gets
    // written.
    profile->WriteNaviLimit(m_bLimit, m_strLimitCnt.trimmed().toInt());
    return CqnPropertyPage::OnApply();
}

BOOL CPagNaviOption::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Only real notifications are handled here; a call that carries a cmdUI goes straight to the
    // base class.
    if (!cmdUI && HasWindow()) {
        auto checked = [this](int ctrl) {
            auto* b = qobject_cast<QCheckBox*>(GetDlgItem(ctrl));
            return b && b->isChecked() ? 1 : 0;
        };
        switch (int(id)) {
        case IDC_NAVI:
            if (code == int(BN_CLICKED)) {
                m_bChanged = 1;
                // enableControls works from the members, which may be older than the check boxes,
                // so the three it reads are refreshed first. The other members wait for the
                // exchange in OnApply.
                m_bNavi = checked(IDC_NAVI);
                m_bSnapAng = checked(IDC_SNAPANG);
                m_bLimit = checked(IDC_LIMIT);
                enableControls();
                return TRUE;
            }
            break;
        case IDC_SNAPANG:
            if (code == int(BN_CLICKED)) {
                m_bChanged = 1;
                // m_bNavi need not be looked at: this box is itself in kNaviDependent and can be
                // clicked only while navigation is on. The same holds for the limit box below.
                EnableDlgItem(UINT(IDC_PITCH), checked(IDC_SNAPANG) ? TRUE : FALSE);
                return TRUE;
            }
            break;
        case IDC_LIMIT:
            if (code == int(BN_CLICKED)) {
                m_bChanged = 1;
                EnableDlgItem(UINT(IDC_LIMITCNT), checked(IDC_LIMIT) ? TRUE : FALSE);
                return TRUE;
            }
            break;
        // These change no other control, so they only mark the page and let the base class see the
        // message as well.
        case IDC_SNAPCROSS: case IDC_SNAPEQXY: case IDC_SNAPHV: case IDC_DISPENT: case IDC_DRAGDRAW:
            if (code == int(BN_CLICKED)) m_bChanged = 1;
            break;
        case IDC_OPECOLOR: case IDC_ENTCOLOR:
            if (code == int(CBN_SELCHANGE)) m_bChanged = 1;
            break;
        case IDC_PITCH: case IDC_LIMITCNT:
            if (code == int(EN_CHANGE)) m_bChanged = 1;
            break;
        default: break;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}
