#include "modes/IModeBuilderBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/DataFolder.h"
#include "common/GdiScreenGrab.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrcDevices.h"
#include "engine/VideoPace.h"
#include "modes/ModeRecordHost.h"
#include "modes/OutRecallOfNormal.h"
#include "modes/SceneLookup.h"

#include "common/SysHibernateDisable.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecTask.h"
#include "modes/MemoFactory.h"
#include "modes/MemoImg.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

namespace {

// Why a folder cannot take a recording, in the user's words.
std::wstring FolderErrorText(int err) {
    switch (err) {
        case EACCES:
        case EPERM: return TrText(L"没有写入权限");
        case EROFS: return TrText(L"磁盘是只读的");
        case ENOSPC:
        case EDQUOT: return TrText(L"磁盘空间不足");
        case ENOTDIR:
        case EEXIST: return TrText(L"路径中有同名的文件");
        case ENAMETOOLONG: return TrText(L"路径太长");
        default: return StrU82W(std::strerror(err));
    }
}

// Makes the folder and its parents; 0, or the errno of the first step that
// failed.
int MakeFolder(const std::wstring& folder) {
    const std::string path = StrW2U8(folder);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (mkdir(prefix.c_str(), 0755) == 0 || errno == EEXIST) continue;
        // An existing folder above that the user may not write into is fine.
        if (stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return errno == ENOENT && stat(prefix.c_str(), &st) == 0 ? ENOTDIR : errno;
    }
    if (stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Whether a new file can be made in the folder: 0, or why not. Modes alone
// do not tell (root ignores them; read-only mounts and immutable folders
// refuse anyway), so a file is made and removed.
int ProbeFolderWritable(const std::wstring& folder) {
    const std::string probe = StrW2U8(folder) + "/.ombrilo-write-test-" + std::to_string(getpid());
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    close(fd);
    unlink(probe.c_str());
    return 0;
}

}  // namespace

RecordFileNames MakeRecordFileNames(const std::wstring& dir, const std::wstring& stamp, const std::wstring& ext) {
    // Two recordings in one second must not share a file: the first free
    // suffix wins, and the split parts of a later one get names of their own.
    RecordFileNames names;
    std::error_code ec;
    for (int n = 1;; ++n) {
        names.path = dir + L"/" + stamp + L"_" + std::to_wstring(n) + L"." + ext;
        names.name = n == 1 ? stamp : stamp + L"_" + std::to_wstring(n);
        if (!std::filesystem::exists(StrW2U8(names.path), ec)) return names;
    }
}

IModeBuilderBase::~IModeBuilderBase() {
    m_deferredRecords.clear();
    m_keepAwake.reset();
    ShowWatermarks(m_scene, m_canvasWidth, m_canvasHeight, false);
    CMemoFactory::Instance()->Release(&m_memo);
    if (m_scene) CCaptureEngine::Instance()->FreeTask(&m_scene);
    // The watermark sources, now out of any scene, go with the IModeWtmrk part.
}

IRecTask* IModeBuilderBase::EnsureScene() {
    if (!m_scene) SetScene(CCaptureEngine::Instance()->CreateTask());
    return m_scene;
}

int IModeBuilderBase::Save(pugi::xml_node parent) {
    pugi::xml_node mode = parent.append_child("mode");
    SetAttrInt(mode, "width", m_canvasWidth);
    SetAttrInt(mode, "height", m_canvasHeight);
    SetAttrInt(mode, "modeType", GetModeType());
    if (IMemoRec* memo = GetMemo()) memo->Save(mode.append_child("memoRec"));
    return 1;
}

int IModeBuilderBase::Load(pugi::xml_node node) {
    // The size and type are written for information only: the canvas comes
    // from the restored scene, the class from the builder's owner.
    pugi::xml_node task = node.child("memoRec").child("task");
    if (!task) return 1;
    auto* memo = static_cast<CMemoTask*>(CMemoFactory::Instance()->Create(kMemoTask, nullptr, nullptr));
    memo->SetTypeFilter(&m_deferredRecords);
    memo->Load(task);
    SetMemo(memo);
    return 1;
}

int IModeBuilderBase::ApplyMemo(IMemoRec* memo) {
    if (!memo) return 0;
    IRecTask* scene = EnsureScene();
    // The watermark sources belong to this builder, not to the scene: they
    // leave before the scene is emptied and come back on top afterwards.
    bool wtmrkShown = false;
    for (auto& [name, source] : m_wtmrkSources) wtmrkShown |= scene && source && scene->FindSource(name) == source;
    ShowWatermarks(scene, m_canvasWidth, m_canvasHeight, false);
    if (scene) scene->RemoveAll(true);
    if (memo != m_memo) CMemoFactory::Instance()->Release(&m_memo);
    SetMemo(memo);
    memo->Apply(scene, nullptr);
    ResizeCanvas(0, 0);
    if (wtmrkShown) ShowWatermarks(scene, m_canvasWidth, m_canvasHeight, true);
    return 1;
}

IMemoRec* IModeBuilderBase::UpdateMemo() {
    ShowWatermarks(m_scene, m_canvasWidth, m_canvasHeight, false);
    if (!m_scene) return m_memo;
    CMemoFactory::Instance()->Release(&m_memo);
    m_memo = CMemoFactory::Instance()->Create(kMemoTask, m_scene, nullptr);
    return m_memo;
}

int IModeBuilderBase::SetRecord(int start) {
    if (!start) return StopRecord();
    if (!m_output) return 0;
    if (m_output->Has(kRecActive) || m_output->Has(kRecStarting)) return 1;
    IModeRecordHost* host = ModeRecordHost();
    // libobs may idle at a low frame rate: the full one comes back before the
    // canvas is sized and the countdown runs, and the output holds it from its
    // start. A recording of sound takes no frames and lets the video idle.
    std::optional<ombrilo::engine::CFullVideoHold> fullRate;
    if (GetModeType() != kModeVoice) fullRate.emplace();
    ResizeCanvas(0, 0);
    if (PrepareOutput() != kModeDone) {
        SetOutput(nullptr);
        return 0;
    }
    TellMissingWatermarks();
    if (host) host->MinimizeMainWindow();
    ShowModeWindow(0, true);
    SOUI::HWND companion = GetModeWindow();
    if (host) host->UpdateFlow(true, true);
    AddAudioSources();
    m_output->Add(kRecStarting);
    if (m_countdown && host && host->GetRecordSettings().countdown) {
        IRecSrcMonitor* mon = FindSourceMonitor(m_scene, kRecSrcMonitor);
        if (!host->RunCountdown(companion, companion ? 0 : (mon ? mon->GetMonitor() : 0))) {
            // A countdown closed before its end cancels the start.
            m_output->Remove(kRecStarting);
            if (m_settingsAudio && m_scene)
                for (int type : {kRecSrcADevIn, kRecSrcADevOut, kRecSrcClickSound}) m_scene->RemoveAllOfType(type);
            ShowModeWindow(0, false);
            host->UpdateFlow(false, false);
            SetOutput(nullptr);
            return 0;
        }
    }
    m_keepAwake = std::make_shared<CSysHibernateDisable>();
    m_keepAwake->Start();
    if (!m_output->Start()) {
        // The engine refused: everything the start put up goes again, the
        // main window comes back with the reason.
        m_keepAwake.reset();
        m_output->Remove(kRecStarting);
        if (m_settingsAudio && m_scene)
            for (int type : {kRecSrcADevIn, kRecSrcADevOut, kRecSrcClickSound}) m_scene->RemoveAllOfType(type);
        ShowModeWindow(0, false);
        if (host) {
            host->UpdateFlow(false, false);
            host->OnRecordError(FormatString(TrText(L"录制无法开始，详细原因已写入日志：%ls").c_str(),
                                             StrU82W(ombrilo::GetLogFilePath())));
        }
        SetOutput(nullptr);
        if (host) host->UpdateModeUI();
        return 0;
    }
    return 1;
}

void IModeBuilderBase::TellMissingWatermarks() {
    IModeRecordHost* host = ModeRecordHost();
    if (!host || !m_scene) return;
    std::wstring missing;
    for (auto& [name, source] : m_wtmrkSources) {
        if (!source || m_scene->FindSource(name) != source) continue;
        auto* img = dynamic_cast<CMemoImg*>(m_wtmrkMemos[name].get());
        std::error_code ec;
        if (!img || std::filesystem::is_regular_file(std::filesystem::u8path(img->m_path), ec)) continue;
        missing += (missing.empty() ? L"" : L", ") + GetPathFileName(StrU82W(img->m_path), true);
    }
    if (missing.empty()) return;
    ombrilo::LogLine(ombrilo::LogLevel::Warning, "modes",
                     "recording without missing image watermarks: " + StrW2U8(missing));
    host->ShowTip(TrText(L"提示"), TrText(L"图片水印的文件已不存在，本次录制将不包含该水印：") + L" " + missing,
                  TrText(L"确定"), L"");
}

int IModeBuilderBase::PrepareOutput() {
    IModeRecordHost* host = ModeRecordHost();
    if (!m_output || !host) return -1;
    CModeRecordSettings s = host->GetRecordSettings();
    CRecOutputParams p = m_output->GetParams();
    // Said before the main window goes: a folder that cannot take the file
    // would otherwise end the start in the engine's log only.
    const int made = s.outDir.empty() ? ENOENT : MakeFolder(s.outDir);
    const int writable = made ? made : ProbeFolderWritable(s.outDir);
    if (made || writable) {
        const wchar_t* what = made ? L"输出目录创建失败（%ls），请检查输出目录：%ls"
                                   : L"无法在输出目录中创建录制文件（%ls），请检查输出目录：%ls";
        ombrilo::LogFormat(ombrilo::LogLevel::Warning, "modes", "output folder %s: %s", StrW2U8(s.outDir).c_str(),
                           std::strerror(made ? made : writable));
        host->ShowTip(TrText(L"提示"),
                      FormatString(TrText(what).c_str(), FolderErrorText(made ? made : writable), s.outDir),
                      TrText(L"确定"), L"");
        return -1;
    }
    p.videoAddWtmark = false;
    p.audioAddWtmark = false;
    p.videoWtmarkPath.clear();
    p.audioWtmarkPath.clear();
    p.hwEncode = s.hwEncode;
    const bool audioOnly = GetModeType() == kModeVoice;
    p.needVideo = !audioOnly;
    p.needAudio = true;
    std::wstring ext = audioOnly ? s.audioExt : s.videoExt;
    RecordFileNames names = MakeRecordFileNames(s.outDir, MakeFileTimeStamp(), ext);
    p.path = StrW2U8(names.path);
    p.subsectionDir = StrW2U8(s.outDir);
    p.subsectionName = StrW2U8(names.name);
    p.subsectionExt = StrW2U8(ext);
    p.subsectionDuration = s.subsectionOpen && s.subsectionType == 1 ? int32_t(s.subsectionDuration) : 43200000;
    p.subsectionFileSize = s.subsectionOpen && s.subsectionType == 2 ? int32_t(s.subsectionSize / 1048576) : 0;
    p.limitDuration = s.autoStopEnable && s.autoStopType == 1 ? int32_t(s.autoStopTime) : 0;
    p.limitFileSize = s.autoStopEnable && s.autoStopType == 2 ? int32_t(s.autoStopSize / 1048576) : 0;
    p.quality = s.qualityLevel;
    if (s.resolutionFound) {
        if (s.resolutionId == -1) {
            p.scaleWidth = p.scaleHeight = -1;
        } else if (s.resolutionId == 0) {
            p.scaleWidth = int(float(m_canvasWidth) * s.resolutionScale);
            p.scaleHeight = int(float(m_canvasHeight) * s.resolutionScale);
        } else {
            p.scaleWidth = s.resolutionWidth;
            p.scaleHeight = s.resolutionHeight;
        }
    }
    if (audioOnly) {
        p.audioBitrate = p.flacLevel = p.oggQuality = int32_t(s.audioQuality);
        p.sampleRate = s.audioSampleRate;
        // The record leaves the channel count open; stereo, as the engine's
        // audio runs.
        if (p.channels <= 0) p.channels = 2;
    } else {
        p.audioBitrate = std::min(s.qualityLevel * 64, 192);
        p.channels = -1;
        p.sampleRate = -1;
    }
    m_output->SetParams(p);
    if (auto* recall = dynamic_cast<COutRecallOfNormal*>(m_output->GetRecall())) {
        recall->SetParams(p);
        recall->SetModeType(GetModeType());
    }
    return kModeDone;
}

int IModeBuilderBase::AddAudioSources() {
    IModeRecordHost* host = ModeRecordHost();
    if (!m_settingsAudio || !m_scene || !host) return kModeNotDone;
    m_scene->RemoveAllOfType(kRecSrcADevIn);
    m_scene->RemoveAllOfType(kRecSrcADevOut);
    CModeRecordSettings s = host->GetRecordSettings();
    if (s.microphone) host->ConfigureSource(m_scene->CreateSource(kRecSrcADevIn));
    if (s.systemSound) host->ConfigureSource(m_scene->CreateSource(kRecSrcADevOut));
    if (s.clickSound) host->ConfigureSource(m_scene->CreateSource(kRecSrcClickSound));
    return kModeDone;
}

int IModeBuilderBase::StopRecord() {
    if (!m_output) return kModeNotDone;
    if (!m_output->Has(kRecActive)) {
        SetOutput(nullptr);
        return kModeRefused;
    }
    if (m_scene)
        for (int type : {kRecSrcADevIn, kRecSrcADevOut, kRecSrcClickSound}) m_scene->RemoveAllOfType(type);
    m_keepAwake.reset();
    IModeRecordHost* host = ModeRecordHost();
    if (host) host->ShowSaving(TrText(L"正在保存文件，请稍候..."));
    if (host) host->UpdateFlow(false, false);
    m_output->Stop(false);
    ShowModeWindow(0, false);
    SetOutput(nullptr);
    return kModeDone;
}

int IModeBuilderBase::SetPause(int pause) {
    if (!m_output) return 0;
    if (pause && m_output->Has(kRecActive))
        m_output->Pause();
    else if (!pause && m_output->Has(kRecPaused))
        m_output->Resume();
    return 1;
}

bool IModeBuilderBase::IsRecording() const { return m_output && m_output->Has(kRecActive); }

std::wstring IModeBuilderBase::PrepareScreenshotPath() {
    IModeRecordHost* host = ombrilo::modes::ModeRecordHost();
    if (!host) return {};
    CModeRecordSettings s = host->GetRecordSettings();
    if (s.outDir.empty()) return {};
    // A screenshot may come outside a recording, before any recording made
    // the folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(StrW2U8(s.outDir), ec)) MakeDirTree(s.outDir);
    return MakeScreenshotPathIn(s.outDir, s.imageExt);
}

void IModeBuilderBase::ReportScreenshotFailed() {
    using ombrilo::modes::TrText;
    if (IModeRecordHost* host = ombrilo::modes::ModeRecordHost())
        host->ShowTip(TrText(L"提示"), TrText(L"截图保存失败，请检查输出目录"), TrText(L"确定"), L"");
}

int IModeBuilderBase::SaveScreenshot(const CRecRect* area) {
    IModeRecordHost* host = ombrilo::modes::ModeRecordHost();
    if (!host) return -1;
    const std::wstring path = PrepareScreenshotPath();
    CGdiScreenGrab grab;
    CRecRect flashed;
    if (area) {
        grab.SetArea(0, area->left, area->top, area->right, area->bottom);
        flashed = *area;
    } else {
        grab.SetWholeSource(0);
        SysRect whole = grab.GetSourceRect(0);
        flashed = CRecRect(whole.left, whole.right, whole.top, whole.bottom);
    }
    if (path.empty() || grab.SaveToFile(path) != 0) {
        ReportScreenshotFailed();
        return -1;
    }
    host->Flash(flashed);
    return 0;
}
