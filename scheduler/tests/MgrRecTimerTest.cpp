// The scheduled-recording manager: the task file, the failure log, adding,
// conflicts, finishing and removing, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "modes/IModeBuilder.h"
#include "scheduler/tests/TimerTestUtil.h"
#include "scheduler/MgrRecTimer.h"

using namespace ombrilo::scheduler;
using namespace ombrilo::scheduler::test;

namespace {

CDataTimerRec Rec(const std::wstring& name, const CTimerDate& date, int modeType = 0) {
    CDataTimerRec r;
    r.m_name = name;
    r.m_modeName = L"Full Screen";
    r.m_modeType = modeType;
    r.m_date = date;
    return r;
}

class ManagerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        UseBerlinTime();
        now = LocalTimeToMs(At(2025, 6, 10, 9, 0));
    }
    TimerClock Clock() {
        return [this] { return MsToLocalTime(now.load()); };
    }
    std::unique_ptr<CMgrRecTimer> Make() {
        return std::make_unique<CMgrRecTimer>(Clock(), 3'600'000, W("timer-log.txt"));
    }
    std::string Log() { return ReadFile(P("timer-log.txt")); }
    std::atomic<int64_t> now{0};
};

TEST_F(ManagerTest, TaskFileRoundTripsByteForByte) {
    const std::string golden =
        ReadFile(std::filesystem::path(OMBRILO_SOURCE_DIR) / "scheduler/tests/data/timer-queue-job.golden.xml");
    ASSERT_FALSE(golden.empty());
    WriteFile("timer-queue-job.xml", golden);
    {
        auto mgr = Make();
        ASSERT_EQ(mgr->LoadTasks(W("timer-queue-job.xml"), nullptr), 1);
        ASSERT_EQ(mgr->GetTaskCount(), 3);
        CDataTimerRec first = mgr->GetTaskAt(0);
        EXPECT_EQ(first.m_name, L"Morning");
        EXPECT_EQ(first.m_status, L"Pending");
        EXPECT_EQ(first.m_date.m_repeatKind, CTimerDate::kDaily);
        EXPECT_EQ(first.m_date.m_duration, 2 * kHour);
        ASSERT_NE(first.m_builder, nullptr);
        EXPECT_EQ(first.m_builder->GetModeType(), 0);
        EXPECT_NE(first.m_builder->GetMemo(), nullptr);
        CDataTimerRec audio = mgr->GetTaskAt(2);
        EXPECT_EQ(audio.m_modeType, 6);
        EXPECT_EQ(audio.m_date.m_repeatKind, CTimerDate::kOnce);
        EXPECT_EQ(TempDirTest::ReadFile(P("timer-queue-job.xml")), golden);
    }
    EXPECT_EQ(ReadFile(P("timer-queue-job.xml")), golden);
}

TEST_F(ManagerTest, LoadSkipsUnsetWindowsReadsBooleansAndHandlesPassedTimes) {
    WriteFile("timer-queue-job.xml", R"(<?xml version="1.0"?>
<content>
	<dataRec name="expired" modeName="Full Screen" modeType="0">
		<date year="2025" month="6" day="9" hour="8" minute="0" second="0" duration="600000" everyday="false" />
	</dataRec>
	<dataRec name="old daily" modeName="Audio" modeType="6">
		<date year="2025" month="6" day="7" hour="21" minute="15" second="0" duration="60000" everyday="1" />
	</dataRec>
	<dataRec name="yes daily" modeName="Audio" modeType="6">
		<date year="2025" month="6" day="10" hour="12" minute="0" second="0" duration="60000" everyday="yes" />
	</dataRec>
	<dataRec name="empty date" modeName="Audio" modeType="6">
		<date year="0" month="0" day="0" hour="0" minute="0" second="0" duration="0" everyday="false" />
	</dataRec>
	<dataRec name="no date" modeName="Audio" modeType="6" />
	<dataRec name="no builder" modeName="?" modeType="42">
		<date year="2025" month="6" day="20" hour="8" minute="0" second="0" duration="60000" everyday="false" />
	</dataRec>
</content>
)");
    auto mgr = Make();
    ASSERT_EQ(mgr->LoadTasks(W("timer-queue-job.xml"), nullptr), 1);
    ASSERT_EQ(mgr->GetTaskCount(), 3);
    // Two and a half days late: the first future occurrence, same time of day.
    EXPECT_EQ(mgr->GetTaskAt(0).m_name, L"yes daily");
    EXPECT_EQ(mgr->GetTaskAt(0).m_date.m_repeatKind, CTimerDate::kDaily);
    CDataTimerRec old = mgr->GetTaskAt(1);
    EXPECT_EQ(old.m_name, L"old daily");
    EXPECT_TRUE(SameStart(old.m_date.m_start, At(2025, 6, 10, 21, 15)));
    CDataTimerRec noBuilder = mgr->GetTaskAt(2);
    EXPECT_EQ(noBuilder.m_builder, nullptr);

    // The expired once task is logged once and left out of the file.
    const std::string log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(log.find(U16("\r\nTask Name: \"expired\"\r\nStart time: \"20250609_0800000000\"\r\nFailure Reason:")),
              std::string::npos);
    EXPECT_EQ(log.find(U16("old daily")), std::string::npos);
    std::string saved = ReadFile(P("timer-queue-job.xml"));
    EXPECT_EQ(saved.find("expired"), std::string::npos);
    EXPECT_NE(saved.find("day=\"10\" hour=\"21\" minute=\"15\""), std::string::npos);
}

TEST_F(ManagerTest, DamagedOrMissingFileLoadsNothingAndDamagedOneIsKeptAside) {
    {
        auto mgr = Make();
        EXPECT_EQ(mgr->LoadTasks(W("timer-queue-job.xml"), nullptr), 1);
        EXPECT_EQ(mgr->GetTaskCount(), 0);
        EXPECT_TRUE(mgr->GetLastError().empty());
    }
    WriteFile("timer-queue-job.xml", "<content><dataRec name=\"x\"><date year=");
    auto mgr = Make();
    EXPECT_EQ(mgr->LoadTasks(W("timer-queue-job.xml"), nullptr), 1);
    EXPECT_EQ(mgr->GetTaskCount(), 0);
    EXPECT_FALSE(mgr->GetLastError().empty());
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("timer-queue-job.xml.damaged-", 0) == 0) {
            ++aside;
            EXPECT_EQ(ReadFile(e.path()), "<content><dataRec name=\"x\"><date year=");
        }
    }
    EXPECT_EQ(aside, 1);
}

// A task whose date fields are not numbers in their range is left out, but
// the file as it was is copied aside first and the user is told.
TEST_F(ManagerTest, TasksWithUnparsableDatesAreDroppedOnlyAfterACopyIsKept) {
    const std::string good =
        R"(<date year="2025" month="6" day="20" hour="8" minute="0" second="0" duration="60000" everyday="false" />)";
    const std::string text = R"(<?xml version="1.0"?>
<content>
	<dataRec name="good" modeName="Audio" modeType="6">)" +
                             good + R"(</dataRec>
	<dataRec name="word year" modeName="Audio" modeType="6">
		<date year="twenty" month="6" day="21" hour="8" minute="0" second="0" duration="60000" everyday="false" />
	</dataRec>
	<dataRec name="month 13" modeName="Audio" modeType="6">
		<date year="2025" month="13" day="21" hour="8" minute="0" second="0" duration="60000" everyday="false" />
	</dataRec>
	<dataRec name="8am" modeName="Audio" modeType="6">
		<date year="2025" month="6" day="22" hour="8am" minute="0" second="0" duration="60000" everyday="false" />
	</dataRec>
	<dataRec name="no duration" modeName="Audio" modeType="6">
		<date year="2025" month="6" day="23" hour="8" minute="0" second="0" everyday="false" />
	</dataRec>
</content>
)";
    WriteFile("timer-queue-job.xml", text);
    std::vector<ombrilo::StoredFileNotice> notices;
    ombrilo::SetStoredFileHandler([](const ombrilo::StoredFileNotice&) {});  // what earlier tests left
    ombrilo::SetStoredFileHandler([&](const ombrilo::StoredFileNotice& n) { notices.push_back(n); });
    auto mgr = Make();
    ASSERT_EQ(mgr->LoadTasks(W("timer-queue-job.xml"), nullptr), 1);
    ombrilo::SetStoredFileHandler(nullptr);
    ASSERT_EQ(mgr->GetTaskCount(), 1);
    EXPECT_EQ(mgr->GetTaskAt(0).m_name, L"good");
    // Rewritten at once without them; the copy holds them all.
    const std::string saved = ReadFile(P("timer-queue-job.xml"));
    EXPECT_EQ(saved.find("month 13"), std::string::npos);
    EXPECT_NE(saved.find("good"), std::string::npos);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ombrilo::StoredFileNotice::Dropped);
    EXPECT_EQ(notices[0].path, P("timer-queue-job.xml").string());
    EXPECT_EQ(ReadFile(notices[0].keptAs), text);
}

TEST_F(ManagerTest, EveryChangeIsSavedAtOnce) {
    auto mgr = Make();
    ASSERT_EQ(mgr->LoadTasks(W("timer-queue-job.xml"), nullptr), 1);
    CTimerDate w = Window(At(2025, 6, 10, 10, 0), 2 * kHour);
    CDataTimerRec r = Rec(L"Two hours", w, 42);
    ASSERT_EQ(mgr->AddTask(w, r, nullptr), 1);
    std::string saved = ReadFile(P("timer-queue-job.xml"));
    EXPECT_NE(saved.find("<dataRec name=\"Two hours\" modeName=\"Full Screen\" modeType=\"42\">"), std::string::npos);
    EXPECT_NE(saved.find("duration=\"7200000\" everyday=\"false\""), std::string::npos);

    CTimerDate d = Window(At(2025, 6, 10, 18, 0), kHour, CTimerDate::kDaily);
    CDataTimerRec daily = Rec(L"Daily", d, 42);
    ASSERT_EQ(mgr->AddTask(d, daily, nullptr), 1);
    EXPECT_NE(ReadFile(P("timer-queue-job.xml")).find("everyday=\"true\""), std::string::npos);

    EXPECT_TRUE(mgr->RemoveTask(w));
    EXPECT_EQ(ReadFile(P("timer-queue-job.xml")).find("Two hours"), std::string::npos);
    EXPECT_FALSE(mgr->RemoveTask(w));

    // A finished daily record comes back one day later, pending.
    EXPECT_TRUE(mgr->SetTaskStatus(d, L"Running"));
    EXPECT_EQ(mgr->GetTask(d).m_status, L"Running");
    CDataTimerRec done = mgr->FinishTask(d);
    EXPECT_EQ(done.m_name, L"Daily");
    ASSERT_EQ(mgr->GetTaskCount(), 1);
    CDataTimerRec next = mgr->GetTaskAt(0);
    EXPECT_EQ(next.m_status, L"Pending");
    EXPECT_TRUE(SameStart(next.m_date.m_start, At(2025, 6, 11, 18, 0)));
    EXPECT_NE(ReadFile(P("timer-queue-job.xml")).find("day=\"11\" hour=\"18\""), std::string::npos);
    EXPECT_FALSE(mgr->SetTaskStatus(d, L"Running"));
    EXPECT_EQ(mgr->FinishTask(d).m_name, L"");
}

TEST_F(ManagerTest, AddRefusesWhatTheScheduleRefusesAndKeepsNothing) {
    auto mgr = Make();
    CTimerDate a = Window(At(2025, 6, 10, 10, 0), kHour);
    CDataTimerRec ra = Rec(L"a", a, 42);
    ASSERT_EQ(mgr->AddTask(a, ra, nullptr), 1);
    CTimerDate overlap = Window(At(2025, 6, 10, 10, 30), kHour);
    CDataTimerRec ro = Rec(L"b", overlap, 42);
    EXPECT_EQ(mgr->AddTask(overlap, ro, nullptr), 0);

    // A once window that has begun is refused, and not logged as expired
    // (the program is running).
    CTimerDate past = Window(At(2025, 6, 10, 8, 30), kHour);
    CDataTimerRec rp = Rec(L"past", past, 42);
    EXPECT_EQ(mgr->AddTask(past, rp, nullptr), 0);
    EXPECT_EQ(mgr->GetTaskCount(), 1);
    EXPECT_EQ(mgr->GetSchedule().GetCount(), 1);
    EXPECT_TRUE(Log().size() <= 2);  // at most the byte-order mark

    // A daily window already begun today moves to tomorrow.
    CTimerDate daily = Window(At(2025, 6, 10, 8, 30), kHour, CTimerDate::kDaily);
    CDataTimerRec rd = Rec(L"daily", daily, 42);
    ASSERT_EQ(mgr->AddTask(daily, rd, nullptr), 1);
    EXPECT_TRUE(SameStart(daily.m_start, At(2025, 6, 11, 8, 30)));
    EXPECT_TRUE(SameStart(rd.m_date.m_start, At(2025, 6, 11, 8, 30)));
    EXPECT_EQ(mgr->GetTaskCount(), 2);
    EXPECT_EQ(mgr->GetSchedule().GetCount(), 2);

    // Rows asked for beyond the end get an empty record.
    EXPECT_EQ(mgr->GetTaskAt(2).m_name, L"");
    EXPECT_FALSE(mgr->GetTaskAt(-1).m_date.IsSet());
    EXPECT_FALSE(mgr->GetRunningTask().m_date.IsSet());
}

TEST_F(ManagerTest, ConflictsByNameAndByTimeOfDay) {
    auto mgr = Make();
    CTimerDate daily9 = Window(At(2025, 6, 10, 9, 30), kHour, CTimerDate::kDaily);  // 09:30-10:30 daily
    CDataTimerRec rd = Rec(L"daily", daily9, 42);
    ASSERT_EQ(mgr->AddTask(daily9, rd, nullptr), 1);
    CTimerDate once = Window(At(2025, 6, 12, 20, 0), 30 * kMin);
    CDataTimerRec ro = Rec(L"evening", once, 42);
    ASSERT_EQ(mgr->AddTask(once, ro, nullptr), 1);

    struct Case {
        const wchar_t* name;
        CTimerDate date;
        size_t sameName;
        size_t overlaps;
    } cases[] = {
        // once tomorrow 10:00 against the daily 09:30: times of day overlap
        {L"new", Window(At(2025, 6, 11, 10, 0), 10 * kMin), 0, 1},
        // a name already stored conflicts even when the times are apart
        {L"evening", Window(At(2025, 6, 20, 6, 0), 10 * kMin), 1, 0},
        // a once window that ends before the daily window's current run
        {L"new", Window(At(2025, 6, 10, 9, 45), 10 * kMin), 0, 1},
        // daily from 20:10 tomorrow: after the once task's end on the 12th? no,
        // the 12th comes later, so times of day decide: 20:10 is inside 20:00-20:30
        {L"new", Window(At(2025, 6, 11, 20, 10), 10 * kMin, CTimerDate::kDaily), 0, 1},
        // daily starting after the once window: free
        {L"new", Window(At(2025, 6, 13, 20, 10), 10 * kMin, CTimerDate::kDaily), 0, 0},
        // wholly apart
        {L"new", Window(At(2025, 6, 11, 12, 0), 10 * kMin), 0, 0},
    };
    for (const Case& c : cases) {
        std::list<CTimerDate> names, overlaps;
        CDataTimerRec r = Rec(c.name, c.date);
        bool any = mgr->CheckConflicts(c.date, r, names, overlaps);
        EXPECT_EQ(names.size(), c.sameName) << c.date.m_start.wDay << " " << c.date.m_start.wHour;
        EXPECT_EQ(overlaps.size(), c.overlaps) << c.date.m_start.wDay << " " << c.date.m_start.wHour;
        EXPECT_EQ(any, c.sameName + c.overlaps > 0);
    }
}

TEST_F(ManagerTest, OnceTaskBeforeADailyStartingLaterHasNoConflict) {
    auto mgr = Make();
    // once today 10:00 for 30 minutes, stored
    CTimerDate once = Window(At(2025, 6, 10, 10, 0), 30 * kMin);
    CDataTimerRec ro = Rec(L"once", once, 42);
    ASSERT_EQ(mgr->AddTask(once, ro, nullptr), 1);
    // daily from 10:10 tomorrow: wholly after the once window
    CTimerDate daily = Window(At(2025, 6, 11, 10, 10), kHour, CTimerDate::kDaily);
    std::list<CTimerDate> names, overlaps;
    EXPECT_FALSE(mgr->CheckConflicts(daily, Rec(L"daily", daily), names, overlaps));
    // the same daily from 10:10 today overlaps by its time of day
    CTimerDate today = Window(At(2025, 6, 10, 10, 10), kHour, CTimerDate::kDaily);
    EXPECT_TRUE(mgr->CheckConflicts(today, Rec(L"daily", today), names, overlaps));
    EXPECT_EQ(overlaps.size(), 1u);
}

TEST_F(ManagerTest, FailureLogEntriesAppendInOrderAsUtf16WithCrLf) {
    now = LocalTimeToMs(At(2025, 3, 1, 7, 8, 9)) + 12;
    {
        auto mgr = Make();
        CDataTimerRec r = Rec(L"Täglich", Window(At(2025, 3, 1, 7, 0), kHour));
        mgr->LogFailure(kTimerFailBusy, r.m_date, r);
        EXPECT_NE(mgr->GetLastText().find(L"Task Name: \"Täglich\""), std::wstring::npos);
    }
    auto mgr = Make();  // a second run appends
    CDataTimerRec r = Rec(L"second", Window(At(2025, 3, 2, 7, 0), kHour));
    mgr->LogFailure(7, r.m_date, r);
    std::string log = Log();
    std::string first = U16("\r\n20250301_0708090012\r\nTask Name: \"T") + std::string("\xE4\0", 2) +
                        U16("glich\"\r\nStart time: \"20250301_0700000000\"\r\nFailure Reason:");
    ASSERT_EQ(log.substr(0, 2), "\xFF\xFE");
    size_t a = log.find(first);
    size_t b = log.find(U16("Task Name: \"second\"\r\nStart time: \"20250302_0700000000\"\r\nFailure Reason:\r\n"));
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(a, 2u);
    EXPECT_LT(a, b);
    EXPECT_EQ(log.find("\xFF\xFE", 2), std::string::npos);  // one mark only
    // No bare line feed anywhere.
    for (size_t i = 2; i + 1 < log.size(); i += 2) {
        if (log[i] == '\n' && log[i + 1] == 0) {
            EXPECT_EQ(log[i - 2], '\r') << i;
        }
    }
}

}  // namespace
