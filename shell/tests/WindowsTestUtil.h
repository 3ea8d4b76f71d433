#pragma once
// Helpers of the shell's window tests: a settings file in a temporary folder,
// clicks on named elements, and modal runs guarded by a watchdog.
#include "common/tests/TestDir.h"
#include "core/FileSetting.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "uikit/SDlgBase.h"

#include <QTimer>
#include <QWidget>
#include <pugixml.hpp>

#include <functional>
#include <memory>

namespace ombrilo::shell::test {

using kittest::Pump;
using kittest::WaitFor;

// A test's own settings store over "<dir>/setting.ini".
inline std::unique_ptr<CFileSetting> MakeSettings(const std::filesystem::path& dir) {
    return std::make_unique<CFileSetting>(StrU82W((dir / "setting.ini").string()), CFileSetting::MachineProbe{});
}

// A host built from an inline layout, shown at x, y; false when it did not
// come up.
inline bool ShowFromXml(SOUI::SHostWnd& host, const char* xml, int x, int y) {
    pugi::xml_document doc;
    if (!doc.load_string(xml)) return false;
    pugi::xml_node root = doc.child("SOUI");
    if (!host.CreateEx(0, SOUI::WS_VISIBLE, 0, 0, 0, 0, 0, &root)) return false;
    host.GetHostWidget()->move(x, y);
    if (!WaitFor([&] { return host.GetHostWidget()->isVisible(); })) return false;
    Pump(300);  // mapped and placed by the window manager
    return true;
}

// A real click on the element with that name; false when it is missing or hidden.
inline bool ClickNamed(SOUI::SHostWnd& host, const SOUI::SStringW& name) {
    SOUI::SWindow* w = host.FindChildByName(name);
    if (!w || !w->isVisible()) return false;
    kittest::Click(w, QPoint(w->width() / 2, w->height() / 2));
    return true;
}

// Runs the dialog modally; once it is shown, `act` runs. A dialog still open
// after timeoutMs is ended with -7, which the caller sees as a failure.
inline int RunModal(SOUI::SDlgBase& dlg, const std::function<void()>& act, int timeoutMs = 15000,
                    SOUI::HWND owner = 0) {
    bool done = false;
    std::function<void()> poll;
    auto shownAt = std::make_shared<QTimer>();
    shownAt->setInterval(20);
    QObject::connect(shownAt.get(), &QTimer::timeout, [&] {
        if (done || !dlg.m_hWnd || !dlg.IsWindowVisible()) return;
        done = true;
        shownAt->stop();
        act();
    });
    shownAt->start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (dlg.m_hWnd) dlg.EndDialog(-7);
    });
    watchdog.start(timeoutMs);
    int r = dlg.DoModal(owner);
    shownAt->stop();
    return r;
}

}  // namespace ombrilo::shell::test
