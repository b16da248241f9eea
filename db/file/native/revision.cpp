// The revision texts of native drawing files and the reading of the revision section.

#include "db/core/head.h"
#include "db/file/records/rec_io.h"
#include "platform/file.h"

#include <array>
#include <cstring>

namespace {

// Texts of revisions 1-20, in order.
constexpr std::array<const char*, 20> kRevisionTexts = {
    "T-Vane Brandel V3.0/W",  "T-Vane Brandel V4.0/W",  "T-Vane Brandel V4.1/W", "T-Vane Brandel V5.0/W",
    "T-Vane Brandel V5.1/W",  "T-Vane Brandel V5.2/W",  "T-Vane Brandel V5.2P/W", "T-Vane Brandel V6.0/W",
    "T-Vane Brandel V7.0/W",  "T-Vane Brandel V7.0/WR2", "T-Vane Celest 2004",    "T-Vane Celest 2005",
    "T-Vane Celest 2005 R2",  "T-Vane Celest 2007",     "T-Vane Celest 2008",     "T-Vane Celest 2009",
    "T-Vane Celest 2010",     "T-Vane Celest 2011",     "T-Vane Celest 2012",     "T-Vane Celest 2013"};

// Texts of older programs that are read as a revision of the table.
struct Alias {
    const char* text;
    int revision;
};
constexpr std::array<Alias, 2> kAliases = {{{"T-Vane ZorpZil V1.000", 4}, {"T-Vane Brandel V8.0/W", 11}}};

// The length of section 0 when the directory names it and it lies in the file; else 0 with
// nothing read.
DWORD revisionSection(plat::CFile* file, const CZlTag& tag) {
    ZlFileTag item;
    if (!file || !tag.ckGetTagItem(CZlTag::TAG_REVISION, &item)) return 0;
    if (item.m_dwLength < 1 || item.m_dwLength > DWORD(CZlHead::kRevisionTextMax)) return 0;
    if (!tag.ckSeekTag(file, CZlTag::TAG_REVISION)) return 0;
    return item.m_dwLength;
}

} // namespace

const char* CZlHead::s_ckRevisionNumToStr(int revision) {
    if (revision < 1 || revision > int(kRevisionTexts.size())) return nullptr;
    return kRevisionTexts[size_t(revision - 1)];
}

int CZlHead::s_ckRevisionStrToNum(std::string_view text) {
    for (size_t i = 0; i < kRevisionTexts.size(); ++i)
        if (text == kRevisionTexts[i]) return int(i) + 1;
    for (const Alias& a : kAliases)
        if (text == a.text) return a.revision;
    return 0;
}

int CZlHead::s_ckRead_Revision(plat::CFile* file, const CZlTag& tag, char* text) {
    if (!text) return 0;
    text[0] = 0;
    const DWORD len = revisionSection(file, tag);
    if (len == 0 || !zlrec::readExact(file, text, len)) {
        text[0] = 0;
        return 0;
    }
    text[len] = 0;
    return int(len);
}

int CZlHead::ckRead_Revision(plat::CFile* file) {
    char text[kRevisionTextMax + 1];
    const int len = s_ckRead_Revision(file, m_tag, text);
    if (len == 0) return 0;
    // Embedded zero bytes are part of the text: the whole length is compared.
    m_iRevFile = m_iRevTarget = s_ckRevisionStrToNum(std::string_view(text, size_t(len)));
    return m_iRevFile != 0 ? 1 : 0;
}
