#include "shell/AppStartup.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cctype>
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
#include "core/RecordingRecovery.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/RecordingJournal.h"
#include "engine/VideoPace.h"
#include "engine/media/MCCodecCaps.h"
#include "shell/D3dRuntimeCheck.h"
#include "shell/EngineLanguage.h"
#include "shell/LoadingPipeServer.h"
#include "shell/MessageHandlers.h"
#include "shell/ProgramWiring.h"
#include "modes/RealwndMgr.h"
#include "platform/desktop/Power.h"
#include "platform/x11/X11Display.h"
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
#include "shell/StoredFileNotices.h"
#include "resources/UiResources.h"
#include "uikit/ThemeName.h"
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

constexpr const char* kUsage =
    "Usage: ombrilo [-h | --help] [-V | --version] [/promoteurl=ADDRESS]\n"
    "Records the screen, a window, a camera and sound of an X11 session.\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show the version\n"
    "  /promoteurl=ADDRESS  the page the program was started from (kept, changes nothing here)\n";

// The program's own option form: slash, name, equals sign, value (one
// argument; the value may be empty).
bool IsSlashOption(const char* arg) {
    if (arg[0] != '/') return false;
    const char* eq = std::strchr(arg + 1, '=');
    if (!eq || eq == arg + 1) return false;
    for (const char* c = arg + 1; c < eq; ++c)
        if (std::isspace(static_cast<unsigned char>(*c))) return false;
    return true;
}

// Help, version or a wrong argument end the program here: the exit code, or
// -1 to go on.
int HandleArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0) {
            std::printf("ombrilo %s\n", kVersion);
            return 0;
        }
        if (!IsSlashOption(arg)) {
            std::fprintf(stderr, "ombrilo: unknown option '%s'\n%s", arg, kUsage);
            return 2;
        }
    }
    return -1;
}

// Starts libobs with the saved frame rate and adapter on the base canvas.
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
    // Left alone (minimised, in the tray) the program should cost next to nothing.
    engine::EnableIdleVideo(true);
}

// Recordings a crash left unfinished; taken before anything can start a new
// recording, so the journal names only files nobody is writing.
size_t RecoverRecordings(CBllMain* bll) {
    const auto found = core::RecoverInterruptedRecordings(*bll->GetFileList(), engine::ProgramRecordingJournal());
    if (!found.empty()) LogLine(LogLevel::Info, "shell", StrW2U8(core::RecoveredRecordingsText(found.size())));
    return found.size();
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
    if (const int rc = HandleArguments(argc, argv); rc >= 0) return rc;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "ombrilo: needs an X11 display (DISPLAY is not set).\n");
        return 1;
    }
    // Qt aborts when it cannot reach the display; say so and end instead.
    if (!ombrilo::x11::DisplayConnection(display)) {
        std::fprintf(stderr, "ombrilo: cannot open display %s\n", display);
        return 1;
    }
    MarkStartupStep("program entered");
    // A crash from here on leaves a report.
    InstallCrashCatcher();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The web pages (About, recommendations) need this before the kit exists.
    PrepareWebEngine();

    // The account module reads the product's configuration file first.
    CAccountModule::Instance()->Init(std::wstring(), CSrvProduct::GetProductIniPath());

    // The window kit, the program's controls, resources and language.
    SApplication app(argc, argv, L"ClsOmbrilo");
    uikit::RegisterControls(app);
    dialogs::RegisterToolControls(app);
    InstallWebView();
    // The output's events and copy-data travel as kit messages.
    InstallKitWndMessagePort();
    resources::SetupUiResources(app);
    resources::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    auto globals = resources::LoadGlobalUiDefinitions(resources::kProgramResIndex, uikit::GetThemeName());
    // What the lower layers tell the user, and FFmpeg's own lines, from here on.
    InstallMessageHandlers();
    InstallMediaLog();
    MarkStartupStep("kit and resources");

    // First run only: check that libobs can draw on this machine.
    {
        CD3dRuntimeCheck check;
        if (check.Run() == kStartEnd) return 0;
    }
    MarkStartupStep("graphics check");
    // One instance: a second start asks the first to show itself and ends.
    CSingleInstance instance;
    instance.SetActivateHandler([] {
        SDlgMain* main = SDlgMain::Instance();
        if (main->m_hWnd) {
            main->ShowWindow(SW_SHOWNORMAL);
            ActivateExistingWindow(XWnd(main->GetNativeWindowId()));
        }
    });
    switch (instance.Acquire()) {
        case CSingleInstance::Result::HandedOver: return 0;
        case CSingleInstance::Result::Refused:
            // Two instances would share every data file: don't start.
            LogLine(LogLevel::Error, "shell",
                    "not started: the instance lock cannot be taken: " + instance.LastError());
            DesktopTip(Tr(L"The program cannot check whether it is already running, so it does not start."),
                       Tr(L"Its lock file cannot be used:") + L" " + StrU82W(instance.LastError()).c_str(), Tr(L"确定"),
                       SStringW());
            return 1;
        case CSingleInstance::Result::Instance: break;
    }
    MarkStartupStep("single instance");

    // No graphics adapter: warn, but recording may still work on the CPU.
    {
        CDxgiAdapterList adapters;
        if (adapters.GetCount() == 0)
            DesktopTip(L"检测到系统未安装显卡驱动程序!",
                       L"请确保显卡驱动能够正常使用，否则无法正常使用本软件的录屏功能。", Tr(L"确定"), Tr(L"取消"));
    }
    // What loading or saving the stored files meets is told once the main
    // window is up; until then it is held.
    InstallStoredFileNotices();
    EnsureDataFolders();
    MarkStartupStep("adapters and data folders");

    // The windows the business object asks for, and the tools' services.
    CShellMainUI ui;
    CBllMain::SetUI(&ui);
    dialogs::InstallToolServices();
    dialogs::DialogServices::Get().openSitePage = [](const std::wstring& path) { OpenSitePage(SiteUrl(path)); };

    // The capture engine, with the language of its own texts.
    CBllMain* bll = CBllMain::Instance();
    SetEngineLocale(ObsLocaleForLanguage(app.GetTranslator().GetLanguage()));
    StartEngine(bll->GetSetting());
    int startResult = kStartGoOn;
    if (auto* core = static_cast<CObsCore*>(CCaptureEngine::Instance()->core))
        if (!core->GetLastError().empty() &&
            DesktopTip(TranslateEngineError(core->GetLastError()), SStringW(), Tr(L"联系客服"), SStringW()) == 1)
            startResult = kStartCustomerService;
    MarkStartupStep("engine");

    // Windows that must exist before anything posts to them.
    CRealwndMgr realWnds;
    app.SetRealWndHandler(&realWnds);
    SDlgToast::Instance()->CreateHidden();
    SDlgCamera::Instance()->InitHidden();
    MarkStartupStep("hidden windows");

    // The loading splash, told the progress over its socket.
    LaunchLoadingHelper(L"loading_uires");
    MarkStartupStep("splash");

    // The business object, its scheduled tasks and the main window.
    const size_t recovered = RecoverRecordings(bll);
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
        RemoveStoredFileNotices();
        scheduler::ShutdownScheduler();
        SDlgCamera::DestroyInstance();
        CBllMain::Release();
        CBllMain::SetUI(nullptr);
        return 1;
    }
    if (recovered > 0 && CBllMain::GetUI()) CBllMain::GetUI()->ShowToast(core::RecoveredRecordingsText(recovered));
    ShowStoredFileNoticesNow();
    MarkStartupStep("business object and main window");

    // The user chose "contact customer service" on an engine failure.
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

    // With a splash up, the caption's start-up completion shows the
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
    // The toast goes below; what the saves at exit meet reaches the log.
    RemoveStoredFileNotices();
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
    RemoveMessageHandlers();
    globals.reset();
    if (powerAction != 0 && !CBllMain::RunPowerAction(powerAction))
        LogLine(LogLevel::Warning, "shell",
                "the system refused the action after recording: " + ombrilo::desktop::PowerService().LastError());
    return rc;
}

}  // namespace ombrilo::shell
