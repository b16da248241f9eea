/*
 * Reads a file's revision text, attributes and, on request, properties without loading the
 * drawing. The path form opens the file and passes it to the stream form, which reads the
 * directory, then the revision, then the records, because each step needs what the one before it
 * found.
 */
#include "db/file/native/file_att.h"

#include "db/core/head.h"
#include "platform/file.h"

#include <QFileInfo>

#include <exception>

int _kArchiveZlFileAtt(plat::CFile* file, CZlFileAtt* att, CZlProp* prop, std::string* revText) {
    if (revText) revText->clear();
    if (!file) return 0;
    try {
        file->SeekToBegin();
        CZlHead head;
        if (!head.m_tag.ckRead(file)) return 0;
        char text[CZlHead::kRevisionTextMax + 1];
        const int len = CZlHead::s_ckRead_Revision(file, head.m_tag, text);
        if (len <= 0) return 0;
        const std::string rev(text, size_t(len));
        // Handed out before the number is checked, so the caller gets the text even of a revision
        // refused below.
        if (revText) *revText = rev;
        const int revision = CZlHead::s_ckRevisionStrToNum(rev);
        if (revision <= 0) return 0;
        // Locals take both reads, so a failure in the second cannot leave the caller with new
        // attributes and old properties.
        CZlFileAtt a;
        if (!a.ckRead(file, revision, &head)) return 0;
        CZlProp p;
        if (prop && !p.ckReadH(file, revision, &head)) return 0;
        if (att) *att = a;
        if (prop) *prop = p;
        return 1;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::exception&) {
        // A damaged length may ask for more memory than there is.
        return 0;
    }
}

int _kLoadZlFileAtt(const QString& path, CZlFileAtt* att, CZlProp* prop, std::string* revText) {
    if (revText) revText->clear();
    // Only regular files: a pipe or a device would block or never end.
    if (!QFileInfo(path).isFile()) return 0;
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return 0;
    return _kArchiveZlFileAtt(&file, att, prop, revText);
}
