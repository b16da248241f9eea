#pragma once
// CPdlgSelLine: the line-type choice ("線種設定"): one switch for each of the 16 line types.
// Until the dialog's page is built only the sequence its callers use is here: construct,
// SetData with the help id and the 16 bytes, DoModal (IDOK when the user confirmed), GetData.
// DoModal runs through the modal-dialog hook and answers IDCANCEL when no handler answers it.

#include "platform/win_types.h"

#include <QDialog>

#include <array>

class QWidget;

class CPdlgSelLine : public QDialog {
public:
    static constexpr int kTypes = 16;

    explicit CPdlgSelLine(QWidget* parent = nullptr);
    ~CPdlgSelLine() override;

    // The help id and the switches: byte n - 1 for line type n, non-zero on.
    void SetData(UINT helpId, const BYTE* types);
    void GetData(BYTE* types) const;
    UINT GetHelpID() const { return m_nHelpID; }
    // The switch of line type n (1-16) as the dialog holds it; setting it is what a click on
    // the type's check box does. Out of range: false, nothing set.
    bool IsTypeOn(int type) const;
    void SetTypeOn(int type, bool on);

    // IDCANCEL without a modal-dialog handler; else the handler's answer.
    int DoModal();

private:
    UINT m_nHelpID = 0;
    std::array<BYTE, kTypes> m_abTypes{};
};
