/*
 * Edits three fonts one at a time: property dialog, ribbon bar and popup menu. m_fonts holds all
 * three, while the face, size, bold and italic members hold the one in m_nKind; takeKind unpacks a
 * font into them and storeKind packs them back. showKind puts the members into the controls and
 * redrawSample draws the preview, which is also where a change gets noted in m_bChanged. Before
 * m_nKind changes, the members must be stored, as the kind combo's handler does, or the edits to
 * the old font are lost.
 */
#include "ui/sheets/pag_font.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/ddx.h"
#include "ui/kit/win_msg.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_set_base.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Offered in the list only; the size edit accepts other numbers as well.
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QString fontFaceOf(const LOGFONTW& f) { return QString::fromUtf16(f.lfFaceName); }

void setFontFace(LOGFONTW& f, const QString& face) {
    // Leaves room for the terminating zero: with LF_FACESIZE at 32, at most 31 characters are
    // copied. The array is cleared first, so the text is terminated and no rest of a longer name
    // remains.
    const qsizetype n = std::min<qsizetype>(face.size(), LF_FACESIZE - 1);
    std::fill(std::begin(f.lfFaceName), std::end(f.lfFaceName), char16_t(0));
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), n, f.lfFaceName);
}

// A tree without header or branch marks, used as a plain one-column list.
QTreeWidget* makeFontTree(QWidget* parent, int id) {
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    t->setRootIsDecorated(false);
    tvui::SetDlgCtrlID(t, id);
    return t;
}

} // namespace

CPagFontCustomize::CPagFontCustomize() : CqnPropertyPage(26024, 0) {
    SetCaption(tvsheet::optText(u"フォント"));
    // An empty name reads the default profile, so the members describe a real font before any
    // OnReset.
    readFonts(QString());
    takeKind(0);
}

CPagFontCustomize::~CPagFontCustomize() = default;

QStringList CPagFontCustomize::ckFaceNames() {
    QStringList names;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        // Families starting with @ are the variants for vertical writing on Windows; they and
        // bitmap-only fonts are left out.
        if (family.startsWith(QLatin1Char('@')) || !QFontDatabase::isScalable(family)) continue;
        names << family;
    }
    names.sort(Qt::CaseInsensitive);
    // Compares exactly, so two names that differ only in case both stay.
    names.removeDuplicates();
    return names;
}

// The index is the entry in the kind combo, and OnApply writes in the same order.
void CPagFontCustomize::readFonts(const QString& file) {
    const auto c = tvsheet::optionProfile(file);
    c->ReadPropFont(m_fonts[0]);
    c->ReadComBarFont(m_fonts[1]);
    c->ReadDragMenuFont(m_fonts[2]);
}

// The kind must be 0 to 2; it is not checked here. The height is taken directly as the point size
// that redrawSample uses, with no conversion from pixels.
void CPagFontCustomize::takeKind(int kind) {
    m_nKind = kind;
    const LOGFONTW& f = m_fonts[kind];
    m_strFace = fontFaceOf(f);
    m_nSize = int(f.lfHeight);
    // Weights are reduced to two states: 700 counts as bold, 600 does not, and storeKind writes
    // back 700 or 400.
    m_bBold = f.lfWeight > 600 ? 1 : 0;
    m_bItalic = f.lfItalic ? 1 : 0;
}

void CPagFontCustomize::storeKind(int kind) {
    LOGFONTW& f = m_fonts[kind];
    // Starts from a cleared structure, so fields this page does not edit, such as underline, are
    // reset and not carried over.
    f = LOGFONTW{};
    f.lfHeight = m_nSize;
    f.lfWidth = 0;
    f.lfWeight = m_bBold ? 700 : 400;
    f.lfItalic = BYTE(m_bItalic ? 1 : 0);
    f.lfCharSet = DEFAULT_CHARSET;
    setFontFace(f, m_strFace);
}

void CPagFontCustomize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    auto* kind = CKPagSetBase::makeCombo(this, IDC_KIND,
                                         {u"プロパティダイアログ・フォント", u"リボンバー・フォント", u"ポップアップメニュー・フォント"});
    g->addWidget(kind, 0, 0, 1, 2);
    auto* face = new QLineEdit(this);
    face->setReadOnly(true);
    face->setMaxLength(30);
    tvui::SetDlgCtrlID(face, IDC_FACE);
    // The edit is read-only, so eventFilter turns its key presses into a search in the name list.
    face->installEventFilter(this);
    auto* faceLabel = new QLabel(tvsheet::optText(u"フォント名(&F)："), this);
    faceLabel->setBuddy(face);
    auto* size = new QLineEdit(this);
    // Allows up to three digits and also an empty edit, which toInt reads as 0.
    size->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), size));
    tvui::SetDlgCtrlID(size, IDC_SIZE);
    auto* sizeLabel = new QLabel(tvsheet::optText(u"サイズ(&S)："), this);
    sizeLabel->setBuddy(size);
    g->addWidget(faceLabel, 1, 0);
    g->addWidget(sizeLabel, 1, 1);
    g->addWidget(face, 2, 0);
    g->addWidget(size, 2, 1);
    auto* faces = makeFontTree(this, IDC_FACES);
    auto* sizes = makeFontTree(this, IDC_SIZES);
    faces->setMinimumSize(220, 100);
    sizes->setMinimumHeight(100);
    sizes->setMaximumWidth(90);
    g->addWidget(faces, 3, 0);
    g->addWidget(sizes, 3, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CKPagSetBase::makeCheck(this, IDC_BOLD, tvsheet::optText(u"太字(&B)")));
    checks->addWidget(CKPagSetBase::makeCheck(this, IDC_ITALIC, tvsheet::optText(u"斜体(&I)")));
    checks->addStretch(1);
    g->addLayout(checks, 4, 0, 1, 2);
    auto* sample = new QLabel(tvsheet::optText(u"Aaあぁアァ亜"), this);
    sample->setFrameShape(QFrame::StyledPanel);
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumHeight(48);
    tvui::SetDlgCtrlID(sample, IDC_SAMPLE);
    g->addWidget(sample, 5, 0, 1, 2);
    g->setColumnStretch(0, 1);
    g->setRowStretch(3, 1);
    connect(faces, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Ignores selections made by the page itself and a choice equal to the current face, so
        // neither marks the page as changed.
        if (m_bFilling || !item || item->text(0) == m_strFace) return;
        // Cut to the length setFontFace can store, so the preview and the saved name agree.
        m_strFace = item->text(0).left(LF_FACESIZE - 1);
        if (QWidget* e = GetDlgItem(IDC_FACE)) tvui::SetCtrlText(e, m_strFace);
        redrawSample();
    });
    connect(sizes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_bFilling || !item || item->text(0).toInt() == m_nSize) return;
        m_nSize = item->text(0).toInt();
        if (QWidget* e = GetDlgItem(IDC_SIZE)) tvui::SetCtrlText(e, QString::number(m_nSize));
        redrawSample();
    });
    // textEdited is sent for typing only, so the text set by the list handler above does not start
    // another search. Just a single digit moves the size list.
    connect(size, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() == 1)
            if (auto* t = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_SIZES))) t->keyboardSearch(text);
    });
}

BOOL CPagFontCustomize::OnInitDialog() {
    CqnPropertyPage::OnInitDialog();
    // Keeps the list handlers quiet while the rows are added; showKind then selects the right
    // ones.
    m_bFilling = true;
    if (auto* faces = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_FACES)))
        for (const QString& name : ckFaceNames()) {
            auto* item = new QTreeWidgetItem(faces, {name});
            item->setData(0, Qt::UserRole, 1);
        }
    if (auto* sizes = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_SIZES)))
        for (int s : kFontSizes) new QTreeWidgetItem(sizes, {QString::number(s)});
    m_bFilling = false;
    showKind();
    return TRUE;
}

// Falls back to the first row when the text is empty or not in the list. A size of 13 highlights
// 8, but the edit keeps 13, because showKind sets m_bFilling and the handler does not take the row
// over.
void CPagFontCustomize::selectText(QTreeWidget* tree, const QString& text) {
    if (!tree || tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* found = tree->topLevelItem(0);
    for (int i = 0; i < tree->topLevelItemCount() && !text.isEmpty(); ++i)
        if (tree->topLevelItem(i)->text(0) == text) {
            found = tree->topLevelItem(i);
            break;
        }
    tree->setCurrentItem(found);
    tree->scrollToItem(found);
}

void CPagFontCustomize::showKind() {
    if (!HasWindow()) return;
    // Selecting rows below would otherwise run the list handlers, which would overwrite the
    // members with a fallback row.
    m_bFilling = true;
    UpdateData(FALSE);
    selectText(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_FACES)), m_strFace);
    selectText(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_SIZES)), QString::number(m_nSize));
    m_bFilling = false;
    redrawSample();
}

void CPagFontCustomize::redrawSample() {
    // Without a face there is nothing to draw, and the page is not marked as changed either.
    if (!HasWindow() || m_strFace.isEmpty()) return;
    QFont font = this->font();
    font.setFamily(m_strFace.left(LF_FACESIZE - 1));
    // Qt accepts only point sizes above zero, while an empty size edit gives 0.
    font.setPointSize(std::max(1, m_nSize));
    font.setBold(m_bBold != 0);
    font.setItalic(m_bItalic != 0);
    if (QWidget* sample = GetDlgItem(IDC_SAMPLE)) sample->setFont(font);
    // A redraw for a change (not the first sample) marks the page changed.
    if (m_bHasSample) m_bChanged = 1;
    // From here on a redraw counts as a change. The kind combo's handler clears this flag so that
    // showing another font does not.
    m_bHasSample = true;
    m_sample = font;
}

// The kind is exchanged together with the font's values, so UpdateData(TRUE) overwrites m_nKind;
// OnApply protects it for that reason.
void CPagFontCustomize::DoDataExchange(CDataExchange* pDX) {
    CqnPropertyPage::DoDataExchange(pDX);
    tvui::DDX_CBIndex(pDX, IDC_KIND, m_nKind);
    tvui::DDX_Text(pDX, IDC_FACE, m_strFace);
    DDX_Text(pDX, IDC_SIZE, m_nSize);
    tvui::DDX_Check(pDX, IDC_BOLD, m_bBold);
    tvui::DDX_Check(pDX, IDC_ITALIC, m_bItalic);
}

// Writes all three fonts when something changed. A setting file is written even without a change,
// since it has to receive the complete set.
BOOL CPagFontCustomize::OnApply() {
    const QString file = tvsheet::optionFileOf(this);
    const int before = m_bChanged;
    if (!file.isEmpty()) m_bChanged = 1;
    if (m_bChanged) {
        if (HasWindow()) {
            const int kind = m_nKind;
            UpdateData(TRUE);
            // The members belong to the kind they were loaded from, so storeKind must get that
            // index and not whatever the combo returned.
            m_nKind = kind;
            // With no name in the edit, the highlighted row of the list supplies one.
            if (m_strFace.isEmpty())
                if (auto* faces = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_FACES)); faces && faces->currentItem())
                    m_strFace = faces->currentItem()->text(0).left(LF_FACESIZE - 1);
        }
        storeKind(m_nKind);
        const auto c = tvsheet::optionProfile(file);
        c->WritePropFont(m_fonts[0]);
        c->WriteComBarFont(m_fonts[1]);
        c->WriteDragMenuFont(m_fonts[2]);
    }
    // Takes back the value forced for a setting file, so saving to one does not itself mark the
    // page as changed.
    m_bChanged = before;
    return CqnPropertyPage::OnApply();
}

// Reloads all three fonts, drops unsaved edits and keeps the kind on show.
void CPagFontCustomize::OnReset() {
    const QString file = tvsheet::optionFileOf(this);
    readFonts(file);
    takeKind(m_nKind);
    showKind();
    // Has to come last, because the redraw in showKind may set the flag.
    m_bChanged = file.isEmpty() ? 0 : 1;
}

BOOL CPagFontCustomize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && HasWindow()) {
        if ((id == UINT(IDC_BOLD) || id == UINT(IDC_ITALIC)) && code == int(BN_CLICKED)) {
            // Both boxes are read directly, without a full transfer, so the other members keep
            // their values.
            if (auto* b = qobject_cast<QCheckBox*>(GetDlgItem(IDC_BOLD))) m_bBold = b->isChecked() ? 1 : 0;
            if (auto* i = qobject_cast<QCheckBox*>(GetDlgItem(IDC_ITALIC))) m_bItalic = i->isChecked() ? 1 : 0;
            redrawSample();
            return TRUE;
        }
        // Switching from kind 0 to 1 packs the edits into m_fonts[0] and then unpacks m_fonts[1].
        // Nothing reaches the profile until apply.
        if (id == UINT(IDC_KIND) && code == int(CBN_SELCHANGE)) {
            auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_KIND));
            const int next = combo ? combo->currentIndex() : m_nKind;
            if (next < 0 || next > 2 || next == m_nKind) return TRUE;
            const int changed = m_bChanged;
            // Typing in the size edit does not update m_nSize, so the number is fetched before the
            // old font is packed.
            if (auto* e = GetDlgItem(IDC_SIZE)) m_nSize = tvui::GetCtrlText(e).toInt();
            storeKind(m_nKind);
            takeKind(next);
            m_bHasSample = false;
            showKind();
            // Looking at another font is not a change, so the flag keeps the value it had before
            // the switch.
            m_bChanged = changed;
            return TRUE;
        }
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

bool CPagFontCustomize::eventFilter(QObject* watched, QEvent* event) {
    // The face edit takes no typing: a letter moves the name list to the next face with it.
    if (event->type() == QEvent::KeyPress && watched == GetDlgItem(IDC_FACE)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Lets through only keys that give one printable character; arrows, Tab and Enter are not
        // searched for. A match changes the current row, and the list's handler then updates the
        // edit and the sample.
        if (text.size() == 1 && text.at(0).isPrint())
            if (auto* t = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_FACES))) t->keyboardSearch(text);
    }
    return CqnPropertyPage::eventFilter(watched, event);
}
