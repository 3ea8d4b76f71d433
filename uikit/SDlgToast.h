#pragma once
// The one toast of the program: an image and text lines centred over the
// top window for a second.
#include "uikit/SDlgToastBase.h"

#include <vector>

class SDlgToast : public SDlgToastBase {
public:
    SDlgToast();
    // The process-wide toast (its window is made by CreateHidden).
    static SDlgToast* Instance();
    static void DestroyInstance();

    // Replaces the lines by the text (none for an empty text), sets the image
    // and shows the notice for its full time again.
    void Show(const SOUI::SStringW& text, const SOUI::SStringW& imageSkin);
    // Shows several lines, without an image, for durationMs.
    void ShowLines(const std::vector<SOUI::SStringW>& lines, float durationMs);
    void AddLine(const SOUI::SStringW& text, bool clearFirst);
    void SetSkin(const SOUI::SStringW& skin) { m_imageSkin = skin; }
    const std::vector<SOUI::SStringW>& GetLines() const { return m_lines; }
    // The lines as shown: each one too wide for the screen loses its middle
    // (a path keeps its start and its file name).
    std::vector<SOUI::SStringW> GetShownLines() const;

    static constexpr float kDefaultDuration = 1000.0f;

    void UpdateContent() override;
    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;

private:
    bool m_initialised = false;
    SOUI::SStringW m_imageSkin;
    std::vector<SOUI::SStringW> m_lines;
    std::vector<SOUI::SWindow*> m_lineElements;
    SOUI::SWindow* m_wndTip = nullptr;
    SOUI::SWindow* m_imgTip = nullptr;
};
