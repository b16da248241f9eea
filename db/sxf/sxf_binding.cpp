/*
 * Passes SXF calls to one of two libraries and converts texts on the way. Outgoing names, paths
 * and headers go through toBuffer into fixed zero-filled buffers and are measured in coded bytes;
 * incoming texts come back through fromCoded. A text that fails is kept in g_refusal, and the call
 * returns -1 like a failed library call. sm_bSXF_APIMode is read again at each call, so it must
 * not change between SXF_Open and SXF_Close, or later calls would reach a library that did not
 * open the file.
 */
#include "db/sxf/sxf_binding.h"

#include "db/core/base.h"
#include "db/core/str_util.h"
#include "outside/sxf/common_lib.h"
#include "outside/sxf/common_lib_AP202.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

int CZlBase::sm_bSXF_APIMode = 1;

namespace {

bool useCommonLib() { return CZlBase::sm_bSXF_APIMode != 0; }

// A text the binding refused before calling a library; SXF_PopMsg hands it out once.
struct Refusal {
    bool pending = false;
    QString text;
};
// A single slot: a second refusal before SXF_PopMsg replaces the first.
Refusal g_refusal;

int refuse(const QString& text) {
    g_refusal.pending = true;
    g_refusal.text = text;
    return -1;
}

// Printable ASCII is the same in the coded form (feature names, most paths): no conversion.
bool isPlainAscii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// A zero-filled buffer holding the coded text; false when it does not fit with its terminator.
template <size_t N>
bool toBuffer(const QString* text, std::array<char, N>& buf) {
    buf.fill(0);
    if (!text || text->isEmpty()) return true;
    if (isPlainAscii(*text)) {
        // One byte must stay zero as the terminator, so at most N - 1 characters fit.
        if (size_t(text->size()) >= N) return false;
        for (qsizetype i = 0; i < text->size(); ++i) buf[size_t(i)] = char(text->at(i).unicode());
        return true;
    }
    QByteArray coded;
    muStrU2Tv(*text, coded, 1);
    // Counted in coded bytes, not characters: with N 257, 128 double-byte characters take 256
    // bytes and fit, 129 do not.
    if (coded.size() >= qsizetype(N)) return false;
    std::memcpy(buf.data(), coded.constData(), size_t(coded.size()));
    return true;
}

// The path must come back unchanged from the coded form: a character code page 932 cannot hold
// would otherwise name another file.
bool pathToBuffer(const QString& path, std::array<char, kSxfPathBuf + 4>& buf) {
    if (!toBuffer(&path, buf)) return false;
    QString back;
    muStrTv2U(buf.data(), back, 1);
    return back == path;
}

QString fromCoded(const char* buf, size_t size) {
    QString out;
    // A field filled to its last byte has no terminator, so the search stops at size.
    const size_t n = strnlen(buf, size);
    if (n == 0) return out;
    if (std::all_of(buf, buf + n, [](char c) { return c >= 0x20 && c <= 0x7E; })) {
        // Feature names repeat: the last one is handed out again without a new string.
        static QByteArray lastBytes;
        static QString last;
        if (lastBytes.size() != qsizetype(n) || std::memcmp(lastBytes.constData(), buf, n) != 0) {
            lastBytes = QByteArray(buf, qsizetype(n));
            last = QString::fromLatin1(lastBytes);
        }
        return last;
    }
    // The copy supplies the terminator that a completely filled buf lacks.
    muStrTv2U(QByteArray(buf, qsizetype(n)).constData(), out, 1);
    return out;
}

} // namespace

// The path and header buffers are 260 bytes; a missing text is passed as zeros over at least
// 257 bytes, so they carry a few bytes more than the text may use.
int SXF_Open(const QString& path, int mode, double tol1, double tol2, double reserved, int level, int,
             const QString* header1, const QString* header2, const QString* header3, const QString* header4) {
    std::array<char, kSxfPathBuf + 4> p{};
    if (!pathToBuffer(path, p)) return refuse(path);
    std::array<std::array<char, kSxfPathBuf + 4>, 4> h{};
    const QString* headers[] = {header1, header2, header3, header4};
    for (size_t k = 0; k < 4; ++k) {
        // The buffer has four spare bytes, so texts of 260 to 263 coded bytes pass toBuffer and
        // are stopped by the length test. A null header becomes zeros of length 0 and passes both
        // tests, so the dereference below is reached only with a real text.
        if (!toBuffer(headers[k], h[k]) || std::strlen(h[k].data()) >= size_t(kSxfPathBuf))
            return refuse(*headers[k]);
    }
    if (std::strlen(p.data()) >= size_t(kSxfPathBuf)) return refuse(path);
    if (useCommonLib())
        return SXFopen_part21(p.data(), mode, tol1, tol2, reserved, level, 1, h[0].data(), h[1].data(), h[2].data(),
                              h[3].data());
    return SXFopen_AP202(p.data(), mode, tol1, tol2, reserved, level, 2, h[0].data(), h[1].data(), h[2].data(),
                         h[3].data());
}

int SXF_Close() { return useCommonLib() ? SXFclose_part21() : SXFclose_AP202(); }

int SXF_ReadTable(int table, void* record, int* end) {
    return useCommonLib() ? SXFread_table(table, record, end) : SXFread_table_AP202(table, record, end);
}

int SXF_WriteTable(int table, const void* record) {
    return useCommonLib() ? SXFwrite_table(table, record) : SXFwrite_table_AP202(table, record);
}

int SXF_ReadNextFeature(QString& name, void** record, int* end) {
    std::array<char, kSxfNameBuf + 1> buf{};
    const int r = useCommonLib() ? SXFread_next_feature(buf.data(), record, end)
                                 : SXFread_next_feature_AP202(buf.data(), record, end);
    // buf starts zeroed, so a call that writes no name gives an empty one.
    name = fromCoded(buf.data(), kSxfNameBuf);
    return r;
}

int SXF_ReadNextFeatureCoded(char* name, void** record, int* end) {
    // Ends a name that takes up all kSxfNameBuf bytes, so that it can be read as a string.
    name[kSxfNameBuf] = 0;
    return useCommonLib() ? SXFread_next_feature(name, record, end) : SXFread_next_feature_AP202(name, record, end);
}

int SXF_DeleteFeatureCoded(const char* name, void** record) {
    return useCommonLib() ? SXFdelete_feature(name, record) : SXFdelete_feature_AP202(name, record);
}

QString SXF_FeatureName(const char* name) {
    // The few names of a file's features, each made once.
    struct Known {
        char bytes[32];
        QString text;
    };
    static std::array<Known, 16> known;
    static size_t used = 0;
    const size_t n = strnlen(name, kSxfNameBuf);
    // A cached name needs room for its terminator, so names of up to 31 bytes are kept; longer
    // ones go straight to fromCoded.
    if (n >= sizeof Known::bytes) return fromCoded(name, kSxfNameBuf);
    // Comparing n + 1 bytes takes in the terminator, so LINE does not match a stored
    // LINEAR_DIMENSION.
    for (size_t i = 0; i < used; ++i)
        if (std::memcmp(known[i].bytes, name, n + 1) == 0) return known[i].text;
    QString text = fromCoded(name, kSxfNameBuf);
    // Once the 16 entries are taken, each new name overwrites entry 0 and the other 15 stay.
    Known& k = known[used < known.size() ? used++ : 0];
    std::memcpy(k.bytes, name, n + 1);
    k.text = text;
    return text;
}

int SXF_WriteNextFeature(const QString& name, const void* record) {
    std::array<char, kSxfNameBuf + 1> buf{};
    if (!toBuffer(&name, buf) || std::strlen(buf.data()) >= size_t(kSxfNameBuf)) return refuse(name);
    return useCommonLib() ? SXFwrite_next_feature(buf.data(), record)
                          : SXFwrite_next_feature_AP202(buf.data(), record);
}

int SXF_ReadAssemblyName(int type, void** record, int* end) {
    return useCommonLib() ? SXFread_assembly_name(type, record, end)
                          : SXFread_assembly_name_AP202(type, record, end);
}

int SXF_WriteAssemblyName(int type, const void* record) {
    return useCommonLib() ? SXFwrite_assembly_name(type, record) : SXFwrite_assembly_name_AP202(type, record);
}

int SXF_DeleteFeature(const QString& name, void** record) {
    std::array<char, kSxfNameBuf + 1> buf{};
    // A refused name does not reach the library, so the record is not released by this call.
    if (!toBuffer(&name, buf) || std::strlen(buf.data()) >= size_t(kSxfNameBuf)) return refuse(name);
    return useCommonLib() ? SXFdelete_feature(buf.data(), record) : SXFdelete_feature_AP202(buf.data(), record);
}

int SXF_DeleteAssembly(int type, void** record) {
    return useCommonLib() ? SXFdelete_assembly(type, record) : SXFdelete_assembly_AP202(type, record);
}

int SXF_PopMsg(QString& text1, int* code, QString& text2) {
    if (g_refusal.pending) {
        // Handed out before the library is asked, so a message waiting there is left for the next
        // call.
        g_refusal.pending = false;
        text1 = g_refusal.text;
        if (code) *code = -1;
        text2 = QStringLiteral("文字列が長すぎるか、使えない文字を含んでいます。");
        return 0;
    }
    std::array<char, kSxfNameBuf + 4> t1{};
    std::array<char, kSxfNameBuf + 4> t2{};
    // A local code lets the caller pass null for code.
    int c = 0;
    const int r = useCommonLib() ? SXFPopMsg(t1.data(), &c, t2.data()) : SXFPopMsg_AP202(t1.data(), &c, t2.data());
    if (code) *code = c;
    text1 = fromCoded(t1.data(), t1.size());
    text2 = fromCoded(t2.data(), t2.size());
    return r;
}
