#include "uikit/SDlgTipSlider.h"

#include <pugixml.hpp>

namespace SOUI {
namespace {
// The tip's own small layout: the value on the tip picture.
const char* kTipLayout = R"(<SOUI name="dlg_tip_slider" width="-1" height="-1" toolWindow="1" appWnd="0">
  <skin>
    <imgframe name="tip_slider_bg" src="png_slider_tip:bg_slider_tip" margin="6,6,6,10"/>
  </skin>
  <root colorBkgnd="#FFFFFF">
    <text name="txt_value" pos="0,0" size="40,30" skin="tip_slider_bg" inset="0,0,0,4" align="center" colorText="#333333"
          font="size:11"/>
  </root>
</SOUI>)";
}  // namespace

SDlgTipSlider::SDlgTipSlider() = default;

bool SDlgTipSlider::CreateHidden() {
    pugi::xml_document doc;
    if (!doc.load_string(kTipLayout)) return false;
    pugi::xml_node root = doc.child("SOUI");
    if (!CreateEx(0, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, 0, 0, 0, 0, &root)) return false;
    SendMessage(WM_INITDIALOG, 0, 0);
    ShowWindow(SW_HIDE);
    return true;
}

SStringW SDlgTipSlider::GetTipText() const {
    SWindow* t = FindChildByName(L"txt_value");
    return t ? t->GetWindowText() : SStringW();
}

bool SDlgTipSlider::ShowTip(const CRect& rc, const SStringW& text, bool show) {
    if (!show) {
        ShowWindow(SW_HIDE);
        return false;
    }
    if (SWindow* t = FindChildByName(L"txt_value")) t->SetWindowText(text);
    UpdateLayout();
    CRect me = GetWindowRect();
    int w = me.Width(), h = me.Height();
    int x = (rc.left + rc.right) / 2 - w / 2;
    SetWindowPos(HWND_TOPMOST, x, rc.top - h, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);
    return true;
}

}  // namespace SOUI
