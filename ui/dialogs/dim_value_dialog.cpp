/*
 * Edits the text of a dimension in two dialogs, one for a single value and one for an X and Y
 * pair, with a drawn preview in the first. The caller supplies the base, a copy of the dimension
 * and the extra attributes with their map; the dialogs work on members and controls and write
 * results back in OnOK. Symbol buttons insert characters into the focused or last used edit. Free
 * helpers compose tolerance text and refresh automatic values. The preview draws a further
 * duplicate under guards that put the shared environment, colours and font list back.
 */
#include "ui/dialogs/dim_value_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/text/font_table.h"
#include "res/zil_res.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/stack_txt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Counted in UTF-16 units, the unit of QString::size. cutEditText enforces it for the value edits
// of both dialogs.
constexpr int kDimTextMax = 254;
// Deviations closer to zero, or to each other, than this count as equal, so rounding in the parsed
// numbers does not change the form of the tolerance text.
constexpr double kTolZero = 1e-6;
// The private-use character that the automatic value buttons insert into the text as a
// placeholder.
constexpr char16_t kAutoValueCode = 0xE08B;

QPushButton* dimValueButton(QWidget* parent, int id, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    tvui::SetDlgCtrlID(b, id);
    return b;
}

// A labelled kit edit in a grid row.
template <class Edit>
Edit* dimValueEdit(QWidget* parent, QGridLayout* grid, int row, int column, int id, const char16_t* label) {
    // Without a label the edit still goes into the column after the given one, so the grid stays
    // aligned.
    auto* edit = new Edit(parent);
    tvui::SetDlgCtrlID(edit, id);
    if (label) {
        auto* l = new QLabel(QString::fromUtf16(label), parent);
        l->setBuddy(edit);
        grid->addWidget(l, row, column);
    }
    grid->addWidget(edit, row, column + 1);
    return edit;
}

// The value-as-text combo: "オフ", "オン".
CqnComboBox* asTextCombo(QWidget* parent, int id) {
    auto* combo = new CqnComboBox(parent);
    combo->addItem(QStringLiteral(u"オフ"));
    combo->addItem(QStringLiteral(u"オン"));
    tvui::SetDlgCtrlID(combo, id);
    return combo;
}

// The range 0xE082 to 0xE090 with the single exception 0xE08D. _kRegenAutoValueText uses it to
// recognise a control code at the end of an automatic value.
bool isControlLeadCode(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0xE082 && u <= 0xE090 && u != 0xE08D;
}

// "%g" of the value.
QString formatG(double v) { return QString::asprintf("%g", v); }

// The sign character (when the text starts with one) and the number text of a deviation.
void splitDeviation(const QString& text, QChar* sign, QString* number) {
    *sign = QChar();
    *number = text;
    // Whatever comes first and is neither a digit nor a point is taken as the sign: "-0.02" gives
    // '-' and "0.02", while "0.05" gives a null sign and the whole text. Empty text gives a null
    // sign and an empty number.
    if (text.isEmpty()) return;
    const QChar c = text.front();
    if (!c.isDigit() && c != u'.') {
        *sign = c;
        *number = text.mid(1);
    }
}

// The value of a deviation text (sign included); 0 when it does not evaluate.
double deviationValue(const QString& text) {
    bool ok = false;
    // A plain number is read by Qt; text that is not one goes to strtoans, and 0 stands for a
    // failure there too. Callers therefore cannot tell bad text from a zero deviation.
    const double v = text.toDouble(&ok);
    if (ok) return v;
    double e = 0.0;
    return strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &e) ? e : 0.0;
}

// The value decides the sign, and the typed character counts only when the value is within 1e-6 of
// zero: "-0" gives a minus, "+0" a plus and "0" a full-width space. The result is full-width
// whatever the drawing's text setting.
QString deviationSign(double v, QChar sign) {
    if (v <= -kTolZero || (std::fabs(v) < kTolZero && sign == u'-')) return QStringLiteral(u"－");
    if (v >= kTolZero || (std::fabs(v) < kTolZero && sign == u'+')) return QStringLiteral(u"＋");
    return QStringLiteral(u"　");
}

QString toFullWidth(const QString& text) {
    QString out;
    // When the conversion reports nothing written, the text is returned unchanged and not lost.
    return muStr2FullWidthTvHarlo(text, out) > 0 ? out : text;
}

// The automatic-value adjustment at OK shared by both dialogs: the switch turned on when the
// text is not the automatic value, the number regenerated when it is.
void adjustAutoValue(CZlDim* dim, CZlBase* base, QString& text, int selector, int minLen, int* asText) {
    // A switch that is already on means the text is literal and must not be regenerated. asText is
    // both input and output, so a second call with the same switch does nothing once the first has
    // turned it on.
    if (!dim || !base || *asText) return;
    CZlEntGrp* grp = base->thisEntGrp();
    int start = 0, end = 0, mark = 0;
    // Fills start and end with the place of the automatic value inside the text and sets mark. The
    // two positions are used only when mark stays 0; otherwise the text is kept as typed.
    if (!dim->ckIsSameAutoValueStr(grp, text, &start, &end, &mark, selector)) {
        *asText = 1;
        return;
    }
    if (mark) return;
    const BYTE flags = dim->m_dimAttr.m_byFlags;
    // The unit flag is cleared just while the value is generated, so the new number comes without
    // the unit, and the whole flag byte is put back right after.
    dim->m_dimAttr.m_byFlags = BYTE(flags & ~CZlDimAttr::F_UNIT);
    const QString autoText = dim->ckGetDimnAutoValueStr(grp, selector);
    dim->m_dimAttr.m_byFlags = flags;
    text = _kRegenAutoValueText(text, start, end, autoText, minLen);
}

// Cuts an edit's text over the limit (message 2165) and gives the edit the focus back.
BOOL cutEditText(CqnEdit* edit, QString& value) {
    // TRUE means that the text was cut and the focus returned to the edit; OnOK then stops so that
    // the user sees the shortened text before confirming it.
    if (int(value.size()) <= kDimTextMax) return FALSE;
    value = _kCutTextAtLimit(value, kDimTextMax);
    // The text is replaced through select and insert and not through setText, which would clear
    // the undo history of the line edit.
    edit->selectAll();
    edit->insert(QString());
    edit->insert(value);
    _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, kDimTextMax);
    // The focus is set after the message box has closed, because the box takes the focus while it
    // is open.
    edit->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

// The edit's selection replaced by text, the caret behind it, the edit modified and focused.
// There is no input-method open state to keep on this platform.
void insertIntoEdit(CqnEdit* edit, const QString& text) {
    if (!edit) return;
    // selectionStart gives -1 when nothing is selected, and the caret position serves then. The
    // start is read before the insert removes the selection: with characters 3 to 5 selected and
    // two inserted, the caret ends at 5.
    int start = edit->selectionStart();
    if (start < 0) start = edit->cursorPosition();
    edit->setFocus(Qt::OtherFocusReason);
    edit->insert(text);
    edit->setCursorPosition(start + int(text.size()));
    edit->SetModify(TRUE);
}

// The right-click style menu 26129 of the dimension value dialogs; the chosen id, 0 for none.
UINT trackStyleMenu(QWidget* owner, const QPoint& globalPos) {
    // The ids 25001 and 25002 are the ones mouseReleaseEvent compares with, so both places must
    // change together.
    QMenu menu(owner);
    QMenu* style = menu.addMenu(QStringLiteral(u"ｽﾀｲﾙ"));
    tvui::SetDlgCtrlID(style->addAction(QStringLiteral(u"ｽﾀｲﾙ読込")), 25001);
    tvui::SetDlgCtrlID(style->addAction(QStringLiteral(u"元に戻す")), 25002);
    return tvui::TrackPopupMenu(&menu, globalPos, TPM_RETURNCMD, owner);
}

} // namespace

// ---- helpers ----

QString _kComposeDimTolerance(const DimTolerance& t, bool fullWidth) {
    // Builds the text from the marked parts only. Without a mark the result is empty, and it is
    // also empty when both deviations are zero, even if the numeral is marked, so the caller
    // inserts nothing.
    if (!t.markNumeral && !t.markUpper && !t.markLower) return QString();
    QChar signU, signL;
    QString numU, numL;
    splitDeviation(t.upper, &signU, &numU);
    splitDeviation(t.lower, &signL, &numL);
    const double u = deviationValue(t.upper), l = deviationValue(t.lower);
    if (std::fabs(u) < kTolZero && std::fabs(l) < kTolZero) return QString();
    QString out;
    if (t.markNumeral) {
        // The numeral loses its sign and is limited to the six significant digits of %g. Only this
        // part is converted to full width here; OnInsertTolerance converts the whole text later.
        const QString n = formatG(std::fabs(t.numeral));
        out += fullWidth ? toFullWidth(n) : n;
    }
    const QString su = deviationSign(u, signU), sl = deviationSign(l, signL);
    if (t.markUpper && t.markLower) {
        // Equal deviations are written once, so +0.02 and +0.02 give ＋0.02. Opposite ones share a
        // ± sign, so +0.02 and -0.02 give ±0.02. Others, such as +0.03 and -0.01, are written as
        // an upper and a lower part between control codes.
        if (std::fabs(u - l) < kTolZero)
            out += su + numU;
        else if (std::fabs(u + l) < kTolZero)
            out += QStringLiteral(u"±") + numU;
        else
            out += QChar(0xE082) + su + numU + QChar(0xE085) + QChar(0xE083) + sl + numL + QChar(0xE086);
    } else if (t.markUpper) {
        // The upper part alone uses the opening and closing codes of the two-part form, without
        // the codes that lead over to the lower part.
        out += QChar(0xE082) + su + numU + QChar(0xE086);
    } else if (t.markLower) {
        // The lower part alone keeps the full frame of the two-part form, with nothing in the
        // upper place.
        out += QString(QChar(0xE082)) + QChar(0xE085) + QChar(0xE083) + sl + numL + QChar(0xE086);
    }
    return out;
}

// Rewrites the integer part without leading zeros and keeps the sign and the decimals as typed:
// "+007.50" gives "+7.50", ".5" gives "0.5" and a lone "-" gives "-0".
QString _kNormalizeDeviationText(const QString& text) {
    QChar sign;
    QString number;
    splitDeviation(text, &sign, &number);
    const qsizetype dot = number.indexOf(u'.');
    const QString integer = dot < 0 ? number : number.left(dot);
    // The integer part's value as atoi reads it (leading digits only).
    qint64 value = 0;
    for (QChar c : integer) {
        if (!c.isDigit()) break;
        // Capping at 2^53 keeps the next step, ten times the value plus a digit, within 64 bits
        // however many digits are typed.
        value = std::min<qint64>(value * 10 + c.digitValue(), qint64(1) << 53);
    }
    QString out = sign.isNull() ? QString() : QString(sign);
    out += QString::number(value);
    // The tail is copied from the point on, so trailing zeros, which show the precision, survive.
    if (dot >= 0) out += number.mid(dot);
    return out;
}

// Replaces the characters start to end, end included, by the new automatic value: "A12.5B" with
// start 1, end 4 and "13" gives "A13B". Both positions are clamped to the text, so values out of
// range cannot read outside it.
QString _kRegenAutoValueText(const QString& typed, int start, int end, const QString& autoText, int minLen) {
    const int size = int(typed.size());
    start = std::clamp(start, 0, size);
    int after = std::clamp(end + 1, start, size);
    // When the new value ends with a control code, copies of that code directly after the old
    // value are dropped, otherwise the text would carry it twice or more. Values shorter than
    // minLen skip this step.
    if (int(autoText.size()) >= minLen && !autoText.isEmpty() && isControlLeadCode(autoText.back()))
        while (after < size && typed[after] == autoText.back()) ++after;
    return typed.left(start) + autoText + typed.mid(after);
}

// The field must have room for kScaleTextBytes bytes, and all of them are written. The last is
// always zero, so at most kScaleTextBytes - 1 bytes of the narrow text remain and longer text is
// cut.
void _kPutDimScaleText(const QString& text, char* field) {
    const QByteArray narrow = muStrU2A(text);
    // One byte more than the field and zero filled, so the buffer is terminated even when the copy
    // takes as many bytes as the field holds.
    char buf[CZlDimExAttr::kScaleTextBytes + 1] = {};
    std::memcpy(buf, narrow.constData(), std::min<size_t>(size_t(narrow.size()), sizeof buf - 1));
    _maStrTerminal(buf, CZlDimExAttr::kScaleTextBytes);
    std::memcpy(field, buf, CZlDimExAttr::kScaleTextBytes);
    field[CZlDimExAttr::kScaleTextBytes - 1] = '\0';
}

// ---- the preview's environment ----

CDimPreviewEnvGuard::CDimPreviewEnvGuard(CZlEnv* env) : m_pEnv(env) {
    // Without an environment nothing is saved or changed, and the destructor does nothing either.
    if (!env) return;
    m_dPScale = env->m_dPScale;
    std::memcpy(m_szPScale, env->m_szPScale, sizeof m_szPScale);
    // The whole flag word is kept and not just the pen bit, because the two setter calls below
    // change other bits of it as well.
    m_bPenOn = int(env->m_dwFlag);
    m_dDimTxtOff = env->m_dDimTxtOff;
    m_byConfCSw = env->m_byConfCSw;
    env->m_dPScale = 1.0;
    env->kSetEnvPenOn(0);
    env->kSetEnvTextMode(1);
    env->m_dDimTxtOff = 0.0;
    env->m_byConfCSw = 0;
    // The colours are changed only when the background is not already white. m_bPens remembers
    // this, so the destructor restores them just in that case.
    if (CKUi::sm_rgbBkg != 0xFFFFFF) {
        m_bPens = true;
        // The destructor addresses the saved colours by index, so the order here and the indices
        // there belong together.
        const COLORREF now[6] = {CKUi::sm_rgbFrg, CKUi::sm_rgbBkg,    CKUi::sm_rgbOpe,
                                 CKUi::sm_rgbXor, CKUi::sm_rgbNavEnt, CKUi::sm_rgbNavAux};
        std::copy(std::begin(now), std::end(now), m_rgbs);
        CKDC::sm_ckUI.kInit(0);
    }
}

CDimPreviewEnvGuard::~CDimPreviewEnvGuard() {
    if (!m_pEnv) return;
    // The whole flag word goes back: the pen and text-mode bits as they were, bit for bit.
    m_pEnv->m_dwFlag = DWORD(m_bPenOn);
    m_pEnv->m_dPScale = m_dPScale;
    std::memcpy(m_pEnv->m_szPScale, m_szPScale, sizeof m_szPScale);
    m_pEnv->m_dDimTxtOff = m_dDimTxtOff;
    m_pEnv->m_byConfCSw = m_byConfCSw;
    if (m_bPens) {
        // These two colours are put back before kInit runs and all six again after it, so the
        // final colours are the saved ones whatever kInit sets.
        CKUi::sm_rgbOpe = m_rgbs[2];
        CKUi::sm_rgbNavEnt = m_rgbs[4];
        CKDC::sm_ckUI.kInit(1);
        CKUi::sm_rgbFrg = m_rgbs[0];
        CKUi::sm_rgbBkg = m_rgbs[1];
        CKUi::sm_rgbOpe = m_rgbs[2];
        CKUi::sm_rgbXor = m_rgbs[3];
        CKUi::sm_rgbNavEnt = m_rgbs[4];
        CKUi::sm_rgbNavAux = m_rgbs[5];
    }
}

// ---- the preview button ----

namespace {

// The drawing's font list as it was, put back when the preview has drawn.
class CDimPreviewFontList {
public:
    // The list belongs to the drawing, so it is copied before the preview looks up its font; the
    // copy is made even if nothing is added later.
    explicit CDimPreviewFontList(CZlBase* base) : m_pBase(base) {
        if (base) m_saved.ckCopy(base->theZlFont());
    }
    ~CDimPreviewFontList() {
        // The look-up may add a name, which shows in the font count. With an equal count the list
        // is left alone and the copying back is saved.
        if (m_pBase && m_pBase->theZlFont().ckGetAllFontCn() != m_saved.ckGetAllFontCn())
            m_pBase->theZlFont().ckCopy(m_saved);
    }
    CDimPreviewFontList(const CDimPreviewFontList&) = delete;
    CDimPreviewFontList& operator=(const CDimPreviewFontList&) = delete;

private:
    CZlBase* m_pBase;
    CZlFont m_saved;
};

} // namespace

CBtnDimValView::CBtnDimValView(CDlgDimValue* dialog) : QPushButton(dialog), m_pDialog(dialog) {
    setAutoDefault(false);
    setMinimumSize(160, 60);
}

// Drops the cached picture and asks for a repaint; the drawing itself happens in the next
// paintEvent. Typing does not call this, so the preview follows an edit only after a click on it.
void CBtnDimValView::DropCache() {
    m_image.reset();
    update();
}

// Draws the dimension text scaled to fit and centred in area. It works on a fresh duplicate, so
// the settings tried here do not reach the dialog's own copy. FALSE means that nothing was drawn:
// something needed is absent, the text is empty, or its box has no usable size.
BOOL CBtnDimValView::DrawDimText(CDC* dc, const QRect& area) {
    CZlBase* base = m_pDialog ? m_pDialog->m_pZlBase : nullptr;
    CZlDim* source = m_pDialog ? m_pDialog->m_pDimCopy : nullptr;
    if (!dc || !base || !source || area.width() < 2 || area.height() < 2) return FALSE;
    CZlEntGrp* grp = base->thisEntGrp();
    auto* dup = dynamic_cast<CZlDim*>(source->ckDup(grp));
    if (!dup) return FALSE;
    // The duplicate is released through ckDel and not by delete, and the owner does this on each
    // of the returns below.
    struct Del {
        void operator()(CZlDim* d) const { d->ckDel(); }
    };
    const std::unique_ptr<CZlDim, Del> owner(dup);
    const QString text = m_pDialog->CurrentValueText();
    dup->ckClearValPost(0);
    dup->m_strAttr.m_str = text;
    if (m_pDialog->CurrentAsText())
        dup->m_dimAttr.ckSetDimA_textFlag(1);
    else if (!text.isEmpty())
        dup->m_dimAttr.ckSetDimA_textFlag(dup->ckIsSameAutoValueStr(grp, text, nullptr, nullptr, nullptr, 0) ? 0 : 1);
    if (!text.isEmpty() && dup->ckIsAbleChxDimScale()) {
        double scale = 0.0;
        const QString& s = m_pDialog->CurrentScaleText();
        // The typed scale is passed on as its reciprocal, so 2 becomes 0.5. Zero would divide by
        // zero and is skipped, as is text that does not evaluate to a finite number.
        if (strtoans(reinterpret_cast<const char16_t*>(s.utf16()), &scale) && std::isfinite(scale) && scale != 0.0)
            dup->ckSetDimScale(grp, 1.0 / scale, 1);
    }
    dup->ckSetDimBreak(m_pDialog->CurrentBreak(), 1);
    if (text.isEmpty()) return FALSE;
    CZlEnv* env = base->ckGetCZlEnv();
    // Declared before the font list so that it is destroyed after it; both must live until the
    // drawing below has finished.
    const CDimPreviewEnvGuard guard(env);
    // The copy carries the command's font: measured and drawn in the drawing's own font list,
    // which gets back whatever name the look-up added.
    const CDimPreviewFontList fonts(base);
    dup->m_strAttr.m_font.ckLocalizeFont(base);
    // A horizontal direction makes the preview show level text, whatever the angle of the
    // dimension in the drawing.
    dup->m_strAttr.m_font.m_vtDir = tagDVT2D{1.0, 0.0};
    // The text in the screen's foreground colour.
    dup->m_mcColor2.setIndex(0);
    // The font and the text have changed, so the old geometry is discarded and computed anew
    // before m_textBox is read.
    dup->coInvalidate();
    dup->ckCalReg2D(nullptr, grp);
    double xmin = dup->m_textBox[0].x, xmax = xmin, ymin = dup->m_textBox[0].y, ymax = ymin;
    for (const tagDVT2D& p : dup->m_textBox) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    const double w = xmax - xmin, h = ymax - ymin;
    // Written as !(w > 0.0) so that NaN is refused too; the scale below divides by both values.
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return FALSE;
    const double f = dup->m_strAttr.m_font.ckIsStrokeFont(base) ? 1.0 : 0.9;
    // The smaller ratio fits the text in both directions. For an area of 200 x 50 and a box of 40
    // x 5 with a font that is not a stroke font, it is the lesser of 200 / 40 * 0.9 = 4.5 and 50 /
    // 5 = 10, so 4.5.
    const double s = std::min(area.width() / w * f, area.height() / h);
    // The well in the screen background of the drawing (white while the guard holds).
    {
        CBrush brush(CKUi::sm_rgbBkg);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(CDC::stockPen(NULL_PEN));
        // QRect::right is the last pixel inside, so one is added for the exclusive edge and one
        // more because a rectangle drawn with the null pen comes out a pixel smaller.
        dc->Rectangle(area.left(), area.top(), area.right() + 2, area.bottom() + 2);
        // The old pen and brush go back before the block ends, because the brush must not be
        // destroyed while it is selected.
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    CKDC kdc;
    const double cx = area.left() + area.width() / 2.0, cy = area.top() + area.height() / 2.0;
    // Maps the centre of the text box to the centre of the area. The y scale is negative because
    // drawing coordinates grow upwards and pixels downwards, which is also why the y offset is
    // added and the x offset subtracted.
    kdc.kInit(cx - s * (xmin + xmax) / 2.0, cy + s * (ymin + ymax) / 2.0, s, -s);
    const CRect rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    kdc.kOnViewDraw(nullptr, dc, rect, rect);
    kdc.coSetDbBase(base);
    kdc.coSetEntGrp(grp);
    kdc.kBeginDraw();
    if (dup->ckDrawAttr(&kdc, base, 2)) dup->ckDrawStr(&kdc);
    kdc.kEndDraw();
    return TRUE;
}

void CBtnDimValView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
    // The sunken well.
    painter.setPen(tvui::toQColor(GetSysColor(COLOR_WINDOWFRAME)));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(tvui::toQColor(GetSysColor(COLOR_BTNSHADOW)));
    painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    painter.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    painter.setPen(tvui::toQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    const QRect area = r.adjusted(5, 5, -5, -5);
    if (area.width() < 2 || area.height() < 2) return;
    // The text is drawn once and reused for later paints, such as focus changes, until DropCache
    // clears the picture.
    if (!m_image) {
        auto image = std::make_unique<QImage>(area.size(), QImage::Format_ARGB32_Premultiplied);
        image->fill(tvui::toQColor(CKUi::sm_rgbBkg));
        {
            CImageDC dc(image.get());
            // The result is not needed: after FALSE the picture stays plain background, is cached
            // like any other, and is not tried again until DropCache.
            DrawDimText(&dc, QRect(QPoint(0, 0), area.size()));
        }
        m_image = std::move(image);
        ++m_nDrawn;
    }
    painter.drawImage(area.topLeft(), *m_image);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(area.adjusted(-1, -1, 0, 0));
    }
}

// ---- CDlgDimValue ----

CDlgDimValue::CDlgDimValue(QWidget*) : CqnDialogAw(IDD, nullptr) {}

// The dialog owns m_pDimCopy and releases it, so whoever fills the member must not release it as
// well.
CDlgDimValue::~CDlgDimValue() {
    if (m_pDimCopy) m_pDimCopy->ckDel();
}

void CDlgDimValue::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"寸法値編集"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_edValue = dimValueEdit<CqnEditJ>(this, top, 0, 0, IDC_VALUE, u"寸法値(&F)：");
    top->addWidget(dimValueButton(this, IDC_AUTO_BUTTON, QStringLiteral(u"自動寸法値(&A)")), 1, 0);
    auto* autoText = new CqnEdit(this);
    autoText->setReadOnly(true);
    tvui::SetDlgCtrlID(autoText, IDC_AUTO_TEXT);
    top->addWidget(autoText, 1, 1);
    layout->addLayout(top);

    auto* symbols = new QGroupBox(QStringLiteral(u"記号"), this);
    auto* codes = new QGridLayout(symbols);
    const std::pair<int, const char16_t*> plain[] = {
        {IDC_R, u"Ｒ"}, {IDC_C, u"Ｃ"}, {IDC_SQUARE, u"□"}, {IDC_PAREN_OPEN, u"（"}, {IDC_PAREN_CLOSE, u"）"}};
    int i = 0;
    for (const auto& [id, caption] : plain) {
        codes->addWidget(dimValueButton(symbols, id, QString::fromUtf16(caption)), 0, i++);
    }
    _kAddLeadCodeButtons(symbols, codes, 8, true, 1);
    layout->addWidget(symbols);

    auto* reg = new QHBoxLayout;
    reg->addWidget(dimValueButton(this, IDC_REG_BUTTON, QStringLiteral(u"登録文字(&X)")));
    auto* combo = new QComboBox(this);
    tvui::SetDlgCtrlID(combo, IDC_REG_COMBO);
    reg->addWidget(combo, 1);
    layout->addLayout(reg);

    auto* middle = new QHBoxLayout;
    auto* stack = new QVBoxLayout;
    auto* stackLabel = new QLabel(QStringLiteral(u"スタック(&Q)："), this);
    m_listStack = new CTextStackListBox(this);
    tvui::SetDlgCtrlID(m_listStack, IDC_LIST_STACK);
    stackLabel->setBuddy(m_listStack);
    stack->addWidget(stackLabel);
    stack->addWidget(m_listStack);
    stack->addWidget(dimValueButton(this, IDC_STACK_CLEAR, QStringLiteral(u"ｽﾀｯｸをｸﾘｱ(&Y)")));
    middle->addLayout(stack, 1);
    auto* view = new QVBoxLayout;
    view->addWidget(new QLabel(QStringLiteral(u"プレビュー"), this));
    m_btnView = new CBtnDimValView(this);
    tvui::SetDlgCtrlID(m_btnView, IDC_PREVIEW);
    view->addWidget(m_btnView, 1);
    middle->addLayout(view, 1);
    layout->addLayout(middle);

    auto* values = new QGridLayout;
    m_edBreak = dimValueEdit<CqnEdit>(this, values, 0, 0, IDC_BREAK, u"破断寸法値(&B)：");
    m_edScale = dimValueEdit<CqnEdit>(this, values, 1, 0, IDC_SCALE, u"寸法尺度(&W)：");
    auto* asTextLabel = new QLabel(QStringLiteral(u"寸法値を文字列とする(&T)："), this);
    CqnComboBox* asText = asTextCombo(this, IDC_AS_TEXT);
    asTextLabel->setBuddy(asText);
    values->addWidget(asTextLabel, 2, 0);
    values->addWidget(asText, 2, 1);
    layout->addLayout(values);

    auto* tol = new QGroupBox(QStringLiteral(u"公差文字"), this);
    auto* tolGrid = new QGridLayout(tol);
    tolGrid->addWidget(dimValueButton(tol, IDC_TOLERANCE, QStringLiteral(u"公差文字入力(&I)")), 0, 0, 1, 2);
    m_edTol[0] = dimValueEdit<CqnEdit>(tol, tolGrid, 1, 0, IDC_TOL_NUMERAL, u"寸法数値(&C)：");
    m_edTol[1] = dimValueEdit<CqnEdit>(tol, tolGrid, 2, 0, IDC_TOL_UPPER, u"上限(&J)：");
    m_edTol[2] = dimValueEdit<CqnEdit>(tol, tolGrid, 3, 0, IDC_TOL_LOWER, u"下限(&G)：");
    // The lock state of these edits doubles as the mark of the tolerance part, so they must be
    // lockable before DoDataExchange reads or sets it.
    for (CqnEdit* e : m_edTol) e->ModifyAttr(QNEDIT_LOCKABLE, 0);
    layout->addWidget(tol);
    layout->addLayout(_kAddDlgStandardButtons(this));
}

BOOL CDlgDimValue::IsFullWidthText() const {
    return (m_pZlBase && m_pZlBase->ckGetCZlEnv()->kGetEnvAntDosCv()) ? TRUE : FALSE;
}

// Before the template is built there is no edit yet, and the stored value is given instead.
QString CDlgDimValue::CurrentValueText() const { return m_edValue ? m_edValue->text() : m_strValue; }

void CDlgDimValue::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE, m_strWork);
    DDX_Text(pDX, IDC_TOL_NUMERAL, m_dTol[0]);
    // A field in the undefined state is skipped in both directions: the member keeps its value,
    // and the control stays undefined instead of showing a number.
    if (!m_edBreak || !m_edBreak->IsUnDefState()) DDX_Text(pDX, IDC_BREAK, m_dBreak);
    DDX_Text(pDX, IDC_AUTO_TEXT, m_strAutoWork);
    DDX_CBIndex(pDX, IDC_REG_COMBO, m_nRegIndex);
    for (int k = 0; k < 3; ++k) {
        if (!m_edTol[k]) continue;
        // The marks travel as the lock state of the edits: read from it when saving, set on it
        // when loading. A change to m_bMark therefore has to be followed by UpdateData(FALSE), or
        // the next saving overwrites it.
        if (pDX->IsSaving())
            m_bMark[k] = m_edTol[k]->IsInputLocked() ? 1 : 0;
        else
            m_edTol[k]->SetInputLockState(m_bMark[k] ? TRUE : FALSE);
    }
    DDX_Text(pDX, IDC_TOL_LOWER, m_strLower);
    DDX_Text(pDX, IDC_TOL_UPPER, m_strUpper);
    if (auto* combo = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_AS_TEXT)); !combo || !combo->IsUnDefState())
        DDX_CBIndex(pDX, IDC_AS_TEXT, m_nValueAsString);
    DDX_Text(pDX, IDC_SCALE, m_strScale);
}

void CDlgDimValue::FillRegCombo(const CZlDef* def) {
    auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(IDC_REG_COMBO));
    if (!combo) return;
    combo->clear();
    if (def) {
        const ZlDefEntTxExW* texts = const_cast<CZlDef*>(def)->ckGetDefEntTxEx();
        for (const auto& slot : texts->m_szTx) {
            // A slot holds up to 65 units and need not end with a zero, so the search stops at its
            // end. Empty slots are skipped, and a combo index is therefore not a slot number.
            const QString entry = QString::fromUtf16(slot, int(std::find(slot, slot + 65, u'\0') - slot));
            if (!entry.isEmpty()) combo->addItem(entry);
        }
    }
    m_nRegIndex = combo->count() > 0 ? 0 : -1;
    combo->setCurrentIndex(m_nRegIndex);
}

// The members are filled before the base call and the edits adjusted after it, when the controls
// exist. Of the map bits, 0x40 disables a field and 0x80 stands for an undefined value.
BOOL CDlgDimValue::OnInitDialog() {
    const BYTE* map = m_pDimExMap ? m_pDimExMap->m_by : nullptr;
    m_dBreak = 0.0;
    if (map && !(map[kMapBreak] & 0x40) && m_pDimExAttr) m_dBreak = m_pDimExAttr->m_dBreakValue;
    if (m_pDimExAttr) m_strScale = muStrA2U(QByteArrayView(m_pDimExAttr->m_szScale, qsizetype(strnlen(m_pDimExAttr->m_szScale, CZlDimExAttr::kScaleTextBytes))));
    if (CZlDef* def = m_pZlBase ? m_pZlBase->thisDef() : nullptr) {
        const ZlDefCdiffW* cd = def->ckGetDefCdiff();
        for (int k = 0; k < 3; ++k) m_dTol[k] = cd->m_dVal[k];
        const auto text = [](const char16_t* s) { return QString::fromUtf16(s, int(std::find(s, s + 256, u'\0') - s)); };
        m_strUpper = text(cd->m_szTx[0]);
        m_strLower = text(cd->m_szTx[1]);
        // An empty deviation text falls back to the stored number in %g form, so the edit shows a
        // value to start from.
        if (m_strUpper.isEmpty()) m_strUpper = formatG(m_dTol[1]);
        if (m_strLower.isEmpty()) m_strLower = formatG(m_dTol[2]);
    }
    m_strAutoWork = m_strAutoValue;
    m_strWork.clear();
    CqnDialogAw::OnInitDialog();
    // The upper limit shrinks with the unit: a unit of 10 gives 1e14. A unit of zero or below is
    // treated as 1, which avoids the division by zero.
    m_edBreak->SetRange(QNEDIT_KIND_DOUBLE, 0.0, 1e15 / (m_dUnit > 0.0 ? m_dUnit : 1.0));
    for (CqnEdit* e : m_edTol) e->SetRange(QNEDIT_KIND_DOUBLE, -1e15, 1e15);
    m_edScale->SetRange(QNEDIT_KIND_DOUBLE, 0.001, 10000.0);
    m_edValue->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    if (map) {
        m_edBreak->SetUndefState((map[kMapBreak] & 0x80) ? TRUE : FALSE);
        EnableDlgItem(IDC_BREAK, !(map[kMapBreak] & 0x40));
        // For the scale and the text switch bit 0 overrides 0x80: a map byte of 0x80 shows the
        // field as undefined, 0x81 as defined.
        m_edScale->SetUndefState((map[kMapScale] & 0x81) == 0x80 ? TRUE : FALSE);
        EnableDlgItem(IDC_SCALE, !(map[kMapScale] & 0x40));
        if (auto* combo = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_AS_TEXT)))
            combo->SetUndefState((map[kMapAsText] & 0x81) == 0x80 ? TRUE : FALSE);
    }
    m_listStack->clear();
    for (const QString& entry : theStackTxt()) m_listStack->addItem(entry);
    m_listStack->setCurrentRow(-1);
    m_listStack->clearSelection();
    if (!m_strValue.isEmpty()) m_edValue->SetWindowText(m_strValue);
    m_edValue->SetUndefState((m_nValueFlags & 0x80) ? TRUE : FALSE);
    FillRegCombo(m_pZlBase ? m_pZlBase->thisDef() : nullptr);
    EnableDlgItem(IDC_TOLERANCE, m_bMark[0] || m_bMark[1] || m_bMark[2]);
    // Remembers the tolerance values as opened; OnStyleReset returns to them after a style has
    // been loaded.
    std::copy(m_dTol, m_dTol + 3, m_dTolOrg);
    m_strUpperOrg = m_strUpper;
    m_strLowerOrg = m_strLower;
    EnableDlgItem(IDC_AS_TEXT, m_bEnableValueAsString);
    m_btnView->DropCache();
    return TRUE;
}

void CDlgDimValue::InsertMidString(const QString& text) { insertIntoEdit(m_edValue, text); }

// Saving first brings the changed mark into m_bMark. The deviation just marked is then normalised,
// and loading writes it back to its edit. The compose button is usable while at least one part is
// marked.
void CDlgDimValue::OnToleranceMark(UINT id) {
    UpdateData(TRUE);
    EnableDlgItem(IDC_TOLERANCE, m_bMark[0] || m_bMark[1] || m_bMark[2]);
    if (id == IDC_TOL_UPPER && m_bMark[1]) m_strUpper = _kNormalizeDeviationText(m_strUpper);
    if (id == IDC_TOL_LOWER && m_bMark[2]) m_strLower = _kNormalizeDeviationText(m_strLower);
    UpdateData(FALSE);
}

void CDlgDimValue::OnInsertTolerance() {
    if (!UpdateData(TRUE)) return;
    if (!m_bMark[0] && !m_bMark[1] && !m_bMark[2]) return;
    DimTolerance t;
    t.numeral = m_dTol[0];
    t.upper = m_strUpper;
    t.lower = m_strLower;
    t.markNumeral = m_bMark[0];
    t.markUpper = m_bMark[1];
    t.markLower = m_bMark[2];
    const bool full = IsFullWidthText();
    const QString part = _kComposeDimTolerance(t, full);
    if (part.isEmpty()) return;
    // The tolerance goes to the end of the value and not to the caret. In a full-width drawing the
    // whole text is converted, including what was typed before.
    QString text = m_edValue->text() + part;
    if (full) text = toFullWidth(text);
    m_edValue->SetWindowText(text);
    m_edValue->SetModify(TRUE);
    m_edValue->setFocus(Qt::OtherFocusReason);
    m_edValue->ClearSelect();
}

BOOL CDlgDimValue::OnKillfocusValue() {
    if (!m_edValue) return FALSE;
    QString text = m_edValue->text();
    return cutEditText(m_edValue, text);
}

void CDlgDimValue::OnDblclkListStack() {
    QListWidgetItem* item = m_listStack ? m_listStack->currentItem() : nullptr;
    const QString entry = item ? item->text() : QString();
    if (entry.isEmpty()) return;
    // A double click replaces the whole value, unlike the symbol and registered text buttons,
    // which insert at the caret.
    m_edValue->SetWindowText(entry);
    m_edValue->SetModify(TRUE);
    m_edValue->setFocus(Qt::OtherFocusReason);
}

void CDlgDimValue::OnStackClr() {
    if (_ZilMessageBox(2166, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        muClearStackTxt();
        m_listStack->clear();
    }
    m_edValue->setFocus(Qt::OtherFocusReason);
}

void CDlgDimValue::OnRegTextButton() {
    auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(IDC_REG_COMBO));
    const int index = combo ? combo->currentIndex() : -1;
    const QString entry = index >= 0 ? combo->itemText(index) : QString();
    if (entry.isEmpty()) {
        m_edValue->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Goes in at the caret like a symbol; with nothing chosen the handler has already returned
    // after giving the focus back.
    InsertMidString(entry);
}

// Loads registered texts and tolerance values from a style into this dialog only. The data goes
// into a temporary definition, so the drawing's own is not changed, and a negative result from
// ReadData leaves all fields as they are.
void CDlgDimValue::OnStyleLoad() {
    UpdateData(TRUE);
    if (!m_pZlBase) return;
    auto def = std::make_unique<CZlDef>();
    CqnInitValue init(m_pZlBase, this);
    if (init.ReadData(6, def.get(), 0) < 0) return;
    FillRegCombo(def.get());
    const ZlDefCdiffW* cd = def->ckGetDefCdiff();
    for (int k = 0; k < 3; ++k) m_dTol[k] = cd->m_dVal[k];
    m_strUpper = QString::fromUtf16(cd->m_szTx[0], int(std::find(cd->m_szTx[0], cd->m_szTx[0] + 256, u'\0') - cd->m_szTx[0]));
    m_strLower = QString::fromUtf16(cd->m_szTx[1], int(std::find(cd->m_szTx[1], cd->m_szTx[1] + 256, u'\0') - cd->m_szTx[1]));
    // UpdateData(FALSE) writes m_strWork into the value edit, so the text now in the edit is
    // copied there first and typing is not lost.
    m_strWork = m_edValue->text();
    UpdateData(FALSE);
}

void CDlgDimValue::OnStyleReset() {
    UpdateData(TRUE);
    FillRegCombo(m_pZlBase ? m_pZlBase->thisDef() : nullptr);
    std::copy(m_dTolOrg, m_dTolOrg + 3, m_dTol);
    m_strUpper = m_strUpperOrg;
    m_strLower = m_strLowerOrg;
    m_strWork = m_edValue->text();
    UpdateData(FALSE);
}

void CDlgDimValue::DoEditEntkey(UINT id) {
    UpdateData(TRUE);
    int k = -1;
    if (id == IDC_TOL_NUMERAL) k = 0;
    if (id == IDC_TOL_UPPER) k = 1;
    if (id == IDC_TOL_LOWER) k = 2;
    if (k >= 0) {
        m_bMark[k] = 1;
        // The mark has to reach the edit's lock state before OnToleranceMark runs, since its first
        // step reads the marks back from there.
        UpdateData(FALSE);
        m_edTol[k]->SetModify(FALSE);
        OnToleranceMark(id);
    }
    tvui::SendMessage(this, WM_NEXTDLGCTL, 0, 0);
}

void CDlgDimValue::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && m_bStyleMenu) {
        const UINT id = trackStyleMenu(this, e->globalPosition().toPoint());
        if (id == 25001) OnStyleLoad();
        if (id == 25002) OnStyleReset();
        // The right click ends here even if no entry was chosen, so the base class does not see
        // it.
        return;
    }
    CqnDialogAw::mouseReleaseEvent(e);
}

// The checks come first and each may keep the dialog open: an edit in error, a text that was cut,
// a failed data exchange. Results are written only after all three have passed, so a refused OK
// leaves the caller's data unchanged.
void CDlgDimValue::OnOK() {
    if (CqnEdit::QNEDIT_ERRNO && isAncestorOf(CqnEdit::QNEDIT_ERRNO)) return;
    if (OnKillfocusValue()) return;
    if (!UpdateData(TRUE)) return;
    // The text is taken from the edit again; it may still change below when the automatic value is
    // regenerated, and goes to m_strValue only then.
    QString text = m_edValue->text();
    if (!m_nValueAsString && m_pDimCopy && m_pDimExAttr) {
        m_pDimCopy->ckSetDimBreak(m_pDimExAttr->m_dBreakValue, 1);
        const int before = m_nValueAsString;
        adjustAutoValue(m_pDimCopy, m_pZlBase, text, 0, 2, &m_nValueAsString);
        if (before != m_nValueAsString) SetDlgComboboxCurSel(IDC_AS_TEXT, m_nValueAsString);
    }
    m_strValue = text;
    BYTE* map = m_pDimExMap ? m_pDimExMap->m_by : nullptr;
    const bool breakDefined = !m_edBreak->IsUnDefState();
    if (breakDefined && m_pDimExAttr) m_pDimExAttr->m_dBreakValue = m_dBreak;
    // Bit 0 tells the caller that the field holds a defined value. It is cleared for an undefined
    // field, whose old value stays in the attributes.
    if (map) map[kMapBreak] = breakDefined ? BYTE(map[kMapBreak] | 1) : BYTE(map[kMapBreak] & ~1);
    m_nValueFlags = m_edValue->IsUnDefState() ? (m_nValueFlags & ~1) : (m_nValueFlags | 1);
    const bool scaleDefined = !m_edScale->IsUnDefState();
    if (scaleDefined && m_pDimExAttr) {
        _kPutDimScaleText(m_strScale, m_pDimExAttr->m_szScale);
    }
    if (map) {
        map[kMapScale] = scaleDefined ? BYTE(map[kMapScale] | 1) : BYTE(map[kMapScale] & ~1);
        auto* combo = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_AS_TEXT));
        const bool asTextDefined = !combo || !combo->IsUnDefState();
        map[kMapAsText] = asTextDefined ? BYTE(map[kMapAsText] | 1) : BYTE(map[kMapAsText] & ~1);
    }
    EndDialog(IDOK);
    // An empty value is not put on the text stack.
    if (!m_strValue.isEmpty()) muStackTxt(m_strValue, 1);
}

LRESULT CDlgDimValue::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_EDIT_SETORGV) {
        if (int(wParam) == int(IDC_SCALE) && m_edScale) {
            // The stored scale text is put back when the edit asks for its original value. The
            // lockout holds back notifications while the text changes; 1 reports the message as
            // handled, and 0 answers for other controls.
            const CKNotifyLockout lock(this);
            m_edScale->SetWindowText(m_strScale);
            return 1;
        }
        return 0;
    }
    return CqnDialogAw::WindowProc(message, wParam, lParam);
}

BOOL CDlgDimValue::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        // Control code buttons are looked up by id before the switch, so a new code in that table
        // needs no case here.
        if (const LeadCodeButton* b = _kFindLeadCodeButton(id)) {
            InsertMidString(QString(QChar(b->code)));
            return TRUE;
        }
        const bool full = IsFullWidthText();
        switch (id) {
        case IDC_R: InsertMidString(full ? QStringLiteral(u"Ｒ") : QStringLiteral("R")); return TRUE;
        case IDC_C: InsertMidString(full ? QStringLiteral(u"Ｃ") : QStringLiteral("C")); return TRUE;
        case IDC_PAREN_OPEN: InsertMidString(full ? QStringLiteral(u"（") : QStringLiteral("(")); return TRUE;
        case IDC_PAREN_CLOSE: InsertMidString(full ? QStringLiteral(u"）") : QStringLiteral(")")); return TRUE;
        case IDC_SQUARE: InsertMidString(QStringLiteral(u"□")); return TRUE;
        case IDC_AUTO_BUTTON: InsertMidString(QString(QChar(kAutoValueCode))); return TRUE;
        case IDC_TOLERANCE: OnInsertTolerance(); return TRUE;
        case IDC_REG_BUTTON: OnRegTextButton(); return TRUE;
        case IDC_STACK_CLEAR: OnStackClr(); return TRUE;
        case IDC_PREVIEW:
            // The fields are saved before the cached picture is dropped, so the next paint works
            // with the values just entered.
            UpdateData(TRUE);
            m_btnView->DropCache();
            m_edValue->setFocus(Qt::OtherFocusReason);
            return TRUE;
        // A click notification from one of these edits means that its mark may have changed, not
        // that a button was pressed.
        case IDC_TOL_NUMERAL:
        case IDC_TOL_UPPER:
        case IDC_TOL_LOWER: OnToleranceMark(id); return TRUE;
        default: break;
        }
    }
    if (!cmdUI) {
        if (id == IDC_LIST_STACK && code == int(LBN_DBLCLK)) {
            OnDblclkListStack();
            return TRUE;
        }
        if (id == IDC_VALUE && code == int(EN_KILLFOCUS)) {
            OnKillfocusValue();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}

// ---- CDlgDimzValue ----

CDlgDimzValue::CDlgDimzValue(QWidget*) : CqnDialogAw(IDD, nullptr) {}

CDlgDimzValue::~CDlgDimzValue() {
    if (m_pDimCopy) m_pDimCopy->ckDel();
}

void CDlgDimzValue::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"座標値編集"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* asTextLabel = new QLabel(QStringLiteral(u"寸法値を文字列とする(&T)："), this);
    CqnComboBox* asText = asTextCombo(this, IDC_AS_TEXT);
    asTextLabel->setBuddy(asText);
    top->addWidget(asTextLabel);
    top->addWidget(asText);
    layout->addLayout(top);
    auto* values = new QGroupBox(QStringLiteral(u"寸法値"), this);
    auto* grid = new QGridLayout(values);
    m_edX = dimValueEdit<CqnEditJ>(values, grid, 0, 0, IDC_VALUE_X, u"X値(&X)：");
    grid->addWidget(dimValueButton(values, IDC_AUTO_X, QStringLiteral(u"自動X寸法値(&A)")), 1, 0);
    auto* autoX = new CqnEdit(values);
    autoX->setReadOnly(true);
    tvui::SetDlgCtrlID(autoX, IDC_AUTO_TEXT_X);
    grid->addWidget(autoX, 1, 1);
    m_edY = dimValueEdit<CqnEditJ>(values, grid, 2, 0, IDC_VALUE_Y, u"Ｙ値(&Y)：");
    grid->addWidget(dimValueButton(values, IDC_AUTO_Y, QStringLiteral(u"自動Y寸法値(&B)")), 3, 0);
    auto* autoY = new CqnEdit(values);
    autoY->setReadOnly(true);
    tvui::SetDlgCtrlID(autoY, IDC_AUTO_TEXT_Y);
    grid->addWidget(autoY, 3, 1);
    layout->addWidget(values);
    auto* symbols = new QGroupBox(QStringLiteral(u"記号"), this);
    auto* codes = new QGridLayout(symbols);
    const std::pair<int, const char16_t*> buttons[] = {
        {IDC_X, u"X"},           {IDC_Y, u"Y"},         {IDC_COMMA, u"，"},    {IDC_EQUAL, u"＝"},
        {26931, u"（"},          {26932, u"）"},        {26914, u"上線(&P)"}, {26916, u"下線(&O)"},
        {26937, u"正確(&V)"},    {26918, u"末端(&E)"},  {26919, u"改行(&R)"}};
    int i = 0;
    for (const auto& [id, caption] : buttons) {
        QPushButton* b = dimValueButton(symbols, id, QString::fromUtf16(caption));
        // This button is created but hidden. The counter is not advanced for it, so it leaves no
        // gap in the grid, where six buttons go in each row: number 7 lands in row 1, column 1.
        if (id == 26919) {
            b->hide();
            continue;
        }
        codes->addWidget(b, i / 6, i % 6);
        ++i;
    }
    layout->addWidget(symbols);
    layout->addLayout(_kAddDlgStandardButtons(this));
}

BOOL CDlgDimzValue::IsFullWidthText() const {
    return (m_pZlBase && m_pZlBase->ckGetCZlEnv()->kGetEnvAntDosCv()) ? TRUE : FALSE;
}

void CDlgDimzValue::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    if (auto* combo = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_AS_TEXT)); !combo || !combo->IsUnDefState())
        DDX_CBIndex(pDX, IDC_AS_TEXT, m_nValueAsString);
    DDX_Text(pDX, IDC_VALUE_X, m_strWorkX);
    DDX_Text(pDX, IDC_VALUE_Y, m_strWorkY);
    DDX_Text(pDX, IDC_AUTO_TEXT_X, m_strAutoValueX);
    DDX_Text(pDX, IDC_AUTO_TEXT_Y, m_strAutoValueY);
}

BOOL CDlgDimzValue::OnInitDialog() {
    // The work strings are set before the base call, so the edits start with the stored values
    // while m_strValueX and m_strValueY stay unchanged until OK.
    m_strWorkX = m_strValueX;
    m_strWorkY = m_strValueY;
    CqnDialogAw::OnInitDialog();
    m_edX->SetUndefState((m_byFlagsX & 0x80) ? TRUE : FALSE);
    m_edY->SetUndefState((m_byFlagsY & 0x80) ? TRUE : FALSE);
    m_edX->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    m_edY->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1);
    const BYTE* map = m_pDimExMap ? m_pDimExMap->m_by : nullptr;
    if (auto* combo = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_AS_TEXT)); combo && map)
        combo->SetUndefState((map[kMapAsText] & 0x81) == 0x80 ? TRUE : FALSE);
    EnableDlgItem(IDC_AS_TEXT, m_bEnableValueAsString);
    return TRUE;
}

// m_nInsertY chooses the target: 1 for the Y edit, any other value for the X edit.
void CDlgDimzValue::InsertMidString(const QString& text) { insertIntoEdit(m_nInsertY == 1 ? m_edY : m_edX, text); }

// value receives the text of the edit, already shortened if it was too long. TRUE means that it
// was cut.
BOOL CDlgDimzValue::OnKillfocusValue(CqnEditJ* edit, QString& value) {
    value = edit->text();
    return cutEditText(edit, value);
}

void CDlgDimzValue::OnOK() {
    if (CqnEdit::QNEDIT_ERRNO && isAncestorOf(CqnEdit::QNEDIT_ERRNO)) return;
    // If the X text is cut, the Y text is not looked at until the next OK, so one message appears
    // at a time.
    if (OnKillfocusValue(m_edX, m_strWorkX) || OnKillfocusValue(m_edY, m_strWorkY)) return;
    if (!UpdateData(TRUE)) return;
    const int before = m_nValueAsString;
    QString x = m_edX->text();
    // Selector 0 stands for the X value and 1 for Y. If the X text is not automatic, this turns
    // the shared switch on, and the call for Y then returns at once and leaves its text as typed.
    adjustAutoValue(m_pDimCopy, m_pZlBase, x, 0, 1, &m_nValueAsString);
    m_strValueX = x;
    m_byFlagsX = m_edX->IsUnDefState() ? BYTE(m_byFlagsX & ~1) : BYTE(m_byFlagsX | 1);
    QString y = m_edY->text();
    adjustAutoValue(m_pDimCopy, m_pZlBase, y, 1, 1, &m_nValueAsString);
    m_strValueY = y;
    m_byFlagsY = m_edY->IsUnDefState() ? BYTE(m_byFlagsY & ~1) : BYTE(m_byFlagsY | 1);
    // Either text may have turned the switch on, so the combo is updated once after both.
    if (before != m_nValueAsString) SetDlgComboboxCurSel(IDC_AS_TEXT, m_nValueAsString);
    if (BYTE* map = m_pDimExMap ? m_pDimExMap->m_by : nullptr) {
        auto* combo = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_AS_TEXT));
        const bool defined = !combo || !combo->IsUnDefState();
        map[kMapAsText] = defined ? BYTE(map[kMapAsText] | 1) : BYTE(map[kMapAsText] & ~1);
    }
    EndDialog(IDOK);
}

BOOL CDlgDimzValue::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        const bool full = IsFullWidthText();
        const auto pick = [full](const char16_t* wide, const char* narrow) {
            return full ? QString::fromUtf16(wide) : QString::fromLatin1(narrow);
        };
        switch (id) {
        case IDC_AUTO_X:
            // The automatic value buttons name their edit themselves, whichever had the focus
            // last. The choice stays, so symbols inserted next go to the same edit.
            m_nInsertY = 0;
            InsertMidString(QString(QChar(kAutoValueCode)));
            return TRUE;
        case IDC_AUTO_Y:
            m_nInsertY = 1;
            InsertMidString(QString(QChar(kAutoValueCode)));
            return TRUE;
        case IDC_X: InsertMidString(pick(u"Ｘ", "X")); return TRUE;
        case IDC_Y: InsertMidString(pick(u"Ｙ", "Y")); return TRUE;
        case IDC_COMMA: InsertMidString(pick(u"，", ",")); return TRUE;
        case IDC_EQUAL: InsertMidString(pick(u"＝", "=")); return TRUE;
        case 26931: InsertMidString(pick(u"（", "(")); return TRUE;
        case 26932: InsertMidString(pick(u"）", ")")); return TRUE;
        case 26914:
        case 26916:
        case 26937:
        case 26918:
        case 26919:
            if (const LeadCodeButton* b = _kFindLeadCodeButton(id)) InsertMidString(QString(QChar(b->code)));
            return TRUE;
        default: break;
        }
    }
    if (!cmdUI && (id == IDC_VALUE_X || id == IDC_VALUE_Y)) {
        CqnEditJ* edit = id == IDC_VALUE_X ? m_edX : m_edY;
        if (code == int(EN_SETFOCUS)) {
            // Clicking a symbol button can take the focus from the edit, so the last one focused
            // is remembered for InsertMidString.
            m_nInsertY = id == IDC_VALUE_Y ? 1 : 0;
            return FALSE;
        }
        if (code == int(EN_KILLFOCUS)) {
            OnKillfocusValue(edit, id == IDC_VALUE_X ? m_strWorkX : m_strWorkY);
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}
