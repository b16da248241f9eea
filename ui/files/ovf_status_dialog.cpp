/*
 * Edits a tagOvfStatus settings record through a main dialog and four list dialogs opened from it.
 * The main dialog owns the working record: showRecord puts it into the controls, takeRecord reads
 * them back, and the list dialogs change its byte arrays through runLists. CkProfileOvfStatus
 * reads the record when the dialog opens and writes it on OK, while load and save do the same with
 * a file the user picks. Until one of those writes succeeds, changes live only in the dialog and
 * go with it on cancel.
 */
#include "ui/files/ovf_status_dialog.h"

#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

// The record stores positions in this table, not colours, so reordering it would change what
// existing settings mean. The default color[0] is 6, which is white here, and color[1] is 0, red.
const COLORREF kOvfPenColors[8] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),   RGB(0, 0, 255),
                                   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255), RGB(191, 191, 0)};
// Six entries, so positions in the cline colour lists run from 0 to 5. The length is passed as a
// literal 6 where the lists are made and has to change together with the table.
const COLORREF kOvfClineColors[6] = {RGB(191, 0, 0),   RGB(0, 191, 0),   RGB(0, 0, 191),
                                     RGB(191, 0, 191), RGB(0, 191, 191), RGB(85, 85, 85)};
// A permutation of 0 to 7 given to the line style lists. The record keeps the list's selection
// index, not a value looked up in this table.
const int kOvfLineOrder[8] = {0, 2, 1, 5, 3, 6, 4, 7};

// Everything not set below stays 0 from the memset, which showRecord presents as no protection,
// the first entry of the dimension colour, text colour and history lists, hatch type 1, paint
// figures hatched and single fill. For i = 3 the loop gives pen 3, color 2, userColor 3, line and
// userLine 4, and clineColors 2.
tagOvfStatus kOvfStatusDefaults() {
    tagOvfStatus r;
    std::memset(&r, 0, sizeof r);
    r.clineColor = 1;
    const BYTE colors[8] = {6, 0, 1, 2, 3, 4, 5, 7};
    const BYTE lines[8] = {0, 2, 1, 4, 6, 3, 5, 7};
    const BYTE clines[8] = {0, 1, 1, 2, 3, 4, 1, 5};
    for (int i = 0; i < 8; ++i) {
        r.pen[i] = BYTE(i);
        r.color[i] = colors[i];
        r.userColor[i] = BYTE(i);
        r.line[i] = lines[i];
        r.userLine[i] = lines[i];
        r.clineColors[i] = clines[i];
    }
    // The span cannot stay at the zero left by the memset, because its edit field accepts nothing
    // below 1e-6; the angles lie within the -180 to 180 of theirs.
    r.angle1 = 45;
    r.angle2 = -45;
    r.span1 = 10;
    return r;
}

namespace {

QPushButton* ovfButton(QWidget* parent, QLayout* layout, UINT id, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), parent);
    // An auto-default button takes over the default role while it has the focus. Switching that
    // off for each button leaves Enter with the one whose id is IDOK.
    b->setAutoDefault(false);
    b->setDefault(id == IDOK);
    tvui::SetDlgCtrlID(b, int(id));
    layout->addWidget(b);
    return b;
}

// A negative id leaves the label without a control id.
QLabel* ovfLabel(QWidget* parent, const QString& text, int id = -1) {
    auto* l = new QLabel(text, parent);
    if (id >= 0) tvui::SetDlgCtrlID(l, id);
    return l;
}

QHBoxLayout* ovfOkCancelHelp(QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ovfButton(parent, row, IDOK, u"OK");
    ovfButton(parent, row, IDCANCEL, u"ｷｬﾝｾﾙ");
    ovfButton(parent, row, 9, u"ﾍﾙﾌﾟ(&H)");
    return row;
}

// A colour list over a fixed table.
CkColorComboBox* ovfColorList(QWidget* parent, UINT id, int count, const COLORREF* table) {
    auto* c = new CkColorComboBox(parent);
    c->Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 110, 200), parent, id);
    // Only a pointer to the table is passed on, so count must not exceed the table's length.
    c->Initialize(count, table);
    c->setMinimumWidth(110);
    return c;
}

void ovfSetChecked(QWidget* dialog, UINT id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(dialog, int(id)))) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so
        // setChecked(false) on a radio button would have no effect. Exclusivity is lifted for the
        // change and then put back as it was; check boxes, which are not exclusive by default,
        // pass through unchanged.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(on);
        b->setAutoExclusive(exclusive);
    }
}

// A control that is missing or is not a button counts as unchecked.
bool ovfIsChecked(QWidget* dialog, UINT id) {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(dialog, int(id)));
    return b && b->isChecked();
}

// Null when the id is missing or belongs to another kind of control, so callers test the result
// before using it.
CqnComboBox* ovfCombo(QWidget* dialog, UINT id) { return dynamic_cast<CqnComboBox*>(tvui::GetDlgItem(dialog, int(id))); }

} // namespace

// ---------------------------------------------------------------- lists dialogs

CDlgFileOvfLists::CDlgFileOvfLists(UINT templateId, QWidget* parent, Kind kind, std::vector<ListSpec> lists,
                                   QStringList groups)
    : CqnDialog(templateId, parent), m_nKind(kind), m_lists(std::move(lists)), m_groups(std::move(groups)) {
    // One value per list, in list order, to be filled by the caller before DoModal. The size comes
    // from the member because the parameter has already been moved from.
    m_aValue.assign(m_lists.size(), 0);
}

// Builds one label and combo row per ListSpec. The combos are stored in the order of m_lists, so
// index i means the same list in m_lists, m_combos and m_aValue. In the colour dialog index 8 is
// the ninth spec, which lands in the first row of the second group box.
void CDlgFileOvfLists::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    std::vector<QGridLayout*> grids;
    std::vector<QWidget*> holders;
    const int groupCount = m_groups.isEmpty() ? 1 : int(m_groups.size());
    for (int g = 0; g < groupCount; ++g) {
        // Without group captions there is a single column whose controls are children of the
        // dialog itself; otherwise each caption gets its own box and grid.
        QWidget* holder = m_groups.isEmpty() ? static_cast<QWidget*>(this) : new QGroupBox(m_groups[g], this);
        auto* grid = new QGridLayout;
        if (m_groups.isEmpty()) columns->addLayout(grid);
        else {
            holder->setLayout(grid);
            columns->addWidget(holder);
        }
        grids.push_back(grid);
        holders.push_back(holder);
    }
    // Next free row of each group, counted separately so that every group starts at its own row 0.
    std::vector<int> rows(std::size_t(groupCount), 0);
    for (const ListSpec& spec : m_lists) {
        // An out-of-range group number falls into the nearest existing group instead of indexing
        // past the vectors.
        const int g = std::clamp(spec.group, 0, groupCount - 1);
        QWidget* holder = holders[std::size_t(g)];
        CqnComboBox* combo = nullptr;
        if (m_nKind == kLineStyles) {
            auto* l = new CkLinestyleComboBox(holder);
            l->Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 140, 200), holder, spec.id);
            l->InitializeCustum(8, kOvfLineOrder);
            l->setMinimumWidth(140);
            combo = l;
        } else if (m_nKind == kClineColors) {
            combo = ovfColorList(holder, spec.id, 6, kOvfClineColors);
        } else {
            combo = ovfColorList(holder, spec.id, 8, kOvfPenColors);
        }
        auto* label = ovfLabel(holder, spec.label);
        // Lets a mnemonic in the label, such as the one in the pen captions, move the focus to the
        // combo.
        label->setBuddy(combo);
        const int row = rows[std::size_t(g)]++;
        grids[std::size_t(g)]->addWidget(label, row, 0);
        grids[std::size_t(g)]->addWidget(combo, row, 1);
        m_combos.push_back(combo);
    }
    top->addLayout(columns);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ovfButton(this, buttons, IDOK, u"OK");
    ovfButton(this, buttons, IDCANCEL, u"ｷｬﾝｾﾙ");
    top->addLayout(buttons);
}

BOOL CDlgFileOvfLists::OnInitDialog() {
    const BOOL r = CqnDialog::OnInitDialog();
    // A list that has no value is given -1, meaning no selection.
    for (std::size_t i = 0; i < m_combos.size(); ++i) m_combos[i]->SetCurSel(i < m_aValue.size() ? m_aValue[i] : -1);
    return r;
}

// A failed UpdateData keeps the dialog open with m_aValue untouched. A list without a selection
// keeps the value it was given, so -1 never reaches the caller's byte fields.
void CDlgFileOvfLists::OnOK() {
    if (!UpdateData(TRUE)) return;
    for (std::size_t i = 0; i < m_combos.size() && i < m_aValue.size(); ++i) {
        const int sel = m_combos[i]->GetCurSel();
        if (sel >= 0) m_aValue[i] = sel;
    }
    EndDialog(IDOK);
}

namespace {

// Makes eight specs whose ids run on from first, so the control ids must be consecutive. The
// format argument is a plain prefix: for "ペン" with a mnemonic, i = 0 gives "ペン１(&1)：" with id
// first, and without one "色" gives "色１：".
std::vector<CDlgFileOvfLists::ListSpec> ovfNumbered(UINT first, const char16_t* format, int group, bool mnemonic) {
    std::vector<CDlgFileOvfLists::ListSpec> out;
    static const char16_t* const digits[8] = {u"１", u"２", u"３", u"４", u"５", u"６", u"７", u"８"};
    for (int i = 0; i < 8; ++i) {
        QString label = QString::fromUtf16(format) + QString::fromUtf16(digits[i]);
        if (mnemonic) label += QStringLiteral("(&%1)").arg(i + 1);
        out.push_back({first + UINT(i), label + QStringLiteral("："), group});
    }
    return out;
}

// Keeps all of a ahead of b. The callers of runLists rely on that order, since values and record
// fields are paired by position alone.
std::vector<CDlgFileOvfLists::ListSpec> ovfJoined(std::vector<CDlgFileOvfLists::ListSpec> a,
                                               const std::vector<CDlgFileOvfLists::ListSpec>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

CDlgFileOvfPen::CDlgFileOvfPen(QWidget* parent)
    : CDlgFileOvfLists(IDD, parent, kPenColors, ovfNumbered(IDC_PEN1, u"ペン", 0, true)) {
    setWindowTitle(QStringLiteral(u"ペン番号確認"));
}

// Lists 0 to 7 are the colours and 8 to 15 the user colours, the same order in which OnCommand
// passes color and userColor.
CDlgFileOvfCol::CDlgFileOvfCol(QWidget* parent)
    : CDlgFileOvfLists(IDD, parent, kPenColors,
                       ovfJoined(ovfNumbered(IDC_COLOR1, u"色", 0, false), ovfNumbered(IDC_USERCOLOR1, u"色", 1, false)),
                       {QStringLiteral(u"色(&C)"), QStringLiteral(u"ユーザー色(&U)")}) {
    setWindowTitle(QStringLiteral(u"色設定"));
}

// Ordered like the colour dialog: the eight line styles first, then the eight user ones, matching
// line and userLine.
CDlgFileOvfLine::CDlgFileOvfLine(QWidget* parent)
    : CDlgFileOvfLists(IDD, parent, kLineStyles,
                       ovfJoined(ovfNumbered(IDC_LINE1, u"線種", 0, false), ovfNumbered(IDC_USERLINE1, u"線種", 1, false)),
                       {QStringLiteral(u"線種(&T)"), QStringLiteral(u"ユーザー線種(&Y)")}) {
    setWindowTitle(QStringLiteral(u"線種設定"));
}

// Eight lists of six colours each, so the values that come back lie between 0 and 5.
CDlgFileOvfClCol::CDlgFileOvfClCol(QWidget* parent)
    : CDlgFileOvfLists(IDD, parent, kClineColors, ovfNumbered(IDC_COLOR1, u"色", 0, false)) {
    setWindowTitle(QStringLiteral(u"仮想線色設定"));
}

// ---------------------------------------------------------------- the main dialog

CDlgFileOvfStatus::CDlgFileOvfStatus(QWidget* parent) : CqnDialog(IDD, parent), m_rec(kOvfStatusDefaults()) {
    setWindowTitle(QStringLiteral(u"旧ﾌｧｲﾙ保管設定"));
}

CDlgFileOvfStatus::~CDlgFileOvfStatus() = default;

// Radio buttons exclude each other among children of the same parent, so each pair has to be
// created on its own group box. Moving the fill pair from the hatch box to the paint box, for
// instance, would merge it with the paint pair and leave only one of the four selectable.
void CDlgFileOvfStatus::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;

    auto* protect = new QGroupBox(QStringLiteral(u"禁止属性(&A)"), this);
    auto* protectGrid = new QGridLayout(protect);
    const char16_t* const protectNames[6] = {u"削除", u"複写", u"読み込み", u"書き込み", u"ﾊﾟｽﾜｰﾄﾞ変更", u"属性変更"};
    for (int i = 0; i < 6; ++i) {
        auto* check = new QCheckBox(QString::fromUtf16(protectNames[i]), protect);
        // The ids follow on from IDC_PROTECT1 in the order of kProtectBits, which showRecord and
        // takeRecord index with the same i. The grid has two columns, so i = 3 sits in row 1,
        // column 1.
        tvui::SetDlgCtrlID(check, int(IDC_PROTECT1) + i);
        protectGrid->addWidget(check, i / 2, i % 2);
    }
    upper->addWidget(protect);

    auto* init = new QGroupBox(QStringLiteral(u"初期値設定(&D)"), this);
    m_pInitGroup = init;
    auto* initGrid = new QGridLayout(init);
    initGrid->addWidget(ovfLabel(init, QStringLiteral(u"寸法色："), 27016), 0, 0);
    initGrid->addWidget(ovfColorList(init, IDC_DIMNCOLOR, 8, kOvfPenColors), 0, 1);
    initGrid->addWidget(ovfLabel(init, QStringLiteral(u"文字色："), 27017), 1, 0);
    initGrid->addWidget(ovfColorList(init, IDC_TEXTCOLOR, 8, kOvfPenColors), 1, 1);
    auto* pattern = new QGroupBox(QStringLiteral(u"ハッチングパターン"), init);
    auto* patternRow = new QHBoxLayout(pattern);
    for (auto [id, caption] : {std::pair{IDC_HATCHTYPE1, u"タイプ１"}, std::pair{IDC_HATCHTYPE2, u"タイプ２"}}) {
        auto* r = new QRadioButton(QString::fromUtf16(caption), pattern);
        tvui::SetDlgCtrlID(r, int(id));
        patternRow->addWidget(r);
    }
    initGrid->addWidget(pattern, 2, 0, 1, 2);
    upper->addWidget(init);

    auto* env = new QGroupBox(QStringLiteral(u"環境設定(&E)"), this);
    m_pEnvGroup = env;
    auto* envGrid = new QGridLayout(env);
    envGrid->addWidget(ovfLabel(env, QStringLiteral(u"仮想線色："), 27022), 0, 0);
    envGrid->addWidget(ovfColorList(env, IDC_CLINECOLOR, 6, kOvfClineColors), 0, 1);
    auto* penRow = new QHBoxLayout;
    // The button is a child of the environment group, so the reduced mode that disables the group
    // blocks the pen dialog too. The other three list buttons belong to the dialog and stay
    // usable.
    ovfButton(env, penRow, IDC_PEN, u"ペン番号確認(&N)...");
    envGrid->addLayout(penRow, 1, 0, 1, 2);
    upper->addWidget(env);
    top->addLayout(upper);

    auto* lower = new QHBoxLayout;
    auto* paint = new QGroupBox(QStringLiteral(u"ペイント図形(&P)"), this);
    auto* paintBox = new QVBoxLayout(paint);
    auto* paintRow = new QHBoxLayout;
    for (auto [id, caption] : {std::pair{IDC_PAINT_HATCH, u"ハッチング化"}, std::pair{IDC_PAINT_NONE, u"保管しない"}}) {
        auto* r = new QRadioButton(QString::fromUtf16(caption), paint);
        tvui::SetDlgCtrlID(r, int(id));
        paintRow->addWidget(r);
    }
    paintBox->addLayout(paintRow);
    auto* hatch = new QGroupBox(QStringLiteral(u"ハッチング設定"), paint);
    // enableHatching switches this box. The paint radio buttons sit outside it, on the surrounding
    // box, so the user can still turn hatching back on while it is disabled.
    m_pHatchGroup = hatch;
    auto* hatchGrid = new QGridLayout(hatch);
    int col = 0;
    for (auto [id, caption] : {std::pair{IDC_FILL_SINGLE, u"シングル"}, std::pair{IDC_FILL_CROSS, u"クロス"}}) {
        auto* r = new QRadioButton(QString::fromUtf16(caption), hatch);
        tvui::SetDlgCtrlID(r, int(id));
        hatchGrid->addWidget(r, 0, col++);
    }
    const std::tuple<UINT, int, const char16_t*> edits[3] = {
        {IDC_ANGLE1, 27027, u"角度１："}, {IDC_ANGLE2, 27028, u"角度２："}, {IDC_SPAN1, 27029, u"間隔１："}};
    // Row 0 holds the two fill radio buttons, so the edit fields start below it.
    int row = 1;
    for (const auto& [id, labelId, caption] : edits) {
        auto* e = new CqnEdit(hatch);
        tvui::SetDlgCtrlID(e, int(id));
        auto* l = ovfLabel(hatch, QString::fromUtf16(caption), labelId);
        l->setBuddy(e);
        hatchGrid->addWidget(l, row, 0);
        hatchGrid->addWidget(e, row++, 1);
    }
    paintBox->addWidget(hatch);
    lower->addWidget(paint);

    auto* side = new QVBoxLayout;
    ovfButton(this, side, IDC_COLORS, u"色設定(&O)...");
    ovfButton(this, side, IDC_LINES, u"線種設定(&L)...");
    ovfButton(this, side, IDC_CLINECOLORS, u"仮想線色設定(&V)...");
    auto* history = new QHBoxLayout;
    auto* historyList = new CqnComboBox(this);
    // Sorting must be off because convHistory stores the position: 0, 1 and 2 are the entries in
    // the order they are added below.
    historyList->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(historyList, IDC_HISTORY);
    for (const char16_t* entry : {u"作成しない", u"新規作成", u"追記"}) historyList->AddString(QString::fromUtf16(entry));
    auto* historyLabel = ovfLabel(this, QStringLiteral(u"変換履歴(&G):"));
    historyLabel->setBuddy(historyList);
    history->addWidget(historyLabel);
    history->addWidget(historyList);
    side->addLayout(history);
    auto* files = new QHBoxLayout;
    ovfButton(this, files, IDC_LOAD, u"読込...");
    ovfButton(this, files, IDC_SAVE, u"保存...");
    side->addLayout(files);
    side->addStretch(1);
    lower->addLayout(side);
    top->addLayout(lower);
    top->addLayout(ovfOkCancelHelp(this));
}

BOOL CDlgFileOvfStatus::OnInitDialog() {
    for (UINT id : {IDC_ANGLE1, IDC_ANGLE2})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(int(id)))) e->SetRange(QNEDIT_KIND_DOUBLE, -180.0, 180.0, 1.0);
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_SPAN1))) e->SetRange(QNEDIT_KIND_DOUBLE, 1e-6, 1e15, 1.0);
    tagOvfStatus read = kOvfStatusDefaults();
    CkProfileOvfStatus profile;
    // After a failed read the record starts from fresh defaults, whatever the attempt may have
    // left in read.
    m_rec = profile.ReadData(&read, {}) ? read : kOvfStatusDefaults();
    if (m_bReduced) {
        // The groups hold their labels and controls: disabling a group disables them all.
        if (m_pInitGroup) m_pInitGroup->setEnabled(false);
        if (m_pEnvGroup) m_pEnvGroup->setEnabled(false);
    }
    const BOOL r = CqnDialog::OnInitDialog();
    // Comes after the base initialisation, so the controls end up with the record's values.
    showRecord();
    return r;
}

// Only the three numbers go through the data exchange; showRecord and takeRecord handle the other
// controls directly.
void CDlgFileOvfStatus::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ANGLE1, m_dAngle1);
    DDX_Text(pDX, IDC_ANGLE2, m_dAngle2);
    DDX_Text(pDX, IDC_SPAN1, m_dSpan1);
}

// Two-way choices treat any nonzero byte as the second button, while takeRecord writes back 0 or
// 1: a hatchType of 3 shows as type 2 and is stored as 1. The numbers are copied to the exchange
// members before UpdateData(FALSE) sends them to the edits, and enableHatching comes last because
// it reads the paint button set above.
void CDlgFileOvfStatus::showRecord() {
    for (int i = 0; i < 6; ++i) ovfSetChecked(this, IDC_PROTECT1 + UINT(i), (m_rec.protect & kProtectBits[i]) != 0);
    if (auto* c = ovfCombo(this, IDC_DIMNCOLOR)) c->SetCurSel(m_rec.dimnColor);
    if (auto* c = ovfCombo(this, IDC_TEXTCOLOR)) c->SetCurSel(m_rec.textColor);
    if (auto* c = ovfCombo(this, IDC_CLINECOLOR)) c->SetCurSel(m_rec.clineColor);
    if (auto* c = ovfCombo(this, IDC_HISTORY)) c->SetCurSel(m_rec.convHistory);
    ovfSetChecked(this, IDC_HATCHTYPE1, m_rec.hatchType == 0);
    ovfSetChecked(this, IDC_HATCHTYPE2, m_rec.hatchType != 0);
    ovfSetChecked(this, IDC_PAINT_HATCH, m_rec.paintFigure == 0);
    ovfSetChecked(this, IDC_PAINT_NONE, m_rec.paintFigure != 0);
    ovfSetChecked(this, IDC_FILL_SINGLE, m_rec.fill == 0);
    ovfSetChecked(this, IDC_FILL_CROSS, m_rec.fill != 0);
    m_dAngle1 = m_rec.angle1;
    m_dAngle2 = m_rec.angle2;
    m_dSpan1 = m_rec.span1;
    UpdateData(FALSE);
    enableHatching();
}

// Returns false before touching m_rec when the edit fields do not pass UpdateData. The byte arrays
// are not read here, as the list dialogs have already written them to m_rec.
bool CDlgFileOvfStatus::takeRecord() {
    if (!UpdateData(TRUE)) return false;
    BYTE protect = 0;
    for (int i = 0; i < 6; ++i)
        if (ovfIsChecked(this, IDC_PROTECT1 + UINT(i))) protect |= kProtectBits[i];
    // Rebuilt from the six boxes alone, so other bits a loaded record may carry are cleared.
    m_rec.protect = protect;
    auto sel = [this](UINT id, BYTE& field) {
        // With no selection the field keeps its value; casting -1 to BYTE would store 255.
        if (auto* c = ovfCombo(this, id); c && c->GetCurSel() >= 0) field = BYTE(c->GetCurSel());
    };
    sel(IDC_DIMNCOLOR, m_rec.dimnColor);
    sel(IDC_TEXTCOLOR, m_rec.textColor);
    sel(IDC_CLINECOLOR, m_rec.clineColor);
    sel(IDC_HISTORY, m_rec.convHistory);
    m_rec.hatchType = ovfIsChecked(this, IDC_HATCHTYPE2) ? 1 : 0;
    m_rec.paintFigure = ovfIsChecked(this, IDC_PAINT_NONE) ? 1 : 0;
    m_rec.fill = ovfIsChecked(this, IDC_FILL_CROSS) ? 1 : 0;
    m_rec.angle1 = m_dAngle1;
    m_rec.angle2 = m_dAngle2;
    m_rec.span1 = m_dSpan1;
    return true;
}

void CDlgFileOvfStatus::enableHatching() {
    const bool on = ovfIsChecked(this, IDC_PAINT_HATCH);
    if (m_pHatchGroup) m_pHatchGroup->setEnabled(on);
}

// The pointers lead into m_rec and are paired with the dialog's lists by position: in the colour
// dialog, value 11 belongs to userColor[3]. The record changes only when the list dialog ends with
// OK, and it is not written to a file here.
void CDlgFileOvfStatus::runLists(CDlgFileOvfLists& dlg, std::vector<BYTE*> fields) {
    for (std::size_t i = 0; i < fields.size() && i < dlg.m_aValue.size(); ++i) dlg.m_aValue[i] = *fields[i];
    if (dlg.DoModal() != IDOK) return;
    for (std::size_t i = 0; i < fields.size() && i < dlg.m_aValue.size(); ++i) *fields[i] = BYTE(dlg.m_aValue[i]);
}

BOOL CDlgFileOvfStatus::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        // Gives pointers to the eight bytes at a, followed by the eight at b if there is one, to
        // match dialogs with 8 or 16 lists.
        auto eight = [](BYTE* a, BYTE* b = nullptr) {
            std::vector<BYTE*> v;
            for (int i = 0; i < 8; ++i) v.push_back(a + i);
            if (b)
                for (int i = 0; i < 8; ++i) v.push_back(b + i);
            return v;
        };
        switch (id) {
        case IDC_PAINT_HATCH:
        case IDC_PAINT_NONE: enableHatching(); return TRUE;
        case IDC_PEN: {
            CDlgFileOvfPen dlg(this);
            runLists(dlg, eight(m_rec.pen));
            return TRUE;
        }
        case IDC_COLORS: {
            CDlgFileOvfCol dlg(this);
            runLists(dlg, eight(m_rec.color, m_rec.userColor));
            return TRUE;
        }
        case IDC_LINES: {
            CDlgFileOvfLine dlg(this);
            runLists(dlg, eight(m_rec.line, m_rec.userLine));
            return TRUE;
        }
        case IDC_CLINECOLORS: {
            CDlgFileOvfClCol dlg(this);
            runLists(dlg, eight(m_rec.clineColors));
            return TRUE;
        }
        case IDC_LOAD: onLoad(); return TRUE;
        case IDC_SAVE: onSave(); return TRUE;
        case 9: OnHelp(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCommand(id, code, control);
}

// Writes m_rec to file, or to the default settings file when the name is empty, and reports a
// failure itself, so callers need no message of their own.
bool CDlgFileOvfStatus::writeRecord(const QString& file) {
    CkProfileOvfStatus profile;
    if (profile.WriteData(&m_rec, file)) return true;
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Picks the message for a failed write. A name like "a.txt" gets 2138 for its suffix, while
    // "A.OV5" passes the lower-cased comparison and gets 2105 with its path. An empty name also
    // gets 2105, with the path of ZilOvfS.ini.
    if (!file.isEmpty() && suffix != QLatin1String("ov5") && suffix != QLatin1String("ini")) {
        _ZilMessageBox(2138, MB_OK | MB_ICONEXCLAMATION);
    } else {
        const QString path = file.isEmpty() ? Zilui_GetStylePath() + QStringLiteral("ZilOvfS.ini") : file;
        _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
    }
    return false;
}

void CDlgFileOvfStatus::OnOK() {
    // Input that UpdateData rejects also keeps the dialog open, and nothing is written.
    if (!takeRecord()) return;
    // A settings file that cannot be written is reported and the dialog stays open.
    if (!writeRecord(QString())) return;
    EndDialog(IDOK);
}

namespace {
constexpr char16_t kOv5Filter[] = u"旧ｾｰﾌﾞ設定ﾌｧｲﾙ(*.ov5)|*.ov5||";
} // namespace

void CDlgFileOvfStatus::onLoad() {
    CKStyFileDialog dlg(1, u"ov5", u"*.ov5", CKStyFileDialog::kOpenFlags, kOv5Filter, this);
    dlg.m_ofn.title = QStringLiteral(u"旧ｾｰﾌﾞ設定ﾌｧｲﾙの読込");
    dlg.m_ofn.file = QStringLiteral("*.ov5");
    dlg.m_ofn.initialDir = Zilui_GetStylePath();
    if (dlg.DoModal() != IDOK) return;
    // Reading goes into a copy, so a failed load leaves both the record and the controls as they
    // were. Only a successful one replaces m_rec, and showRecord then overwrites any edits still
    // in the controls.
    tagOvfStatus read = m_rec;
    CkProfileOvfStatus profile;
    if (!profile.ReadData(&read, dlg.GetPathName())) {
        _ZilMessageBox(2137, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_rec = read;
    showRecord();
}

void CDlgFileOvfStatus::onSave() {
    // The controls are read first so that the file holds what is on screen. The record keeps these
    // values even if the file dialog is then cancelled.
    if (!takeRecord()) return;
    CKStyFileDialog dlg(0, u"ov5", u"*.ov5", CKStyFileDialog::kSaveFlags, kOv5Filter, this);
    dlg.m_ofn.title = QStringLiteral(u"旧ｾｰﾌﾞ設定ﾌｧｲﾙの保存");
    dlg.m_ofn.file = QStringLiteral("*.ov5");
    dlg.m_ofn.initialDir = Zilui_GetStylePath();
    if (dlg.DoModal() != IDOK) return;
    // The result is not needed, because a failure has been reported and the dialog stays open
    // either way. The default settings file is written only by OK.
    writeRecord(dlg.GetPathName());
}

extern "C" void Zilui_DlgOldVStatus(QWidget* parent, int value) {
    CDlgFileOvfStatus dlg(parent);
    // Has to be set before DoModal, since OnInitDialog reads it to decide whether to disable the
    // initial value and environment groups; any nonzero value does so.
    dlg.m_bReduced = value;
    dlg.DoModal();
}
