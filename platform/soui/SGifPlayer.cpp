#include "platform/soui/SGifPlayer.h"

#include "platform/soui/SSkinAni.h"

namespace SOUI {
namespace {
constexpr char kFrameTimer = 1;
}

SGifPlayer::SGifPlayer() { m_repeat = 0; }

HRESULT SGifPlayer::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    SStringW n = name;
    n.MakeLower();
    if (n == L"repeat") m_repeatSet = true;
    HRESULT hr = SAnimateImgWnd::SetAttribute(name, value, bLoading);
    if (n == L"skin" && IsPlaying()) {
        // A new picture starts from its first frame.
        SAnimateImgWnd::Stop();
        Start();
    }
    return hr;
}

const SSkinAni* SGifPlayer::Ani() const { return dynamic_cast<const SSkinAni*>(m_skin.get()); }

bool SGifPlayer::ShowSkin(const std::shared_ptr<ISkinObj>& skin) {
    if (!dynamic_cast<const SSkinAni*>(skin.get())) return false;
    bool playing = IsPlaying();
    if (playing) SAnimateImgWnd::Stop();
    m_skin = skin;
    m_frame = 0;
    update();
    if (playing) Start();
    return true;
}

void SGifPlayer::Start() {
    const SSkinAni* ani = Ani();
    if (!ani || ani->GetStates() == 0) return;
    if (!m_repeatSet) m_repeat = ani->GetPlayCount();
    SAnimateImgWnd::Start();
    if (IsPlaying()) SetTimer(kFrameTimer, UINT(ani->GetFrameDelay(0)));
}

void SGifPlayer::OnTimer(char id) {
    SAnimateImgWnd::OnTimer(id);
    // Each frame keeps its own delay.
    if (const SSkinAni* ani = Ani(); ani && IsPlaying()) SetTimer(kFrameTimer, UINT(ani->GetFrameDelay(m_frame)));
}

}  // namespace SOUI
