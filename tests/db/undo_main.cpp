// Test program of the undo tree and its edits. Run as "db_undo_tests --undo-child" it is
// instead one running instance of the program driven through its standard input, one command
// a line, each answered on standard output:
//   start   -> "start <result of _oOnIlvakAppStart>"
//   open    -> "open <scratch file of a new drawing>" (the drawing stays open)
//   edit    -> "edit <result of an undoable add on the newest drawing>"
//   end     -> closes the drawings, ends the instance: "end"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/temp_folder.h"
#include "db/edit/undo/cmd_tree.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

int runChild() {
    std::vector<std::unique_ptr<CZlBase>> drawings;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "start") {
            std::printf("start %d\n", _oOnIlvakAppStart());
        } else if (line == "open") {
            drawings.push_back(std::make_unique<CZlBase>(1));
            std::printf("open %s\n", drawings.back()->thisCmdTree()->ckGetFileName().toLocal8Bit().constData());
        } else if (line == "edit") {
            int r = 0;
            if (!drawings.empty()) r = drawings.back()->thisEntGrp()->ckCmdInc(new CZlLine(), 1, 0);
            std::printf("edit %d\n", r);
        } else if (line == "end") {
            drawings.clear();
            _oOnIlvakAppEnd();
            std::printf("end\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--undo-child") == 0) return runChild();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // The temporary folder is fixed at its first use: fix it now, in the process's own
    // temporary folder, so that a test's temporary home (gone after the test) never becomes
    // the folder of the undo scratch files of the tests after it.
    _oMakeFullTempName(QString());
    return RUN_ALL_TESTS();
}
