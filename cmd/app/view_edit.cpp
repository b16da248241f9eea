// The view's in-place text edit box (control 7111): the text commands open it over the box of
// the text they are about to place, so that the text is typed straight into the drawing. Its
// font follows the text's box: the line height is the box height per line and the character
// width the box width per column (full-width characters and the in-line marks take two).

#include "cmd/app/view.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/str_util.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/text/font_subst.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextEditId = 7111;
// Parked place and size of the closed control.
constexpr int kParked = -10;
// The sample text the operation sizes the region for while the text is too short.
const QString kSample = QStringLiteral("TEXT");
// The face of the edit's font.
const QString kEditFace = QStringLiteral("ＭＳ ゴシック");
// Character width when the region has no width.
constexpr int kEmptyWidth = 5;
// Colour settings of the control on a dark and on a light background.
constexpr DWORD kAttrDark = 0x4820000, kAttrLight = 0x800000;

// Columns of one line: full-width characters and the in-line marks (other than U+E08D)
// count two.
int columnsOf(const QString& line) {
    int n = 0;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        const bool mark = u >= 0xE082 && u <= 0xE090 && u != 0xE08D;
        n += (mark || muIsFullWidth(u)) ? 2 : 1;
    }
    return n;
}

CKOperate* currentOperation(const CZilView& view) {
    CZilDoc* doc = view.GetDocument();
    return doc ? doc->ckGetOperate() : nullptr;
}

} // namespace

CqnEditJ* CZilView::ckGetTextEditCtrl() {
    if (!m_pEditText) {
        m_pEditText = new CqnEditJ(this);
        tvui::SetDlgCtrlID(m_pEditText, kTextEditId);
        m_pEditText->setGeometry(kParked, kParked, 1, 1);
        m_pEditText->setEnabled(false);
        m_pEditText->hide();
        QObject::connect(m_pEditText, &QLineEdit::textChanged, this, [this] { ckOnTextEditChange(); });
    }
    return m_pEditText;
}

void CZilView::ckActiveTextEdit(const tagDVT2D* corners, const QString* text, double charWidth) {
    CqnEditJ* edit = ckGetTextEditCtrl();
    CKOperate* op = currentOperation(*this);
    if (corners) {
        CKDReg2D reg;
        reg.kPreReg();
        for (int i = 0; i < 4; ++i) reg.kExpand(corners[i]);
        m_regTextEdit = reg;
    }
    if (charWidth >= 0.0) m_dTextEditCharWd = charWidth;

    QString t;
    bool sampled = false;
    if (text) {
        // The program's own text is no typed change.
        m_nTextEditLen = int(text->size());
        edit->setText(*text);
        t = edit->text();
        if (t.size() < 4 && op) {
            op->ckOnTextEdit(&m_regTextEdit, kSample);
            sampled = true;
        }
    } else {
        t = edit->text();
    }
    int cols = 4;
    if (t.isEmpty()) {
        m_nTextEditLen = 0;
        if (op && !sampled) op->ckOnTextEdit(&m_regTextEdit, kSample);
    } else {
        m_nTextEditLen = int(t.size());
        for (const QString& line : t.split(QLatin1Char('\n'))) cols = std::max(cols, columnsOf(line));
    }
    const int lines = std::max<int>(1, int(t.count(QLatin1Char('\n'))) + 1);
    m_nTextEditLines = lines;
    m_nTextEditCols = cols;

    // A region less than a pixel (or the magnification's size) per line high is enlarged
    // about its centre.
    const double scale = std::fabs(theKDC().m_dScaleX);
    const double magnify = _CKMVar::sm_iTxSw && _CKMVar::sm_cnTxSize > 0 ? _CKMVar::sm_cnTxSize : 1.0;
    const double perLine = m_regTextEdit.dy() / lines * scale / magnify;
    if (perLine > 0.0 && perLine < 1.0) {
        tagDVT2D c;
        m_regTextEdit.kGetCenterVt(&c);
        const double k = 1.0 / perLine;
        const double hx = m_regTextEdit.dx() * k / 2, hy = m_regTextEdit.dy() * k / 2;
        m_regTextEdit = CKDReg2D{c.x - hx, c.y - hy, c.x + hx, c.y + hy};
    }

    CRect dev;
    kMMtoIDC(m_regTextEdit, dev);
    dev.NormalizeRect();
    int height = dev.Height() / lines;
    if (height <= 0) height = std::max(1, QFontMetrics(edit->font()).height());
    int width = dev.Width() > 0 ? dev.Width() / cols : kEmptyWidth;
    if (m_dTextEditCharWd > 0.0) width = std::min(width, int(scale * m_dTextEditCharWd));
    width = std::max(width, 1);

    // The face as the text drawing resolves it: an installed face standing for it.
    const QString family = kResolveFontFace(kEditFace);
    auto font = std::make_unique<QFont>(family.isEmpty() ? kEditFace : family);
    font->setWeight(QFont::Thin);
    font->setPixelSize(height);
    // A half-width character is about half the height wide; the stretch makes it width.
    font->setStretch(std::clamp(int(std::lround(200.0 * width / height)), 1, 4000));
    edit->setFont(*font);
    m_pEditFont = std::move(font);

    edit->SetAttr((edit->GetAttr() & QNEDIT_KIND) | (CKUi::sm_rgbBkg != 0 ? kAttrDark : kAttrLight));
    const QRect before = edit->geometry();
    edit->setGeometry(dev.left, dev.top, std::max(1, int(dev.Width())), std::max(1, int(dev.Height())));
    edit->setEnabled(true);
    edit->show();
    edit->raise();
    edit->SetModify(TRUE);
    m_bTextEditOpen = 1;
    const CRect old(before.left(), before.top(), before.right() + 1, before.bottom() + 1);
    ckInvalidateRect(&old, 1);
    edit->setFocus();
}

void CZilView::ckDisableTextEdit() {
    m_bTextEditOpen = 0;
    if (!m_pEditText) return;
    const QRect before = m_pEditText->geometry();
    // The input method is switched off with the edit.
    m_pEditText->SwitchFEP(FALSE);
    m_pEditText->setGeometry(kParked, kParked, 1, 1);
    m_pEditText->setEnabled(false);
    m_pEditText->hide();
    const CRect area(kParked, kParked, before.right() + 1 + 10, before.bottom() + 1 + 10);
    ckInvalidateRect(&area, 1);
}

void CZilView::ckOnTextEditChange() {
    if (!m_bTextEditOpen || !m_pEditText) return;
    const QString t = m_pEditText->text();
    if (int(t.size()) == m_nTextEditLen) return;
    if (CKOperate* op = currentOperation(*this))
        op->ckOnTextEdit(&m_regTextEdit, t.size() <= 2 ? QStringLiteral("AA") : t);
    ckActiveTextEdit(nullptr, nullptr, -1.0);
}

// ---- Escape ----

void CZilView::ckAddEditCommands(CKCmdMap& map) {
    map.OnCommand(ID_CANCEL_EDIT_CNTR, [this] { OnCancelEditCntr(); });
}

void CZilView::OnCancelEditCntr() {
    // No item is ever active in place here: the view's Escape handling.
    ckOnEscape();
}
