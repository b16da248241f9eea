#pragma once
// A typed hierarchical settings store standing in for the Windows registry.
// Keys and value names are case-insensitive and keep the case they were created with.
// Values are strings, 32-bit numbers or binary blocks. Each root persists as one file in
// the user's config folder (see paths.h), readable by its owner only, rewritten atomically
// after each change and re-read when another process changed it. A change is made under a
// lock shared with other processes ("<file>.lock"), on the file as it is then, so changes
// from several processes all survive; a change that cannot take the lock in a few seconds
// fails. A file that is not valid JSON reads as an empty store and is kept aside before it
// is first replaced, as the first free one of "<file>.damaged", "<file>.damaged.1", ... up
// to kRegMaxDamagedCopies copies. A file that cannot be read (larger than
// kMaxRegistryFileSize, not a regular file) reads as empty and is never replaced.

#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace plat {

// The largest registry file read or written. The stores hold paths, numbers and small
// binary states (kilobytes); the limit keeps a stray large file from taking memory.
constexpr qint64 kMaxRegistryFileSize = 8 * 1024 * 1024;
// Copies of damaged registry files kept per root.
constexpr int kRegMaxDamagedCopies = 10;

enum class RegRoot { CurrentUser, LocalMachine, ClassesRoot };

enum class RegType { None, String, Dword, Binary };

// An open key. Paths use "\\" between key names, as on Windows ("Software\\Vorne\\...").
class RegKey {
public:
    RegKey();
    ~RegKey();
    RegKey(RegKey&&) noexcept;
    RegKey& operator=(RegKey&&) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Opens an existing key; false when it does not exist.
    bool open(RegRoot root, const QString& path);
    // Opens the key, creating it and its parents when missing.
    bool create(RegRoot root, const QString& path);
    bool isOpen() const;
    void close();

    RegType valueType(const QString& name) const;
    std::optional<QString> queryString(const QString& name) const;
    std::optional<DWORD> queryDword(const QString& name) const;
    std::optional<QByteArray> queryBinary(const QString& name) const;

    bool setString(const QString& name, const QString& value);
    bool setDword(const QString& name, DWORD value);
    bool setBinary(const QString& name, const QByteArray& value);
    bool deleteValue(const QString& name);

    QStringList subKeys() const;   // in creation order
    QStringList valueNames() const; // in creation order
    // Deletes a subkey with everything below it.
    bool deleteSubTree(const QString& subKey);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Holds the changes of one root in this process while alive: they are made in memory (reads
// here see them), and the root's file is written once, when the last hold of it ends. The
// root's cross-process lock is kept meanwhile, so keep a hold short. A root that cannot be
// locked or read is not held: its changes go to the file one by one.
class RegWriteHold {
public:
    explicit RegWriteHold(RegRoot root = RegRoot::CurrentUser);
    ~RegWriteHold();
    RegWriteHold(const RegWriteHold&) = delete;
    RegWriteHold& operator=(const RegWriteHold&) = delete;
    bool holding() const { return m_active; }
    // Ends this hold; the last one writes the held changes. False when that write failed (the
    // changes are then dropped from memory as well).
    bool release();

private:
    RegRoot m_root;
    bool m_active = false;
};

// Deletes a key and everything below it; false when it did not exist.
bool regDeleteTree(RegRoot root, const QString& path);

// Tests: drop the cached stores so the next access re-reads the files.
void regResetForTests();

} // namespace plat
