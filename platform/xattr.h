#pragma once
// Extended attributes of regular files (the extra named data a file system keeps beside a
// file's contents) and the kind of file system a path lies on.
//
// Every call opens the path itself and refuses anything but a regular file (no links are
// followed, no pipes or devices are opened). Sizes are asked of the system first and capped
// at the largest name list and value the system can hand over, so nothing larger is ever
// allocated and nothing that fits is cut.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace plat {

// The largest attribute name list and value the system hands over in one call.
constexpr qsizetype kXattrListMax = 65536;
constexpr qsizetype kXattrValueMax = 65536;

enum class XattrStatus {
    Ok,
    Missing,     // no file of that name
    NotRegular,  // a folder, link, pipe, device or socket
    Unsupported, // the file system keeps no attributes of this kind
    TooLarge,    // a list or value beyond the caps above
    Failed       // no permission, or another system error
};

struct Xattr {
    QByteArray name; // full name with its name space, e.g. "user.note"
    QByteArray value;
};

// The names of the file's attributes (every name space the caller may see).
XattrStatus listXattrNames(const QString& path, std::vector<QByteArray>* names);
// One attribute's value (emptied on failure).
XattrStatus getXattr(const QString& path, const QByteArray& name, QByteArray* value);
// Sets (creates or replaces) one attribute.
XattrStatus setXattr(const QString& path, const QByteArray& name, const QByteArray& value);
// Every attribute of the "user." name space, names and values, in the order the system lists
// them. An attribute removed between listing and reading is left out.
XattrStatus readUserXattrs(const QString& path, std::vector<Xattr>* out);
// Sets each of the attributes, all through one open file; names outside the "user." name
// space are refused (TooLarge is never the answer for them: Failed). Stops at the first
// failure.
XattrStatus writeUserXattrs(const QString& path, const std::vector<Xattr>& attrs);

// ---- file-system kind ----

// The file-system type number of the path (statfs f_type); a path that does not exist yet is
// asked through its folder. 0 when neither can be examined.
unsigned long fileSystemType(const QString& path);
// 1 when the type number is that of a network file system (NFS, SMB/CIFS, 9P, AFS, Ceph,
// Coda, NCP, or a FUSE mount, which is how remote shares are usually mounted by users).
int isNetworkFileSystemType(unsigned long type);
// isNetworkFileSystemType of fileSystemType.
int isOnNetworkFileSystem(const QString& path);

// Tests: replaces the type probe (an empty function restores the system's).
void setFileSystemTypeProbeForTests(std::function<unsigned long(const QString&)> probe);

} // namespace plat
