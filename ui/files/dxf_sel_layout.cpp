#include "ui/files/dxf_sel_layout.h"

namespace {

CDlgDxfSelLayout::TestAnswer& testAnswer() {
    static CDlgDxfSelLayout::TestAnswer answer;
    return answer;
}

} // namespace

int CDlgDxfSelLayout::DoModal() {
    (void)m_pParent;
    if (testAnswer()) return testAnswer()(*this);
    return IDCANCEL;
}

void CDlgDxfSelLayout::ckSetTestAnswer(TestAnswer answer) { testAnswer() = std::move(answer); }
