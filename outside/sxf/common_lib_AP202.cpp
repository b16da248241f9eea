#include "outside/sxf/common_lib_AP202.h"

#include "outside/sxf/common_lib_AP202_map.h"
#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace sxf;
using ap202::Assembly;
using ap202::TableEntry;
using form::Kind;

namespace {

// The whole file is held while its graph is resolved.
constexpr qint64 kMaxFileBytes = qint64(512) << 20;
constexpr size_t kMaxPathBytes = 259;
constexpr int kLevel = 2;
constexpr int kForm = 2; // AP202 instances


struct Message {
    int code = 0;
    std::string text1, text2;
};

struct State {
    bool open = false;
    std::string path;
    ap202::Contents contents;
    std::array<size_t, 7> tableCursor{};
    std::array<size_t, 3> assemblyCursor{};
    Assembly* current = nullptr;
    size_t featureCursor = 0;
    // Records handed out and not given back yet.
    std::vector<std::pair<void*, Kind>> handedFeatures, handedAssemblies;
};

State g_state;
Message g_message;

int failWith(int code, std::string text1 = {}, std::string text2 = {}) {
    g_message.code = code;
    g_message.text1 = std::move(text1);
    g_message.text2 = std::move(text2);
    return -1;
}

template <class F> int guarded(F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        if (!g_state.open) g_state = State();
        return failWith(ErrMemory);
    }
}

// Table records hold no growable arrays: they are copied as bytes.
constexpr size_t kTableRecordSizes[7] = {sizeof(LayerRec),       sizeof(PreColourRec), sizeof(UserColourRec),
                                         sizeof(PreLineTypeRec), sizeof(UserLineTypeRec), sizeof(WidthRec),
                                         sizeof(FontRec)};

Kind handedKind(const std::vector<std::pair<void*, Kind>>& list, void* p) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == p) return it->second;
    return Kind::Count;
}

void giveBack(std::vector<std::pair<void*, Kind>>& list, void* p) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].first == p) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

int readFile(State& s) {
    QByteArray bytes;
    const QString file = plat::toUnicode(QByteArrayView(s.path.data(), qsizetype(s.path.size())));
    switch (plat::readRegularFile(file, kMaxFileBytes, &bytes)) {
    case plat::ReadStatus::Ok:
        break;
    case plat::ReadStatus::Missing:
        return failWith(ErrNotFound, s.path);
    default:
        return failWith(ErrOpen, s.path);
    }
    const std::string_view data(bytes.constData(), size_t(bytes.size()));
    ap202::Graph graph;
    p21::Error error;
    if (!graph.read(data, &error)) return failWith(error.code, error.where.empty() ? s.path : error.where);
    // A file of feature comments is the other library's.
    for (const std::string& d : graph.description())
        if (d.find("feature_mode") != std::string::npos)
            return failWith(ErrModeMismatch, s.path,
                            plat::fromUnicode(QStringLiteral("AP202形式のファイルではありません。")).toStdString());
    std::string where;
    if (const int code = ap202::mapGraph(graph, &s.contents, &where)) return failWith(code, where);
    return 0;
}

int needOpen() {
    return g_state.open ? 0 : failWith(ErrNotOpen);
}

} // namespace

int SXFopen_AP202(const char* path, int mode, double, double, double, int level, int form, const char*,
                  const char*, const char*, const char*) {
    return guarded([&] {
        if (g_state.open)
            return failWith(ErrAlreadyOpen, path ? std::string(p21::fieldText(path, kMaxPathBytes)) : "");
        if (mode != 0 && mode != 1) return failWith(ErrReadWriteFlag);
        if (level != kLevel) return failWith(ErrLevel);
        if (form != kForm) return failWith(form < 0 || form > 2 ? ErrModeValue : ErrModeMismatch);
        if (!path || !*path) return failWith(ErrNotFound);
        const size_t n = strnlen(path, kMaxPathBytes + 1);
        if (n > kMaxPathBytes) return failWith(ErrOpen, std::string(p21::fieldText(path, kMaxPathBytes)));
        if (mode == 1) return failWith(ErrOpen, std::string(path, n),
                                          plat::fromUnicode(QStringLiteral("AP202形式の書き出しはまだサポートされていません。")).toStdString());
        State& s = g_state;
        s.path.assign(path, n);
        if (readFile(s) < 0) {
            const Message m = g_message;
            g_state = State();
            g_message = m;
            return -1;
        }
        s.open = true;
        return 0;
    });
}

int SXFclose_AP202() {
    return guarded([&] {
        if (needOpen()) return -1;
        g_state = State();
        return 0;
    });
}

int SXFread_table_AP202(int table, void* record, int* end) {
    return guarded([&] {
        if (needOpen()) return -1;
        const form::KindInfo* k = form::tableKind(table);
        if (!k) return failWith(ErrTableType);
        if (!record || !end) return failWith(ErrUnexpected);
        auto& list = g_state.contents.tables[size_t(table - 1)];
        size_t& cursor = g_state.tableCursor[size_t(table - 1)];
        if (cursor >= list.size()) return failWith(ErrNoLayer + table - 1);
        const TableEntry& e = list[cursor++];
        std::memcpy(record, e.record->data(), kTableRecordSizes[table - 1]);
        *end = cursor == list.size() ? 1 : 0;
        return e.code;
    });
}

int SXFwrite_table_AP202(int, const void*) {
    return needOpen() ? -1 : failWith(ErrOpenMode, g_state.path);
}

int SXFread_assembly_name_AP202(int type, void** record, int* end) {
    return guarded([&] {
        if (needOpen()) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k) return failWith(ErrAssemblyType);
        if (!record || !end) return failWith(ErrUnexpected);
        auto& list = g_state.contents.assemblies[size_t(type - 1)];
        size_t& cursor = g_state.assemblyCursor[size_t(type - 1)];
        if (cursor >= list.size()) return failWith(ErrNoAssemblyLeft);
        Assembly& a = list[cursor++];
        *record = form::handOut(*a.header);
        g_state.handedAssemblies.emplace_back(*record, k->kind);
        *end = cursor == list.size() ? 1 : 0;
        g_state.current = &a;
        g_state.featureCursor = 0;
        return a.code;
    });
}

int SXFwrite_assembly_name_AP202(int, const void*) {
    return needOpen() ? -1 : failWith(ErrOpenMode, g_state.path);
}

int SXFread_next_feature_AP202(char* name, void** record, int* end) {
    return guarded([&] {
        if (needOpen()) return -1;
        if (!name || !record || !end) return failWith(ErrUnexpected);
        Assembly* a = g_state.current;
        if (!a) return failWith(ErrNoAssembly);
        if (g_state.featureCursor >= a->features.size()) return failWith(ErrNoFeature);
        form::Record& r = *a->features[g_state.featureCursor++];
        std::memset(name, 0, kNameBytes);
        std::strncpy(name, form::info(r.kind).handed, kNameBytes - 1);
        *record = form::handOut(r);
        g_state.handedFeatures.emplace_back(*record, r.kind);
        *end = g_state.featureCursor == a->features.size() ? 1 : 0;
        return 0;
    });
}

int SXFwrite_next_feature_AP202(const char*, const void*) {
    return needOpen() ? -1 : failWith(ErrOpenMode, g_state.path);
}

int SXFdelete_feature_AP202(const char* name, void** record) {
    return guarded([&] {
        if (needOpen()) return -1;
        const std::string_view n = name ? std::string_view(name, strnlen(name, kNameBytes)) : std::string_view();
        if (!record || !*record) return failWith(ErrFeatureType, std::string(n));
        const Kind kind = handedKind(g_state.handedFeatures, *record);
        if (kind == Kind::Count || n != form::info(kind).handed) return failWith(ErrFeatureType, std::string(n));
        giveBack(g_state.handedFeatures, *record);
        *record = nullptr;
        return 0;
    });
}

int SXFdelete_assembly_AP202(int type, void** record) {
    return guarded([&] {
        if (needOpen()) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k || !record || !*record) return failWith(ErrAssemblyType);
        if (handedKind(g_state.handedAssemblies, *record) != k->kind) return failWith(ErrAssemblyType);
        giveBack(g_state.handedAssemblies, *record);
        *record = nullptr;
        return 0;
    });
}

int SXFPopMsg_AP202(char* text1, int* code, char* text2) {
    if (code) *code = g_message.code;
    if (text1) p21::copyToField(g_message.text1, text1, kTextBytes);
    if (text2) p21::copyToField(g_message.text2, text2, kTextBytes);
    g_message = Message();
    return 0;
}
