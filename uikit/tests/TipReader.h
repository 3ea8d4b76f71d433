#pragma once
// Reads the next tip dialog that opens (title and lines, as shown) and
// closes it with its OK answer, for tests whose action shows a tip inside
// its own modal loop.
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "platform/soui/SHostWnd.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"

namespace ombrilo::uikit::test {

struct ShownTip {
    bool seen = false;
    std::wstring title;
    std::vector<std::wstring> lines;
    std::wstring ok;
    // Everything shown, one text after the other, for searching.
    std::wstring All() const {
        std::wstring all = title;
        for (const auto& l : lines) all += L"\n" + l;
        return all;
    }
};

// The tip on top of the modal-window stack, or null.
inline SOUI::SDlgTipChina* TopTip() {
    auto* tip = dynamic_cast<SOUI::SDlgTipChina*>(SOUI::HostFromHandle(CModalWndStack::Instance()->GetTopOwner()));
    return tip && tip->m_hWnd && tip->IsWindowVisible() ? tip : nullptr;
}

inline ShownTip ReadTip(SOUI::SDlgTipChina* tip) {
    ShownTip shown;
    shown.seen = true;
    if (SOUI::SWindow* t = tip->FindChildByName(L"title_name")) shown.title = t->GetWindowText().c_str();
    if (SOUI::SWindow* ok = tip->FindChildByName(L"btn_ok")) shown.ok = ok->GetWindowText().c_str();
    if (SOUI::SWindow* box = tip->FindChildByName(L"wnd_tip"))
        for (SOUI::SWindow* line = box->GetWindow(SOUI::GSW_FIRSTCHILD); line;
             line = line->GetWindow(SOUI::GSW_NEXTSIBLING)) {
            std::wstring text = line->GetWindowText().c_str();
            if (text.find_first_not_of(L' ') != std::wstring::npos) shown.lines.push_back(text);
        }
    return shown;
}

// Watches for the next tip from now on; *out is filled when it shows, and
// the tip is ended with 1. Nothing is filled when none shows in time.
inline void ReadNextTip(ShownTip* out, int timeoutMs = 20000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        SOUI::SDlgTipChina* tip = TopTip();
        if (!tip && started->elapsed() < timeoutMs) return;
        if (tip) {
            *out = ReadTip(tip);
            tip->EndDialog(1);
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start(20);
}

}  // namespace ombrilo::uikit::test
