#pragma once
// Paths of referenced files. A drawing stores them as Windows paths ("D:\Parts\gear.sy3");
// here both separators are taken alike, folders and names compare without regard to case,
// and the file system is asked through the platform's conversion (exact name first, then
// without case). Only regular files count as found: a pipe or a device named by a drawing
// is never opened.

#include <QString>

namespace zlrefpath {

// The walk below the current folder descends at most this many levels and looks into at
// most kMaxSubFolders folders.
constexpr int kMaxSubDepth = 32;
constexpr int kMaxSubFolders = 20000;
// References load inside references at most this deep.
constexpr int kMaxRefNest = 16;
// File names longer than this are cut.
constexpr int kMaxFileName = 1024;

bool isSep(QChar c);
// Position of the last separator ("\" or "/"); -1 when there is none.
qsizetype lastSep(const QString& path);
// The last component of path (after its last separator), at most kMaxFileName characters.
QString fileNameOf(const QString& path);
// folder with its last n levels removed (each removal cuts at the last separator); false
// when it has fewer separators than that.
bool cutLevels(const QString& folder, int n, QString& out);
// The local form of a stored path: separators turned, drive letter dropped, and names not
// found as written looked up without case.
QString localPath(const QString& stored);
// 1 with the local path when candidate names an existing regular file (links followed).
int findFile(const QString& candidate, QString& local);
// The same file: equal canonical paths, or the same text without regard to case and to the
// kind of separator.
bool samePath(const QString& a, const QString& b);
// The file's modification time in seconds; 0 when its status cannot be read or it is no
// regular file.
int getFileTime(const QString& path, qint64& out);

// Length of the folders path and base have in common, the way the relative search measures
// it (path's folder against base, both without trailing separator); below 1 when they share
// nothing usable.
qsizetype commonFolderLen(const QString& base, const QString& folder);
// How many folder levels base lies below its first common characters.
int levelsBelow(const QString& base, qsizetype common);

} // namespace zlrefpath
