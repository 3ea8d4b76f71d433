#pragma once
// A row of stars ("starsrating"): every star in the empty look, the first n
// in the chosen look over them; n follows the mouse. A click is the kit
// window's click command.
#include "platform/soui/SWindow.h"

namespace SOUI {

class SStarsRating : public SWindow {
    SOUI_CLASS_NAME(SStarsRating, SWindow, L"starsrating")
public:
    SStarsRating();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    CSize GetDesiredSize(int wHint = -1, int hHint = -1) override;
    int GetChooseNums() const { return m_starchoosenums; }
    int GetStarNums() const { return m_starnums; }
    // Star i (from 0) in this element's coordinates.
    CRect GetStarRect(int i) const;

protected:
    void OnPaint(QPainter& p) override;
    void mouseMoveEvent(QMouseEvent* e) override;

    std::shared_ptr<ISkinObj> m_starfore, m_starchoose;
    int m_stargap = 0;
    int m_starnums = 1;
    int m_starchoosenums = 1;
};

}  // namespace SOUI
