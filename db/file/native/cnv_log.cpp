// The log of the batch converter: one line per converted file.

#include "db/core/base.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char* cnvLogMessage(WORD code) {
    switch (code) {
    case 0: return "ファイルのオープンに失敗しました。";
    case 1: return "変換は正常終了しました。";
    case 2: return "変換元ファイルの読込みに失敗しました。";
    case 3: return "変換先ファイルの書込みに失敗しました。";
    case 4: return "指定されたファイルの拡張子が正しくありません。";
    case 5: return "プロジェクト名に全角文字が使用されています。";
    case 6: return "図面名に全角文字が使用されています。";
    case 7: return "コメントに半角文字が使用されています。";
    case 9: return "ファイルのバージョンがV4.0ではありません。";
    default: return nullptr;
    }
}

} // namespace

int CZlBase::ckWriteCnvLogFile(WORD code) {
    const char* message = cnvLogMessage(code);
    if (!message) return 1;
    const QByteArray line = m_strCnvLog[1].toUtf8() + " : " + QByteArray(message) + "\n";
    const QString& path = m_strCnvLog[0];
    // Appending to a pipe or a device could block: only regular files (or a new one).
    const QFileInfo info(path);
    if (path.isEmpty() || (info.exists() && !info.isFile())) return 0;
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return 0;
    const bool written = log.write(line) == line.size() && log.flush();
    log.close();
    return written && log.error() == QFileDevice::NoError ? 1 : 0;
}
