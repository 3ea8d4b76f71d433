#pragma once
// The program's message box: a title, an optional image, text lines and up
// to two buttons. Results: 1 strong button, 2 normal button, 8 close, 100
// when the modal-window stack closed it.
#include "uikit/SDlgBase.h"

#include <functional>
#include <vector>

namespace SOUI {

class SDlgTipChina : public SDlgBase {
public:
    SDlgTipChina();
    SDlgTipChina(const SStringW& title, const SStringW& okText, const SStringW& noText);
    SDlgTipChina(const SStringW& title, const SStringW& line1, const SStringW& line2, const SStringW& imageSkin,
                 const SStringW& okText, const SStringW& noText);

    void SetTitle(const SStringW& t) { m_title = t; }
    void SetOkText(const SStringW& t) { m_okText = t; }
    void SetNoText(const SStringW& t) { m_noText = t; }
    void SetImageSkin(const SStringW& s) { m_imageSkin = s; }
    void AddLine(const SStringW& text) { m_lines.push_back(text); }
    void SetCentre(bool centre) { m_centre = centre; }
    // Asked when the button is clicked; false keeps the dialog open.
    void SetOnOk(std::function<bool()> f) { m_onOk = std::move(f); }
    void SetOnNo(std::function<bool()> f) { m_onNo = std::move(f); }

    virtual void CenterOnParent();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;
    BOOL OnEvent(EventArgs* e) override;

    static constexpr int kMaxWidth = 800;
    static constexpr int kMinWidth = 320;

protected:
    void Refresh();
    void OnInitDialog();
    void OnButton(const std::function<bool()>& ask, int result);

    SStringW m_title, m_imageSkin, m_okText, m_noText;
    std::vector<SStringW> m_lines;
    std::function<bool()> m_onOk, m_onNo;
    int m_maxWidth = kMaxWidth;
    int m_minWidth = kMinWidth;
    bool m_centre = false;
    bool m_initialised = false;
    SWindow* m_imgTip = nullptr;
    SWindow* m_wndTip = nullptr;
    SWindow* m_titleName = nullptr;
    SWindow* m_wndBkgnd = nullptr;
    SWindow* m_btnOk = nullptr;
    SWindow* m_btnNo = nullptr;
    SWindow* m_btnClose = nullptr;
};

}  // namespace SOUI
