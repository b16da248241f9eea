// Test program of the font tables, text strings and database drawing: the font tests need a
// running GUI application (Qt's font database), which the default test main does not make.
// Run as "db_drawdb_tests --font-table FOLDER" it is instead a headless tool: it builds the
// global font table from the stroke fonts of FOLDER without a GUI application and prints it,
// one "kind<TAB>name" line per entry, then "L2G<TAB>index" for the second font of a new
// drawing's list. Run as "db_drawdb_tests --text-boxes FILE" it reads a native drawing without
// any application object and prints the box of each text, one line of eight numbers a text,
// then saves it again (3 when that does not read back whole).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/temp_folder.h"
#include "db/text/atext.h"
#include "platform/file.h"
#include "tests/support/test_env.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int printFontTable(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!kGlobalInitFont(QString::fromLocal8Bit(argv[2]).toStdU16String().c_str())) return 1;
    const CZlFont* table = kGlobalGetFont();
    for (int i = 0; i < table->ckGetAllFontCn(); ++i)
        std::printf("%d\t%s\n", int(table->m_kinds[size_t(i)]), table->m_names[i].toUtf8().constData());
    CZlBase base{1};
    std::printf("L2G\t%d\n", _ZlFont_L2G(&base, 1));
    return 0;
}

// No application object of any kind: what a converter or the fuzz target has.
int printTextBoxes(const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (!in) return 1;
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(in);
    kZilLoadEnv(u"", 0);
    CZlBase db(1);
    plat::CMemFile f(bytes.data(), UINT(bytes.size()));
    plat::CArchive ar(&f, plat::CArchive::load);
    if (db.ckRead(ar, 1, 0, 1) != 1) return 2;
    const CZlEntGrp* grp = db.thisEntGrpRoot();
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (auto* t = dynamic_cast<CZlAText*>(grp->ckGetEntAt(i))) {
            for (const tagDVT2D& p : t->m_vtBox) std::printf("%.17g %.17g ", p.x, p.y);
            std::printf("\n");
        }
    // Saved again (its preview draws the texts), it reads back whole.
    plat::CMemFile out(1 << 16);
    {
        plat::CArchive store(&out, plat::CArchive::store);
        db.ckWrite(store);
        store.Close();
    }
    CZlBase again(1);
    plat::CMemFile back(out.data(), UINT(out.GetLength()));
    plat::CArchive load(&back, plat::CArchive::load);
    if (again.ckRead(load, 1, 0, 1) != 1 || again.thisEntGrpRoot()->ckGetEntCn() != grp->ckGetEntCn()) return 3;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--font-table") == 0) return printFontTable(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--text-boxes") == 0) return printTextBoxes(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    // The undo scratch folder is fixed at its first use: fix it in the process's own temporary
    // folder, before a test's temporary home (gone after the test) could become it.
    _oMakeFullTempName(QString());
    tvtest::startEachTestFresh();
    return RUN_ALL_TESTS();
}
