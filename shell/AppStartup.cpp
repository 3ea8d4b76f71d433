#include "shell/AppStartup.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "modes/DxgiAdapterList.h"
#include "core/ProductInfo.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "shell/D3dRuntimeCheck.h"
#include "shell/EngineLanguage.h"
#include "shell/LoadingPipeServer.h"
#include "shell/ProgramWiring.h"
#include "modes/RealwndMgr.h"
#include "platform/desktop/Power.h"
#include "scheduler/BllRecTimer.h"
#include "shell/ShellMainUI.h"
#include "shell/WebLinks.h"
#include "common/kit/KitAdapters.h"
#include "dialogs/DialogServices.h"
#include "dialogs/SDlgCamera.h"
#include "dialogs/ToolControls.h"
#include "shell/SDlgMain.h"
#include "shell/ShellContext.h"
#include "shell/SingleInstance.h"
#include "shell/SrvProduct.h"
#include "shell/UiResources.h"
#include "uikit/Controls.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"
#include "uikit/SDlgToast.h"
#include "web/AccountModule.h"

using namespace SOUI;

namespace ombrilo::shell {

namespace {

int g_signalPipe[2] = {-1, -1};

constexpr const char* kVersion = OMBRILO_VERSION;

void OnSignal(int sig) {
    const char c = char(sig);
    if (g_signalPipe[1] >= 0) (void)write(g_signalPipe[1], &c, 1);
}

SStringW Tr(const wchar_t* text) { return SApplication::getSingleton().tr(text, L"text"); }

// A tip owned by the desktop with one or two lines; its result.
int DesktopTip(const SStringW& line1, const SStringW& line2, const SStringW& ok, const SStringW& no) {
    SDlgTipChina tip(Tr(L"提示"), ok, no);
    tip.AddLine(line1);
    if (!line2.empty()) tip.AddLine(line2);
    return tip.DoModal(GetDesktopWindow());
}

void PrintHelp() {
    std::printf(
        "Usage: ombrilo [--help] [--version]\n"
        "Records the screen, a window, a camera and sound of an X11 session.\n"
        "  --help     show this text\n"
        "  --version  show the version\n");
}

// Start-up steps 16: the engine with the saved video settings.
void StartEngine(CFileSetting* setting) {
    CCaptureEngine* engine = CCaptureEngine::Instance();
    CCoreVideoConfig* cfg = engine->GetVideoConfig();
    if (setting) {
        cfg->fpsNum = setting->video_fps > 0 ? setting->video_fps : 25;
        cfg->adapter = setting->compat_gpuIndex >= 0 ? setting->compat_gpuIndex : 0;
    }
    cfg->baseWidth = 1000;
    cfg->baseHeight = 600;
    engine->Init(0, true, true);
}

// What the loading of the stored files noticed: a damaged settings file
// that was set aside, a recorded-file list that could not be read.
void ShowStoredFileNotices(CBllMain* bll) {
    std::vector<std::wstring> lines;
    if (!bll->GetSetting()->GetDamagedCopy().empty())
        lines.push_back(Tr(L"The settings file was damaged and has been reset. The old file was kept as:").c_str() +
                        std::wstring(L" ") + bll->GetSetting()->GetDamagedCopy());
    if (!bll->GetFileList()->GetLoadNotice().empty()) lines.push_back(bll->GetFileList()->GetLoadNotice());
    if (lines.empty()) return;
    if (CBllMain::GetUI()) CBllMain::GetUI()->ShowToast(lines.front());
    for (const std::wstring& line : lines) LogLine(LogLevel::Warning, "shell", StrW2U8(line));
}

// Milliseconds since the kernel started this process (its start time in
// /proc counts clock ticks since boot); -1 when unknown.
long long MsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks: fields count from after its ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    const long ticks = sysconf(_SC_CLK_TCK);
    struct timespec now {};
    if (startTicks == 0 || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000 - static_cast<long long>(startTicks * 1000 / ticks);
}

}  // namespace

void MarkStartupStep(const char* step) {
    LogFileLine(LogLevel::Info, "shell",
                std::string("start-up: ") + step + " at " + std::to_string(MsSinceProcessStart()) + " ms");
}

int RunProgram(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("ombrilo %s\n", kVersion);
            return 0;
        }
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "ombrilo: needs an X11 display (DISPLAY is not set).\n");
        return 1;
    }
    MarkStartupStep("program entered");
    // Step 2: a crash from here on leaves a report.
    InstallCrashCatcher();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The web pages (About, recommendations) need this before the kit exists.
    PrepareWebEngine();

    // Step 1: the account module gets its configuration.
    CAccountModule::Instance()->Init(std::wstring(), CSrvProduct::GetProductIniPath());

    // Steps 6-11: the kit, the program's controls, resources and language.
    SApplication app(argc, argv, L"ClsOmbrilo");
    uikit::RegisterControls(app);
    dialogs::RegisterToolControls(app);
    InstallWebView();
    // The output's events and copy-data travel as kit messages.
    InstallKitWndMessagePort();
    SetupUiResources(app);
    InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    auto globals = LoadGlobalUiDefinitions(kProgramResIndex, GetThemeName());
    MarkStartupStep("kit and resources");

    // Step 12: graphics work here (first run only).
    {
        CD3dRuntimeCheck check;
        if (check.Run() == kStartEnd) return 0;
    }
    MarkStartupStep("graphics check");
    // Step 13: one instance.
    CSingleInstance instance;
    instance.SetActivateHandler([] {
        SDlgMain* main = SDlgMain::Instance();
        if (main->m_hWnd) {
            main->ShowWindow(SW_SHOWNORMAL);
            ActivateExistingWindow(XWnd(main->GetNativeWindowId()));
        }
    });
    if (!instance.Acquire()) return 0;
    MarkStartupStep("single instance");

    // Step 14: a graphics adapter.
    {
        CDxgiAdapterList adapters;
        if (adapters.GetCount() == 0)
            DesktopTip(L"检测到系统未安装显卡驱动程序!",
                       L"请确保显卡驱动能够正常使用，否则无法正常使用本软件的录屏功能。", Tr(L"确定"), Tr(L"取消"));
    }
    EnsureDataFolders();
    MarkStartupStep("adapters and data folders");

    // The windows the business object asks for, and the tools' services.
    CShellMainUI ui;
    CBllMain::SetUI(&ui);
    dialogs::InstallToolServices();
    dialogs::DialogServices::Get().openSitePage = [](const std::wstring& path) { OpenWebUrl(SiteUrl(path)); };

    // Step 16: the engine.
    CBllMain* bll = CBllMain::Instance();
    SetEngineLocale(ObsLocaleForLanguage(app.GetTranslator().GetLanguage()));
    StartEngine(bll->GetSetting());
    int startResult = kStartGoOn;
    if (auto* core = static_cast<CObsCore*>(CCaptureEngine::Instance()->core))
        if (!core->GetLastError().empty() &&
            DesktopTip(TranslateEngineError(core->GetLastError()), SStringW(), Tr(L"联系客服"), SStringW()) == 1)
            startResult = kStartCustomerService;
    MarkStartupStep("engine");

    // Steps 18-19.
    CRealwndMgr realWnds;
    app.SetRealWndHandler(&realWnds);
    SDlgToast::Instance()->CreateHidden();
    SDlgCamera::Instance()->InitHidden();
    MarkStartupStep("hidden windows");

    // Step 20: the splash.
    LaunchLoadingHelper(L"loading_uires");
    MarkStartupStep("splash");

    // Step 21: the business object, its scheduled tasks and the main window.
    CShellMainUI::Connect(bll);
    scheduler::InstallScheduler();
    InstallRegionPicker();
    InstallRecordEvents();
    InstallRecommendations();
    InstallCameraSettings();
    {
        // The recording-task options' task page is the scheduler's.
        auto& services = dialogs::DialogServices::Get();
        services.timerTaskAdapter = &scheduler::GetTimerTaskAdapter;
        services.createTimerTask = &scheduler::RunTimerTaskDialog;
        services.timerLogLastText = &scheduler::GetTimerLogLastText;
    }
    bll->Start();
    SDlgMain* main = SDlgMain::Instance();
    if (!main->m_hWnd) {
        LogLine(LogLevel::Error, "shell", "the main window could not be created");
        scheduler::ShutdownScheduler();
        SDlgCamera::DestroyInstance();
        CBllMain::Release();
        CBllMain::SetUI(nullptr);
        return 1;
    }
    ShowStoredFileNotices(bll);
    MarkStartupStep("business object and main window");

    // Step 22.
    if (startResult == kStartCustomerService)
        if (IAccountWebPage* page = CAccountModule::Instance()->GetWebPage())
            page->OpenPage(kProductTitle, L"pc_button", 0, CAccountModule::Instance()->GetHost());

    // SIGTERM, SIGINT and the end of the session end the program like its
    // exit command.
    std::unique_ptr<QSocketNotifier> sigNotifier;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        sigNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        // A running recording is finished and listed first; nothing is asked.
        QObject::connect(sigNotifier.get(), &QSocketNotifier::activated, [bll] {
            char c = 0;
            (void)read(g_signalPipe[0], &c, 1);
            // The open dialogs' loops unwind first; the exit runs after.
            CModalWndStack::Instance()->CloseAll();
            QTimer::singleShot(0, [bll] { bll->ExitWithoutAsking(); });
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }

    // Step 23. With a splash up, the caption's start-up completion shows the
    // window right after the splash's "exit:", so that it never maps behind
    // the splash while the main thread waits for that to end.
    if (!CLoadingPipeServer::Instance().IsConnected()) main->ShowWindow(SW_SHOWNA);
    // What earlier runs left behind, once the loop runs.
    QTimer::singleShot(0, [] { OfferCrashReports(); });
    const int rc = app.Run(main->m_hWnd);
    // Closed windows are deleted by the loop, which has just ended: the main
    // window would outlive the shut-down (and the power action) unmapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Shut-down.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    sigNotifier.reset();
    scheduler::ShutdownScheduler();
    // The webcam window lets go of its camera before the modes go.
    SDlgCamera::DestroyInstance();
    SDlgToast::DestroyInstance();
    ReleaseRecommendations();
    const int powerAction = bll->GetPendingPowerAction();
    // Its windows go with it (the shell's side destroys them).
    CBllMain::Release();
    CBllMain::SetUI(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Context() = ShellContext();
    CCaptureEngine::Instance()->Shutdown();
    CModalWndStack::DestroyInstance();
    app.SetRealWndHandler(nullptr);
    globals.reset();
    if (powerAction != 0 && !CBllMain::RunPowerAction(powerAction))
        LogLine(LogLevel::Warning, "shell",
                "the system refused the action after recording: " + ombrilo::desktop::PowerService().LastError());
    return rc;
}

}  // namespace ombrilo::shell
