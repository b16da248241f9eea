#pragma once
// Searching drawing and symbol files by name, dates, file attributes, properties and the
// texts of chosen entity kinds, reading them record by record without loading them.

#include "platform/win_types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace plat {
class CFile;
}
class CZlProp;

// 1 when the file-name part of name (base name and extension) matches the pattern: "*" or
// "＊" for any run of characters, "?" or "？" for any one; a pattern of exactly "*" or "＊"
// matches every name, an empty pattern every name but an empty one.
int ZilMatchFileName(const QString& name, const QString& pattern, int ignoreCase, int ignoreWidth);

class CorFileSearch {
public:
    // Condition and option bits.
    enum : uint32_t {
        kCreated = 0x1,
        kUpdated = 0x2,
        kFileName = 0x4,
        kProps = 0x10,
        kProject = 0x20,
        kDrawName = 0x40,
        kComment = 0x80,
        kTexts = 0x100,        // texts (10)
        kPartsLists = 0x200,   // parts lists (46)
        kSymbolNames = 0x400,  // symbols (27)
        kBlockNames = 0x800,   // blocks (99)
        kPointerTexts = 0x1000,// leader texts, balloons, markers (22, 23, 24, 56, 57)
        kDimensions = 0x2000,  // dimensions (12 to 20, 71)
        kWordTargets = 0x3F00,
        kOptCase = 0x1000000,    // case is ignored
        kOptWidth = 0x2000000,   // full and half width are one
        kOptSubDir = 0x4000000,  // sub-folders (read by the dialog)
        kOptIntoBlk = 0x10000000 // words and properties inside blocks too
    };

    CorFileSearch() = default;

    // Drops empty date ranges; true when any condition remains.
    int IsValid();
    // kind 0 created from, 1 created to, 2 updated from, 3 updated to; 0 for another kind.
    int SetDate(int kind, const QString* year, const QString* month, const QString* day);
    // kind 0 file name, 1 project, 2 drawing name, 3 comment; null stores an empty text.
    int SetNameString(int kind, const QString* text);
    void SetOptCap(int on) { setBit(kOptCase, on); }
    void SetOptZenHan(int on) { setBit(kOptWidth, on); }
    void SetOptSubDir(int on) { setBit(kOptSubDir, on); }
    void SetOptIntoBlk(int on) { setBit(kOptIntoBlk, on); }
    // Words separated by "," or "，" searched in the entity kinds of targets; a null text
    // clears the words. 0 when targets is 0.
    int SetEntString(uint32_t targets, const QString* words);
    // Property conditions (alternatives); 0 when the lists differ in length.
    int SetPropList(const QStringList& names, const QStringList& values);
    void ClearAll();
    // Appends the candidates that satisfy the conditions to results, in order.
    void Search(const QStringList& candidates, QStringList& results);

    uint32_t bits() const { return m_bits; }
    const QStringList& words() const { return m_words; }
    int date(int kind) const { return kind >= 0 && kind < 4 ? m_dates[kind] : 0; }
    const QString& nameString(int kind) const { return m_names[kind < 0 || kind > 3 ? 0 : kind]; }

protected:
    int FindWord(const QString& pattern, const QString& text) const;
    int FindWordM(const QStringList& words, const QString& text, std::vector<unsigned>& found) const;
    int CompareProp(const QStringList& names, const QStringList& values) const;
    int ReadEntStr(plat::CFile* file, BYTE type, QString& text, int revision) const;
    int HitTestSearchBlock(plat::CFile* file, BYTE flag, int revision);
    int HitTestSearchFile(plat::CFile* file, int symbolFile);

private:
    void setBit(uint32_t bit, int on) { m_bits = on ? (m_bits | bit) : (m_bits & ~bit); }
    QString prepared(const QString& text) const;
    struct WalkState;
    // One record of the walk (its bytes): 1 when the walk's success test holds after it.
    int testRecord(WalkState& st, int type, const BYTE* body, uint32_t len, int revision, bool skipText);
    // HitTestSearchBlock at a nesting depth.
    int blockAt(plat::CFile* file, BYTE flag, int revision, int depth);
    void startState(WalkState& st) const;

    uint32_t m_bits = 0;
    QString m_names[4];        // file name, project, drawing name, comment
    QStringList m_words;
    int m_dates[4] = {0, 0, 0, 0};
    QStringList m_propNames, m_propValues;
};
