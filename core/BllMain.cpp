#include "core/BllMain.h"

#include <filesystem>

#include "common/DiskSpace.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"
#include "core/BllMainUI.h"
#include "core/BllRecordHost.h"
#include "core/TextTr.h"
#include "engine/IRecOutput.h"
#include "engine/QvObsHolders.h"
#include "modes/CameraDevMgr.h"
#include "modes/IModeBuilder.h"
#include "modes/ModeHooks.h"
#include "modes/ModeRecordHost.h"
#include "modes/OutRecallOfNormal.h"
#include "platform/desktop/FileManager.h"
#include "platform/desktop/Power.h"
#include "platform/soui/SGlobalHotKey.h"

using namespace ombrilo::core;

namespace {

// The main window's exit request and its "camera list loaded" notice.
constexpr SOUI::UINT kMsgExitRequest = 0x479;
constexpr SOUI::UINT kMsgCameraListLoaded = 0x69A;

IBllMainUI*& UISlot() {
    static IBllMainUI* ui = nullptr;
    return ui;
}

bool SystemFreeSpace(const std::wstring& folder, uint64_t& freeBytes) {
    uint64_t total = 0;
    std::wstring error;
    return GetDiskSpace(folder, freeBytes, total, error);
}

CBllMain::FreeSpaceFn& FreeSpaceSlot() {
    static CBllMain::FreeSpaceFn provider = SystemFreeSpace;
    return provider;
}

CBllMain::RecordDoneReporter& ReporterSlot() {
    static CBllMain::RecordDoneReporter reporter;
    return reporter;
}

std::wstring Tr(const wchar_t* text) { return TrText(text).c_str(); }

// Play, "File location", the settings' "Open" and the web links all open
// through the desktop helper; whichever failed, the user is told here.
void TellOpenFailed(const ombrilo::desktop::OpenFailure& failure) {
    if (failure.started)
        ombrilo::LogFormat(ombrilo::LogLevel::Warning, "core", "xdg-open failed for %s (status %d)",
                           failure.target.c_str(), failure.exitCode);
    else
        ombrilo::LogFormat(ombrilo::LogLevel::Warning, "core", "xdg-open could not be started for %s",
                           failure.target.c_str());
    const wchar_t* why = failure.started ? L"打开失败，系统中没有可以打开它的程序。"
                                         : L"打开失败，未找到打开程序 xdg-open（请安装 xdg-utils）。";
    if (IBllMainUI* ui = UISlot()) ui->ShowTip(Tr(L"提示"), {Tr(why), StrU82W(failure.target)}, Tr(L"确定"), L"");
}

}  // namespace

void CBllMain::SetUI(IBllMainUI* ui) { UISlot() = ui; }
IBllMainUI* CBllMain::GetUI() { return UISlot(); }
void CBllMain::SetFreeSpaceProvider(FreeSpaceFn provider) {
    FreeSpaceSlot() = provider ? std::move(provider) : FreeSpaceFn(SystemFreeSpace);
}
void CBllMain::SetRecordDoneReporter(RecordDoneReporter reporter) { ReporterSlot() = std::move(reporter); }

CBllMain::CBllMain() : m_host(std::make_unique<CBllRecordHost>(this)) {
    ombrilo::modes::SetModeRecordHost(m_host.get());
    if (IBllMainUI* ui = GetUI()) ui->CreateKeyboardOverlay();
}

CBllMain::~CBllMain() {
    ombrilo::desktop::SetOpenFailureReporter(nullptr);
    CCameraDevMgr::Shutdown();
    if (IBllMainUI* ui = GetUI()) ui->DestroyWindows();
    // The settings are not saved here: the main window saves them on exit.
    // The members go in reverse order; the host stays installed until the
    // recording controller (and its builders) are gone.
}

int CBllMain::Start() {
    // Restoring the modes and their watermarks merges many sources' settings;
    // they reach the graphics thread together instead of one frame each.
    CSourceUpdateBatch mergeBatch;
    ombrilo::desktop::SetOpenFailureReporter(TellOpenFailed);
    m_recordCtrl.LoadModes();
    SPartRecordBar* bar = nullptr;
    if (IBllMainUI* ui = GetUI()) bar = ui->CreateWindows();
    m_recordCtrl.SetRecordBar(bar);
    m_recordCtrl.InitScheduler();
    m_wtmrk.CreateList();
    m_wtmrk.ApplyToAll(GetModeList());
    CCameraDevMgr::Instance()->PostLoadDevices([](int, int, int) {
        CCameraDevMgr::DeviceMap devices;
        CCameraDevMgr::Instance()->GetDeviceList(devices);
        ombrilo::modes::PostToMainWindow(kMsgCameraListLoaded, 0, 0);
        return 0;
    });
    std::wstring name = ModeNameOfType(m_setting.ui_mode);
    if (!name.empty()) m_recordCtrl.SwitchMode(name);
    RefreshMainView();
    UpdateModeUI();
    return 1;
}

std::wstring CBllMain::ModeNameOfCommand(int commandId) {
    switch (commandId) {
        case 50: return L"Full Screen";
        case 51: return L"Custom";
        case 52: return L"Webcam";
        case 53: return L"Split-screen Recording";
        case 54: return L"Audio";
        case 55: return L"Window Recording";
        default: return L"";
    }
}

std::wstring CBllMain::ModeNameOfType(int modeType) {
    switch (modeType) {
        case kModeFullscreen: return L"Full Screen";
        case kModeWindow: return L"Window Recording";
        case kModeCrop: return L"Custom";
        case kModeDshow: return L"Webcam";
        case kModeVarious: return L"Split-screen Recording";
        case kModeVoice: return L"Audio";
        default: return L"";
    }
}

int CBllMain::ShowTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok,
                      const std::wstring& cancel) {
    IBllMainUI* ui = GetUI();
    return ui ? ui->ShowTip(title, lines, ok, cancel) : 100;
}

int CBllMain::SelectMode(int newId, int prevId) {
    const std::wstring newName = ModeNameOfCommand(newId);
    const std::wstring prevName = ModeNameOfCommand(prevId);
    int cameras = m_recordCtrl.CheckCameraDevices();
    if (cameras != 0 && newId == 52) {
        ShowTip(Tr(L"提示"), {cameras == 1 ? Tr(L"正在加载设备信息中，请稍后操作!") : Tr(L"未检测到视频设备!")},
                Tr(L"确定"), L"");
        return kModeRefused;
    }
    m_recordCtrl.SwitchMode(newName);
    int answer = kModeDone;
    if (IModeBuilder* builder = GetModeList()->Get(newName)) answer = builder->PrepareRecord(0);
    m_recordCtrl.SwitchMode(answer == kModeRefused ? prevName : newName);
    return answer;
}

int CBllMain::PrepareCurrentMode() {
    const std::wstring name = GetModeList()->GetCurName();
    IModeBuilder* builder = GetModeList()->GetCurBuilder();
    if (!builder) return kModeNotDone;
    int answer = builder->PrepareRecord(1);
    if (answer != kModeNotDone) m_recordCtrl.SwitchMode(name);
    return answer;
}

void RegisterOneHotkey(bool enable, CHotkeyInfo* info) {
    if (!info) return;
    SOUI::HWND owner = ombrilo::modes::MainWindow();
    if (!enable) {
        info->status = 100;
        SOUI::UnregisterHotKey(owner, info->id);
        return;
    }
    if (info->modifiers == 0 && info->vk == 0) {
        info->status = 100;
        return;
    }
    // Registering an id again replaces its key (the kit refuses an id that is
    // still registered).
    SOUI::UnregisterHotKey(owner, info->id);
    info->status = SOUI::RegisterHotKey(owner, info->id, info->modifiers, info->vk) ? 0 : -1;
}

void CBllMain::RegisterHotkeys(bool enable, int id) {
    for (auto& [key, info] : m_setting.hotkeys)
        if (id == 0 || key == id) RegisterOneHotkey(enable, info.get());
}

void CBllMain::UpdateHotkey(bool enable, int id) {
    for (auto& [key, info] : m_setting.hotkeys)
        if (key != id) RegisterOneHotkey(enable, info.get());
    // The changed key last, so that it does not take a key another record
    // still holds.
    RegisterOneHotkey(enable, m_setting.GetHotkey(id));
}

void CBllMain::ShowOptionsDialog() {
    if (IBllMainUI* ui = GetUI()) ui->RunOptionsDialog();
    RegisterHotkeys(false, 0);
    RegisterHotkeys(true, 0);
    UpdateModeUI();
    RefreshMainView();
}

void CBllMain::ShowKeyboardOptions() {
    if (IBllMainUI* ui = GetUI()) ui->RunKeyboardOptions();
}

void CBllMain::EditWatermarks() {
    int result = m_wtmrk.ShowListDialog(ombrilo::modes::MainWindow());
    m_wtmrk.ApplyToAll(GetModeList());
    if (result != 100) RefreshMainView();
}

void CBllMain::RefreshMainView() {
    if (IBllMainUI* ui = GetUI()) ui->UpdateView(GetModeList(), &m_setting);
}

void CBllMain::UpdateModeUI() {
    if (IBllMainUI* ui = GetUI()) ui->UpdateRecordState(GetModeList()->GetCurBuilder(), &m_setting);
}

int CBllMain::ToggleRecord() {
    IRecOutput* output = m_recordCtrl.GetOutput();
    if (!output) return 0;
    if (output->Has(kRecStarting)) return 0;
    if (output->Has(kRecPaused))
        m_recordCtrl.SetPause(0);
    else if (m_recordCtrl.IsRecording())
        m_recordCtrl.SetPause(1);
    else
        m_recordCtrl.SetRecord(1, 0);
    return 1;
}

int CBllMain::ConfirmClose() {
    if (m_recordCtrl.IsRecording()) {
        int answer = ShowTip(Tr(L"提示"), {Tr(L"软件正在录制中，您确定要关闭吗？"), Tr(L"当前录制的内容将自动保存。")},
                             Tr(L"确定"), Tr(L"取消"));
        if (answer == 1) {
            m_recordCtrl.SetRecord(0, 0);
            Add(kExitAfterRecording);
        }
        return 0;
    }
    CloseNow();
    return 1;
}

void CBllMain::CloseNow() {
    m_fileList.SetViewWindow(nullptr);
    if (IBllMainUI* ui = GetUI()) ui->CloseToExit();
}

void CBllMain::ExitWithoutAsking() {
    if (m_recordCtrl.IsRecording()) {
        Add(kExitAfterRecording);
        m_recordCtrl.SetRecord(0, 0);
        return;
    }
    CloseNow();
}

int CBllMain::CheckSplitAndStop(int& on) {
    if (m_setting.auto_stop_enable > 0 && m_setting.subsection_open > 0) {
        if (IBllMainUI* ui = GetUI())
            ui->ShowToast(Tr(L"\"Auto Split\" and \"Auto stop recording\" cannot be used simultaneously"));
        on = 0;
        return -1;
    }
    return 0;
}

bool CBllMain::IsIdle() { return !m_recordCtrl.IsRecording(); }

void CBllMain::StopFromTick(bool byLimit, const char* reason) {
    m_limitStopped = byLimit ? m_recordCtrl.GetOutput() : nullptr;
    if (IRecOutput* output = m_recordCtrl.GetOutput()) output->SetStopReason(reason);
    m_recordCtrl.SetRecord(0, 0);
}

int CBllMain::OnRecordTick(int seconds) {
    IRecOutput* output = m_recordCtrl.GetOutput();
    if (!output) return 2;
    CRecOutputParams params = output->GetParams();
    auto* recall = dynamic_cast<COutRecallOfNormal*>(output->GetRecall());
    std::wstring path = recall ? recall->GetFilePath() : std::wstring();
    // Before the start handler has run, the path is still the parameters'.
    if (path.empty()) path = StrU82W(params.path);
    if (recall) recall->SetDurationText(FormatDuration(seconds, false));

    const std::wstring folder = ombrilo::WidePath(ombrilo::FsPath(path).parent_path());
    uint64_t freeBytes = 0;
    // A volume that cannot be determined is not a full one: no check then.
    if (!folder.empty() && FreeSpaceSlot()(folder, freeBytes) && freeBytes <= kMinFreeBytes) {
        StopFromTick(false, "low disk space");
        ShowTip(Tr(L"提示"), {Tr(L"剩余空间不足!")}, Tr(L"确认"), L"");
        return 1;
    }
    const uint64_t written = output->GetTotalBytes();
    const std::wstring ext = ombrilo::WidePath(ombrilo::FsPath(path).extension());
    if (ext == L".gif" && written >= kMaxGifBytes) {
        StopFromTick(false, "GIF size limit reached");
        ShowTip(Tr(L"提示"), {Tr(L"GIF录制内存达到上限（2G），文件已保存至输出目录")}, Tr(L"确认"), L"");
        return 3;
    }
    if (params.limitFileSize > 0 && written >= uint64_t(params.limitFileSize) * 1048576ULL)
        StopFromTick(true, "limit reached (size)");
    else if (params.limitDuration > 0 && int64_t(params.limitDuration) <= int64_t(seconds) * 1000)
        StopFromTick(true, "limit reached (time)");
    return 0;
}

void CBllMain::AddRecordedFile(const CRecordedFileInfo& file) {
    CRecFileItem item;
    item.path = file.path;
    item.duration = file.seconds;
    item.date = file.date;
    item.size = file.size;
    item.time = file.time;
    if (ReporterSlot()) ReporterSlot()(item, GetModeList()->GetCurBuilder(), &m_setting);
    m_fileList.AddOrUpdate(item);
}

void CBllMain::OnRecordEnded(IRecOutput* output) {
    m_recordCtrl.OnOutputEnded(output);
    if (IBllMainUI* ui = GetUI()) ui->ResetAfterRecording();
    CModeList* modes = GetModeList();
    if (modes->GetCurName() == kModeTaskSchedulerName) {
        modes->Set(kModeTaskSchedulerName, nullptr, true);
        m_recordCtrl.SwitchMode(modes->GetPrevName());
    }
    // The action after an automatic stop follows only a recording that its
    // limit ended: not a stop by the user, not an error.
    if (output && m_setting.auto_stop_enable > 0 && m_setting.auto_stop_ended_action != 0) {
        CRecOutputParams params = output->GetParams();
        const bool hadLimit = params.limitDuration > 0 || params.limitFileSize > 0;
        const bool byLimit = output == m_limitStopped || !m_recordCtrl.WasStopRequested(output);
        if (hadLimit && byLimit && !output->HasError()) m_pendingPowerAction = m_setting.auto_stop_ended_action;
    }
    if (output == m_limitStopped) m_limitStopped = nullptr;
    if (m_setting.auto_stop_enable_type == 1) m_setting.auto_stop_enable = 0;
    if (m_setting.subsection_open_type == 1) m_setting.subsection_open = 0;
    if (m_pendingPowerAction != 0 || Has(kExitAfterRecording)) {
        ombrilo::modes::PostToMainWindow(kMsgExitRequest, 0, 0);
    } else if (IBllMainUI* ui = GetUI()) {
        ui->SetViewPage(1);
    }
    UpdateModeUI();
}

bool CBllMain::RunPendingPowerAction() {
    int action = m_pendingPowerAction;
    m_pendingPowerAction = 0;
    return RunPowerAction(action);
}

bool CBllMain::RunPowerAction(int action) {
    if (action == 1) return ombrilo::desktop::PowerService().Hibernate();
    if (action == 2) return ombrilo::desktop::PowerService().PowerOff();
    return false;
}
