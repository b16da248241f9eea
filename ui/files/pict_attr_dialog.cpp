/*
 * Lets the user edit the attributes stored inside a drawing file from the file dialog's details
 * button. OnFoBtDetail checks that the file can be written, loads its attributes, asks for the
 * password if there is one and hands copies to the detail dialog. After OK it loads the file a
 * second time, puts the edited values over that fresh copy and saves it, then refreshes the
 * attributes the file dialog shows.
 */
#include "ui/files/pict_attr_dialog.h"

#include "db/core/head.h"
#include "db/core/prop.h"
#include "db/file/native/file_att.h"
#include "platform/file_lock.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/files/file_detail.h"
#include "ui/files/file_dialog_core.h"
#include "ui/files/pwd_check.h"

#include <QFile>
#include <QFileInfo>

CKPictAttrDialog::CKPictAttrDialog(QWidget* parent)
    : CKFileDialog(1, u"*.tvg", QString(), 0x1000 | 0x4, _ZilGetFileType(0), parent) {
    SetPathType(3);
}

namespace {

// A stored date from year, month and day.
int32_t storedDate(int year, int month, int day) { return year * 10000 + month * 100 + day - 19000000; }

// The field must have room for kTextMax + 1 characters. Clearing it whole first removes the rest
// of a longer old text and guarantees a terminating null even when the new text is cut at
// kTextMax.
void putText(char16_t* field, const QString& text) {
    const QString cut = text.left(CZlFileAtt::kTextMax);
    std::fill(field, field + CZlFileAtt::kTextMax + 1, u'\0');
    std::copy(cut.utf16(), cut.utf16() + cut.size(), field);
}

} // namespace

void CKPictAttrDialog::OnFoBtDetail(CKFileDialogCore& core, const QString& path) {
    // Folders and other file types are ignored without a message. The check also protects the
    // probe below, since opening a missing file for reading and writing would create it.
    if (!(IsZilDataFileType(path) && QFileInfo(path).isFile())) return;
    // The file must take a write: neither read-only nor held by another process of ours.
    QFile probe(path);
    const bool writable = (QFileInfo(path).permissions() & QFileDevice::WriteOwner) &&
                          probe.open(QIODevice::ReadWrite) && !plat::ShareLock::isHeldElsewhere(path);
    // The probe is closed before the attributes are loaded, so this handle is not still open when
    // the file is saved later.
    probe.close();
    if (!writable) {
        plat::MessageBoxRequest box;
        box.text = _ZilGetMessage(2126);
        box.caption = _ZilGetMessage(2127);
        box.type = MB_OK | MB_ICONSTOP;
        box.messageId = 2126;
        plat::messageBox(box);
        return;
    }
    CZlFileAtt att;
    CZlProp prop;
    std::string rev;
    if (!_kLoadZlFileAtt(path, &att, &prop, &rev)) return;
    // The password is asked before the detail dialog exists, so cancelling reveals no attribute.
    if (att.ckHasPassword()) {
        CDlgFilePwdCheck check(&core);
        check.m_strFileName = path;
        check.m_storedAtt = att;
        if (check.DoModal() != IDOK) return;
    }
    CDlgPictAttrDetail dlg(&core);
    dlg.m_bEdit = 1;
    dlg.m_strFileName = path;
    dlg.m_strRevision = QString::fromLocal8Bit(rev.c_str());
    dlg.m_strProject = QString::fromUtf16(att.m_szProject);
    dlg.m_strName = QString::fromUtf16(att.m_szName);
    dlg.m_strComment = QString::fromUtf16(att.m_szComment);
    // The dialog works on its own copy of the record for the password; m_bPasswordChanged tells
    // afterwards whether that copy has to be taken over.
    dlg.m_pwdAtt = att;
    ckSplitDate(att.m_iCreated, dlg.m_iCreYear, dlg.m_iCreMonth, dlg.m_iCreDay);
    ckSplitDate(att.m_iUpdated, dlg.m_iUpdYear, dlg.m_iUpdMonth, dlg.m_iUpdDay);
    QStringList names, values;
    for (int i = 0; i < prop.ckGetCn(); ++i) {
        QString n, v;
        if (!prop.ckGetItem(i, n, v)) continue;
        names << n;
        values << v;
    }
    // The dialog gets pointers to these local lists, which outlive it. They are read again below,
    // so edits made through the pointers reach the file.
    dlg.m_pNames = &names;
    dlg.m_pValues = &values;
    if (dlg.DoModal() != IDOK) return;
    // Read again: only what the dialog edits changes.
    CZlFileAtt fresh;
    CZlProp freshProp;
    std::string freshRev;
    if (!_kLoadZlFileAtt(path, &fresh, &freshProp, &freshRev)) return;
    putText(fresh.m_szProject, dlg.m_strProject);
    putText(fresh.m_szName, dlg.m_strName);
    putText(fresh.m_szComment, dlg.m_strComment);
    // Without a change the password just read from the file stays as it is.
    if (dlg.m_bPasswordChanged)
        std::copy(dlg.m_pwdAtt.m_szPassword, dlg.m_pwdAtt.m_szPassword + CZlFileAtt::kTextMax + 1, fresh.m_szPassword);
    // Dates go back as one packed number counted from 1900: 15 March 2024 is 20240315 less
    // 19000000, which is 1240315.
    fresh.m_iCreated = storedDate(dlg.m_iCreYear, dlg.m_iCreMonth, dlg.m_iCreDay);
    fresh.m_iUpdated = storedDate(dlg.m_iUpdYear, dlg.m_iUpdMonth, dlg.m_iUpdDay);
    // The property set is built anew from the edited lists and not merged with the one just
    // loaded, so a pair missing from the lists is not passed on. Names and values are cut to their
    // limits before copying.
    CZlProp newProp;
    for (qsizetype i = 0; i < names.size(); ++i) {
        ZlPropItem item{};
        const QString n = names[i].left(CZlProp::kNameMax), v = values.value(i).left(CZlProp::kValueMax);
        std::copy(n.utf16(), n.utf16() + n.size(), item.m_szName);
        std::copy(v.utf16(), v.utf16() + v.size(), item.m_szValue);
        newProp.ckInc(item);
    }
    // A revision text that yields no positive number is replaced by the current revision.
    const int revision = CZlHead::s_ckRevisionStrToNum(freshRev);
    if (!_kSaveZlFileAtt(path, &fresh, &newProp, revision > 0 ? revision : CZlHead::kCurRevision)) {
        _ZilMessageBoxEx(2126, MB_OK | MB_ICONSTOP);
        return;
    }
    if (ckReadAttributes(path)) core.ckShowAttributes();
}
