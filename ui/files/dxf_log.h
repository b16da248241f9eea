#pragma once
// The viewer of the conversion log: the text, read-only, with the log's size in the title.

#include "ui/kit/qn_dialog.h"

#include <QString>

#include <cstdint>

class CDlgDxfLog : public CqnDialog {
public:
    static constexpr UINT IDD = 27429;
    static constexpr int IDC_LOG = 27430;

    explicit CDlgDxfLog(QWidget* parent = nullptr);

    // Set by the caller before DoModal.
    QString m_strLog;
    uint32_t m_dwSizeLow = 0;
    uint32_t m_dwSizeHigh = 0;

    // "DXF変換ログ(<low half of the size> Byte)" and the text.
    BOOL OnInitDialog() override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
