// The on-screen tools as a viewer of the recording sees them: the screen is
// recorded through the engine into a real file, one frame is decoded with
// FFmpeg and its pixels are checked.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <obs.h>

#include "common/StrConv.h"
#include "dialogs/AdapterListWtmrk.h"
#include "dialogs/KeyMouseHook.h"
#include "dialogs/SDlgOptionWtmrk.h"
#include "dialogs/SDlgPaintTool.h"
#include "dialogs/SDlgTipKeyboardMouse.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/tests/RecallRecorder.h"
#include "modes/IModeWtmrk.h"
#include "modes/tests/ModesTestEngine.h"

// Last: it brings in Xlib, whose macros clash with the names above.
#include "dialogs/tests/ScreenProbe.h"

using namespace SOUI;
using namespace ombrilo::dialogs::test;
namespace fs = std::filesystem;

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);

// The engine's canvas: a 640 x 360 quarter of the 1280 x 720 test screen.
constexpr int kWidth = 640, kHeight = 360;

bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; }

int Count(const QImage& img, const QRect& area, const std::function<bool(QRgb)>& pred) {
    int n = 0;
    QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// Records the screen quarter whose top-left corner is `origin` for about
// `ms` and returns the last decoded frame (null on failure, with a test
// failure). `prepare` may add sources to the scene; `cleanup` takes them
// out again before the scene goes.
QImage RecordFrame(const std::string& name, QPoint origin, int ms, const std::function<void(IRecTask*)>& prepare = {},
                   const std::function<void(IRecTask*)>& cleanup = {}) {
    CCaptureEngine* engine = CCaptureEngine::Instance();
    IRecTask* task = engine->CreateTask();
    IRecSrc* monitor = task ? task->CreateSource(kRecSrcMonitor) : nullptr;
    EXPECT_NE(monitor, nullptr);
    if (!monitor) return {};
    task->SetCrop(monitor->GetName(), origin.x(), origin.y(), 1280 - kWidth - origin.x(), 720 - kHeight - origin.y());
    task->SetPos(monitor->GetName(), 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return task->GetBoundingRect(monitor->GetName()).Width() == kWidth; }, 10000));
    static_cast<CObsRecTask*>(task)->SetOutputChannel(0);
    if (prepare) prepare(task);

    const fs::path file = ModesTestFolder() / (name + ".mp4");
    const fs::path png = ModesTestFolder() / (name + ".png");
    RecallRecorder recall;
    IRecOutput* out = engine->CreateOutput(0);
    CRecOutputParams params;
    params.hwEncode = false;
    params.quality = 3;
    params.needAudio = false;
    params.path = file.string();
    bool recorded = out && out->SetParams(params);
    if (out) out->SetRecall(&recall);
    recorded = recorded && out->Start() && recall.WaitFor("start", 20000);
    if (recorded) {
        obs_output_t* raw = obs_get_output_by_name(out->GetName().c_str());
        EXPECT_TRUE(QTest::qWaitFor([&] { return raw && obs_output_get_total_frames(raw) > 0; }, 20000));
        obs_output_release(raw);
        // The tools' windows keep painting while the file grows.
        QTest::qWait(ms);
        recorded = out->Stop(false) && recall.WaitFor("deactivate", 30000);
    }
    EXPECT_TRUE(recorded) << name << ": " << (out ? out->GetLastError() : "no output");
    engine->FreeOutput(&out);
    if (cleanup) cleanup(task);
    obs_set_output_source(0, nullptr);
    engine->FreeTask(&task);
    if (!recorded) return {};

    std::string cmd = "ffmpeg -v error -y -sseof -0.4 -i '" + file.string() + "' -frames:v 1 '" + png.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    QImage frame(QString::fromStdString(png.string()));
    EXPECT_EQ(frame.size(), QSize(kWidth, kHeight)) << name;
    return frame.convertToFormat(QImage::Format_RGB32);
}

TEST(RecordedTools, TimeWatermarkChangesOnlyItsRectangle) {
    ColourWindow backdrop(QRect(0, 0, kWidth, kHeight), Qt::green);
    ASSERT_TRUE(backdrop.exposed());
    const fs::path listFile = ModesTestFolder() / "data-wtmrks.xml";
    auto list = CAdapterListWtmrk::Create(Utf82UnicodeStr(listFile.string()));
    {
        // Added and placed through the list dialog, which writes the file on close.
        SDlgOptionWtmrk dlg(list);
        dlg.Create(0);
        dlg.SendMessage(WM_INITDIALOG);
        ASSERT_TRUE(dlg.AddFromEditor(CAdapterListWtmrk::kKindTime, L"%04d-%02d-%02d %02d:%02d",
                                      L"face:DejaVu Sans;style:;size:48;flags:0", 0xFF0000FF));
        list->GetScene()->SetPos(list->GetItems().GetFirstKey(0), 200, 300);
        dlg.CloseWith(101);
    }
    std::ifstream in(listFile);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("timeEnable=\"true\" font=\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("timeFormat=\"%04d-%02d-%02d %02d:%02d\""), std::string::npos) << xml;

    QImage control = RecordFrame("control", QPoint(0, 0), 1500);
    IModeWtmrk marks;
    CRecRect mark;
    QImage marked = RecordFrame(
        "watermarked", QPoint(0, 0), 1500,
        [&](IRecTask* scene) {
            ASSERT_EQ(marks.ApplyWatermarks(list, scene, kWidth, kHeight), 0);
            marks.ShowWatermarks(scene, kWidth, kHeight, true);
            ASSERT_EQ(marks.GetWtmrkSources().size(), 1u);
            const std::string name = marks.GetWtmrkSources().begin()->first;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (mark = scene->GetBoundingRect(name)).Width() > 0; }, 10000));
        },
        [&](IRecTask*) { marks.ReleaseWatermarks(); });
    ASSERT_FALSE(control.isNull());
    ASSERT_FALSE(marked.isNull());
    ASSERT_GT(mark.Width(), 20);
    ASSERT_TRUE(QRect(0, 0, kWidth, kHeight).contains(QRect(mark.left, mark.top, mark.Width(), mark.Height())));

    // Encoding blurs edges by a block at most.
    QRect inside(mark.left, mark.top, mark.Width(), mark.Height());
    QRect around = inside.adjusted(-16, -16, 16, 16);
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool changed = !Near(control.pixel(x, y), marked.pixel(x, y), 40);
            if (inside.contains(x, y)) changedInside += changed;
            if (!around.contains(x, y)) changedOutside += changed;
        }
    EXPECT_GT(changedInside, inside.width() * inside.height() / 20);
    EXPECT_EQ(changedOutside, 0);
}

TEST(RecordedTools, PaintStrokesAreRecordedAndGoneAfterUndo) {
    ColourWindow backdrop(QRect(0, 0, kWidth, kHeight), Qt::green);
    ASSERT_TRUE(backdrop.exposed());
    SDlgPaintTool* tool = SDlgPaintTool::Instance();
    tool->CreateHidden();
    tool->ShowPaint(true, true);
    SPaintBoard* board = tool->GetPaint()->GetBoard();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board->window(), 10000));
    tool->SetSizeIndex(2);
    tool->OnToolClick(tool->FindChildByName(L"btn_rectangle"));
    ASSERT_EQ(std::system("xdotool mousemove 100 80 mousedown 1 mousemove 250 180 mousemove 400 280 mouseup 1"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count(board->GetCanvas(), QRect(100, 80, 300, 3), IsRed) > 250; }, 10000));

    QImage drawn = RecordFrame("strokes", QPoint(0, 0), 1500);
    tool->OnToolClick(tool->FindChildByName(L"btn_back"));
    QImage undone = RecordFrame("undone", QPoint(0, 0), 1500);
    tool->ShowPaint(false, true);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_FALSE(undone.isNull());
    // Red along every edge of the 6 px frame, none inside it.
    EXPECT_GT(Count(drawn, QRect(110, 81, 280, 4), IsRed), 200);
    EXPECT_GT(Count(drawn, QRect(110, 275, 280, 4), IsRed), 200);
    EXPECT_GT(Count(drawn, QRect(101, 90, 4, 180), IsRed), 120);
    EXPECT_GT(Count(drawn, QRect(395, 90, 4, 180), IsRed), 120);
    EXPECT_EQ(Count(drawn, QRect(115, 95, 270, 170), IsRed), 0);
    // (The tool bar's colour well, at the left edge, stays red.)
    EXPECT_EQ(Count(undone, QRect(90, 70, 320, 220), IsRed), 0);
    tool->SendMessage(WM_CLOSE);
    SDlgPaintTool::Release();
}

TEST(RecordedTools, KeystrokeOverlayLinesAreRecorded) {
    // The overlay sits near the bottom-left corner: record that quarter.
    const QPoint origin(0, 720 - kHeight);
    ColourWindow backdrop(QRect(origin, QSize(kWidth, kHeight)), Qt::green);
    ASSERT_TRUE(backdrop.exposed());
    SDlgTipKeyboardMouse* tip = SDlgTipKeyboardMouse::Instance();
    tip->CreateHidden();
    tip->SetEnable(true);
    ASSERT_EQ(std::system("xdotool type --delay 30 hello && xdotool key Return"), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tip->IsWindowVisible() && std::wstring(tip->GetLine(3)->GetWindowText()) == L"ENTER"; }, 15000));
    // Held on screen for the recording: the fade is what the other tests check.
    tip->KillTimer(SDlgTipKeyboardMouse::kFadeTimer);
    QImage frame = RecordFrame("keys", origin, 1500);
    CRect win = tip->GetWindowRect();
    CRect last = tip->GetLine(3)->GetWindowRect(), first = tip->GetLine(0)->GetWindowRect();
    tip->SetEnable(false);
    ASSERT_FALSE(frame.isNull());

    auto inFrame = [&](const CRect& line) {
        return QRect(win.left + line.left - origin.x(), win.top + line.top - origin.y(), line.Width(), line.Height());
    };
    const QRect enter = inFrame(last), hidden = inFrame(first);
    auto green = [](QRgb c) { return Near(c, qRgb(0, 255, 0), 60); };
    auto light = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
    // The "ENTER" line: its dark box with light letters in it.
    EXPECT_LT(Count(frame, enter, green), enter.width() * enter.height() / 10);
    EXPECT_GT(Count(frame, enter, light), 30);
    // No key for the top line: the backdrop shows there.
    EXPECT_GT(Count(frame, hidden.adjusted(8, 4, -8, -4), green), hidden.width() * hidden.height() / 2);
}

}  // namespace
