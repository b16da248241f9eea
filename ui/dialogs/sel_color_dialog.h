#pragma once
// CDlgSelColor: the colour picker (template 26156, "色選択"). Until the entity dialogs are
// built only the sequence the colour controls use is here: construct with no parent, SetMColor
// with the colour shown first, DoModal (IDOK when a colour was confirmed), GetMColor. DoModal
// runs through the modal-dialog hook and answers IDCANCEL when no handler answers it.

#include "db/draw/mcolor.h"
#include "ui/kit/qn_dialog.h"

class CDlgSelColor : public CqnDialogAw {
public:
    static constexpr UINT IDD = 26156;

    explicit CDlgSelColor(QWidget* parent = nullptr);
    ~CDlgSelColor() override;

    void SetMColor(const MCOLOR& colour) { m_color = colour; }
    MCOLOR GetMColor() const { return m_color; }

    // IDCANCEL without a modal-dialog handler; else the handler's answer (it may choose the
    // colour with SetMColor before it presses IDOK).
    int DoModal() override;

private:
    MCOLOR m_color;
};
