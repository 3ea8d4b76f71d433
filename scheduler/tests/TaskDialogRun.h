#pragma once
// What the task dialog's tests share: a task manager whose tasks record
// nothing, a fixture with its task list in a temporary folder, and a modal
// run of the dialog driven once it shows.
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CappedSemaphore.h"
#include "common/tests/TestDir.h"
#include "uikit/SDlgBase.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "scheduler/AdpaterTimerTask.h"
#include "scheduler/DlgOptionTimerTask.h"
#include "scheduler/MgrRecTimer.h"
#include "uikit/ModalWndStack.h"

namespace ombrilo::scheduler::test {

// Runs until stopped, like a recording; nothing is recorded.
class FakeTask : public ITimerTask {
public:
    bool Run() override {
        end.Acquire();
        return false;
    }
    bool Stop() override {
        end.Release();
        return false;
    }
    CCappedSemaphore end{0, 1};
};

// The manager with tasks that record nothing.
class FakeRunMgr : public CMgrRecTimer {
public:
    using CMgrRecTimer::CMgrRecTimer;

protected:
    TimerTaskPtr CreateTask(const CDataTimerRec&, COutRecallOfTimer*) override { return std::make_shared<FakeTask>(); }
};

// The task list of a fresh temporary folder behind the dialog's list
// adapter; the tips the dialog shows are kept in `tips`.
class TaskDialogTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tips.clear();
        SDlgOptionTimerTask::SetTipHandler(
            [this](SOUI::HWND, const std::wstring&, const std::vector<std::wstring>& lines) { tips.push_back(lines); });
        mgr = std::make_unique<FakeRunMgr>(TimerClock{}, 3'600'000, W("timer-log.txt"));
        mgr->LoadTasks(W("timer-queue-job.xml"), nullptr);
        adapter = new CAdpaterTimerTask;
        adapter->SetManager(mgr.get());
    }
    void TearDown() override {
        SDlgOptionTimerTask::SetTipHandler({});
        adapter->SetManager(nullptr);
        adapter->Release();
        mgr.reset();
        TempDirTest::TearDown();
    }
    std::vector<std::vector<std::wstring>> tips;
    std::unique_ptr<CMgrRecTimer> mgr;
    CAdpaterTimerTask* adapter = nullptr;
};

// Runs fn once the dialog is up; a dialog still open after a minute is
// closed by the modal stack, which fails the test instead of hanging it.
template <class Fn>
int RunDialogWith(SOUI::SDlgBase& dlg, Fn fn, int waitMs = 20000) {
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        CModalWndStack::Instance()->CloseAll();
    });
    watchdog.start(60000);
    QTimer::singleShot(0, [&dlg, fn, waitMs] {
        kittest::WaitFor([&] { return dlg.m_hWnd && dlg.GetHostWidget() && dlg.GetHostWidget()->isVisible(); }, waitMs);
        fn();
    });
    int result = dlg.DoModal(0);
    EXPECT_FALSE(timedOut) << "the dialog did not end by itself";
    return result;
}

}  // namespace ombrilo::scheduler::test
