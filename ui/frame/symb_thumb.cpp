// Tile pictures of the symbol list. A pass runs on a worker thread of its own: it reads file
// times, cached JPEG renderings, stored previews and picture files, and hands each finished
// picture to the UI thread as a queued call. Everything that needs the drawing database or the
// desktop (renderings of drawings, program and file-type icons, command pictures) is done by
// the UI thread when the worker's request arrives, one item at a time, so the worker never
// touches the database library's process-wide switches, the image list or the catalogue. A new
// pass ends the running one cooperatively: the worker checks its pass between items.

#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/draw/dib_preview.h"
#include "db/dxf/params/conv_prms.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "image/qn_image.h"
#include "outside/morrit/dwg_convert.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "res/zil_res.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/file_list.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/symbols/symbol_catalog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kThumbImageRole = Qt::UserRole + 1;
// DXF/DWG and SXF files are read on the UI thread, one per event: larger ones keep their icon.
constexpr qint64 kForeignThumbMaxBytes = qint64(16) << 20;

bool foreignSizeFits(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() > 0 && fi.size() <= kForeignThumbMaxBytes;
}

bool isDwgName(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0;
}

uint64_t fileTimeMs(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return 0;
    return uint64_t(fi.lastModified().toMSecsSinceEpoch());
}

bool thumbHasExt(const QString& path, std::initializer_list<const char*> exts) {
    const QString ext = QFileInfo(path).suffix();
    for (const char* e : exts)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isOldVersionName(const QString& path) { return thumbHasExt(path, {"sy3", "pi3", "pr3"}); }

// A picture scaled into a tile of the button face, centred.
QImage fitIntoTile(const QImage& src, const QSize& tile, const QColor& face) {
    QImage out(tile, QImage::Format_RGB32);
    out.fill(face);
    if (src.isNull() || src.width() <= 0 || src.height() <= 0) return out;
    const double f = std::min(double(tile.width()) / src.width(), double(tile.height()) / src.height());
    const QSize s(std::max(1, int(src.width() * f)), std::max(1, int(src.height() * f)));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint((tile.width() - s.width()) / 2, (tile.height() - s.height()) / 2), s), src);
    return out;
}

// A JPEG cache file through the image library; null when missing, unreadable or of another size.
QImage loadCache(const QString& cache, const QSize& size) {
    plat::CFile f;
    if (!QFileInfo(cache).isFile() || !f.Open(cache, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return {};
    CqnImgDIB dib;
    int ok = 0;
    try {
        ok = dib.LoadJPG(f);
    } catch (...) {
        ok = 0;
    }
    if (!ok) return {};
    QImage img = dib.toQImage();
    return img.size() == size ? img : QImage();
}

// The drawing's entities in a 24-bit picture of the size, saved as JPEG (quality 100) at cache
// when given; null when nothing can be drawn.
QImage renderAndCache(CZlBase& db, const QString& cache, const QSize& size) {
    QImage out;
    BYTE* header = nullptr;
    BYTE* bits = nullptr;
    std::unique_ptr<CZlDIBSection> dibs =
        db.thisEntGrpRoot()->ckDrawToDIB(size.width(), size.height(), 24, &header, &bits);
    if (dibs && header) {
        CqnImgDIB dib;
        if (dib.CreateDIB(header, bits, 0)) {
            out = dib.toQImage();
            plat::CMemFile mem(1 << 16);
            if (!cache.isEmpty() && dib.SaveJPG(mem, 100)) {
                plat::AtomicFile file(cache);
                if (file.open()
                    && file.write(reinterpret_cast<const char*>(mem.data()), qint64(mem.GetLength()))
                           == qint64(mem.GetLength()))
                    file.commit();
            }
        }
    }
    std::free(header);
    return out;
}

// While a tile's file is read, the readers' boxes are answered without showing them: a
// question gets its "no" (or cancel), a notice its OK.
int quietAnswer(const plat::MessageBoxRequest& request) {
    const std::vector<int> buttons = plat::messageBoxButtons(request.type);
    for (int b : {IDNO, IDCANCEL})
        if (std::find(buttons.begin(), buttons.end(), b) != buttons.end()) return b;
    return buttons.empty() ? IDOK : buttons.front();
}

// The DXF reading options: the user's parameter file, or the reader's defaults (a parameter
// file that is not there) when that one does not load.
QString thumbDxfParamPath() {
    const QString param = Zilui_GetDxfParamPath();
    CZlDxfConvPrms probe;
    if (probe.ckLoadParamFile(param)) return param;
    const QString temp = plat::privateTempDir();
    return temp.isEmpty() ? param : temp + QStringLiteral("/thumb-defaults-absent.pry");
}

// Removes the figure folder an SXF reading made: its plain files, then the folder.
void removeFigureFolder(const QString& folder) {
    QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (!fi.isDir()) QFile::remove(fi.absoluteFilePath()); // a link goes, not what it names
    QDir().rmdir(folder);
}

} // namespace

// ---- the worker ----

struct CkExThumbTask {
    int row = -1;
    int index = -1;
    int image = 0;
    int cmdId = 0;
    QString source;
    QString cache;
    QString caches[3];
    uint64_t stored = 0;
};

struct CkExThumbResult {
    int row = -1;
    int index = -1;
    bool replace = false;     // a refresh: the row's current picture is replaced
    uint64_t newTime = 0;     // a refresh: the source's time to store
    QImage picture;           // finished here
    enum Need { None, Render, Foreign, Icon } need = None;
    bool force = false;       // a rendering that must not use the cache
    QString source, cache;
    QString converted;        // a DWG's DXF made by the worker, removed by the UI thread
    int cmdId = 0;
};

struct CkExThumbPass {
    int id = 0;
    bool refresh = false;
    QSize size;
    QColor face;
    bool previewTile = false;
    std::atomic<bool> cancel{false};
    QList<CkExThumbTask> tasks;
};

namespace {

CkExThumbResult makeResult(const CkExThumbPass& pass, const CkExThumbTask& t, bool force) {
    CkExThumbResult r;
    r.row = t.row;
    r.index = t.index;
    r.source = t.source;
    r.cache = t.cache;
    r.cmdId = t.cmdId;
    r.force = force;
    if (t.cmdId > 0) {
        r.need = CkExThumbResult::Icon; // the command's toolbar picture
        return r;
    }
    const int k = _ZilIsSupportedExtent(t.source);
    if (k == 2 || k == 3) {
        // DXF/DWG and SXF drawings: a cached rendering, else one made from the file.
        r.need = CkExThumbResult::Icon;
        if (t.cache.isEmpty() || !foreignSizeFits(t.source)) return r;
        if (!force && Zilui_CheckFileWhichNew(t.source, t.cache) <= 0) r.picture = loadCache(t.cache, pass.size);
        if (!r.picture.isNull()) return r;
        if (k == 2 && isDwgName(t.source)) {
            // The DWG converter runs here, off the UI thread, within its own time limit.
            const QString temp = plat::privateTempDir();
            const std::optional<QString> dxf = temp.isEmpty() ? std::nullopt : morrit::convertDwg(t.source, temp);
            if (!dxf) return r;
            r.converted = *dxf;
        }
        r.need = CkExThumbResult::Foreign;
        return r;
    }
    if ((k != 0 && k != 1) || pass.previewTile) {
        if (k == 0) {
            r.picture = _kLoadZlPrevBitmap(t.source, 0, pass.size.width(), pass.size.height());
        } else if (k != 1 && CqnImage::_GetBmpFileType(t.source) != kQnFileNone
                   && CqnImage::_GetBmpFileType(t.source) != kQnFilePDF) {
            std::unique_ptr<CqnImage> img(CqnImage::_Load(t.source));
            auto* dib = dynamic_cast<CqnImgDIB*>(img.get());
            if (dib && dib->IsValid()) r.picture = fitIntoTile(dib->toQImage(), pass.size, pass.face);
            else r.need = CkExThumbResult::Icon;
        } else if (k != 1) {
            // Programs, other documents and the drawings of other systems show their icon.
            r.need = CkExThumbResult::Icon;
        }
        return r;
    }
    if (t.cache.isEmpty()) return r;
    if (!force && Zilui_CheckFileWhichNew(t.source, t.cache) <= 0) r.picture = loadCache(t.cache, pass.size);
    if (r.picture.isNull()) r.need = CkExThumbResult::Render;
    return r;
}

// The list waits for its passes' threads before it goes, so it outlives every worker.
void runPass(std::shared_ptr<CkExThumbPass> pass, CkExFileListCtrl* list) {
    for (const CkExThumbTask& t : std::as_const(pass->tasks)) {
        if (pass->cancel.load()) return;
        bool force = false;
        uint64_t now = 0;
        if (pass->refresh) {
            now = fileTimeMs(t.source);
            if (now == 0 || now == t.stored) continue;
            for (const QString& c : t.caches)
                if (!c.isEmpty()) QFile::remove(c);
            force = true;
        }
        CkExThumbResult r = makeResult(*pass, t, force);
        r.replace = pass->refresh;
        r.newTime = now;
        if (r.picture.isNull() && r.need == CkExThumbResult::None) continue;
        const int id = pass->id;
        QMetaObject::invokeMethod(list, [list, id, r] { list->ThumbResult(id, r); }, Qt::QueuedConnection);
    }
    if (pass->cancel.load()) return;
    const int id = pass->id;
    QMetaObject::invokeMethod(list, [list, id] { list->ThumbPassDone(id); }, Qt::QueuedConnection);
}

} // namespace

// ---- the UI side ----

bool CkExFileListCtrl::StartThumbnails(bool refresh) {
    CKWnd* paneWnd = dynamic_cast<CKWnd*>(dynamic_cast<QWidget*>(GetOwner()));
    QWidget* main = tvui::mainWindow();
    if (!main || !main->isVisible()) {
        // Nothing runs while the main window is hidden; the pane tries again.
        if (paneWnd) paneWnd->SetTimer(CkExSymbolManager::TimerThumbStart, 200);
        return false;
    }
    if (paneWnd) {
        paneWnd->KillTimer(CkExSymbolManager::TimerThumbStart);
        paneWnd->KillTimer(CkExSymbolManager::TimerRefresh);
    }
    EndThumbnails();
    auto pass = std::make_shared<CkExThumbPass>();
    pass->id = ++m_nThumbPass;
    pass->refresh = refresh;
    pass->size = m_sizeIcon;
    pass->previewTile = m_sizeIcon == QSize(128, 102);
    pass->face = palette().color(QPalette::Button);
    for (int r = 0; r < count(); ++r) {
        const CkExPartsItem* it = itemAt(r);
        const int image = ItemImage(r);
        if (!it || (refresh ? image <= 0 : image != 0)) continue;
        CkExThumbTask t;
        t.row = r;
        t.index = ItemIndex(r);
        t.image = image;
        t.cmdId = it->m_nCmdID > 0 ? it->m_nCmdID : 0;
        t.source = GetThumbSrcPath(*it);
        t.cache = it->m_nCmdID > 0 ? QString() : GetThumbCachePath(*it);
        if (it->m_nCmdID <= 0)
            for (int k = 0; k < 3; ++k) t.caches[k] = GetThumbCachePath(*it, k);
        t.stored = (uint64_t(it->m_dwTimeHigh) << 32) | it->m_dwTimeLow;
        pass->tasks.append(t);
    }
    m_pThumbPass = pass;
    m_bThumbReplaced = false;
    QThread* th = QThread::create(runPass, pass, this);
    QObject::connect(th, &QThread::finished, th, &QObject::deleteLater);
    m_thumbThreads.append(th);
    th->start();
    return true;
}

void CkExFileListCtrl::EndThumbnails() {
    if (m_pThumbPass) m_pThumbPass->cancel = true;
    m_pThumbPass.reset();
}

bool CkExFileListCtrl::ThumbnailsBusy() const { return m_pThumbPass != nullptr; }

void CkExFileListCtrl::waitThumbThreads() {
    EndThumbnails();
    for (const QPointer<QThread>& th : std::as_const(m_thumbThreads))
        if (th) th->wait();
    m_thumbThreads.clear();
}

void CkExFileListCtrl::ThumbResult(int passId, const CkExThumbResult& r) {
    const auto dropConverted = qScopeGuard([&r] {
        if (!r.converted.isEmpty()) QFile::remove(r.converted);
    });
    if (!m_pThumbPass || m_pThumbPass->id != passId) return;
    QListWidgetItem* li = item(r.row);
    if (!li || ItemIndex(r.row) != r.index) return;
    if (r.replace && r.newTime) {
        WorkerSetFileTime(r.row, true, uint32_t(r.newTime >> 32));
        WorkerSetFileTime(r.row, false, uint32_t(r.newTime));
    }
    QImage pic = r.picture;
    if (pic.isNull() && r.need == CkExThumbResult::Render) pic = RenderDrawingThumb(r.source, r.cache, m_sizeIcon);
    if (pic.isNull() && r.need == CkExThumbResult::Foreign)
        pic = RenderForeignThumb(r.source, r.converted, r.cache, m_sizeIcon);
    // A DXF/DWG or SXF file that cannot be read keeps its file type's icon.
    if (pic.isNull() && r.need == CkExThumbResult::Foreign) pic = MakeIconPicture(r.source, 0, m_sizeIcon);
    if (pic.isNull() && r.need == CkExThumbResult::Icon) pic = MakeIconPicture(r.source, r.cmdId, m_sizeIcon);
    if (pic.isNull()) return;
    const QPixmap pm = QPixmap::fromImage(pic);
    int image = ItemImage(r.row);
    if (r.replace && image > 0 && image < m_imageList.size()) {
        m_imageList[image] = pm;
        m_bThumbReplaced = true;
    } else {
        image = int(m_imageList.size());
        m_imageList.append(pm);
    }
    li->setData(kThumbImageRole, image);
    li->setIcon(QIcon(pm));
}

void CkExFileListCtrl::ThumbPassDone(int passId) {
    if (!m_pThumbPass || m_pThumbPass->id != passId) return;
    m_pThumbPass.reset();
    if (m_bThumbReplaced) viewport()->update();
    if (CKWnd* paneWnd = dynamic_cast<CKWnd*>(dynamic_cast<QWidget*>(GetOwner())))
        paneWnd->SetTimer(CkExSymbolManager::TimerRefresh, 10000);
}

QImage CkExFileListCtrl::RenderDrawingThumb(const QString& path, const QString& cache, const QSize& size) {
    if (IsZilDataFileType(path) <= 0 && !isOldVersionName(path)) return {};
    // The reading gets settings of its own: the database library's switches are put back.
    const int savedMode = CZlBase::sm_bConvertMode, savedNeed = CZlBase::sm_bNeedCvt;
    CZlBase* const savedBase = CZlBase::sm_pcBase;
    QImage out;
    {
        CZlBase db(_ZilIsSupportedExtent(path) == 0 ? 1 : savedMode);
        int ok = 0;
        try {
            plat::CFile f;
            if (f.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) {
                plat::CArchive ar(&f, plat::CArchive::load);
                ok = isOldVersionName(path) ? db.ckReadOldV(ar, 1, 3, 1) : db.ckRead(ar, 1, 3, 1);
            }
        } catch (...) {
            ok = 0;
        }
        if (ok) out = renderAndCache(db, cache, size);
    }
    CZlBase::sm_bConvertMode = savedMode;
    CZlBase::sm_bNeedCvt = savedNeed;
    CZlBase::sm_pcBase = savedBase;
    return out;
}

QImage CkExFileListCtrl::MakeIconPicture(const QString& path, int cmdId, const QSize& size) const {
    QImage icon;
    if (cmdId > 0) icon = CkExMFCToolBar::GetCmdIcon(UINT(cmdId), TRUE);
    const bool big = size.width() >= 33 && size.height() >= 33;
    if (icon.isNull() && cmdId <= 0 && !QFileInfo(path).suffix().isEmpty()) {
        const QIcon qi = QFileIconProvider().icon(QFileInfo(path));
        const int side = big ? 32 : 16;
        icon = qi.pixmap(side, side).toImage();
    }
    if (icon.isNull()) return {};
    QImage out(size, QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Button));
    QPainter p(&out);
    if (big)
        p.drawImage(QPoint(4, 4), icon);
    else
        p.drawImage(out.rect(), icon);
    return out;
}

QImage CkExFileListCtrl::RenderForeignThumb(const QString& path, const QString& readPath, const QString& cache,
                                            const QSize& size) {
    const int kind = _ZilIsSupportedExtent(path);
    if (kind != 2 && kind != 3) return {};
    // A DWG is read only through the DXF the worker converted it to.
    if (kind == 2 && isDwgName(path) && readPath.isEmpty()) return {};
    const QString source = readPath.isEmpty() ? path : readPath;
    if (!foreignSizeFits(path) || !foreignSizeFits(source)) return {};
    const QString full = QFileInfo(path).absoluteFilePath();
    const QString figureFolder = full + QStringLiteral(".Files");
    const bool figureFolderWas = QFileInfo::exists(figureFolder);

    // The reading gets settings of its own: the database library's switches are put back,
    // and its boxes are not shown.
    const plat::MessageBoxHandler savedBoxes = plat::setMessageBoxHandler(quietAnswer);
    const int savedMode = CZlBase::sm_bConvertMode, savedNeed = CZlBase::sm_bNeedCvt;
    const int savedApiMode = CZlBase::sm_bSXF_APIMode;
    const int savedInterrupt = _CKMVar::sm_bDxfInterrupt.load();
    CZlBase* const savedBase = CZlBase::sm_pcBase;
    const QString savedSxfPath = CZlBase::sm_csSXF_Path, savedOrgSxfPath = CZlBase::sm_csOrgSXF_Path;
    QImage out;
    {
        CZilDummyDoc doc(0);
        CZlBase* base = doc.thisDbBase();
        CZlEntGrp* grp = doc.thisEntGrpRoot();
        int ok = 0;
        if (base && grp) {
            try {
                if (kind == 2) {
                    _CKMVar::sm_bDxfInterrupt = 0;
                    ok = grp->ckReadDXF(source, thumbDxfParamPath(), 1, 1, 1);
                } else {
                    ckLoadEnvInfo(base);
                    ckLoadInitInfo(base);
                    CZlBase::sm_bSXF_APIMode = QFileInfo(path).suffix().compare(QLatin1String("sfc"),
                                                                                 Qt::CaseInsensitive) == 0;
                    ok = grp->ckReadSXF(full);
                    base->ckClearSXFCvTab(0);
                }
            } catch (...) {
                ok = 0;
            }
            if (ok && grp->ckGetEntCn() > 0) out = renderAndCache(*base, cache, size);
        }
        // The figure folder an SXF reading made beside the file goes; one that was there
        // before belongs to the user and stays.
        const QString left = CZlBase::sm_csSXF_Path;
        if (kind == 3 && !figureFolderWas && !left.isEmpty() && left != savedSxfPath && left.contains(full)
            && QFileInfo(left).isDir())
            removeFigureFolder(left);
    }
    CZlBase::sm_bConvertMode = savedMode;
    CZlBase::sm_bNeedCvt = savedNeed;
    CZlBase::sm_bSXF_APIMode = savedApiMode;
    _CKMVar::sm_bDxfInterrupt = savedInterrupt;
    CZlBase::sm_pcBase = savedBase;
    CZlBase::sm_csSXF_Path = savedSxfPath;
    CZlBase::sm_csOrgSXF_Path = savedOrgSxfPath;
    plat::setMessageBoxHandler(savedBoxes);
    return out;
}
