#pragma once
// CkProfileIdInfo: the table between command identifiers and command names. Settings files
// store commands by name ("ID_FILE_OPEN", "POPUP_LINE", ...) so that they stay valid when
// identifiers change.

#include "platform/win_types.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class CkProfileIdInfo {
public:
    // Version of the built-in list.
    static constexpr int kVersion = 990201;
    // Identifier of the user pop-up bars' base row; Initial adds POPUP_USER1..80 = 120..199.
    static constexpr UINT kPopupUser = 120;
    static constexpr int kPopupUserCount = 80;
    // Identifier the list gives to retired command names.
    static constexpr UINT kRetiredId = 2800;

    // An empty table.
    CkProfileIdInfo();
    virtual ~CkProfileIdInfo();

    int IsSuccess() const { return m_bSuccess; }
    int GetVersion() const { return m_nVersion; }

    // Fills the table from the built-in list and sets the version; returns 1.
    int Initial();

    // The name of the first row with the identifier, or null. Valid while the table lives.
    const char16_t* GetString(UINT id) const;
    // The identifier of the first row whose name equals the given one without regard to
    // case, or -1.
    int GetId(QStringView name) const;

    // Number of rows.
    int GetCount() const { return int(m_arrId.size()); }

private:
    void add(UINT id, const QString& name);

    int m_nVersion = 0;
    QList<UINT> m_arrId;
    QStringList m_arrName;
    int m_bSuccess = 1;
    // Look-up indexes: first row of an identifier; first row of a case-folded name.
    QHash<UINT, int> m_idIndex;
    QHash<QString, int> m_nameIndex;
};
