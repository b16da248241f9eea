// Fuzz target of the SXF feature libraries: any bytes as an ".sfc" file and as a ".p21" file,
// read through the calls of each library to the end of every table, assembly and feature; some
// records are not given back, so close must free them. Texts handed out always end within
// their fields, figure names too. An ".sfc" file the library reads whole is then read into a
// drawing, its composite figures becoming files in the related folder (removed after each
// input): the read ends with 1 or 0 and the figure files it writes stay inside that folder.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "outside/sxf/common_lib.h"
#include "outside/sxf/common_lib_AP202.h"
#include "outside/sxf/sxf_records.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "platform/sxf_files_msg.h"
#include "tests/fuzz/fuzz_support.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

struct Counts {
    int tables[7] = {};
    int assemblies[3] = {};
    int features = 0;
};

// The calls of one library.
struct Api {
    const char* file;
    int form;
    int (*open)(const char*, int, double, double, double, int, int, const char*, const char*, const char*,
                const char*);
    int (*close)();
    int (*readTable)(int, void*, int*);
    int (*readFeature)(char*, void**, int*);
    int (*readAssembly)(int, void**, int*);
    int (*deleteFeature)(const char*, void**);
    int (*deleteAssembly)(int, void**);
    int (*popMsg)(char*, int*, char*);
};

const Api kApis[] = {
    {"input.sfc", 1, SXFopen_part21, SXFclose_part21, SXFread_table, SXFread_next_feature, SXFread_assembly_name,
     SXFdelete_feature, SXFdelete_assembly, SXFPopMsg},
    {"input.p21", 2, SXFopen_AP202, SXFclose_AP202, SXFread_table_AP202, SXFread_next_feature_AP202,
     SXFread_assembly_name_AP202, SXFdelete_feature_AP202, SXFdelete_assembly_AP202, SXFPopMsg_AP202}};

const Api* g_api = &kApis[0];

void popMsg() {
    char t1[sxf::kTextBytes], t2[sxf::kTextBytes];
    int code = 0;
    g_api->popMsg(t1, &code, t2);
    TVFUZZ_CHECK(strnlen(t1, sizeof t1) < sizeof t1 && strnlen(t2, sizeof t2) < sizeof t2);
}

// Reads the whole file, counting what it serves.
bool readAll(const QString& path, Counts* counts) {
    if (g_api->open(path.toLocal8Bit().constData(), 0, 1e-6, 1e-6, 0, 2, g_api->form, "", "", "", "") < 0) {
        popMsg();
        return false;
    }
    for (int t = 1; t <= 7; ++t) {
        for (int end = 0; !end;) {
            alignas(8) unsigned char rec[sizeof(sxf::UserLineTypeRec) + sizeof(sxf::LayerRec)];
            const int code = g_api->readTable(t, rec, &end);
            if (code <= 0) break;
            ++counts->tables[t - 1];
            const char* name = reinterpret_cast<const char*>(rec);
            if (t == 1 || t == 2 || t == 4 || t == 5 || t == 7) TVFUZZ_CHECK(strnlen(name, 257) <= 256);
        }
        popMsg();
    }
    for (int type : {3, 2, 1}) {
        for (int end = 0; !end;) {
            void* header = nullptr;
            if (g_api->readAssembly(type, &header, &end) < 0) break;
            ++counts->assemblies[type - 1];
            if (type == 2) {
                const auto* fig = static_cast<const sxf::FigureRec*>(header);
                TVFUZZ_CHECK(strnlen(fig->name, sizeof fig->name) < sizeof fig->name);
            }
            if (counts->assemblies[type - 1] % 2) TVFUZZ_CHECK(g_api->deleteAssembly(type, &header) == 0);
            for (int fend = 0; !fend;) {
                char name[sxf::kNameBytes];
                void* rec = nullptr;
                if (g_api->readFeature(name, &rec, &fend) < 0) break;
                ++counts->features;
                if (std::strcmp(name, "SFIG_LOCATE") == 0) {
                    const auto* loc = static_cast<const sxf::SfigLocateRec*>(rec);
                    TVFUZZ_CHECK(strnlen(loc->name, sizeof loc->name) < sizeof loc->name);
                }
                if (counts->features % 3) TVFUZZ_CHECK(g_api->deleteFeature(name, &rec) == 0 && !rec);
            }
            popMsg();
        }
        popMsg();
    }
    TVFUZZ_CHECK(g_api->close() == 0);
    return true;
}

// Reads the file into a drawing: every box answered Yes, every file the reader announces
// checked to lie in the related folder, which is removed afterwards.
void readIntoDrawing(const QString& path) {
    static const int started = kZilLoadEnv(u"", 0);
    (void)started;
    const QString folder = QFileInfo(path).absoluteFilePath() + QStringLiteral(".Files");
    plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return IDYES; });
    plat::setMainFrameHandler([&folder](const plat::BusMessage& m) {
        if (auto* const* files = std::any_cast<zilmsg::SetSXFFiles*>(&m.payload))
            TVFUZZ_CHECK(QFileInfo((*files)->path).absolutePath() == folder);
        return LRESULT(1);
    });
    {
        CZlBase db(1);
        CZlBase::sm_bSXF_APIMode = 1;
        const int ok = db.thisEntGrpRoot()->ckReadSXF(path);
        TVFUZZ_CHECK(ok == 0 || ok == 1);
        db.ckClearSXFCvTab(0);
    }
    plat::setMainFrameHandler({});
    QDir(folder).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const Api& api : kApis) {
        g_api = &api;
        const QString path = tvfuzz::writeInput(QString::fromLatin1(api.file), data, size);
        Counts counts;
        if (readAll(path, &counts) && &api == &kApis[0]) readIntoDrawing(path);
    }
    return 0;
}
