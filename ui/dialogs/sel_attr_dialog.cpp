#include "ui/dialogs/sel_attr_dialog.h"

#include "db/core/filter_state.h"
#include "res/zil_res.h"
#include "ui/dialogs/dlg_buttons.h"
#include "ui/dialogs/layer_range.h"
#include "ui/kit/check_list.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_file_ops.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// The kind rows: caption and the entity type codes whose kind bytes the row stands for (0 ends
// the list).
struct KindRow {
    const char16_t* caption;
    int types[11];
};
const KindRow kKindTable[CPdlgSelAttr::kKindRows] = {
    {u"ﾎﾟｲﾝﾄ", {2}},
    {u"直線", {1}},
    {u"円(弧)", {3, 4}},
    {u"楕円(弧)", {5, 6}},
    {u"自由曲線", {9, 58}},
    {u"穴記号", {7}},
    {u"文字列", {10, 54}},
    {u"寸法", {12, 13, 14, 15, 16, 17, 18, 19, 20, 71}},
    {u"ﾎﾟｲﾝﾀ", {21, 22, 23, 56, 24, 57}},
    {u"幾何特性", {60, 61, 62}},
    {u"ﾊｯﾁﾝｸﾞ", {49}},
    {u"塗り潰し", {26}},
    {u"ｼﾝﾎﾞﾙ", {27}},
    {u"参照ﾋﾟｸﾁｭｱ", {29}},
    {u"参照ｼﾝﾎﾞﾙ", {28}},
    {u"部品表", {46}},
    {u"測定寸法", {44, 45, 70}},
    {u"OLEｵﾌﾞｼﾞｪｸﾄ", {48}},
    {u"ｲﾒｰｼﾞ", {55}},
    {u"ﾌﾞﾛｯｸ", {99}},
};

// A row is on when every kind byte it stands for is on.
bool kindRowOn(const _CZlFilterECPLLG& f, int row) {
    for (const int* type = kKindTable[row].types; *type; ++type) {
        const int k = _CZlFilterECPLLG::s_ckKindIndex(*type);
        if (k >= 0 && !f.m_byKind[k]) return false;
    }
    return true;
}

void setKindRow(_CZlFilterECPLLG& f, int row, bool on) {
    for (const int* type = kKindTable[row].types; *type; ++type) {
        const int k = _CZlFilterECPLLG::s_ckKindIndex(*type);
        if (k >= 0) f.m_byKind[k] = on ? 1 : 0;
    }
}

// Colour flags of the rows: palette 1-8, the extended colours 256-263, the used ones of 9-255.
std::vector<int> colourRowFlags(const std::array<BYTE, 263>& used) {
    std::vector<int> flags;
    for (int i = 0; i < 8; ++i) flags.push_back(i);
    for (int i = 255; i < 263; ++i) flags.push_back(i);
    for (int c = 9; c <= 255; ++c)
        if (used[size_t(c - 1)]) flags.push_back(c - 1);
    return flags;
}

CkCheckboxListCtrl* addCheckList(QWidget* parent, QGridLayout* grid, int column, int labelId, const char16_t* label,
                                 int id) {
    auto* caption = new QLabel(QString::fromUtf16(label), parent);
    tvui::SetDlgCtrlID(caption, labelId);
    grid->addWidget(caption, 0, column);
    auto* list = new CkCheckboxListCtrl(parent);
    list->Create(WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 130, 200), parent, UINT(id));
    list->setMinimumSize(120, 200);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    caption->setBuddy(list);
    grid->addWidget(list, 1, column);
    return list;
}

void setChecked(QWidget* w, bool on) {
    if (auto* box = qobject_cast<QCheckBox*>(w)) box->setChecked(on);
}

} // namespace

CPdlgSelAttr::CPdlgSelAttr(QWidget* parent) : CqnDialogAw(IDD, parent) {}

CPdlgSelAttr::~CPdlgSelAttr() = default;

void CPdlgSelAttr::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"図形特性フィルタ"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* lists = new QGridLayout;
    m_lstKind = addCheckList(this, lists, 0, 7399, u"図形要素(&F)：", IDC_LIST_KIND);
    m_lstColor = addCheckList(this, lists, 1, 7400, u"色(&I)：", IDC_LIST_COLOR);
    m_lstPen = addCheckList(this, lists, 2, 7401, u"ﾍﾟﾝ(&P)：", IDC_LIST_PEN);
    m_lstLType = addCheckList(this, lists, 3, 7402, u"線種(&Y)：", IDC_LIST_LTYPE);
    left->addLayout(lists, 1);
    auto* symb = new QCheckBox(QStringLiteral(u"ｼﾝﾎﾞﾙ構成要素(\u001eS\u001fｼ)"), this);
    tvui::SetDlgCtrlID(symb, IDC_SYMB_MEMBER);
    symb->hide();
    auto* row = new QHBoxLayout;
    auto* layerOn = new QCheckBox(QStringLiteral(u"ﾚｲﾔ(&L)："), this);
    tvui::SetDlgCtrlID(layerOn, IDC_LAYER_ON);
    row->addWidget(layerOn);
    auto* layer = new QLineEdit(this);
    tvui::SetDlgCtrlID(layer, IDC_LAYER);
    row->addWidget(layer, 1);
    auto* groupOn = new QCheckBox(QStringLiteral(u"ｸﾞﾙｰﾌﾟ(&G)："), this);
    tvui::SetDlgCtrlID(groupOn, IDC_GROUP_ON);
    row->addWidget(groupOn);
    m_edGroup = new CqnEdit(this);
    tvui::SetDlgCtrlID(m_edGroup, IDC_GROUP);
    row->addWidget(m_edGroup);
    left->addLayout(row);
    top->addLayout(left, 1);
    auto* side = new QVBoxLayout;
    tvui::AddDlgButtons(this, side,
                        {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}, {IDC_SIMILAR, u"同様選択(&D)"},
                         {IDC_ALLON, u"全ON(&V)"}, {IDC_ALLOFF, u"全OFF(&W)"}},
                        IDOK);
    side->addStretch(1);
    top->addLayout(side);
    for (CkCheckboxListCtrl* list : {m_lstKind, m_lstColor, m_lstPen, m_lstLType}) {
        const int id = tvui::GetDlgCtrlID(list);
        QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this, id] { OnSelChangeList(id); });
    }
}

CCheckListBox* CPdlgSelAttr::GetKindList() const { return m_lstKind; }

void CPdlgSelAttr::ckSetSimilarGroup(DWORD groupBits) {
    m_nSimGroup = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (groupBits & (DWORD(1) << bit)) {
            m_nSimGroup = bit + 1;
            return;
        }
}

int CPdlgSelAttr::ColorFlagOfRow(int row) const {
    const std::vector<int> flags = colourRowFlags(m_abColorUsed);
    return row >= 0 && size_t(row) < flags.size() ? flags[size_t(row)] : -1;
}

void CPdlgSelAttr::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_GROUP_ON, m_bGroup);
    DDX_Check(pDX, IDC_LAYER_ON, m_bLayer);
    DDX_Check(pDX, IDC_SYMB_MEMBER, m_bSymbMember);
    DDX_Text(pDX, IDC_LAYER, m_strLayer);
    // The group number is checked by OK (message 2030), not by the exchange.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_GROUP))) {
        if (pDX->IsSaving()) {
            bool ok = false;
            const uint value = edit->text().trimmed().toUInt(&ok);
            m_nGroup = ok ? value : 0;
        } else {
            edit->setText(QString::number(m_nGroup));
        }
    }
}

BOOL CPdlgSelAttr::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    if (m_edGroup) m_edGroup->SetRange(QNEDIT_KIND_ULONG, 1.0, 10.0, 1.0);
    m_lstColor->InitMColor(263, m_abColorUsed.data(), FALSE);
    m_lstPen->InitPen(FALSE);
    m_lstLType->InitLineStyle(16, FALSE);
    m_lstKind->ResetContent();
    for (int row = 0; row < kKindRows; ++row) {
        m_lstKind->AddString(QString::fromUtf16(kKindTable[row].caption));
        // The offset command takes lines, circles and ellipses only.
        if (m_bOffsetKinds && (row < 1 || row > 3))
            if (QListWidgetItem* item = m_lstKind->item(row)) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    if (m_nGroup < 1 || m_nGroup > 10) m_nGroup = 1;
    UpdateData(FALSE);
    InitData();
    return TRUE;
}

void CPdlgSelAttr::InitData() {
    if (!m_pFilter) return;
    const _CZlFilterECPLLG& f = *m_pFilter;
    m_bLayer = f.m_byLayerOn ? 1 : 0;
    m_bGroup = f.m_byGroupOn ? 1 : 0;
    m_bSymbMember = f.m_bySymbSub ? 1 : 0;
    m_nGroup = f.m_wGroup;
    if (m_bGroup && (m_nGroup < 1 || m_nGroup > 10)) m_nGroup = 1;
    tvan::layer_range::Flags layers{};
    std::copy(std::begin(f.m_byLayer), std::end(f.m_byLayer), layers.begin());
    m_strLayer = _kLayerFlagsToText(layers);
    for (int row = 0; row < kKindRows && row < m_lstKind->GetCount(); ++row)
        m_lstKind->SetCheck(row, m_bSymbolOnly ? (row == kSymbolRow ? 1 : 0) : (kindRowOn(f, row) ? 1 : 0));
    m_lstKind->setEnabled(!m_bSymbolOnly);
    const std::vector<int> colours = colourRowFlags(m_abColorUsed);
    for (int row = 0; row < m_lstColor->GetCount() && size_t(row) < colours.size(); ++row)
        m_lstColor->SetCheck(row, f.m_byColor[colours[size_t(row)]] ? 1 : 0);
    for (int row = 0; row < m_lstPen->GetCount() && row < _CZlFilterECPLLG::kPenCn; ++row)
        m_lstPen->SetCheck(row, f.m_byPen[row] ? 1 : 0);
    for (int row = 0; row < m_lstLType->GetCount() && row < _CZlFilterECPLLG::kLTypeCn; ++row)
        m_lstLType->SetCheck(row, f.m_byLType[row] ? 1 : 0);
    EnableDlgItem(UINT(IDC_SIMILAR), m_bHasSimilar ? TRUE : FALSE);
    if (m_bHasSimilar) {
        for (int id : {IDC_LIST_KIND, IDC_LIST_COLOR, IDC_LIST_PEN, IDC_LIST_LTYPE}) OnSelChangeList(id);
        m_strLayer = QString::number(m_nSimLayer);
        m_nGroup = UINT(std::max(0, m_nSimGroup));
    }
    UpdateData(FALSE);
    enableEdits();
}

void CPdlgSelAttr::enableEdits() {
    auto checked = [this](int id) {
        auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
        return box && box->isChecked();
    };
    EnableDlgItem(UINT(IDC_LAYER), checked(IDC_LAYER_ON));
    EnableDlgItem(UINT(IDC_GROUP), checked(IDC_GROUP_ON));
}

CkCheckboxListCtrl* CPdlgSelAttr::listOf(int id) const {
    switch (id) {
    case IDC_LIST_KIND: return m_lstKind;
    case IDC_LIST_COLOR: return m_lstColor;
    case IDC_LIST_PEN: return m_lstPen;
    case IDC_LIST_LTYPE: return m_lstLType;
    default: return nullptr;
    }
}

int CPdlgSelAttr::guideOf(int id) const {
    switch (id) {
    case IDC_LIST_KIND: return m_nSimKind;
    case IDC_LIST_COLOR: return m_nSimColor;
    case IDC_LIST_PEN: return m_nSimPen;
    case IDC_LIST_LTYPE: return m_nSimLType;
    default: return -1;
    }
}

void CPdlgSelAttr::OnSelChangeList(int id) {
    CkCheckboxListCtrl* list = listOf(id);
    const int guide = guideOf(id);
    if (!list || guide < 0 || guide >= list->GetCount()) return;
    const QSignalBlocker quiet(list);
    for (int row = 0; row < list->GetCount(); ++row)
        if (QListWidgetItem* item = list->item(row)) item->setSelected(row == guide);
    list->viewport()->update();
}

void CPdlgSelAttr::checkAllLists(int check) {
    for (CkCheckboxListCtrl* list : {m_lstColor, m_lstPen, m_lstLType})
        for (int row = 0; row < list->GetCount(); ++row) list->SetCheck(row, check);
    if (!m_bSymbolOnly)
        for (int row = 0; row < m_lstKind->GetCount(); ++row) m_lstKind->SetCheck(row, check);
    for (int id : {IDC_SYMB_MEMBER, IDC_GROUP_ON, IDC_LAYER_ON}) setChecked(GetDlgItem(id), check != 0);
    EnableDlgItem(UINT(IDC_LAYER), check ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_GROUP), check ? TRUE : FALSE);
}

void CPdlgSelAttr::OnButtonAllon() { checkAllLists(1); }

void CPdlgSelAttr::OnButtonAlloff() { checkAllLists(0); }

void CPdlgSelAttr::OnButtonSelSimilar() {
    for (int id : {IDC_LIST_KIND, IDC_LIST_COLOR, IDC_LIST_PEN, IDC_LIST_LTYPE}) {
        CkCheckboxListCtrl* list = listOf(id);
        const int guide = guideOf(id);
        if (list && guide >= 0 && guide < list->GetCount()) list->SetCheck(guide, 1);
    }
    // The guide layer is always set; the group only when the entity is in one.
    UpdateData(TRUE);
    m_bLayer = 1;
    if (m_nSimGroup > 0) m_bGroup = 1;
    m_strLayer = QString::number(m_nSimLayer);
    m_nGroup = UINT(std::max(0, m_nSimGroup));
    UpdateData(FALSE);
    enableEdits();
}

void CPdlgSelAttr::OnCheckLayer() {
    UpdateData(TRUE);
    enableEdits();
}

void CPdlgSelAttr::OnCheckGroup() {
    UpdateData(TRUE);
    enableEdits();
}

void CPdlgSelAttr::OnOK() {
    if (IsQnControlInputError() || !m_pFilter) return;
    if (!UpdateData(TRUE)) return;
    if (m_bGroup && (m_nGroup < 1 || m_nGroup > 10)) {
        _ZilMessageBox(2030, MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(UINT(IDC_GROUP));
        return;
    }
    tvan::layer_range::Flags layers{};
    if (m_bLayer && !_kLayerTextToFlags(m_strLayer, layers)) {
        GotoDlgCtrl(UINT(IDC_LAYER));
        return;
    }
    _CZlFilterECPLLG& f = *m_pFilter;
    f.m_byLayerOn = m_bLayer ? 1 : 0;
    f.m_byGroupOn = m_bGroup ? 1 : 0;
    f.m_bySymbSub = m_bSymbMember ? 1 : 0;
    if (m_bGroup) f.m_wGroup = WORD(m_nGroup);
    if (m_bLayer) std::copy(layers.begin(), layers.end(), std::begin(f.m_byLayer));
    for (int row = 0; row < kKindRows && row < m_lstKind->GetCount(); ++row)
        setKindRow(f, row, m_lstKind->GetCheck(row) == 1);
    // Palette colours 9-255 without a row are off.
    for (int c = 9; c <= 255; ++c) f.m_byColor[c - 1] = 0;
    const std::vector<int> colours = colourRowFlags(m_abColorUsed);
    for (int row = 0; row < m_lstColor->GetCount() && size_t(row) < colours.size(); ++row)
        f.m_byColor[colours[size_t(row)]] = m_lstColor->GetCheck(row) ? 1 : 0;
    for (int row = 0; row < m_lstPen->GetCount() && row < _CZlFilterECPLLG::kPenCn; ++row)
        f.m_byPen[row] = m_lstPen->GetCheck(row) ? 1 : 0;
    for (int row = 0; row < m_lstLType->GetCount() && row < _CZlFilterECPLLG::kLTypeCn; ++row)
        f.m_byLType[row] = m_lstLType->GetCheck(row) ? 1 : 0;
    EndDialog(IDOK);
}

BOOL CPdlgSelAttr::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (int(id)) {
        case IDC_ALLON: OnButtonAllon(); return TRUE;
        case IDC_ALLOFF: OnButtonAlloff(); return TRUE;
        case IDC_SIMILAR: OnButtonSelSimilar(); return TRUE;
        case IDC_LAYER_ON: OnCheckLayer(); return TRUE;
        case IDC_GROUP_ON: OnCheckGroup(); return TRUE;
        default: break;
        }
    }
    return CqnDialogAw::OnCommand(id, code, control);
}
