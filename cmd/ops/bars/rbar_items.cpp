/*
 * Turns the records of an option bar table into live child controls and sends what the person
 * enters back to the bar as WM_COMMAND messages. A code first picks a class in _ckNewRBarItem;
 * ckCreate then fits the rectangle, builds the window style from the record's flags, makes the
 * control, fills it, and in nearly all classes ends in finish for font, enabling and tab stop.
 * Edits and remembered-value combos also report changed text when the focus leaves, with
 * g_leavingBox set while the bar handles it. The remembered-value combos load their list after
 * creation and write it back on new values and on destruction.
 */
#include "cmd/ops/bars/rbar_items.h"

#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/notify.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_small.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr DWORD kStaticCenter = 0x0001; // SS_CENTER
constexpr DWORD kFlatFaceless = 0x0800; // the kit's frameless bitmap-button face
constexpr DWORD kTwoPartStyle = 0x0400; // two-part style bit of the bitmap list button

// A null text pointer becomes an empty string, which the callers take as no text: a label is then
// not made at all, while menu buttons and combos skip their fill step.
QString defText(const CKRBarItemDef& def) {
    return def.data.text ? QString::fromUtf16(def.data.text) : QString();
}

// Window style bits of the record's flags shared by every control.
DWORD baseStyle(const CKRBarItemDef& def) {
    DWORD style = WS_CHILD;
    // Visibility is stored inverted in the record: a control is visible unless RBF_HIDDEN is set,
    // so a record with no flags gives a visible control without a tab stop.
    if (!(def.flags & RBF_HIDDEN)) style |= WS_VISIBLE;
    if (def.flags & RBF_TABSTOP) style |= WS_TABSTOP;
    return style;
}

// What every item does after its control exists: disabled with 0x0002, the bar font, and the
// tab stop of the record (a control without it takes the focus by click only).
void finish(QWidget* w, const CKRBarItemDef& def, const QFont* font) {
    // A child takes the bar's font by itself; another font is set explicitly.
    if (font && w->font() != *font) w->setFont(*font);
    if (def.flags & RBF_DISABLED) w->setEnabled(false);
    // Only a policy that contains the Tab bit is cut down to ClickFocus. A control that takes no
    // focus at all keeps its NoFocus and does not become clickable into focus here.
    if (!(def.flags & RBF_TABSTOP) && (w->focusPolicy() & Qt::TabFocus))
        w->setFocusPolicy(w->focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
}

// Lock mode of the record's flags, in the order 0x20, 0x40, 0x80, 0x100 (the last wins); -1
// when none is set.
int lockModeOf(WORD flags) {
    // RBF_LOCK1 together with RBF_LOCK0 gives 0, because the test for 0 comes last. Callers must
    // compare with >= 0, as 0 is a real mode and -1 means leave the control's own mode alone.
    int mode = -1;
    if (flags & RBF_LOCK1) mode = 1;
    if (flags & RBF_LOCK2) mode = 2;
    if (flags & RBF_LOCK3) mode = 3;
    if (flags & RBF_LOCK0) mode = 0;
    return mode;
}

// Value items default to lock mode 2 and always switch the input method off.
WORD valueFlags(WORD flags) {
    // Flags of 0 come out as RBF_LOCK2 | RBF_FEPOFF; a record that names a lock keeps it.
    // RBF_NOFEP has to be cleared as well, or CRBI_Edit::ckCreate would take its branch that turns
    // automatic switching off in both directions.
    if (!(flags & (RBF_LOCK1 | RBF_LOCK2 | RBF_LOCK3 | RBF_LOCK0))) flags |= RBF_LOCK2;
    flags &= WORD(~(RBF_FEPON | RBF_NOFEP));
    flags |= RBF_FEPOFF;
    return flags;
}

// The field height of a font: its height + 4.
int fieldHeight(const QFont* font, const QWidget* w) {
    const QFontMetrics fm(font ? *font : w->font());
    return fm.height() + 4;
}

// The result is a heap image that the callers hand to the control's SetBitmap; nothing in these
// functions deletes it. Null stands both for number 0 and for a picture that cannot be loaded, and
// callers use it to choose a fallback.
QImage* loadBitmap(UINT id) {
    if (id == 0) return nullptr;
    QImage image = tvui::LoadResBitmap(id);
    if (image.isNull()) return nullptr;
    return new QImage(std::move(image));
}

// A square picture of side about size holding the first letter of a tip text, black on the
// bitmaps' transparent grey; null for an empty text.
QImage* tipPicture(const QString& tip, int size, const QFont* font) {
    const QString letter = tip.trimmed().left(1);
    // A size of 24 gives a picture of 18 by 18 with a 16 pixel letter. Sizes from 7 to 14 all give
    // the minimum side of 8, and 6 or less gives no picture.
    if (letter.isEmpty() || size <= 6) return nullptr;
    const int side = std::max(8, size - 6);
    auto* image = new QImage(side, side, QImage::Format_RGB32);
    image->fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(image);
    QFont f = font ? *font : QFont();
    f.setPixelSize(std::max(6, side - 2));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, letter);
    return image;
}

// A combo's rectangle: its fixed height centred 2 pixels high when it is smaller than the item.
void placeCombo(CRect& rect, int fixHeight) {
    // With an item from 0 to 40 and a fixed height of 20, the top becomes 0 + 10 - 2 = 8 and the
    // bottom 8 + 20 + 6 = 34. An item no more than 6 pixels higher than the fixed height, or a
    // fixed height of 0 or less, leaves the rectangle as it is.
    const int h = rect.Height();
    if (fixHeight > 0 && fixHeight + 6 < h) {
        rect.top = rect.top + (h - fixHeight) / 2 - 2;
        rect.bottom = rect.top + fixHeight + 6;
    }
}

} // namespace

// This is a sideways cast: QWidget and CRBI_Base are unrelated, and only an object that derives
// from both passes. It needs the run-time type, so a static_cast cannot replace it. A null control
// gives null.
CRBI_Base* _ckRBarItemOf(QWidget* control) { return dynamic_cast<CRBI_Base*>(control); }

UINT _ckRBarBitmapId(UINT id) {
    // Zero has to stay zero because loadBitmap reads it as no picture; adding 500 would turn it
    // into a real number. With large buttons 9024 becomes 9524.
    if (id == 0) return 0;
    return _CKMVar::sm_nTBarBtnSize ? id + 500 : id;
}

// ---- boxes left by the person ------------------------------------------------------------

namespace {

// True only while reportLeftBox is inside its SendMessage call. That depends on the message being
// handled before the call returns; a posted message would find the flag already false.
bool g_leavingBox = false;

// The focus went where the person put it (a click, Tab, a key, the program's next box); not to
// another window, a menu or the box's own list.
bool leftForAnotherControl(const QFocusEvent* e) {
    // Focus reasons not listed count as a real move to another control, including the one Qt gives
    // when the program calls setFocus without a reason.
    switch (e->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

// Reports the box's changed text to its bar with the code of its Enter, before whatever took
// the focus goes on (a click into the drawing uses the value typed).
void reportLeftBox(QWidget* control, UINT code) {
    // The registered notify owner comes before the Qt parent, so a box can report to a window
    // other than the one that contains it. With neither there is nobody to tell, and the text
    // stays unreported.
    CKWnd* owner = tvui::GetNotifyOwner(control);
    QWidget* target = owner ? owner->widget() : control->parentWidget();
    if (!target) return;
    g_leavingBox = true;
    // The words are packed as WM_COMMAND expects: control id in the low half, notification code in
    // the high half. Sending rather than posting lets the bar take the value before the newly
    // focused control acts.
    tvui::SendMessage(target, WM_COMMAND, WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(control)), WORD(code))),
                      LPARAM(control));
    g_leavingBox = false;
}

} // namespace

bool _ckIsLeavingRBarBox() { return g_leavingBox; }

// ---- factory ------------------------------------------------------------------------------

CRBI_Base* _ckNewRBarItem(UINT code) {
    // The bits above the low 12 are dropped before any test. The code ranges do not overlap, so
    // the order of the tests decides nothing; a new code must keep to that. Items are built
    // without a Qt parent, so until ckCreate attaches one, only the caller can free them.
    code &= RBC_MASK;
    auto in = [code](UINT a, UINT b) { return code >= a && code <= b; };
    if (code == 3) return new CRBI_SepLin;
    if (code == 4) return new CRBI_Label;
    if (code == 5) return new CRBI_BtnPrev;
    if (code == 6) return new CRBI_BtnNext;
    if (in(7, 23) || in(183, 189)) return new CRBI_Button;
    if (in(24, 30) || code == 180 || code == 182 || code == 190 || code == 191) return new CRBI_CheckBox;
    if (in(31, 40)) return new CRBI_Edit;
    if (in(41, 45) || code == 178 || code == 179 || code == 181) return new CRBI_ComboBox;
    if (in(46, 50)) return new CRBI_BtnMenu;
    if (in(51, 60) || code == 192) return new CRBI_BtnBmp;
    if (in(61, 80)) return new CRBI_BtnBmpList;
    if (in(81, 90)) return new CRBI_ChkBmp;
    switch (code) {
    case 91:
    case 103:
        return new CRBI_BtnColor;
    case 92:
    case 104:
        return new CRBI_BtnColorC;
    case 93:
    case 105:
    case 131:
        return new CRBI_BtnColorPen;
    case 94:
        return new CRBI_BtnColorT;
    case 95:
        return new CRBI_BtnColorPt;
    case 96:
        return new CRBI_BtnColorDim;
    case 97:
    case 106:
    case 132:
        return new CRBI_BtnRCMode;
    case 98:
    case 107:
        return new CRBI_BtnLinType;
    case 99:
    case 108:
    case 134:
        return new CRBI_BtnPen;
    case 100:
        return new CRBI_BtnLayer;
    case 102:
    case 139:
        return new CRBI_BtnXYMode;
    case 129:
    case 130:
        return new CRBI_CmbColor;
    case 133:
        return new CRBI_CmbLinType;
    case 135:
    case 137:
        return new CRBI_CmbLayer;
    case 136:
        return new CRBI_CmbLayerSel;
    case 138:
        return new CRBI_CmbLinStyle;
    case 144:
        return new CRBI_ComboFont;
    case 140:
    case 141:
        return new CRBI_ComboScale;
    case 164:
    case 165:
        return new CRBI_ComboR;
    case 166:
        return new CRBI_ComboDiameter;
    case 169:
    case 170:
        return new CRBI_ComboDistPN;
    case 156:
    case 158:
    case 161:
        return new CRBI_EditXY;
    default:
        break;
    }
    // Code 147 shares the radius edit although its tip speaks of a diameter, since both use the
    // same value range. Codes that match nothing, such as 101 or 112 to 120, give null even though
    // _ckGetItemTipText has a text for them.
    if (in(145, 147)) return new CRBI_EditR;
    if (in(148, 151)) return new CRBI_EditLen;
    if (in(152, 155)) return new CRBI_EditAngle;
    if (code == 167 || code == 168 || in(171, 173)) return new CRBI_ComboLength;
    if (in(174, 177)) return new CRBI_ComboAngle;
    return nullptr;
}

QString _ckGetItemTipText(UINT code, UINT flags) {
    code &= RBC_MASK;
    auto in = [code](UINT a, UINT b) { return code >= a && code <= b; };
    // In the chain below, the comma joins two assignments into one statement, so rightLock is set
    // only together with the tip of its own branch. It marks the inputs that can be confirmed with
    // the right button.
    const char16_t* tip = nullptr;
    bool rightLock = false;
    if (in(91, 96) || in(129, 131)) tip = u"カラー";
    else if (code == 97 || code == 132) tip = u"実・仮";
    else if (code == 98 || code == 133) tip = u"線種";
    else if (code == 99 || code == 134) tip = u"ペン";
    else if (code == 100 || code == 101 || in(135, 137)) tip = u"レイヤ";
    else if (code == 102 || code == 139) tip = u"座標入力方式";
    else if (code == 109 || code == 110) tip = u"半径測定";
    else if (code == 112 || code == 113) tip = u"長さ測定";
    else if (code == 114) tip = u"高さ測定";
    else if (code == 115) tip = u"幅測定";
    else if (in(116, 120)) tip = u"角度測定";
    else if (code == 138) tip = u"線分スタイル";
    else if (code == 140) tip = u"スケール入力", rightLock = true;
    else if (code == 141) tip = u"スケール入力";
    else if (code == 144) tip = u"フォント";
    else if (code == 145 || code == 146 || code == 164 || code == 165) tip = u"半径入力", rightLock = true;
    else if (code == 147 || code == 166) tip = u"直径入力", rightLock = true;
    else if (code == 148 || code == 167 || code == 168) tip = u"長さ入力", rightLock = true;
    else if (code == 149 || code == 171) tip = u"高さ入力", rightLock = true;
    else if (code == 150 || code == 151 || code == 172 || code == 173) tip = u"幅入力", rightLock = true;
    else if (in(152, 155) || in(174, 177)) tip = u"角度入力", rightLock = true;
    else if (code == 156 || code == 158 || code == 161) tip = u"座標入力: 文字クリックで入力方式切替え";
    else if (code == 169 || code == 170) tip = u"間隔入力", rightLock = true;
    // A code without an entry gives a null string. Codes 103 to 108 are such a case: they have
    // items but no default tip.
    if (!tip) return QString();
    QString text = QString::fromUtf16(tip);
    // The flags tested are the caller's, before valueFlags adds its default. Code 145 with
    // RBF_LOCK1 gives "半径入力: 右ボタンで確定"; code 141 keeps its plain text with the same flag.
    if (rightLock && (flags & RBF_LOCK1)) text += QStringLiteral(u": 右ボタンで確定");
    return text;
}

// ---- separator and label -----------------------------------------------------------------

BOOL CRBI_SepLin::ckCreate(CZilDoc*, const CKRBarItemDef&, const QFont*, QWidget* parent, CRect& rect, UINT) {
    if (!parent) return 0;
    // Works on a copy, so the bar still advances by the full width of the record and not by the
    // thin line.
    CRect r = rect;
    if (r.Width() > 2) {
        // An item from 100 to 110 puts the line at 100 + 4 - 1 = 103, ending at 105. Widths of 2
        // or less are used unchanged.
        r.left = r.left + (r.Width() - 2) / 2 - 1;
        r.right = r.left + 2;
    }
    r.bottom = rect.bottom + 3;
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Sunken);
    setParent(parent);
    setGeometry(r.toQRect());
    // The separator gets -1, the usual Windows id for static controls, in place of the id passed
    // in, so it takes up no command id.
    tvui::SetDlgCtrlID(this, -1);
    setEnabled(false);
    // Qt hides a widget when it is given a new parent, so it must be shown explicitly after
    // setParent.
    show();
    return 1;
}

BOOL CRBI_Label::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                          UINT id) {
    const QString text = defText(def);
    // The null check on parent has to stand before the metrics, which fall back to the parent's
    // font.
    if (text.isEmpty() || !parent) return 0;
    const QFontMetrics fm(font ? *font : parent->font());
    const int th = fm.height();
    const int h = rect.Height();
    // The caller's rectangle itself is changed, in height as well as width. An item 24 high with a
    // 16 pixel font moves down by 4 and becomes 16 high.
    rect.top = rect.top + (h - th) / 2;
    rect.bottom = rect.top + th;
    // Only a record without a width is measured from its text; a given width is kept even if the
    // text is longer.
    if (rect.Width() <= 0) rect.right = rect.left + fm.horizontalAdvance(text) + 1;
    SetTransparent(TRUE);
    if (!Create(text, baseStyle(def) | kStaticCenter, rect, parent, id)) return 0;
    setAlignment(Qt::AlignCenter);
    finish(this, def, font);
    return 1;
}

// ---- buttons ------------------------------------------------------------------------------

BOOL CRBI_Button::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                           UINT id) {
    // The rectangle is used as it comes. Unlike the bitmap buttons, a text button derives no width
    // from its height, so the record has to supply one.
    SetTransparent(TRUE);
    if (!Create(defText(def), baseStyle(def) | BS_PUSHBUTTON, rect, parent, id)) return 0;
    finish(this, def, font);
    return 1;
}

BOOL CRBI_CheckBox::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                             UINT id) {
    SetTransparent(TRUE);
    // BS_AUTOCHECKBOX makes the control switch its own mark on a click, so the bar does not have
    // to set it.
    if (!Create(defText(def), baseStyle(def) | BS_AUTOCHECKBOX, rect, parent, id)) return 0;
    finish(this, def, font);
    return 1;
}

void CRBI_BtnBmp::fitWidth(CRect& rect) const {
    // A record without a width gives a square button.
    if (rect.Width() <= 0) rect.right = rect.left + rect.Height();
}

// Overrides the record's width even when one is given: a height of 24 gives 16, and 25 also gives
// 16 because the division drops the rest. CRBI_BtnNext inherits this.
void CRBI_BtnPrev::fitWidth(CRect& rect) const { rect.right = rect.left + rect.Height() * 2 / 3; }

BOOL CRBI_BtnBmp::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                           UINT id) {
    // fitWidth, buttonStyle and bitmapOf are virtual, which lets the check and previous/next
    // variants share this one creation path. The width must be settled before Create uses the
    // rectangle.
    fitWidth(rect);
    DWORD style = baseStyle(def) | buttonStyle();
    // The cast also succeeds for CRBI_BtnNext, which derives from CRBI_BtnPrev, so both arrows get
    // the frameless face.
    if (dynamic_cast<CRBI_BtnPrev*>(this)) style |= kFlatFaceless;
    SetTransparent(TRUE);
    if (!Create(QString(), style, rect, parent, id)) return 0;
    // The number kept is the one really asked for, so with large buttons it is already 500 higher
    // than the record's. There is no second try with the plain number here, unlike in
    // CRBI_BtnBmpList.
    m_nBitmapAsked = _ckRBarBitmapId(bitmapOf(def));
    QImage* bitmap = loadBitmap(m_nBitmapAsked);
    // Set before the fallback below replaces the pointer, so a button showing only a letter still
    // counts as not loaded.
    m_bBitmapLoaded = bitmap != nullptr;
    // A picture the program does not have: the first letter of the button's tip, so that the
    // button is not blank.
    if (!bitmap)
        bitmap = tipPicture(def.tip ? QString::fromUtf16(def.tip) : _ckGetItemTipText(def.code, def.flags),
                            rect.Height(), font);
    // The pointer can still be null here, when the picture is missing and there is no tip text to
    // take a letter from.
    SetBitmap(bitmap);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnBmpList::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                               UINT id) {
    const bool twoPart = !(def.flags & RBF_NODROP);
    // The square width comes first and the 10 extra pixels of the two-part form after it: a 24
    // high item without a width ends up 34 wide, or 24 with RBF_NODROP. The change goes back to
    // the bar through rect.
    if (rect.Width() <= 0) rect.right = rect.left + rect.Height();
    if (twoPart) rect.right += 10;
    DWORD style = baseStyle(def);
    if (!twoPart) style &= ~kTwoPartStyle;
    SetTransparent(TRUE);
    if (!Create(style, rect, parent, id)) return 0;
    Enable2Part(twoPart ? TRUE : FALSE);
    const CKRBarBmpList* list = def.data.list;
    if (list && list->count > 0) {
        // The vectors run parallel, and an entry without a picture or text keeps its empty slot.
        // Skipping it instead would shift the later entries against their indexes.
        std::vector<QImage*> images(size_t(list->count), nullptr);
        std::vector<QString> texts(size_t(list->count));
        m_aLoaded.assign(size_t(list->count), 0);
        for (int i = 0; i < list->count; ++i) {
            const UINT n = list->bitmaps ? list->bitmaps[i] : 0;
            if (n != 0) {
                // The large variant, falling back to the plain picture.
                const UINT large = _ckRBarBitmapId(n);
                QImage* image = loadBitmap(large);
                UINT used = large;
                // The assignment inside the call records which number was tried last. For entry
                // 300 with large buttons, 800 is tried first and then 300; m_aLoaded receives
                // whichever loaded, or stays 0 if neither did.
                if (!image && large != n) image = loadBitmap(used = n);
                if (image) m_aLoaded[size_t(i)] = used;
                images[size_t(i)] = image;
            }
            if (list->texts && list->texts[i]) texts[size_t(i)] = QString::fromUtf16(list->texts[i]);
        }
        // The two vectors end with this block, while the images they point to live on.
        SetBitmap(list->count, images.data(), texts.data());
    }
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnMenu::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                            UINT id) {
    // The 12 pixels are added to the record's width whatever it is, so the bar's next item starts
    // that much further right.
    rect.right += 12;
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    const QString text = defText(def);
    if (!text.isEmpty()) SetMenuText(text, 0);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnColor::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                             UINT id) {
    // Face types from 0 up ignore the record's width: a height of 24 gives 36. With -1 the
    // record's width stands.
    if (m_nFaceType >= 0) rect.right = rect.left + rect.Height() + 12;
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    // Types 0 and -1 both leave the face the control starts with; they differ only in the width
    // rule above.
    if (m_nFaceType > 0) SetFaceType(m_nFaceType);
    SetColorInf(m_nColorInf);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnRCMode::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                              UINT id) {
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnLinType::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                               UINT id) {
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    // CRBI_CmbLinType makes the same call, so a change made in one place only would let the button
    // and the list differ.
    SetLineTypeTab(16, nullptr);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnPen::ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                           UINT id) {
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    // Without a document or its base the button is still made, just without pen data.
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    if (base) {
        const CZlEnv* env = base->ckGetCZlEnv();
        // One width for each pen index from 0 to 7. They are read once, at creation; nothing here
        // follows later changes of the environment.
        double widths[8];
        for (int i = 0; i < 8; ++i) widths[i] = env->kGetEnvPlotPenWd(i);
        SetPenInf(env->m_mcPenColors, widths);
    }
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnLayer::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                             UINT id) {
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    finish(this, def, font);
    return 1;
}

BOOL CRBI_BtnXYMode::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                              UINT id) {
    SetTransparent(TRUE);
    if (!Create(baseStyle(def), rect, parent, id)) return 0;
    finish(this, def, font);
    return 1;
}

// ---- edits -------------------------------------------------------------------------------

BOOL CRBI_Edit::ckCreate(CZilDoc*, const CKRBarItemDef& record, const QFont* font, QWidget* parent, CRect& rect,
                         UINT id) {
    // The record comes in as const, so the adjusted flags go into a copy. Plain edits use the
    // record's flags unchanged.
    CKRBarItemDef def = record;
    if (isValueEdit()) def.flags = valueFlags(def.flags);
    CRect r = rect;
    r.top += 1;
    r.bottom -= 1;
    // An item from 0 to 30 with a 16 pixel font has a field height of 20, less than the 28 left
    // after the margins, so the edit runs from 5 to 25. If the font needs more room, the edit
    // keeps the one pixel margins. The caller's rect is not changed.
    const int fh = fieldHeight(font, parent ? parent : this);
    if (fh < r.Height()) {
        r.top = rect.top + (rect.Height() - fh) / 2;
        r.bottom = r.top + fh;
    }
    DWORD style = baseStyle(def) | WS_BORDER | ES_AUTOHSCROLL;
    if (def.flags & RBF_READONLY) style |= ES_READONLY;
    if (!Create(style, r, parent, id)) return 0;
    const int lock = lockModeOf(def.flags);
    if (lock >= 0) SetLockMode(lock);
    // RBF_NOFEP wins over the other two flags and stops automatic switching both ways. Without it,
    // switching off is the default: RBF_FEPON alone gives on without off, RBF_FEPON with
    // RBF_FEPOFF gives both, and no RBF_FEPON gives off only.
    if (def.flags & RBF_NOFEP) {
        EnableFepAutoOn(FALSE);
        EnableFepAutoOff(FALSE);
    } else {
        EnableFepAutoOn((def.flags & RBF_FEPON) ? TRUE : FALSE);
        EnableFepAutoOff((def.flags & RBF_FEPON) ? ((def.flags & RBF_FEPOFF) ? TRUE : FALSE) : TRUE);
    }
    EnableExternPopupEdit(TRUE);
    finish(this, def, font);
    return 1;
}

void CRBI_Edit::focusOutEvent(QFocusEvent* e) {
    CRBI_Ctrl<CorEdit>::focusOutEvent(e);
    // A hidden, unchanged or read-only edit stays silent. The modified mark is not cleared here,
    // so the next leave reports again unless the bar's handling resets it.
    if (isVisible() && isModified() && !isReadOnly() && leftForAnotherControl(e)) reportLeftBox(this, ORN_ENTER);
}

BOOL CRBI_EditXY::ckCreate(CZilDoc*, const CKRBarItemDef& record, const QFont* font, QWidget* parent, CRect& rect,
                           UINT id) {
    // Stored before Create so that post has its base id from the start. The two fields report as
    // id + 1 and id + 2, so those ids must not be given to other items of the bar.
    m_nCode = id;
    if (!Create(baseStyle(record), rect, parent, id)) return 0;
    // These flags do not pass through valueFlags: without a lock flag the control keeps its own
    // mode, and the input method calls are made only for flags that are set.
    const int lock = lockModeOf(record.flags);
    if (lock >= 0) SetLockMode(lock);
    if (record.flags & RBF_FEPON) EnableFepAutoOn(TRUE);
    if (record.flags & RBF_FEPOFF) EnableFepAutoOff(TRUE);
    EnablePCoord(FALSE);
    EnableXEnterEvent(TRUE);
    finish(this, record, font);
    // Comes after finish, so the font set there is already in place when the fields are laid out.
    ReCalclayout();
    return 1;
}

void CRBI_EditXY::post(UINT id, UINT code) {
    QWidget* target = parentWidget();
    if (!target) return;
    // The cast to QWidget* matters: CRBI_Base is the first base class, so the bare this pointer
    // has a different address, and a receiver reading LPARAM as a widget would get a wrong one.
    tvui::PostMessage(target, WM_COMMAND, WPARAM(MAKELONG(WORD(id), WORD(code))), LPARAM(static_cast<QWidget*>(this)));
}

// With a base id of 1200, Enter in the X field posts 1201 and in the Y field 1202.
void CRBI_EditXY::DoEnter(BOOL fromY) { post(m_nCode + (fromY ? 2 : 1), ORN_ENTER); }

void CRBI_EditXY::DoNotifyLocked(BOOL notify) {
    if (!notify) return;
    const QWidget* focus = QApplication::focusWidget();
    // Anything but the Y field counts as X, including the case where no widget has the focus.
    post(m_nCode + (focus == GetEditY() ? 2 : 1), ORN_CLICKED);
}

// ---- lists -------------------------------------------------------------------------------

BOOL CRBI_ComboBox::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                             UINT id) {
    CRect r = rect;
    placeCombo(r, GetFixHeight(parent));
    DWORD style = baseStyle(def) | CBS_DROPDOWNLIST | WS_VSCROLL;
    if (def.flags & RBF_SORT) style |= CBS_SORT;
    SetTransparent(TRUE);
    if (!Create(style, r, parent, id)) return 0;
    const QString text = defText(def);
    if (!text.isEmpty()) {
        // Each piece up to a "\n"; the last piece is added as it stands.
        QStringList pieces = text.split(QChar(u'\n'));
        // "A\nB\n" splits into A, B and an empty piece, which is dropped so that a closing newline
        // adds no blank row. An empty piece in the middle stays and becomes a blank row.
        if (pieces.size() > 1 && pieces.last().isEmpty()) pieces.removeLast();
        for (const QString& p : pieces) AddString(p);
    }
    // Selects the first row as it stands in the list; with RBF_SORT that need not be the record's
    // first piece.
    if (GetCount() > 0) SetCurSel(0);
    finish(this, def, font);
    return 1;
}

namespace {

// A list of the combo family: the fixed height centred, the bar font, the common flags.
template <class Combo>
BOOL createList(Combo* combo, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id,
                DWORD type) {
    // Places a copy, so the bar's rect stays unchanged. The font is not applied here; callers run
    // finish themselves once the list is filled.
    CRect r = rect;
    placeCombo(r, combo->GetFixHeight(parent));
    combo->SetTransparent(TRUE);
    DWORD style = baseStyle(def) | type | WS_VSCROLL;
    if (def.flags & RBF_SORT) style |= CBS_SORT;
    return combo->Create(style, r, parent, id);
}

} // namespace

BOOL CRBI_CmbColor::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                             UINT id) {
    if (!createList(this, def, font, parent, rect, id, CBS_DROPDOWNLIST)) return 0;
    const int fix = GetFixHeight(parent);
    // Index -1 addresses the closed selection field, not the rows of the list.
    if (fix > 0) SetItemHeight(-1, fix);
    SetColorInf(1);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_CmbLinType::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                               UINT id) {
    if (!createList(this, def, font, parent, rect, id, CBS_DROPDOWNLIST)) return 0;
    SetLineTypeTab(16, nullptr);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_CmbLayer::ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                             UINT id) {
    if (!createList(this, def, font, parent, rect, id, CBS_DROPDOWN)) return 0;
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    if (base) {
        // The plain variant recomputes the layer states before the layer table is handed to the
        // list below; the other order would fill the list from states not yet recomputed.
        if (m_nVariant == 0)
            if (CZlEntGrp* root = doc->thisEntGrpRoot()) root->ckReSetLayerStatus();
        CZlPicInfo* info = base->ckGetCZlPicInfo();
        // Layer numbers start at 1 and the list index at 0, so current layer 1 is passed as 0.
        SetLayerInf(CZlPicInfo::kLayerCn, info->m_layers, info->ckGetDefLayer() - 1, m_nVariant);
    }
    finish(this, def, font);
    return 1;
}

BOOL CRBI_CmbLinStyle::ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent,
                                CRect& rect, UINT id) {
    if (!createList(this, def, font, parent, rect, id, CBS_DROPDOWNLIST)) return 0;
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    // The call is made even without a drawing base, with a null environment.
    SetLStyleInfo(base ? base->ckGetCZlEnv() : nullptr);
    finish(this, def, font);
    return 1;
}

BOOL CRBI_ComboFont::ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                              UINT id) {
    // Lock and input method settings go in before Create here, while the other combos with a lock
    // mode set it afterwards.
    const int lock = lockModeOf(def.flags);
    if (lock >= 0) SetLockMode(lock);
    if (def.flags & RBF_FEPON) EnableFepAutoOn(TRUE);
    if (def.flags & RBF_FEPOFF) EnableFepAutoOff(TRUE);
    if (!createList(this, def, font, parent, rect, id, CBS_DROPDOWN | CBS_AUTOHSCROLL)) return 0;
    // This method adds no rows itself, so the selection works on whatever the control already
    // holds and is skipped if that is nothing.
    if (GetCount() > 0) SetCurSel(0);
    finish(this, def, font);
    return 1;
}

// With "12.5" typed, opening the list saves it. If browsing puts "30" in the field and the list
// closes without a choice, "12.5" is put back; a choice clears the saved text first, so "30"
// stays. This needs CBN_SELCHANGE to arrive before CBN_CLOSEUP. An empty field is not restored,
// since empty means nothing saved.
BOOL CorComboBoxEx::OnChildNotify(UINT code) {
    // Qt leaves the typed text in place when a list is closed; the saved text puts back what
    // a list browse may have replaced.
    if (code == CBN_DROPDOWN) {
        m_strSaved = lineEdit() ? lineEdit()->text() : QString();
    } else if (code == CBN_SELCHANGE) {
        m_strSaved.clear();
    } else if (code == CBN_CLOSEUP && !m_strSaved.isEmpty()) {
        if (lineEdit() && lineEdit()->text() != m_strSaved) lineEdit()->setText(m_strSaved);
        m_strSaved.clear();
    }
    return CorComboBox::OnChildNotify(code);
}

// The name is kept as a pointer, so it must outlive the item, as string literals do. The limit is
// read once here, and a negative setting counts as 0, which remembers nothing.
CRBI_ComboR::CRBI_ComboR(const char16_t* name, double minimum, double maximum)
    : CRBI_Base(minimum, maximum), CorComboBoxEx(nullptr), m_lpszName(name),
      m_nLimit(std::max(0, _CKMVar::sm_cnListBackup)) {}

CRBI_ComboR::~CRBI_ComboR() {
    // Without this guard, an item whose control was not created would overwrite the stored values
    // with its empty list. The combo base is still intact at this point, because bases are
    // destroyed after this body.
    if (m_bCreated) ckSaveValList(FALSE);
}

BOOL CRBI_ComboR::ckCreate(CZilDoc*, const CKRBarItemDef& record, const QFont* font, QWidget* parent, CRect& rect,
                           UINT id) {
    const CKRBarItemDef def = [&] {
        CKRBarItemDef d = record;
        d.flags = valueFlags(d.flags);
        return d;
    }();
    CRect r = rect;
    placeCombo(r, GetFixHeight(parent));
    EnableFepAutoOff(TRUE);
    EnableExternPopupEdit(TRUE);
    DWORD style = baseStyle(def) | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
    SetTransparent(TRUE);
    if (!Create(style, r, parent, id)) return 0;
    const int lock = lockModeOf(def.flags);
    if (lock >= 0) SetLockMode(lock);
    // The font must be set before ckLoadValList, which measures the entries with it to size the
    // drop-down.
    finish(this, def, font);
    m_bCreated = true;
    ckLoadValList();
    return 1;
}

void CRBI_ComboR::measureDropWidth(const QStringList& texts) {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
    // An empty list leaves the drop-down width as it was.
    if (widest > 0) SetDroppedWidth(widest);
}

void CRBI_ComboR::ckLoadValList() {
    QStringList items;
    CkProfileValList().ReadValList(QStringView(m_lpszName), items);
    QStringList shown;
    for (const QString& s : items) {
        // Stored order is kept, and reading stops at the limit, so a lowered limit drops the
        // entries at the end, which are the older ones.
        if (shown.size() >= m_nLimit) break;
        shown.append(s);
        AddString(s);
    }
    measureDropWidth(shown);
}

// Empty rows are skipped and do not count towards the limit. The destructor passes FALSE, as a
// control about to go needs no new drop-down width.
void CRBI_ComboR::ckSaveValList(BOOL measure) {
    QStringList texts;
    const int n = GetCount();
    for (int i = 0; i < n && texts.size() < m_nLimit; ++i) {
        const QString t = GetLBText(i);
        if (!t.isEmpty()) texts.append(t);
    }
    if (measure) measureDropWidth(texts);
    CkProfileValList().WriteValList(QStringView(m_lpszName), texts);
}

void CRBI_ComboR::takeValue() {
    const QString text = lineEdit() ? lineEdit()->text() : currentText();
    if (text.isEmpty()) return;
    double value = 0.0;
    // Text that does not parse as a number is left out of the list without a message. The string
    // is held in a local variable, which keeps its buffer alive during the call.
    if (!strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value)) return;
    // Both limits are allowed values: an angle of exactly 360 is remembered, 360.5 is not.
    if (ckHasRange() && (value < m_dMin || value > m_dMax)) return;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        double entry = 0.0;
        const QString t = GetLBText(i);
        // Entries are compared by value, so "10" and "10.0" count as the same. A value already
        // present keeps its place and does not move to the top.
        if (strtoans(reinterpret_cast<const char16_t*>(t.utf16()), &entry) && std::fabs(entry - value) <= 1e-14) return;
    }
    // New values go on top and the surplus is removed from the bottom: with a limit of 3, entering
    // 7 into 5, 4, 3 leaves 7, 5, 4.
    InsertString(0, text);
    while (GetCount() > m_nLimit && GetCount() > 0) DeleteString(GetCount() - 1);
    // The list's change leaves the typed text in the field.
    if (lineEdit() && lineEdit()->text() != text) lineEdit()->setText(text);
    // Saved at once, so a box created later under the same name already finds the value.
    ckSaveValList(TRUE);
}

void CRBI_ComboR::focusOutEvent(QFocusEvent* e) {
    CorComboBoxEx::focusOutEvent(e);
    // Reports a change where CRBI_Edit reports an Enter, matching the code this box uses for its
    // own Enter. A hidden box or unchanged text sends nothing.
    if (isVisible() && lineEdit() && lineEdit()->isModified() && leftForAnotherControl(e))
        reportLeftBox(this, ORN_CHANGED);
}

LRESULT CRBI_ComboR::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The value is taken before the base class handles the message, and only when the mark is
    // being cleared. A box left with new text therefore reports to the bar first, and its value
    // enters the list when the bar resets the mark.
    if (message == EM_SETMODIFY && wParam == 0) takeValue();
    return CorComboBoxEx::WindowProc(message, wParam, lParam);
}
