#pragma once
// Conversions between program text (UTF-16 with the private control characters U+E080 to
// U+E090) and the three DXF text forms: TEXT strings with "%%" codes, MTEXT strings with
// backslash format codes, and the "\U+" / "\M+" escapes of characters outside code page 932.
// Pure string functions; none fails.

#include <QString>
#include <QStringView>

#include <cstdint>

// ---- reading

// The numeric code at the start of text ("%%" and two or three digits): the character and the
// characters used (4 or 5); 0 and an empty out when none matches.
int _coDxfNumCode2Char(QStringView text, QString& out);
// The three-digit form only ("%%032" to "%%129").
int _coDxfNumCode3Char(QStringView text, QString& out);
// Characters to drop for an unrecognised "%%" code at the start of text.
int _coDxfCodeLength(QStringView text);
// TEXT string to program text, counting half-width and full-width characters (either count
// pointer may be null).
QString _coDxfCode2Text(QStringView text, int* halfCount = nullptr, int* fullCount = nullptr);
// MTEXT string to program text. The counts are set to 0 first; the font name of a leading
// "{\f...;" is appended to fontName.
void _coDxfMTextCode2Text(QString& out, QStringView mtext, int* halfCount, int* fullCount,
                          QString* fontName);

// ---- writing

// The three text ratios of a drawing environment: reduced part and upper/lower parts in
// percent, and the stacking switch.
struct DxfTextRatio {
    uint8_t reduced = 100;
    uint8_t part = 100;
    uint8_t stacking = 0;
};
// Program text to an MTEXT string; U+E08B becomes valueText ("<>" when empty). The number of
// line breaks goes to breaks when given.
QString dxfText2MTextCode(QStringView text, QStringView valueText, const DxfTextRatio& ratio,
                          int* breaks = nullptr);
// TEXT codes (as dxfText2TextCode writes them) to an MTEXT string of the same text: escapes
// and "%%" codes kept, characters MTEXT takes for codes written as themselves.
QString dxfTextCode2MText(QStringView code);
// Program text to TEXT codes, line breaks as U+E084, with the character counts.
QString dxfText2TextCode(QStringView text, int* halfCount = nullptr, int* fullCount = nullptr);

// ---- characters outside code page 932

// True when the character survives code page 932 and back.
bool brIsCp932Char(char16_t c);
// Text for the engine: spaces to "_" when asked; U+4E0D as "\M+19573"; other characters
// outside code page 932 as "\U+XXXX" (unchanged in the library mode).
QString brEncodeDxfText(QStringView text, bool spacesToUnderscores = false);
// Replaces the "\U+XXXX" and "\M+nXXXX" escapes by their characters.
QString brDecodeDxfText(QStringView text);
// True when the text holds "\U+" or "\M+" with code page digit 2 to 5.
bool brHasForeignChars(QStringView text);
// Bytes of the text in code page 932.
int GetMBLength(QStringView text);
