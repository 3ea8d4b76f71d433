#include "modes/ModeBuilderWindow.h"

#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/DisplayEnum.h"
#include "modes/ModeRecordHost.h"
#include "modes/SceneLookup.h"
#include "modes/TaskSs.h"
#include "modes/VideoCanvas.h"
#include "platform/x11/WindowActions.h"

using ombrilo::modes::ModeRecordHost;
using ombrilo::modes::TrText;

CModeBuilderWindow::~CModeBuilderWindow() {
    if (m_watcher)
        if (IModeRecordHost* host = ModeRecordHost()) host->WatchWindow(false, nullptr);
    m_watcher = 0;
}

int CModeBuilderWindow::ApplyMemo(IMemoRec* memo) {
    IRecTask* scene = EnsureScene();
    if (memo) return IModeBuilderBase::ApplyMemo(memo);
    if (scene) scene->CreateSource(kRecSrcWindow);
    ResizeCanvas(0, 0);
    return 1;
}

int CModeBuilderWindow::ResizeCanvas(int width, int height) {
    IRecSrcWindow* src = FindSourceWindow(m_scene, kRecSrcWindow);
    if (!m_scene || !src) return 0;
    if (width <= 0 || height <= 0) {
        CRecRect frame;
        if (GetWindowFrameRect(FindWindowOfSource(src), frame)) width = frame.Width(), height = frame.Height();
    }
    if (width <= 0 || height <= 0) width = 1000, height = 600;
    m_canvasWidth = width;
    m_canvasHeight = height;
    return CVideoCanvas::Instance()->ResizeCanvas(width, height);
}

int CModeBuilderWindow::PrepareRecord(int) {
    if (!m_scene) return kModeNotDone;
    IRecSrcWindow* src = FindSourceWindow(m_scene, kRecSrcWindow);
    IModeRecordHost* host = ModeRecordHost();
    if (!host) return kModeNotDone;
    CWindowInfo chosen;
    int result = host->RunWindowPicker(m_scene, chosen);
    if (result != kModeDone) return result;
    if (!chosen.hwnd || !src) return kModeDone;
    src->SetWindowHost(static_cast<unsigned int>(chosen.hwnd));
    src->SetWindowTitle(StrW2U8(chosen.title).c_str());
    src->SetWindowClass(StrW2U8(chosen.className).c_str());
    src->SetWindowExe(StrW2U8(GetPathFileName(chosen.exePath, true)).c_str());
    ResizeCanvas(0, 0);
    return kModeDone;
}

bool CModeBuilderWindow::IsSourceWindowShown() {
    IRecSrcWindow* src = FindSourceWindow(m_scene, kRecSrcWindow);
    auto* dpy = ThreadXDisplay();
    const XWnd wnd = FindWindowOfSource(src);
    return wnd && dpy && ombrilo::x11::IsWindowViewable(dpy, ombrilo::x11::XWindow(wnd)) &&
           !ombrilo::x11::IsWindowMinimized(dpy, ombrilo::x11::XWindow(wnd));
}

int CModeBuilderWindow::SetRecord(int start) {
    IModeRecordHost* host = ModeRecordHost();
    if (start && host && !IsSourceWindowShown()) {
        // A closed or minimised window would only give a still picture.
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "modes", "window recording refused: the window is not shown");
        host->ShowTip(TrText(L"提示"), TrText(L"要录制的窗口已关闭或已最小化，请重新选择窗口。"), TrText(L"确定"), L"");
        PrepareRecord(0);
        if (IModeRecordHost* h = ModeRecordHost()) h->UpdateModeUI();
        return 0;
    }
    if (start && host && host->GetRecordSettings().windowTip && host->RunWindowTip() != 1) return 0;
    return IModeBuilderBase::SetRecord(start);
}

int CModeBuilderWindow::ShowModeWindow(int, bool show) {
    IModeRecordHost* host = ModeRecordHost();
    if (!host) return show;
    if (show) {
        m_watcher = host->WatchWindow(true, FindSourceWindow(m_scene, kRecSrcWindow));
    } else if (m_watcher) {
        host->WatchWindow(false, nullptr);
        m_watcher = 0;
    }
    return show;
}

void CModeBuilderWindow::Screenshot() {
    if (!IsRecording()) return;
    IRecSrcWindow* src = FindSourceWindow(m_scene, kRecSrcWindow);
    IModeRecordHost* host = ModeRecordHost();
    if (!src || !host) return;
    auto task = std::make_shared<CTaskSs>();
    task->m_window = FindWindowOfSource(src);
    task->m_exe = StrU82W(src->GetWindowExe());
    task->m_className = StrU82W(src->GetWindowClass());
    task->m_title = StrU82W(src->GetWindowTitle());
    if (IsWinrtScreanshotSupport()) task->SetCapture(std::make_unique<CWindowShotCapture>());
    // A closed window gives no screenshot.
    CRecRect frame;
    if (!GetWindowFrameRect(task->m_window, frame)) return;
    task->m_path = PrepareScreenshotPath();
    ActivateExistingWindow(task->m_window);
    task->Run();
    if (task->Saved() < 0 || task->m_path.empty()) {
        ReportScreenshotFailed();
        return;
    }
    if (task->Saved() > 0) host->Flash(frame);
}
