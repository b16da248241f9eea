/*
 * Turns a caught exception into an error number, a reason text and finally a message box.
 * caughtOsError does the sorting by rethrowing into typed handlers, and the other functions build
 * on its number, where 0 means that the exception carries none.
 */
#include "cmd/app/error_box.h"

#include "platform/file.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace tvapp {

int caughtOsError(std::exception_ptr e) {
    if (!e) return 0;
    try {
        std::rethrow_exception(e);
    } catch (const plat::CFileException& f) {
        return f.m_lOsError;
    } catch (const plat::CMemoryException&) {
        return ENOMEM;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (const std::system_error& s) {
        const std::error_category& cat = s.code().category();
        // Only these two categories hold errno values. A stream failure may carry code 1 of the
        // iostream category, which strerror would report as a permission error; returning 0 makes
        // caughtReason use what() instead.
        return cat == std::generic_category() || cat == std::system_category() ? s.code().value() : 0;
    } catch (...) {
        return 0;
    }
}

bool caughtOutOfMemory(std::exception_ptr e) {
    const int err = caughtOsError(e);
    return err == ENOMEM || err == EAGAIN;
}

QString caughtReason(std::exception_ptr e) {
    if (const int err = caughtOsError(e)) return QString::fromLocal8Bit(std::strerror(err));
    if (!e) return QString();
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QString();
    }
}

// A null or unknown exception gives no reason, and the box then shows the general sentence alone.
void showCommandError(std::exception_ptr e) {
    if (caughtOutOfMemory(e)) {
        _ZilMessageBox(2136, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QString text = QStringLiteral("コマンドの実行中にエラーが発生しました。");
    if (const QString reason = caughtReason(e); !reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
    plat::messageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace tvapp
