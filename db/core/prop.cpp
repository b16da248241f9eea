/*
 * Keeps an ordered list of name and value texts, and edits, searches, compares, merges, prints and
 * stores it. The items sit in m_block, of which the first m_cn are in use; the block may be
 * longer. Methods that take texts check the name first and then pass a cut, zero-terminated item
 * to the ones that take a ready item, which do not check names. The list has two stored forms, a
 * plain counted one and a header section, and both must be read with the revision they were
 * written with, because the item layout depends on it.
 */
#include "db/core/prop.h"

#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/file/records/rec_io.h"
#include "platform/codepage.h"
#include "platform/file.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {
// The text of a fixed-size field up to its first zero (the whole field without one).
template <std::size_t N> QString fixedText(const char16_t (&field)[N]) {
    return QString::fromUtf16(field, int(std::find(field, field + N, u'\0') - field));
}

// Whether two fixed-size fields hold the same text.
template <std::size_t N> bool sameText(const char16_t (&a)[N], const char16_t (&b)[N]) {
    return fixedText(a) == fixedText(b);
}
// Length of a text up to its terminator, at most n.
int textLen(const char16_t* p, int n) {
    int k = 0;
    while (k < n && p[k]) ++k;
    return k;
}

// A zeroed item with the name cut to 16 and the value cut to 64 characters.
ZlPropItem makeItem(const char16_t* name, const char16_t* value) {
    // The item starts zeroed and at most 16 and 64 characters are copied, so both fields keep a
    // terminator.
    ZlPropItem it{};
    std::copy_n(name, textLen(name, CZlProp::kNameMax), it.m_szName);
    std::copy_n(value, textLen(value, CZlProp::kValueMax), it.m_szValue);
    return it;
}

// A field of code page 932 of n bytes: the text converted, cut to end in a zero at a
// character boundary.
template <std::size_t N> void putNarrow(BYTE* out, const char16_t (&field)[N], int n) {
    const QByteArray b = plat::fromUnicode(QStringView(field, textLen(field, int(N))));
    char* dst = reinterpret_cast<char*>(out);
    // A shorter text leaves the rest of the field alone, so the caller must pass zeroed bytes. A
    // text that fills all n bytes is cut by the next call, which makes room for the zero.
    std::memcpy(dst, b.constData(), std::min<std::size_t>(std::size_t(b.size()), std::size_t(n)));
    _maStrTerminal(dst, n);
}

// The text of a field of code page 932 of n bytes into a UTF-16 field.
template <std::size_t N> void getNarrow(char16_t (&field)[N], const BYTE* in, int n) {
    const char* src = reinterpret_cast<const char*>(in);
    const QString t = plat::toUnicode(QByteArrayView(src, int(std::find(src, src + n, '\0') - src)));
    // Clearing the field first removes any older text, and copying at most N - 1 units keeps the
    // last one as terminator.
    std::fill(field, field + N, u'\0');
    std::copy_n(t.utf16(), std::min<qsizetype>(t.size(), qsizetype(N - 1)), field);
}

} // namespace

int CZlProp::ckInc(const ZlPropItem& item) {
    // The item is copied first because it may refer to an entry of this very block, which growing
    // could move.
    const ZlPropItem v = item;
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    // old is the count before growing, and so the index of the new last slot.
    m_block[old] = v;
    return 1;
}

int CZlProp::ckIns(int index, const ZlPropItem& item) {
    const ZlPropItem v = item;
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    // An index outside the existing items means append.
    if (index < 0 || index >= old) index = old;
    // The tail moves up by one, last item first, as source and target overlap. With 3 items and
    // index 1, items 1 and 2 go to slots 2 and 3 and slot 1 becomes free.
    std::move_backward(m_block.begin() + index, m_block.begin() + old, m_block.begin() + old + 1);
    m_block[size_t(index)] = v;
    return 1;
}

int CZlProp::ckSet(int index, const ZlPropItem& item) {
    if (index < 0 || index >= m_cn) return 0;
    m_block[size_t(index)] = item;
    return 1;
}

int CZlProp::ckDel(int index) {
    if (index < 0 || index >= m_cn) return 0;
    // The later items close the gap, so the order is kept. Only the count drops; the block keeps
    // its size.
    std::move(m_block.begin() + index + 1, m_block.begin() + m_cn, m_block.begin() + index);
    --m_cn;
    return 1;
}

// The returned pointer leads into the block, so it must not be kept across a change to the list.
const char16_t* CZlProp::ckGetValue(const char16_t* name) const {
    if (!name) return nullptr;
    const QString key = QString::fromUtf16(name);
    for (int i = 0; i < m_cn; ++i)
        if (fixedText(m_block[size_t(i)].m_szName) == key) return m_block[size_t(i)].m_szValue;
    return nullptr;
}

int CZlProp::ckGetItem(int index, QString& name, QString& value) const {
    // On a bad index name and value stay as the caller passed them.
    if (index < 0 || index >= m_cn) return 0;
    name = fixedText(m_block[size_t(index)].m_szName);
    value = fixedText(m_block[size_t(index)].m_szValue);
    return 1;
}

int CZlProp::ckAddItem(const char16_t* name, const char16_t* value) {
    // The value may be empty, the name may not. Since ckFindName compares only the first 16
    // characters, a 17-character name is refused when its first 16 are already a name in the list.
    if (!name || !value || !*name || ckFindName(name) >= 0) return 0;
    return ckInc(makeItem(name, value));
}

int CZlProp::ckInsItem(int index, const char16_t* name, const char16_t* value) {
    if (!name || !value || !*name || ckFindName(name) >= 0) return 0;
    return ckIns(index, makeItem(name, value));
}

int CZlProp::ckChxItem(int index, const char16_t* name, const char16_t* value) {
    if (!name || !value || !*name) return 0;
    const int at = ckFindName(name);
    // The item may keep its own name while its value changes; only a name held by another item is
    // refused. A bad index is caught by ckSet.
    if (at >= 0 && at != index) return 0;
    return ckSet(index, makeItem(name, value));
}

int CZlProp::ckChxName(const char16_t* oldName, const char16_t* newName) {
    if (!oldName || !newName || !*oldName || !*newName) return 0;
    const int at = ckFindName(oldName);
    // Renaming an item to the name it already has also returns 0, because the search finds the
    // item itself.
    if (at < 0 || ckFindName(newName) >= 0) return 0;
    ZlPropItem& it = m_block[size_t(at)];
    // The whole field is cleared first, or the tail of a longer old name would remain behind a
    // shorter new one.
    std::fill(std::begin(it.m_szName), std::end(it.m_szName), u'\0');
    std::copy_n(newName, textLen(newName, kNameMax), it.m_szName);
    return 1;
}

int CZlProp::ckWrite(plat::CFile* file, int revision) const {
    BYTE cn[2];
    // The count goes first, as two little-endian bytes, followed by items of fixed size. ckSeek
    // depends on that fixed size to skip the list without reading it.
    plat::putLE16(cn, m_cn);
    file->Write(cn, 2);
    for (int i = 0; i < m_cn; ++i) {
        const ZlPropItem& it = m_block[size_t(i)];
        if (revision >= 20) {
            _muWriteStrFix(file, it.m_szName, 17, revision);
            _muWriteStrFix(file, it.m_szValue, 65, revision);
            continue;
        }
        // Older revisions store code page 932 text, 17 bytes of name and then 65 of value. The
        // buffer is zeroed for each item because putNarrow does not pad.
        BYTE b[kNarrowItemSize] = {};
        putNarrow(b, it.m_szName, 17);
        putNarrow(b + 17, it.m_szValue, 65);
        file->Write(b, kNarrowItemSize);
    }
    return 1;
}

int CZlProp::ckRead(plat::CFile* file, int revision) {
    uint16_t n = 0;
    if (!zlrec::readU16(file, n)) return 0;
    const uint64_t size = revision >= 20 ? kItemSize : kNarrowItemSize;
    // The count is checked against the rest of the file before memory is requested, so a damaged
    // count fails here. The product is taken in 64 bits so that it cannot overflow.
    if (uint64_t(n) * size > zlrec::bytesLeft(file)) return 0;
    if (!ckInit(n)) return 0;
    for (int i = 0; i < n; ++i) {
        ZlPropItem& it = m_block[size_t(i)];
        if (revision >= 20) {
            // The fields hold 17 and 65 characters; the items keep 16 and 64 and a terminator.
            char16_t name[18], value[66];
            if (!_muReadStrFix(file, name, 17, revision) || !_muReadStrFix(file, value, 65, revision)) return 0;
            std::copy_n(name, 17, it.m_szName);
            std::copy_n(value, 65, it.m_szValue);
            // A stored field may use all its characters, so the last one is overwritten with the
            // terminator that the text searches rely on.
            it.m_szName[kNameMax] = 0;
            it.m_szValue[kValueMax] = 0;
            continue;
        }
        BYTE b[kNarrowItemSize];
        if (!zlrec::readExact(file, b, kNarrowItemSize)) return 0;
        getNarrow(it.m_szName, b, 17);
        getNarrow(it.m_szValue, b + 17, 65);
    }
    return 1;
}

// Moves past a stored list without loading it. The skip is limited to the bytes left, and the
// result is 1 even if the count cannot be read.
int CZlProp::ckSeek(plat::CFile* file, int revision) {
    uint16_t n = 0;
    if (!zlrec::readU16(file, n)) return 1;
    const uint64_t skip = uint64_t(n) * (revision >= 20 ? kItemSize : kNarrowItemSize);
    file->Seek(int64_t(std::min(skip, zlrec::bytesLeft(file))), plat::CFile::current);
    return 1;
}

int CZlProp::ckExInc(const ZlPropItem& item, int capacity) {
    const ZlPropItem v = item;
    // The caller's capacity is trusted only as far as the block really reaches.
    if (m_cn < capacity && m_cn < int(m_block.size())) {
        m_block[m_cn] = v;
        ++m_cn;
        return 1;
    }
    USHORT old = 0;
    if (!ckMemInc(1, &old)) return 0;
    m_block[old] = v;
    return 1;
}

std::unique_ptr<CZlProp> CZlProp::ckDup() const {
    // An empty list is duplicated as null, so callers must expect a null result.
    if (m_cn == 0) return nullptr;
    return std::make_unique<CZlProp>(*this);
}

// Appends one line per item to out, which is not cleared first, with a line break between items
// but none after the last.
int CZlProp::_ckGetDrawCZlProp(QString& out) const {
    if (m_cn <= 0 || m_block.empty()) return 0;
    const int n = std::min(int(m_cn), int(m_block.size()));
    for (int i = 0; i < n; ++i) {
        const ZlPropItem& it = m_block[size_t(i)];
        if (i > 0) out += QStringLiteral("\r\n");
        // Names have at most 16 characters, so padding to 18 puts the colons in the same column.
        out += fixedText(it.m_szName).leftJustified(18, u' ');
        out += QStringLiteral(": ");
        out += fixedText(it.m_szValue);
    }
    return 1;
}

// Returns the index of the first match, or -1. Upper and lower case count as different.
int CZlProp::ckFindName(const char16_t* name) const {
    if (!name) return -1;
    // Names are kept to 16 characters: a longer name is looked up by its first 16.
    const QString key = QString::fromUtf16(name).left(16);
    for (int i = 0; i < m_cn; ++i)
        if (fixedText(m_block[size_t(i)].m_szName) == key) return i;
    return -1;
}

int CZlProp::ckDelItem(const char16_t* name) {
    if (!name || !*name) return 0;
    // An unknown name gives index -1, which ckDel refuses, so the result is 0.
    return ckDel(ckFindName(name));
}

// Order counts: the same items in another sequence are not the same. Only the text before the
// first zero is compared, so leftovers behind it do not matter.
int CZlProp::ckIsSameProp(const CZlProp& other) const {
    if (m_cn != other.m_cn) return 0;
    for (int i = 0; i < m_cn; ++i) {
        const ZlPropItem& a = m_block[size_t(i)];
        const ZlPropItem& b = other.m_block[size_t(i)];
        if (!sameText(a.m_szName, b.m_szName) || !sameText(a.m_szValue, b.m_szValue)) return 0;
    }
    return 1;
}

int CZlProp::s_ckMergeInto(const QString& name, const QString& value, QStringList& names,
                           QStringList& values) {
    // The two lists run in parallel, one pair per index. Only an identical pair is skipped; a
    // known name with a different value is added as another pair.
    const qsizetype n = std::min(names.size(), values.size());
    for (qsizetype i = 0; i < n; ++i)
        if (names[i] == name && values[i] == value) return 0;
    names.append(name);
    values.append(value);
    return 1;
}

int CZlProp::ckMergeInto(QStringList& names, QStringList& values) const {
    // Counts the pairs that were really new, so 0 means the lists already held everything.
    int added = 0;
    for (int i = 0; i < m_cn; ++i) {
        const ZlPropItem& it = m_block[size_t(i)];
        added += s_ckMergeInto(fixedText(it.m_szName), fixedText(it.m_szValue), names, values);
    }
    return added;
}

void CZlProp::_ckDup(CZlProp& target) const {
    if (&target != this) target = *this;
}

void CZlProp::ckWriteH(plat::CFile* file, int revision) const {
    // The count is stored in one byte, hence the limit of 255. Counting also stops at the first
    // item with an empty name, and nothing after it is written.
    int n = 0;
    while (n < m_cn && n < 255 && m_block[size_t(n)].m_szName[0]) ++n;
    // An empty list writes no section, which ckReadH takes as an empty list.
    if (n == 0) return;
    // The items are collected here first, so that they can be written as one section at the end.
    CZlHeadOut o;
    o.u8(BYTE(n));
    for (int i = 0; i < n; ++i) {
        const ZlPropItem& it = m_block[size_t(i)];
        zlhead::putHeadStr16(o.file(), it.m_szName, kHeadNameMax, revision);
        zlhead::putHeadStr16(o.file(), it.m_szValue, kHeadValueMax, revision);
    }
    o.writeSec(file, zlhead::SEC_PROP);
}

int CZlProp::ckReadH(plat::CFile* file, int revision, CZlHead* head) {
    plat::CMemFile sec;
    plat::CFile* f = file;
    // With a head the items come from its section, loaded into sec; without one they are read
    // straight from the file.
    if (head) {
        const int r = head->ckLoadSec(file, zlhead::SEC_PROP, sec);
        if (r < 0) return 0;
        // A missing section is not an error: the list is emptied and the call succeeds. Only a
        // negative result fails.
        if (r == 0) {
            ckEmpty();
            return 1;
        }
        f = &sec;
    }
    CZlHeadIn in(f);
    const BYTE n = in.u8();
    if (!in.ok()) return 0;
    // Items are read into a separate list that replaces this one only at the end, so a failure
    // part way leaves the present items intact.
    CZlProp read;
    if (n > 0 && !read.ckInit(n)) return 0;
    for (int i = 0; i < n; ++i) {
        ZlPropItem* it = read.ckGetItemI(i);
        if (!_muReadStrStd16Prop(f, it->m_szName, kHeadNameMax, revision) ||
            !_muReadStrStd16Prop(f, it->m_szValue, kHeadValueMax, revision))
            return 0;
    }
    *this = std::move(read);
    return 1;
}
