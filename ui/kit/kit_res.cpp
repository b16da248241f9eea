#include "ui/kit/kit_res.h"

#include "res/message_table.h"
#include "ui/kit/toler_bitmaps.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <iterator>

namespace tvui {
namespace {

// The library's own strings (prompt, line feed, tip), ascending by number.
const zilres::TextRow kLibraryTexts[] = {
    {25509, u"ﾌﾟﾛﾊﾟﾃｨ・編集ﾎﾞｸｽの表示維持のON/OFFを指定します\n表示維持"},
    {25510, u"プロパティ内容を元に戻す\n元に戻す"},
    {25511, u"入力データを更新します\n更新"},
    {25517, u"スタイルファイルを読込ます\n読込"},
};

const char16_t* libraryText(UINT id) {
    const auto it = std::lower_bound(std::begin(kLibraryTexts), std::end(kLibraryTexts), id,
                                     [](const zilres::TextRow& row, UINT n) { return row.number < n; });
    return it != std::end(kLibraryTexts) && it->number == id ? it->text : nullptr;
}

} // namespace

QImage LoadResBitmap(UINT id) {
    // Parsing an XPM costs far more than the bars that ask for the same few bitmaps each time
    // they are built; the images are shared, a caller's change detaches its own copy.
    static QMutex lock;
    static QHash<UINT, QImage> cache;
    const QMutexLocker guard(&lock);
    const auto it = cache.constFind(id);
    if (it != cache.constEnd()) return *it;
    QImage image(QStringLiteral(":/tvanui/bitmap/%1.xpm").arg(id));
    // The tolerance pictures are vector drawings, made on first use.
    if (image.isNull()) image = DrawTolerBitmap(id);
    cache.insert(id, image);
    return image;
}

BOOL LoadResString(UINT id, QString& text) {
    const char16_t* found = zilres::findText(id);
    if (!found) found = libraryText(id);
    text = found ? QString::fromUtf16(found) : QString();
    return found ? TRUE : FALSE;
}

} // namespace tvui
