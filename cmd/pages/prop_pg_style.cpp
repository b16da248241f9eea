/*
 * Shows and edits the style of the selected entities: colour, pen, line type, layer, and the fonts
 * and pointers of text and leaders. Values go from the command's attribute record into page
 * members and on to the controls, and come back the same way when a control changes. Shared maps
 * record, attribute by attribute, whether it is unavailable, varies over the selection or is
 * marked for change. The pages copy those maps when they open so that a revert can put them back.
 * A style file is read into a defaults record, which feeds the members or the font and pointer
 * records.
 */
#include "cmd/pages/prop_pg_style.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/reg2d.h"
#include "db/core/pic_info.h"
#include "res/zil_res.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/k_combos.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_init.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <memory>

// ---- the shared maps ----

_CZlEntAttrMAP& ckStyleAttrMap() { return CKOpSelect::ckSharedAttrMap(); }

// The map is built on the first call and the same object is returned from then on, so a mark set
// through one page is seen by the others. Reset it by assigning a fresh map, as ckGetSelFont does.
_CZlFontMap& ckTextFontMap() {
    static _CZlFontMap map;
    return map;
}

_CZlFontMap& ckDimFontMap() {
    static _CZlFontMap map;
    return map;
}

_CZlFontMap& ckPtrFontMap() {
    static _CZlFontMap map;
    return map;
}

_CZlDimExMap& ckDimExMap() {
    static _CZlDimExMap map;
    return map;
}

_CZlPointerMap& ckPointerMap() {
    static _CZlPointerMap map;
    return map;
}

// The chosen bits add up over calls: saving kAttr and later kPointer makes ckRestore write both.
// Saving the same map twice keeps the later copy.
void CKSavedStyleMaps::ckSave(unsigned which) {
    if (which & kAttr) m_attr = ckStyleAttrMap();
    if (which & kTextFont) m_textFont = ckTextFontMap();
    if (which & kDimFont) m_dimFont = ckDimFontMap();
    if (which & kPtrFont) m_ptrFont = ckPtrFontMap();
    if (which & kDimEx) m_dimEx = ckDimExMap();
    if (which & kPointer) m_pointer = ckPointerMap();
    m_uWhich |= which;
}

// Maps that were not saved keep their present marks. The copies stay in the object, so a revert
// can be repeated.
void CKSavedStyleMaps::ckRestore() const {
    if (m_uWhich & kAttr) ckStyleAttrMap() = m_attr;
    if (m_uWhich & kTextFont) ckTextFontMap() = m_textFont;
    if (m_uWhich & kDimFont) ckDimFontMap() = m_dimFont;
    if (m_uWhich & kPtrFont) ckPtrFontMap() = m_ptrFont;
    if (m_uWhich & kDimEx) ckDimExMap() = m_dimEx;
    if (m_uWhich & kPointer) ckPointerMap() = m_pointer;
}

// ---- the style side over a group ----

_CZlFont* CKSelStyleCache::ckGetSelFont(BOOL force) {
    if (!m_pGroup || !m_pFontMap) return nullptr;
    // The records are read again when the selection has changed or the caller forces it. Otherwise
    // the cached font comes back, including edits made earlier through the returned pointer.
    if (m_selFont.ckIsSelChanged(m_pGroup, force ? 1 : 0)) {
        *m_pFontMap = _CZlFontMap();
        // The map was replaced by a fresh one just before, so marks from the previous selection do
        // not mix with those collected here.
        m_bFont = m_pGroup->ckGetSelEntCZlFont(&m_font, m_pFontMap, 0) > 0;
        // The cached font carries a global font number; ckApplyStyle turns it back into the
        // drawing's local number before writing.
        if (m_bFont) m_font.ckGlobalizeFont(m_pGroup->thisDbBase());
    }
    // The count is tested even when the cache is still current, so an emptied selection gives null
    // and not the font of the last one.
    return (m_pGroup->ckGetSelCn() > 0 && m_bFont) ? &m_font : nullptr;
}

// Works like ckGetSelFont but with a change tracker of its own, so reading the font first does not
// hide a selection change from the pointer attributes.
_CZlPointrerAttr* CKSelStyleCache::ckGetSelPtrAttr(BOOL force) {
    if (!m_pGroup || !m_bPointers) return nullptr;
    if (m_selAttr.ckIsSelChanged(m_pGroup, force ? 1 : 0)) {
        _CZlPointerMap& map = ckPointerMap();
        map = _CZlPointerMap();
        m_bAttr = m_pGroup->ckGetSelCZlPointrerAttr(&m_attr, &map) > 0;
    }
    return (m_pGroup->ckGetSelCn() > 0 && m_bAttr) ? &m_attr : nullptr;
}

BOOL CKSelStyleCache::ckApplyStyle() {
    if (!m_pGroup || !m_pFontMap || m_pGroup->ckGetSelCn() == 0) return FALSE;
    // Localizing is done on a copy. Changing m_font itself would leave a local number in the
    // cache, and the next apply would convert it a second time.
    _CZlFont local = m_font;
    if (m_bFont) local.ckLocalizeFont(m_pGroup->thisDbBase());
    if (m_bPointers) {
        CKDReg2D region;
        // Font and pointer attributes go out in one command. When no font was read, a fresh font
        // map is passed so that marks left in the shared one are not used.
        return m_pGroup->ckCmdChxCZlPointrer(local, m_bFont ? *m_pFontMap : _CZlFontMap(), m_attr, ckPointerMap(), &region, 0)
                   ? TRUE
                   : FALSE;
    }
    // Without pointers the font is all there is to write, so a selection that gave no font ends
    // here with FALSE.
    if (!m_bFont) return FALSE;
    return m_pGroup->ckCmdChxCZlFont(nullptr, local, *m_pFontMap, 1, 0, 0) ? TRUE : FALSE;
}

// Stops at the first selected entity whose type is not 21. Null entities are passed over, and an
// empty selection gives FALSE.
BOOL CKSelStyleCache::ckSelHasNonLeader() {
    if (!m_pGroup) return FALSE;
    for (int i = 0, n = m_pGroup->ckGetSelCn(); i < n; ++i)
        if (CZlEnt* e = m_pGroup->ckGetEntAt(m_pGroup->ckGetSelAt(i)); e && e->ckType() != 21) return TRUE;
    return FALSE;
}

// ---- files and menus ----

int ckReadStyleFile(CZlBase* base, QWidget* parent, int family, int allItems, CZlDef& def) {
    // The result is handed on unchanged. Callers take -1 as nothing read and 0 as a general
    // defaults record, which can come back even when another family was asked for.
    CqnInitValue reader(base, parent);
    return reader.ReadData(family, &def, allItems);
}

// Menu 509 offers all three entries; any other menu id drops the load-all entry. The chosen
// command id is returned to the caller and not sent to the page, and OnStyleMenu takes 0 as no
// choice.
UINT ckTrackStyleMenu(QWidget* page, UINT menuId, const QPoint& screenPos) {
    struct Item {
        UINT id;
        const char16_t* text;
    };
    static const Item kItems[] = {{CKPropPgStyleMenu::ID_STYLE_LOADALL, u"ｽﾀｲﾙ全読込"},
                                  {CKPropPgStyleMenu::ID_STYLE_LOAD, u"ｽﾀｲﾙ読込"},
                                  {CKPropPgStyleMenu::ID_STYLE_REVERT, u"元に戻す"}};
    // The bar lives on the stack and owns the submenu and its actions, so the tracking call has to
    // finish before this function returns.
    QMenu bar;
    QMenu* sub = bar.addMenu(QStringLiteral(u"ｽﾀｲﾙ"));
    for (const Item& item : kItems) {
        if (menuId != 509 && item.id == CKPropPgStyleMenu::ID_STYLE_LOADALL) continue;
        QAction* a = sub->addAction(QString::fromUtf16(item.text));
        tvui::SetDlgCtrlID(a, int(item.id));
    }
    return tvui::TrackPopupMenu(sub, screenPos, TPM_RETURNCMD, page);
}

// The three control families keep their undefined state separately, so each is asked in its own
// way. Null and other widgets count as defined.
bool ckIsCtrlUndef(QWidget* w) {
    if (auto* e = dynamic_cast<CqnEdit*>(w)) return e->IsUnDefState();
    if (auto* c = dynamic_cast<CqnComboBox*>(w)) return c->IsUnDefState();
    if (auto* o = dynamic_cast<CorComboBox*>(w)) return o->GetUndef();
    return false;
}

// Null and widgets of other families are ignored, so callers may pass the result of a control
// lookup without testing it.
void ckSetCtrlUndef(QWidget* w, bool undef) {
    if (auto* e = dynamic_cast<CqnEdit*>(w))
        e->SetUndefState(undef ? TRUE : FALSE);
    else if (auto* c = dynamic_cast<CqnComboBox*>(w))
        c->SetUndefState(undef ? TRUE : FALSE);
    else if (auto* o = dynamic_cast<CorComboBox*>(w))
        o->SetUndef(undef ? TRUE : FALSE);
}

namespace {
constexpr DWORD kStyleListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
} // namespace

// Labels sit in the even grid columns and controls in the odd ones. Stretching columns 1 and 3
// gives the spare width to the controls of two such pairs.
CKStyleRows::CKStyleRows(QWidget* page, int rowsPerColumn) : m_pPage(page), m_nRows(rowsPerColumn) {
    m_pGrid = new QGridLayout(page);
    m_pGrid->setColumnStretch(1, 1);
    m_pGrid->setColumnStretch(3, 1);
}

// Fills downwards, then moves two grid columns to the right. With four rows per column, the fifth
// control lands in row 0 with its label in column 2 and itself in column 3.
QWidget* CKStyleRows::add(const char16_t* label, QWidget* control, int id) {
    tvui::SetDlgCtrlID(control, id);
    auto* l = new QLabel(QString::fromUtf16(label), m_pPage);
    l->setBuddy(control);
    m_pGrid->addWidget(l, m_nRow, m_nCol);
    m_pGrid->addWidget(control, m_nRow, m_nCol + 1);
    if (++m_nRow == m_nRows) {
        m_nRow = 0;
        m_nCol += 2;
    }
    return control;
}

void CKStyleRows::list(const char16_t* label, int id, std::initializer_list<const char16_t*> items) {
    auto* c = new CqnComboBox(m_pPage);
    c->Create(kStyleListStyle, CRect(0, 0, 80, 200), m_pPage, UINT(id));
    for (const char16_t* item : items) c->addItem(QString::fromUtf16(item));
    add(label, c, id);
}

void CKStyleRows::onoff(const char16_t* label, int id) {
    auto* c = new CkOnoffComboBox(m_pPage);
    c->Create(kStyleListStyle, CRect(0, 0, 80, 200), m_pPage, UINT(id));
    add(label, c, id);
}

void CKStyleRows::edit(const char16_t* label, int id) { add(label, new CqnEditP(m_pPage), id); }

void CKStyleRows::font(const char16_t* label, int id) {
    auto* c = new CkFontComboBoxP(m_pPage);
    // The list-type bits are cleared before CBS_DROPDOWN is set, because the combo types share one
    // bit field and cannot simply be combined. The result has an edit line for a typed font name.
    c->Create((kStyleListStyle & ~CBS_TYPEMASK) | CBS_DROPDOWN, CRect(0, 0, 80, 200), m_pPage, UINT(id));
    add(label, c, id);
}

// Call this after the last add: it sizes the widgets that are in the grid at that moment.
void CKStyleRows::finish() { ckFitStyleRows(m_pPage, m_pGrid, m_nRows); }

void ckFitStyleRows(QWidget* page, QGridLayout* grid, int rows) {
    if (!page || !grid || rows < 1) return;
    constexpr int kMargin = 3, kGap = 1;
    grid->setContentsMargins(kMargin + 1, kMargin, kMargin + 1, kMargin);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(kGap);
    // Margins and gaps are taken off before dividing. A page 100 high with 4 rows gives (100 - 6 -
    // 3) / 4 = 22 for each row; very low pages are held at 8.
    const int height = std::max(8, (page->height() - 2 * kMargin - (rows - 1) * kGap) / rows);
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* w = grid->itemAt(i)->widget();
        if (!w) continue;
        w->setFixedHeight(height);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Sizing by a minimum length of four characters keeps long item texts from widening
            // the grid column beyond the page.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(4);
        } else if (qobject_cast<QLineEdit*>(w)) {
            w->setMinimumWidth(height * 2);
        }
    }
}

// ---- defaults into records ----

namespace {

// A default flag stored as 1 off, 2 on.
bool styDefOn(BYTE v) { return v == 2; }

// Each flag is switched explicitly both ways, so a default of off clears a flag that the selected
// text had on.
void stySetFontFlags(_CZlFont& font, bool bold, bool italic, bool clip) {
    bold ? font._ckSetBoldTextOn() : font._ckSetBoldTextOff();
    italic ? font._ckSetItalicTextOn() : font._ckSetItalicTextOff();
    clip ? font._ckSetClipTextOn() : font._ckSetClipTextOff();
}

// Bit 0 is added by OR, so the unavailable and varies bits of the same byte are kept.
void styCheckBytes(BYTE* map, std::initializer_list<int> bytes) {
    for (int b : bytes) map[b] = BYTE(map[b] | 0x01);
}

// The stored number is cut to 16 bits and read as signed before the conversion, so 65535 is looked
// up as -1. Without a drawing the number is used as it stands.
int styGlobalFont(CZlBase* base, DWORD local) { return base ? base->ckFontL2G(int16_t(local)) : int(local); }

} // namespace

// Overwrites the font with the text defaults and, when a map is given, marks the fields so that a
// later apply writes them. A null map changes the record alone.
void ckTextDefaultsToFont(CZlBase* base, const CZlDef& def, _CZlFont& font, _CZlFontMap* map) {
    const ZlDefText& t = def.m_text;
    font.m_dCharPitch = t.m_dVal[2];
    font.m_iFont = styGlobalFont(base, t.m_dwV);
    stySetFontFlags(font, styDefOn(t.m_byE[0]), styDefOn(t.m_byE[1]), styDefOn(t.m_byE[2]));
    font.m_dHeight = t.m_dVal[0];
    font.m_dWidth = t.m_dVal[1];
    font.m_dLinePitch = t.m_dVal[3];
    font.m_dSlant = t.m_dVal[4];
    // A placement outside 1 to 9 is not taken over; the font keeps the one it had.
    if (t.m_byKind >= 1 && t.m_byKind <= 9) font.m_byPlace = t.m_byKind;
    // The default holds the direction as an angle in radians while the font wants a unit vector:
    // angle 0 becomes (1, 0).
    font.m_vtDir = {std::cos(t.m_dVal[5]), std::sin(t.m_dVal[5])};
    if (map)
        styCheckBytes(map->m_by, {_CZlFontMap::DIR, _CZlFontMap::HEIGHT, _CZlFontMap::WIDTH, _CZlFontMap::LINEPITCH,
                               _CZlFontMap::CHARPITCH, _CZlFontMap::SLANT, _CZlFontMap::FONT, _CZlFontMap::PLACE,
                               _CZlFontMap::BOLD, _CZlFontMap::ITALIC, _CZlFontMap::CLIP});
}

// Fills the pointer and font records together, since the pointer defaults hold both. Each map may
// be null on its own, and then the fields of its record are set without being marked.
void ckPointerDefaultsToStyle(CZlBase* base, const CZlDef& def, _CZlPointrerAttr& attr, _CZlFont& font,
                              _CZlPointerMap* attrMap, _CZlFontMap* fontMap) {
    const ZlDefPointer& p = def.m_pointer;
    attr.m_dTermSize = p.m_dV3;
    attr.m_byTermKind = p.m_byV4;
    attr.m_dSize2 = p.m_dV5;
    attr.m_dSize3 = def.m_pointerEx.m_dV;
    attr.m_byKind2 = def.m_pointerEx.m_byV;
    font.m_iFont = styGlobalFont(base, p.m_dwV);
    font.m_dHeight = p.m_dVal[0];
    font.m_dWidth = p.m_dVal[1];
    font.m_dCharPitch = p.m_dVal[2];
    font.m_dLinePitch = p.m_dVal[3];
    font.m_dSlant = p.m_dVal[4];
    p.m_byV1 == 2 ? font._ckSetBoldTextOn() : font._ckSetBoldTextOff();
    p.m_byV2 == 2 ? font._ckSetItalicTextOn() : font._ckSetItalicTextOff();
    if (attrMap)
        styCheckBytes(attrMap->m_by, {_CZlPointerMap::TERM_SIZE, _CZlPointerMap::TERM_KIND, _CZlPointerMap::SIZE2,
                                   _CZlPointerMap::SIZE3, _CZlPointerMap::KIND2});
    if (fontMap)
        styCheckBytes(fontMap->m_by, {_CZlFontMap::HEIGHT, _CZlFontMap::WIDTH, _CZlFontMap::LINEPITCH, _CZlFontMap::CHARPITCH,
                                   _CZlFontMap::SLANT, _CZlFontMap::FONT, _CZlFontMap::BOLD, _CZlFontMap::ITALIC,
                                   _CZlFontMap::CLIP});
}

// ---- the pages with the style menu ----

int CKPropPgStyleMenu::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

bool CKPropPgStyleMenu::inSelectCommand() const { return m_pOpe && m_pOpe->ckGetCmdID() == int(ID_SELECT); }

void CKPropPgStyleMenu::setChanged() {
    m_bChanged = TRUE;
    EnableApplyButton(ckIsEnableApplyButton());
}

void CKPropPgStyleMenu::reshowSheet() {
    if (m_pDoc) m_pDoc->ckChangePropSheet(1, 0);
}

void CKPropPgStyleMenu::refreshRestored() {
    m_bChanged = FALSE;
    ckUpdateApply(TRUE);
    EnableApplyButton(ckIsEnableApplyButton());
    reshowSheet();
}

void CKPropPgStyleMenu::OnStyleMenu(const QPoint& pos) {
    if (!m_pOpe) return;
    // The choice is sent through OnCommand with code 0 and no control, which is the form its style
    // menu branch accepts. A result of 0 sends nothing.
    if (const UINT chosen = ckTrackStyleMenu(this, ckStyleMenuID(), mapToGlobal(pos))) OnCommand(chosen, 0, nullptr);
}

// A right press skips the CKPropPage handling and goes straight to QWidget, because the right
// button is used for the style menu, which opens on release.
void CKPropPgStyleMenu::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    CKPropPage::mousePressEvent(e);
}

void CKPropPgStyleMenu::mouseReleaseEvent(QMouseEvent* e) {
    CKPropPage::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) OnStyleMenu(e->position().toPoint());
}

BOOL CKPropPgStyleMenu::OnCommand(UINT id, UINT code, QWidget* control) {
    // A null control together with code 0 marks a menu choice. Notifications from controls fall
    // through to the base class even if their id equals a menu id.
    if (!control && code == 0) {
        switch (id) {
        case ID_STYLE_LOADALL: ckLoadAllStyle(); return TRUE;
        case ID_STYLE_LOAD: OnStyleLoad(); return TRUE;
        case ID_STYLE_REVERT: ckRevertStyle(); return TRUE;
        default: break;
        }
    }
    return CKPropPage::OnCommand(id, code, control);
}

// ---- the attribute style page ----

namespace {

// The attributes of the page: map byte and control.
struct StyleField {
    int byte;
    int id;
};
// The order is tied to the label tables: buildStyleTemplate pairs entry i here with label i.
// Moving an entry means moving its label in all three tables, and it also changes the place in the
// grid.
constexpr StyleField kStyleFields[] = {
    {_CZlEntAttrMAP::COLOR1, CKPropPgStyleB::IDC_COLOR1}, {_CZlEntAttrMAP::COLORC, CKPropPgStyleB::IDC_COLORC},
    {_CZlEntAttrMAP::PEN1, CKPropPgStyleB::IDC_PEN1},     {_CZlEntAttrMAP::CLINE, CKPropPgStyleB::IDC_MODE},
    {_CZlEntAttrMAP::LTYPE, CKPropPgStyleB::IDC_LTYPE},   {_CZlEntAttrMAP::LAYER, CKPropPgStyleB::IDC_LAYER},
    {_CZlEntAttrMAP::COLOR2, CKPropPgStyleB::IDC_COLOR2}, {_CZlEntAttrMAP::PEN2, CKPropPgStyleB::IDC_PEN2}};

// A null label leaves the control out of the page, so this variant has no second colour or pen.
// Code that touches those two controls has to allow for their absence.
constexpr const char16_t* kStyleLabelsB[8] = {u"色(&C)：",        u"仮想線色(&D)：", u"ﾍﾟﾝ番号(&P)：", u"実・仮想(&E)：",
                                              u"線種(&T)：",      u"ﾚｲﾔ(&L)：",      nullptr,         nullptr};
constexpr const char16_t* kStyleLabelsH[8] = {u"色(&C)：",   u"仮想線色(&D)：", u"ﾍﾟﾝ番号(&P)：",  u"実・仮想(&E)：",
                                              u"線種(&T)：", u"ﾚｲﾔ(&L)：",      u"中心線色(&F)：", u"中心線ﾍﾟﾝ(&H)："};
constexpr const char16_t* kStyleLabelsM[8] = {u"ﾎﾟｲﾝﾀ色(&C)：", u"仮想線色(&D)：", u"ﾎﾟｲﾝﾀﾍﾟﾝ(&P)：", u"実・仮想(&E)：",
                                              u"線種(&T)：",     u"ﾚｲﾔ(&L)：",      u"文字色(&F)：",   u"文字ﾍﾟﾝ(&H)："};

constexpr int kStyleLayers = CZlPicInfo::kLayerCn;

// The layer of a typed text: "L12", "l12" and "12" give 12; anything else 0.
int styTypedLayer(const QString& text) {
    QString s = text.trimmed();
    if (s.startsWith(u'L') || s.startsWith(u'l')) s.remove(0, 1);
    // Zero is free to mean invalid because layer numbers start at 1. Three digits may still exceed
    // the layer count, for example "L999" gives 999, so the caller checks the upper limit.
    if (s.isEmpty() || s.size() > 3) return 0;
    int n = 0;
    for (const QChar c : s) {
        // The comparison accepts plain ASCII digits alone; full-width digits, signs and inner
        // blanks make the whole text invalid.
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

CKPropPgStyleB::CKPropPgStyleB() : CKPropPgStyleB(6025) {}

CKPropPgStyleB::CKPropPgStyleB(UINT templateId) : CKPropPgStyleMenu(templateId, 0) {}

CKPropPgStyleB::~CKPropPgStyleB() = default;

QGridLayout* CKPropPgStyleB::buildStyleTemplate(const char16_t* const labels[8]) {
    SetCaption(QStringLiteral(u"ｽﾀｲﾙ"));
    ckSetTemplateSize(202, 76);
    CKStyleRows rows(this, 4);
    for (int i = 0; i < 8; ++i) {
        if (!labels[i]) continue;
        const int id = kStyleFields[i].id;
        const DWORD style = kStyleListStyle;
        QComboBox* combo = nullptr;
        switch (id) {
        case IDC_COLOR1:
        case IDC_COLORC:
        case IDC_COLOR2: {
            auto* c = new CkColorComboBox(this);
            c->Create(style, CRect(0, 0, 80, 200), this, UINT(id));
            combo = c;
            break;
        }
        case IDC_PEN1:
        case IDC_PEN2: {
            auto* c = new CkPenComboBox(this);
            c->Create(style, CRect(0, 0, 80, 200), this, UINT(id));
            combo = c;
            break;
        }
        case IDC_MODE: {
            auto* c = new CkModeComboBox(this);
            c->Create(style, CRect(0, 0, 80, 200), this, UINT(id));
            combo = c;
            break;
        }
        case IDC_LTYPE: {
            auto* c = new CkLinestyleComboBox(this);
            c->Create(style, CRect(0, 0, 80, 200), this, UINT(id));
            combo = c;
            break;
        }
        default: {
            auto* c = new CorCmbLayer(this);
            c->Create((style & ~CBS_TYPEMASK) | CBS_DROPDOWN, CRect(0, 0, 80, 200), this, UINT(id));
            c->EnableFlatFace(FALSE);
            c->EnableUndefAutoClear(TRUE);
            // Typed text must not become a new list item: the code relies on item index n standing
            // for layer n + 1.
            c->setInsertPolicy(QComboBox::NoInsert);
            combo = c;
            break;
        }
        }
        rows.add(labels[i], combo, id);
    }
    rows.finish();
    return rows.grid();
}

void CKPropPgStyleB::BuildTemplate() { buildStyleTemplate(kStyleLabelsB); }

// The page variants share this class but not all controls, so optional ones are tested with this
// before use. The cast is there because the lookup takes a non-const widget.
bool CKPropPgStyleB::ckHasCtrl(int id) const { return tvui::GetDlgItem(const_cast<CKPropPgStyleB*>(this), id) != nullptr; }


void CKPropPgStyleB::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_CBColor(pDX, IDC_COLOR1, m_mcColor1);
    DDX_CBIndex(pDX, IDC_COLORC, m_nColorC);
    DDX_CBIndex(pDX, IDC_PEN1, m_nPen1);
    DDX_CBIndex(pDX, IDC_MODE, m_nMode);
    if (ckHasCtrl(IDC_LTYPE)) DDX_CBIndex(pDX, IDC_LTYPE, m_nLType);
    DDX_CBIndex(pDX, IDC_LAYER, m_nLayer);
    if (ckHasCtrl(IDC_COLOR2)) DDX_CBColor(pDX, IDC_COLOR2, m_mcColor2);
    if (ckHasCtrl(IDC_PEN2)) DDX_CBIndex(pDX, IDC_PEN2, m_nPen2);
}

BOOL CKPropPgStyleB::OnInitDialog() {
    CKPropPage::OnInitDialog();
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR1))) c->Initialize(0, 0, 1);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLORC))) c->Initialize(1, 0, 0);
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR2))) c->Initialize(0, 0, 1);
    CZlBase* drawing = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    for (int id : {IDC_PEN1, IDC_PEN2})
        if (auto* c = dynamic_cast<CkPenComboBox*>(GetDlgItem(id))) {
            c->Initialize(0, 0);
            // The drawing's eight pens, colours and widths.
            if (drawing) {
                const CZlEnv* env = drawing->ckGetCZlEnv();
                double widths[CkPenComboBox::kPens];
                for (int i = 0; i < CkPenComboBox::kPens; ++i) widths[i] = env->kGetEnvPlotPenWd(i);
                c->SetPenInf(env->m_mcPenColors, widths);
            }
        }
    if (auto* c = dynamic_cast<CkModeComboBox*>(GetDlgItem(IDC_MODE))) c->Initialize(0, 0);
    if (auto* c = dynamic_cast<CkLinestyleComboBox*>(GetDlgItem(IDC_LTYPE))) c->Initialize(16, 0, 1, ckLineTypeOption());
    if (auto* c = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER))) {
        CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
        if (base) {
            CZlPicInfo* info = base->ckGetCZlPicInfo();
            // The list counts from 0 and the drawing's layers from 1, so default layer 1 is passed
            // as index 0. Without a drawing, -1 is passed for it.
            c->SetLayerInf(kStyleLayers, info->m_layers, info->ckGetDefLayer() - 1, 1);
        } else {
            c->SetLayerInf(kStyleLayers, nullptr, -1, 1);
        }
    }
    // The lists have to be filled before the values are loaded, since the exchange selects items
    // by index. The changed flag is cleared afterwards so the page opens with nothing waiting for
    // Apply.
    ckLoadAttr(FALSE);
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    ckCreateDialogs();
    // A derived page may already have saved the attribute map before calling this method. Its
    // earlier copy is kept, because saving again would replace it with the state after loading.
    if (!(m_saved.ckSaved() & CKSavedStyleMaps::kAttr)) m_saved.ckSave(CKSavedStyleMaps::kAttr);
    m_nHelpID = _ZilGetCommandHelpID(ckHelpCommand(), 1);
    return TRUE;
}

BOOL CKPropPgStyleB::ckIsNeedApplyButton() { return m_pOpe ? m_pOpe->ckIsSelFlag() : FALSE; }

// Excludes the selection command, command 1006 and any state in which Apply is in use. The answer
// also steers behaviour: when TRUE, a loaded style is applied at once and ckUpdatePage does not
// reload the values.
BOOL CKPropPgStyleB::ckIsNeedStyLoadButton() {
    if (!m_pOpe || m_pOpe->ckGetCmdID() == int(ID_SELECT)) return FALSE;
    return (m_pOpe->ckGetCmdID() != 1006 && !ckIsNeedApplyButton()) ? TRUE : FALSE;
}

void CKPropPgStyleB::leaveUndef(int id) { ckSetCtrlUndef(GetDlgItem(id), false); }

// Moves values between record and controls in either direction. List indexes count from 0 and most
// stored numbers from 1, so pen 3 is shown as index 2 and index 2 is saved as pen 3; the
// construction colour uses its own base.
BOOL CKPropPgStyleB::ckExchangeAttr(BOOL save, _CZlEntAttr* attr, _CZlEntAttrMAP* map) {
    if (!attr || !map) return TRUE;
    if (save) {
        ckExchange(1, -1);
        for (const StyleField& f : kStyleFields) {
            QWidget* w = GetDlgItem(f.id);
            // Undefined controls are skipped on saving, so an attribute that differs between the
            // selected entities is left alone until the user picks a value.
            if (!w || (map->m_by[f.byte] & ZLMAP_NA) || ckIsCtrlUndef(w)) continue;
            switch (f.byte) {
            case _CZlEntAttrMAP::COLOR1: attr->m_mcColor1 = m_mcColor1; break;
            case _CZlEntAttrMAP::COLOR2: attr->m_mcColor2 = m_mcColor2; break;
            case _CZlEntAttrMAP::COLORC: attr->m_byColorC = BYTE(m_nColorC + kStyleColorCBase); break;
            case _CZlEntAttrMAP::PEN1: attr->m_byPen1 = BYTE(m_nPen1 + 1); break;
            case _CZlEntAttrMAP::PEN2: attr->m_byPen2 = BYTE(m_nPen2 + 1); break;
            case _CZlEntAttrMAP::LTYPE: attr->m_byLType = BYTE(m_nLType + 1); break;
            case _CZlEntAttrMAP::LAYER: attr->m_wLayer = WORD(m_nLayer + 1); break;
            case _CZlEntAttrMAP::CLINE:
                attr->m_wFlag = m_nMode == 1 ? WORD(attr->m_wFlag | _CZlEntAttr::CLINE) : WORD(attr->m_wFlag & ~_CZlEntAttr::CLINE);
                break;
            default: break;
            }
            // Bit 0 marks the attribute as one to change, and is reached only for values that were
            // really taken from a control.
            _kSetFlagBit0(TRUE, &map->m_by[f.byte]);
        }
        return TRUE;
    }
    // Members whose control is missing from this variant keep these zeros, since the loop below
    // skips them.
    m_mcColor1 = MCOLOR(0);
    m_mcColor2 = MCOLOR(0);
    m_nColorC = m_nPen1 = m_nMode = m_nLType = m_nLayer = m_nPen2 = 0;
    for (const StyleField& f : kStyleFields) {
        if (!GetDlgItem(f.id)) continue;
        // An unavailable attribute is shown as -1, which selects no list item, and its control is
        // disabled. The mode list is the exception and is not disabled here.
        const bool na = (map->m_by[f.byte] & ZLMAP_NA) != 0;
        switch (f.byte) {
        case _CZlEntAttrMAP::COLOR1: m_mcColor1 = na ? MCOLOR(-1) : attr->m_mcColor1; break;
        case _CZlEntAttrMAP::COLOR2: m_mcColor2 = na ? MCOLOR(-1) : attr->m_mcColor2; break;
        case _CZlEntAttrMAP::COLORC: m_nColorC = na ? -1 : attr->m_byColorC - kStyleColorCBase; break;
        case _CZlEntAttrMAP::PEN1: m_nPen1 = na ? -1 : attr->m_byPen1 - 1; break;
        case _CZlEntAttrMAP::PEN2: m_nPen2 = na ? -1 : attr->m_byPen2 - 1; break;
        case _CZlEntAttrMAP::LTYPE: m_nLType = na ? -1 : attr->m_byLType - 1; break;
        case _CZlEntAttrMAP::LAYER: m_nLayer = na ? -1 : attr->m_wLayer - 1; break;
        case _CZlEntAttrMAP::CLINE: m_nMode = na ? -1 : ((attr->m_wFlag & _CZlEntAttr::CLINE) ? 1 : 0); break;
        default: break;
        }
        if (!na)
            EnableDlgItem(f.id, TRUE);
        else if (f.id != IDC_MODE)
            EnableDlgItem(f.id, FALSE);
    }
    ckExchange(0, -1);
    // The undefined states after the values: a selection in the list does not end them.
    for (const StyleField& f : kStyleFields)
        if (QWidget* w = GetDlgItem(f.id)) ckSetCtrlUndef(w, (map->m_by[f.byte] & ZLMAP_VARIES) != 0);
    // Has to follow the loop above: it reads the m_nMode just loaded and narrows the enabling that
    // the loop did.
    ckEnableByMode();
    chooseHelp(*map);
    return TRUE;
}

// With fewer than two entities the topic follows what is unavailable: 1804 for colour and pen,
// 1803 for the pen alone, otherwise 1802. Pages with a second colour or pen, or with a usable line
// type, keep their topic. With two or more, one shown attribute that varies is enough for 1801.
void CKPropPgStyleB::chooseHelp(const _CZlEntAttrMAP& map) {
    const auto has = [&](int byte, BYTE bit) { return (map.m_by[byte] & bit) != 0; };
    const int count = selectionCount();
    if (count < 2) {
        if (ckHasCtrl(IDC_COLOR2) || ckHasCtrl(IDC_PEN2)) return;
        if (ckHasCtrl(IDC_LTYPE) && !has(_CZlEntAttrMAP::LTYPE, ZLMAP_NA)) return;
        UINT cmd = 1802;
        if (has(_CZlEntAttrMAP::COLOR1, ZLMAP_NA) && has(_CZlEntAttrMAP::PEN1, ZLMAP_NA))
            cmd = 1804;
        else if (has(_CZlEntAttrMAP::PEN1, ZLMAP_NA))
            cmd = 1803;
        m_nHelpID = _ZilGetCommandHelpID(cmd, 1);
        return;
    }
    for (const StyleField& f : kStyleFields)
        if (ckHasCtrl(f.id) && has(f.byte, ZLMAP_VARIES)) {
            m_nHelpID = _ZilGetCommandHelpID(1801, 1);
            return;
        }
}

// With save TRUE the controls go into the command's record and mark the map; with FALSE the record
// goes to the controls. Which record is asked for depends on whether anything is marked yet, so
// the map is tested first.
void CKPropPgStyleB::ckLoadAttr(BOOL save) {
    if (!m_pOpe) return;
    _CZlEntAttrMAP& map = ckStyleAttrMap();
    _CZlEntAttr* attr = m_pOpe->ckGetEntAttr(map.ckIsAnyChecked() ? 0 : 1);
    if (!attr) return;
    ckExchangeAttr(save, attr, &ckStyleAttrMap());
}

// Construction mode leaves the construction colour enabled and disables the other colours, pens
// and line type; any other mode, including the unavailable -1, does the reverse. Mode and layer do
// not depend on it and are passed over.
void CKPropPgStyleB::ckEnableByMode() {
    const _CZlEntAttrMAP& map = ckStyleAttrMap();
    const bool construction = m_nMode == 1;
    for (const StyleField& f : kStyleFields) {
        if (f.id == IDC_MODE || f.id == IDC_LAYER || !ckHasCtrl(f.id)) continue;
        // Unavailable attributes were disabled during loading and must not be enabled again by the
        // mode.
        if (map.m_by[f.byte] & ZLMAP_NA) continue;
        bool on = f.id == IDC_COLORC ? construction : !construction;
        // The text colour and pen of leader lines alone do not apply.
        if (on && (f.id == IDC_COLOR2 || f.id == IDC_PEN2) && !ckSecondApplies()) on = false;
        EnableDlgItem(f.id, on ? TRUE : FALSE);
    }
}

void CKPropPgStyleB::ckUpdatePage(int) {
    if (!m_pOpe) return;
    const int count = selectionCount();
    // Values waiting for Apply belonged to the earlier selection. Dropping the flag lets the
    // reload below replace them.
    if (count != m_nSelCount) {
        m_nSelCount = count;
        m_bChanged = FALSE;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    EnableStyLoadButton(ckIsEnableStyLoadButton());
    // The user's values that wait for Apply stay.
    if (!ckIsNeedStyLoadButton() && !m_bChanged) ckLoadAttr(FALSE);
}

BOOL CKPropPgStyleB::ckApplyPage(int id) {
    // Refused input ends here, before the record, the drawing or the flags are touched.
    if (ckCheckInput()) return FALSE;
    CKOperate* op = m_pOpe;
    // The layer flag works once for each accepted choice: it is cleared first, then the drawing is
    // marked modified and the views are refreshed.
    if (m_bLayerChanged) {
        m_bLayerChanged = FALSE;
        op->ckSetModifiedFlag(TRUE);
        if (CZlBase* base = op->ckGetBase()) base->ckSetFilterDisp();
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, 2, nullptr);
    }
    CKSelStyleEdit* style = styleEdit();
    if (style && style->ckIsValueEditFlag()) style->ckApplyEditValues();
    // Id 0 is a real apply. A control's id gets through only while the command's selection flag is
    // off; with it on, the edit stays marked as changed and waits for Apply.
    if (id == 0 || !op->ckIsSelFlag()) {
        if (!op->ckGetEntAttr(0)) return TRUE;
        if (style && style->ckIsValueEditFlag())
            style->ckSetValueEditFlag(FALSE);
        else
            ckLoadAttr(TRUE);
        // The record and its marks must be complete by now, which is why the controls were saved
        // into it just above unless a value edit had already been applied.
        op->ckChxSelAttr(0);
        // The values are the entities' now: later refreshes show the selection again.
        m_bChanged = FALSE;
        EnableApplyButton(ckIsEnableApplyButton());
    }
    ckHandTypedValue();
    return TRUE;
}

// The flag is raised before applying. If ckApplyPage decides to write at once it lowers the flag
// again; if not, the value is left pending.
void CKPropPgStyleB::onValueChange(int id) {
    if (!m_pOpe) return;
    setChanged();
    ckApplyPage(id);
}

BOOL CKPropPgStyleB::onLayerChoice() {
    auto* combo = dynamic_cast<CorCmbLayer*>(GetDlgItem(IDC_LAYER));
    if (!combo) return FALSE;
    QLineEdit* edit = combo->lineEdit();
    const int current = combo->currentIndex();
    // Text that matches the current item is treated as a list choice. Only differing text, or text
    // with no item selected, is parsed as a layer number.
    const bool typed = edit && (current < 0 || edit->text() != combo->itemText(current));
    if (typed) {
        const int layer = styTypedLayer(edit->text());
        if (layer < 1 || layer > kStyleLayers) {
            ZilMessageBoxC(_ZilGetMessage(kLayerRangeMsg), combo, 48);
            // A refused number puts back the last accepted layer, or the combo's current item when
            // there is none, and FALSE tells the caller to apply nothing.
            const int back = m_nLayer >= 0 && m_nLayer < combo->count() ? m_nLayer : current;
            combo->setCurrentIndex(back);
            if (back >= 0) edit->setText(combo->itemText(back));
            return FALSE;
        }
        combo->setCurrentIndex(layer - 1);
        edit->setText(combo->itemText(layer - 1));
    }
    // The undefined state must end here, or saving would skip the layer. The member keeps the
    // index, so a typed "L12" ends as 11.
    combo->SetUndef(FALSE);
    m_nLayer = combo->currentIndex();
    m_bLayerChanged = TRUE;
    return TRUE;
}

void CKPropPgStyleB::DoEditEntkey(UINT id) {
    CKPropPage::DoEditEntkey(id);
    // Enter in the edit line takes the same route as a pick from the list, so typed numbers get
    // the same range check.
    if (id == UINT(IDC_LAYER) && onLayerChoice()) onValueChange(IDC_LAYER);
}

void CKPropPgStyleB::DoCombChxState(UINT) {
    m_bChanged = TRUE;
    ckUpdateApply(TRUE);
}

// The two switches let the pointer page keep the colours and pens it took from its own defaults.
// Values go into the members alone; finishStyleLoad shows them.
void CKPropPgStyleB::takeGeneralDefaults(const CZlDef& def, bool colourPenLType, bool lineType) {
    const _CZlEntAttrMAP& map = ckStyleAttrMap();
    const auto applies = [&](int byte, int id) {
        if ((map.m_by[byte] & ZLMAP_NA) || !ckHasCtrl(id)) return false;
        // A control left undefined would be skipped when the page is saved, and the loaded value
        // would be lost.
        leaveUndef(id);
        return true;
    };
    if (colourPenLType) {
        if (applies(_CZlEntAttrMAP::COLOR1, IDC_COLOR1)) m_mcColor1 = def.ckGetDefColor();
        if (applies(_CZlEntAttrMAP::PEN1, IDC_PEN1)) m_nPen1 = def.ckGetDefPen() - 1;
    }
    // The switch is tested first on purpose: calling applies has the side effect of ending the
    // undefined state.
    if (lineType && applies(_CZlEntAttrMAP::LTYPE, IDC_LTYPE)) m_nLType = def.ckGetDefLType() - 1;
    if (applies(_CZlEntAttrMAP::COLORC, IDC_COLORC)) m_nColorC = def.ckGetDefColorC() - kStyleColorCBase;
    if (applies(_CZlEntAttrMAP::CLINE, IDC_MODE)) m_nMode = def.ckGetDefRCmode() == 2 ? 1 : 0;
}


void CKPropPgStyleB::finishStyleLoad() {
    setChanged();
    // The members must reach the controls before the apply, because saving reads the controls back
    // into the members and would overwrite the loaded values with the old ones.
    ckExchange(0, -1);
    if (ckIsNeedStyLoadButton()) ckApplyPage(0);
    ckEnableByMode();
    reshowSheet();
}

void CKPropPgStyleB::OnStyleLoad() {
    if (!m_pOpe) return;
    // Takes the current control values into the members first. Finishing the load writes all
    // members back, so attributes the style does not supply, such as the layer, keep what the user
    // had set.
    ckExchange(1, -1);
    CZlDef def;
    if (ckReadStyleFile(m_pOpe->ckGetBase(), this, 0, 0, def) == -1) return;
    takeGeneralDefaults(def, true, true);
    finishStyleLoad();
}

// Puts the saved marks back and refreshes. The changed flag is down during the refresh and up at
// the end, so a later ckUpdatePage with the same selection count does not load over the restored
// state.
void CKPropPgStyleB::ckRevertStyle() {
    m_saved.ckRestore();
    m_bChanged = FALSE;
    ckUpdateApply(TRUE);
    m_bChanged = TRUE;
    reshowSheet();
}

BOOL CKPropPgStyleB::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A non-null cmdUI is a query for a command's state and not a user action, so it is left to
    // the base class.
    if (!cmdUI && code == int(CBN_SELCHANGE)) {
        switch (id) {
        case IDC_COLOR1:
        case IDC_COLORC:
        case IDC_PEN1:
        case IDC_LTYPE:
        case IDC_COLOR2:
        case IDC_PEN2:
            // A pick ends the undefined state before the value is applied; otherwise saving would
            // skip this control.
            if (auto* c = dynamic_cast<CqnComboBox*>(GetDlgItem(int(id)))) c->SetUndefState(FALSE);
            onValueChange(int(id));
            return TRUE;
        case IDC_MODE:
            if (auto* c = dynamic_cast<CqnComboBox*>(GetDlgItem(int(id)))) c->SetUndefState(FALSE);
            // The new mode has to be in m_nMode before ckEnableByMode reads it.
            ckExchange(1, -1);
            ckEnableByMode();
            onValueChange(int(id));
            return TRUE;
        case IDC_LAYER:
            if (onLayerChoice()) onValueChange(int(id));
            return TRUE;
        default: break;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}

// ---- the hole page ----

CKPropPgStyleH::CKPropPgStyleH() : CKPropPgStyleB(6027) {}

void CKPropPgStyleH::BuildTemplate() { buildStyleTemplate(kStyleLabelsH); }

BOOL CKPropPgStyleH::OnInitDialog() {
    // Saved before the base class loads any values, so a revert returns to the marks from before
    // the page opened.
    m_saved.ckSave(CKSavedStyleMaps::kAttr);
    return CKPropPgStyleB::OnInitDialog();
}

void CKPropPgStyleH::OnStyleLoad() {
    if (!m_pOpe) return;
    ckExchange(1, -1);
    CZlDef def;
    const int family = ckReadStyleFile(m_pOpe->ckGetBase(), this, 1, 1, def);
    if (family == -1) return;
    const _CZlEntAttrMAP& map = ckStyleAttrMap();
    // Family 0 supplies the general colour, pen, line type and mode. Any other result supplies
    // just the second colour and pen, which this page uses for centre lines.
    if (family == 0) {
        takeGeneralDefaults(def, true, true);
    } else {
        if (!(map.m_by[_CZlEntAttrMAP::COLOR2] & ZLMAP_NA)) {
            m_mcColor2 = def.m_hole.m_mcColor;
            leaveUndef(IDC_COLOR2);
        }
        if (!(map.m_by[_CZlEntAttrMAP::PEN2] & ZLMAP_NA)) {
            // The pen number sits in m_byKind and counts from 1, while the list counts from 0.
            m_nPen2 = def.m_hole.m_byKind - 1;
            leaveUndef(IDC_PEN2);
        }
    }
    finishStyleLoad();
}

// ---- the pointer page ----

CKPropPgStyleM::CKPropPgStyleM() : CKPropPgStyleB(6030) {}

void CKPropPgStyleM::BuildTemplate() { buildStyleTemplate(kStyleLabelsM); }

BOOL CKPropPgStyleM::OnInitDialog() {
    // The pointer and pointer font maps are saved too, because ckLoadAllStyle marks fields in
    // both.
    m_saved.ckSave(CKSavedStyleMaps::kAttr | CKSavedStyleMaps::kPointer | CKSavedStyleMaps::kPtrFont);
    return CKPropPgStyleB::OnInitDialog();
}

void CKPropPgStyleM::OnStyleLoad() {
    CZlDef def;
    loadPointerStyle(def);
}

int CKPropPgStyleM::loadPointerStyle(CZlDef& def) {
    if (!m_pOpe) return -1;
    ckExchange(1, -1);
    const int family = ckReadStyleFile(m_pOpe->ckGetBase(), this, 7, 1, def);
    if (family == -1) return -1;
    const _CZlEntAttrMAP& map = ckStyleAttrMap();
    const ZlDefPointer& p = def.m_pointer;
    // Ends the undefined state only for available attributes. No test for a missing control is
    // needed here, as this page's label table has no null entry.
    const auto take = [&](int byte, int id) {
        if (map.m_by[byte] & ZLMAP_NA) return false;
        leaveUndef(id);
        return true;
    };
    if (take(_CZlEntAttrMAP::COLOR1, IDC_COLOR1)) m_mcColor1 = p.m_mcColorPtr;
    if (take(_CZlEntAttrMAP::PEN1, IDC_PEN1)) m_nPen1 = p.m_byPenPtr - 1;
    if (take(_CZlEntAttrMAP::COLOR2, IDC_COLOR2)) m_mcColor2 = p.m_mcColorTx;
    if (take(_CZlEntAttrMAP::PEN2, IDC_PEN2)) m_nPen2 = p.m_byPenTx - 1;
    // Colours and pens already came from the pointer defaults, so the general part adds just line
    // type, construction colour and mode.
    if (family == 0) takeGeneralDefaults(def, false, true);
    finishStyleLoad();
    return family;
}

void CKPropPgStyleM::ckLoadAllStyle() {
    CZlDef def;
    // The attributes are loaded first, and possibly applied, before the font and pointer records
    // are touched. A failed read leaves those alone.
    if (loadPointerStyle(def) == -1) return;
    CKSelStyleEdit* style = styleEdit();
    if (!style) return;
    // Both records are read afresh and then changed in place through the pointers. If either is
    // missing, neither is changed.
    _CZlPointrerAttr* attr = style->ckGetSelPtrAttr(TRUE);
    _CZlFont* font = style->ckGetSelFont(TRUE);
    if (!attr || !font) return;
    ckPointerDefaultsToStyle(m_pOpe->ckGetBase(), def, *attr, *font, &ckPointerMap(), &ckPtrFontMap());
}

// Without a style editor the selection cannot be examined, so the text colour and pen stay
// available.
bool CKPropPgStyleM::ckSecondApplies() {
    CKSelStyleEdit* style = styleEdit();
    return !style || style->ckSelHasNonLeader();
}

// ---- the text style bar page ----

CKPropPgStyleT::CKPropPgStyleT() : CKPropPgStyleB(6025) {}

BOOL CKPropPgStyleT::OnInitDialog() {
    // Kept in a holder separate from m_saved, which the base class fills and restores for the
    // attribute map.
    m_savedFont.ckSave(CKSavedStyleMaps::kTextFont);
    return CKPropPgStyleB::OnInitDialog();
}

void CKPropPgStyleT::ckLoadAllStyle() {
    if (!m_pOpe) return;
    CZlDef def;
    if (ckReadStyleFile(m_pOpe->ckGetBase(), this, 4, 0, def) == -1) return;
    if (CKSelStyleEdit* style = styleEdit())
        if (_CZlFont* font = style->ckGetSelFont(FALSE)) {
            // Font and map are filled before the apply below, so the style editor can send them
            // together with the page's attributes. Colour, pen and line type are not taken from
            // the file here.
            _CZlFontMap& map = ckTextFontMap();
            ckTextDefaultsToFont(m_pOpe->ckGetBase(), def, *font, &map);
        }
    setChanged();
    if (ckIsNeedStyLoadButton()) ckApplyPage(0);
    reshowSheet();
}

void CKPropPgStyleT::ckRevertStyle() {
    // The font marks go back first, because the base method refreshes the page and shows the sheet
    // again, which should already find them restored.
    m_savedFont.ckRestore();
    CKPropPgStyleB::ckRevertStyle();
}
