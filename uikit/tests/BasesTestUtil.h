#pragma once
// Helpers of the window-base tests: the kit's test helpers, hosts built from
// inline layouts, plain shown windows.
#include "platform/soui/tests/KitTestUtil.h"

#include <pugixml.hpp>

#include <cstdio>

namespace ombrilo::uikit::test {

using kittest::Pump;
using kittest::SendMouse;
using kittest::WaitFor;

// A host built from an inline layout.
template <class Host>
SOUI::HWND CreateFromXml(Host& host, const char* xml, SOUI::DWORD style = 0, SOUI::HWND owner = 0) {
    pugi::xml_document doc;
    if (!doc.load_string(xml)) return 0;
    pugi::xml_node root = doc.child("SOUI");
    return host.CreateEx(owner, style, 0, 0, 0, 0, 0, &root);
}

// A plain window of that size shown at x, y; false when it did not come up.
inline bool ShowPlainWindow(SOUI::SHostWnd& host, int x, int y, int w, int h) {
    char xml[160];
    std::snprintf(xml, sizeof xml, R"(<SOUI width="%d" height="%d"><root colorBkgnd="#E0E0E0"/></SOUI>)", w, h);
    if (!CreateFromXml(host, xml, SOUI::WS_VISIBLE)) return false;
    host.GetHostWidget()->move(x, y);
    return WaitFor([&] { return host.GetHostWidget()->isVisible(); });
}

}  // namespace ombrilo::uikit::test
