#include "shell/D3dRuntimeCheck.h"

#include <QTimer>

#include <filesystem>

#include "common/DataFolder.h"
#include "platform/soui/SApp.h"
#include "common/StrConv.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"

using namespace SOUI;

namespace {
SStringW Tr(const wchar_t* text) { return SApplication::getSingleton().tr(text, L"text"); }
}  // namespace

CD3dRuntimeCheck::CD3dRuntimeCheck() = default;

CD3dRuntimeCheck::~CD3dRuntimeCheck() {
    if (m_thread && m_thread->joinable()) m_thread->join();
    if (m_waitDialog && m_waitDialog->m_hWnd) m_waitDialog->SendMessage(WM_CLOSE);
}

bool CD3dRuntimeCheck::StartSetup() {
    m_thread = std::make_unique<std::thread>(RunGraphicsCheck, &m_ctx);
    return m_thread != nullptr;
}

int CD3dRuntimeCheck::Run() {
    std::error_code ec;
    if (std::filesystem::exists(StrW2U8(GetSettingIniPath()), ec)) return kStartGoOn;

    m_waitDialog = std::make_unique<SDlgTipChina>(Tr(L"提示"), SStringW(), SStringW());
    m_waitDialog->AddLine(Tr(L"正在检查图形环境，请稍候..."));
    // The runner posts WM_CLOSE to the dialog: start it once the dialog's
    // modal loop runs, so that the handle exists.
    QTimer::singleShot(0, [this] {
        m_ctx.waitDialog = m_waitDialog->m_hWnd;
        StartSetup();
    });
    m_waitDialog->DoModal(CModalWndStack::Instance()->GetTopOwner());
    if (!m_thread) StartSetup();  // the dialog could not be shown: still check
    if (m_thread->joinable()) m_thread->join();
    m_waitDialog.reset();

    const int result = m_ctx.result.load();
    if (result == kGfxCheckOk) return kStartGoOn;
    SDlgTipChina fail(Tr(L"提示"), Tr(L"联系客服"), SStringW());
    fail.AddLine(Tr(ombrilo::modes::GraphicsCheckTip(result).c_str()));
    return fail.DoModal(CModalWndStack::Instance()->GetTopOwner()) == 1 ? kStartCustomerService : kStartDeclined;
}
