#pragma once
// Runs a modal dialog as a user meets it: `body` inside its modal loop once
// the dialog shows, then `close`, which ends it the way the case needs (some
// dialogs end themselves). A dialog that hangs is ended by a watchdog that
// fails the test instead of hanging it.
#include "platform/soui/tests/KitTestUtil.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ombrilo::dialogs::test {

template <class Dlg>
int RunModal(Dlg& dlg, SOUI::HWND owner, const std::string& what, const std::function<void()>& body,
             const std::function<void()>& close) {
    QTimer::singleShot(0, [&] {
        if (kittest::WaitFor([&] { return dlg.m_hWnd && dlg.GetHostWidget()->isVisible(); }, 20000))
            body();
        else
            ADD_FAILURE() << what << " did not show";
        close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << what << " did not end";
        dlg.EndDialog(-2);
    });
    watchdog.start(120000);
    return dlg.DoModal(owner);
}

}  // namespace ombrilo::dialogs::test
