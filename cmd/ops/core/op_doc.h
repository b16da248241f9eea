#pragma once
// Operations that the document starts for its own commands: paste (1015), the base-point
// change placement inside a symbol's working drawing (1184) and centring the view (1409).
// Their input steps come with their commands; here they carry their names, prompt, cursor and
// drawing mode.

#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/operate.h"

#include <QByteArray>
#include <QString>

class CZlBase;

// The drawing block on the system clipboard: the selected entities of the root group in the
// clipboard layout of the database, under the program's private MIME type.
namespace zlclip {
// "T-Vane V5.2/W 図面" as a MIME type.
QString mimeType();
// The selection of base (its selection masks cleared first) in the clipboard layout; false
// when the block cannot be written.
bool selectionBlock(CZlBase* base, QByteArray& out);
// Puts the selection of base (its selection masks cleared first) on the clipboard; false
// when there is no clipboard or the block cannot be written.
bool copySelection(CZlBase* base);
// Whether the clipboard holds a drawing block.
bool hasBlock();
} // namespace zlclip

class CKOpPaste : public CKOperate {
public:
    const char* ckClassName() const override { return "CKOpPaste"; }
    // "編集", "貼り付け", "貼り付け位置(左下点)指定して下さい"
    UINT ckGetCmdNameID() override { return 10064; }
    UINT ckGetModeNameID() override { return 10267; }
    UINT ckGetStepMessageID() override { return 10851; }
    // The edit menu.
    UINT ckGetPopupMenuID() override { return 456; }
    // The click: the drawing block of the clipboard pasted into the drawing as one add step,
    // its extent's lower-left corner on the click; without a block (objects of other programs
    // are not embedded) message 3052 and nothing changes. The selection is cleared and the
    // default command follows either way.
    int ckOnStep() override;
};

class CKOpAddSymbWorkDB : public CKOperate {
public:
    CKOpAddSymbWorkDB() { ckSetOverlayMode(1); }
    const char* ckClassName() const override { return "CKOpAddSymbWorkDB"; }
    // "ｼﾝﾎﾞﾙ", "基準点変更配置", "新しい基準点を指定して下さい"
    UINT ckGetCmdNameID() override { return 10066; }
    UINT ckGetModeNameID() override { return 10192; }
    UINT ckGetStepMessageID() override { return 10783; }
    // Only while the document has a database.
    BOOL ckGetNaviReg2D(CKDReg2D& region) override;
};

class CKOpCenterScroll : public CKOpInterupt {
public:
    // Nothing of its own: the interrupt base ends a parent still linked.
    ~CKOpCenterScroll() override = default;
    const char* ckClassName() const override { return "CKOpCenterScroll"; }
    int ckGetCursorID() override { return 1409; }
    // "表示の中心とする位置を指定して下さい"
    UINT ckGetStepMessageID() override { return 10947; }
    // The click becomes the current point and the view's centre; then back to the
    // interrupted command.
    int ckOnStep() override;
};
