/*
 * Holds the attribute filter: row tables and list helpers shared by the filter dialogs, the form
 * with its four check lists and layer and group fields, and the property page and sheet around it.
 * Data goes from the filter record through loadLists into the checks, and storeRecord brings it
 * back on OK. The row order of the kind and colour lists is the contract between these parts, as
 * rows are matched to record bytes by position. A caller constructs the sheet, sets sm_pcZlBase,
 * calls ckSetDlgData and then runs DoModal; the constructors clear that shared pointer.
 */
#include "ui/dialogs/filter_sheet.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/filter_state.h"
#include "db/select/filter.h"
#include "db/special/block.h"
#include "platform/dialogs.h"
#include "res/zil_res.h"
#include "ui/dialogs/layer_range.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_file_ops.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using F = _CZlFilterECPLLG;

namespace tvfilt {

namespace {

constexpr UINT kStnClicked = 0; // STN_CLICKED

// One row of the kind list with the inclusive range of record bytes it switches together; a row
// for a single kind has first equal to last.
struct KindRow {
    const char16_t* caption;
    int first, last; // kind bytes of the record
};

// The position in this table is the row number. kindRowOfEnt returns these positions as literals
// and initForm enables rows 1 to 3 by number, so a moved or inserted row needs changes there too.
constexpr KindRow kKinds[kKindRows] = {
    {u"ﾎﾟｲﾝﾄ", F::K_POINT, F::K_POINT},
    {u"直線", F::K_LINE, F::K_LINE},
    {u"円(弧)", F::K_CIRC, F::K_ARC},
    {u"楕円(弧)", F::K_OVAL, F::K_EARC},
    {u"自由曲線", F::K_SPLINE, F::K_SPLINE},
    {u"穴記号", F::K_HOLE, F::K_HOLE},
    {u"文字列", F::K_TEXT, F::K_SYTEXT},
    {u"寸法", F::K_DIM0, F::K_DIM9},
    {u"ﾎﾟｲﾝﾀ", F::K_LLIN, F::K_MARKER},
    {u"幾何特性", F::K_TOLER, F::K_DATUM},
    {u"ﾊｯﾁﾝｸﾞ", F::K_FILL, F::K_FILL},
    {u"塗り潰し", F::K_PAINT, F::K_PAINT},
    {u"ｼﾝﾎﾞﾙ", F::K_SYMB, F::K_SYMB},
    {u"参照ﾋﾟｸﾁｭｱ", F::K_RPICT, F::K_RPICT},
    {u"参照ｼﾝﾎﾞﾙ", F::K_RSYM, F::K_RSYM},
    {u"部品表", F::K_PLIST, F::K_PLIST},
    {u"測定寸法", F::K_PARAML, F::K_PARAMA},
    {u"OLEｵﾌﾞｼﾞｪｸﾄ", F::K_OLE, F::K_OLE},
    {u"ｲﾒｰｼﾞ", F::K_IMG, F::K_IMG},
    {u"ﾌﾞﾛｯｸ", F::K_BLOCK, F::K_BLOCK},
};

} // namespace

QString kindCaption(int row) {
    return row >= 0 && row < kKindRows ? QString::fromUtf16(kKinds[row].caption) : QString();
}

// A row is on only when each byte of its range is set. If one byte of a two-kind row is 0 the row
// shows unchecked, and storing it that way clears both bytes.
int kindRowOn(const _CZlFilterECPLLG& f, int row) {
    if (row < 0 || row >= kKindRows) return 0;
    for (int k = kKinds[row].first; k <= kKinds[row].last; ++k)
        if (!f.m_byKind[k]) return 0;
    return 1;
}

void setKindRow(_CZlFilterECPLLG& f, int row, int on) {
    if (row < 0 || row >= kKindRows) return;
    for (int k = kKinds[row].first; k <= kKinds[row].last; ++k) f.m_byKind[k] = on ? 1 : 0;
}

// Gives the kKinds row for an entity, or -1 for null or a type without a row. Dimensions and
// geometric tolerances are recognised by their own tests first, since they are not in the switch.
int kindRowOfEnt(CZlEnt* e) {
    if (!e) return -1;
    if (e->ckIsDimEnt()) return 7;
    if (e->ckIsGtEnt()) return 9;
    switch (e->ckType()) {
    case 2: return 0;
    case 1: return 1;
    case 3: case 4: return 2;
    case 5: case 6: return 3;
    case 9: case 58: return 4;
    case 7: return 5;
    case 10: return 6;
    case 21: case 22: case 23: case 24: case 56: case 57: return 8;
    case 25: case 49: return 10;
    case 26: return 11;
    case 27: return 12;
    case 29: return 13;
    case 28: return 14;
    case 46: return 15;
    case 44: case 45: case 70: return 16;
    case 48: return 17;
    case 55: return 18;
    case 99: {
        const CZlBlock* b = dynamic_cast<CZlBlock*>(e);
        // A block is listed by its origin: 1, 2 and 3 go to the symbol, referenced symbol and
        // referenced picture rows. Other values, and a failed cast, go to the plain block row.
        switch (b ? b->coGetBlkFrom() : 0) {
        case 1: return 12;
        case 2: return 14;
        case 3: return 13;
        default: return 19;
        }
    }
    default: return -1;
    }
}

// Gives the colour flag behind each row: flags 0 to 7, then those from 255 up, then the used ones
// of 8 to 254. The first two groups always have rows, so a null map leaves just these. Load and
// store index the colour list by this order, so the list has to be filled in the same order.
std::vector<int> colourRowFlags(const BYTE* used) {
    std::vector<int> rows;
    rows.reserve(kColours);
    for (int c = 0; c < 8; ++c) rows.push_back(c);
    for (int c = 255; c < kColours; ++c) rows.push_back(c);
    for (int c = 8; c < 255; ++c)
        if (used && used[c]) rows.push_back(c);
    return rows;
}

// The inverse of colourRowFlags, with -1 for a flag that has no row. Flag 255 gives row 8. Palette
// rows start at 16: if 10, 20 and 30 are used, flag 20 has one used flag before it and gives row
// 17.
int colourRowOf(int flag, const BYTE* used) {
    if (flag < 0 || flag >= kColours) return -1;
    if (flag < 8) return flag;
    if (flag >= 255) return flag - 247;
    if (!used || !used[flag]) return -1;
    int row = 16;
    for (int c = 8; c < flag; ++c)
        if (used[c]) ++row;
    return row;
}

// ---- CFiltCheckList

CFiltCheckList::CFiltCheckList(QWidget* parent) : CkCheckboxListCtrl(parent) {
    // Several rows can be selected at once, which lets Toggle change them together.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetNoDblClkToggle(TRUE);
}

// Takes the user-checkable flags off the rows so that Qt does not toggle a check by itself; clicks
// and the space bar are handled by this class. Call it after the rows are added, as it changes
// existing items only.
void CFiltCheckList::TakeChecks() {
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        it->setFlags(it->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate));
    }
}

void CFiltCheckList::EnableRow(int row, bool enable) {
    if (QListWidgetItem* it = item(row)) it->setFlags(enable ? (it->flags() | Qt::ItemIsEnabled) : (it->flags() & ~Qt::ItemIsEnabled));
}

bool CFiltCheckList::IsRowEnabled(int row) const {
    const QListWidgetItem* it = item(row);
    return it && (it->flags() & Qt::ItemIsEnabled);
}

void CFiltCheckList::SetAllChecks(int check) {
    for (int i = 0; i < count(); ++i) SetCheck(i, check);
}

// The partly checked state 2 counts as not checked. An empty list gives true.
bool CFiltCheckList::AllChecked() const {
    for (int i = 0; i < count(); ++i)
        if (GetCheck(i) != 1) return false;
    return true;
}

// The box area in viewport coordinates, the same system as the mouse position it is tested
// against. An unknown row gives an empty rectangle, which contains no point.
QRect CFiltCheckList::CheckRect(int row) const {
    const QListWidgetItem* it = item(row);
    if (!it) return QRect();
    const QRect r = visualItemRect(it);
    return QRect(r.left(), r.top(), CheckBoxWidth(), r.height());
}

void CFiltCheckList::SelectOnly(int row) {
    if (row < 0 || row >= count()) return;
    // keepGuide calls this from itemSelectionChanged; with the signal left on, clearing and
    // selecting here would call it again.
    const QSignalBlocker block(this);
    clearSelection();
    item(row)->setSelected(true);
    // NoUpdate moves the current row, which the space bar acts on, without touching the selection
    // just made.
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

// The next state comes from the given row alone. If that row is selected, the enabled selected
// rows all take this state instead of each flipping: with rows checked, unchecked and checked,
// toggling the first unchecks all three. Three-state lists step 0, 1, 2, 0.
void CFiltCheckList::Toggle(int row) {
    const int now = GetCheck(row);
    const int next = m_bThree ? (now + 1) % 3 : (now == 1 ? 0 : 1);
    QListWidgetItem* clicked = item(row);
    if (clicked && clicked->isSelected()) {
        for (int i = 0; i < count(); ++i)
            if (item(i)->isSelected() && IsRowEnabled(i)) SetCheck(i, next);
    } else {
        SetCheck(row, next);
    }
    if (onCheckChange) onCheckChange();
}

void CFiltCheckList::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && isEnabled()) {
        const QPoint pos = e->position().toPoint();
        QListWidgetItem* it = itemAt(pos);
        const int row = it ? this->row(it) : -1;
        // A press on the box stops here, so the base class does not reduce a multiple selection to
        // the pressed row before Toggle uses it. On a disabled row the press is swallowed without
        // a change.
        if (row >= 0 && CheckRect(row).contains(pos)) {
            if (IsRowEnabled(row)) Toggle(row);
            e->accept();
            return;
        }
    }
    CkCheckboxListCtrl::mousePressEvent(e);
}

// The plain space bar toggles the current row and is consumed even if nothing could change; with a
// modifier the key goes to the base class.
void CFiltCheckList::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        const int row = currentRow();
        if (row >= 0 && IsRowEnabled(row)) Toggle(row);
        e->accept();
        return;
    }
    CkCheckboxListCtrl::keyPressEvent(e);
}

// Adds the rows in the order the load and store functions expect. Run it once on empty lists, and
// before loadLists.
void fillLists(const BYTE* used, CFiltCheckList* kind, CFiltCheckList* colour, CFiltCheckList* pen,
               CFiltCheckList* ltype) {
    for (int i = 0; i < kKindRows; ++i) kind->AddString(kindCaption(i));
    colour->InitMColor(kColours, used, FALSE);
    pen->InitPen(FALSE);
    ltype->InitLineStyle(F::kLTypeCn, FALSE);
    for (CFiltCheckList* l : {kind, colour, pen, ltype}) {
        l->TakeChecks();
        l->SetNoDblClkToggle(TRUE);
    }
}

// Copies the record into the checks. A null list is skipped, which InitData uses to keep its fixed
// kind choice, and each loop stops at the shorter of list and table.
void loadLists(const _CZlFilterECPLLG& f, const BYTE* used, CFiltCheckList* kind, CFiltCheckList* colour,
               CFiltCheckList* pen, CFiltCheckList* ltype) {
    if (kind)
        for (int i = 0; i < kKindRows && i < kind->GetCount(); ++i) kind->SetCheck(i, kindRowOn(f, i));
    if (colour) {
        const std::vector<int> flags = colourRowFlags(used);
        for (int r = 0; r < int(flags.size()) && r < colour->GetCount(); ++r)
            colour->SetCheck(r, f.m_byColor[flags[size_t(r)]] ? 1 : 0);
    }
    if (pen)
        for (int i = 0; i < F::kPenCn && i < pen->GetCount(); ++i) pen->SetCheck(i, f.m_byPen[i] ? 1 : 0);
    if (ltype)
        for (int i = 0; i < F::kLTypeCn && i < ltype->GetCount(); ++i) ltype->SetCheck(i, f.m_byLType[i] ? 1 : 0);
}

// The reverse of loadLists. Only state 1 is stored as on. A colour without a row is not written,
// so the caller decides what happens to it: CDlgDispFilter keeps the old flag, storeRecord clears
// it beforehand.
void storeLists(_CZlFilterECPLLG& f, const BYTE* used, CFiltCheckList* kind, CFiltCheckList* colour,
                CFiltCheckList* pen, CFiltCheckList* ltype) {
    if (kind)
        for (int i = 0; i < kKindRows && i < kind->GetCount(); ++i) setKindRow(f, i, kind->GetCheck(i) == 1);
    if (colour) {
        const std::vector<int> flags = colourRowFlags(used);
        for (int r = 0; r < int(flags.size()) && r < colour->GetCount(); ++r)
            f.m_byColor[flags[size_t(r)]] = colour->GetCheck(r) == 1 ? 1 : 0;
    }
    if (pen)
        for (int i = 0; i < F::kPenCn && i < pen->GetCount(); ++i) f.m_byPen[i] = pen->GetCheck(i) == 1 ? 1 : 0;
    if (ltype)
        for (int i = 0; i < F::kLTypeCn && i < ltype->GetCount(); ++i)
            f.m_byLType[i] = ltype->GetCheck(i) == 1 ? 1 : 0;
}

// The label above the list needs its own id because a click on it is reported as a command. As
// buddy of the label, the list takes the focus on the label's shortcut key.
CFiltCheckList* addListColumn(QWidget* owner, QGridLayout* grid, int col, UINT labelId, const QString& label,
                              UINT listId, DWORD style, QSize size) {
    auto* l = new CFiltLabel(label, owner);
    tvui::SetDlgCtrlID(l, int(labelId));
    grid->addWidget(l, 0, col);
    auto* list = new CFiltCheckList(owner);
    list->Create(style | WS_VISIBLE, CRect(0, 0, size.width(), size.height()), owner, listId);
    list->setMinimumSize(size);
    grid->addWidget(list, 1, col);
    l->setBuddy(list);
    return list;
}

// ---- CFiltLabel

CFiltLabel::CFiltLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// STN_CLICKED and BN_CLICKED are both 0 in Windows, so the dialogs can handle a label click in the
// same switch as their buttons.
void CFiltLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        tvui::SendNotify(this, kStnClicked);
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

// ---- CFiltAttrForm

void CFiltAttrForm::ckSetSimilarGroup(DWORD groupBits) {
    // Keeps the lowest set bit as a group number counted from 1; 0 means no group. For bits 0x0C
    // the first hit is bit 2, so the group is 3.
    m_nSimGroup = 0;
    for (int i = 0; i < 32; ++i) {
        if (groupBits & (DWORD(1) << i)) {
            m_nSimGroup = i + 1;
            return;
        }
    }
}

// Builds the controls common to the form's users and returns the bottom row, so that the caller
// can append its own buttons to it.
QHBoxLayout* CFiltAttrForm::buildForm(QWidget* owner, QBoxLayout* column) {
    auto* lists = new QGridLayout;
    column->addLayout(lists, 1);
    auto addList = [&](int col, UINT labelId, const char16_t* label, UINT listId, DWORD style, int width) {
        CFiltCheckList* list = addListColumn(owner, lists, col, labelId, QString::fromUtf16(label), listId, style, {width, 200});
        // guideOf is asked when the signal comes, not here, because the guide rows may be set
        // later than the controls are built.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list] { keepGuide(list, guideOf(list)); });
        return list;
    };
    m_lstKind = addList(0, IDC_KIND_LABEL, u"図形要素(&F)：", IDC_KIND, LBS_HASSTRINGS, 130);
    m_lstColor = addList(1, IDC_COLOR_LABEL, u"色(&I)：", IDC_COLOR, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 110);
    m_lstPen = addList(2, IDC_PEN_LABEL, u"ﾍﾟﾝ(&P)：", IDC_PEN, LBS_HASSTRINGS, 80);
    m_lstLType = addList(3, IDC_LTYPE_LABEL, u"線種(&Y)：", IDC_LTYPE, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 190);

    auto* symb = new QCheckBox(QStringLiteral(u"ｼﾝﾎﾞﾙ構成要素(&S)"), owner);
    tvui::SetDlgCtrlID(symb, IDC_SYMB_MEMBER);
    // Hidden, yet still part of exchange and setAll, so the record's flag passes through this box.
    symb->hide();

    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* layerOn = new QCheckBox(QStringLiteral(u"ﾚｲﾔ(&L)："), owner);
    tvui::SetDlgCtrlID(layerOn, IDC_LAYER_ON);
    row->addWidget(layerOn);
    m_edLayer = new QLineEdit(owner);
    tvui::SetDlgCtrlID(m_edLayer, IDC_LAYER);
    m_edLayer->setMinimumWidth(160);
    row->addWidget(m_edLayer);
    row->addSpacing(16);
    auto* groupOn = new QCheckBox(QStringLiteral(u"ｸﾞﾙｰﾌﾟ(&G)："), owner);
    tvui::SetDlgCtrlID(groupOn, IDC_GROUP_ON);
    row->addWidget(groupOn);
    m_edGroup = new CqnEdit(owner);
    tvui::SetDlgCtrlID(m_edGroup, IDC_GROUP);
    m_edGroup->setMaximumWidth(60);
    row->addWidget(m_edGroup);
    row->addStretch(1);
    return row;
}

// The row of the guide entity's attribute in this list, or -1 if it has none; with -1 the user may
// select rows freely.
int CFiltAttrForm::guideOf(const CFiltCheckList* list) const {
    if (list == m_lstKind) return m_nSimKind;
    if (list == m_lstColor) return m_nSimColor;
    if (list == m_lstPen) return m_nSimPen;
    if (list == m_lstLType) return m_nSimLType;
    return -1;
}

void CFiltAttrForm::exchange(CDataExchange* pDX) {
    m_host.DDX_Check(pDX, IDC_GROUP_ON, m_bGroup);
    m_host.DDX_Check(pDX, IDC_LAYER_ON, m_bLayer);
    if (pDX->IsSaving()) {
        // Any text is taken here: OK checks the range only while the group switch is on.
        double v = 0;
        // Unreadable, negative, non-finite or too large input becomes 0, which storeRecord rejects
        // when the group switch is on. The bounds also keep the conversion to UINT defined. A
        // fraction is cut: 3.7 gives 3.
        m_nGroup = (m_host.GetEquValue(IDC_GROUP, v) && std::isfinite(v) && v >= 0 && v < 4294967296.0) ? UINT(v) : 0u;
    } else {
        m_host.DDX_Text(pDX, IDC_GROUP, m_nGroup);
    }
    m_host.DDX_Check(pDX, IDC_SYMB_MEMBER, m_bSymbMember);
    m_host.DDX_Text(pDX, IDC_LAYER, m_strLayer);
}

void CFiltAttrForm::initForm() {
    m_edGroup->SetRange(QNEDIT_KIND_ULONG, 1.0, 10.0, 1.0);
    fillLists(m_abColorUsed, m_lstKind, m_lstColor, m_lstPen, m_lstLType);
    // For offsetting, only the line, circle and ellipse rows can be toggled by the user.
    if (m_bOffsetKinds)
        for (int i = 0; i < kKindRows; ++i) m_lstKind->EnableRow(i, i >= 1 && i <= 3);
    // Puts the number into the edit's range of 1 to 10 before the first UpdateData shows it.
    if (m_nGroup < 1 || m_nGroup > 10) m_nGroup = 1;
    m_host.UpdateData(FALSE);
    InitData();
}

// Brings the record into members and lists, then shows the members with one UpdateData at the end.
// The lists must already be filled. Without a record nothing changes.
void CFiltAttrForm::InitData() {
    if (!m_pFilter) return;
    const F& f = *m_pFilter;
    m_bLayer = f.m_byLayerOn ? 1 : 0;
    m_bGroup = f.m_byGroupOn ? 1 : 0;
    m_bSymbMember = f.m_bySymbSub ? 1 : 0;
    m_nGroup = f.m_wGroup;
    if (m_bGroup && (m_nGroup < 1 || m_nGroup > 10)) m_nGroup = 1;
    tvan::layer_range::Flags layers{};
    std::copy(std::begin(f.m_byLayer), std::end(f.m_byLayer), layers.begin());
    m_strLayer = _kLayerFlagsToText(layers);

    if (m_bSymbolOnly) {
        // In symbol-only mode the kind list is fixed to the symbol row and disabled. loadLists
        // then gets null for it, as loading would overwrite this choice.
        m_lstKind->SetAllChecks(0);
        m_lstKind->SetCheck(kSymbolRow, 1);
    }
    m_lstKind->setEnabled(!m_bSymbolOnly);
    loadLists(f, m_abColorUsed, m_bSymbolOnly ? nullptr : m_lstKind, m_lstColor, m_lstPen, m_lstLType);

    m_host.EnableDlgItem(IDC_LAYER, m_bLayer);
    m_host.EnableDlgItem(IDC_GROUP, m_bGroup);
    m_host.EnableDlgItem(IDC_SIMILAR, m_bHasSimilar);
    // With a guide entity its rows are selected, not checked, and the layer and group edits show
    // its values in place of the record's.
    if (m_bHasSimilar) {
        for (CFiltCheckList* list : {m_lstKind, m_lstColor, m_lstPen, m_lstLType}) list->SelectOnly(guideOf(list));
        m_strLayer = QString::number(m_nSimLayer);
        m_nGroup = UINT(std::max(0, m_nSimGroup));
    }
    m_host.UpdateData(FALSE);
}

// Validates before it writes: each failing return comes ahead of the first change to the record,
// so a refused OK leaves the filter as it was. For a bad group or layer the focus goes to that
// field. Returns false also without a record.
bool CFiltAttrForm::storeRecord() {
    if (IsQnControlInputError() || !m_pFilter) return false;
    if (!m_host.UpdateData(TRUE)) return false;
    if (m_bGroup && (m_nGroup < 1 || m_nGroup > 10)) {
        _ZilMessageBox(2030, MB_OK | MB_ICONEXCLAMATION);
        m_host.GotoDlgCtrl(IDC_GROUP);
        return false;
    }
    tvan::layer_range::Flags layers{};
    // The layer text is parsed only while its switch is on, so a bad text left behind a
    // switched-off filter does not block OK.
    if (m_bLayer && !_kLayerTextToFlags(m_strLayer, layers)) {
        m_host.GotoDlgCtrl(IDC_LAYER);
        return false;
    }
    F& f = *m_pFilter;
    f.m_byLayerOn = m_bLayer ? 1 : 0;
    f.m_byGroupOn = m_bGroup ? 1 : 0;
    f.m_bySymbSub = m_bSymbMember ? 1 : 0;
    // With a switch off, the group number and layer flags in the record stay for the next time it
    // is turned on.
    if (m_bGroup) f.m_wGroup = WORD(m_nGroup);
    if (m_bLayer) std::copy(layers.begin(), layers.end(), std::begin(f.m_byLayer));
    // Palette colours 9-255 without a row are not wanted.
    for (int c = 8; c < 255; ++c) f.m_byColor[c] = 0;
    // Must follow the clearing loop above, since it writes the used palette colours back from
    // their rows.
    storeLists(f, m_abColorUsed, m_lstKind, m_lstColor, m_lstPen, m_lstLType);
    return true;
}

// The members are not updated here; storeRecord reads the switches from the controls. Qt's
// setChecked emits no clicked signal, so the two edits are enabled directly rather than through
// OnCheckLayer and OnCheckGroup.
void CFiltAttrForm::setAll(int check) {
    m_lstColor->SetAllChecks(check);
    m_lstPen->SetAllChecks(check);
    m_lstLType->SetAllChecks(check);
    if (!m_bSymbolOnly) m_lstKind->SetAllChecks(check);
    for (UINT id : {IDC_SYMB_MEMBER, IDC_GROUP_ON, IDC_LAYER_ON})
        if (auto* b = qobject_cast<QAbstractButton*>(m_host.GetDlgItem(int(id)))) b->setChecked(check != 0);
    m_host.EnableDlgItem(IDC_LAYER, check);
    m_host.EnableDlgItem(IDC_GROUP, check);
}

// Adds the guide entity's attributes to the current choice: its rows are checked and the checks
// already there remain. A guide of -1 is passed over.
void CFiltAttrForm::OnButtonSelSimilar() {
    for (CFiltCheckList* list : {m_lstKind, m_lstColor, m_lstPen, m_lstLType}) {
        const int guide = guideOf(list);
        if (guide >= 0 && guide < list->GetCount()) list->SetCheck(guide, 1);
    }
    // The switches as the user left them; the guide layer is always set, the group only when
    // the entity is in one.
    m_host.UpdateData(TRUE);
    m_bLayer = 1;
    if (m_nSimGroup > 0) m_bGroup = 1;
    m_strLayer = QString::number(m_nSimLayer);
    m_nGroup = UINT(std::max(0, m_nSimGroup));
    m_host.UpdateData(FALSE);
    m_host.EnableDlgItem(IDC_LAYER, TRUE);
    m_host.EnableDlgItem(IDC_GROUP, m_bGroup);
}

void CFiltAttrForm::OnCheckLayer() {
    auto* b = qobject_cast<QAbstractButton*>(m_host.GetDlgItem(IDC_LAYER_ON));
    m_bLayer = b && b->isChecked() ? 1 : 0;
    m_host.EnableDlgItem(IDC_LAYER, m_bLayer);
}

void CFiltAttrForm::OnCheckGroup() {
    auto* b = qobject_cast<QAbstractButton*>(m_host.GetDlgItem(IDC_GROUP_ON));
    m_bGroup = b && b->isChecked() ? 1 : 0;
    m_host.EnableDlgItem(IDC_GROUP, m_bGroup);
}

// Returns true when the id belonged to the form, so that the owner goes on with its own ids only
// after false.
bool CFiltAttrForm::onFormClick(UINT id) {
    switch (id) {
    case IDC_SIMILAR: OnButtonSelSimilar(); return true;
    case IDC_ALLON: OnButtonAllon(); return true;
    case IDC_ALLOFF: OnButtonAlloff(); return true;
    case IDC_LAYER_ON: OnCheckLayer(); return true;
    case IDC_GROUP_ON: OnCheckGroup(); return true;
    default: return false;
    }
}

// Puts the selection back on the guide row whenever the user selects something else; the checks
// are not affected.
void CFiltAttrForm::keepGuide(CFiltCheckList* list, int guide) {
    if (guide < 0 || !list) return;
    list->SelectOnly(guide);
}

} // namespace tvfilt

using tvfilt::CFiltCheckList;

// ---------------------------------------------------------------- CPagFiltAttr

CPagFiltAttr::CPagFiltAttr(QWidget*) : CqnPropertyPage(IDD, 0), CFiltAttrForm(static_cast<CqnDlgBase&>(*this)) {
    SetCaption(QStringLiteral("図形特性フィルタ"));
}

CPagFiltAttr::~CPagFiltAttr() = default;

void CPagFiltAttr::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    QHBoxLayout* row = buildForm(this, top);
    auto* similar = new QPushButton(QStringLiteral(u"同様選択(&D)"), this);
    tvui::SetDlgCtrlID(similar, IDC_SIMILAR);
    row->addWidget(similar);

    // The template's own buttons: the sheet has its own.
    const std::pair<UINT, const char16_t*> hidden[] = {
        {IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}, {IDC_ALLON, u"全ON(&V)"}, {IDC_ALLOFF, u"全OFF(&W)"}};
    for (const auto& [id, text] : hidden) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        tvui::SetDlgCtrlID(b, int(id));
        b->setEnabled(false);
        b->hide();
    }
}

// Needs sm_pcZlBase to be set, otherwise it returns without taking any of the arguments. It points
// m_pFilter at the drawing's own selection filter, so a different record has to be given with
// ckSetAttrFilter after this call.
void CPagFiltAttr::ckSetDlgData(int symbolOnly, CZlEnt* guide, int offsetKinds) {
    CZlBase* base = CDlgFilterSheet::sm_pcZlBase;
    if (!base) return;
    m_pFilter = &base->theFilterSelB();
    m_bSymbolOnly = symbolOnly;
    base->coGetColorUsedMap(m_abColorUsed, 0);
    if (guide) {
        m_bHasSimilar = 1;
        const int colour = guide->m_mcColor1.Index(0);
        // The entity counts pens and line types from 1 and the rows count from 0: pen 3 is row 2.
        // A value of 0 gives -1, which means no guide row.
        int pen = int(guide->m_byPen1) - 1;
        int ltype = int(guide->m_byLType) - 1;
        // Entities with the CLINE flag, and blocks (type 99), get no guide for colour, pen and
        // line type; kind, layer and group still apply.
        bool noAttr = (guide->m_wFlag & _CZlEntAttr::CLINE) != 0;
        m_nSimKind = tvfilt::kindRowOfEnt(guide);
        if (guide->ckType() == 99) noAttr = true;
        m_nSimColor = noAttr ? -1 : tvfilt::colourRowOf(colour - 1, m_abColorUsed);
        m_nSimPen = (noAttr || pen < 0 || pen >= F::kPenCn) ? -1 : pen;
        m_nSimLType = (noAttr || ltype < 0 || ltype >= F::kLTypeCn) ? -1 : ltype;
        m_nSimLayer = guide->m_wLayer;
        ckSetSimilarGroup(guide->m_wGroup);
    }
    m_bOffsetKinds = offsetKinds;
}

void CPagFiltAttr::ckClearChkObj() {
    if (m_lstKind) m_lstKind->SetAllChecks(0);
}

void CPagFiltAttr::DoDataExchange(CDataExchange* pDX) { exchange(pDX); }

BOOL CPagFiltAttr::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    initForm();
    // With three states a click on a checked row goes from 1 to 2, and OnChxCheckObj turns the 2
    // into 0. The user thus sees a plain on and off.
    m_lstKind->SetThreeState(true);
    m_lstKind->onCheckChange = [this] { OnChxCheckObj(); };
    return TRUE;
}

void CPagFiltAttr::OnChxCheckObj() {
    // A kind row is only ever checked or unchecked.
    for (int i = 0; i < m_lstKind->GetCount(); ++i)
        if (m_lstKind->GetCheck(i) == 2) m_lstKind->SetCheck(i, 0);
}

// A list with any row not fully checked becomes all on; a full one becomes all off.
void CPagFiltAttr::toggleList(CFiltCheckList* list) { list->SetAllChecks(list->AllChecked() ? 0 : 1); }

void CPagFiltAttr::OnStnClickedEntity() { toggleList(m_lstKind); }
void CPagFiltAttr::OnStnClickedColor() { toggleList(m_lstColor); }
void CPagFiltAttr::OnStnClickedPen() { toggleList(m_lstPen); }
void CPagFiltAttr::OnStnClickedLType() { toggleList(m_lstLType); }

// Tells the sheet which page is in front, because its all-on and all-off buttons depend on the
// page.
BOOL CPagFiltAttr::OnSetActive() {
    if (auto* sheet = dynamic_cast<CDlgFilterSheet*>(parentWidget())) sheet->coOnSetActivePage(0);
    return CqnPropertyPage::OnSetActive();
}

// Returns nothing, so the outcome is left in m_bError, which the sheet reads to decide whether it
// may close.
void CPagFiltAttr::OnOK() {
    m_bError = 0;
    if (!storeRecord()) {
        m_bError = 1;
        return;
    }
    CqnPropertyPage::OnOK();
}

// The shared form ids are tried first, then the page's list labels; other commands go to the base
// class.
BOOL CPagFiltAttr::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (cmdUI || code != int(BN_CLICKED)) return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
    if (onFormClick(id)) return TRUE;
    switch (id) {
    case IDC_KIND_LABEL: OnStnClickedEntity(); return TRUE;
    case IDC_COLOR_LABEL: OnStnClickedColor(); return TRUE;
    case IDC_PEN_LABEL: OnStnClickedPen(); return TRUE;
    case IDC_LTYPE_LABEL: OnStnClickedLType(); return TRUE;
    default: return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
    }
}

// ---------------------------------------------------------------- CDlgFilterSheet

CZlBase* CDlgFilterSheet::sm_pcZlBase = nullptr;
int CDlgFilterSheet::sm_bModify = 0;

CDlgFilterSheet::CDlgFilterSheet(UINT captionId, QWidget* parent, UINT selectPage)
    : CkPropertySheetVarFont(captionId, parent, selectPage) {
    // These statics are shared by all sheets, so constructing another one clears the drawing
    // pointer. Set it after construction.
    sm_bModify = 0;
    sm_pcZlBase = nullptr;
    InitPages();
}

CDlgFilterSheet::CDlgFilterSheet(const QString& caption, QWidget* parent, UINT selectPage)
    : CkPropertySheetVarFont(caption, parent, selectPage) {
    sm_bModify = 0;
    sm_pcZlBase = nullptr;
    InitPages();
}

// Deleting the buttons here takes them off the sheet's child list, so Qt does not delete them a
// second time.
CDlgFilterSheet::~CDlgFilterSheet() {
    for (CqnPropertyPage* page : m_arPages) delete page;
    m_arPages.clear();
    delete m_btnOnAll;
    delete m_btnOffAll;
}

// The attribute page is added first and so has index 0, the number the page passes to
// coOnSetActivePage and the button handlers test for.
void CDlgFilterSheet::InitPages() {
    m_arPages.push_back(new CPagFiltAttr(this));
    for (CqnPropertyPage* page : m_arPages) AddPage(page);
}

void CDlgFilterSheet::ckSetDlgData(int symbolOnly, CZlEnt* guide, int offsetKinds, CZlEntGrp*) {
    m_pTemplateEnt = guide;
    if (CPagFiltAttr* page = AttrPage()) page->ckSetDlgData(symbolOnly, guide, offsetKinds);
}

void CDlgFilterSheet::ckSetAttrFilter(_CZlFilterECPLLG* filter) {
    if (CPagFiltAttr* page = AttrPage()) page->m_pFilter = filter;
}

void CDlgFilterSheet::coOnSetActivePage(int index) {
    // A page can become active before OnInitDialog has made the buttons; OnInitDialog calls this
    // again once they exist.
    if (!m_btnOnAll || !m_btnOffAll) return;
    m_btnOnAll->setEnabled(index != 1);
    m_btnOffAll->setEnabled(index != 1);
}

BOOL CDlgFilterSheet::OnInitDialog() {
    CkPropertySheetVarFont::OnInitDialog();
    // Without a drawing there is nothing to filter: the sheet ends at once, and DoModal finds the
    // end code and does not wait.
    if (!sm_pcZlBase) {
        EndSheet(IDCANCEL);
        return FALSE;
    }
    // The modal sheet's buttons below the tab control: OK, Cancel and Help.
    const QRect tabs = GetTabControl()->geometry();
    const int bh = std::max(23, fontMetrics().height() + 10);
    const int bw = std::max(75, fontMetrics().horizontalAdvance(QStringLiteral("キャンセル")) + 20);
    const int y = tabs.bottom() + 1 + 7;
    const int w0 = width();
    setFixedSize(w0, y + bh + 7);
    const std::pair<UINT, const char16_t*> standard[] = {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}, {IDHELP, u"ヘルプ"}};
    // Places three buttons against the right edge with 7 to spare: for a width of 500 and bw 80, x
    // starts at 241 and the last button ends at 493. The slot loop below replaces these x values
    // and widths; the tops and heights stay.
    int x = w0 - 7 - 3 * bw - 2 * 6;
    for (const auto& [id, text] : standard) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        tvui::SetDlgCtrlID(b, int(id));
        b->setGeometry(x, y, bw, bh);
        b->show();
        x += bw + 6;
    }
    QWidget* ok = tvui::GetDlgItem(this, IDOK);
    QRect r = ok->geometry().adjusted(10, 0, -10, 0);
    m_btnOnAll = new QPushButton(QStringLiteral("全On"), this);
    m_btnOffAll = new QPushButton(QStringLiteral("全Off"), this);
    for (auto [b, id] : {std::pair{m_btnOnAll, IDC_ONALL}, std::pair{m_btnOffAll, IDC_OFFALL}}) {
        tvui::SetDlgCtrlID(b, int(id));
        b->setFont(font());
        b->setFocusPolicy(Qt::TabFocus);
        b->setGeometry(r);
        b->show();
    }
    // Six slots of w/7 with w/49 between them; slot 2 stays empty.
    const int w = width();
    const int slot = w / 7, gap = slot / 7;
    const std::pair<QWidget*, int> placed[] = {{m_btnOnAll, 0},
                                               {m_btnOffAll, 1},
                                               {ok, 3},
                                               {tvui::GetDlgItem(this, IDCANCEL), 4},
                                               {tvui::GetDlgItem(this, IDHELP), 5}};
    for (const auto& [b, k] : placed) {
        if (!b) continue;
        // Only x and width change here. For a width of 490 a slot is 70 and a gap 10, so the slots
        // start at 10, 90, 170, 250, 330 and 410, and the last ends at 480.
        const QRect g = b->geometry();
        b->setGeometry(gap + k * (slot + gap), g.top(), slot, g.height());
    }
    coOnSetActivePage(GetActiveIndex());
    ok->setFocus(Qt::OtherFocusReason);
    // FALSE, by the MFC convention, because the focus was already set to OK here.
    return FALSE;
}

// Shows the sheet and returns the code given to EndSheet. An end code of 0 means the sheet is
// still running, so EndSheet must be called with another value.
int CDlgFilterSheet::DoModal() {
    if (!HasWindow()) Create(parentWidget(), WS_SYSMENU | WS_POPUP | WS_CAPTION);
    if (GetEndCode() != 0) return GetEndCode();
    // The sheet may be deleted while it is shown. The guard turns null then, and no member may be
    // touched after that.
    QPointer<CDlgFilterSheet> guard(this);
    // With a handler installed the answer comes from it and no event loop runs. The named button
    // is clicked only if enabled; an id without a control is sent as a command.
    if (plat::hasModalDialogHandler()) {
        show();
        const std::optional<int> button = plat::answerModalDialog({this, 0});
        if (guard && GetEndCode() == 0 && button) {
            QWidget* w = tvui::GetDlgItem(this, *button);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->isEnabled()) b->click();
            } else if (!w) {
                OnCmdMsg(UINT(*button), int(BN_CLICKED), nullptr);
            }
        }
        // Covers a missing answer and an OK the page refused: nobody is there to correct the
        // input, so the sheet ends as cancelled.
        if (guard && GetEndCode() == 0) EndSheet(IDCANCEL);
        return guard ? GetEndCode() : IDCANCEL;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_pLoop = &loop;
    // If the sheet ended while being shown, quit() came before exec() and has no effect on it, so
    // the loop would wait without end.
    if (GetEndCode() == 0) loop.exec();
    if (!guard) return IDCANCEL;
    // The loop is a local object; a later EndSheet must not reach it through this pointer.
    m_pLoop = nullptr;
    return GetEndCode();
}

// Hides the sheet without destroying it, so the caller can still read its pages after DoModal.
void CDlgFilterSheet::EndSheet(int code) {
    m_nEndCode = code;
    hide();
    if (m_pLoop) m_pLoop->quit();
}

void CDlgFilterSheet::OnOk() {
    CPagFiltAttr* page = AttrPage();
    // A page whose window was not created has no controls to read, so its record is left alone.
    if (page && page->HasWindow()) {
        page->OnOK();
        if (page->m_bError) return;
    }
    EndSheet(IDOK);
}

void CDlgFilterSheet::OnCancel() {
    CkPropertySheetVarFont::OnCancel();
    EndSheet(IDCANCEL);
}

// Uses the sheet's own help context if it has one: an id of 0x64 is passed as 0x20064. Otherwise
// the main window gets the general help command.
void CDlgFilterSheet::OnHelp() {
    if (m_nHelpID) {
        if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(DWORD(m_nHelpID) + 0x20000, tvui::HELP_CONTEXT);
        return;
    }
    if (CKWnd* main = CKWnd::FromWidget(tvui::mainWindow())) main->OnCommand(ID_HELP, 0, nullptr);
}

// Acts on the attribute page only while that page is in front.
void CDlgFilterSheet::OnBtnOnAll() {
    if (GetActiveIndex() == 0)
        if (CPagFiltAttr* page = AttrPage()) page->OnButtonAllon();
}

void CDlgFilterSheet::OnBtnOffAll() {
    if (GetActiveIndex() == 0)
        if (CPagFiltAttr* page = AttrPage()) page->OnButtonAlloff();
}

// Cancel is not handled in this switch; it goes to the base class with the remaining commands.
BOOL CDlgFilterSheet::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDOK: OnOk(); return TRUE;
        case IDHELP: OnHelp(); return TRUE;
        case IDC_ONALL: OnBtnOnAll(); return TRUE;
        case IDC_OFFALL: OnBtnOffAll(); return TRUE;
        default: break;
        }
    }
    return CkPropertySheetVarFont::OnCmdMsg(id, code, cmdUI);
}

// The event is refused so that Qt does not close the window itself. The close button then takes
// the same way as Cancel, unless the sheet has already ended.
void CDlgFilterSheet::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (GetEndCode() == 0) OnCancel();
}
