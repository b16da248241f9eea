#pragma once
// The cloud and text commands' fixture: the paint commands' fixture (closed polygons, a command
// from its table row) with the document's property sheet shown, so that the command's bar
// controls are those of the sheet's command input bar that the command's steps show.

#include "oppaint_support.h"

#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/pages/sheet_frame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace notetest {

class NoteTest : public painttest::PaintTest {
protected:
    int cmdCount() const { return base()->ckGetCmdCn(); }
    QPointer<CorRubberBar> m_sheetBar;
    // The command of the row with the document's property sheet and its command input bar,
    // which the command's steps show (the fixture's own bar is hidden then).
    template <class Op>
    Op* startSheetRow(UINT id) {
        auto* op = startRow<Op>(id);
        if (!op) return nullptr;
        doc->ckChangePropSheet(1, 0);
        spin(0);
        CKSheetFrame* sheet = doc->ckGetSheetFrame();
        m_sheetBar = sheet ? sheet->ckGetRubberBar() : nullptr;
        if (m_sheetBar) commandBar() = m_sheetBar.data();
        op->ckUpdateRBar(0, 0);
        return op;
    }
    QWidget* control(int id) const {
        return m_sheetBar ? tvui::GetDlgItem(m_sheetBar.data(), id) : ctrl(id);
    }
    bool typeInto(int id, const QString& text) {
        QWidget* w = control(id);
        auto* combo = qobject_cast<QComboBox*>(w);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        spin(0);
        return true;
    }
    bool clickCtl(int id) {
        QWidget* w = control(id);
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        spin(0);
        return true;
    }
    bool pickCtl(int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(control(id));
        if (!combo || index < 0 || index >= combo->count()) return false;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        spin(0);
        return true;
    }
    QString ctlText(int id) const {
        QWidget* w = control(id);
        return w ? ckbar::text(w) : QString();
    }
};

} // namespace notetest
