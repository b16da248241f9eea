/*
 * Moves drawing entities and pictures between the database and the system clipboard, and carries
 * out three commands that act on a click. Paste prefers the private drawing block to a picture.
 * Either way the new entities end up selected in the root group, and the paste step depends on
 * that selection to find what it must move to the click. The base-point command runs in a child
 * document and writes its result straight into the placing command 1182, then finishes the child.
 * The centring command interrupts another command and asks to return by a posted message.
 */
#include "cmd/ops/core/op_doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/edit/op_add_symb.h"
#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/ole_ent.h"
#include "platform/file.h"
#include "res/zil_res.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <cmath>
#include <memory>

// ---- the clipboard's drawing block ----

QString zlclip::mimeType() { return QStringLiteral("application/x-tvane-v52w-drawing"); }

// The output is assigned only after the write succeeds, so a failure leaves the caller's bytes as
// they were. The selection masks are cleared even when the write then fails.
bool zlclip::selectionBlock(CZlBase* base, QByteArray& out) {
    if (!base) return false;
    base->ckClearAllSelMaskBit(0);
    plat::CMemFile file(4096);
    try {
        base->ckWriteToClipboard(&file);
    } catch (const plat::CException&) {
        return false;
    }
    // This makes a deep copy, so the bytes outlive the local memory file.
    out = QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.GetLength()));
    return true;
}

bool zlclip::copySelection(CZlBase* base) {
    // QGuiApplication::clipboard() needs a GUI application. The cast gives null when there is none
    // or only a core application, and the copy then stops before it touches the selection masks.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    QByteArray block;
    if (!clipboard || !selectionBlock(base, block)) return false;
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here. It
    // carries only the private format, so earlier clipboard contents are replaced.
    auto* data = new QMimeData;
    data->setData(mimeType(), block);
    clipboard->setMimeData(data);
    return true;
}

bool zlclip::hasBlock() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(mimeType());
}

namespace {

// MIME type and Qt format name, in order of preference: a clipboard that offers both PNG and JPEG
// is read as PNG.
const char* const kPastePictureFormats[][2] = {
    {"image/png", "png"}, {"image/bmp", "bmp"}, {"image/jpeg", "jpeg"}, {"image/gif", "gif"}};

} // namespace

bool zlclip::hasPicture() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    for (const auto& f : kPastePictureFormats)
        if (data->hasFormat(QString::fromLatin1(f[0]))) return true;
    return false;
}

namespace {

// Pastes the clipboard's block into base; whether it read whole and selected something.
bool pasteBlock(CZlBase* base) {
    if (!zlclip::hasBlock()) return false;
    // Kept in a local because data() returns by value and the bytes must stay valid while the
    // memory file is read.
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(zlclip::mimeType());
    plat::CMemFile file(reinterpret_cast<const BYTE*>(block.constData()), UINT(block.size()));
    return base->ckReadFromClipboard(&file) && base->thisEntGrpRoot()->ckGetSelCn() > 0;
}

// Clipboard pictures: the most bytes taken and the largest picture decoded.
constexpr qsizetype kPasteMaxBytes = qsizetype(64) * 1024 * 1024;
constexpr int kPasteMaxSide = 16384;
// That is 67,108,864 pixels. A picture of 8192 x 8192 or 16384 x 4096 just fits; 16384 x 4097
// passes the side limit but fails this one.
constexpr qint64 kPasteMaxPixels = qint64(1) << 26;

bool pastePictureSizeOk(const QSize& size) {
    return size.isValid() && size.width() > 0 && size.height() > 0 && size.width() <= kPasteMaxSide &&
           size.height() <= kPasteMaxSide && qint64(size.width()) * size.height() <= kPasteMaxPixels;
}

// The clipboard's picture in the first encoded form it offers; null when none is offered or
// it cannot be read.
QImage clipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    for (const auto& f : kPastePictureFormats) {
        const QString mime = QString::fromLatin1(f[0]);
        // The first format on offer decides. If it cannot be read, the later ones are not tried.
        if (data->hasFormat(mime)) return zlclip::readPicture(data->data(mime), f[1]);
    }
    return {};
}

// The wait cursor while a paste reads and places.
struct PasteWaitCursor {
    // Override cursors form a stack, so each push needs exactly one pop. The flag records whether
    // a push took place, and copying is deleted because a second destructor would pop a cursor
    // that belongs to someone else.
    PasteWaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            on = true;
        }
    }
    ~PasteWaitCursor() {
        if (on) QGuiApplication::restoreOverrideCursor();
    }
    PasteWaitCursor(const PasteWaitCursor&) = delete;
    PasteWaitCursor& operator=(const PasteWaitCursor&) = delete;
    bool on = false;
};

// A static embedded object of the clipboard's picture, at the centre of the view, sized from
// the picture's resolution (96 dots per inch when it gives none) and selected; whether one
// was added.
bool pastePicture(CZilDoc* doc, CZlBase* base, CZilView* view) {
    const PasteWaitCursor wait;
    const QImage picture = clipboardPicture();
    if (picture.isNull()) return false;
    // Dots per metre over 1000 gives dots per millimetre; the fallback is about 3.78. Each axis
    // falls back separately. The extent is in hundredths of a millimetre: 960 pixels at 96 dots
    // per inch give 25400, which is 254 mm.
    const double perMmX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() / 1000.0 : 96.0 / 25.4;
    const double perMmY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() / 1000.0 : 96.0 / 25.4;
    const CSize extent(LONG(std::lround(picture.width() / perMmX * 100.0)),
                       LONG(std::lround(picture.height() / perMmY * 100.0)));
    auto item = std::make_unique<CZilCntrItem>(doc);
    if (!item->ckCreateStaticFromPicture(picture, extent)) return false;
    CZlEntGrp* root = base->thisEntGrpRoot();
    auto* ent = new CZlOleEnt();
    ent->ckLoadDef(base, -1);
    // Stays at the origin when there is no view. The paste step moves the object to the click
    // afterwards in either case.
    tagDVT2D centre{0.0, 0.0};
    if (view) {
        const QPoint mid = view->rect().center();
        view->theKDC().kDCtoMM(CPoint(mid.x(), mid.y()), centre);
    }
    ent->ckSetPlace(centre, 0.0, 0.0);
    // Until here the unique_ptr frees the item on an early return. From here on it is reached
    // through the entity.
    CZilCntrItem* kept = item.release();
    ent->ckSetCntrItem(kept);
    kept->ckUpdateExtent();
    // A negative index means the group did not take the entity, so it still belongs to this
    // function and is deleted.
    const int at = root->ckInc(ent, 0, 0, nullptr);
    if (at < 0) {
        delete ent;
        return false;
    }
    // Without this selection the paste step would have nothing to measure or move.
    root->ckIncSel(at);
    return root->ckGetSelCn() > 0;
}

} // namespace

// The checks run from cheap to costly: byte count, then the size in the picture's header, then the
// decoded picture. A header that gives no size yields an invalid QSize and is refused before
// decoding.
QImage zlclip::readPicture(const QByteArray& bytes, const char* format) {
    if (bytes.isEmpty() || bytes.size() > kPasteMaxBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format);
    // Keeps the reader to the named format, whatever the bytes look like.
    reader.setDecideFormatFromContent(false);
    if (!pastePictureSizeOk(reader.size())) return {};
    QImage picture;
    // The size is tested again because the decoded picture need not match what the header
    // announced.
    if (!reader.read(&picture) || !pastePictureSizeOk(picture.size())) return {};
    return picture;
}

// A missing document or database leaves root null and returns at once, which is why the code below
// uses m_pDoc and base unchecked.
int CKOpPaste::ckOnStep() {
    CZlBase* base = m_pDoc ? m_pDoc->ckGetDBase() : nullptr;
    CZlEntGrp* root = base ? base->thisEntGrpRoot() : nullptr;
    // The block is read into the root group: not while a member group is edited.
    if (!root || base->thisEntGrp() != root) return 0;
    const int cleared = root->ckCmdClearSelBackupBit(0);
    int ok = 0;
    if (base->ckOnCmdBegin(1, cleared, nullptr)) {
        // Asked once, so that the choice of path and the message below agree. A block that fails
        // to read is not retried as a picture.
        const bool native = zlclip::hasBlock();
        ok = native ? pasteBlock(base) : pastePicture(m_pDoc, base, ckGetView());
        // Placed before the step closes, so that a redo brings them back where they landed.
        CKDReg2D placed;
        // The shift is the click minus the lower-left corner of the pasted extent. With that
        // corner at (10, 20) and a click at (110, 70), everything moves by (100, 50).
        placed.kPreReg();
        CKIntAr sel;
        if (ok && root->ckSortGetSelAr(sel) > 0 && root->ckGetReg2D(sel.ckGetCn(), sel.ckGetData(), &placed))
            root->ckMove(sel.ckGetCn(), sel.ckGetData(), m_vtInput.x - placed.vmin.x, m_vtInput.y - placed.vmin.y);
        if (!native && !ok) _ZilMessageBox(3052, 0);
    }
    base->ckOnCmdEnd(ok, nullptr);
    if (ok) {
        ckSetModifiedFlag(1);
        m_pDoc->czUpdateDraw(nullptr, 0, nullptr);
    }
    // This mode is a static shared by all commands, so it is forced to 1 only while the selection
    // is cleared and the default command starts. After ckToolDefault only a local and the static
    // are used, never a member of this command.
    const int restore = _CKMVar::sm_nMode_SelRestore;
    _CKMVar::sm_nMode_SelRestore = 1;
    m_pDoc->ckClearSel(0, 2, 0);
    ckToolDefault();
    _CKMVar::sm_nMode_SelRestore = restore;
    return 0;
}

BOOL CKOpAddSymbWorkDB::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                     unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // Reset first because the loop runs only while it is null, which makes it stop at the first
    // entity of type 99.
    m_pBlock = nullptr;
    CZlEntGrp* root = base->thisEntGrpRoot();
    for (int i = 0, n = root ? root->ckGetEntCn() : 0; i < n && !m_pBlock; ++i)
        if (CZlEnt* e = root->ckGetEntAt(i); e && e->ckType() == 99) m_pBlock = e;
    // The symbol is shown as the placing command will place it: under its mirrors about the
    // file's base point, so that the picked point is one of the placed figure.
    CZilApp* app = ckGetZilApp();
    if (auto* placing = app ? dynamic_cast<CKOpAddSymb*>(app->ckGetOperateSrc(1182, doc)) : nullptr;
        placing && root && (placing->m_bMirrorX || placing->m_bMirrorY))
        root->_ckTransSRMMi(nullptr, &placing->m_vtFileBase, 1.0, 0.0, 1.0, 0.0, 0.0, placing->m_bMirrorX,
                            placing->m_bMirrorY);
    // Read after the mirroring above, so that the current point follows the figure as shown.
    // Without a block the current point is left alone.
    if (CZlBlock* block = CZlBlock::s_ckAsBlock(m_pBlock)) doc->ckChangeVtCurr(block->m_vtIns);
    return 1;
}

// Without a group or a placing command the click is not counted and the document stays open.
int CKOpAddSymbWorkDB::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZilApp* app = ckGetZilApp();
    auto* placing = app ? dynamic_cast<CKOpAddSymb*>(app->ckGetOperateSrc(1182, m_pDoc)) : nullptr;
    if (!grp || !placing) return m_nPoint;
    if (grp->ckGetEntCn() > 0) grp->ckIncSel(0, grp->ckGetEntCn() - 1);
    // The offset from the insertion point is in the file's units (the symbol is appended
    // unscaled); the placing command's mirrors turn it as they turn the symbol.
    const CZlBlock* block = CZlBlock::s_ckAsBlock(m_pBlock);
    // A drawing without a block measures the offset from the placing command's present base point
    // instead.
    const tagDVT2D ins = block ? block->m_vtIns : placing->m_vtBase;
    const tagDVT2D offset{m_vtInput.x - ins.x, m_vtInput.y - ins.y};
    placing->m_vtBaseOffset = offset;
    // Mirror X flips y and mirror Y flips x. With a file base of (5, 5), an offset of (2, 3) and
    // only mirror X set, the new base is (7, 2), while m_vtBaseOffset keeps the unmirrored (2, 3).
    tagDVT2D base = placing->m_vtFileBase;
    base.x += placing->m_bMirrorY ? -offset.x : offset.x;
    base.y += placing->m_bMirrorX ? -offset.y : offset.y;
    placing->m_vtBase = base;
    placing->m_regFrame.kExpand(1, &base);
    grp->_ckPostReadSymb(placing->m_pDoc, 0);
    ++m_nPoint;
    // Set before the finish call, because ckIsCmdLocked would otherwise still report the document
    // as locked while it closes.
    m_bEnded = 1;
    m_pDoc->ckFinishChildDoc();
    return m_nPoint;
}

void CKOpAddSymbWorkDB::ckOnRUpPoint(UINT flags) {
    (void)flags;
    // In any other child status the right click does nothing.
    if (!m_pDoc || m_pDoc->ckGetChildStatus() != 4) return;
    ckReset(0);
    m_bEnded = 1;
    m_pDoc->ckAbortChildDoc();
}

BOOL CKOpAddSymbWorkDB::ckGetNaviReg2D(CKDReg2D& region) {
    if (!m_pDoc || !m_pDoc->ckGetDBase()) return 0;
    return CKOperate::ckGetNaviReg2D(region);
}

// Without a view the click is ignored and the command stays. The return is requested only while
// this is still the document's current command.
int CKOpCenterScroll::ckOnStep() {
    CZilView* view = ckGetView();
    if (!view) return m_nPoint;
    const tagDVT2D at = m_vtInput;
    ckSetCurPoint(at);
    CPoint pixel;
    // The scroll takes device pixels, so the point is converted with the view's present mapping
    // before the view moves.
    view->theKDC().kMMtoIDC(at, pixel);
    view->ckCenteringScrl(pixel.x, pixel.y);
    // Posted: the command is deleted on the way back, and its caller still runs.
    if (m_pDoc && m_pDoc->ckGetOperate() == this) ckEndInterupt();
    return m_nPoint;
}

namespace {
// These objects register their makers during static initialization, under the same names that
// ckClassName returns. The argument list is not used.
const CKOpMakerRegistration kRegPaste("CKOpPaste", [](const std::vector<int>&) -> CKOperate* { return new CKOpPaste; });
const CKOpMakerRegistration kRegAddSymbWorkDB("CKOpAddSymbWorkDB",
                                              [](const std::vector<int>&) -> CKOperate* { return new CKOpAddSymbWorkDB; });
const CKOpMakerRegistration kRegCenterScroll("CKOpCenterScroll",
                                             [](const std::vector<int>&) -> CKOperate* { return new CKOpCenterScroll; });
} // namespace
