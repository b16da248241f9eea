#pragma once
// The symbol manager's catalogue: a master file listing the groups (one tab each) and one
// content file per group listing its items. Both are UTF-16 text files with a mark, lines
// ending in LF; they are read as UTF-16 or as OEM-code-page text.

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>

// One group of the catalogue.
struct CkExGroupItem {
    int m_nOrder = 0;       // display order; equals the position after loading
    QString m_strTitle;     // tab title
    QString m_strCatalog;   // file name of the group's content file
    QString m_strFolder;    // registration folder; empty = the master folder
    int m_bShow = 1;        // 1 = the group has a tab
    uint32_t m_clrTab = 0;  // tab colour, 0x00BBGGRR
};

// One item of a group.
struct CkExPartsItem {
    int m_nOrder = 0;                 // order within the group
    int m_nView = 0;                  // projection view 0-9, 0 = none
    QString m_strFile;                // file name without folder, or a command's name
    QString m_strName;                // display name; empty = the file name
    int m_nScaleNum = 0;              // placement scale num / den when both are non-zero
    int m_nScaleDen = 0;
    QString m_strFolder;              // registration folder; empty = the group's folder
    QString m_strParam;               // DXF parameter file, program arguments or command text
    std::array<QString, 5> m_strLink; // document links 1-5
    int m_bShow = 1;                  // 1 = shown outside registration mode
    QString m_strImage;               // picture file standing for the item; empty = its own file
    int m_nGroup = 0;                 // index of the item's group
    int m_nCmdID = 0;                 // > 0 a command, -1 a program, 0 a file
    uint32_t m_dwTimeHigh = 0, m_dwTimeLow = 0; // last-write time as last seen (ms since 1970)
    uint32_t m_dwSizeHigh = 0, m_dwSizeLow = 0; // size as last seen
    // Kept from a content file although its folder could not be reached (an unmounted share):
    // not listed, written back unchanged.
    bool m_bUnreached = false;
};

class CkExSymbolCatalog {
public:
    // Looks up a command's identifier by its name (> 0 when it is one).
    using CmdIdLookup = int (*)(const QString& name);

    // Sets the host's command look-up; without one, a name ending in "(CMDn)" names command n.
    void SetCmdLookup(CmdIdLookup fn) { m_cmdLookup = fn; }

    // The master file from the customisation settings; remembers its folder.
    QString GetMasterPath();
    // The group's content file, or with folderOnly its folder without a trailing separator.
    // An index outside the groups gives the master folder.
    QString GetGroupPath(int group, bool folderOnly);

    // Reads the master file and every group's content file; false only when the master
    // file cannot be read.
    bool LoadMaster(const QString& path);
    bool LoadAllParts();
    // Reads one content file into the group; false when it cannot be read.
    bool LoadParts(const QString& path, int group);
    // Writes the master file and every content file; true only when all were written.
    bool SaveMaster(const QString& path);
    bool SaveAllParts();
    // Writes the group's items (-1 = all items) into one content file.
    bool SaveParts(const QString& path, int group);
    void Clear();

    // Appends an item after checking it; its index, or -1 (registered already, or no file).
    int AddPart(const CkExPartsItem& item);
    // Moves an item within the item array and renumbers the range passed over; the range's
    // first and last positions through first and last (when given).
    bool MovePart(int from, int to, int* first = nullptr, int* last = nullptr);
    // Removes a group (its items keep their records until the catalogue is read again) and,
    // when asked, deletes its content file.
    bool RemoveGroup(int group, bool deleteFile);
    bool FindGroup(const CkExGroupItem& group) const;
    bool FindPart(const CkExPartsItem& item) const;
    void SortGroups();
    void SortParts();

    // A command identifier when the text names a command (and no existing file), else 0.
    int CommandId(const QString& text) const;
    // Whether the file name's extension is one the catalogue takes.
    static bool IsAcceptedFile(const QString& name);

    QList<CkExGroupItem> m_arrGroups;
    QList<CkExPartsItem> m_arrParts; // sorted by group, then order
    QString m_strMasterDir;          // with a trailing separator

private:
    // known (when given) holds the keys of the registered items FindPart compares, kept
    // up to date, so that reading a content file is not quadratic.
    int addPart(CkExPartsItem item, bool loading, QSet<QString>* known = nullptr);

    CmdIdLookup m_cmdLookup = nullptr;
};
