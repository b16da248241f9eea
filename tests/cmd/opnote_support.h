#pragma once
// The cloud and text commands' fixture: the paint commands' fixture (closed polygons, a command
// from its table row, its bar's controls) with the document's property sheet shown, whose
// command input bar the command's steps show; the fixture's bar helpers then work on it.

#include "oppaint_support.h"

#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/pages/sheet_frame.h"

#include <QPointer>

namespace notetest {

class NoteTest : public painttest::PaintTest {
protected:
    void TearDown() override {
        // The sheet's bar belongs to the sheet.
        if (bar == m_sheetBar) bar = nullptr;
        PaintTest::TearDown();
    }
    int cmdCount() const { return base()->ckGetCmdCn(); }
    // The command of the row with the document's property sheet and its command input bar.
    template <class Op>
    Op* startSheetRow(UINT id) {
        if (bar == m_sheetBar) bar = nullptr;
        auto* op = startRow<Op>(id);
        if (!op) return nullptr;
        doc->ckChangePropSheet(1, 0);
        spin(0);
        CKSheetFrame* sheet = doc->ckGetSheetFrame();
        m_sheetBar = sheet ? sheet->ckGetRubberBar() : nullptr;
        if (m_sheetBar) {
            if (bar) {
                bar->m_pOperate = nullptr;
                delete bar.data();
            }
            bar = m_sheetBar;
            commandBar() = m_sheetBar.data();
        }
        op->ckUpdateRBar(0, 0);
        return op;
    }
    QPointer<CorRubberBar> m_sheetBar;
};

} // namespace notetest
