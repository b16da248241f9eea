#pragma once
// The container item of an OLE entity: an object of another program embedded in (or linked
// to) a drawing. The object cannot be run here: the item keeps the object's OLE 1 record
// byte for byte, so drawings keep it unchanged, reads its type, names and extent from it and
// shows its bitmap picture when it has one (a frame with the object's type name otherwise).
// Position and size live in the entity in millimetres; the item converts them to and from
// the active view's device rectangle and keeps the size in step with the object's extent
// through the paper scale.

#include "platform/file.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class CDC;
class CZilDocBase;
class CZilViewBase;
class CZlOleEnt;

class CZilCntrItem {
public:
    // Item types as the record numbers them.
    enum : uint32_t { OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };
    // Change notifications (OnChange).
    enum : int { OLE_CHANGED = 0, OLE_SAVED = 1, OLE_CLOSED = 2, OLE_RENAMED = 3, OLE_CHANGED_STATE = 4,
                 OLE_CHANGED_ASPECT = 5 };
    // Verbs.
    enum : LONG { OLEIVERB_PRIMARY = 0, OLEIVERB_OPEN = -2, OLEIVERB_HIDE = -3 };
    // One name field of the record and the most name bytes it holds (a zero byte follows).
    static constexpr int kNameField = 617;
    static constexpr int kNameMax = 616;
    // The length field counts from itself to the record's end, less 16: the object's stream
    // is length - kStreamOverhead bytes.
    static constexpr uint32_t kStreamOverhead = 4 + 3 * kNameField - 16;

    // An item of the document (null: none); no entity yet.
    explicit CZilCntrItem(CZilDocBase* doc = nullptr);
    // Detaches from the entity.
    virtual ~CZilCntrItem();
    CZilCntrItem(const CZilCntrItem&) = delete;
    CZilCntrItem& operator=(const CZilCntrItem&) = delete;

    CZilDocBase* GetDocument() const { return m_pDoc; }
    // The view the item is shown in: the application's active view when it shows the item's
    // document; null otherwise.
    CZilViewBase* GetActiveView() const;
    CZlOleEnt* thisOleEnt() const { return m_pEnt; }
    // Attaches the item to the entity (both pointers set; the entity's previous item is
    // deleted); null detaches it.
    void ckSetOleEnt(CZlOleEnt* ent);

    // ---- the object ----
    // Record type (1 link, 2 embedded, 3 static; 0 before a record was read).
    uint32_t GetItemType() const { return m_nType; }
    // Full user type name and the link source (code page 932 in the record).
    QString GetUserType() const;
    QString ckGetLinkSource() const;
    // The object's extent in 0.01 mm from its picture; 0 when the record gives none.
    BOOL GetExtent(CSize* size) const;
    // The object's bitmap picture (null when it has none or it cannot be read).
    const QImage& ckGetPicture() const { return m_picture; }
    // The object's stream as kept.
    const std::vector<BYTE>& ckGetStream() const { return m_stream; }

    // ---- activation (other programs cannot be run here) ----
    // Verb 0 stands for opening the object in its own window. Running the object's program
    // fails; the entity's extent and size stay as they were. 0.
    virtual BOOL DoVerb(LONG verb, CZilViewBase* view);
    // 0: the object cannot be activated.
    virtual BOOL CanActivate();
    // No item is ever active in place: nothing to close or activate.
    virtual void OnActivate();
    virtual void OnDeactivateUI(BOOL undoable);

    // ---- position and size ----
    // The object changed: on OLE_CHANGED the size follows the extent first; on OLE_CHANGED,
    // OLE_CHANGED_STATE and OLE_CHANGED_ASPECT the views redraw the entity's region, on any
    // other notification everything.
    virtual void OnChange(int notification, DWORD param);
    // Without an entity (10, 10, 210, 210); otherwise (after ckUpdateExtent when the entity
    // has no width or height) the entity's region on the active view's device, unchanged
    // without an active view.
    virtual void OnGetItemPosition(CRect& rect);
    // Moves and sizes the entity to the device rectangle of the active view unless it lies
    // within 1 unit of where the entity is; then the views redraw the new region and the
    // document is marked modified. 1; 0 without an entity or active view.
    virtual BOOL OnChangeItemPosition(const CRect& rect);
    // The entity's size from the object's extent (width = cx x scale / 100 mm, the document's
    // paper scale, 0.01 without document) and the views redraw its region; 1. 0 without an
    // entity or extent, or when the extent is the stored one.
    int ckUpdateExtent();

    // Makes the item a static object of the picture (a bitmap presentation) with the extent
    // in 0.01 mm, kept in both stored forms; 0 (the item unchanged) for a null or empty
    // picture, an extent that is not positive, or a picture larger than the decoder takes.
    int ckCreateStaticFromPicture(const QImage& picture, const CSize& extent);

    // Makes the item an object of a file, shown by the picture with the extent in 0.01 mm:
    // embedded (link 0: the file's bytes kept whole in the object, with the file's name) or
    // linked (link 1: the path only). Both stored forms hold the object's OLE 1 record. 0 (the
    // item unchanged) for a null or too large picture, an extent that is not positive, an
    // embedded file without bytes or too large for the record, or a link without a path.
    int ckCreateFromFile(const QString& path, const QByteArray& bytes, int link, const QString& userType,
                         const QImage& picture, const CSize& extent);
    // The bytes of an embedded file (empty for a link or any other object) and the name of the
    // file the object was made from (the path of a link).
    QByteArray ckGetEmbeddedData() const;
    QString ckGetSourceName() const;

    // 1 when the item holds an object (in either stored form).
    int ckHasObject() const { return !m_stream.empty() || !m_stored.empty() ? 1 : 0; }
    // Makes this item a byte copy of the source's object and stored forms; 0 (this item
    // unchanged) when memory runs out.
    int ckCloneFrom(const CZilCntrItem& source);

    // ---- the item's own stored form ----
    // Writes (storing archive) or reads the item: a uint32 byte count, then the object's
    // stored bytes exactly as they were read. An item without them writes the count 0 (an item
    // without an object; one that holds only its OLE 1 record says so in the log). Raises
    // CArchiveException when reading finds a count that the data left cannot hold (nothing
    // allocated, the item unchanged).
    void Serialize(CArchive& ar);
    const std::vector<BYTE>& ckGetStored() const { return m_stored; }

    // ---- the OLE 1 record ----
    // Writes (storing archive) or reads the record: type, 0, length, three name fields of
    // 617 bytes (user type name, link source for links, empty), the object's stream. Raises
    // CArchiveException when reading finds a length that the data left cannot hold (nothing
    // is allocated then) or when there is no object to write; the item is unchanged then.
    void SerializeToOLE1(CArchive& ar);

    // Draws the object into the device rectangle: its bitmap picture stretched over it, else
    // a frame in the current pen with the user type name. 0 for an empty rectangle.
    int Draw(CDC* dc, const CRect& rect);

private:
    void readRecord(CArchive& ar);
    void writeRecord(CArchive& ar);
    // Type name, extent and picture from the kept stream.
    void parseStream();
    // The own stored form of a static object or of an object made from a file is its OLE 1
    // record: read back into the stream.
    void takeStoredStatic();
    // Makes made's record the item's object in both stored forms; 0 (the item unchanged) when
    // the record cannot be written.
    int adoptRecord(CZilCntrItem& made);
    // The document's views redraw the region (null: everything).
    void redrawViews(const void* region, int all);

    CZilDocBase* m_pDoc;
    CZlOleEnt* m_pEnt = nullptr;
    uint32_t m_nType = 0;
    QByteArray m_userType;   // code page 932, without terminator
    QByteArray m_linkSource; // code page 932, without terminator
    std::vector<BYTE> m_stream;
    QByteArray m_className; // class of the object in its stream
    BOOL m_bExtent = 0;
    CSize m_szExtent;
    QImage m_picture;
    std::vector<BYTE> m_stored; // the item's own stored form, as read
};
