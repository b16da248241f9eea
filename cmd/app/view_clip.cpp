// The view's clipboard commands: copy (57634) puts the selection on the system clipboard as the
// drawing block under the program's MIME type with its picture (PNG and SVG), or with the
// stored object of the one embedded object selected; cut (57635) copies, deletes and redraws;
// insert object (57856) runs the document's insert-object dialog.

#include "cmd/app/view.h"

#include "cmd/app/doc.h"
#include "cmd/app/srvr_item.h"
#include "cmd/ops/core/op_doc.h"
#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/entity.h"
#include "db/special/ole_ent.h"
#include "ui/kit/frame_ids.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace {

// The entity type of embedded objects.
constexpr int kOleEntType = 48;

// The one embedded object selected, else null.
CZlOleEnt* singleSelectedObject(CZlBase* base) {
    if (!base || base->ckGetSelCn() != 1) return nullptr;
    CZlEnt* ent = base->ckGetFirstSelEnt(nullptr);
    if (!ent || ent->ckType() != kOleEntType) return nullptr;
    return dynamic_cast<CZlOleEnt*>(ent);
}

// The object's own data: its stored bytes, and its picture when it has one.
void addObjectData(QMimeData& data, const CZilCntrItem& item) {
    const std::vector<BYTE>& stored = item.ckGetStored().empty() ? item.ckGetStream() : item.ckGetStored();
    data.setData(CZilView::kOleObjectMime(),
                 QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size())));
    if (!item.ckGetPicture().isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (item.ckGetPicture().save(&buffer, "PNG")) data.setData(QStringLiteral("image/png"), png);
    }
}

} // namespace

QString CZilView::kOleObjectMime() { return QStringLiteral("application/x-tvane-v52w-ole-object"); }

void CZilView::ckAddClipCommands(CKCmdMap& map) {
    map.OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); })
        .OnUpdate(ID_EDIT_COPY,
                  [this](CCmdUI* ui) {
                      CZilDoc* doc = GetDocument();
                      ui->Enable(doc && !ckIsCmdLocked() && doc->ckIsEnableSelEdit() > 0);
                  })
        .OnCommand(ID_EDIT_CUT, [this] { OnEditCut(); })
        .OnUpdate(ID_EDIT_CUT,
                  [this](CCmdUI* ui) {
                      CZilDoc* doc = GetDocument();
                      ui->Enable(doc && !ckIsCmdLocked() && doc->ckIsEnableSelEdit() != 0);
                  })
        .OnCommand(ID_OLE_INSERT_NEW,
                   [this] {
                       if (CZilDoc* doc = GetDocument()) doc->ckOnInsertObject(this);
                   })
        .OnUpdate(ID_OLE_INSERT_NEW, [this](CCmdUI* ui) {
            CZilDoc* doc = GetDocument();
            ui->Enable(doc && !ckIsCmdLocked() && !doc->ckIsInPlace());
        });
}

int CZilView::OnEditCopy() {
    CZilDoc* doc = GetDocument();
    CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
    if (!base || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    QByteArray block;
    if (!zlclip::selectionBlock(base, block)) return 0;
    auto data = std::make_unique<QMimeData>();
    data->setData(zlclip::mimeType(), block);
    CZlOleEnt* object = singleSelectedObject(base);
    if (object && object->thisCntrItem()) {
        addObjectData(*data, *object->thisCntrItem());
    } else {
        // The picture of the selection alone.
        const int32_t selOnly = base->m_bSelOnly;
        base->m_bSelOnly = 1;
        struct Back {
            CZlBase* base;
            int32_t v;
            ~Back() { base->m_bSelOnly = v; }
        } back{base, selOnly};
        CZilSrvrItem item(doc);
        item.ckAddPictureData(*data);
    }
    QGuiApplication::clipboard()->setMimeData(data.release());
    return 1;
}

int CZilView::OnEditCut() {
    CZilDoc* doc = GetDocument();
    if (!doc || !OnEditCopy()) return 0;
    doc->OnEditDelete();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    return 1;
}

BOOL CZilView::IsSelected(const CZilCntrItem* item) const {
    CZilDoc* doc = GetDocument();
    if (!item || !doc || item->GetDocument() != doc || !doc->ckIsEnableOleIVerbOpen()) return FALSE;
    CZlOleEnt* ent = item->thisOleEnt();
    return ent && ent->ckIsSelected() ? TRUE : FALSE;
}
