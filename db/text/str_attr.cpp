/*
 * Stores and reads a text with its font as one record, and tests for clip text.
 */
#include "db/text/str_attr.h"

#include "db/core/str_field.h"
#include "db/core/str_util.h"

CZlStrAttr::CZlStrAttr() = default;

int CZlStrAttr::IsValidClipText() const {
    return (!m_str.isEmpty() && _muStrIsValid(m_str) && m_font.ckIsClipText()) ? 1 : 0;
}

void CZlStrAttr::ckWriteZil(plat::CFile* file, int revision, int special) {
    // ckReadZil expects the font ahead of the text, so the two orders must change together.
    m_font.ckWriteZil(file, revision);
    muWriteStr(file, m_str, revision, special);
}

int CZlStrAttr::ckReadZil(plat::CFile* file, int revision, int special) {
    _CZlFont font = m_font;
    if (!font.ckReadZil(file, revision)) return 0;
    QString str;
    if (!muReadStr(file, str, revision, special)) return 0;
    m_font = font;
    m_str = str;
    return 1;
}
