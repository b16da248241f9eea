#pragma once
// CqnDrvComboBox: the owner-drawn list of the machine's drives. Here the drives are the mounted
// volumes: the mount root and, for fixed and RAM volumes, the volume label make the text, the
// drive number is the volume's position in the volume list, the type comes from the file-system
// kind, and a volume is ready when it can be read. The volume list comes from a replaceable
// source (tests give their own).

#include "platform/win_types.h"
#include "ui/kit/combo_ctrl.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

// Drive types.
enum : int { QNDRV_OTHER = 0, QNDRV_REMOVABLE = 1, QNDRV_FIXED = 2, QNDRV_REMOTE = 3, QNDRV_CDROM = 4, QNDRV_RAMDISK = 5 };

// A mounted volume as the drive list shows it.
struct KDriveVolume {
    QString root;  // mount root
    QString label; // volume label, empty when it cannot be read
    int type = QNDRV_OTHER;
};

// Where the drive list comes from: the volumes in order, and whether the volume at a root can
// be read now.
struct KDriveSource {
    std::function<std::vector<KDriveVolume>()> volumes;
    std::function<bool(const QString& root)> ready;
};

namespace tvui {

// Installs a source and returns the one it replaces; a source with an empty function uses the
// system's answer for it.
KDriveSource setDriveSource(KDriveSource source);
// The volumes of the installed source (the system's without one) and their readiness.
std::vector<KDriveVolume> driveVolumes();
bool driveReady(const QString& root);
// The system's mounted volumes and their readiness.
std::vector<KDriveVolume> systemDriveVolumes();
bool systemDriveReady(const QString& root);
// The drive type of a file-system kind ("iso9660" CD-ROM, "tmpfs" RAM disk, "nfs" remote,
// "vfat" removable, "ext4" fixed, … ; 0 for an unknown kind).
int driveTypeOfFileSystem(const QByteArray& kind);

} // namespace tvui

class CqnDrvComboBox : public CKComboCtrl {
    Q_OBJECT
public:
    // An owner-drawn drop-down list with strings.
    explicit CqnDrvComboBox(QWidget* parent = nullptr);
    ~CqnDrvComboBox() override;

    // Fills the list with the volumes (with a window only); each item's data is its word,
    // (type << 8) | number.
    void Init();
    // Selects the first item with the drive number whose volume is ready and remembers it;
    // with notify, CBN_SELCHANGE is posted to the parent. 1 when selected, else 0.
    int SetCuurentDrv(int drive, BOOL notify);
    // The selected drive number; -1 without a selection or window.
    int GetCurrentDrv();
    // Whether the volume with the drive number can be read.
    BOOL CheckDrvVilid(int drive) const;

    // Item height 17, or the font's text height when larger.
    void PreSubclassWindow() override;
    // CBN_SELCHANGE: an item whose word is 0 or whose volume is not ready brings the last valid
    // selection back and the notification stops here.
    BOOL OnChildNotify(UINT code) override;
    void DrawItem(KComboDrawItem& item) override;

private:
    QImage m_images;           // 16-pixel pictures, bitmap 25507, blue transparent
    std::vector<QString> m_roots; // the volume roots by drive number
    int m_nLastSel = -1;
};
