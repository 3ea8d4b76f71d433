#include "core/MgrWtmrk.h"

#include "core/ModeList.h"
#include "modes/IModeBuilder.h"
#include "modes/VideoCanvas.h"

namespace {
CMgrWtmrk::ListFactory& Factory() {
    static CMgrWtmrk::ListFactory factory;
    return factory;
}
CMgrWtmrk::ListDialog& Dialog() {
    static CMgrWtmrk::ListDialog dialog;
    return dialog;
}
}  // namespace

void CMgrWtmrk::SetListFactory(ListFactory factory) { Factory() = std::move(factory); }
void CMgrWtmrk::SetListDialog(ListDialog dialog) { Dialog() = std::move(dialog); }

int CMgrWtmrk::CreateList() {
    m_list.reset();
    if (Factory()) m_list = Factory()();
    return 0;
}

int CMgrWtmrk::ApplyTo(IModeBuilder* builder) {
    if (!builder) return 0;
    auto [width, height] = builder->GetCanvasSize();
    builder->ApplyWatermarks(m_list, builder->GetScene(), width, height);
    return 0;
}

int CMgrWtmrk::ApplyToAll(CModeList* modes) {
    if (!modes) return 0;
    modes->ForEach([this](const std::wstring&, IModeBuilder* builder) {
        ApplyTo(builder);
        return true;
    });
    return 0;
}

bool CMgrWtmrk::FitCanvas(int width, int height) {
    if (!m_list || !m_list->GetScene()) return false;
    if (width <= 0 && height <= 0) m_list->GetCanvasSize(width, height);
    return CVideoCanvas::Instance()->ResizeCanvas(width, height) == 1;
}

int CMgrWtmrk::ShowListDialog(SOUI::HWND owner) {
    FitCanvas(0, 0);
    if (!Dialog()) return 100;
    return Dialog()(m_list, owner);
}
