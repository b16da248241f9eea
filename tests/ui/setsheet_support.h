#pragma once
// Shared pieces of the settings-sheet tests: typing into an edit and clicking a button of a
// sheet or page by control id, as a person does.

#include "ui/kit/ctrl_id.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace setsheettest {

// The edit's whole text replaced by typing.
inline void typeInto(QWidget* window, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(window, id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

inline void click(QWidget* window, int id) {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(window, id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

} // namespace setsheettest
