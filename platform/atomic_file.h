#pragma once
// Whole-file writes that either put the complete new file in place or leave the old one
// untouched. The bytes go to a new file created exclusively beside the target, every write's
// error is kept, and commit() flushes, fsyncs and renames over the target only when everything
// reached the disk. QSaveFile is not used: on Qt 6.4 its commit() can report a failed final
// flush (a full disk, a file-size limit) as success.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/types.h>

namespace plat {

class AtomicFile : public QIODevice {
public:
    // The file is written at path; a symbolic link is followed to the file it names. A new file
    // gets createMode (less the umask); a replaced file keeps its permissions.
    explicit AtomicFile(const QString& path, mode_t createMode = 0644);
    ~AtomicFile() override; // an uncommitted file is discarded

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target; mode must be WriteOnly (Text is allowed).
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    // Flushes, fsyncs and renames over the target: true only when the whole file is in place.
    // On failure the temporary file is removed and the target is as it was.
    bool commit();
    // Drops what was written; the target is untouched.
    void cancelWriting();

    // Before open(): the file gets createMode even when it replaces one with other permissions
    // (a private store).
    void setModeAlways(bool on) { m_modeAlways = on; }
    // Before commit(): an existing target is left alone and commit() fails with EEXIST.
    void setNoReplace(bool on) { m_noReplace = on; }

    bool isSequential() const override { return true; }

    // The errno of the first failure (0 when none); writing stops at the first failure.
    int error() const { return m_errno; }
    // The failure as text for a person (strerror), empty when none.
    QString errorText() const;
    // The final path written (the link's target for a symbolic link).
    QString targetPath() const { return m_target; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool flushBuffer();
    bool writeAll(const char* data, qint64 len);
    void fail(int err);
    void discard();

    QString m_target;
    QByteArray m_tempPath; // encoded name of the temporary file
    QByteArray m_buffer;
    mode_t m_createMode;
    int m_fd = -1;
    int m_errno = 0;
    bool m_committed = false;
    bool m_modeAlways = false;
    bool m_noReplace = false;
};

// Writes bytes as the whole content of path through AtomicFile. On failure *err (when given)
// holds the errno; the old file is untouched.
bool writeFileAtomic(const QString& path, const QByteArray& bytes, int* err = nullptr,
                     mode_t createMode = 0644);

// Renames from to to unless something has that name already (errno EEXIST then).
bool renameNoReplace(const QString& from, const QString& to);

// Makes a file-size limit a failed write (EFBIG) instead of a killed process: sets SIGXFSZ to
// be ignored. Called at start-up by every program of ours that writes files.
void ignoreFileSizeSignal();

} // namespace plat
