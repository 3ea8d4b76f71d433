// The mode list and its file on a real engine: the file's exact form, the
// scenes coming back in a second process, hostile and damaged files, a
// mutation run over the loader and a save loop killed mid-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "common/PathUtil.h"
#include "common/Log.h"
#include "core/ModeList.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoTask.h"
#include "modes/tests/ModesTestEngine.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::pair<std::wstring, int>> kModes = {
    {L"Full Screen", 0},
    {L"Custom", 2},
    {L"Webcam", 3},
    {L"Split-screen Recording", 5},
    {L"Audio", 6},
    {L"Window Recording", 1},
    {L"Container for the webcam window", 4},
};

void BuildModes(CModeList& list) {
    for (const auto& [name, type] : kModes) list.GetOrCreate(name, type);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string RectText(const CRecRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::vector<fs::path> DamagedCopies(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0)
            found.push_back(e.path());
    return found;
}

// The data folder of the first process, shared with the second.
fs::path SharedFolder() { return fs::path(std::getenv("HOME")) / "modes-restart"; }

// Runs this program again with only `test` selected and the phase variable
// set; true when it exited cleanly.
bool RunChildPhase(const std::string& test) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("OMBRILO_MODELIST_PHASE", "1", 1);
        std::string filter = "--gtest_filter=" + test;
        execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Pictures load and texts render on libobs's side; their sizes show then.
void WaitForRects(IRecTask* scene) {
    for (int i = 0; i < 500; ++i) {
        bool all = true;
        for (IRecSrc* s : scene->ListInZOrder())
            if (s->GetType() == kRecSrcImg || s->GetType() == kRecSrcText) all = all && s->GetSize().width > 0;
        if (all) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool InChildPhase() { return std::getenv("OMBRILO_MODELIST_PHASE") != nullptr; }

}  // namespace

// First process: build the modes, add a picture and a time text to "Full
// Screen", apply watermarks, save.
TEST(ModeListPhase, WriteFirstProcess) {
    if (!InChildPhase()) GTEST_SKIP() << "runs as the first process of ModeListFile.SurvivesARestart";
    fs::create_directories(SharedFolder());
    CModeList list;
    BuildModes(list);
    ASSERT_EQ(list.SetCurrent(L"Full Screen"), 1);
    IRecTask* scene = list.GetScene(L"Full Screen");
    ASSERT_NE(scene, nullptr);
    std::string pic = WriteTestPicture(SharedFolder() / "pic.png");
    auto* img = dynamic_cast<IRecSrcImg*>(scene->CreateSource(kRecSrcImg));
    img->SetFile(pic);
    CRecItemInfo g;
    g.posX = 100, g.posY = 50, g.scaleX = g.scaleY = 0.5f, g.rotation = 90;
    scene->SetItemInfo(img->GetName(), g);
    auto* img2 = dynamic_cast<IRecSrcImg*>(scene->CreateSource(kRecSrcImg));
    img2->SetFile(pic);
    g.posX = 300, g.posY = 200, g.scaleX = g.scaleY = 1, g.rotation = 33.3f;
    scene->SetItemInfo(img2->GetName(), g);
    auto* text = dynamic_cast<IRecText*>(scene->CreateSource(kRecSrcText));
    text->SetTimeFormat("%Y", true);
    text->SetColor(-16777216);
    // The watermarks are the builder's and never reach the file.
    IModeBuilder* full = list.Get(L"Full Screen");
    auto [cw, ch] = full->GetCanvasSize();
    IRecSrc* wm = scene->CreateSource(kRecSrcImg);
    full->GetWtmrkSources()[wm->GetName()] = scene->RemoveSource(wm->GetName(), false);
    full->ShowWatermarks(scene, cw, ch, true);
    ASSERT_EQ(scene->ListOfType(kRecSrcImg).size(), 3u);
    // Wait until pictures and text are drawn so that their rectangles are real.
    WaitForRects(scene);
    std::ofstream(SharedFolder() / "text-rect") << RectText(scene->GetBoundingRect(text->GetName()));
    std::ofstream(SharedFolder() / "img-rects")
        << RectText(scene->GetBoundingRect(img->GetName())) << " " << RectText(scene->GetBoundingRect(img2->GetName()));
    ASSERT_EQ(list.Save(ombrilo::WidePath(SharedFolder() / "data-info-modes.xml")), 1);
}

TEST(ModeListFile, SurvivesARestart) {
    if (InChildPhase()) GTEST_SKIP();
    fs::remove_all(SharedFolder());
    ASSERT_TRUE(RunChildPhase("ModeListPhase.WriteFirstProcess"));
    const fs::path file = SharedFolder() / "data-info-modes.xml";
    std::string written = ReadAll(file);

    // Byte for byte the expected file, with the machine-dependent values
    // (folder, text size, picture rectangles) put in.
    std::string golden = ReadAll(fs::path(OMBRILO_SOURCE_DIR) / "core/tests/data/data-info-modes.golden.xml");
    std::string imgRects = ReadAll(SharedFolder() / "img-rects");
    Replace(golden, "@DIR@", SharedFolder().string());
    Replace(golden, "@TEXT_RECT@", ReadAll(SharedFolder() / "text-rect"));
    Replace(golden, "@IMG1_RECT@", imgRects.substr(0, imgRects.find(' ')));
    Replace(golden, "@IMG2_RECT@", imgRects.substr(imgRects.find(' ') + 1));
    EXPECT_EQ(written, golden);

    // Second process (this one): the same sources in the same order and place.
    CModeList list;
    BuildModes(list);
    ASSERT_EQ(list.Load(ombrilo::WidePath(file)), 1);
    IRecTask* scene = list.GetScene(L"Full Screen");
    std::vector<int> kinds;
    for (IRecSrc* s : scene->ListInZOrder()) kinds.push_back(s->GetType());
    EXPECT_EQ(kinds, (std::vector<int>{kRecSrcMonitor, kRecSrcImg, kRecSrcImg, kRecSrcText}));
    auto imgs = scene->ListOfType(kRecSrcImg);
    ASSERT_EQ(imgs.size(), 2u);
    std::vector<float> rotations;
    for (IRecSrc* s : imgs) rotations.push_back(scene->GetItemInfo(s->GetName()).rotation);
    std::sort(rotations.begin(), rotations.end());
    EXPECT_NEAR(rotations[0], 33.3f, 1e-4);
    EXPECT_NEAR(rotations[1], 90.0f, 1e-4);
    auto* text = dynamic_cast<IRecText*>(scene->ListOfType(kRecSrcText).front());
    EXPECT_TRUE(text->GetTimeFormatEnable());
    EXPECT_EQ(text->GetTimeFormatText(), "%Y");
    // Saved again unchanged, the file is the same.
    list.SetCurrent(L"Full Screen");
    WaitForRects(scene);
    fs::path again = SharedFolder() / "again.xml";
    ASSERT_EQ(list.Save(ombrilo::WidePath(again)), 1);
    EXPECT_EQ(ReadAll(again), written);
}

TEST(ModeList, NamesCurrentEntriesAndItemsByName) {
    if (InChildPhase()) GTEST_SKIP();
    CModeList list;
    BuildModes(list);
    EXPECT_EQ(list.SetCurrent(L"Nope"), 0);
    EXPECT_EQ(list.GetCurName(), L"");
    EXPECT_EQ(list.SetCurrent(L"Audio"), 1);
    EXPECT_EQ(list.SetCurrent(L"Full Screen"), 1);
    EXPECT_EQ(list.GetPrevName(), L"Audio");
    EXPECT_EQ(list.SetCurrent(L"Nope"), 0);
    EXPECT_EQ(list.GetCurName(), L"Full Screen");
    EXPECT_EQ(list.GetPrevName(), L"Audio");

    std::vector<std::wstring> order;
    list.Set(L"Task Scheduler", nullptr, false);
    list.ForEach([&](const std::wstring& name, IModeBuilder*) {
        order.push_back(name);
        return true;
    });
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Audio", L"Container for the webcam window", L"Custom", L"Full Screen",
                                                L"Split-screen Recording", L"Task Scheduler", L"Webcam",
                                                L"Window Recording"}));
    int visited = 0;
    list.ForEach([&](const std::wstring&, IModeBuilder*) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);

    // Items are matched by name: another order and an unknown name load the
    // same way; "Task Scheduler" in the file is skipped.
    fs::path file = ModesTestFolder() / "order.xml";
    WriteAll(file,
             "<?xml version=\"1.0\"?>\n<content curMode=\"Audio\">\n"
             "<item name=\"Task Scheduler\" mode=\"0\"><mode><memoRec><task type=\"0\"><img path=\"/x\" type=\"4\" />"
             "</task></memoRec></mode></item>\n"
             "<item name=\"Unknown\" mode=\"0\" />\n"
             "<item name=\"Full Screen\" mode=\"6\"><mode width=\"abc\" height=\"0x10\" modeType=\"6\">"
             "<memoRec><task type=\"0\"><monitor index=\"0\" type=\"1\" /><adev isIn=\"true\" type=\"6\" />"
             "</task></memoRec></mode></item>\n"
             "<item name=\"Audio\"><mode /></item>\n"
             "</content>\n");
    ASSERT_EQ(list.Load(ombrilo::WidePath(file)), 1);
    std::vector<int> kinds;
    for (IRecSrc* s : list.GetScene(L"Full Screen")->ListInZOrder()) kinds.push_back(s->GetType());
    EXPECT_EQ(kinds, (std::vector<int>{kRecSrcMonitor, kRecSrcADevIn}));
    EXPECT_TRUE(list.GetScene(L"Audio")->ListInZOrder().empty());
    EXPECT_EQ(list.Get(L"Task Scheduler"), nullptr);

    // Entries without builder are not written; curMode still names the mode.
    fs::path out = ModesTestFolder() / "out.xml";
    ASSERT_EQ(list.Save(ombrilo::WidePath(out)), 1);
    std::string text = ReadAll(out);
    EXPECT_NE(text.find("<content curMode=\"Full Screen\">"), std::string::npos);
    EXPECT_EQ(text.find("Task Scheduler"), std::string::npos);
    // A save that cannot write says so and leaves no file behind.
    fs::path blocked = ModesTestFolder() / "blocked";
    fs::create_directories(blocked / "data-info-modes.xml");
    EXPECT_EQ(list.Save(ombrilo::WidePath(blocked / "data-info-modes.xml")), 0);
    EXPECT_FALSE(list.GetLastError().empty());
}

TEST(ModeList, HostileFilesLoadAsDefaultsAndDamagedOnesAreKept) {
    if (InChildPhase()) GTEST_SKIP();
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    struct Case {
        const char* what;
        std::string bytes;
        bool damaged;                               // kept aside and answered 0
        std::vector<int> kinds = {kRecSrcMonitor};  // the full-screen scene afterwards
    } cases[] = {
        {"empty", "", true},
        {"not xml", "\x01\x02garbage", true},
        {"truncated", "<?xml version=\"1.0\"?>\n<content curMode=\"Full Screen\">\n\t<item name=\"Full Screen\"", true},
        {"other root", "<other><item name=\"Full Screen\" /></other>", true},
        {"deep nesting", "<content>" + deep, true},
        // Far larger than a mode list can be, and one value far too long.
        {"huge attribute",
         "<content><item name=\"Full Screen\"><mode><memoRec><task><img type=\"4\" path=\"" +
             std::string(8 << 20, 'x') + "\" /></task></memoRec></mode></item></content>",
         true},
        {"long attribute",
         "<content><item name=\"Full Screen\"><mode><memoRec><task><img type=\"4\" path=\"" + std::string(20000, 'x') +
             "\" /></task></memoRec></mode></item></content>",
         true},
        {"wrong types",
         "<content><item name=\"Full Screen\"><mode><memoRec><task type=\"zz\"><monitor type=\"1\" index=\"-9\" "
         "pos=\"a,b,c\" crop=\"1,2\" rotate=\"nan\" scale=\",\" rect=\"x\" /><text type=\"5\" color1=\"0xFF\" "
         "/></task></memoRec></mode></item></content>",
         false,
         {kRecSrcMonitor, kRecSrcText}},
    };
    for (const auto& c : cases) {
        fs::path dir = ModesTestFolder() / c.what;
        fs::create_directories(dir);
        fs::path file = dir / "data-info-modes.xml";
        WriteAll(file, c.bytes);
        CModeList list;
        BuildModes(list);
        int answer = list.Load(ombrilo::WidePath(file));
        EXPECT_EQ(answer, c.damaged ? 0 : 1) << c.what;
        // Damaged files leave the default scene; the others hold what they say.
        IRecTask* scene = list.GetScene(L"Full Screen");
        ASSERT_NE(scene, nullptr) << c.what;
        std::vector<int> kinds;
        for (IRecSrc* s : scene->ListInZOrder()) kinds.push_back(s->GetType());
        EXPECT_EQ(kinds, c.kinds) << c.what;
        auto kept = DamagedCopies(file);
        if (c.damaged) {
            EXPECT_FALSE(fs::exists(file)) << c.what;
            ASSERT_EQ(kept.size(), 1u) << c.what;
            EXPECT_EQ(ReadAll(kept[0]), c.bytes) << c.what;
            EXPECT_NE(list.GetLastError().find(ombrilo::WidePath(kept[0])), std::wstring::npos) << c.what;
            // Said in the log, with where it was kept.
            std::string log = ReadAll(ombrilo::GetLogFilePath());
            EXPECT_NE(log.find(file.string() + " "), std::string::npos) << c.what;
            EXPECT_NE(log.find(kept[0].string()), std::string::npos) << c.what;
        } else {
            EXPECT_TRUE(kept.empty()) << c.what;
        }
    }
}

TEST(ModeList, MutatedFilesNeverCrashTheLoader) {
    if (InChildPhase()) GTEST_SKIP();
    // A valid file with every kind of record as the seed.
    const std::string seed =
        "<?xml version=\"1.0\"?>\n<content curMode=\"Full Screen\">\n\t<item name=\"Full Screen\" mode=\"0\">\n"
        "\t\t<mode width=\"1280\" height=\"720\" modeType=\"0\">\n\t\t\t<memoRec>\n\t\t\t\t<task type=\"0\">\n"
        "\t\t\t\t\t<monitor index=\"0\" cursor=\"true\" compatable=\"false\" pos=\"0.00,0.00\" crop=\"0,0,0,0\" "
        "rotate=\"0\" scale=\"1.00,1.00\" rect=\"0,0,1280,720\" type=\"1\" />\n"
        "\t\t\t\t\t<window cursor=\"true\" compatable=\"false\" wndTitle=\"t\" wndClass=\"c\" wndExe=\"e\" "
        "wndHost=\"12345\" pos=\"1.00,2.00\" crop=\"0,0,0,0\" rotate=\"0\" scale=\"1.00,1.00\" rect=\"0,0,1,1\" "
        "type=\"2\" />\n"
        "\t\t\t\t\t<dshow id=\"cam\" dimension=\"640x480\" active=\"true\" pos=\"0.00,0.00\" crop=\"0,0,0,0\" "
        "rotate=\"0\" scale=\"1.00,1.00\" rect=\"0,0,0,0\" type=\"3\" />\n"
        "\t\t\t\t\t<img path=\"/nonexistent.png\" pos=\"0.00,0.00\" crop=\"0,0,0,0\" rotate=\"45\" "
        "scale=\"1.00,1.00\" rect=\"0,0,0,0\" type=\"4\" />\n"
        "\t\t\t\t\t<text color1=\"1\" color2=\"2\" wordWrap=\"false\" timeEnable=\"false\" font=\"Sans\" "
        "text=\"hi\" timeFormat=\"\" pos=\"0.00,0.00\" crop=\"0,0,0,0\" rotate=\"0\" scale=\"1.00,1.00\" "
        "rect=\"0,0,0,0\" type=\"5\" />\n"
        "\t\t\t\t\t<adev isIn=\"false\" muted=\"true\" volume=\"0.5\" id=\"default\" pos=\"0.00,0.00\" "
        "crop=\"0,0,0,0\" rotate=\"0\" scale=\"1.00,1.00\" rect=\"0,0,0,0\" type=\"6\" />\n"
        "\t\t\t\t</task>\n\t\t\t</memoRec>\n\t\t</mode>\n\t</item>\n</content>\n";
    std::mt19937 rng(20261217);
    const std::string alphabet = "<>/=\"' ,.-0123456789xtype\t\n&;";
    CModeList list;
    BuildModes(list);
    fs::path dir = ModesTestFolder();
    int loaded = 0, rejected = 0;
    const int runs = 400;
    for (int i = 0; i < runs; ++i) {
        std::string bytes = seed;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0: bytes[at] = static_cast<char>(rng() % 256); break;
                case 1: bytes.erase(at, 1 + rng() % 16); break;
                case 2: bytes.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                default: bytes.insert(at, bytes.substr(at, rng() % 64)); break;
            }
        }
        fs::path file = dir / ("m" + std::to_string(i) + ".xml");
        WriteAll(file, bytes);
        (list.Load(ombrilo::WidePath(file)) == 1 ? loaded : rejected)++;
        ASSERT_NE(list.GetScene(L"Full Screen"), nullptr);
    }
    std::cout << "mutation run: " << runs << " files, " << loaded << " loaded, " << rejected << " rejected\n";
    EXPECT_EQ(loaded + rejected, runs);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(rejected, 0);
}

TEST(ModeListPhase, SaveLoop) {
    if (!InChildPhase()) GTEST_SKIP() << "runs as the child of ModeListFile.KilledSaveLeavesAWholeFile";
    CModeList list;
    BuildModes(list);
    list.SetCurrent(L"Full Screen");
    const std::wstring path = ombrilo::WidePath(SharedFolder() / "loop" / "data-info-modes.xml");
    std::ofstream(SharedFolder() / "loop" / "ready") << "1";
    for (;;) list.Save(path);
}

TEST(ModeListFile, KilledSaveLeavesAWholeFile) {
    if (InChildPhase()) GTEST_SKIP();
    fs::remove_all(SharedFolder() / "loop");
    fs::create_directories(SharedFolder() / "loop");
    const fs::path file = SharedFolder() / "loop" / "data-info-modes.xml";
    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
        fs::remove(SharedFolder() / "loop" / "ready");
        pid_t pid = fork();
        if (pid == 0) {
            setenv("OMBRILO_MODELIST_PHASE", "1", 1);
            execl("/proc/self/exe", "child", "--gtest_filter=ModeListPhase.SaveLoop", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 2000 && !fs::exists(SharedFolder() / "loop" / "ready"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + rng() % 300));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(fs::exists(file)) << round;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str())) << round;
        EXPECT_TRUE(doc.child("content").child("item")) << round;
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);
    return RUN_ALL_TESTS();
}
