#pragma once
// String fields of the native drawing file and its sections, and small text files.
//
// Field forms by file revision (version): from 20 texts are UTF-16LE, below 20 Shift-JIS
// (code page 932). Writers raise the file layer's exceptions; readers return 1 when every
// byte arrived and 0 on a short read or a refused count (the buffer or string then holds what
// arrived, terminated). Counts read from a file are checked against the caller's maximum and
// against the bytes left in the file before anything is allocated.
//
// Text files are UTF-16LE with the mark FF FE (lines ended by CR LF) or, where said, text in
// the OEM code page (932) without a mark. Readers open regular files only.

#include "platform/file.h"

#include <QString>
#include <QStringList>

// ---- current string form: i32 count n, then n UTF-16LE units; n < 1 is the empty string

void _ohWriteStr(plat::CFile* file, const QString& str);
// 1 when all 2n bytes arrived (str keeps what arrived); an empty string for n < 1; 0
// without reading the text for a count above 64 Mi units.
int _ohReadStr(plat::CFile* file, QString& str);

// u32 element count, then each element as a current string.
void _ohWriteStrAr(plat::CFile* file, const QStringList& ar);
// 0 when the count is missing or more than the file can hold (ar empty), or an element
// fails (ar then holds count elements, those from the failing one on empty or partial).
int _ohReadStrAr(plat::CFile* file, QStringList& ar);

// ---- text field: from 20 the current string; 1 to 19 the coded multibyte record;
// 0 and below the old string record. flag is the special switch of the code conversion.

void muWriteStr(plat::CFile* file, const QString& str, int version, int flag);
// The record reader's result; str is empty unless a non-empty record was read.
int muReadStr(plat::CFile* file, QString& str, int version, int flag);

// ---- counted fields of at most maximum characters (bytes below 20).
// Std16: u16 count (at most 65,535 characters or bytes are written); Std32: i32 count. The writers write the first maximum characters of buf
// (all when shorter; a null buf writes an empty field); below 20 the count is the Shift-JIS
// byte length, cut so that no double-byte character is split.

void _muWriteStrStd16(plat::CFile* file, const char16_t* buf, int maximum, int version);
void _muWriteStrStd32(plat::CFile* file, const char16_t* buf, int maximum, int version);
// buf holds maximum + 1 characters and is always terminated. From 20 a count above maximum
// reads only the count and returns 0; below 20 the bytes are cut to maximum (whole
// characters) and converted.
int _muReadStrStd16(plat::CFile* file, char16_t* buf, int maximum, int version);
// As _muReadStrStd16, but below 20 too a count above maximum returns 0 after the count.
int _muReadStrStd16Prop(plat::CFile* file, char16_t* buf, int maximum, int version);
int _muReadStrStd32(plat::CFile* file, char16_t* buf, int maximum, int version);

// ---- fixed field of L characters: from 20 exactly 2L bytes (the text, then zeros up to L);
// below 20 exactly L bytes (Shift-JIS, cut at whole characters, zero-filled). Nothing
// happens for L <= 0 (read: 1).

void _muWriteStrFix(plat::CFile* file, const char16_t* buf, int L, int version);
// buf holds L + 1 characters and is always terminated; 1 when all bytes arrived.
int _muReadStrFix(plat::CFile* file, char16_t* buf, int L, int version);

// ---- text files

// Largest text file muLoadTxtFile reads.
constexpr qint64 kMuTxtFileMax = 16 * 1024 * 1024;
// Largest string-list file muReadStrArray / muLoadStrArray read.
constexpr qint64 kMuStrArrayFileMax = 65536;

// A UTF-16 file (mark FF FE, longer than 3 bytes) or an OEM-code-page file into out; an empty
// file (or one holding only the mark) gives an empty text. 0 (out unchanged) when the file
// cannot be read, is no regular file or is larger than kMuTxtFileMax.
int muLoadTxtFile(const QString& path, QString& out);
// Writes the file anew with the text (oem non-zero: OEM code page without a mark; otherwise
// FF FE and UTF-16). 0 for an empty text or when the file cannot be written whole. Every
// writer here replaces the file in one step: on failure the old file stays as it was.
int muSaveTxtFile(const QString& path, const QString& text, int oem);
// With append, appends to the file in its own form (OEM when it holds 2 bytes or more
// without the mark; the mark first when it holds fewer than 2 bytes); without, as
// muSaveTxtFile in UTF-16. 0 for an empty text, when the file cannot be read (no regular
// file, larger than kMuTxtFileMax) or when it cannot be written.
int muSaveTxtFileEx(const QString& path, const QString& text, int append);
// Writes the file anew with only the mark FF FE; 0 when it cannot be written.
int _muCreateUnicodeFile(const QString& path);
// The string's characters (when any), then CR LF, in UTF-16.
void _muWriteStrAsTextLn(plat::CFile* file, const QString& str);
// Each element so, in order.
void muWriteStrArray(plat::CFile* file, const QStringList& ar);
// The lines of the rest of a file positioned after the mark: CR LF or LF ends a line, empty
// lines are skipped, each other line is appended. The array's count; 0 when the file is
// empty or longer than kMuStrArrayFileMax bytes.
int muReadStrArray(plat::CFile* file, QStringList& ar);
// Writes the file anew with the mark and the array's lines; 0 when it cannot be written.
int muSaveStrArray(const QString& path, const QStringList& ar);
// Empties ar, then reads a string-list file: 1 for an empty file or one that begins with the
// mark; 0 when the file cannot be read, is no regular file, lacks the mark or is longer than
// kMuStrArrayFileMax bytes (ar stays empty).
int muLoadStrArray(const QString& path, QStringList& ar);
