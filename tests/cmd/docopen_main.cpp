// Test program of opening drawings. Run as "cmd_docopen_tests --docopen-child" it is instead
// a second running instance driven through its standard input, one command a line, each
// answered on standard output:
//   open PATH   -> "open 1" when a document read the drawing (it stays open), else "open 0"
//   locked      -> "locked 1" while that document holds its share lock, else "locked 0"
//   close       -> "closed" (the document is gone)

#include "cmd/app/doc.h"
#include "db/core/env.h"
#include "platform/msgbox.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    kZilLoadEnv(u"", 0);
    Zilui_SetOpenOmit(1);
    // Questions (a file held elsewhere) are answered No.
    plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return int(IDNO); });
    std::unique_ptr<CZilDoc> doc;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("open ", 0) == 0) {
            doc = std::make_unique<CZilDoc>();
            const int ok = doc->OnOpenDocument(QString::fromStdString(line.substr(5)));
            if (!ok) doc.reset();
            std::printf("open %d\n", ok ? 1 : 0);
        } else if (line == "locked") {
            std::printf("locked %d\n", doc && doc->ckIsShareLocked() ? 1 : 0);
        } else if (line == "close") {
            doc.reset();
            std::printf("closed\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--docopen-child") == 0) return runChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
