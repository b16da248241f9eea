#pragma once
// CPdlgSetLStyle: the drawing's named line styles (template 27342, "線分スタイル設定"). The
// dialog edits a working copy of the environment's table: names in place (at most 24
// characters, unique, the reserved names "寸法線" and "寸法数値" refused below rows 0 and 1,
// no ","), colour, pen, line type and layer of the selected style, at most 20 and at least one
// style; it loads and saves line-style files. OK writes the copy into m_pZlEnv only when
// something changed; Cancel leaves it untouched.

#include "db/core/env.h"
#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class CZlBase;
class CkEditListCtrlJ;

class CPdlgSetLStyle : public CqnDialogAw {
public:
    static constexpr UINT IDD = 27342;
    static constexpr int IDC_LIST_LINE = 7305, IDC_LTYPE = 26665, IDC_PEN = 26666, IDC_COLOR = 26664,
                         IDC_LAYER = 26667, IDC_BTN_ADD = 27006, IDC_BTN_DEL = 27007, IDC_OVERLAP = 7399,
                         IDC_BTN_LOAD = 26520, IDC_BTN_SAVE = 26521;
    // The list's notification message.
    static constexpr UINT kNotifyMsg = 1124;
    static constexpr int kMaxStyles = 20;
    static constexpr int kNameMax = 24;

    explicit CPdlgSetLStyle(QWidget* parent = nullptr);
    ~CPdlgSetLStyle() override;

    // In: the environment whose table is edited, and the drawing whose layer names the layer
    // combo shows (null: only "指定しない").
    CZlEnv* m_pZlEnv = nullptr;
    CZlBase* m_pZlBase = nullptr;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Drops the unnamed styles of the copy (with a message) and writes the copy into target when
    // it differs from m_pZlEnv's table, the list was modified, or force is non-zero.
    void ckUpdateToCZlEnv(CZlEnv* target, int force);
    // Rebuilds the list from the copy.
    void UpdateLinStyleList();

    void OnButtonAdd();
    void OnButtonDel();
    void OnButtonLoad();
    void OnButtonSave();
    // The selected row into the combos (or their empty state), enabling and the duplicate note.
    void OnSelchangeListLine();
    // A combo changed: its value into the selected style.
    void OnSelChxCombo();
    // Message 1124: a finished name edit (code 102); other codes give 0.
    LRESULT OnKwmListNotify(WPARAM code, LPARAM lParam);

    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CkEditListCtrlJ* GetList() const { return m_lstLine; }
    const CZlEnvLStyleAr& GetWorkStyles() const { return m_aWork; }

protected:
    void BuildTemplate() override;

private:
    void ckChkOverlapStyle(int row);
    void selectRow(int row);

    CkEditListCtrlJ* m_lstLine = nullptr;
    CZlEnvLStyleAr m_aWork;
    bool m_bFilling = false;
};
