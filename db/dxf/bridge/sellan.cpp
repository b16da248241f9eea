/*
 * Lists the paper-space layouts of a DXF or DWG file. ckGetDxfFile_LayoutNameList runs the whole
 * sequence: readFileFast fills one static store, layoutCount and layoutName read from it, and
 * freeDb empties it on each way out. A DWG is first converted to a temporary DXF. Since the store
 * is shared, a second read replaces the results of the first.
 */
#include "db/dxf/bridge/sellan.h"

#include "db/dxf/read/text_codes.h"
#include "outside/morrit/dwg_convert.h"
#include "outside/morrit/loader.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace sellan {
namespace {

struct LayoutEntry {
    std::string name;
    int order = 0;
};

struct Db {
    bool read = false;
    std::vector<LayoutEntry> layouts; // tab order
};

Db& db() {
    static Db d;
    return d;
}

bool isDwg(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0;
}

// Removes the converted DXF of a DWG on every path.
struct TempFile {
    // Stays empty for DXF input, so the destructor never deletes the caller's own file.
    QString path;
    ~TempFile() {
        if (!path.isEmpty()) QFile::remove(path);
    }
};

} // namespace

bool readFileFast(const QString& path) {
    // Clearing first means a read that fails later leaves read false and no old layouts behind.
    freeDb();
    TempFile converted;
    QString dxf = path;
    if (isDwg(path)) {
        const QString temp = plat::privateTempDir();
        if (temp.isEmpty()) return false;
        const std::optional<QString> out = morrit::convertDwg(path, temp);
        if (!out) return false;
        // Set before the file is opened, so the returns below also remove the converted file.
        converted.path = *out;
        dxf = *out;
    }
    // The head analysis reads through headTk, while the load starts from the top of the file with
    // tk.
    morrit::Tokenizer headTk, tk;
    if (!headTk.openFile(dxf, morrit::kMaxFileBytes) || !tk.openFile(dxf, morrit::kMaxFileBytes)) return false;
    const morrit::HeadInfo head = morrit::analyseStream(headTk);
    if (head.format == morrit::kFmtUnknown) return false;
    morrit::LoadOutput out = morrit::loadStream(tk, head, morrit::LoadInput());
    if (out.result != morrit::kLoadOk || !out.store) return false;
    Db& d = db();
    for (const auto& l : out.store->layouts) d.layouts.push_back({l.name, l.order});
    // A stable sort keeps layouts with equal order numbers in file order.
    std::stable_sort(d.layouts.begin(), d.layouts.end(),
                     [](const LayoutEntry& a, const LayoutEntry& b) { return a.order < b.order; });
    // Index 0 stands for the model layout even in a file that lacks it.
    if (!d.layouts.empty() && d.layouts.front().order != 0) d.layouts.insert(d.layouts.begin(), LayoutEntry{});
    d.read = true;
    return true;
}

bool isLayoutExists() {
    return db().read && !db().layouts.empty();
}

int layoutCount() {
    return int(db().layouts.size());
}

bool layoutName(int index, QByteArray& name) {
    const Db& d = db();
    if (index < 0 || index >= int(d.layouts.size())) return false;
    name = QByteArray::fromStdString(d.layouts[size_t(index)].name);
    return true;
}

void freeDb() {
    db() = Db();
}

} // namespace sellan

int ckGetDxfFile_LayoutNameList(const QString& path, QStringList& names) {
    if (!sellan::readFileFast(path) || !sellan::isLayoutExists()) {
        sellan::freeDb();
        return 0;
    }
    // Names gather here first, so a failure halfway leaves the caller's list unchanged.
    QStringList found;
    const int n = sellan::layoutCount();
    // Starts at 1 to leave out the model layout; a file with only that one gives 1 and adds no
    // names.
    for (int i = 1; i < n; ++i) {
        QByteArray name;
        if (!sellan::layoutName(i, name)) {
            sellan::freeDb();
            return 0;
        }
        found << brDecodeDxfText(plat::toUnicode(name));
    }
    sellan::freeDb();
    names << found;
    return 1;
}
