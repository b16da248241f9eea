/*
 * Keeps an OLE object as raw bytes and shows what can be read from them. The object's stream feeds
 * parseStream, which derives class, extent and picture; drawing and sizing use only those results.
 * A loaded item takes its bytes through Serialize or the OLE 1 record. A created one is built in a
 * temporary item, parsed as a check, written as a record and only then moved into the real item,
 * so a failed creation changes nothing. Item and entity point at each other, and both pointers
 * must change together.
 */
#include "db/core/cntr_item.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/hints.h"
#include "db/core/num_util.h"
#include "db/core/view_base.h"
#include "db/draw/dc.h"
#include "db/draw/painter_dc.h"
#include "db/special/ole_ent.h"
#include "platform/codepage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QtGlobal>

#include <new>

#include <cstring>
#include <cstdlib>

namespace {

// The name bytes of a field: up to its first zero byte, at most kNameMax bytes.
QByteArray nameOf(const BYTE* field) {
    // The search stops at kNameMax, so a field without a zero byte gives 616 bytes and its last
    // byte is ignored.
    const void* end = std::memchr(field, 0, CZilCntrItem::kNameMax);
    const int n = end ? int(static_cast<const BYTE*>(end) - field) : CZilCntrItem::kNameMax;
    return QByteArray(reinterpret_cast<const char*>(field), n);
}

// A name field: the name (at most kNameMax bytes) and zeros up to the field's size.
void writeName(CArchive& ar, const QByteArray& name) {
    BYTE field[CZilCntrItem::kNameField] = {};
    // The field starts zeroed and at most 616 of its 617 bytes are filled, so a terminator remains
    // even after a long name is cut.
    std::memcpy(field, name.constData(), size_t(std::min<qsizetype>(name.size(), CZilCntrItem::kNameMax)));
    ar.Write(field, sizeof field);
}

// Turns a short read into an exception. Callers read into local buffers first, so the item's
// members are still untouched when it is thrown.
void readExactCntrItem(CArchive& ar, void* buffer, UINT count) {
    if (ar.Read(buffer, count) != count) throw CArchiveException(CArchiveException::endOfFile);
}

// Bounded reading of the object's stream.
class StreamReader {
public:
    // The reader borrows the bytes without copying them; they must outlive it and stay unchanged
    // in size.
    StreamReader(const BYTE* data, size_t size) : m_p(data), m_n(size) {}
    bool u32(uint32_t& v) {
        // m_pos never passes m_n, because each advance is checked against the remainder first;
        // that keeps this unsigned subtraction from wrapping.
        if (m_n - m_pos < 4) return false;
        v = plat::getLE32(m_p + m_pos);
        m_pos += 4;
        return true;
    }
    bool skip(uint64_t n) {
        // Comparing with the remainder, not adding n to m_pos, keeps a huge n from overflowing the
        // test.
        if (n > m_n - m_pos) return false;
        m_pos += size_t(n);
        return true;
    }
    // A string with its length (terminator included) in front.
    bool str(QByteArray& out) {
        uint32_t n = 0;
        if (!u32(n) || n > m_n - m_pos) return false;
        const char* s = reinterpret_cast<const char*>(m_p + m_pos);
        // The text ends at the first zero, but the position moves by the full stored length. For
        // "DIB" the length is 4: three characters are returned and four bytes passed. A length of
        // 0 gives an empty string.
        out = QByteArray(s, int(qstrnlen(s, n)));
        m_pos += n;
        return true;
    }
    const BYTE* at() const { return m_p + m_pos; }

private:
    const BYTE* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

// Pictures larger than this are not decoded.
constexpr int kMaxPictureSide = 32768;
// 67,108,864 pixels, which is 256 MiB at four bytes each; decodeDib derives the reader's
// allocation limit from the same number.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;

// A device-independent bitmap (header, colour table, bits) as an image; null when it is not
// one or is too large.
QImage decodeDib(const BYTE* p, uint32_t n) {
    // The fixed header fields read below lie within the first 40 bytes, so this test must come
    // before them.
    if (n < 40) return {};
    const uint32_t headerSize = plat::getLE32(p);
    if (headerSize < 40 || headerSize > n) return {};
    const int32_t width = int32_t(plat::getLE32(p + 4));
    const int32_t height = int32_t(plat::getLE32(p + 8));
    const int bits = plat::getLE16(p + 14);
    const uint32_t compression = plat::getLE32(p + 16);
    const uint32_t used = plat::getLE32(p + 32);
    // A negative height marks rows stored top down. Widening to 64 bits first keeps the most
    // negative 32-bit value from overflowing when its sign is dropped.
    const int64_t rows = std::llabs(int64_t(height));
    if (width <= 0 || rows == 0 || width > kMaxPictureSide || rows > kMaxPictureSide ||
        int64_t(width) * rows > kMaxPicturePixels)
        return {};
    // A stored count wins; a zero count means the full table for the depth. With 8 bits and a
    // count of 0 this gives 256 entries, with 24 bits none.
    const uint64_t colours = used ? used : (bits <= 8 ? (uint64_t(1) << bits) : 0);
    if (colours > 256) return {};
    // Compression 3 puts three 4-byte channel masks after a 40-byte header; larger headers hold
    // the masks inside themselves.
    const uint64_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    // Where the pixels start in the rebuilt file. A 40-byte header with 256 colours gives 14 + 40
    // + 1024 = 1078; a 24-bit bitmap without a table gives 54.
    const uint64_t offset = 14 + uint64_t(headerSize) + masks + 4 * colours;
    if (offset - 14 > n) return {};
    // Qt reads bitmap files: the file header goes in front.
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // The file header holds the total file size at byte 2 and the start of the pixels at byte 10.
    plat::putLE32(reinterpret_cast<BYTE*>(file.data()) + 2, uint32_t(14 + uint64_t(n)));
    plat::putLE32(reinterpret_cast<BYTE*>(file.data()) + 10, uint32_t(offset));
    file.append(reinterpret_cast<const char*>(p), qsizetype(n));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
    return reader.read();
}

// The picture as a device-independent bitmap (no file header); empty when it is null, too
// large or cannot be encoded.
QByteArray dibOfPicture(const QImage& picture) {
    // The same limits as in decodeDib, so a picture is not encoded when reading it back would
    // refuse its size.
    if (picture.isNull() || picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide ||
        int64_t(picture.width()) * picture.height() > kMaxPicturePixels)
        return {};
    QByteArray bmp;
    QBuffer buffer(&bmp);
    // RGB32 has neither palette nor alpha, so transparency is not kept in the stored bitmap.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        return {};
    if (bmp.size() <= 14) return {};
    // Drops the 14-byte file header, which decodeDib puts back before decoding.
    return bmp.mid(14);
}

void putLE32Cntr(std::vector<BYTE>& out, uint32_t v) {
    BYTE b[4];
    plat::putLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

// A string of the stream: its length with the terminator, the bytes, the terminator.
void putStrCntr(std::vector<BYTE>& out, const QByteArray& s) {
    // The length counts the terminator, as StreamReader::str expects: an empty string is stored as
    // length 1 and one zero byte.
    putLE32Cntr(out, uint32_t(s.size() + 1));
    out.insert(out.end(), reinterpret_cast<const BYTE*>(s.constData()), reinterpret_cast<const BYTE*>(s.constData()) + s.size());
    out.push_back(0);
}

// The presentation object: version, format 5, class "DIB", extent, the bits.
void putDibPresentation(std::vector<BYTE>& out, const CSize& extent, const QByteArray& dib) {
    // Field order and the format value must match the last part of parseStream, which stops unless
    // the format here is 5.
    putLE32Cntr(out, 0x0501);
    putLE32Cntr(out, 5);
    putStrCntr(out, QByteArrayLiteral("DIB"));
    putLE32Cntr(out, uint32_t(extent.cx));
    putLE32Cntr(out, uint32_t(extent.cy));
    putLE32Cntr(out, uint32_t(dib.size()));
    out.insert(out.end(), reinterpret_cast<const BYTE*>(dib.constData()), reinterpret_cast<const BYTE*>(dib.constData()) + dib.size());
}

// Class of the objects made from a file.
constexpr char kFileClass[] = "File";

} // namespace

CZilCntrItem::CZilCntrItem(CZilDocBase* doc) : m_pDoc(doc) {}

CZilCntrItem::~CZilCntrItem() {
    // The item does not own the entity; it only clears the entity's pointer so that none is left
    // to a deleted item.
    if (m_pEnt) m_pEnt->m_pItem = nullptr;
}

CZilViewBase* CZilCntrItem::GetActiveView() const {
    CZilViewBase* view = CZilViewBase::_ckGetActiveViewBase();
    return view && m_pDoc && view->GetDocument() == m_pDoc ? view : nullptr;
}

void CZilCntrItem::ckSetOleEnt(CZlOleEnt* ent) {
    if (ent == m_pEnt) return;
    if (m_pEnt) m_pEnt->m_pItem = nullptr;
    m_pEnt = ent;
    if (!ent) return;
    CZilCntrItem* previous = ent->m_pItem;
    ent->m_pItem = this;
    if (previous) {
        // Must come before the delete: the destructor clears the item pointer of the entity it
        // still knows, which would wipe the link just set to this item. The previous item is owned
        // here and must come from new.
        previous->m_pEnt = nullptr;
        delete previous;
    }
}

QString CZilCntrItem::GetUserType() const { return plat::toUnicode(m_userType); }

QString CZilCntrItem::ckGetLinkSource() const { return plat::toUnicode(m_linkSource); }

BOOL CZilCntrItem::GetExtent(CSize* size) const {
    if (!m_bExtent) return 0;
    // The size pointer may be null when the caller only asks whether an extent is known.
    if (size) *size = m_szExtent;
    return 1;
}

// ---- activation ----

BOOL CZilCntrItem::DoVerb(LONG, CZilViewBase*) {
    // Verb 0 would open the object in its own window; no other program can be run here, so
    // every verb fails and the entity keeps its extent and size.
    return 0;
}

BOOL CZilCntrItem::CanActivate() { return 0; }

void CZilCntrItem::OnActivate() {}

void CZilCntrItem::OnDeactivateUI(BOOL) {}

// ---- position and size ----

void CZilCntrItem::redrawViews(const void* region, int all) {
    if (!m_pDoc) return;
    m_pDoc->UpdateAllViews(nullptr, all ? ZLHINT_ALL : ZLHINT_REGION, const_cast<void*>(region));
}

void CZilCntrItem::OnChange(int notification, DWORD) {
    switch (notification) {
    case OLE_CHANGED:
        // The size is brought up to date before the region is passed on, so the views get the new
        // region.
        ckUpdateExtent();
        [[fallthrough]];
    case OLE_CHANGED_STATE:
    case OLE_CHANGED_ASPECT:
        redrawViews(m_pEnt ? &m_pEnt->m_regOle : nullptr, 0);
        break;
    default:
        redrawViews(nullptr, 1);
        break;
    }
}

void CZilCntrItem::OnGetItemPosition(CRect& rect) {
    if (!m_pEnt) {
        rect.SetRect(10, 10, 210, 210);
        return;
    }
    // A width or height of exactly zero means the entity has not been sized yet, so the region
    // would be empty without this step.
    if (m_pEnt->m_dWidth == 0.0 || m_pEnt->m_dHeight == 0.0) ckUpdateExtent();
    if (CZilViewBase* view = GetActiveView()) view->kMMtoIDC(m_pEnt->m_regOle, rect);
}

BOOL CZilCntrItem::OnChangeItemPosition(const CRect& rect) {
    CZilViewBase* view = GetActiveView();
    if (!m_pEnt || !view) return 0;
    CRect now;
    view->kMMtoIDC(m_pEnt->m_regOle, now);
    // Device coordinates are whole units, so converting an unmoved entity can differ by rounding.
    // Such a rectangle counts as success and leaves the document unmodified.
    if (_kIsEqualRect(now, rect, 1)) return 1;
    const double x = view->kXDCtoMM(rect.left);
    // The entity's origin is the left bottom corner. Both corners are converted and then
    // subtracted, so width and height follow the view's own mapping.
    const double y = view->kYDCtoMM(rect.bottom);
    m_pEnt->ckSetPlace({x, y}, view->kXDCtoMM(rect.right) - x, view->kYDCtoMM(rect.top) - y);
    CSize extent;
    // Recording the object's present extent makes ckUpdateExtent find no difference later, so the
    // size given here stays until the object's extent itself changes.
    if (GetExtent(&extent)) m_pEnt->m_szExtent = extent;
    redrawViews(&m_pEnt->m_regOle, 0);
    if (m_pDoc) m_pDoc->SetModifiedFlag(1);
    return 1;
}

int CZilCntrItem::ckUpdateExtent() {
    CSize extent;
    if (!m_pEnt || !GetExtent(&extent) || extent == m_pEnt->m_szExtent) return 0;
    // Used when there is no document or database. An extent of 2100 (21 mm) then gives 2100 x 0.01
    // / 100 = 0.21; with a scale of 1 it gives 21.
    double scale = 0.01;
    if (m_pDoc && m_pDoc->thisDbBase()) m_pDoc->thisDbBase()->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    // The origin stays where it is; only width and height follow the extent.
    m_pEnt->ckSetPlace(m_pEnt->m_vtOrg, extent.cx * scale / 100.0, extent.cy * scale / 100.0);
    m_pEnt->m_szExtent = extent;
    redrawViews(&m_pEnt->m_regOle, 0);
    return 1;
}

int CZilCntrItem::ckCloneFrom(const CZilCntrItem& source) {
    if (&source == this) return 1;
    try {
        // Everything that may run out of memory is copied into locals first; the members are then
        // filled by moves and plain assignments, so a failure leaves this item whole. Document and
        // entity links are not copied.
        std::vector<BYTE> stream(source.m_stream);
        std::vector<BYTE> stored(source.m_stored);
        QByteArray userType(source.m_userType), linkSource(source.m_linkSource), className(source.m_className);
        QImage picture(source.m_picture);
        m_nType = source.m_nType;
        m_userType = std::move(userType);
        m_linkSource = std::move(linkSource);
        m_className = std::move(className);
        m_stream = std::move(stream);
        m_stored = std::move(stored);
        m_bExtent = source.m_bExtent;
        m_szExtent = source.m_szExtent;
        m_picture = std::move(picture);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// ---- the item's own stored form ----

void CZilCntrItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The count is written as 32 bits, so a larger block could not be described.
        if (m_stored.size() > 0xFFFFFFFFu) throw CArchiveException(CArchiveException::genericException);
        if (m_stored.empty() && !m_stream.empty())
            qInfo("OLE object \"%s\" is kept in its OLE 1 form only: saved without it",
                  qPrintable(GetUserType()));
        ar << uint32_t(m_stored.size());
        if (!m_stored.empty()) ar.Write(m_stored.data(), UINT(m_stored.size()));
        return;
    }
    uint32_t count = 0;
    ar >> count;
    // Brings the file's position in line with what the archive has consumed; the check of the
    // count against the remaining bytes depends on it.
    ar.Flush();
    CFile* file = ar.GetFile();
    const uint64_t pos = file->GetPosition();
    const uint64_t total = file->GetLength();
    // The inner test keeps the subtraction from wrapping when the position lies at or past the
    // end. The whole check comes before the allocation, so a false count cannot ask for up to 4
    // GB.
    if (count > (total > pos ? total - pos : 0)) throw CArchiveException(CArchiveException::badSchema);
    std::vector<BYTE> stored(count);
    if (count) readExactCntrItem(ar, stored.data(), count);
    m_stored = std::move(stored);
    // A stream already read from an OLE 1 record takes precedence; the stored bytes are parsed
    // only when there is none.
    if (m_stream.empty()) takeStoredStatic();
}

void CZilCntrItem::takeStoredStatic() {
    // A compound file (the stored form of objects of other programs) never starts with 1-3.
    if (m_stored.size() < 4) return;
    const uint32_t type = plat::getLE32(m_stored.data());
    if (type != OT_STATIC && type != OT_EMBEDDED && type != OT_LINK) return;
    try {
        // The memory file works on m_stored itself. That holds because readRecord replaces the
        // stream and the fields derived from it but does not touch m_stored.
        plat::CMemFile mem(m_stored.data(), UINT(std::min<size_t>(m_stored.size(), 0xFFFFFFFFu)));
        CArchive ar(&mem, CArchive::load);
        readRecord(ar);
    } catch (const plat::CException&) {
        // Not a record: the stored bytes stay as they are, without a picture.
    }
}

int CZilCntrItem::ckCreateStaticFromPicture(const QImage& picture, const CSize& extent) {
    if (picture.isNull() || extent.cx <= 0 || extent.cy <= 0) return 0;
    const QByteArray dib = dibOfPicture(picture);
    if (dib.isEmpty()) return 0;
    // OLE 1 presentation of a static object: version, format 3, class "DIB", extent, bits.
    std::vector<BYTE> stream;
    putLE32Cntr(stream, 0x0501);
    // Format 3 makes the presentation the object itself; parseStream then goes straight to the
    // class name, with no object header before it.
    putLE32Cntr(stream, 3);
    putStrCntr(stream, QByteArrayLiteral("DIB"));
    putLE32Cntr(stream, uint32_t(extent.cx));
    putLE32Cntr(stream, uint32_t(extent.cy));
    putLE32Cntr(stream, uint32_t(dib.size()));
    stream.insert(stream.end(), reinterpret_cast<const BYTE*>(dib.constData()),
                  reinterpret_cast<const BYTE*>(dib.constData()) + dib.size());
    CZilCntrItem made;
    made.m_nType = OT_STATIC;
    made.m_userType = QByteArrayLiteral("Picture");
    made.m_stream = std::move(stream);
    // Parsing the new stream fills class, extent and picture and proves that the bitmap can be
    // decoded, before this item is touched.
    made.parseStream();
    if (made.m_picture.isNull()) return 0;
    return adoptRecord(made);
}

int CZilCntrItem::ckCreateFromFile(const QString& path, const QByteArray& bytes, int link, const QString& userType,
                                   const QImage& picture, const CSize& extent) {
    if (picture.isNull() || extent.cx <= 0 || extent.cy <= 0 || path.isEmpty()) return 0;
    if (!link && bytes.isEmpty()) return 0;
    const QByteArray dib = dibOfPicture(picture);
    if (dib.isEmpty()) return 0;
    // An embedded object remembers only the file's name; a link needs the whole path to find the
    // file.
    const QByteArray source = plat::fromUnicode(link ? path : QFileInfo(path).fileName());
    const QByteArray type = plat::fromUnicode(userType).left(kNameMax);
    // The record's length field counts the whole stream: keep well inside 32 bits.
    const uint64_t room = uint64_t(bytes.size()) + uint64_t(dib.size()) + uint64_t(source.size()) + 256;
    if (room > 0xFFFFFFFFu - kStreamOverhead - 4096) return 0;
    std::vector<BYTE> stream;
    try {
        // Besides file bytes, bitmap and source name, the stream needs 59 bytes when embedded and
        // 68 for a link, so the 256 added to room covers them without another allocation.
        stream.reserve(size_t(room));
        putLE32Cntr(stream, 0x0501);
        putLE32Cntr(stream, link ? 1 : 2);
        putStrCntr(stream, QByteArray(kFileClass));
        putStrCntr(stream, source); // topic: the file
        putStrCntr(stream, QByteArray()); // item: the whole file
        if (link) {
            // An empty name and two 4-byte words: parseStream passes over exactly this string and
            // 8 bytes in a format 1 object.
            putStrCntr(stream, QByteArray()); // network name
            putLE32Cntr(stream, 0);           // link update options and reserved word
            putLE32Cntr(stream, 0);
        } else {
            putLE32Cntr(stream, uint32_t(bytes.size()));
            stream.insert(stream.end(), reinterpret_cast<const BYTE*>(bytes.constData()),
                          reinterpret_cast<const BYTE*>(bytes.constData()) + bytes.size());
        }
        putDibPresentation(stream, extent, dib);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    CZilCntrItem made;
    made.m_nType = link ? OT_LINK : OT_EMBEDDED;
    made.m_userType = type;
    // The record's name field takes at most 616 bytes, while the stream's topic keeps the path
    // uncut; ckGetSourceName reads the topic.
    if (link) made.m_linkSource = source.left(kNameMax);
    made.m_stream = std::move(stream);
    made.parseStream();
    if (made.m_picture.isNull()) return 0;
    return adoptRecord(made);
}

int CZilCntrItem::adoptRecord(CZilCntrItem& made) {
    try {
        plat::CMemFile mem;
        CArchive ar(&mem, CArchive::store);
        made.writeRecord(ar);
        // Closing writes out what the archive still buffers, so it must come before the data is
        // taken from the memory file.
        ar.Close();
        made.m_stored = mem.takeData();
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Nothing that writes the record remains to fail from here on. The item keeps its own document
    // and entity, and made is left emptied of its moved members.
    m_nType = made.m_nType;
    m_userType = std::move(made.m_userType);
    m_linkSource = std::move(made.m_linkSource);
    m_stream = std::move(made.m_stream);
    m_stored = std::move(made.m_stored);
    m_className = made.m_className;
    m_bExtent = made.m_bExtent;
    m_szExtent = made.m_szExtent;
    m_picture = made.m_picture;
    return 1;
}

QByteArray CZilCntrItem::ckGetEmbeddedData() const {
    if (m_nType != OT_EMBEDDED) return {};
    StreamReader r(m_stream.data(), m_stream.size());
    uint32_t version = 0, format = 0, size = 0;
    QByteArray cls, topic, item;
    // Only an embedded object of class "File" qualifies: other classes may hold native data in a
    // form of their own, not the bytes of a file.
    if (!r.u32(version) || !r.u32(format) || format != 2 || !r.str(cls) || cls != kFileClass || !r.str(topic) ||
        !r.str(item) || !r.u32(size))
        return {};
    const BYTE* data = r.at();
    if (!r.skip(size)) return {};
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString CZilCntrItem::ckGetSourceName() const {
    StreamReader r(m_stream.data(), m_stream.size());
    uint32_t version = 0, format = 0;
    QByteArray cls, topic;
    // The class is read only to get past it, so linked and embedded objects of other classes give
    // their topic too. A static object has none and gives an empty name.
    if (!r.u32(version) || !r.u32(format) || (format != 1 && format != 2) || !r.str(cls) || !r.str(topic)) return {};
    return plat::toUnicode(topic);
}

// ---- the OLE 1 record ----

void CZilCntrItem::SerializeToOLE1(CArchive& ar) {
    if (ar.IsStoring()) writeRecord(ar);
    else readRecord(ar);
}

void CZilCntrItem::writeRecord(CArchive& ar) {
    // No object was read: there is nothing to write.
    if (m_stream.empty() || m_stream.size() > 0xFFFFFFFFu - kStreamOverhead)
        throw CArchiveException(CArchiveException::genericException);
    ar << uint32_t(m_nType) << uint32_t(0);
    // The archive buffers its output; without this flush the position taken next would not be that
    // of the length field.
    ar.Flush();
    CFile* file = ar.GetFile();
    const uint64_t at = file->GetPosition();
    // A placeholder, overwritten once the end of the record is known; the file must therefore
    // allow seeking.
    ar << uint32_t(0);
    writeName(ar, m_userType);
    writeName(ar, m_nType == OT_LINK ? m_linkSource : QByteArray());
    writeName(ar, QByteArray());
    ar.Write(m_stream.data(), UINT(m_stream.size()));
    ar.Flush();
    const uint64_t end = file->GetPosition();
    BYTE length[4];
    // From the length field on, the record holds 4 + 3 x 617 = 1855 bytes plus the stream. A
    // 100-byte stream gives 1955 - 16 = 1939, and readRecord subtracts 1839 to get 100 again.
    plat::putLE32(length, uint32_t(end - at - 16));
    file->Seek(int64_t(at), CFile::begin);
    file->Write(length, 4);
    // Returns to the record's end so that whatever the archive writes next follows it and does not
    // overwrite the names.
    file->Seek(int64_t(end), CFile::begin);
}

void CZilCntrItem::readRecord(CArchive& ar) {
    uint32_t type = 0;
    uint32_t zero = 0;
    uint32_t length = 0;
    ar >> type >> zero >> length;
    BYTE names[3][kNameField];
    // All three fields are read to reach the stream; the third name is not kept.
    readExactCntrItem(ar, names, sizeof names);
    ar.Flush();
    // The stored length must fit the data that is left before anything is allocated for it.
    CFile* file = ar.GetFile();
    const uint64_t pos = file->GetPosition();
    const uint64_t total = file->GetLength();
    const uint64_t left = total > pos ? total - pos : 0;
    // The first test refuses an empty stream and also keeps the subtraction in the second from
    // wrapping.
    if (length <= kStreamOverhead || length - kStreamOverhead > left)
        throw CArchiveException(CArchiveException::badSchema);
    std::vector<BYTE> stream(length - kStreamOverhead);
    readExactCntrItem(ar, stream.data(), UINT(stream.size()));
    // Members change only after all reads have succeeded. A stream that parseStream cannot follow
    // is still kept, just without extent or picture.
    m_nType = type;
    m_userType = nameOf(names[0]);
    m_linkSource = nameOf(names[1]);
    m_stream = std::move(stream);
    parseStream();
}

void CZilCntrItem::parseStream() {
    // Old results are cleared first because parsing may stop at any step; what was found before
    // that point stays, and the stream itself is not altered.
    m_className.clear();
    m_bExtent = 0;
    m_szExtent = CSize();
    m_picture = QImage();
    StreamReader r(m_stream.data(), m_stream.size());
    uint32_t version = 0;
    uint32_t format = 0;
    if (!r.u32(version) || !r.u32(format)) return;
    if (format == 1 || format == 2) {
        QByteArray topic;
        QByteArray item;
        if (!r.str(m_className) || !r.str(topic) || !r.str(item)) return;
        if (format == 2) {
            uint32_t nativeSize = 0;
            if (!r.u32(nativeSize) || !r.skip(nativeSize)) return;
        } else {
            QByteArray network;
            // A link has no native data; its network name and two 4-byte words stand before the
            // presentation.
            if (!r.str(network) || !r.skip(8)) return;
        }
        // The presentation object's header.
        if (!r.u32(version) || !r.u32(format) || format != 5) return;
    } else if (format != 3 && format != 5) {
        return;
    }
    QByteArray picClass;
    if (!r.str(picClass)) return;
    // The class from the object's header wins. A static object has no such header, so it takes the
    // class of its picture.
    if (m_className.isEmpty()) m_className = picClass;
    // The fields below are read only for these three classes; any other leaves the item without an
    // extent.
    if (picClass != "METAFILEPICT" && picClass != "BITMAP" && picClass != "DIB") return;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;
    if (!r.u32(width) || !r.u32(height) || !r.u32(size)) return;
    // Logical units of 0.01 mm; the height may be stored negative (y up).
    const int64_t cx = std::llabs(int64_t(int32_t(width)));
    const int64_t cy = std::llabs(int64_t(int32_t(height)));
    // Only the most negative 32-bit value fails here: its absolute value, 2147483648, does not fit
    // a signed 32-bit extent.
    if (cx > 0x7FFFFFFF || cy > 0x7FFFFFFF) return;
    m_szExtent = CSize(LONG(cx), LONG(cy));
    // Set before the bits are looked at, so an object whose picture cannot be decoded still has
    // its size.
    m_bExtent = 1;
    const BYTE* data = r.at();
    // The address is taken before skip, which confirms that all the bytes are there. Metafiles and
    // the "BITMAP" class leave the picture null, and Draw then shows a frame.
    if (picClass == "DIB" && r.skip(size)) m_picture = decodeDib(data, size);
}

// ---- drawing ----

int CZilCntrItem::Draw(CDC* dc, const CRect& rect) {
    CRect r = rect;
    r.NormalizeRect();
    if (!dc || r.IsRectEmpty()) return 0;
    // Pictures and text need the Qt painter; any other device context gets the frame alone.
    auto* painterDC = dynamic_cast<CPainterDC*>(dc);
    if (painterDC && !m_picture.isNull()) {
        QPainter& p = painterDC->painter();
        // Saving and restoring keeps the changed composition mode from affecting what is drawn
        // afterwards.
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(r.toQRectF(), m_picture);
        p.restore();
        return 1;
    }
    // Right and bottom edges lie just outside the rectangle, so the frame stays one unit inside:
    // (0, 0, 10, 10) is drawn from 0 to 9. The fifth point closes it.
    const POINT frame[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                            {r.left, r.bottom - 1}, {r.left, r.top}};
    dc->Polyline(frame, 5);
    if (painterDC) {
        QString label = GetUserType();
        if (label.isEmpty()) label = QString::fromLatin1(m_className);
        QPainter& p = painterDC->painter();
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The label is drawn by Qt directly, so the device context's pen colour has to be carried
        // over to match the frame.
        const COLORREF c = dc->currentPen().color();
        p.setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        p.drawText(r.toQRect(), Qt::AlignCenter | Qt::TextWordWrap, label);
        p.restore();
    }
    return 1;
}
