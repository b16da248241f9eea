/*
 * Edits the layer table of a drawing in one dialog and asks for layer number ranges in a second,
 * smaller one. CDlgLayerFilter copies the caller's layers into the working table m_pWork, with one
 * extra last row for the markups, and shows it either as an editable list or as a page of eight
 * thumbnails painted by CBtnLayerView. The view on screen can hold newer edits than the table, so
 * GetListDetail or TakeShowBoxes has to collect them before the view switches or the page scrolls.
 * Table rows count from 0, m_nActiveLayer from 1. The caller's layers and the drawing's settings
 * are written in OnOK.
 */
#include "ui/dialogs/layer_filter_dialog.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_field.h"
#include "db/draw/draw_db.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "res/zil_res.h"
#include "ui/dialogs/layer_range.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_layer.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Scroll codes of a vertical scroll bar.
enum LfScrollCode : UINT {
    kLfSbLineUp = 0,
    kLfSbLineDown = 1,
    kLfSbPageUp = 2,
    kLfSbPageDown = 3,
    // Sent once, when the thumb is released. Code 5, thumb tracking in Windows, has no entry
    // because the page does not follow a drag.
    kLfSbThumbPosition = 4,
    kLfSbTop = 6,
    kLfSbBottom = 7
};

constexpr int kLayers = CZlPicInfo::kLayerCn;
// These numbers are also the positions in the check and colour arrays handed to the list in
// BuildTemplate, and the col value ChangeDisplayLayer receives, so moving a column means changing
// all of them together.
constexpr int kColLayer = 0, kColUsed = 1, kColBack = 2, kColOnly = 3, kColColour = 4, kColComment = 5;

// Pairs of caption and pattern. The order matters: OnBnCmtWr takes filter index 3 and above as the
// Unicode variants, so the two Unicode entries have to stay behind the two plain ones.
const char16_t kCommentFilterWrite[] =
    u"CSVﾌｧｲﾙ(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ(*.txt)|*.txt|CSVﾌｧｲﾙ(Unicode)(*.csv)|*.csv|ﾃｷｽﾄ "
    u"ﾌｧｲﾙ(Unicode)(*.txt)|*.txt||";
const char16_t kCommentFilterRead[] = u"CSVﾌｧｲﾙ(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ(*.txt)|*.txt||";
const char16_t kColourFilter[] = u"ﾚｲﾔ色設定ﾌｧｲﾙ(*.lc13)|*.lc13||";

// Stops at the first zero or after kNameMax units, so a comment that fills the field completely is
// read correctly without a terminator.
QString layerComment(const CZlLayer& l) {
    int n = 0;
    while (n < CZlLayer::kNameMax && l.m_szName[n])
        ++n;
    return QString::fromUtf16(l.m_szName, n);
}

// At most 40 characters; a surrogate pair is not split.
QString cutComment(const QString& text) {
    if (text.size() <= CZlLayer::kNameMax) return text;
    qsizetype n = CZlLayer::kNameMax;
    // The unit at n - 1 is the last one kept. If it is the first half of a pair, its second half
    // would be cut off, so both go: a pair at positions 39 and 40 leaves 39 units.
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

// Clears the whole field before copying. Without that the tail of a longer old comment would
// remain behind a shorter new one, and sameLayer, which compares the full array, would see
// differences nobody can read.
void setLayerComment(CZlLayer& l, const QString& text) {
    const QString cut = cutComment(text);
    std::fill(std::begin(l.m_szName), std::end(l.m_szName), char16_t(0));
    std::copy(cut.utf16(), cut.utf16() + cut.size(), l.m_szName);
}

// Decides whether OnOK reports a change. The comment is compared over the whole array, including
// the units behind its end, which works because setLayerComment fills these with zeros.
bool sameLayer(const CZlLayer& a, const CZlLayer& b) {
    return a.m_byStatus == b.m_byStatus && a.m_dwColor == b.m_dwColor && a.m_byUsed == b.m_byUsed &&
           std::equal(std::begin(a.m_szName), std::end(a.m_szName), std::begin(b.m_szName));
}

// The leading number of a text as the C library's integer read takes it (blanks, sign,
// digits; 0 without digits). Large values saturate.
int commentLayerNumber(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    long long v = 0;
    // The cap inside the loop keeps v * 10 far from overflowing a long long however many digits
    // follow; the clamp below then brings the result into the range of int. " 12x" gives 12, "-3"
    // gives -3 and "abc" gives 0.
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        v = std::min(v * 10 + (s[i].unicode() - u'0'), 1LL << 40);
    return int(std::clamp(negative ? -v : v, -(1LL << 31), (1LL << 31) - 1));
}

} // namespace

// ---- CBtnLayerView

CBtnLayerView::CBtnLayerView(CDlgLayerFilter* owner, QWidget* parent)
    : QPushButton(parent), CKWnd(this), m_pOwner(owner) {
    // Keeps a focused thumbnail from becoming the dialog's default button, so Enter still goes to
    // OK.
    setAutoDefault(false);
}

// Paints the button completely by itself: background, a two pixel edge, the layer's picture from
// the owner's cache and the focus frame. The edge looks pressed in for the active layer and raised
// for the others.
void CBtnLayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
    const QColor hilite = tvui::toQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor shadow = tvui::toQColor(GetSysColor(COLOR_BTNSHADOW));
    const QColor frame = tvui::toQColor(GetSysColor(COLOR_WINDOWFRAME));
    auto topLeft = [&](int inset, const QColor& c) {
        p.setPen(c);
        p.drawLine(inset, inset, w - 1 - inset, inset);
        p.drawLine(inset, inset, inset, h - 1 - inset);
    };
    auto bottomRight = [&](int inset, const QColor& c) {
        p.setPen(c);
        p.drawLine(inset, h - 1 - inset, w - 1 - inset, h - 1 - inset);
        p.drawLine(w - 1 - inset, inset, w - 1 - inset, h - 1 - inset);
    };
    // m_nLayer is a row counted from 0 and m_nActiveLayer a number counted from 1, hence the - 1.
    // A button without a layer holds -1 and is excluded first, since -1 would match an active
    // number of 0.
    const bool active = m_pOwner && m_nLayer >= 0 && m_nLayer == m_pOwner->m_nActiveLayer - 1;
    if (active) {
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
    // The picture keeps 5 pixels from each side: a button of 128 x 112 leaves 118 x 102. That is
    // also the size the cached picture is made in.
    const QRect image = rect().adjusted(5, 5, -5, -5);
    if (m_pOwner && m_nLayer >= 0 && image.width() > 0 && image.height() > 0) {
        const QImage picture = m_pOwner->LayerImage(m_nLayer, image.size());
        if (!picture.isNull()) p.drawImage(image.topLeft(), picture);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // drawRect covers one pixel more than the rectangle's width and height, so this outline
        // runs just outside the picture. With a 128 pixel button the picture takes columns 5 to
        // 122 and the outline columns 4 and 123.
        p.drawRect(image.adjusted(-1, -1, 0, 0));
    }
}

// ---- CDlgLayerFilter

CDlgLayerFilter::CDlgLayerFilter(QWidget* parent) : CqnDialog(IDD, parent) {
    setWindowTitle(QStringLiteral(u"レイヤ設定"));
}

CDlgLayerFilter::~CDlgLayerFilter() = default;

// Creates the controls and gives them the ids by which DoDataExchange, GetDlgItem and OnCmdMsg
// find them. The list and the thumbnail page share one grid cell, so whichever is shown gets the
// whole area; the other must be hidden.
void CDlgLayerFilter::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* activeLabel = new QLabel(QStringLiteral(u"ｱｸﾃｨﾌﾞﾚｲﾔ番号(&N)："), this);
    head->addWidget(activeLabel);
    m_edActive = new CqnEdit(this);
    tvui::SetDlgCtrlID(m_edActive, IDC_ACTIVE);
    m_edActive->setFixedWidth(60);
    activeLabel->setBuddy(m_edActive);
    head->addWidget(m_edActive);
    auto* activeOnly = new QCheckBox(QStringLiteral(u"ｱｸﾃｨﾌﾞﾚｲﾔのみ表示"), this);
    tvui::SetDlgCtrlID(activeOnly, IDC_ACTIVE_ONLY);
    head->addWidget(activeOnly);
    head->addStretch(1);
    top->addLayout(head);

    auto* views = new QHBoxLayout;
    auto* rdCmt = new QRadioButton(QStringLiteral(u"ｺﾒﾝﾄ一覧(&C)"), this);
    tvui::SetDlgCtrlID(rdCmt, IDC_VIEW_CMT);
    auto* rdImg = new QRadioButton(QStringLiteral(u"ｲﾒｰｼﾞ一覧(&I)"), this);
    tvui::SetDlgCtrlID(rdImg, IDC_VIEW_IMG);
    views->addWidget(rdCmt);
    views->addWidget(rdImg);
    views->addStretch(1);
    top->addLayout(views);

    auto* body = new QHBoxLayout;
    auto* area = new QGridLayout;
    // The list is a direct child: it notifies its parent.
    m_lstLayers = new CkEditListCtrlJ(this);
    tvui::SetDlgCtrlID(m_lstLayers, IDC_LIST);
    m_lstLayers->setMinimumSize(560, 360);
    area->addWidget(m_lstLayers, 0, 0);

    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* pictures = new QHBoxLayout;
    // The frame is a sibling drawn behind the thumbnails and their boxes, as in the template.
    auto* holder = new QWidget(page);
    auto* stack = new QStackedLayout(holder);
    // StackAll keeps both layers of the stack visible; raising the cells below puts the thumbnails
    // in front of the frame, where they can be clicked.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* frame = new QFrame(holder);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    tvui::SetDlgCtrlID(frame, IDC_FRAME);
    stack->addWidget(frame);
    auto* cells = new QWidget(holder);
    auto* grid = new QGridLayout(cells);
    grid->setContentsMargins(8, 8, 8, 8);
    for (int k = 0; k < 8; ++k) {
        m_abtnImage[k] = new CBtnLayerView(this, cells);
        m_abtnImage[k]->setFixedSize(128, 112);
        tvui::SetDlgCtrlID(m_abtnImage[k], kImageIds[k]);
        auto* box = new QCheckBox(QStringLiteral(u"表示(255)"), cells);
        // The eight box ids have to be consecutive: box k is addressed as IDC_SHOW0 + k throughout
        // the class. The thumbnail ids come from a table instead.
        tvui::SetDlgCtrlID(box, IDC_SHOW0 + k);
        box->setMinimumWidth(box->sizeHint().width()); // room for the longest caption
        // Four columns; each thumbnail has its box in the grid row below. Thumbnail 5 lands in row
        // 2, column 1, and its box in row 3, column 1.
        grid->addWidget(m_abtnImage[k], (k / 4) * 2, k % 4, Qt::AlignHCenter);
        grid->addWidget(box, (k / 4) * 2 + 1, k % 4, Qt::AlignHCenter);
    }
    stack->addWidget(cells);
    cells->raise();
    pictures->addWidget(holder, 1);
    m_sbImages = new QScrollBar(Qt::Vertical, page);
    tvui::SetDlgCtrlID(m_sbImages, IDC_SCROLL);
    pictures->addWidget(m_sbImages);
    pageLayout->addLayout(pictures, 1);
    auto* cmtRow = new QHBoxLayout;
    auto* cmtLabel = new QLabel(QStringLiteral(u"コメント(&E)："), page);
    tvui::SetDlgCtrlID(cmtLabel, IDC_CMT_LABEL);
    m_edComment = new CqnEdit(page);
    tvui::SetDlgCtrlID(m_edComment, IDC_COMMENT);
    cmtLabel->setBuddy(m_edComment);
    cmtRow->addWidget(cmtLabel);
    cmtRow->addWidget(m_edComment, 1);
    pageLayout->addLayout(cmtRow);
    area->addWidget(page, 0, 0);
    body->addLayout(area, 1);

    auto* side = new QVBoxLayout;
    const std::pair<int, const char16_t*> buttons[] = {
        {IDC_SHOW_ALL, u"全表示(&D)"},          {IDC_HIDE_ALL, u"全非表示(&B)"},
        {IDC_INVERT, u"反転表示(&A)"},          {IDC_SHOW_RANGE, u"任意表示(&X)..."},
        {IDC_HIDE_RANGE, u"任意非表示(&Y)..."}, {IDC_CMT_WRITE, u"ｺﾒﾝﾄ書出し(&W)..."},
        {IDC_CMT_READ, u"ｺﾒﾝﾄ読込み(&R)..."},   {IDC_COL_WRITE, u"設定書出し(&S)..."},
        {IDC_COL_READ, u"設定読込み(&G)..."}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        side->addWidget(b);
    }
    auto* lock = new QGroupBox(QStringLiteral(u"ﾛｯｸｶﾗｰ"), this);
    auto* lockGrid = new QGridLayout(lock);
    auto* backSw = new QCheckBox(QStringLiteral(u"読取可能"), lock);
    tvui::SetDlgCtrlID(backSw, IDC_BACK_SW);
    m_cbBackColor = new CkColorComboBox(lock);
    tvui::SetDlgCtrlID(m_cbBackColor, IDC_BACK_COLOR);
    auto* onlySw = new QCheckBox(QStringLiteral(u"表示のみ"), lock);
    tvui::SetDlgCtrlID(onlySw, IDC_ONLY_SW);
    m_cbOnlyColor = new CkColorComboBox(lock);
    tvui::SetDlgCtrlID(m_cbOnlyColor, IDC_ONLY_COLOR);
    lockGrid->addWidget(backSw, 0, 0);
    lockGrid->addWidget(m_cbBackColor, 0, 1);
    lockGrid->addWidget(onlySw, 1, 0);
    lockGrid->addWidget(m_cbOnlyColor, 1, 1);
    side->addWidget(lock);
    auto* conf = new QCheckBox(QStringLiteral(u"ﾚｲﾔ確認色で表示(&L)"), this);
    tvui::SetDlgCtrlID(conf, IDC_CONF_SW);
    side->addWidget(conf);
    auto* markup = new QCheckBox(QStringLiteral(u"ﾏｰｸｱｯﾌﾟ要素を非表示(&M)"), this);
    tvui::SetDlgCtrlID(markup, IDC_MARKUP_SW);
    side->addWidget(markup);
    side->addStretch(1);
    body->addLayout(side);
    top->addLayout(body, 1);

    auto* end = new QHBoxLayout;
    end->addStretch(1);
    const std::pair<int, const char16_t*> standard[] = {
        {IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : standard) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // With auto default off, a button does not take over Enter when it gets the focus; OK
        // stays the default.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        end->addWidget(b);
    }
    top->addLayout(end);

    // The list: comment column edited in place, check columns 0 (left), 2 and 3 (centred),
    // colour column 4. Rows are layers: they are neither inserted nor dragged.
    const BYTE checks[6] = {1, 0, 2, 2, 0, 0};
    m_lstLayers->EnableCheck(6, checks);
    const BYTE colours[6] = {0, 0, 0, 0, 1, 0};
    m_lstLayers->EnableColor(6, colours);
    m_lstLayers->SetEditableCol(kColComment, kColComment);
    m_lstLayers->SetMaxTextLength(kMaxComment);
    m_lstLayers->SetInsertOnDblClk(FALSE);
    m_lstLayers->EnableDragRow(FALSE);
    m_lstLayers->SetNotifyDblClk(TRUE);
    m_lstLayers->SetNotifyMessage(kNotifyMsg);

    // Qt emits this signal when the slider position has already moved but the value has not.
    // OnVScroll computes the new first row from m_nTopRow rather than from the bar, and the bar is
    // then set to the row really shown.
    connect(m_sbImages, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            OnVScroll(kLfSbLineDown, 0);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            OnVScroll(kLfSbLineUp, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnVScroll(kLfSbPageDown, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnVScroll(kLfSbPageUp, 0);
            break;
        case QAbstractSlider::SliderToMinimum:
            OnVScroll(kLfSbTop, 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            OnVScroll(kLfSbBottom, 0);
            break;
        default:
            // Other actions, such as the movement of a drag, are left alone; setting the slider
            // back here would pull the thumb away from the mouse.
            return;
        }
        m_sbImages->setSliderPosition(m_nTopRow);
    });
    // The end of a drag: the position is rounded down to a full row of thumbnails and the thumb
    // snaps there. Releasing at 13 shows the page from row 12.
    connect(m_sbImages, &QAbstractSlider::sliderReleased, this, [this] {
        OnVScroll(kLfSbThumbPosition, m_sbImages->sliderPosition());
        m_sbImages->setSliderPosition(m_nTopRow);
    });
}

// Moves values between controls and members in both directions. UpdateData(FALSE) overwrites every
// control listed here, so a method that changes one member first calls UpdateData(TRUE) when the
// others may hold newer input.
void CDlgLayerFilter::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ACTIVE_ONLY, m_bActiveOnly);
    DDX_Radio(pDX, IDC_VIEW_CMT, m_nView);
    DDX_Check(pDX, IDC_BACK_SW, m_bBackColor);
    DDX_Check(pDX, IDC_ONLY_SW, m_bOnlyColor);
    DDX_Check(pDX, IDC_CONF_SW, m_bConfColor);
    DDX_Check(pDX, IDC_MARKUP_SW, m_bHideMarkup);
    DDX_CBColor(pDX, IDC_BACK_COLOR, m_clrBack);
    DDX_CBColor(pDX, IDC_ONLY_COLOR, m_clrOnly);
    DDX_Text(pDX, IDC_COMMENT, m_strComment);
    for (int k = 0; k < 8; ++k)
        DDX_Check(pDX, IDC_SHOW0 + k, m_abShow[k]);
}

bool CDlgLayerFilter::ListShown() const {
    // Asks for isHidden and not for isVisible because a child of a dialog that is not yet on
    // screen is invisible without being hidden. The answer is therefore usable during OnInitDialog
    // too.
    return m_lstLayers && !m_lstLayers->isHidden();
}

// Works from the members, not from the check boxes, so these must be up to date: OnBnBackShow
// reads the controls first, while OnInitDialog and OnBnColRd have just set the members.
void CDlgLayerFilter::EnableColourCombos() {
    EnableDlgItem(IDC_BACK_COLOR, m_bBackColor ? TRUE : FALSE);
    EnableDlgItem(IDC_ONLY_COLOR, m_bOnlyColor ? TRUE : FALSE);
}

// Loads the drawing's settings, builds the working table, the scroll range and the list, sets the
// active layer and finally opens the view m_nView asks for. The order counts: the list needs its
// rows before layers are written to it, and the view needs the active layer.
BOOL CDlgLayerFilter::OnInitDialog() {
    CqnDialog::OnInitDialog();
    const CZlEnv* env = m_pDrawing ? m_pDrawing->ckGetCZlEnv() : nullptr;
    if (env) {
        m_bBackColor = env->m_byBackSSw ? 1 : 0;
        m_bOnlyColor = env->m_byOnlySSw ? 1 : 0;
        m_clrBack = env->m_mcColBack;
        m_clrOnly = env->m_mcColOnly;
        m_bConfColor = env->m_byConfCSw ? 1 : 0;
        m_bHideMarkup = env->m_byMarkupSw ? 1 : 0;
    }
    m_cbBackColor->Initialize(0, 0, 1);
    m_cbOnlyColor->Initialize(0, 0, 1);
    EnableColourCombos();
    UpdateData(FALSE);

    m_nLayerCount = std::clamp(m_nLayerCount, 0, kLayers);
    m_edActive->SetRange(QNEDIT_KIND_INT, 1, std::max(m_nLayerCount, 1));
    // The member itself is raised, so from here on m_nLayerCount includes the markup row. Loops
    // over real layers run to MarkupRow() or m_nLayerCount - 1.
    ++m_nLayerCount; // the markup row
    // Rows start as default layers and are then overwritten from m_pLayers if it is set. The
    // markup row has no counterpart there, so the copy stops one row earlier.
    m_pWork.assign(size_t(m_nLayerCount), CZlLayer());
    if (m_pLayers)
        for (int r = 0; r < m_nLayerCount - 1; ++r)
            m_pWork[size_t(r)] = m_pLayers[r];
    m_apImage.assign(size_t(m_nLayerCount), QImage());

    m_nTopRow = 0;
    // The last first-row value, a multiple of 8, so that the end of the table is reached with a
    // page that is not empty. 256 rows give 248; 250 rows give 248 as well, with two cells filled.
    // The next line covers tables shorter than a page.
    m_nTopMax = (m_nLayerCount % 8 == 0) ? m_nLayerCount - 8 : m_nLayerCount - m_nLayerCount % 8;
    m_nTopMax = std::max(m_nTopMax, 0);
    m_nPageRows = 8;
    m_sbImages->setRange(0, m_nTopMax);
    m_sbImages->setSingleStep(4);
    m_sbImages->setPageStep(8);

    // Widths in units of the width of "国"; a column is never narrower than its caption, nor
    // the first one than its check box and "255".
    const QFontMetrics fm = m_lstLayers->fontMetrics();
    const int w = std::max(fm.horizontalAdvance(QChar(u'国')), 1);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Takes the largest of the wanted units, the caption plus 12 pixels, and the extra minimum.
    // With a character 12 pixels wide, 4 units ask for 48; a caption measuring 50 raises the
    // column to 62.
    auto width = [&](const QString& caption, int units, int extra) {
        return std::max(units * w, std::max(fm.horizontalAdvance(caption) + 12, extra));
    };
    const std::pair<const char16_t*, int> columns[5] = {
        {u"レイヤ", 3}, {u"状況", 3}, {u"読取可能", 4}, {u"表示のみ", 4}, {u"ﾚｲﾔ確認色", 6}};
    int used = 0;
    for (int c = 0; c < 5; ++c) {
        const QString caption = QString::fromUtf16(columns[c].first);
        const int cw =
            width(caption, columns[c].second, c == kColLayer ? fm.horizontalAdvance(u"255"_qs) + 32 : 0);
        m_lstLayers->InsertColumn(c, caption, c == kColLayer ? LVCFMT_LEFT : LVCFMT_CENTER, cw);
        used += cw;
    }
    // The comment column gets what the five others and a vertical scroll bar leave of the list's
    // width, but at least four character widths.
    m_lstLayers->InsertColumn(kColComment, QStringLiteral(u"コメント"), LVCFMT_LEFT,
                              std::max(m_lstLayers->width() - used - bar, 4 * w));
    for (int r = 0; r < MarkupRow(); ++r)
        m_lstLayers->InsertItem(r, QString::asprintf("%3d", r + 1));

    // ChangeActiveLayer returns early when the row is already active. Setting the number to 0
    // first makes it do its full work for the starting layer: check the row, unlock it and fill
    // both edits.
    const int active = m_nActiveLayer;
    m_nActiveLayer = 0;
    ChangeActiveLayer(std::clamp(active, 1, std::max(MarkupRow(), 1)) - 1);

    if (m_nView == 0) {
        CommentListSetup();
    } else {
        // The list is filled even when the dialog opens with the thumbnails, because OnRdLfltImg
        // starts by reading the list back. Unfilled rows would wipe the hidden states, locks,
        // colours and comments in the working table.
        SetListDetail(0);
        OnRdLfltImg();
    }
    return TRUE;
}

// Copies the list into the working table. It should run only while the list is the current view:
// behind the thumbnails its rows are out of date and would overwrite newer states.
void CDlgLayerFilter::GetListDetail() {
    if (m_pWork.empty() || !m_lstLayers) return;
    m_lstLayers->setFocus();
    m_lstLayers->GetModify(); // closes an open editor
    for (int r = 0; r < MarkupRow() && r < m_lstLayers->GetItemCount(); ++r) {
        CZlLayer& l = m_pWork[size_t(r)];
        // The check means shown while the stored bit means hidden, so the two are inverted here
        // and in SetListDetail.
        if (m_lstLayers->GetCheck(r, kColLayer))
            l.m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        else
            l.m_byStatus |= CZlLayer::ST_HIDDEN;
        l.setBackShow(m_lstLayers->GetCheck(r, kColBack) ? 1 : 0);
        l.setOnlyShow(m_lstLayers->GetCheck(r, kColOnly) ? 1 : 0);
        setLayerComment(l, m_lstLayers->GetItemText(r, kColComment));
        l.m_dwColor = DWORD(m_lstLayers->GetColor(r, kColColour));
    }
}

// Copies the working table into the list. With partial set, only the shown check and the colour
// are written; the lock checks and comments stay as they stand in the list, including edits not
// yet collected. A full refresh needs GetListDetail first, or those edits are lost.
void CDlgLayerFilter::SetListDetail(int partial) {
    if (m_pWork.empty() || !m_lstLayers) return;
    for (int r = 0; r < MarkupRow() && r < m_lstLayers->GetItemCount(); ++r) {
        const CZlLayer& l = m_pWork[size_t(r)];
        m_lstLayers->SetCheck(r, kColLayer, (l.m_byStatus & CZlLayer::ST_HIDDEN) ? 0 : 1);
        m_lstLayers->SetColor(r, kColColour, int(l.m_dwColor));
        if (partial) continue;
        m_lstLayers->SetCheck(r, kColBack, (l.m_byStatus & CZlLayer::ST_BACK) ? 1 : 0);
        m_lstLayers->SetCheck(r, kColOnly, (l.m_byStatus & CZlLayer::ST_ONLY) ? 1 : 0);
        m_lstLayers->SetItemText(r, kColUsed, l.m_byUsed ? QString() : QStringLiteral(u"空"));
        m_lstLayers->SetItemText(r, kColComment, layerComment(l));
    }
}

void CDlgLayerFilter::ShowImageControls(bool show) {
    for (int k = 0; k < 8; ++k) {
        ShowDlgItem(UINT(kImageIds[k]), show);
        ShowDlgItem(UINT(IDC_SHOW0 + k), show);
    }
    for (int id : {IDC_SCROLL, IDC_COMMENT, IDC_CMT_LABEL, IDC_FRAME})
        ShowDlgItem(UINT(id), show);
    // The page widget shares the grid cell with the list, so it has to be hidden itself; hiding
    // only its controls would leave it covering the list area.
    if (QWidget* page = m_sbImages->parentWidget()) page->setVisible(show);
}

// Switches to the list and fills it from the working table. It does not collect the thumbnail
// boxes; OnRdLfltCmd does that before calling. The separate markup check box appears only here,
// since the thumbnails have a markup cell of their own.
void CDlgLayerFilter::CommentListSetup() {
    ShowDlgItem(IDC_MARKUP_SW, TRUE);
    UpdateData(TRUE);
    SetListDetail(0);
    ShowImageControls(false);
    const int row = m_nActiveLayer - 1;
    if (row >= 0 && row < m_lstLayers->GetItemCount()) {
        m_lstLayers->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_lstLayers->EnsureVisible(row, FALSE);
    }
    m_lstLayers->show();
    m_nShownView = 0;
}

// Copies the eight boxes of the current page into the working table. It reads m_abShow, so
// UpdateData(TRUE) must come first, and it relies on m_nTopRow still being the page the boxes
// belong to. The markup row is skipped: its state lives in m_bHideMarkup.
void CDlgLayerFilter::TakeShowBoxes() {
    for (int k = 0; k < 8; ++k) {
        const int row = m_nTopRow + k;
        if (row >= MarkupRow() || row >= int(m_pWork.size())) continue;
        CZlLayer& l = m_pWork[size_t(row)];
        if (m_abShow[k])
            l.m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        else
            l.m_byStatus |= CZlLayer::ST_HIDDEN;
    }
}

void CDlgLayerFilter::OnRdLfltCmd() {
    // A click on the view already shown must do nothing: the boxes on the hidden page are out of
    // date and would undo checks made in the list.
    if (ListShown()) return;
    UpdateData(TRUE);
    TakeShowBoxes();
    CommentListSetup();
}

void CDlgLayerFilter::OnRdLfltImg() {
    ShowDlgItem(IDC_MARKUP_SW, FALSE);
    UpdateData(TRUE);
    // The same protection in the other direction. While the thumbnails are shown the list is
    // stale, and reading it again would discard changes made with the boxes.
    if (m_nShownView == 1) return;
    GetListDetail();
    m_lstLayers->hide();
    ShowImageControls(true);
    m_edComment->SetRange(QNEDIT_KIND_TEXT, 0, 0);
    m_nShownView = 1;
    // Starts at the thumbnail row holding the active layer: layer 14 is row 13 and gives first row
    // 12. The call is forced because m_nTopRow may already be 12 while captions and boxes still
    // have to be rebuilt.
    DoScroll(std::max(m_nActiveLayer - 1, 0) / 4 * 4, 1);
}

// Shows the page beginning at the given row. An ordinary scroll first saves the boxes of the old
// page; a forced one does not, because it follows a view switch where the working table is newer
// than the boxes.
void CDlgLayerFilter::DoScroll(int first, int force) {
    if (m_pWork.empty()) return;
    first = std::clamp(first, 0, m_nTopMax);
    if (first == m_nTopRow && !force) return;
    if (first != m_nTopRow && !force) {
        UpdateData(TRUE);
        TakeShowBoxes();
    }
    {
        const QSignalBlocker block(m_sbImages);
        m_sbImages->setValue(first);
    }
    // Changed only after TakeShowBoxes has run, since that method uses m_nTopRow to find the
    // layers of the old page.
    m_nTopRow = first;
    for (int k = 0; k < 8; ++k) {
        const int row = first + k;
        auto* box = dynamic_cast<QAbstractButton*>(GetDlgItem(IDC_SHOW0 + k));
        if (row < m_nLayerCount) {
            m_abtnImage[k]->m_nLayer = row;
            if (row == MarkupRow()) {
                if (box) box->setText(QStringLiteral(u"ﾏｰｸｱｯﾌﾟ"));
                // The markup cell mirrors m_bHideMarkup, inverted, instead of a bit in the working
                // table.
                m_abShow[k] = m_bHideMarkup ? 0 : 1;
            } else {
                if (box) box->setText(QStringLiteral(u"表示(%1)").arg(row + 1));
                m_abShow[k] = (m_pWork[size_t(row)].m_byStatus & CZlLayer::ST_HIDDEN) ? 0 : 1;
            }
            ShowDlgItem(UINT(kImageIds[k]), TRUE);
            ShowDlgItem(UINT(IDC_SHOW0 + k), TRUE);
            m_abtnImage[k]->update();
        } else {
            ShowDlgItem(UINT(kImageIds[k]), FALSE);
            ShowDlgItem(UINT(IDC_SHOW0 + k), FALSE);
            // Cells past the end of the table are hidden and lose their layer, so that RedrawRow
            // and painting do not treat them as the layer they showed before.
            m_abtnImage[k]->m_nLayer = -1;
            m_abShow[k] = 0;
        }
    }
    UpdateData(FALSE);
}

// A line is one row of four thumbnails and a page is both rows. Results below 0 are corrected by
// DoScroll: paging up from row 4 gives -4 and ends at 0.
void CDlgLayerFilter::OnVScroll(UINT code, int pos) {
    int t = m_nTopRow;
    switch (code) {
    case kLfSbLineUp:
        t -= 4;
        break;
    case kLfSbLineDown:
        t += 4;
        break;
    case kLfSbPageUp:
        t -= 8;
        break;
    case kLfSbPageDown:
        t += 8;
        break;
    case kLfSbThumbPosition:
        t = pos / 4 * 4;
        break;
    case kLfSbTop:
        t = 0;
        break;
    case kLfSbBottom:
        t = m_nTopMax;
        break;
    default:
        break;
    }
    DoScroll(std::min(t, m_nTopMax), 0);
}

// One wheel message moves one thumbnail row whatever the size of delta; only its sign counts. The
// message is reported as handled even when the list is shown.
BOOL CDlgLayerFilter::OnMouseWheel(UINT, short delta, CPoint) {
    if (!ListShown() && !m_pWork.empty()) OnVScroll(delta < 0 ? kLfSbLineDown : kLfSbLineUp, 0);
    return TRUE;
}

void CDlgLayerFilter::RedrawRow(int row) {
    for (CBtnLayerView* b : m_abtnImage)
        if (b && b->m_nLayer == row) b->update();
}

// Reacts to a changed check or box and restores the rules: the active layer stays shown and
// unlocked, and the two lock checks exclude each other. For another layer's box in the thumbnail
// view nothing is stored here; TakeShowBoxes picks it up later.
void CDlgLayerFilter::ChangeDisplayLayer(int row, int col, int state) {
    const int active = m_nActiveLayer - 1;
    const bool inList = row >= 0 && row < m_lstLayers->GetItemCount();
    if (col == kColLayer && row == active) {
        // Reached also when the user unchecks the active layer: the check is simply set again, in
        // the list and, if the layer is on the visible page, in its box.
        if (inList) {
            m_lstLayers->SetCheck(row, kColLayer, 1);
            m_lstLayers->SetCheck(row, kColBack, 0);
            m_lstLayers->SetCheck(row, kColOnly, 0);
        }
        if (row >= m_nTopRow && row < m_nTopRow + 8 && !ListShown()) {
            m_abShow[row - m_nTopRow] = 1;
            if (auto* box = dynamic_cast<QAbstractButton*>(GetDlgItem(IDC_SHOW0 + row - m_nTopRow)))
                box->setChecked(true);
        }
    } else if (state && inList) {
        if (row == active) {
            m_lstLayers->SetCheck(row, kColBack, 0);
            m_lstLayers->SetCheck(row, kColOnly, 0);
        } else if (col == kColBack) {
            // The lock just set wins: checking column 2 clears column 3 of the same row, and the
            // other way round.
            m_lstLayers->SetCheck(row, kColOnly, 0);
        } else if (col == kColOnly) {
            m_lstLayers->SetCheck(row, kColBack, 0);
        }
    }
    if (row == MarkupRow()) {
        // The controls are read first because UpdateData(FALSE) writes all of them back; otherwise
        // changes made since the last exchange would be lost. A checked box means shown, so the
        // hide switch takes the opposite.
        UpdateData(TRUE);
        m_bHideMarkup = state ? 0 : 1;
        UpdateData(FALSE);
    }
}

// Makes a row the active layer in the member, the thumbnails, the list and the working table. A
// row at or past the markup row is refused and leaves everything as it was, while a negative row
// becomes the first layer.
void CDlgLayerFilter::ChangeActiveLayer(int row) {
    if (row == m_nActiveLayer - 1 || row >= MarkupRow()) return;
    row = std::max(row, 0);
    const int old = m_nActiveLayer - 1;
    m_nActiveLayer = row + 1;
    RedrawRow(old);
    RedrawRow(row);
    if (row < m_lstLayers->GetItemCount()) {
        m_lstLayers->SetCheck(row, kColLayer, 1);
        m_lstLayers->SetCheck(row, kColBack, 0);
        m_lstLayers->SetCheck(row, kColOnly, 0);
    }
    // The active layer is shown and unlocked in the working table as well.
    CZlLayer& l = m_pWork[size_t(row)];
    l.m_byStatus &= BYTE(~(CZlLayer::ST_HIDDEN | CZlLayer::ST_BACK | CZlLayer::ST_ONLY));
    m_edActive->setText(QString::number(m_nActiveLayer));
    m_edComment->setText(layerComment(l));
    // Kept equal to the edit so that a later UpdateData(FALSE) does not put back the comment of
    // the previous layer.
    m_strComment = m_edComment->text();
}

// Shows or hides rows a to b, both included and in either order. -1 stands for the open end on its
// side, so -1, -1 covers the table; -2, -2 changes nothing and serves only to refresh the
// controls. Passing refresh as 0 lets a caller apply several ranges and redraw once.
void CDlgLayerFilter::SetCheck(int show, int a, int b, int refresh) {
    if (!(a == -2 && b == -2) && !m_pWork.empty()) {
        if (a == -1) a = 0;
        if (b == -1) b = m_nLayerCount - 1;
        if (a > b) std::swap(a, b);
        a = std::clamp(a, 0, m_nLayerCount - 1);
        b = std::clamp(b, 0, m_nLayerCount - 1);
        for (int r = a; r <= b; ++r) {
            CZlLayer& l = m_pWork[size_t(r)];
            if (show)
                l.m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
            else
                l.m_byStatus |= CZlLayer::ST_HIDDEN;
        }
        const int active = m_nActiveLayer - 1;
        // Hiding may have covered the active layer, which has to remain visible, so it is shown
        // again afterwards. The box loop below does the same for its box.
        if (active >= 0 && active < int(m_pWork.size()))
            m_pWork[size_t(active)].m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
        UpdateData(TRUE);
        for (int k = 0; k < 8; ++k) {
            const int row = m_nTopRow + k;
            if (row >= a && row <= b && row < m_nLayerCount) m_abShow[k] = show ? 1 : 0;
            if (row == active) m_abShow[k] = 1;
        }
        UpdateData(FALSE);
    }
    if (refresh) {
        UpdateData(FALSE);
        SetListDetail(1);
    }
}

// Applies a range text piece by piece and refreshes once at the end. Numbers count from 1 and
// become rows: "3-5" sets rows 2 to 4. Parsing stops at the first piece that cannot be read; the
// pieces before it remain applied.
void CDlgLayerFilter::SetCheck(int show, const QString& range) {
    // Checks changed in the list since it was last read stay outside the range.
    if (ListShown()) GetListDetail();
    int pos = 0;
    while (pos < int(range.size())) {
        int a = 0, b = 0;
        if (!_kParseLayerRange(range, pos, a, b)) break;
        SetCheck(show, std::clamp(a, 1, kLayers) - 1, std::clamp(b, 1, kLayers) - 1, 0);
    }
    SetCheck(show, -2, -2, 1);
}

// Inverts the shown state of the layers except the active one. The visible boxes are inverted from
// their own state, so a box clicked since the page was built also ends up opposite to what the
// user saw.
void CDlgLayerFilter::SetCheckReverse() {
    // Checks changed in the list since it was last read are inverted too.
    if (ListShown()) GetListDetail();
    const int active = m_nActiveLayer - 1;
    for (int r = 0; r < MarkupRow(); ++r)
        if (r != active) m_pWork[size_t(r)].m_byStatus ^= CZlLayer::ST_HIDDEN;
    UpdateData(TRUE);
    for (int k = 0; k < 8; ++k) {
        const int row = m_nTopRow + k;
        // The markup box follows its switch, which inverting leaves.
        if (row != active && row < MarkupRow()) m_abShow[k] = m_abShow[k] ? 0 : 1;
    }
    SetCheck(0, -2, -2, 1);
}

// Draws a layer's picture on first request and keeps it per row. The size counts only for that
// first call, which fits because the thumbnails have a fixed size. The picture comes from the
// drawing, so edits in the working table do not alter it.
QImage CDlgLayerFilter::LayerImage(int row, const QSize& size) {
    if (row < 0 || row >= int(m_apImage.size()) || !m_pDrawing) return QImage();
    QImage& cached = m_apImage[size_t(row)];
    if (!cached.isNull()) return cached;
    QImage image(size, QImage::Format_RGB32);
    image.fill(tvui::toQColor(CKUi::sm_rgbBkg));
    CZlEnv* env = m_pDrawing->ckGetCZlEnv();
    CZlEntGrp* grp = m_pDrawing->thisEntGrpRoot();
    if (env && grp) {
        // Drawing depends on the markup switch of the drawing's own settings, so it is changed for
        // the duration of the call and put back below. A return added in between would leave the
        // drawing with the wrong switch.
        const BYTE saved = env->m_byMarkupSw;
        {
            CImageDC dc(&image);
            const CRect r(0, 0, size.width(), size.height());
            if (row == MarkupRow()) {
                // Only the markups, through the markup layer, shown even while the drawing
                // hides them: layer states and regions of the drawing stay as they are.
                env->m_byMarkupSw = 0;
                zldraw::ckDrawLayer(grp, &dc, r, 0x7fff);
            } else {
                // Hides the markups, which would otherwise be able to appear in the picture of an
                // ordinary layer.
                env->m_byMarkupSw = 1;
                zldraw::ckDrawLayer(grp, &dc, r, row);
            }
        }
        env->m_byMarkupSw = saved;
    }
    cached = image;
    return cached;
}

// Text without a number reads as 0 and so selects layer 1, while a number past the last layer is
// refused. The second setText then replaces the input with the layer really active.
void CDlgLayerFilter::OnKillfocusEdLfltLayerno() {
    ChangeActiveLayer(commentLayerNumber(m_edActive->text()) - 1);
    m_edActive->setText(QString::number(m_nActiveLayer));
}

// Stores the comment in the active layer once the edit is left. A comment that is too long is cut
// and shown but not stored yet; the focus returns to the edit, and leaving it again stores the
// shortened text.
void CDlgLayerFilter::OnKillfocusEdLfltCmnt() {
    UpdateData(TRUE);
    if (m_strComment.size() > kMaxComment) {
        m_strComment = cutComment(m_strComment);
        m_edComment->setText(m_strComment);
        _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, kMaxComment);
        m_edComment->setFocus();
        return;
    }
    if (m_nActiveLayer >= 1 && m_nActiveLayer <= int(m_pWork.size()))
        setLayerComment(m_pWork[size_t(m_nActiveLayer - 1)], m_strComment);
}

void CDlgLayerFilter::OnBnBackShow() {
    // The switches have to be read before the colour combos are enabled, since EnableColourCombos
    // looks at the members.
    UpdateData(TRUE);
    EnableColourCombos();
}

// Writes one "number,comment" line for each number from 1 to kLayers, also for layers without a
// comment. The array must hold at least kLayers entries.
QString CDlgLayerFilter::CommentFileText(const CZlLayer* layers) {
    QString text;
    for (int n = 1; n <= kLayers; ++n)
        text += QString::number(n) + u',' + layerComment(layers[n - 1]) + QStringLiteral("\r\n");
    return text;
}

// Reads such lines back and returns how many were applied. Lines without a comma or with a number
// outside 1 to kLayers are skipped; a repeated number counts again and its last line wins. The
// array needs kLayers entries here too.
int CDlgLayerFilter::ApplyCommentText(const QString& text, CZlLayer* layers) {
    int set = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // The last line may lack a line break; next then points to the end of the text and the
        // loop finishes after it.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0) end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r')) line.chop(1);
        start = next;
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0) continue;
        const int n = commentLayerNumber(line.left(comma));
        if (n < 1 || n > kLayers) continue;
        // Only the first comma separates, so a comment may contain commas: "12,A,B" gives layer 12
        // the comment "A,B". Nothing after the comma clears the comment, and a long text is cut.
        setLayerComment(layers[n - 1], line.mid(comma + 1).toString());
        ++set;
    }
    return set;
}

void CDlgLayerFilter::OnBnCmtWr() {
    CKFileDialog dlg(0, u"csv", {}, 0, kCommentFilterWrite, this);
    if (dlg.DoModal() != IDOK) return;
    if (ListShown()) GetListDetail();
    // The filter index counts from 1: entries 3 and 4 are the Unicode ones.
    const bool unicode = dlg.GetFilterIndex() >= 3;
    if (!muSaveTxtFile(dlg.GetPathName(), CommentFileText(m_pWork.data()), unicode ? 0 : 1))
        _ZilMessageBox(1002, MB_OK | MB_ICONEXCLAMATION);
}

void CDlgLayerFilter::OnBnCmtRd() {
    CKFileDialog dlg(1, u"csv", {}, 0, kCommentFilterRead, this);
    if (dlg.DoModal() != IDOK) return;
    // Needed because the full SetListDetail below rewrites the list from the working table; layers
    // the file does not mention would otherwise lose edits made in the list.
    if (ListShown()) GetListDetail();
    QString text;
    if (!muLoadTxtFile(dlg.GetPathName(), text)) {
        _ZilMessageBox(1002, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ApplyCommentText(text, m_pWork.data());
    SetListDetail(0);
    if (m_nActiveLayer >= 1) {
        m_strComment = layerComment(m_pWork[size_t(m_nActiveLayer - 1)]);
        m_edComment->setText(m_strComment);
    }
}

// Saves the lock, confirmation and markup settings and the layer colours as they stand in the
// dialog, accepted or not. Controls and list are read first so that the file gets the latest
// input.
void CDlgLayerFilter::OnBnColWr() {
    CKFileDialog dlg(0, u".LC13", {}, 0, kColourFilter, this);
    if (dlg.DoModal() != IDOK) return;
    UpdateData(TRUE);
    if (ListShown()) GetListDetail();
    LayerColourSet set;
    set.backSw = BYTE(m_bBackColor ? 1 : 0);
    set.onlySw = BYTE(m_bOnlyColor ? 1 : 0);
    set.confSw = BYTE(m_bConfColor ? 1 : 0);
    set.markupSw = BYTE(m_bHideMarkup ? 1 : 0);
    set.colBack = m_clrBack;
    set.colOnly = m_clrOnly;
    // The limit kLayers keeps the markup row out of the file, and the second condition covers a
    // table with fewer layers.
    for (int r = 0; r < kLayers && r < int(m_pWork.size()); ++r)
        set.colours[size_t(r)] = m_pWork[size_t(r)].m_dwColor;
    CkProfileLayerValue file;
    const QString path = dlg.GetPathName();
    if (!file.WriteDialogData(path, set))
        _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
}

void CDlgLayerFilter::OnBnColRd() {
    CKFileDialog dlg(1, u".LC13", {}, 0, kColourFilter, this);
    if (dlg.DoModal() != IDOK) {
        UpdateData(FALSE);
        return;
    }
    const QString path = dlg.GetPathName();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        _ZilMessageBox(1002, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (ListShown()) GetListDetail();
    CkProfileLayerValue file;
    LayerColourSet set;
    // The file is read into a local set and taken over only after success, so a file that cannot
    // be read leaves the dialog's settings as they were.
    if (!file.ReadDialogData(path, set)) {
        _ZilMessageBox(1002, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_bBackColor = set.backSw ? 1 : 0;
    m_bOnlyColor = set.onlySw ? 1 : 0;
    m_bConfColor = set.confSw ? 1 : 0;
    m_bHideMarkup = set.markupSw ? 1 : 0;
    m_clrBack = set.colBack;
    m_clrOnly = set.colOnly;
    for (int r = 0; r < kLayers && r < int(m_pWork.size()); ++r)
        m_pWork[size_t(r)].m_dwColor = set.colours[size_t(r)];
    SetListDetail(0);
    UpdateData(FALSE);
    EnableColourCombos();
}

// Collects the visible view, checks the active layer and only then writes to the caller's layers
// and the drawing's settings. The early returns lie before the first write, so the dialog stays
// open with the caller's data unchanged.
void CDlgLayerFilter::OnOK() {
    if (!UpdateData(TRUE)) return;
    m_bChanged = 0;
    if (ListShown())
        GetListDetail();
    else
        TakeShowBoxes();
    const int active = m_nActiveLayer - 1;
    if (active < 0 || active >= int(m_pWork.size())) return;
    CZlLayer& act = m_pWork[size_t(active)];
    if (act.m_byStatus & CZlLayer::ST_HIDDEN) {
        _ZilMessageBox(2114, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Done before the comparison below, so that m_bChanged refers to the states really stored.
    act.m_byStatus &= BYTE(~(CZlLayer::ST_BACK | CZlLayer::ST_ONLY));
    if (m_pLayers)
        for (int r = 0; r < MarkupRow(); ++r) {
            // Each comparison must come before its assignment; afterwards both sides would be
            // equal and no change would be noticed. The markup row is left out because the
            // caller's array has no place for it.
            if (!sameLayer(m_pLayers[r], m_pWork[size_t(r)])) m_bChanged = 1;
            m_pLayers[r] = m_pWork[size_t(r)];
        }
    if (CZlEnv* env = m_pDrawing ? m_pDrawing->ckGetCZlEnv() : nullptr) {
        const BYTE back = BYTE(m_bBackColor ? 1 : 0), only = BYTE(m_bOnlyColor ? 1 : 0),
                   conf = BYTE(m_bConfColor ? 1 : 0), markup = BYTE(m_bHideMarkup ? 1 : 0);
        // The same order applies here: the old settings are compared first and overwritten
        // afterwards.
        if (env->m_byBackSSw != back || env->m_byOnlySSw != only || !(env->m_mcColBack == m_clrBack) ||
            !(env->m_mcColOnly == m_clrOnly) || env->m_byConfCSw != conf || env->m_byMarkupSw != markup)
            m_bChanged = 1;
        env->m_byBackSSw = back;
        env->m_byOnlySSw = only;
        env->m_mcColBack = m_clrBack;
        env->m_mcColOnly = m_clrOnly;
        env->m_byConfCSw = conf;
        env->m_byMarkupSw = markup;
    }
    EndDialog(IDOK);
}

// Sends clicks and focus losses to their handlers. With cmdUI set the call only asks for a
// command's state, so nothing may be carried out, and the base class gets it.
BOOL CDlgLayerFilter::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (int(id)) {
        case IDC_VIEW_CMT:
            OnRdLfltCmd();
            return TRUE;
        case IDC_VIEW_IMG:
            OnRdLfltImg();
            return TRUE;
        case IDC_SHOW_ALL:
            SetCheck(1, -1, -1, 1);
            return TRUE;
        case IDC_HIDE_ALL:
            SetCheck(0, -1, -1, 1);
            return TRUE;
        case IDC_SHOW_RANGE:
        case IDC_HIDE_RANGE: {
            const bool show = int(id) == IDC_SHOW_RANGE;
            CDlgLayerRange range(this);
            range.m_pszTitle = show ? u"レイヤ任意表示" : u"レイヤ任意非表示";
            range.m_nIDHelp = show ? 26078 : 26077;
            if (range.DoModal() == IDOK) SetCheck(show ? 1 : 0, range.m_strRange);
            return TRUE;
        }
        case IDC_INVERT:
            SetCheckReverse();
            return TRUE;
        case IDC_CMT_WRITE:
            OnBnCmtWr();
            return TRUE;
        case IDC_CMT_READ:
            OnBnCmtRd();
            return TRUE;
        case IDC_COL_WRITE:
            OnBnColWr();
            return TRUE;
        case IDC_COL_READ:
            OnBnColRd();
            return TRUE;
        case IDC_BACK_SW:
        case IDC_ONLY_SW:
            OnBnBackShow();
            return TRUE;
        default:
            break;
        }
        for (int k = 0; k < 8; ++k) {
            const bool image = int(id) == kImageIds[k];
            // A click on a thumbnail first makes its layer active and then takes the same path as
            // its box, which forces the box of the active layer on. For the markup cell the
            // activation is refused and only the box state is applied.
            if (image) ChangeActiveLayer(m_nTopRow + k);
            if (image || int(id) == IDC_SHOW0 + k) {
                auto* box = dynamic_cast<QAbstractButton*>(GetDlgItem(IDC_SHOW0 + k));
                ChangeDisplayLayer(m_nTopRow + k, kColLayer, box && box->isChecked() ? 1 : 0);
                return TRUE;
            }
        }
    }
    if (!cmdUI && code == int(EN_KILLFOCUS)) {
        if (int(id) == IDC_ACTIVE) {
            OnKillfocusEdLfltLayerno();
            return TRUE;
        }
        if (int(id) == IDC_COMMENT) {
            OnKillfocusEdLfltCmnt();
            return TRUE;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

LRESULT CDlgLayerFilter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotifyMsg) {
        // The list packs its position as row * 65536 + column: 131075 is row 2, column 3.
        const int row = int(lParam / 65536), col = int(lParam % 65536);
        if (wParam == KELN_CHECK) {
            ChangeDisplayLayer(row, col, m_lstLayers->GetCheck(row, col));
        } else if (wParam == KELN_DBLCLK && row >= 0 && row < m_lstLayers->GetItemCount()) {
            // ChangeActiveLayer does nothing for the row already active, so the check is set here
            // to cover a double click on that row.
            m_lstLayers->SetCheck(row, kColLayer, 1);
            ChangeActiveLayer(row);
        }
        return 0;
    }
    return CqnDialog::WindowProc(message, wParam, lParam);
}

// ---- CDlgLayerRange

QString& CDlgLayerRange::RememberedRange() {
    static QString range = QStringLiteral("1-255");
    return range;
}

CDlgLayerRange::CDlgLayerRange(QWidget* parent) : CqnDialog(IDD, parent) {
    setWindowTitle(QStringLiteral(u"レイヤ任意表示"));
}

void CDlgLayerRange::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral(u"レイヤ範囲指定(&V)："), this);
    auto* edit = new CqnEdit(this);
    tvui::SetDlgCtrlID(edit, IDC_RANGE);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit, 1);
    top->addLayout(row);
    top->addWidget(new QLabel(QStringLiteral(u"(文例： 99-99,9,99-99)"), this));
    auto* end = new QHBoxLayout;
    end->addStretch(1);
    const std::pair<int, const char16_t*> standard[] = {
        {IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : standard) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        end->addWidget(b);
    }
    top->addLayout(end);
}

BOOL CDlgLayerRange::OnInitDialog() {
    CqnDialog::OnInitDialog();
    // Runs after the constructor's default title, so the caller must set m_pszTitle before
    // DoModal.
    if (m_pszTitle) setWindowTitle(QString::fromUtf16(m_pszTitle));
    SetEditLimitTextLen(IDC_RANGE, kMaxRange);
    if (auto* e = dynamic_cast<QLineEdit*>(GetDlgItem(IDC_RANGE))) e->setText(RememberedRange());
    return TRUE;
}

// Accepts the text only if each piece can be read and lies within 1 to kLayers; the caller can
// then parse m_strRange again without meeting an error. Anything else, an empty text included,
// keeps the dialog open with the last accepted range.
void CDlgLayerRange::OnOK() {
    auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(IDC_RANGE));
    if (!edit) return;
    const QString text = edit->text();
    if (!text.isEmpty()) {
        int pos = 0;
        UINT message = 0;
        // The parser receives pos by reference and the loop depends on it moving forward with each
        // piece it accepts. For "1-5,9" the pieces are 1 to 5 and then 9.
        while (pos < int(text.size())) {
            int a = 0, b = 0;
            if (!_kParseLayerRange(text, pos, a, b)) {
                message = 2115;
                break;
            }
            if (a < 1 || a > kLayers || b < 1 || b > kLayers) {
                message = 2116;
                break;
            }
        }
        if (message == 0) {
            m_strRange = text;
            RememberedRange() = text;
            EndDialog(IDOK);
            return;
        }
        _ZilMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    // Reached for empty input without a message and for bad input after one.
    edit->setText(RememberedRange());
    edit->setFocus();
}
