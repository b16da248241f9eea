#pragma once
// Finds the numbers in a dimension value text: plain and full-width digits, decimal points,
// digit-group separators, signed values, tolerance parts and degrees-minutes-seconds groups.

#include <QString>

#include <vector>

// The numbers of one text over two passes (the first reads "," as a decimal point, the
// second as the caller's flags say), the second pass's entries after the first's. Entry i of
// every per-number array describes number i.
class CKTxt2DblAnz {
public:
    // Flags: bit 0 a blank between digits groups digits (second pass); bit 2 "°" groups are
    // degrees, minutes and seconds.
    enum { F_SPACEGROUP = 0x1, F_ANGLE = 0x4 };

    CKTxt2DblAnz() = default;
    CKTxt2DblAnz(const QString& text, int flags);

    int ckGetCount() const { return int(m_numbers.size()); }
    int ckGetBnCount() const { return int(m_operatorPos.size()); }
    // Entry i; an index outside the arrays raises std::out_of_range.
    double ckGetDblData(int i) const { return m_numbers.at(size_t(i)); }
    QString ckGetTxtData(int i) const { return m_tokens.at(size_t(i)); }
    int ckGetStPos(int i) const { return m_startPos.at(size_t(i)); }
    int ckGetEdPos(int i) const { return m_endPos.at(size_t(i)); }
    int ckGetKousa(int i) const { return m_tolerance.at(size_t(i)); }
    int ckGetDMS(int i) const { return m_dms.at(size_t(i)); }
    int ckGetBnPos(int i) const { return m_operatorPos.at(size_t(i)); }
    // The entries of one pass, 0 the first (commas read as decimal points) and 1 the second
    // (read as the flags say): the index of its first entry and its count. Callers that read
    // the text one way take the second pass's entries alone.
    int ckGetPassFirst(int pass) const { return pass == 0 ? 0 : m_secondPassFrom; }
    int ckGetPassCount(int pass) const { return pass == 0 ? m_secondPassFrom : ckGetCount() - m_secondPassFrom; }
    void ckEmpty();

    QString m_srcText;
    std::vector<double> m_numbers;
    std::vector<QString> m_tokens;
    std::vector<int> m_startPos;
    std::vector<int> m_endPos;
    std::vector<int> m_operatorPos;
    std::vector<unsigned char> m_tolerance;
    std::vector<unsigned char> m_dms;
    int m_angleMode = 0;
    // Index of the first entry of the second pass.
    int m_secondPassFrom = 0;

protected:
    // One pass: 2 reads "," and "，" as decimal points, 1 a blank between digits as a group
    // separator, 0 neither.
    void ckExecTxtAnz(int pass);
    void ckEntryData(double value, const QString& token, int start, int end, int tolerance, int dms);
};

// The number a text starts with (half-width form, C locale); 0 when there is none.
double _kAnzTextToDouble(const QString& text);
// Whether the text is one plain number: ASCII digits with at most one point, which stands
// between digits. The analysis finds such a text as one number from its first character to
// its last in each pass, read as _kAnzTextToDouble reads it, neither tolerance nor
// degrees-minutes-seconds.
bool _kAnzIsPlainNumber(const QString& text);
// 1 when the character at n stands between digits (layout codes passed over; the digit after
// is looked for from n + 2 on); 0 for an empty text or an index outside it.
int _kAnzIsBetweenDigits(const QString& text, int n);
