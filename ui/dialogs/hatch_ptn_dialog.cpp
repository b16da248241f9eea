/*
 * Lets the user choose a fill pattern and set its parameters, either as the process-wide default
 * or for one selection that the caller hands in. Opening the dialog fills a table of slot values
 * per pattern, with angles turned into degrees. A change of pattern stores the visible edits under
 * the old pattern before it loads those of the new one, so values typed for several patterns
 * survive until OK. In modify mode the selection's own pattern uses m_dEntValue and the flags
 * instead of the table. The process-wide records are written in OnOK alone, so cancelling leaves
 * them as they were.
 */
#include "ui/dialogs/hatch_ptn_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/fill.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/sys_color.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHatchRadToDeg = 57.29577951308232;
constexpr double kHatchDegToRad = 0.017453292519943295;

// A range end as a person writes it: plain decimals from 0.000001 below 1e9, else a short
// exponent ("1e+15").
QString rangeEndText(double v) {
    const double a = std::fabs(v);
    // Six decimals cannot show anything below 1e-6, hence the lower bound. Of the slot ranges,
    // 0.000001 and 180 take this branch, while 1e15 falls through to the exponent form.
    if (a == 0.0 || (a >= 1e-6 && a < 1e9)) {
        // The 'f' format with six decimals writes a point, so the loop below stops there and
        // cannot eat the zeros of 180: "180.000000" becomes "180." and then "180".
        QString t = QString::number(v, 'f', 6);
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
        return t;
    }
    QString t = QString::number(v, 'g', 9);
    // The 'g' format writes at least two exponent digits, so 1e9 comes out as "1e+09" and is
    // shortened to "1e+9"; "1e+15" has no leading zero and stays.
    t.replace(QStringLiteral("e+0"), QStringLiteral("e+"));
    t.replace(QStringLiteral("e-0"), QStringLiteral("e-"));
    return t;
}

// The out-of-range message of a parameter: its name (the label without its mnemonic and colon)
// and its range.
std::u16string rangeMessage(const HatchParamSlot& slot) {
    QString name = QString::fromUtf16(slot.label);
    // Cutting "角度(&A)：" at "(&" takes the colon along with the mnemonic; the removal below matters
    // for a label that has no mnemonic.
    if (const qsizetype at = name.indexOf(QStringLiteral("(&")); at >= 0) name.truncate(at);
    name.remove(u'：');
    const QString text = name + QStringLiteral("の入力範囲は ") + rangeEndText(slot.min) + QStringLiteral(" から ") +
                         rangeEndText(slot.max) + QStringLiteral(" まで。");
    return text.toStdU16String();
}

// The position in this table is the slot number used by the type lists below, by the columns of
// m_pValues and by m_nSlot, so reordering it changes the meaning of all three. Angle limits are in
// degrees, although the pattern records hold radians.
const HatchParamSlot kHatchSlots[10] = {
    {u"角度(&A)：", -180.0, 180.0, HatchParamSlot::kAngle},
    {u"間隔(&D)：", 0.000001, 1e15, HatchParamSlot::kLength},
    {u"角度２(&B)：", -180.0, 180.0, HatchParamSlot::kAngle},
    {u"間隔２(&E)：", 0.000001, 1e15, HatchParamSlot::kLength},
    {u"隙間(&C)：", 0.000001, 1e15, HatchParamSlot::kLength},
    {u"間隔増加率(&R)：", 1.0, 1e15, HatchParamSlot::kNumber},
    {u"ブロック高さ(&K)：", 0.000001, 1e15, HatchParamSlot::kLength},
    {u"ブロック幅(&W)：", 0.000001, 1e15, HatchParamSlot::kLength},
    {u"水平隙間(&I)：", 0.000001, 1e15, HatchParamSlot::kLength},
    {u"垂直隙間(&J)：", 0.000001, 1e15, HatchParamSlot::kLength},
};

// These lists name the slots that follow slot 0, in the order of the values in the type's record.
// InitData and SaveData pair the two by position: with slot 0 in front, the three values of type
// 10 go to slots 0, 1 and 5.
constexpr int kHatchSlotsPitch[] = {1};
constexpr int kHatchSlotsCross[] = {1, 2, 3};
constexpr int kHatchSlotsGap[] = {1, 4};
constexpr int kHatchSlotsRate[] = {1, 5};
constexpr int kHatchSlotsBrick[] = {6, 7, 8, 9};

// Scroll codes of a vertical scroll bar.
enum : UINT { kSbLineUp = 0, kSbLineDown = 1, kSbPageUp = 2, kSbPageDown = 3, kSbThumbPosition = 4, kSbTop = 6,
              kSbBottom = 7 };

// The same number of decimals must serve loading and saving, because SaveData recognises an
// untouched angle by comparing both sides rounded this way.
int hatchAngleDecimals() { return std::min(CKUi::sm_nDecA, 9); }

// The process-wide record of an editable pattern type, in edit order (cross: angle, pitch,
// angle 2, pitch 2); empty for types without one.
std::vector<double*> hatchEditableRecord(int type) {
    // The result points into static records, so a write through it changes the process-wide
    // defaults at once. The order has to match slotsOf, which is why the cross type lists its
    // members as angle and pitch pairs.
    switch (type) {
    case 1: {
        ZlDefFillSgl& s = CZlDef::sm_zlFillSgl.m_set[0];
        return {&s.m_dAngle, &s.m_dPitch};
    }
    case 2: {
        ZlDefFillCrs& c = CZlDef::sm_zlFillCrs.m_set[0];
        return {&c.m_dAngle1, &c.m_dPitch1, &c.m_dAngle2, &c.m_dPitch2};
    }
    case 3: return {CZlDef::sm_zlFilldbl.m_dVal, CZlDef::sm_zlFilldbl.m_dVal + 1, CZlDef::sm_zlFilldbl.m_dVal + 2};
    case 8: return {CZlDef::sm_zlFillerh.m_dVal, CZlDef::sm_zlFillerh.m_dVal + 1};
    case 10: return {CZlDef::sm_zlFillcldr.m_dVal, CZlDef::sm_zlFillcldr.m_dVal + 1, CZlDef::sm_zlFillcldr.m_dVal + 2};
    case 12: {
        double* v = CZlDef::sm_zlFillsBrk.m_dVal;
        return {v, v + 1, v + 2, v + 3, v + 4};
    }
    case 13: {
        double* v = CZlDef::sm_zlFillrBrk.m_dVal;
        return {v, v + 1, v + 2, v + 3, v + 4};
    }
    case 14: return {CZlDef::sm_zlFillTrpl.m_dVal, CZlDef::sm_zlFillTrpl.m_dVal + 1, CZlDef::sm_zlFillTrpl.m_dVal + 2};
    default: return {};
    }
}

// The test for a negative slot is needed because _kHatchParamSlot answers slot 0, an angle, for
// numbers out of range; an edit without a slot (-1) would otherwise count as an angle.
bool isAngleSlot(int slot) { return slot >= 0 && _kHatchParamSlot(slot).kind == HatchParamSlot::kAngle; }

} // namespace

const HatchParamSlot& _kHatchParamSlot(int slot) { return kHatchSlots[(slot >= 0 && slot < 10) ? slot : 0]; }

// The spans view constant arrays, so callers may keep them. Slot 0 is not included: slotsOf adds
// it by the pattern's item count.
std::span<const int> _kHatchTypeSlots(int type) {
    switch (type) {
    case 1:
    case 8: return kHatchSlotsPitch;
    case 2: return kHatchSlotsCross;
    case 3:
    case 14: return kHatchSlotsGap;
    case 10: return kHatchSlotsRate;
    case 12:
    case 13: return kHatchSlotsBrick;
    default: return {};
    }
}

// ---- CBtnHatchView

CZlBase* CBtnHatchView::sm_pcBase = nullptr;

// Qt makes push buttons in a dialog auto-default; without this a focused preview would take over
// as the button that Enter presses.
CBtnHatchView::CBtnHatchView(QWidget* parent) : QPushButton(parent), CKWnd(this) { setAutoDefault(false); }

void CBtnHatchView::SetIndex(int index) {
    if (index == m_nIndex) return;
    m_nIndex = index;
    update();
}

void CBtnHatchView::SetCheck(int check) {
    m_nCheck = check;
    update();
}

void CBtnHatchView::paintEvent(QPaintEvent*) {
    // Everything is drawn into an image first and copied to the widget in one step at the end.
    // That gives _kDrawRectFillPattern an image to draw on through CImageDC.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
    QRect r(QPoint(0, 0), size());
    if (m_bDrawFrame) {
        // The painter ends with this block, before CImageDC opens on the same image; a QImage
        // accepts one active painter at a time.
        QPainter p(&image);
        const QColor hilite = tvui::toQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        const QColor shadow = tvui::toQColor(GetSysColor(COLOR_BTNSHADOW));
        const QColor frame = tvui::toQColor(GetSysColor(COLOR_WINDOWFRAME));
        const int w = width(), h = height();
        auto topLeft = [&](int inset, const QColor& c) {
            p.setPen(c);
            p.drawLine(inset, inset, w - 1 - inset, inset);
            p.drawLine(inset, inset, inset, h - 1 - inset);
        };
        // Called after topLeft, so its lines win at the two corners that both edges share.
        auto bottomRight = [&](int inset, const QColor& c) {
            p.setPen(c);
            p.drawLine(inset, h - 1 - inset, w - 1 - inset, h - 1 - inset);
            p.drawLine(w - 1 - inset, inset, w - 1 - inset, h - 1 - inset);
        };
        if (m_nCheck) {
            topLeft(0, frame);
            topLeft(1, shadow);
            bottomRight(0, hilite);
            bottomRight(1, hilite);
        } else {
            topLeft(0, hilite);
            topLeft(1, hilite);
            bottomRight(0, frame);
            bottomRight(1, shadow);
        }
        // Keeps the pattern clear of the two-pixel edge on each side, with a gap of three pixels.
        r.adjust(5, 5, -5, -5);
    }
    if (m_nIndex >= 0 && sm_pcBase && r.width() > 0 && r.height() > 0) {
        CImageDC dc(&image);
        // QRect::right() is the last pixel inside, while CRect ends one past it, hence the + 1. A
        // framed 72 x 72 preview leaves pixels 5 to 66, passed as 5 to 67, which is 62 pixels
        // wide.
        _kDrawRectFillPattern(&dc, sm_pcBase, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), m_nIndex, 1);
    }
    QPainter(this).drawImage(0, 0, image);
}

// ---- CPdlgHatchPtn

CPdlgHatchPtn::CPdlgHatchPtn(QWidget* parent) : CqnDialogAw(IDD, parent) {
    m_nPtnCount = CZlDef::s_ckGetFillPatMaxNum();
    m_pValues.assign(std::size_t(m_nPtnCount), {});
    // The last scroll position is the start of the last page. With 24 patterns and a page of 8 it
    // is 24 - 8 = 16; with 20 it would be 20 / 8 * 8 = 16, leaving four cells empty.
    m_nMaxTop = (m_nPtnCount % m_nPage == 0) ? std::max(0, m_nPtnCount - m_nPage) : m_nPtnCount / m_nPage * m_nPage;
    setWindowTitle(QStringLiteral(u"ハッチング種類"));
}

CPdlgHatchPtn::~CPdlgHatchPtn() = default;

void CPdlgHatchPtn::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;
    // The frame is a sibling drawn behind the previews and their names, as in the template:
    // both fill one plain holder, the previews on top.
    auto* holder = new QWidget(this);
    auto* stack = new QStackedLayout(holder);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* frame = new QFrame(holder);
    frame->setFrameShape(QFrame::Box);
    tvui::SetDlgCtrlID(frame, IDC_FRAME);
    stack->addWidget(frame);
    auto* cells = new QWidget(holder);
    auto* grid = new QGridLayout(cells);
    grid->setContentsMargins(8, 8, 8, 8);
    for (int i = 0; i < 8; ++i) {
        m_pView[i] = new CBtnHatchView(cells);
        m_pView[i]->setFixedSize(72, 72);
        tvui::SetDlgCtrlID(m_pView[i], kViewIds[i]);
        auto* name = new QLabel(cells);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setMinimumWidth(96);
        tvui::SetDlgCtrlID(name, IDC_NAME0 + i);
        // Pictures take the even grid rows and their names the odd rows below. Cell 5 puts its
        // picture in row 2, column 1 and its name in row 3, column 1.
        grid->addWidget(m_pView[i], (i / 4) * 2, i % 4, Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(name, (i / 4) * 2 + 1, i % 4);
    }
    stack->addWidget(cells);
    cells->raise();
    pictures->addWidget(holder, 1);
    m_pBar = new QScrollBar(Qt::Vertical, this);
    tvui::SetDlgCtrlID(m_pBar, IDC_SCROLL);
    pictures->addWidget(m_pBar);
    top->addLayout(pictures);

    auto* kind = new QHBoxLayout;
    auto* kindLabel = new QLabel(QStringLiteral(u"種類："), this);
    kind->addWidget(kindLabel);
    m_pCombo = new CqnComboBox(this);
    // Sorting has to be off: the position in the list is used directly as the pattern index, both
    // when selecting and when reading the choice back.
    m_pCombo->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(m_pCombo, IDC_COMBO);
    kindLabel->setBuddy(m_pCombo);
    kind->addWidget(m_pCombo, 1);
    top->addLayout(kind);

    auto* group = new QGroupBox(QStringLiteral(u"ﾊﾟﾗﾒｰﾀ"), this);
    auto* params = new QGridLayout(group);
    // The labels set here are placeholders, since UpdateParams gives each used edit the label and
    // range of its slot. A pattern uses at most five edits, slot 0 and the four brick slots, so
    // the sixth stays hidden once a pattern is loaded.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf16(kHatchSlots[i].label), group);
        tvui::SetDlgCtrlID(label, IDC_LABEL0 + i);
        m_pEdit[i] = new CqnEdit(group);
        tvui::SetDlgCtrlID(m_pEdit[i], IDC_EDIT0 + i);
        label->setBuddy(m_pEdit[i]);
        // Columns of two rows: 7211 and 7212 first, then 7213 and 7214, then 7215 and 7216.
        params->addWidget(label, i % 2, (i / 2) * 2);
        params->addWidget(m_pEdit[i], i % 2, (i / 2) * 2 + 1);
    }
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const std::pair<int, const char16_t*> standard[] = {{IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : standard) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    // Qt emits this signal after moving the slider position but before taking it over as the
    // value, so setting the position at the end overrides the bar's own step with the clamped one
    // of DoScroll.
    connect(m_pBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(kSbLineDown, 0); break;
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(kSbLineUp, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(kSbPageDown, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(kSbPageUp, 0); break;
        case QAbstractSlider::SliderToMinimum: OnVScroll(kSbTop, 0); break;
        case QAbstractSlider::SliderToMaximum: OnVScroll(kSbBottom, 0); break;
        // Dragging arrives here as a slider move and is ignored, so the pictures do not follow the
        // thumb until it is released.
        default: return;
        }
        // The bar shows the dialog's position, not its own step.
        m_pBar->setSliderPosition(m_nTopPtn);
    });
    // OnVScroll rounds the released position down to a whole row, so the thumb is put back to
    // where the pictures really start: a release at 7 shows pattern 4 first and moves the thumb to
    // 4.
    connect(m_pBar, &QAbstractSlider::sliderReleased, this, [this] {
        OnVScroll(kSbThumbPosition, m_pBar->sliderPosition());
        m_pBar->setSliderPosition(m_nTopPtn);
    });
}

std::vector<int> CPdlgHatchPtn::slotsOf(int pattern) const {
    std::vector<int> slotList;
    if (pattern < 0 || pattern >= m_nPtnCount) return slotList;
    // A pattern whose item count is zero gets no slot 0, which also shifts the pairing with its
    // record by one.
    if (CZlDef::s_ckGetFillPatItemCn(pattern) >= 1) slotList.push_back(0);
    for (int s : _kHatchTypeSlots(CZlDef::s_ckGetFillPatType(pattern))) slotList.push_back(s);
    return slotList;
}

int CPdlgHatchPtn::SlotOfEdit(int i) const { return (i >= 0 && i < 6) ? m_nSlot[i] : -1; }

bool CPdlgHatchPtn::comboUndefined() const { return m_pCombo && m_pCombo->IsUnDefState(); }

void CPdlgHatchPtn::InitData() {
    CZlDef* def = m_pZlBase ? m_pZlBase->thisDef() : nullptr;
    m_pCombo->ResetContent();
    for (int p = 0; p < m_nPtnCount; ++p) {
        const int type = CZlDef::s_ckGetFillPatType(p), sub = CZlDef::s_ckGetFillPatSubType(p);
        std::vector<double> record;
        // Editable patterns start from the process-wide records, the others from the drawing's
        // definition. Without a database a pattern that is not editable has an empty record, and
        // its slots stay 0.
        if (CZlDef::s_ckIsEditableFillPatSub(p)) {
            for (double* v : hatchEditableRecord(type)) record.push_back(*v);
        } else if (def) {
            double buf[5] = {};
            const int n = def->ckGetFillPatData_ByPatType(type, 0, sub, buf);
            // For type 2 the definition delivers both angles and then both pitches, while the
            // edits want pairs. The index runs 0, 2, 1, 3 for j from 0 to 3, giving angle, pitch,
            // angle 2, pitch 2.
            for (int j = 0; j < n; ++j) record.push_back(buf[type == 2 ? j / 2 + (j % 2) * 2 : j]);
        }
        std::array<double, 10>& slotList = m_pValues[std::size_t(p)];
        slotList.fill(0.0);
        const std::vector<int> order = slotsOf(p);
        // The shorter of the two lists sets the end, so a slot without a value keeps its 0 and a
        // surplus value is dropped.
        for (std::size_t j = 0; j < order.size() && j < record.size(); ++j) {
            const int s = order[j];
            slotList[std::size_t(s)] = isAngleSlot(s) ? kiRound(record[j] * kHatchRadToDeg, hatchAngleDecimals()) : record[j];
        }
        m_pCombo->AddString(QString::fromUtf16(CZlDef::s_ckGetFillPatName(p)));
    }
}

void CPdlgHatchPtn::SaveData() {
    for (int p = 0; p < m_nPtnCount; ++p) {
        if (!CZlDef::s_ckIsEditableFillPatSub(p)) continue;
        const std::vector<double*> record = hatchEditableRecord(CZlDef::s_ckGetFillPatType(p));
        const std::vector<int> order = slotsOf(p);
        for (std::size_t j = 0; j < order.size() && j < record.size(); ++j) {
            const int s = order[j];
            const double shown = m_pValues[std::size_t(p)][std::size_t(s)];
            if (!isAngleSlot(s)) {
                *record[j] = shown;
            } else {
                const int n = hatchAngleDecimals();
                // An angle is written back only if it differs at the shown precision, so that
                // opening and confirming does not degrade it. With two decimals 0.5 rad shows as
                // 28.65; converting that back would store about 0.50004.
                if (kiRound(shown, n) != kiRound(*record[j] * kHatchRadToDeg, n)) *record[j] = shown * kHatchDegToRad;
            }
        }
    }
}

void CPdlgHatchPtn::UpdateParams(int store, int pattern) {
    if (pattern < 0 || pattern >= m_nPtnCount) return;
    const std::vector<int> order = slotsOf(pattern);
    // The selection's values belong to its original pattern. Any other pattern chosen in modify
    // mode works on the table, as in default mode.
    const bool entity = m_bModify && pattern == m_nEntPtn;
    if (store) {
        // If the edits cannot be read, nothing is stored and no flag changes.
        if (!UpdateData(TRUE)) return;
        if (!comboUndefined()) m_bPtnFlags |= 0x01;
        // While bit 7 is set the pattern is undefined and no parameter edits are shown, so there
        // is nothing to take from them.
        if (m_bPtnFlags & 0x80) return;
        for (std::size_t j = 0; j < order.size() && j < 6; ++j) {
            BYTE& flag = m_bValFlags[j];
            if (entity) {
                // Bit 7 of a value flag means the value came in undefined, bit 0 that it has been
                // set. Typing the number already held into an undefined edit makes no difference
                // in value, yet counts as set because the edit is now defined.
                const bool defined = !m_pEdit[j]->IsUnDefState();
                const bool differs = m_dValue[j] != m_dEntValue[j];
                if (j > 0 && differs && !defined) flag &= BYTE(~0x01);
                else if (differs || (defined && (flag & 0x80))) flag |= 0x01;
                m_dEntValue[j] = m_dValue[j];
            } else {
                m_pValues[std::size_t(pattern)][std::size_t(order[j])] = m_dValue[j];
                flag &= BYTE(~0x01);
            }
        }
        return;
    }
    // From here on the edits are loaded. All six are reset first, so that an edit the new pattern
    // does not use keeps no range, value or slot of the previous one.
    m_pCombo->SetCurSel(pattern);
    m_pCombo->SetUndefState((m_bPtnFlags & 0x80) && !(m_bPtnFlags & 0x01));
    for (int i = 0; i < 6; ++i) {
        m_pEdit[i]->SetRange(QNEDIT_KIND_DOUBLE, 0.0, 0.0);
        m_dValue[i] = 0.0;
        m_nSlot[i] = -1;
    }
    bool undefined[6] = {};
    int used = 0;
    if (!(m_bPtnFlags & 0x80)) {
        for (std::size_t j = 0; j < order.size() && j < 6; ++j, ++used) {
            const HatchParamSlot& slot = _kHatchParamSlot(order[j]);
            if (auto* label = dynamic_cast<QLabel*>(GetDlgItem(IDC_LABEL0 + int(j))))
                label->setText(QString::fromUtf16(slot.label));
            m_pEdit[j]->SetRange(QNEDIT_KIND_DOUBLE, slot.min, slot.max);
            m_strRangeMsg[j] = rangeMessage(slot);
            m_pEdit[j]->SetMessage(m_strRangeMsg[j].c_str());
            m_nSlot[j] = order[j];
            if (entity) {
                m_dValue[j] = m_dEntValue[j];
                undefined[j] = (m_bValFlags[j] & 0x80) && !(m_bValFlags[j] & 0x01);
            } else {
                m_dValue[j] = m_pValues[std::size_t(pattern)][std::size_t(order[j])];
            }
        }
    }
    for (int i = 0; i < 6; ++i) {
        m_pEdit[i]->setVisible(i < used);
        if (QWidget* label = GetDlgItem(IDC_LABEL0 + i)) label->setVisible(i < used);
    }
    // The undefined states were collected above and go onto the edits after this exchange has
    // written their texts.
    UpdateData(FALSE);
    for (int i = 0; i < 6; ++i) m_pEdit[i]->SetUndefState(undefined[i] ? TRUE : FALSE);
}

void CPdlgHatchPtn::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    for (int i = 0; i < 6; ++i) {
        // While no pattern is current, no edit has a slot to take a format from, so the values
        // travel as plain numbers.
        if (m_nCurPtn < 0) DDX_Text(pDX, IDC_EDIT0 + i, m_dValue[i]);
        else if (isAngleSlot(m_nSlot[i])) DDX_TextA(pDX, IDC_EDIT0 + i, m_dValue[i]);
        else DDX_TextL(pDX, IDC_EDIT0 + i, m_dValue[i]);
    }
}

int CPdlgHatchPtn::SetCurSel(int pattern, int keepUndef) {
    if (pattern < 0 || pattern >= m_nPtnCount) return 0;
    // Has to run before m_nCurPtn changes: the exchange and m_nSlot still describe the old
    // pattern, and its values must land under the old index. An unreadable edit does not stop the
    // switch.
    if (m_nCurPtn >= 0) UpdateParams(1, m_nCurPtn);
    for (CBtnHatchView* v : m_pView)
        if (v->GetIndex() == m_nCurPtn) v->SetCheck(0);
    m_nCurPtn = pattern;
    // A hidden preview keeps the index it had before the last scroll, so the index alone is not
    // enough. With 20 patterns, scrolling from 8 to 16 hides four previews that still hold 12 to
    // 15. Selecting from the list does not scroll the pictures.
    for (CBtnHatchView* v : m_pView)
        if (v->GetIndex() == pattern && !v->isHidden()) v->SetCheck(1);
    // A choice by the user ends the undefined pattern state; the call from OnInitDialog passes 1
    // to keep what the caller set.
    if (!keepUndef) m_bPtnFlags &= BYTE(~0x80);
    UpdateParams(0, pattern);
    if (!m_bModify) {
        // In default mode OK saves just the editable patterns, so the edits of the others are for
        // reading.
        const bool editable = CZlDef::s_ckIsEditableFillPatSub(pattern) != 0;
        for (CqnEdit* e : m_pEdit) e->setEnabled(editable);
    }
    return 1;
}

void CPdlgHatchPtn::DoScroll(int first, QScrollBar* bar, int force) {
    first = std::clamp(first, 0, m_nMaxTop);
    // The first call asks for position 0, which m_nTopPtn already holds; force makes it fill the
    // previews anyway.
    if (first == m_nTopPtn && !force) return;
    m_nTopPtn = first;
    if (bar) {
        // The bar is moved to follow the dialog here, so it must not report the change as if the
        // user had scrolled.
        const QSignalBlocker block(bar);
        bar->setValue(first);
    }
    for (int i = 0; i < 8; ++i) {
        const int pattern = first + i;
        QWidget* name = GetDlgItem(IDC_NAME0 + i);
        const bool shown = pattern < m_nPtnCount;
        m_pView[i]->setVisible(shown);
        if (name) name->setVisible(shown);
        if (!shown) continue;
        m_pView[i]->SetIndex(pattern);
        if (auto* label = dynamic_cast<QLabel*>(name)) label->setText(QString::fromUtf16(CZlDef::s_ckGetFillPatName(pattern)));
    }
    for (CBtnHatchView* v : m_pView) v->SetCheck(0);
    if (m_nCurPtn >= first && m_nCurPtn < std::min(first + 8, m_nPtnCount)) m_pView[m_nCurPtn - first]->SetCheck(1);
}

void CPdlgHatchPtn::OnVScroll(UINT code, int pos) {
    int first = m_nTopPtn;
    switch (code) {
    // A line step is half a page, 4 patterns or one row of pictures. Results may leave the range,
    // since DoScroll clamps them: a page down from 12 asks for 20 and ends at 16 when that is the
    // maximum.
    case kSbLineUp: first -= m_nPage / 2; break;
    case kSbLineDown: first += m_nPage / 2; break;
    case kSbPageUp: first -= m_nPage; break;
    case kSbPageDown: first += m_nPage; break;
    case kSbThumbPosition: first = pos / 4 * 4; break;
    case kSbTop: first = 0; break;
    case kSbBottom: first = m_nMaxTop; break;
    default: return;
    }
    DoScroll(first, m_pBar, 0);
}

BOOL CPdlgHatchPtn::OnMouseWheel(UINT, short delta, CPoint) {
    // The sign of delta alone counts, so each wheel message moves one row however large its delta
    // is.
    if (delta > 0) OnVScroll(kSbLineUp, 0);
    else if (delta < 0) OnVScroll(kSbLineDown, 0);
    return TRUE;
}

BOOL CPdlgHatchPtn::OnInitDialog() {
    // The steps build on each other: the previews need the database to draw, SetCurSel needs the
    // table and list from InitData, and it can press a preview only after DoScroll has given the
    // previews their indices.
    CBtnHatchView::sm_pcBase = m_pZlBase;
    CqnDialogAw::OnInitDialog();
    InitData();
    m_pBar->setRange(0, m_nMaxTop);
    m_pBar->setSingleStep(m_nPage / 2);
    m_pBar->setPageStep(m_nPage);
    DoScroll(0, m_pBar, 1);
    SetCurSel(m_bModify ? m_nEntPtn : CZlDef::sm_iHatPatrnIndex, 1);
    return TRUE;
}

BOOL CPdlgHatchPtn::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (id == UINT(IDC_COMBO) && code == int(CBN_SELCHANGE)) {
            SetCurSel(m_pCombo->GetCurSel(), 0);
            return TRUE;
        }
        // The preview ids are not in sequence, so the position comes from a search. Id 7001 is at
        // position 4; with the pictures starting at pattern 8 it selects pattern 12.
        if (code == int(BN_CLICKED))
            for (int i = 0; i < 8; ++i)
                if (id == UINT(kViewIds[i])) {
                    SetCurSel(m_nTopPtn + i, 0);
                    return TRUE;
                }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}

LRESULT CPdlgHatchPtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KWM_COMB_CHXUNDEF) {
        // The user ended the combo's undefined state: the pattern and its values count as set.
        m_bPtnFlags &= BYTE(~0x80);
        for (BYTE& f : m_bValFlags) f &= BYTE(~0x80);
        m_pCombo->SetUndefState(FALSE);
        // Loading again brings the parameter edits into view, which were hidden while bit 7 was
        // set.
        UpdateParams(0, m_nCurPtn);
        return 0;
    }
    return CqnDialogAw::WindowProc(message, wParam, lParam);
}

void CPdlgHatchPtn::OnOK() {
    if (CqnEdit::QNEDIT_ERRNO || m_nCurPtn < 0) return;
    const int entered = m_nEntPtn;
    // Runs while m_nEntPtn is still the original pattern, because that comparison decides whether
    // the edits go to m_dEntValue or to the table. After a change of pattern they went to the
    // table, so they are copied to the caller's array below.
    UpdateParams(1, m_nCurPtn);
    if (m_bModify) {
        if (m_nCurPtn != entered)
            for (int i = 0; i < 6; ++i) m_dEntValue[i] = m_dValue[i];
        m_nEntPtn = m_nCurPtn;
    } else {
        SaveData();
        CZlDef::sm_iHatPatrnIndex = m_nCurPtn;
    }
    EndDialog(IDOK);
}
