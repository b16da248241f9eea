#include "db/core/head_rec.h"

#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/core/str_field.h"
#include "platform/file.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <iterator>

int CZlTag::ckGetTagItem(WORD id, ZlFileTag* out) const {
    const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const ZlFileTag& t) { return t.m_wId == id; });
    if (it == m_items.end()) return 0;
    if (out) *out = *it;
    return 1;
}

int CZlRef::ckGetReg2D(CKDReg2D* out) const {
    if (!(m_reg.vmax.x > m_reg.vmin.x)) return 0;
    if (out) *out = CKDReg2D(m_reg);
    return 1;
}

void CZlRef::ckWrite(plat::CFile* file) const {
    CZlHeadOut o;
    const CZlRef d;
    const auto fin = [](double v, double def) { return std::isfinite(v) ? v : def; };
    o.f64(fin(m_vtBase.x, d.m_vtBase.x));
    o.f64(fin(m_vtBase.y, d.m_vtBase.y));
    o.f64(fin(m_reg.vmin.x, d.m_reg.vmin.x));
    o.f64(fin(m_reg.vmin.y, d.m_reg.vmin.y));
    o.f64(fin(m_reg.vmax.x, d.m_reg.vmax.x));
    o.f64(fin(m_reg.vmax.y, d.m_reg.vmax.y));
    o.writeSec(file, zlhead::SEC_REF);
}

int CZlRef::ckRead(plat::CFile* file, CZlHead* head) {
    plat::CMemFile sec;
    plat::CFile* f = file;
    if (head) {
        if (head->ckLoadSec(file, zlhead::SEC_REF, sec) <= 0) return 0;
        f = &sec;
    }
    CZlHeadIn in(f);
    CZlRef r;
    // A value that is not finite takes a new record's.
    const CZlRef d;
    r.m_vtBase.x = in.f64Or(d.m_vtBase.x);
    r.m_vtBase.y = in.f64Or(d.m_vtBase.y);
    r.m_reg.vmin.x = in.f64Or(d.m_reg.vmin.x);
    r.m_reg.vmin.y = in.f64Or(d.m_reg.vmin.y);
    r.m_reg.vmax.x = in.f64Or(d.m_reg.vmax.x);
    r.m_reg.vmax.y = in.f64Or(d.m_reg.vmax.y);
    if (!in.ok()) return 0;
    *this = r;
    return 1;
}

void _CZlPathRef::ckWrite(plat::CFile* file, int revision) const {
    muWriteStr(file, m_str[0], revision, 1);
    muWriteStr(file, m_str[1], revision, 1);
}

int _CZlPathRef::ckRead(plat::CFile* file, int revision) {
    return muReadStr(file, m_str[0], revision, 1) && muReadStr(file, m_str[1], revision, 1) ? 1 : 0;
}

// ---- file attributes ----

namespace {

// Each text of the record with its presence bit, in stored order.
template <class F> void forTexts(CZlFileAtt& a, F&& f) {
    f(CZlFileAtt::FA_PROJECT, a.m_szProject);
    f(CZlFileAtt::FA_NAME, a.m_szName);
    f(CZlFileAtt::FA_COMMENT, a.m_szComment);
    f(CZlFileAtt::FA_PASSWORD, a.m_szPassword);
}

// The stored password form: a marker, 3 bytes of salt and 11 bytes of an iterated HMAC-SHA256
// digest, in the URL-safe base64 alphabet: 1 + 4 + 15 = 20 characters, ASCII only so that it
// keeps its length in every revision. The marker is a control character, which no password
// box takes, so that no plain password has the form. Earlier saves marked the digest with "$",
// which a plain password may begin with as well.
constexpr char16_t kPwMark = u'\x01';
constexpr char16_t kPwMarkEarlier = u'$';
constexpr int kPwSalt = 3;
constexpr int kPwDigest = 11;
constexpr int kPwRounds = 20000;

QByteArray pwDigest(const QString& typed, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed.toUtf8(), salt, kPwRounds,
                                              kPwDigest);
}

QByteArray b64(const QByteArray& b) {
    return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Salt and digest of a text of the stored digest form with the given marker; false for
// anything else.
bool pwParse(const QString& stored, char16_t mark, QByteArray& salt, QByteArray& digest) {
    const int saltChars = (kPwSalt * 8 + 5) / 6;
    const int digestChars = (kPwDigest * 8 + 5) / 6;
    if (stored.size() != 1 + saltChars + digestChars || stored[0] != mark) return false;
    const QByteArray a = stored.mid(1).toLatin1();
    const auto s = QByteArray::fromBase64Encoding(a.left(saltChars), QByteArray::Base64UrlEncoding |
                                                                         QByteArray::AbortOnBase64DecodingErrors);
    const auto d = QByteArray::fromBase64Encoding(a.mid(saltChars), QByteArray::Base64UrlEncoding |
                                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!s || !d || s.decoded.size() != kPwSalt || d.decoded.size() != kPwDigest) return false;
    salt = s.decoded;
    digest = d.decoded;
    return true;
}

} // namespace

void CZlFileAtt::ckWrite(plat::CFile* file, int revision) const {
    CZlFileAtt a = *this;
    WORD flag = FA_ATTR | FA_CREATED | FA_UPDATED;
    forTexts(a, [&](WORD bit, char16_t* text) {
        if (text[0]) flag |= bit;
    });
    CZlHeadOut o;
    o.u16(flag);
    o.u8(m_byAttr);
    forTexts(a, [&](WORD bit, char16_t* text) {
        if (flag & bit) zlhead::putHeadStr16(o.file(), text, kTextMax, revision);
    });
    o.i32(m_iCreated);
    o.i32(m_iUpdated);
    o.writeSec(file, zlhead::SEC_FILEATT);
}

int CZlFileAtt::ckRead(plat::CFile* file, int revision, CZlHead* head) {
    plat::CMemFile sec;
    plat::CFile* f = file;
    if (head) {
        if (head->ckLoadSec(file, zlhead::SEC_FILEATT, sec) <= 0) return 0;
        f = &sec;
    }
    CZlFileAtt a;
    CZlHeadIn in(f);
    a.m_wFlag = in.u16();
    if (a.m_wFlag & FA_ATTR) a.m_byAttr = in.u8();
    if (!in.ok()) return 0;
    bool ok = true;
    forTexts(a, [&](WORD bit, char16_t* text) {
        if (ok && (a.m_wFlag & bit)) ok = _muReadStrStd16(f, text, kTextMax, revision) != 0;
    });
    if (!ok) return 0;
    if (a.m_wFlag & FA_CREATED) a.m_iCreated = in.i32();
    if (a.m_wFlag & FA_UPDATED) a.m_iUpdated = in.i32();
    if (!in.ok()) return 0;
    *this = a;
    return 1;
}

void CZlFileAtt::ckSetPassword(const QString& typed) {
    std::fill(std::begin(m_szPassword), std::end(m_szPassword), u'\0');
    if (typed.isEmpty()) return;
    QByteArray salt(kPwSalt, '\0');
    for (char& c : salt) c = char(QRandomGenerator::system()->bounded(256));
    const QString stored = QString(kPwMark) + QString::fromLatin1(b64(salt) + b64(pwDigest(typed, salt)));
    zlhead::putUnits(m_szPassword, kTextMax + 1, stored);
}

int CZlFileAtt::ckIsPassword(const QString& typed) const {
    const QString stored = zlhead::unitsText(m_szPassword, kTextMax + 1);
    if (stored.isEmpty()) return 1;
    QByteArray salt, digest;
    // A digest of this program answers to its password only, never to its own text.
    if (stored[0] == kPwMark) return pwParse(stored, kPwMark, salt, digest) && pwDigest(typed, salt) == digest ? 1 : 0;
    // The "$" digests of earlier saves cannot be told from a plain password of another
    // program: such a text answers to its password and to itself.
    if (pwParse(stored, kPwMarkEarlier, salt, digest) && pwDigest(typed, salt) == digest) return 1;
    return typed.left(kTextMax) == stored ? 1 : 0;
}
