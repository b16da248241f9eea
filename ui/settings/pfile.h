#pragma once
// CkPFile: a whole ini-style text file held in memory. It is read once, answers look-ups
// from memory and is written back in one piece, for settings files with hundreds of keys.
//
// File form: UTF-16LE with a byte-order mark (without the mark: code page 932). Lines end in
// CR LF, CR or LF when read and in LF when written. A line holding both "[" and "]" is a
// section header (the name lies between the first "[" and the first "]"); any other line
// holding "=" is an entry of the last header before it (key before the first "=", value the
// rest, nothing trimmed); all other lines are ignored. A line longer than kMaxLine
// characters is cut there and its rest read as a line of its own.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One entry of a CkPFile.
struct tagPFileItem {
    int section = -1;   // index into the section list; -1 before any section header
    QString key;
    QString value;
};

class CkPFile {
public:
    // Longest line read as one (the rest becomes a line of its own).
    static constexpr int kMaxLine = 2047;
    // Largest file read (bytes). The settings files it serves hold some hundred kilobytes at
    // most; the limit keeps a stray file from taking memory entry by entry.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

    // fileName: null or empty leaves the path empty; "\..." and "X:..." are absolute; any
    // other name lies in the style folder. The file is neither read nor created here.
    explicit CkPFile(QStringView fileName = {});
    virtual ~CkPFile();
    CkPFile(const CkPFile&) = delete;
    CkPFile& operator=(const CkPFile&) = delete;

    // Sets the path by the constructor's rule.
    void SetProfilePath(QStringView fileName);
    QString GetProfilePath() const { return m_strProfileName; }

    // Loads and parses the file; 0 when it cannot be read, is no regular file, is empty or
    // larger than kMaxFileSize, else 1.
    int ReadData();
    // Writes every section that has an entry (entries before any section are left out).
    // append 0 replaces the file in UTF-16; non-zero appends in the file's own encoding.
    // With no section at all nothing is written and the result is 1; otherwise the save's
    // result (0 also when no section has an entry).
    int WriteData(int append);

    // Appends every section name, in order, to names; returns their number.
    int GetAllSection(QStringList& names) const;
    // The value as a leading decimal integer (0 for a non-number), or the default when the
    // section or key is missing.
    int GetInt(QStringView section, QStringView key, int defaultValue);
    // The value, or the default when the section or key is missing.
    QString GetString(QStringView section, QStringView key, QStringView defaultValue = {});
    // Set the value, adding the section and the entry at the end when missing; return 1.
    int SetInt(QStringView section, QStringView key, int value);
    int SetString(QStringView section, QStringView key, QStringView value);

    // Ordered look-up: each hit becomes the position from which the next look-up searches,
    // so keys asked for in file order are found by a short forward scan and keys before the
    // position are not found. EndOrder returns to look-ups from the first entry.
    void StartOrder();
    void EndOrder();

    // Deletes all entries (the section names stay).
    void FreeData();

    // Number of entries of the first section with this name (0 when missing).
    int GetEntryCount(QStringView section) const;
    // The indexes n in first..first+count-1 for which the first section with the name holds
    // the key prefix + n (n in decimal, zero-padded to width digits), ascending. Lets a
    // reader that loops over a count taken from the file visit only the keys it holds.
    QList<int> GetIndexedKeys(QStringView section, QStringView prefix, int width, int first, int count) const;
    // The indexes n in 0..count-1 for which a section is named prefix + n (no padding).
    QList<int> GetIndexedSections(QStringView prefix, int count) const;

private:
    int findSection(QStringView name) const;
    int findItem(int section, QStringView key) const;
    void addLine(QStringView line, int& section);
    void indexItem(int item);

    QString m_strProfileName;
    int m_bUnordered = 1;
    int m_nOrderPos = 0;
    QStringList m_arrSection;
    QList<tagPFileItem*> m_arrItem;

    // Look-up indexes: the first section of a name; per section the first and last entry
    // of each key, and for each entry the next one of the same section and key (or -1).
    struct Chain {
        int first = -1;
        int last = -1;
    };
    QHash<QString, int> m_sectionIndex;
    QList<QHash<QString, Chain>> m_itemIndex;
    QList<int> m_arrNext;
};
