#pragma once
// Markup erase (1286): while it runs every layer is display-only, so that only markup
// entities can be picked, and each click on a markup erases it as one undoable step. The
// user's layer flags are kept by the command and put back when it ends; every writer of the
// drawing and the layer dialog see them through CKMarkupLayerScope.

#include "cmd/ops/core/operate.h"

#include <array>

class CKOpDelMarkup : public CKOperate {
public:
    static constexpr int kLayers = 255;

    CKOpDelMarkup();
    ~CKOpDelMarkup() override;
    const char* ckClassName() const override { return "CKOpDelMarkup"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10091; }
    UINT ckGetStepMessageID() override { return 10919; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    unsigned ckGetPmodeFlags() override { return 2; }
    void ckClearNaviState() override;

    // Keeps the user's layer flags and switches (once, while none are kept) and applies the
    // display-only state: every layer display-only, markups shown, the lock colour on.
    void ckSaveLayerState();
    // Puts the kept flags and switches back; nothing when none are kept.
    void ckRestoreLayerState();
    BOOL ckIsLayerStateSaved() const { return m_bSaved ? 1 : 0; }

    // The kept state: the markup-hiding switch, the 255 layer flag bytes, the lock-colour switch.
    BYTE m_byMarkupSw = 0;
    std::array<BYTE, kLayers> m_abyLayer{};
    BYTE m_byOnlySw = 0;

private:
    void refreshEntities(UINT hint);
    int m_bSaved = 0;
};

// While it lives, the drawing of a document whose current command is the markup erase holds
// the user's layer flags; when it ends the display-only state is applied again (unless made
// with reapply off, as for a closing document). Scopes nest: only the outermost acts.
class CKMarkupLayerScope {
public:
    explicit CKMarkupLayerScope(CZilDoc* doc, bool reapply = true);
    ~CKMarkupLayerScope();
    CKMarkupLayerScope(const CKMarkupLayerScope&) = delete;
    CKMarkupLayerScope& operator=(const CKMarkupLayerScope&) = delete;

    // The markup erase that is the document's current command, or null.
    static CKOpDelMarkup* s_ckMarkupOp(CZilDoc* doc);

private:
    CZilDoc* m_pDoc;
    CKOpDelMarkup* m_pOp = nullptr;
    bool m_bReapply;
};
