#pragma once
// The business object: root of the application core. It owns the recorded-
// file list, the watermark holder, the recording controller, a worker-thread
// manager and the settings store, and offers what the shell's windows call
// when the user starts the program, picks a mode, records, changes settings
// or closes the program. One per process; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/MgrThreadTask.h"
#include "common/StateUtil.h"
#include "core/AdapterListFile.h"
#include "core/FileSetting.h"
#include "core/MgrWtmrk.h"
#include "core/RecordCtrl.h"
#include "core/Singleton.h"

class IModeBuilder;
class IRecOutput;
struct CRecordedFileInfo;

namespace ombrilo::core {
class IBllMainUI;
class CBllRecordHost;
}  // namespace ombrilo::core

// One global hot key: (un)registers it on the main window and sets its status
// (0 registered, -1 refused, 100 not registered). A null record does nothing.
void RegisterOneHotkey(bool enable, CHotkeyInfo* info);

class CBllMain : public CStateUtil, public CSingleton<CBllMain> {
public:
    // Bit of the business object's own flag word.
    enum : uint32_t { kExitAfterRecording = 1 };
    // Limits of the once-a-second check.
    static constexpr uint64_t kMinFreeBytes = 209715200;     // 200 MiB
    static constexpr uint64_t kMaxGifBytes = 2147483648ULL;  // 2 GiB

    ~CBllMain() override;

    CAdapterListFile* GetFileList() { return &m_fileList; }
    CMgrWtmrk* GetWtmrkMgr() { return &m_wtmrk; }
    CRecordCtrl* GetRecordCtrl() { return &m_recordCtrl; }
    CModeList* GetModeList() { return m_recordCtrl.GetModeList(); }
    CMgrThreadTask* GetThreadMgr() { return &m_threads; }
    CFileSetting* GetSetting() { return &m_setting; }

    int Start();
    int SelectMode(int newId, int prevId);
    int PrepareCurrentMode();
    static std::wstring ModeNameOfCommand(int commandId);
    // The mode name of a `ui_mode` value; empty for 4 and unknown values.
    static std::wstring ModeNameOfType(int modeType);
    void RegisterHotkeys(bool enable, int id);
    void UpdateHotkey(bool enable, int id);
    void ShowOptionsDialog();
    void ShowKeyboardOptions();
    void EditWatermarks();
    void RefreshMainView();
    void UpdateModeUI();

    // The record button: 0 when nothing was done, else 1.
    int ToggleRecord();
    // 1 when the program may close now, 0 when it stays open.
    int ConfirmClose();
    // 0 allowed; -1 refused (the switch is set back to 0).
    int CheckSplitAndStop(int& on);
    bool IsIdle();
    // Once a second while recording: 0 running on (also after an automatic
    // stop), 1 stopped for lack of disk space, 2 no output, 3 GIF limit.
    int OnRecordTick(int seconds);

    // The output's events after the receivers handed them to the main thread.
    void AddRecordedFile(const CRecordedFileInfo& file);
    void OnRecordEnded(IRecOutput* output);

    // The windows above the core; installed by the shell before the first
    // Instance() call (tests install a double). May be null.
    static void SetUI(ombrilo::core::IBllMainUI* ui);
    static ombrilo::core::IBllMainUI* GetUI();
    // Free bytes of the volume holding a folder; false when the volume cannot
    // be determined (the check is then skipped). Tests replace it.
    using FreeSpaceFn = std::function<bool(const std::wstring& folder, uint64_t& freeBytes)>;
    static void SetFreeSpaceProvider(FreeSpaceFn provider);
    // Usage report of a finished recording; the web services install it.
    using RecordDoneReporter = std::function<void(const CRecFileItem&, IModeBuilder*, CFileSetting*)>;
    static void SetRecordDoneReporter(RecordDoneReporter reporter);

    // The action after an automatic stop that is due at exit: 0 none,
    // 1 hibernate, 2 shut down.
    int GetPendingPowerAction() const { return m_pendingPowerAction; }
    // The shell calls this once when the program exits; true when an action
    // was carried out.
    bool RunPendingPowerAction();
    // Carries out an action taken from GetPendingPowerAction() (the shell
    // runs it last, once everything is saved); true when it was done.
    static bool RunPowerAction(int action);
    // The end of the session or a termination signal: a running recording is
    // stopped and the program exits once its file is finished; without one
    // it exits at once. Nothing is asked.
    void ExitWithoutAsking();

private:
    friend class CSingleton<CBllMain>;
    CBllMain();

    int ShowTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok,
                const std::wstring& cancel);
    // The list lets go of its view, and the main window closes for exit.
    void CloseNow();
    // Stops the current recording from the once-a-second check.
    void StopFromTick(bool byLimit, const char* reason);

    // The modes reach the core through this; built first, gone last.
    std::unique_ptr<ombrilo::core::CBllRecordHost> m_host;
    CAdapterListFile m_fileList;
    CMgrWtmrk m_wtmrk;
    CRecordCtrl m_recordCtrl;
    CMgrThreadTask m_threads;
    CFileSetting m_setting;

    int m_pendingPowerAction = 0;
    // The output the once-a-second check stopped because its limit was
    // reached; an output the engine stopped itself at its limit has no stop
    // request at all.
    IRecOutput* m_limitStopped = nullptr;
};
