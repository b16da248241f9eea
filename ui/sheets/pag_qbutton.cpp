/*
 * Edits eight quick-button slots, each binding one on/off function from a grouped tree to a button
 * with a one-character name and a face colour. The slots live in m_buttons: readButtons fills them
 * from the host sheet's profile, and they go back to it in OnApply. m_nCurrent is the slot that
 * naming, colouring, binding and unbinding act on, while m_nSelId and m_strSelText remember the
 * function picked in the tree. Handlers change the slot and then refresh the widgets from it,
 * mostly through show, so the array is the truth and the widgets only a view. m_bShowing is set
 * while the code itself fills widgets, so that onNameEdited ignores those changes.
 */
#include "ui/sheets/pag_qbutton.h"

#include "db/draw/kui.h"
#include "platform/msgbox.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_customize.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_set_base.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// One line of the function tree. A row with a group opens a heading and is also the first entry
// below it; rows with a null group join the heading opened last, so the table order is the tree
// order.
struct Function {
    const char16_t* group; // non-null starts a group
    const char16_t* name;
    int id;
    const char16_t* description;
};

// The first row must carry a group, because fillTree hangs each item under the latest heading. The
// ids are written to the profile with a binding, so changing one cuts off bindings already saved.
// They need not ascend: 3017 follows 3005.
const Function kFunctions[] = {
    {u"表示", u"参照図形表示", 3001, u"参照図形の表示・非表示を設定します。"},
    {nullptr, u"既存点表示", 3002, u"図形要素の既存点の表示・非表示を設定します。"},
    {nullptr, u"シンボル基準点表示", 3003, u"シンボル基準点の表示・非表示を設定します。"},
    {nullptr, u"測定寸法表示", 3004, u"測定変更、パラメトリックの測定寸法の表示・非表示を設定します。"},
    {nullptr, u"寸法値全角表示", 3005, u"自動寸法値、VALコードの寸法数値を全角文字で表示します。"},
    {nullptr, u"シート枠の表示", 3017, u"シート枠の表示On/Off切替を行います。"},
    {nullptr, u"ｺﾝﾃﾝﾂ･ﾏﾈｰｼﾞｬ表示", 3018, u"ｺﾝﾃﾝﾂﾏﾈｰｼﾞｬの表示On/Off切替を行います。"},
    {u"ペン", u"ペン番号確認", 3006, u"色の表示からペン番号に対応する色の表示に切り替えます。"},
    {nullptr, u"画面ペン幅", 3007, u"設定したペン幅で画面表示します。"},
    {u"寸法記入", u"寸法補助記号表示", 3008, u"ONの場合、寸法記入時の寸法値に補助記号を自動的に入力します。"},
    {u"グリッド", u"常にグリッド表示", 3009, u"ONの場合、グリッドを常時表示します。"},
    {u"システム", u"ﾎﾟｲﾝﾄﾓｰﾄﾞ・ｻｰﾁ範囲", 3010, u"OFFの場合、［自動認識点］は交点・既存点のみを取得します。"},
    {nullptr, u"ﾅﾋﾞｹﾞｰｼｮﾝ切替", 3011, u"ナビゲーション機能のOn/Off切替を行います。"},
    {nullptr, u"ﾀﾞｲﾅﾐｯｸﾄﾞﾗｯｸﾞ切替", 3015, u"ﾀﾞｲﾅﾐｯｸﾄﾞﾗｯｸﾞ機能のOn/Off切替を行います。"},
    {u"レイヤ", u"ﾚｲﾔ確認色で表示", 3014, u"レイヤに設定された確認色での表示に変更します。"},
    {nullptr, u"ﾏｰｸｱｯﾌﾟ要素を非表示", 3016, u"ﾏｰｸｱｯﾌﾟ要素の表示On/Off切替を行います。"},
    {nullptr, u"読取り可能・ﾛｯｸｶﾗｰ", 3012, u"読取り可能に設定されたレイヤを指定ロックカラーに変更します。"},
    {nullptr, u"表示のみ・ﾛｯｸｶﾗｰ", 3013, u"表示のみに設定されたレイヤを指定ロックカラーに変更します。"},
};

// Returns null for an id outside the table, which onTreeSelection treats as nothing selected.
const Function* functionById(int id) {
    for (const Function& f : kFunctions)
        if (f.id == id) return &f;
    return nullptr;
}

QString fromUtf16(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

// The default letters are set here so that button() already returns named slots before
// OnInitDialog reads the profile.
CPagQButtonCustomize::CPagQButtonCustomize() : CqnPropertyPage(27400, 0) {
    SetCaption(fromUtf16(u"Ｑボタン"));
    for (int i = 0; i < kButtons; ++i) m_buttons[size_t(i)].name = defaultName(i);
}

CPagQButtonCustomize::~CPagQButtonCustomize() = default;

// Takes the letter at position i, so 0 gives "Q" and 2 gives "V"; an index outside 0 to 7 gives an
// empty string. The letter string needs at least kButtons characters.
QString CPagQButtonCustomize::defaultName(int i) {
    static const char kLetters[] = "QPVNRSTU";
    return (i >= 0 && i < kButtons) ? QString(QLatin1Char(kLetters[i])) : QString();
}

void CPagQButtonCustomize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    auto* tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    tvui::SetDlgCtrlID(tree, IDC_TREE);
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { onTreeSelection(); });
    auto* treeLabel = new QLabel(tvui::MnemonicCaption(fromUtf16(u"チェックOn/Off一覧(&L)：")), this);
    treeLabel->setBuddy(tree);
    g->addWidget(treeLabel, 0, 0, 1, 3);
    g->addWidget(tree, 1, 0, 4, 2);
    auto addButton = [this](int id, const char16_t* text) {
        auto* b = new QPushButton(tvui::MnemonicCaption(fromUtf16(text)), this);
        // Without this, Qt could let Enter press the button while a dialog field has the focus.
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        return b;
    };
    g->addWidget(addButton(IDC_BIND, u"登録(&R)"), 1, 2);
    g->addWidget(addButton(IDC_UNBIND, u"解除(&D)"), 2, 2);
    g->addWidget(addButton(IDC_UNBINDALL, u"全解除(&A)"), 3, 2);
    auto* desc = new QLineEdit(this);
    desc->setReadOnly(true);
    tvui::SetDlgCtrlID(desc, IDC_DESCRIPTION);
    g->addWidget(desc, 5, 0, 1, 3);

    auto* row = new QGridLayout;
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QPushButton(defaultName(i), this);
        b->setAutoDefault(false);
        // paintButton colours the button through its palette, and the fill makes that colour show
        // behind it.
        b->setAutoFillBackground(true);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
        // The ids must stay consecutive, since OnCmdMsg subtracts the first one to get the slot:
        // 27405 - 27402 = 3. The eight end at 27409 and 27410 is already IDC_LEFT, so a ninth
        // button would need new ids.
        tvui::SetDlgCtrlID(b, IDC_BUTTON0 + i);
        // Radio buttons with the same parent exclude each other in Qt, so checking the current one
        // clears the previous one.
        auto* r = new QRadioButton(this);
        tvui::SetDlgCtrlID(r, IDC_RADIO0 + i);
        row->addWidget(b, 0, i, Qt::AlignHCenter);
        row->addWidget(r, 1, i, Qt::AlignHCenter);
    }
    g->addLayout(row, 6, 0, 1, 3);
    auto* moves = new QHBoxLayout;
    moves->addWidget(addButton(IDC_LEFT, u"←"));
    moves->addWidget(addButton(IDC_RIGHT, u"→"));
    moves->addStretch(1);
    g->addLayout(moves, 7, 0, 1, 3);
    CqnEdit* name = CKPagSetBase::makeEdit(this, IDC_NAME);
    name->installEventFilter(this);
    // textEdited reports the user's typing and not text set by setText, so filling the edit from a
    // slot does not count as a rename.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { onNameEdited(t); });
    CKPagSetBase::addRow(g, 8, 0, fromUtf16(u"ボタン名(&N)："), name);
    auto* function = new QLineEdit(this);
    function->setReadOnly(true);
    tvui::SetDlgCtrlID(function, IDC_FUNCTION);
    CKPagSetBase::addRow(g, 9, 0, fromUtf16(u"機能(&X)："), function);
    auto* colour = new CkColorComboBox(this);
    tvui::SetDlgCtrlID(colour, IDC_COLOR);
    CKPagSetBase::addRow(g, 10, 0, fromUtf16(u"ボタン色(&C)："), colour);
    g->setColumnStretch(1, 1);
}

// Empty when the parent is not a CDlgCustomize or that sheet has no file. OnApply also uses this
// to decide whether it must write without a difference.
QString CPagQButtonCustomize::settingsFile() const {
    const auto* sheet = dynamic_cast<const CDlgCustomize*>(parentWidget());
    return sheet ? sheet->GetSetFile() : QString();
}

void CPagQButtonCustomize::readButtons() {
    auto profile = tvsheet::optionProfile(settingsFile());
    for (int i = 0; i < kButtons; ++i) {
        Button& b = m_buttons[size_t(i)];
        // The profile counts slots from 1, so array index 0 is read as slot 1. The id passes
        // through as unsigned: UINT(-1) turns back into -1, the mark of an unbound slot.
        UINT id = UINT(-1);
        profile->ReadQBtnCustInfo(i + 1, b.name, b.function, b.color, id);
        b.id = int(id);
    }
}

void CPagQButtonCustomize::fillTree() {
    auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_TREE));
    if (!tree) return;
    tree->clear();
    QTreeWidgetItem* group = nullptr;
    for (const Function& f : kFunctions) {
        if (f.group) {
            group = new QTreeWidgetItem(tree, QStringList(fromUtf16(f.group)));
            // Headings carry -1 where functions carry their id, which is how onTreeSelection tells
            // them apart.
            group->setData(0, Qt::UserRole, -1);
            group->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(group, QStringList(fromUtf16(f.name)));
        item->setData(0, Qt::UserRole, f.id);
    }
}

void CPagQButtonCustomize::onTreeSelection() {
    auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_TREE));
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // No current item and a heading both end as -1, so both empty the description and disable the
    // bind button.
    const int id = item ? item->data(0, Qt::UserRole).toInt() : -1;
    const Function* f = id >= 0 ? functionById(id) : nullptr;
    tvui::SetCtrlText(GetDlgItem(IDC_DESCRIPTION), f ? fromUtf16(f->description) : QString());
    m_nSelId = f ? id : -1;
    m_strSelText = f ? item->text(0) : QString();
    EnableDlgItem(UINT(IDC_BIND), m_nSelId >= 0 ? TRUE : FALSE);
}

void CPagQButtonCustomize::paintButton(int i) {
    auto* b = qobject_cast<QPushButton*>(GetDlgItem(IDC_BUTTON0 + i));
    if (!b) return;
    const Button& v = m_buttons[size_t(i)];
    // Starts from the application's palette, not the button's own, which may still hold the colour
    // of an earlier binding. An unbound slot thus returns to the system face.
    QColor face = QApplication::palette().color(QPalette::Button);
    // A bound button's face is its entry of the face colours; an index outside the table keeps
    // the system face.
    if (v.id != -1 && v.color >= 0 && v.color < int(CKUi::sm_crQBtnFaceColor.size())) {
        const COLORREF c = CKUi::sm_crQBtnFaceColor[size_t(v.color)];
        // A COLORREF keeps red in its lowest byte, then green, then blue: 0x0000FF becomes
        // QColor(255, 0, 0).
        face = QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
    }
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, face);
    b->setPalette(pal);
    b->setText(v.name);
    b->update();
}

// Redraws the whole page from m_buttons and m_nCurrent. It does nothing before the window exists,
// so callers may change slots without checking for one.
void CPagQButtonCustomize::show() {
    if (!HasWindow()) return;
    m_bShowing = true;
    const Button& v = m_buttons[size_t(m_nCurrent)];
    tvui::SetCtrlText(GetDlgItem(IDC_NAME), v.name);
    tvui::SetCtrlText(GetDlgItem(IDC_FUNCTION), v.function);
    tvui::ComboBoxSetCurSel(GetDlgItem(IDC_COLOR), v.color);
    for (int i = 0; i < kButtons; ++i) {
        paintButton(i);
        if (auto* r = qobject_cast<QRadioButton*>(GetDlgItem(IDC_RADIO0 + i))) r->setChecked(i == m_nCurrent);
    }
    // The first slot has no left neighbour and the last no right one, matching the range check in
    // move.
    EnableDlgItem(UINT(IDC_LEFT), m_nCurrent > 0 ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_RIGHT), m_nCurrent < kButtons - 1 ? TRUE : FALSE);
    // Name and colour can be edited only while the slot is bound.
    const BOOL bound = v.id != -1 ? TRUE : FALSE;
    EnableDlgItem(UINT(IDC_UNBIND), bound);
    EnableDlgItem(UINT(IDC_NAME), bound);
    EnableDlgItem(UINT(IDC_COLOR), bound);
    m_bShowing = false;
}

BOOL CPagQButtonCustomize::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    readButtons();
    m_nCurrent = 0;
    fillTree();
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR))) {
        // The combo is built from the same table paintButton looks up, so its index can be stored
        // as the slot's colour unchanged.
        c->Initialize(int(CKUi::sm_crQBtnFaceColor.size()), CKUi::sm_crQBtnFaceColor.data());
        // activated comes only from a choice by the user, so the selection made in show does not
        // run this handler.
        connect(c, &QComboBox::activated, this, [this](int index) {
            m_buttons[size_t(m_nCurrent)].color = index;
            paintButton(m_nCurrent);
        });
    }
    onTreeSelection();
    show();
    return TRUE;
}

// Drops unsaved edits by reading the profile again and returns to the first slot. The colour
// handler is not connected again here: each reset would otherwise add one more call per choice.
void CPagQButtonCustomize::OnReset() {
    readButtons();
    m_nCurrent = 0;
    if (auto* c = dynamic_cast<CkColorComboBox*>(GetDlgItem(IDC_COLOR)))
        c->Initialize(int(CKUi::sm_crQBtnFaceColor.size()), CKUi::sm_crQBtnFaceColor.data());
    show();
}

void CPagQButtonCustomize::onNameEdited(const QString& text) {
    if (m_bShowing) return;
    Button& v = m_buttons[size_t(m_nCurrent)];
    // The slot still holds the last accepted name and serves as the undo value: typing "AB" over
    // "A" shows the message and restores "A". An empty text is accepted while typing; takeName
    // replaces it later.
    if (text.size() > 1) {
        plat::messageBox(fromUtf16(u"Qボタン：\n入力文字数は１文字までです"), MB_OK | MB_ICONEXCLAMATION);
        m_bShowing = true;
        tvui::SetCtrlText(GetDlgItem(IDC_NAME), v.name);
        m_bShowing = false;
        return;
    }
    v.name = text;
}

// Settles the name of the current slot, on Enter and before applying. A text that is too long
// falls back to the stored name and an empty one to the default letter, so slot 2 becomes "V".
// Without a window the stored name is used.
void CPagQButtonCustomize::takeName() {
    Button& v = m_buttons[size_t(m_nCurrent)];
    QString text = HasWindow() ? tvui::GetCtrlText(GetDlgItem(IDC_NAME)) : v.name;
    if (text.size() > 1) text = v.name;
    v.name = text.isEmpty() ? defaultName(m_nCurrent) : text;
    show();
}

// Nothing has to be saved before switching, since name and colour edits go straight into their
// slot.
void CPagQButtonCustomize::setCurrent(int i) {
    if (i < 0 || i >= kButtons) return;
    m_nCurrent = i;
    show();
}

void CPagQButtonCustomize::move(int by) {
    const int other = m_nCurrent + by;
    if (other < 0 || other >= kButtons) return;
    // Whole slots change places, so name, function, colour and id stay together, and the selection
    // follows the moved one: from slot 2, move(1) swaps 2 with 3 and makes 3 current.
    std::swap(m_buttons[size_t(m_nCurrent)], m_buttons[size_t(other)]);
    setCurrent(other);
}

BOOL CPagQButtonCustomize::OnApply() {
    // Must come before the comparison, so that the name still in the edit is compared and written.
    takeName();
    auto profile = tvsheet::optionProfile(settingsFile());
    bool differs = false;
    for (int i = 0; i < kButtons && !differs; ++i) {
        QString name, function;
        int color = -1;
        UINT id = UINT(-1);
        profile->ReadQBtnCustInfo(i + 1, name, function, color, id);
        const Button& b = m_buttons[size_t(i)];
        // The colour counts only for a bound slot, as an unbound one does not show it: colour 3
        // against a stored -1 is no difference there. The function text is not compared.
        differs = b.id != int(id) || (b.id != -1 && b.color != color) || b.name != name;
    }
    // One difference is enough to write all eight slots. With a settings file they are written in
    // any case, so that the file holds the full set.
    if (differs || !settingsFile().isEmpty())
        for (int i = 0; i < kButtons; ++i) {
            Button& b = m_buttons[size_t(i)];
            if (b.id == -1) b.function.clear();
            profile->WriteQBtnCustInfo(i + 1, b.name, b.function, b.color, UINT(b.id));
        }
    return CqnPropertyPage::OnApply();
}

// A pending input error in an edit of this page refuses the page change; an error elsewhere does
// not concern it. A hidden page goes without the check.
BOOL CPagQButtonCustomize::OnKillActive() {
    if (!isVisible()) return TRUE;
    if (CqnEdit* bad = CqnEdit::QNEDIT_ERRNO; bad && isAncestorOf(bad)) {
        bad->VerifyValue(1);
        return FALSE;
    }
    return CqnPropertyPage::OnKillActive();
}

BOOL CPagQButtonCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A non-null cmdUI asks for a command's state and is no click, so it goes to the base class.
    if (!cmdUI && HasWindow() && code == int(BN_CLICKED)) {
        const int n = int(id);
        // setCurrent returns nothing; the comma operator supplies the TRUE that marks the command
        // as handled.
        if (n >= IDC_BUTTON0 && n < IDC_BUTTON0 + kButtons) return setCurrent(n - IDC_BUTTON0), TRUE;
        if (n >= IDC_RADIO0 && n < IDC_RADIO0 + kButtons) return setCurrent(n - IDC_RADIO0), TRUE;
        Button& v = m_buttons[size_t(m_nCurrent)];
        switch (n) {
        case IDC_BIND:
            if (m_nSelId < 0) return TRUE;
            v.id = m_nSelId;
            v.function = m_strSelText;
            // A bound slot needs a valid colour index, so -1 becomes the first entry. A colour
            // chosen earlier is kept.
            if (v.color == -1) v.color = 0;
            show();
            return TRUE;
        case IDC_UNBIND:
            // The colour stays in the slot, so a later bind brings it back; meanwhile paintButton
            // shows the system face because the id is -1.
            v.id = -1;
            v.function.clear();
            v.name = defaultName(m_nCurrent);
            show();
            return TRUE;
        case IDC_UNBINDALL:
            // Does to each slot what IDC_UNBIND does to the current one, colours kept, and leaves
            // the current slot selected.
            for (int i = 0; i < kButtons; ++i) {
                Button& b = m_buttons[size_t(i)];
                b.name = defaultName(i);
                b.function.clear();
                b.id = -1;
            }
            show();
            return TRUE;
        case IDC_LEFT: move(-1); return TRUE;
        case IDC_RIGHT: move(1); return TRUE;
        default: break;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

bool CPagQButtonCustomize::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the name edit takes the name over instead of closing the sheet.
    if (event->type() == QEvent::KeyPress && watched == GetDlgItem(IDC_NAME)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeName();
            return true;
        }
    }
    return CqnPropertyPage::eventFilter(watched, event);
}
