#pragma once
// The layout selection dialog: lists the paper-space layouts of a DXF or DWG file; the user
// removes the layouts not wanted. Declared for its callers; until the conversion front end's
// dialogs are built DoModal answers IDCANCEL without showing anything, unless a test
// installed an answer.

#include "platform/win_types.h"

#include <QStringList>

#include <functional>

class QWidget;

class CDlgDxfSelLayout {
public:
    explicit CDlgDxfSelLayout(QWidget* parent = nullptr) : m_pParent(parent) {}
    virtual ~CDlgDxfSelLayout() = default;

    // The names shown; after OK the names the user left.
    QStringList m_aLayoutNames;

    // IDOK or IDCANCEL.
    virtual int DoModal();

    // Tests: every DoModal calls the answer, which may change the names; its result is
    // DoModal's (an empty function restores the default, IDCANCEL).
    using TestAnswer = std::function<int(CDlgDxfSelLayout&)>;
    static void ckSetTestAnswer(TestAnswer answer);

private:
    QWidget* m_pParent;
};
