#pragma once
// The selection commands: the selection base CKOpSelK, the plain selection command CKOpSelect
// (the default command, 1011), the select-and-modify commands that suit one kind of selection,
// and the base of commands that edit the selection, CKOpSeledEdit. Picking, dragging and the
// option bars of these commands come with the selection commands; here they keep the kind they
// report and harmless answers.

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/operate.h"

// The selection base.
class CKOpSelK : public CKOperate {
public:
    const char* ckClassName() const override { return "CKOpSelK"; }
    // "選択"
    UINT ckGetCmdNameID() override { return 10000; }

    // The pick mode (-1: the document's).
    virtual int ckGetSelMode() { return m_nSelMode; }
    void ckClearSelMode() { m_nSelMode = -1; }
    // Select-next candidates are on offer.
    virtual BOOL ckIsEnableSelectNext() { return 0; }
    // Makes candidate index (-1: the next) the selected entity; nothing yet.
    virtual void ckOnSelectNext(int index);
    virtual void ckUpdateStyleBarState() {}
    // The document's dragged nodes: rebuilt or dropped; nothing to do until dragging exists.
    virtual void ckRebuildDragNodes(BOOL reset, BOOL repaint);
    virtual void ckClearDragNodes(BOOL reset, BOOL repaint);

protected:
    int m_nSelMode = -1;
};

// The plain selection command: kind -1 while nothing is selected, else 0.
class CKOpSelect : public CKOpSelK {
public:
    const char* ckClassName() const override { return "CKOpSelect"; }
    int ckGetSelKind() override;
    // The selection survives the command it replaces: the document switches between the
    // selection commands with the selection in place.
    BOOL ckIsSelEditOp() override { return 1; }
    // Drops the dragged nodes, then the base (posts 1601).
    void ckToolDefault() override;
};

// A select-and-modify command that reports a fixed selection kind.
template <int Kind>
class CKOpSelKind : public CKOpSelect {
public:
    int ckGetSelKind() override { return Kind; }
};

#define TVAN_SEL_CLASS(name, kind)                                                                 \
    class name : public CKOpSelKind<kind> {                                                        \
    public:                                                                                        \
        const char* ckClassName() const override { return #name; }                                 \
    }

TVAN_SEL_CLASS(CKOpSelPoint, 2);
TVAN_SEL_CLASS(CKOpSelCirc, 3);
TVAN_SEL_CLASS(CKOpSelArc, 4);
TVAN_SEL_CLASS(CKOpSelOval, 5);
TVAN_SEL_CLASS(CKOpSelHole, 7);
TVAN_SEL_CLASS(CKOpSelText, 10);
TVAN_SEL_CLASS(CKOpSelPaint, 26);
TVAN_SEL_CLASS(CKOpSelPlst, 46);
TVAN_SEL_CLASS(CKOpSelOle, 48);
TVAN_SEL_CLASS(CKOpSelFill, 49);
TVAN_SEL_CLASS(CKOpSelImage, 55);
TVAN_SEL_CLASS(CKOpSelGtEnt, 64);
TVAN_SEL_CLASS(CKOpSelBlock, 99);
TVAN_SEL_CLASS(CKOpSelExFont, 101);
TVAN_SEL_CLASS(CKOpSelExLlin, 103);
TVAN_SEL_CLASS(CKOpSelSymb, 104);

#undef TVAN_SEL_CLASS

// The base of the reference symbol and picture commands.
template <int Kind>
class CKOpSelRefKind : public CKOpSelKind<Kind> {};
class CKOpSelRsym : public CKOpSelRefKind<28> {
public:
    const char* ckClassName() const override { return "CKOpSelRsym"; }
};
class CKOpSelRpic : public CKOpSelRefKind<29> {
public:
    const char* ckClassName() const override { return "CKOpSelRpic"; }
};

// The dimension modify command (constructor argument: the value-edit mode).
class CKOpSelDim : public CKOpSelKind<102> {
public:
    explicit CKOpSelDim(int mode = 0) : m_nMode(mode) {}
    const char* ckClassName() const override { return "CKOpSelDim"; }
    int ckGetMode() const { return m_nMode; }

private:
    int m_nMode;
};

// The base of commands that edit the current selection (and a plain one for the document's
// delete commands).
class CKOpSeledEdit : public CKOperate {
public:
    const char* ckClassName() const override { return "CKOpSeledEdit"; }
    BOOL ckIsSelEditOp() override { return 1; }
    // "編集"; "ｼﾝﾎﾞﾙ操作" for 1221 and 1223.
    UINT ckGetCmdNameID() override {
        return (m_nCmdID == ID_SYMB_SPLIT || m_nCmdID == ID_SYMB_DEL) ? 10065 : 10064;
    }
    // Told after an undo or redo that left something selected.
    virtual void ckOnSelCountChanged(BOOL changed) { (void)changed; }
};
