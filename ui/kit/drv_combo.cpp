/*
 * Shows the mounted volumes in an owner-drawn drop-down list and tells which one is selected. The
 * volumes and their readiness come through one replaceable source kept in a single slot, and
 * either of its two functions may be empty, in which case the system is asked instead. Init turns
 * the volume list into items whose data word packs type and number, and keeps the roots by number.
 * Selecting, checking and drawing then work from that word and the stored roots, so until Init has
 * run each drive number counts as not valid.
 */
#include "ui/kit/drv_combo.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/notify.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStorageInfo>

#include <algorithm>

namespace {

constexpr UINT kDriveBitmap = 25507;
constexpr int kImageSizeDrvCombo = 16;
constexpr int kTextIndent = 18;
constexpr int kItemHeight = 17;
// The drive number is the low byte of an item's word.
constexpr size_t kMaxDrives = 256;

// A function-local static is built on first use, so a source can be installed even while other
// static objects are still being constructed.
KDriveSource& sourceSlot() {
    static KDriveSource s;
    return s;
}

std::vector<KDriveVolume> volumesNow() {
    const KDriveSource& s = sourceSlot();
    return s.volumes ? s.volumes() : tvui::systemDriveVolumes();
}

bool readyNow(const QString& root) {
    const KDriveSource& s = sourceSlot();
    return s.ready ? s.ready(root) : tvui::systemDriveReady(root);
}

} // namespace

namespace tvui {

std::vector<KDriveVolume> driveVolumes() { return volumesNow(); }

bool driveReady(const QString& root) { return readyNow(root); }

// The old source is moved out before the new one goes in; handing the returned value back to this
// function restores the earlier state.
KDriveSource setDriveSource(KDriveSource source) {
    KDriveSource previous = std::move(sourceSlot());
    sourceSlot() = std::move(source);
    return previous;
}

// Compares whole names after lower-casing, so "NTFS" counts as fixed, while a fuse kind that is
// not listed falls through to QNDRV_OTHER.
int driveTypeOfFileSystem(const QByteArray& kind) {
    const QByteArray k = kind.toLower();
    if (k == "iso9660" || k == "udf") return QNDRV_CDROM;
    if (k == "tmpfs" || k == "ramfs") return QNDRV_RAMDISK;
    for (const char* remote : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs", "ceph",
                               "glusterfs", "davfs", "fuse.davfs"})
        if (k == remote) return QNDRV_REMOTE;
    for (const char* removable : {"vfat", "msdos", "fat", "exfat"})
        if (k == removable) return QNDRV_REMOVABLE;
    for (const char* fixed : {"ext2", "ext3", "ext4", "xfs", "btrfs", "zfs", "ntfs", "ntfs3", "fuseblk", "f2fs", "jfs",
                              "reiserfs", "hfsplus", "apfs", "overlay"})
        if (k == fixed) return QNDRV_FIXED;
    return QNDRV_OTHER;
}

std::vector<KDriveVolume> systemDriveVolumes() {
    std::vector<KDriveVolume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid()) continue;
        volumes.push_back({info.rootPath(), info.name(), driveTypeOfFileSystem(info.fileSystemType())});
    }
    return volumes;
}

bool systemDriveReady(const QString& root) {
    const QStorageInfo info(root);
    // Besides being mounted, the root folder has to be readable by this process.
    return info.isValid() && info.isReady() && QFileInfo(root).isReadable();
}

} // namespace tvui

CqnDrvComboBox::CqnDrvComboBox(QWidget* parent) : CKComboCtrl(parent) {
    ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    const QImage bitmap = tvui::LoadResBitmap(kDriveBitmap);
    if (!bitmap.isNull()) {
        // Blue is the mask colour of the pictures.
        m_images = bitmap.convertToFormat(QImage::Format_ARGB32);
        // The alpha byte is masked off for the comparison; the 0 written is a fully transparent
        // pixel.
        for (int y = 0; y < m_images.height(); ++y)
            for (int x = 0; x < m_images.width(); ++x)
                if ((m_images.pixel(x, y) & 0xFFFFFF) == 0x0000FF) m_images.setPixel(x, y, 0);
    }
    // Within a constructor this virtual call runs this class's version, even when a derived class
    // overrides it.
    PreSubclassWindow();
}

CqnDrvComboBox::~CqnDrvComboBox() = default;

void CqnDrvComboBox::PreSubclassWindow() {
    CKComboCtrl::PreSubclassWindow();
    const int height = std::max(kItemHeight, fontMetrics().height());
    // As with CB_SETITEMHEIGHT, -1 means the closed field and 0 the rows of the list; both get the
    // same height.
    SetItemHeight(-1, height);
    SetItemHeight(0, height);
}

void CqnDrvComboBox::Init() {
    if (!IsWindow()) return;
    // Sorting is switched off while filling, so the items go in by volume order; only the bit that
    // was set before is put back at the end.
    const DWORD sorted = GetStyle() & CBS_SORT;
    ModifyStyle(CBS_SORT, 0);
    ResetContent();
    m_roots.clear();
    // A row number of the old list means nothing in the new one.
    m_nLastSel = -1;
    const std::vector<KDriveVolume> volumes = volumesNow();
    // The number has to fit the word's low byte: a volume at position 256 would read back as drive
    // 0.
    const size_t n = std::min(volumes.size(), kMaxDrives);
    for (size_t i = 0; i < n; ++i) {
        const KDriveVolume& v = volumes[i];
        m_roots.push_back(v.root);
        QString text = v.root + QLatin1Char(' ');
        if ((v.type == QNDRV_FIXED || v.type == QNDRV_RAMDISK) && !v.label.isEmpty()) text += v.label;
        // A fixed volume (type 2) at position 3 gets the word 0x0203, from which the masks
        // elsewhere take 3 as number and 2 as type.
        DefAddString(text, quintptr((WORD(v.type & 0xFF) << 8) | WORD(i)));
    }
    ModifyStyle(0, sorted);
}

// Asks the source on every call, so the answer follows a medium being inserted or removed.
BOOL CqnDrvComboBox::CheckDrvVilid(int drive) const {
    if (drive < 0 || size_t(drive) >= m_roots.size()) return FALSE;
    return readyNow(m_roots[size_t(drive)]) ? TRUE : FALSE;
}

int CqnDrvComboBox::SetCuurentDrv(int drive, BOOL notify) {
    if (!CheckDrvVilid(drive)) return 0;
    for (int i = 0; i < count(); ++i) {
        // Searches by the number in the word, not by row, because a sorted list may hold the
        // drives in another order.
        if (int(GetItemData(i) & 0xFF) != drive) continue;
        DefSetCurSel(i);
        m_nLastSel = i;
        if (notify)
            tvui::PostMessage(GetNotifyParent(), WM_COMMAND,
                              WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(this)), WORD(CBN_SELCHANGE))), LPARAM(this));
        return 1;
    }
    return 0;
}

int CqnDrvComboBox::GetCurrentDrv() {
    if (!IsWindow()) return -1;
    const int sel = DefGetCurSel();
    if (sel < 0) return -1;
    return int(GetItemData(sel) & 0xFF);
}

// TRUE ends the notification here, FALSE lets it go on. The rollback uses m_nLastSel, which is -1
// as long as no valid choice was made since Init.
BOOL CqnDrvComboBox::OnChildNotify(UINT code) {
    if (code != CBN_SELCHANGE) return CKComboCtrl::OnChildNotify(code);
    const int sel = DefGetCurSel();
    const quintptr word = sel >= 0 ? GetItemData(sel) : 0;
    if (sel < 0 || word == 0 || !CheckDrvVilid(int(word & 0xFF))) {
        DefSetCurSel(m_nLastSel);
        return TRUE;
    }
    m_nLastSel = sel;
    return FALSE;
}

void CqnDrvComboBox::DrawItem(KComboDrawItem& item) {
    QPainter* dc = item.dc;
    const QRect r = item.rcItem.toQRect();
    const bool selected = (item.itemState & KComboDrawItem::kSelected) != 0;
    const QColor back = tvui::toQColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const QColor text = tvui::toQColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->fillRect(r, back);
    if (item.itemID >= 0 && (item.itemAction & (KComboDrawItem::kDrawEntire | KComboDrawItem::kSelect))) {
        const int type = int((item.itemData >> 8) & 0xFF);
        // Remote, RAM and unknown volumes share the middle picture with the fixed ones.
        const int image = type == QNDRV_REMOVABLE ? 0 : type == QNDRV_CDROM ? 2 : 1;
        if (!m_images.isNull())
            dc->drawImage(QPoint(r.left(), r.top() + (r.height() - kImageSizeDrvCombo) / 2), m_images,
                          QRect(image * kImageSizeDrvCombo, 0, kImageSizeDrvCombo, kImageSizeDrvCombo));
        dc->setPen(text);
        dc->drawText(r.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     GetLBText(item.itemID));
    }
    if (item.itemState & KComboDrawItem::kHasFocus) {
        dc->setPen(QPen(text, 1, Qt::DotLine));
        // drawRect with a one-pixel pen covers one pixel more than the given size, hence the -1.
        dc->drawRect(r.adjusted(0, 0, -1, -1));
    }
}
