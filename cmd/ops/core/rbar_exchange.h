#pragma once
// The exchange of a command's option values with the controls of its option bars: the exchange
// record, one routine per kind of value (with its text form, rounding and range check), the
// wrappers that catch a refused input, the angle text parser, and one view over the kit's
// controls found by id (range, lock state, varying mark, modified flag, input method).

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <QString>

class CKOperate;
class MCOLOR;
class QWidget;

// Flags of the exchange routines.
enum : int {
    RBX_READONLY = 0x1,     // only when reading
    RBX_WRITEONLY = 0x2,    // only when writing
    RBX_DIRMASK = 0xF,
    RBX_KEEPUSER = 0x100,   // writing skips a control whose text the user changed
    RBX_NORANGE = 0x200,    // no range check
    RBX_ROUNDLEN = 0x1000,  // round to the length decimals
    RBX_ROUNDANG = 0x2000,  // round to the angle decimals (at most 9)
    RBX_ROUNDSCL = 0x4000,  // round to the scale decimals
    RBX_ROUNDMASK = 0x7000
};

// Marks, while it lives, the bar notification a command handles (control id and code; code
// -1 for an update request), so that the exchange knows when it writes into the combo box
// whose selection change it serves. Nesting restores the outer notification.
class CKBarNotifyScope {
public:
    CKBarNotifyScope(UINT id, int code);
    ~CKBarNotifyScope();
    CKBarNotifyScope(const CKBarNotifyScope&) = delete;
    CKBarNotifyScope& operator=(const CKBarNotifyScope&) = delete;
    // Whether the notification being handled is the selection change of control id.
    static bool isSelChangeOf(int id);

private:
    UINT m_prevId;
    int m_prevCode;
    bool m_selChange;
};

// Thrown by an exchange routine that refused a value (after telling the user); the wrappers
// and CKOperate::ckUpdateRBar catch it.
struct CKRBarRefusal {
    int message;
};

// The exchange record: built on the stack for each exchange.
struct CKRBarExchange {
    // The command's containers (the command input bar and the selection bar, as its property
    // sheet reports them) and the document's status bar.
    CKRBarExchange(CKOperate* op, int direction, int target);

    CKOperate* m_pOp = nullptr;
    QWidget* m_pBar1 = nullptr;
    QWidget* m_pBar2 = nullptr;
    QWidget* m_pStatus = nullptr;
    // 1: read the controls into the values; 0: write the values into the controls.
    int m_nDirection = 0;
    // Not 0: only the control with this id.
    int m_nTarget = 0;
    // The control of the last lookup and its range (no range unless minimum < maximum).
    QWidget* m_pCtrl = nullptr;
    double m_dMin = 0.0, m_dMax = 0.0;
    // The control was found in the status bar (it has no range).
    bool m_bInStatus = false;

    // Looks the control up: by id (low 12 bits) in the first container, by id + 4096 in the
    // status bar, by id in the second container. Sets m_pCtrl and the range; null when absent.
    QWidget* ckFindCtrl(int id);
    // Skips (null) a control that is not the target, whose direction is excluded by the
    // flags, or that is missing; refuses a missing target (message 0).
    QWidget* ckPrepare(int id, int flags);
    // Reports refusal n (1-8; 0 reports nothing) over the control, puts the focus back into
    // it and throws CKRBarRefusal.
    [[noreturn]] void ckFail(int n);

    // Where the containers come from when no property sheet reports them (a host of its own,
    // such as a test's). which: 0 the first container, 1 the second. Returns the old source.
    using ContainerSource = QWidget* (*)(CKOperate* op, int which);
    static ContainerSource ckSetContainerSource(ContainerSource source);
};

// The text of refusal n for a control with the range [minimum, maximum] (no range unless
// minimum < maximum): the title, ": \n  " and the fixed text or the filled range template.
QString ckRBarRefusalText(int n, double minimum, double maximum);

// Exchange routines: skip, look up, then read (direction 1) or write (direction 0).
void ckDDXComboIndex(CKRBarExchange* ex, int id, int& value, int flags = 0);
void ckDDXColor(CKRBarExchange* ex, int id, MCOLOR& value, int flags = 0);
void ckDDXComboText(CKRBarExchange* ex, int id, QString& value, int flags = 0);
void ckDDXCheck(CKRBarExchange* ex, int id, BOOL& value, int flags = 0);
void ckDDXCheckW(CKRBarExchange* ex, int id, WORD& value, int flags = 0);
void ckDDXText(CKRBarExchange* ex, int id, QString& value, int flags = 0);
void ckDDXInt(CKRBarExchange* ex, int id, int& value, int flags = 0);
void ckDDXDouble(CKRBarExchange* ex, int id, double& value, int flags = 0);
// Lengths in drawing units, shown in input units.
void ckDDXLength(CKRBarExchange* ex, int id, double& value, int flags = 0);
void ckDDXLength2(CKRBarExchange* ex, int id, double& value, int flags = 0);
// A radius shown as a diameter.
void ckDDXDiameter(CKRBarExchange* ex, int id, double& radius, int flags = 0);
// Angles in degrees (degrees, minutes and seconds with angle unit 1) and in radians.
void ckDDXAngle(CKRBarExchange* ex, int id, double& degrees, int flags = 0);
void ckDDXAngleRad(CKRBarExchange* ex, int id, double& radians, int flags = 0);
// A point typed as two values in the coordinate mode of the control's mode combo.
void ckDDXPoint(CKRBarExchange* ex, int id, tagDVT2D& point, int flags = 0);

// Wrappers: one exchange of one control; 1 when done, 0 when the value was refused (the user
// has been told, the focus is back in the control, the value is unchanged). Those with
// write-back show the normalised value again after a read.
BOOL ckExComboIndex(CKOperate* op, int direction, int id, int& value);
BOOL ckExColor(CKOperate* op, int direction, int id, MCOLOR& value);
BOOL ckExComboText(CKOperate* op, int direction, int id, QString& value);
BOOL ckExCheck(CKOperate* op, int direction, int id, BOOL& value);
BOOL ckExCheckW(CKOperate* op, int direction, int id, WORD& value);
BOOL ckExText(CKOperate* op, int direction, int id, QString& value);
BOOL ckExInt(CKOperate* op, int direction, int id, int& value);
BOOL ckExDouble(CKOperate* op, int direction, int id, double& value, BOOL keepUser = FALSE);
BOOL ckExPoint(CKOperate* op, int direction, int id, tagDVT2D& value, BOOL keepUser = FALSE);
BOOL ckExLength(CKOperate* op, int direction, int id, double& value, BOOL keepUser = FALSE);
BOOL ckExLength2(CKOperate* op, int direction, int id, double& value, BOOL keepUser = FALSE);
BOOL ckExDiameter(CKOperate* op, int direction, int id, double& radius, BOOL keepUser = FALSE);
BOOL ckExDoubleRound(CKOperate* op, int direction, int id, double& value, BOOL keepUser = FALSE);
BOOL ckExAngle(CKOperate* op, int direction, int id, double& degrees, BOOL keepUser = FALSE);
BOOL ckExAngleRad(CKOperate* op, int direction, int id, double& radians, BOOL keepUser = FALSE);

// An angle text in degrees: "a:b" is atan(b / a); groups of degrees, minutes and seconds
// written with blanks ("10 30") may stand inside an expression ("90-10 30"). Everything is
// evaluated as arithmetic by the calculator. FALSE (degrees unchanged) when it cannot be read.
BOOL kParseAngleText(const QString& text, double* degrees);

// The angle text of angle unit 1: "%d %d %.15g" of degrees, minutes and rounded seconds.
QString ckFormatAngleDMS(double degrees);

// One view over an option control: the kit's flat and validated edits and combos, plain Qt
// edits, combos and buttons.
namespace ckbar {
QString text(QWidget* w);
// Sets the text; the modified flag is cleared.
void setText(QWidget* w, const QString& text);
bool isModified(QWidget* w);
void setModified(QWidget* w, bool on);
bool isCombo(QWidget* w);
bool isEdit(QWidget* w);
// The stored range; false when the control has none (minimum not below maximum).
bool range(QWidget* w, double* minimum, double* maximum);
void setRange(QWidget* w, double minimum, double maximum);
bool isLocked(QWidget* w);
void setLocked(QWidget* w, bool on);
// The varying ("undefined") mark of a value that differs among several entities.
bool isUndef(QWidget* w);
void setUndef(QWidget* w, bool on);
// Input method by the item's style: 0x400 on at focus, 0x800 off, 0x1000 neither (an edit with
// neither 0x400 nor 0x1000 gets off). Only enabling or disabling input-method input: the
// conversion state of the method itself cannot be set here.
void setInputMethod(QWidget* w, WORD style);
} // namespace ckbar
