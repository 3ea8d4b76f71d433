#include "modes/VideoCanvas.h"

#include "common/MonitorInfo.h"
#include "common/StrConv.h"
#include "engine/CaptureEngine.h"
#include "platform/soui/SApp.h"

namespace {

CVideoCanvas::TipHandler& Handler() {
    static CVideoCanvas::TipHandler handler;
    return handler;
}

std::wstring Tr(const wchar_t* text) {
    SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
    if (!app) return text;
    return app->tr(SOUI::SStringW(text), SOUI::SStringW(L"text")).c_str();
}

void ShowResetFailure(const std::string& error) {
    std::wstring title = Tr(L"提示"), text = Acsi2WideByteStr(error), ok = Tr(L"确定"), cancel = Tr(L"取消");
    if (Handler())
        Handler()(title, text, ok, cancel);
    else
        ShowMessageBoxText(nullptr, text, title, 0);
}

CObsCore* Core() {
    CCaptureEngine* engine = CCaptureEngine::Instance();
    return engine->core ? static_cast<CObsCore*>(engine->core) : nullptr;
}

// Resets the video from `config`; on failure puts `previous` back (and the
// engine with it when the failed reset took the video down).
bool ResetOrRestore(CObsCore* core, const CCoreVideoConfig& previous, std::string& error) {
    if (core->ResetVideo()) return true;
    error = core->GetLastError();
    *core->GetVideoConfig() = previous;
    core->ResetVideo();
    return false;
}

}  // namespace

void CVideoCanvas::SetTipHandler(TipHandler handler) { Handler() = std::move(handler); }

CVideoCanvas* CVideoCanvas::Instance() {
    static CVideoCanvas canvas;
    return &canvas;
}

bool CVideoCanvas::SetBaseSize(int width, int height) {
    CCoreVideoConfig* config = CCaptureEngine::Instance()->GetVideoConfig();
    if (!config) return false;
    bool changed = config->baseWidth != width || config->baseHeight != height;
    config->baseWidth = width;
    config->baseHeight = height;
    return changed;
}

int CVideoCanvas::ResizeCanvas(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    CObsCore* core = Core();
    if (!core) return 0;
    if (m_batchDepth > 0) {
        const CCoreVideoConfig* config = core->GetVideoConfig();
        const int curWidth = m_batchPending ? m_batchWidth : config->baseWidth;
        const int curHeight = m_batchPending ? m_batchHeight : config->baseHeight;
        if (width == curWidth && height == curHeight) return 0;
        m_batchPending = true;
        m_batchWidth = width;
        m_batchHeight = height;
        return 1;
    }
    const CCoreVideoConfig previous = *core->GetVideoConfig();
    if (!SetBaseSize(width, height)) return 0;
    std::string error;
    if (!ResetOrRestore(core, previous, error)) {
        ShowResetFailure(error);
        return 0;
    }
    return 1;
}

void CVideoCanvas::BeginBatch() { ++m_batchDepth; }

int CVideoCanvas::EndBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0 || !m_batchPending) return 0;
    m_batchPending = false;
    return ResizeCanvas(m_batchWidth, m_batchHeight);
}

int CVideoCanvas::SetFps(int fps) {
    CObsCore* core = Core();
    if (!core) return 0;
    CCoreVideoConfig* config = core->GetVideoConfig();
    if (config->fpsDen != 0 && fps == config->fpsNum / config->fpsDen) return 0;
    const CCoreVideoConfig previous = *config;
    config->fpsNum = fps;
    config->fpsDen = 1;
    std::string error;
    return ResetOrRestore(core, previous, error) ? 1 : 0;
}

std::pair<int, int> GetFirstMonitorSize() {
    std::vector<MonitorInfoRec> monitors = EnumMonitorInfo();
    if (monitors.empty()) return {0, 0};
    return {monitors[0].rcMonitor.Width(), monitors[0].rcMonitor.Height()};
}
