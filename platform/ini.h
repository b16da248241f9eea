#pragma once
// The private-profile (ini file) engine with the lookup rules of the Windows functions:
// section and key names match without regard to case; blanks around keys and values are
// ignored; a value in matching double or single quotes is returned without them; the first
// of duplicate sections or keys wins; lines starting with ';' are comments.
//
// Files are UTF-16LE with the mark FF FE; a new file is created that way with CR LF line
// ends. An existing file without a mark is code page 932 and stays so; a UTF-8 file with
// its mark (or a UTF-16BE file) is read and written in its own encoding. Writes rewrite the
// file atomically and change only the lines concerned. Parsed files are cached per path
// and refreshed when the file changes on disk.
//
// Only regular files of at most kMaxIniFileSize bytes are read: anything else (a larger
// file, a pipe, a device, a folder) reads as absent, and writes to it fail and leave it
// alone; a write that would make a file larger than that fails too. Writes from several
// processes are serialised by a lock file beside the ini file ("<file>.lock"); a write
// that cannot take the lock within a few seconds fails.

#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace plat {

// The largest ini file read or written. Settings files hold at most some thousands of short
// lines (tens of kilobytes); the limit leaves them ample room while keeping a stray large
// file from taking time and memory.
constexpr qint64 kMaxIniFileSize = 8 * 1024 * 1024;

// ---- Qt-style interface

// The value of a key; nullopt when the section or key is absent (a present key may be empty).
std::optional<QString> iniReadString(const QString& fileName, const QString& section, const QString& key);
// The value of a key, or the default (trailing blanks removed) when absent; *found tells which.
QString iniReadString(const QString& fileName, const QString& section, const QString& key,
                      const QString& defaultValue, bool* found = nullptr);
// The leading integer of a value ("-12", "0x1F", blanks before it allowed), the default when
// the key is absent or empty, 0 when the value does not start with a number.
UINT iniReadInt(const QString& fileName, const QString& section, const QString& key, INT defaultValue);
// The names of the sections in file order (first spelling of duplicates).
QStringList iniSectionNames(const QString& fileName);
// The names of the keys of a section in file order (first spelling of duplicates).
QStringList iniKeyNames(const QString& fileName, const QString& section);
// The lines "key=value" of a section (values as stored, quotes kept).
QStringList iniReadSection(const QString& fileName, const QString& section);
// Replaces every line of the section by the given "key=value" lines; creates the section.
bool iniWriteSection(const QString& fileName, const QString& section, const QStringList& lines);
// Sets a value, creating the key, the section and the file as needed.
bool iniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value);
// Several values in one rewrite of the file, each set as iniWriteString sets it (a key named
// twice takes its last value); sections the file lacks are added at its end in the order first
// named. Nothing is written when one name is invalid.
struct IniValue {
    QString section, key, value;
};
bool iniWriteStrings(const QString& fileName, const QList<IniValue>& values);
// Holds the writes to one file in this process while alive: they change the contents in
// memory (reads here see them), and the file is written whole, once, when the last hold of it
// ends. The file's cross-process lock is kept meanwhile, so keep a hold short, and write the
// file only through these functions while it is held (the final write replaces it whole). A
// file that cannot be locked or read is not held: its writes go to it one by one.
class IniWriteHold {
public:
    explicit IniWriteHold(const QString& fileName);
    ~IniWriteHold();
    IniWriteHold(const IniWriteHold&) = delete;
    IniWriteHold& operator=(const IniWriteHold&) = delete;
    bool holding() const { return !m_path.isEmpty(); }
    // Ends this hold; the last one writes the held contents. False when that write failed (the
    // file is then as it was before the hold).
    bool release();

private:
    QString m_path;
};
// Removes a key; true also when it was absent.
bool iniDeleteKey(const QString& fileName, const QString& section, const QString& key);
// Removes a section with all its lines; true also when it was absent.
bool iniDeleteSection(const QString& fileName, const QString& section);
// Reads bytes stored as hex digits plus a checksum byte; false when absent, of another
// length or with a wrong checksum.
bool iniReadStruct(const QString& fileName, const QString& section, const QString& key, void* data,
                   UINT size);
// Stores bytes as two hex digits each plus the checksum byte (sum of the bytes, low 8 bits).
bool iniWriteStruct(const QString& fileName, const QString& section, const QString& key, const void* data,
                    UINT size);

// ---- The Windows functions, with their null-argument and buffer conventions.
// Strings are null-terminated UTF-16; lists are names each ended by a null, the list by a
// second null. A result that does not fit is cut: size - 1 is returned for a value, size - 2
// for a list.

// Null section: the section names; null key: the key names of the section; else the value
// or the default (null = empty). *found (extension) tells a present key from the default.
DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               char16_t* buffer, DWORD size, const QString& fileName, bool* found = nullptr);
UINT GetPrivateProfileIntW(const char16_t* section, const char16_t* key, INT defaultValue,
                           const QString& fileName);
// The lines "key=value" of the section as a list.
DWORD GetPrivateProfileSectionW(const char16_t* section, char16_t* buffer, DWORD size,
                                const QString& fileName);
// Replaces the section by the list of "key=value" lines; null data deletes the section.
BOOL WritePrivateProfileSectionW(const char16_t* section, const char16_t* data, const QString& fileName);
// Null key deletes the section; null value deletes the key; all null does nothing (writes are immediate).
BOOL WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const QString& fileName);
BOOL GetPrivateProfileStructW(const char16_t* section, const char16_t* key, void* data, UINT size,
                              const QString& fileName);
// Null data deletes the key.
BOOL WritePrivateProfileStructW(const char16_t* section, const char16_t* key, const void* data, UINT size,
                                const QString& fileName);

} // namespace plat
