#pragma once
// Operations that the document starts for its own commands: paste (1015), the base-point
// change placement inside a symbol's working drawing (1184) and centring the view (1409).
// Their input steps come with their commands; here they carry their names, prompt, cursor and
// drawing mode.

#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/operate.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class CZlBase;
class CZlEnt;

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
// Whether the clipboard offers a picture in an encoded form the paste reads (PNG, BMP, JPEG,
// GIF).
bool hasPicture();
// The picture of encoded clipboard bytes in the Qt image format given ("png", "bmp", "jpeg",
// "gif"), the byte count and the picture's size checked before anything is decoded; null
// when the bytes are too many, the picture too large or it cannot be read.
QImage readPicture(const QByteArray& bytes, const char* format);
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
    // its extent's lower-left corner on the click; without a block a picture of the clipboard
    // becomes one static embedded object placed the same way (objects of other programs are
    // not embedded); with neither, or a picture that cannot be read, message 3052 and nothing
    // changes. The selection is cleared and the default command follows either way.
    int ckOnStep() override;
};

// The base-point document's command: a click picks the new base point of the symbol for the
// placing command (1182) of another document and finishes the document; the right button
// aborts it.
class CKOpAddSymbWorkDB : public CKOperate {
public:
    CKOpAddSymbWorkDB() { ckSetOverlayMode(1); }
    ~CKOpAddSymbWorkDB() override = default;
    const char* ckClassName() const override { return "CKOpAddSymbWorkDB"; }
    // The first block of the drawing is remembered; the current point of the views goes to
    // its insertion point.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // The click: the placing command's base offset and new base point set, the document
    // finished.
    int ckOnStep() override;
    // "ｼﾝﾎﾞﾙ", "基準点変更配置", "新しい基準点を指定して下さい"
    UINT ckGetCmdNameID() override { return 10066; }
    UINT ckGetModeNameID() override { return 10192; }
    UINT ckGetStepMessageID() override { return 10783; }
    // No other command can start in the document until it is finished or aborted.
    BOOL ckIsCmdLocked() override { return m_bEnded ? 0 : 1; }
    // The right button aborts the base-point document.
    void ckOnRUpPoint(UINT flags) override;
    // Only while the document has a database.
    BOOL ckGetNaviReg2D(CKDReg2D& region) override;
    // No option bar.
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }

    // The block found in the document (owned by its drawing); null when it has none.
    CZlEnt* m_pBlock = nullptr;
    // The document was finished or aborted (its close may run).
    int m_bEnded = 0;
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
