#pragma once
// CKPropPgDoc: the document page (kind 10001, template 6001, tab "図面"), shown when the
// operation names no pages. It shows the drawing's file, its number of entities, the creation
// and update dates and the drawing name, project and comment of the file attributes; it only
// displays (the text fields are read-only) and writes nothing back.

#include "cmd/pages/prop_page.h"

#include <QString>

#include <cstdint>

class CKPropPgDoc : public CKPropPage {
public:
    static constexpr int IDC_FILE = 7008, IDC_COUNT = 7021, IDC_CREATED = 7009, IDC_UPDATED = 7010, IDC_NAME = 6898,
                         IDC_PROJECT = 7023, IDC_COMMENT = 7025;

    CKPropPgDoc();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ckUpdatePage(int mode) override;

    // "yyyy/mm/dd" ("%4d/%2d/%2d") of a stored date, yyyymmdd - 19000000; older files hold yymmdd,
    // whose years below 50 are 2000-2049.
    static QString ckDateText(int32_t date);

    QString m_strFile;
    int m_nEntCount = 0;
    QString m_strCreated;
    QString m_strUpdated;
    QString m_strName;
    QString m_strProject;
    QString m_strComment;

protected:
    void BuildTemplate() override;
};
