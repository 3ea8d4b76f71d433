#include "shell/ProgramWiring.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>

#include "common/Log.h"
#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/BllMain.h"
#include "core/BllMainUI.h"
#include "core/FileSetting.h"
#include "core/MgrWtmrk.h"
#include "core/ModeList.h"
#include "core/TextTr.h"
#include "core/VideoResolution.h"
#include "dialogs/SDlgCameraControls.h"
#include "dialogs/SDlgOptionCrop.h"
#include "common/FileIni.h"
#include "platform/desktop/FileManager.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"
#include "web/BLLDumpCatchUpload.h"
#include "web/CatchHelperDll.h"
#include "modes/IMemoRec.h"
#include "modes/IModeBuilder.h"
#include "modes/IWtmrkList.h"
#include "modes/MemoText.h"
#include "modes/ModeRecordHost.h"
#include "scheduler/DlgOptionTimerTask.h"
#include "web/AccountModule.h"
#include "web/BLLEventReport.h"
#include "web/RecordEventReport.h"
#include "web/Recommend.h"
#include "web/WkeWebkit.h"
#include "web/engine/QtWebView.h"

namespace ombrilo::shell {

namespace {

SOUI::CRect ToRect(const CRecRect& r) { return SOUI::CRect(r.left, r.top, r.right, r.bottom); }

std::unique_ptr<CbllRecommend>& Recommend() {
    static std::unique_ptr<CbllRecommend> controller;
    return controller;
}

// The facts of the usage event, from the finished file, its mode and the
// settings it was recorded with.
RecordDoneFacts GatherFacts(const CRecFileItem& item, IModeBuilder* builder, CFileSetting* setting) {
    RecordDoneFacts f;
    if (builder) {
        f.modeType = builder->GetModeType();
        auto [w, h] = builder->GetCanvasSize();
        f.canvasWidth = w;
        f.canvasHeight = h;
    }
    f.durationText = item.time;
    if (!setting) return f;
    const auto& table = GetVideoResolutionTable();
    auto res = table.find(setting->video_resolution);
    if (res != table.end()) {
        f.resolutionId = res->second.id;
        f.resolutionScale = res->second.scale;
        f.resolutionKey = res->second.key.c_str();
    } else {
        f.resolutionId = setting->video_resolution;
    }
    f.videoFormat = setting->video_format.name.c_str();
    f.qualityKey = setting->video_quality.key.c_str();
    f.videoFps = setting->video_fps;
    f.audioQuality = setting->audio_quality;
    f.audioSampleRate = setting->audio_samplerate;
    f.compatMonitor = setting->source.compat_monitorCompatabe;
    f.enableHardcore = setting->compat_enableHardcore;
    f.watermarkEnable = setting->wtmark_enable;
    if (!f.watermarkEnable) return f;
    if (CBllMain* bll = CBllMain::Instance())
        if (auto list = bll->GetWtmrkMgr()->GetList()) {
            auto& items = list->GetItems();
            for (size_t i = 0; i < items.GetCount(); ++i) {
                const std::shared_ptr<IMemoRec>& memo = items.GetAt(i);
                if (!memo) continue;
                RecordDoneFacts::Watermark w;
                w.memoType = memo->GetType();
                if (auto* text = dynamic_cast<CMemoText*>(memo.get())) w.timeEnable = text->m_timeEnable;
                f.watermarks.push_back(w);
            }
        }
    return f;
}

CCatchHelperDll& CrashCatcher() {
    static CCatchHelperDll* catcher = new CCatchHelperDll();  // its handlers stay for the whole run
    return *catcher;
}

CBLLDumpCatchUpload& CrashUpload() {
    static CBLLDumpCatchUpload* upload = new CBLLDumpCatchUpload();
    return *upload;
}

int CrashTip(const std::vector<std::wstring>& lines, const wchar_t* ok, const wchar_t* cancel) {
    SOUI::SDlgTipChina tip(core::TrText(L"提示"), core::TrText(ok), core::TrText(cancel));
    for (const std::wstring& line : lines) tip.AddLine(line.c_str());
    return tip.DoModal(CModalWndStack::Instance()->GetTopOwner());
}

}  // namespace

void InstallCrashCatcher() {
    if (!RegisterCrashObserver(CrashCatcher(), &CrashUpload()))
        LogLine(LogLevel::Warning, "shell", "the crash catcher could not be installed");
}

void OfferCrashReports() {
    const std::vector<std::wstring> reports = CCatchHelperDll::GetPendingReports();
    if (reports.empty()) return;
    LogFormat(LogLevel::Warning, "shell", "%zu crash report(s) of earlier runs in %s", reports.size(),
              StrW2U8(CCatchHelperDll::GetReportFolder()).c_str());
    if (CrashTip(
            {core::TrText(L"程序上次运行时意外退出，错误报告已保存在：").c_str(), CCatchHelperDll::GetReportFolder()},
            L"打开文件夹", L"关闭") == 1)
        desktop::ShowFileInFolder(StrW2U8(reports.back()));
    // Sent only to a configured https address, and only when the user agrees.
    std::wstring host;
    ProfileReadString(CAccountModule::Instance()->GetConfigIniPath(), L"service", L"CrashReportHost", host);
    if (web::IsServiceUrl(host) && host.rfind(L"https", 0) == 0 &&
        CrashTip({core::TrText(L"是否将错误报告发送给开发者？").c_str(), host}, L"发送", L"不发送") == 1) {
        const int sent = CCatchHelperDll::DeliverPendingReports();
        LogFormat(LogLevel::Info, "shell", "crash reports handed over: %d", sent);
        // What was not sent stays to be offered again at the next start.
        if (!CCatchHelperDll::GetPendingReports().empty())
            CrashTip({core::TrText(L"错误报告发送失败，下次启动时将再次询问。").c_str()}, L"确定", L"");
        return;
    }
    for (const std::wstring& report : CCatchHelperDll::GetPendingReports()) CCatchHelperDll::MarkReportSeen(report);
}

void InstallRegionPicker() {
    using scheduler::SDlgOptionTimerTask;
    SDlgOptionTimerTask::SetRegionPicker(
        [](SOUI::HWND owner, const SOUI::CRect& current, SDlgOptionTimerTask::RegionChoice& out) {
            CRegionChoice choice;
            const int result = dialogs::RunRegionDialogAt(current, choice, owner);
            if (result == 101) {
                out.monitor = choice.monitor;
                out.monitorRect = ToRect(choice.monitorRect);
                out.onMonitor = ToRect(choice.onMonitor);
                out.onScreen = ToRect(choice.onScreen);
            }
            return result;
        });
}

void InstallRecordEvents() {
    CBllMain::SetRecordDoneReporter([](const CRecFileItem& item, IModeBuilder* builder, CFileSetting* setting) {
        // Nothing is gathered unless reporting is switched on.
        if (!CBLLEventReport::Instance()->IsEnabled()) return;
        CRecordEventReport().ReportRecordDone(GatherFacts(item, builder, setting));
    });
}

void InstallRecommendations() {
    if (!Recommend()) Recommend() = std::make_unique<CbllRecommend>();
    CAdapterListFile::SetRecommendHandler([](size_t) {
        CbllRecommend* controller = Recommend().get();
        if (!controller) return;
        if (SOUI::SDlgRecommend::PageUrl().empty()) {
            LogLine(LogLevel::Info, "web", "recommendations: no usable web service address is configured");
            if (core::IBllMainUI* ui = CBllMain::GetUI())
                ui->ShowTip(core::TrText(L"提示").c_str(),
                            {core::TrText(L"未配置网络服务地址，无法打开推荐页面。").c_str()},
                            core::TrText(L"确定").c_str(), L"");
            return;
        }
        controller->ShowRecommendDialog();
    });
}

void ReleaseRecommendations() {
    CAdapterListFile::SetRecommendHandler(nullptr);
    Recommend().reset();
}

void PrepareWebEngine() {
    // The engine draws through shared GL contexts made with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium's sandbox refuses to start for root; without it no page shows.
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        LogLine(LogLevel::Warning, "web", "running as root: web pages are shown without the browser sandbox");
    }
}

void InstallCameraSettings() {
    IRecSrcDShow::SetConfigDialogRunner([](IRecSrcDShow* camera) {
        SDlgCameraControls dlg(camera);
        dlg.DoModal(CModalWndStack::Instance()->GetTopOwner());
    });
}

void InstallWebView() {
    web::RegisterWebControls();
    web::InstallQtWebEngine();
}

}  // namespace ombrilo::shell
