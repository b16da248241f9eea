// A large menu-and-key file: 2,000 shortcut keys and 100 menus of 50 items (every fifth
// item a separator, every tenth a submenu), written and read as a whole. Goal: under 50 ms
// for each direction.

#include "ui/settings/profile_id_info.h"
#include "ui/settings/profile_menu_key.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kKeys = 2000, kMenus = 100, kItems = 50;

struct Fixture {
    QTemporaryDir dir;
    QString file;
    CkProfileIdInfo table;
    CkProfileMenuKey menus;

    Fixture() {
        table.Initial();
        menus.SetIdInfo(&table);
        file = dir.path() + QStringLiteral("/large.Ms13");
        QList<UINT> commands;
        // The table is probed id by id, so only commands it can name take part. The retired id is
        // left out although GetString answers for it. The later modulo by commands.size() needs at
        // least one hit.
        for (UINT id = 1000; id < 3000; ++id)
            if (table.GetString(id) && id != CkProfileIdInfo::kRetiredId) commands.append(id);
        QList<ACCEL> keys;
        // Key codes run from 0x30 to 0xF7 and so fit a byte. Since i % 200 keeps the parity of i,
        // the same key and modifier come back every 200 entries; the count check after reading
        // relies on repeats being kept.
        for (int i = 0; i < kKeys; ++i)
            keys.append(ACCEL{BYTE(FVIRTKEY | ((i & 1) ? FCONTROL : FALT)), WORD(0x30 + i % 200),
                              WORD(commands.at(i % commands.size()))});
        menus.SetKey(keys.data(), int(keys.size()));
        for (int m = 0; m < kMenus; ++m) {
            QList<UINT> items;
            for (int n = 0; n < kItems; ++n) {
                // The test for 9 must come first, because 9 % 5 is 4 too. Each menu gets submenus
                // at 9, 19 to 49, separators at 4, 14 to 44, and 40 commands.
                if (n % 10 == 9) items.append(CkProfileMenuKey::kMenuPop + UINT(m % 50));
                else if (n % 5 == 4) items.append(CkProfileMenuKey::kSeparator);
                else items.append(commands.at((m * kItems + n) % commands.size()));
            }
            if (m < 50) menus.SetMenuSub(int(CkProfileMenuKey::kMenuPop) + m, QStringLiteral("サブ%1").arg(m), 0, items);
            menus.SetMenu(500 + m, QStringLiteral("メニュー%1").arg(m), 0, items);
        }
    }
};

Fixture& fixture() {
    // Built on first use and shared by both benchmarks, outside their timed loops.
    static Fixture f;
    return f;
}

void BM_MenuKeyWrite(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.menus.Write(f.file, 0)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_MenuKeyWrite)->Unit(benchmark::kMillisecond);

void BM_MenuKeyRead(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.menus.Write(f.file, 0)) state.SkipWithError("write failed");
    CkProfileMenuKey in;
    in.SetIdInfo(&f.table);
    for (auto _ : state) {
        if (!in.Read(f.file)) state.SkipWithError("read failed");
    }
    // The same object takes every read, so the counts also show a read that added to the earlier
    // content instead of replacing it.
    if (in.GetKeyNum() != kKeys || in.GetMenuNum() != kMenus) state.SkipWithError("incomplete read");
}
BENCHMARK(BM_MenuKeyRead)->Unit(benchmark::kMillisecond);

} // namespace
