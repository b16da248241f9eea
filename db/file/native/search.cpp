/*
 * Searches the text-bearing entities of a drawing or symbol file, either collecting their texts
 * into a results file or testing them for a search text. ckFindEntString opens the files, reads
 * the head into a temporary base and picks the walk for the old-version or the native layout. Both
 * walks pass record bodies to one FindSearch, which builds a short-lived entity, reads the body
 * into it and takes its string. The resulting FindStep ends the walk early or lets it go on, and
 * is finally turned into the return code.
 */
#include "db/file/native/search.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/file/native/container.h"
#include "db/file/native/oldv.h"
#include "db/file/native/record_walk.h"
#include "db/file/native/type_codes.h"
#include "db/file/records/rec_io.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <QFileInfo>

#include <exception>
#include <memory>
#include <vector>

using namespace zlnative;

namespace {

// From this revision on, bodies are read with ckReadZil, which takes the revision; below it,
// ckRead is used.
constexpr int kFramedFrom = 4;

bool askedKind(int type, int kinds) {
    switch (type) {
    case 10: return kinds & kFindTexts;
    case 46: return kinds & kFindPartsLists;
    case 22: return kinds & kFindLeaderTexts;
    case 23:
    case 56: return kinds & kFindBalloons;
    case 24:
    case 57: return kinds & kFindMarkers;
    case 12: case 13: case 14: case 15: case 16: case 18: case 19: case 20: case 71:
        return kinds & kFindDimValues;
    default: return false;
    }
}

// Go also stands for a walk that ended without a match, Found stops at the first match, and Fail
// turns the whole search into -1.
enum class FindStep { Go, Found, Fail };

// One search: the texts go to the results or are compared with the search text.
class FindSearch {
public:
    FindSearch(int kinds, const QString* text, bool collect) : m_kinds(kinds), m_text(text), m_collect(collect) {}

    // Reads one record's body of the file revision (old-version records when oldV) and takes
    // its text when its kind is asked for.
    FindStep record(CZlEntGrp& grp, int type, const BYTE* body, size_t len, int revision, bool oldV) {
        if (!askedKind(type, m_kinds)) return FindStep::Go;
        CZlEnt* made = CZlEnt::ckCreateForRead(type, &grp);
        if (!made) return FindStep::Fail;
        // The entity serves only to decode this body; the deleter gives it back through ckDel on
        // every way out, including an exception.
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> ent(made, [](CZlEnt* e) { e->ckDel(); });
        plat::CMemFile mem(const_cast<BYTE*>(body), UINT(len), 0);
        int ok;
        if (oldV) ok = ckReadOldVBody(ent.get(), type, &mem, &grp);
        else if (revision >= kFramedFrom) ok = ent->ckReadZil(&mem, revision);
        else ok = ent->ckRead(&mem);
        if (!ok) return FindStep::Fail;
        const QString* s = ent->cvGetStr();
        if (!s) return FindStep::Go;
        // Collecting takes precedence: when both a results path and a search text are given, the
        // text is not compared. An empty string still writes a line end and counts as written,
        // while a null one leaves no trace.
        if (m_collect) {
            for (QChar c : *s) appendUnit(c.unicode());
            appendUnit(u'\r');
            appendUnit(u'\n');
            m_written = true;
            return FindStep::Go;
        }
        // The comparison is case-sensitive and matches anywhere in the string.
        return m_text && s->contains(*m_text) ? FindStep::Found : FindStep::Go;
    }

    bool written() const { return m_written; }
    const QByteArray& results() const { return m_out; }

private:
    void appendUnit(char16_t u) {
        // Low byte first, so the results are UTF-16LE whatever the machine: the letter A (0x0041)
        // becomes 41 00.
        m_out.append(char(u & 0xFF));
        m_out.append(char(u >> 8));
    }

    int m_kinds;
    const QString* m_text;
    bool m_collect;
    bool m_written = false;
    QByteArray m_out;
};

// Reads n bytes at the file's position into buf when the file holds them before end.
bool takeFindBody(plat::CFile* file, uint64_t end, std::vector<BYTE>& buf, uint64_t n) {
    const uint64_t pos = file->GetPosition();
    // Testing the position first keeps end - pos from wrapping, and the buffer is not resized for
    // bytes the file lacks.
    if (pos > end || n > end - pos) return false;
    buf.resize(size_t(n));
    return zlrec::readExact(file, buf.data(), UINT(n));
}

FindStep walkNative(FindSearch& s, CZlBase& base, plat::CFile* file) {
    ZlFileTag item;
    if (!base.m_tag.ckGetTagItem(CZlTag::TAG_ENTITY, &item)) return FindStep::Go;
    if (!base.m_tag.ckSeekTag(file, CZlTag::TAG_ENTITY)) return FindStep::Go;
    // The sum is formed in 64 bits, so a large offset plus length cannot wrap to a small end, and
    // it is capped at the real file length.
    const uint64_t end = std::min<uint64_t>(uint64_t(item.m_dwOffset) + item.m_dwLength, file->GetLength());
    uint32_t word = 0;
    // Steps over the entity count in front of the records; the walk is bounded by end and does not
    // use the count.
    if (!zlrec::readU32(file, word)) return FindStep::Go;
    CZlEntGrp& grp = *base.thisEntGrpRoot();
    const int rev = base.m_iRevFile;
    EntRecordWalk walk(file, end, rev);
    while (walk.next()) {
        // This fixed mask only avoids loading bodies of other types; the caller's kinds are
        // applied in record().
        if (!askedKind(walk.type(), 0x3F)) continue;
        const BYTE* body = walk.body();
        if (!body) break;
        const FindStep r = s.record(grp, walk.type(), body, walk.length(), rev, false);
        if (r != FindStep::Go) return r;
    }
    // A chunk that cannot be had in memory is no fault of the file's: report it as before.
    if (walk.end() == EntRecordWalk::End::NoMemory) throw plat::CMemoryException();
    return FindStep::Go;
}

FindStep walkOldV(FindSearch& s, CZlBase& base, plat::CFile* file) {
    CZlEntGrp& grp = *base.thisEntGrpRoot();
    const uint64_t end = file->GetLength();
    std::vector<BYTE> buf;
    for (;;) {
        BYTE code = 0;
        if (file->Read(&code, 1) != 1 || code == kOldVEndCode) return FindStep::Go;
        const int type = ckOldVTypeCode(OldVCodeMap::Search, code);
        _CZlEntAttr attr;
        WORD len = 0;
        // The attribute record has to be read even for unwanted types, since the body length comes
        // out of it.
        if (!attr.ckReadOldV(file, &len, nullptr, nullptr, type)) return FindStep::Go;
        if (!askedKind(type, 0x3F)) {
            // The min makes a position beyond the end count as zero bytes left. With end 1000 and
            // position 990, a length of 12 exceeds the 10 left and stops the walk.
            if (len > end - std::min(end, file->GetPosition())) return FindStep::Go;
            file->Seek(len, plat::CFile::current);
            continue;
        }
        if (!takeFindBody(file, end, buf, len)) return FindStep::Go;
        const FindStep r = s.record(grp, type, buf.data(), buf.size(), 0, true);
        if (r != FindStep::Go) return r;
    }
}

} // namespace

// Returns 1 when a match was found or texts were written, 0 when there was nothing to do or
// nothing was found, -1 when the drawing cannot be read and -2 when the results cannot be written.
int16_t ckFindEntString(const QString& path, int kinds, const QString* resultPath, const QString* text) {
    if (kinds == 0 || (!resultPath && !text)) return 0;
    if (path.isEmpty() || !QFileInfo(path).isFile()) return -1;
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return -1;
    std::unique_ptr<plat::AtomicFile> results;
    if (resultPath) {
        results = std::make_unique<plat::AtomicFile>(*resultPath);
        // Opened before the search, so an unusable results path is reported without reading any
        // records.
        if (!results->open(QIODevice::WriteOnly)) return -2;
    }
    FindSearch search(kinds, text, resultPath != nullptr);
    FindStep r;
    try {
        CZlBase base(1);
        const OldVKind kind = ckOldVKind(path);
        if (kind != OldVKind::None) {
            ZlParamOldV params;
            if (!ckReadOldVHead(base, &file, kind == OldVKind::Symbol, kind == OldVKind::Param ? &params : nullptr, 0,
                                0, 1))
                return -1;
            r = walkOldV(search, base, &file);
        } else {
            if (!base.ckReadHead(&file, 0, 0, 1)) return -1;
            r = walkNative(search, base, &file);
        }
    } catch (const plat::CFileException&) {
        return -1;
    } catch (const plat::CArchiveException&) {
        return -1;
    }
    if (r == FindStep::Fail) return -1;
    if (r == FindStep::Found) return 1;
    // In comparing mode nothing is ever written, so a search without a match ends here. Past this
    // point results is set, because only collecting marks texts as written.
    if (!search.written()) return 0;
    if (results->write(search.results()) != search.results().size() || !results->commit()) return -2;
    return 1;
}
