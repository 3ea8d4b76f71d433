// The program started over hostile stored files, as a user may have them:
// every stored file far larger than it can be, links where the settings and
// the logs belong, and temporary files of a save that was killed. It comes up
// with its defaults, sets each file aside (and says so), writes through no
// link, and removes the left-overs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;
namespace fs = std::filesystem;

namespace {

const char* kTitle = "Vornhal Screen Recorder";

fs::path Folder(const char* var) { return fs::path(std::getenv(var)) / "Ombrilo"; }

// A file of about `bytes` made of head, then `record` repeated, then tail:
// well-formed, only far too large.
void WriteLarge(const fs::path& file, const std::string& head, const std::string& record, const std::string& tail,
                size_t bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << head;
    std::string block;
    while (block.size() < (1 << 20)) block += record;
    for (size_t written = 0; written < bytes; written += block.size()) out << block;
    out << tail;
}

bool HasSetAside(const fs::path& file) {
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) return true;
    return false;
}

TEST(StoredFilesRun, OversizedAndLinkedFilesAreSetAsideAndTheProgramStartsWithDefaults) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const fs::path config = Folder("XDG_CONFIG_HOME"), data = Folder("XDG_DATA_HOME"), state = Folder("XDG_STATE_HOME");
    for (const fs::path& f : {config, data, state}) {
        fs::remove_all(f);
        fs::create_directories(f);
    }
    const fs::path outside = fs::path(std::getenv("XDG_CACHE_HOME")) / "outside";
    fs::create_directories(outside);
    const std::string precious = "not the program's file\n";
    for (const char* name : {"victim.ini", "victim.log", "victim.txt"})
        std::ofstream(outside / name, std::ios::binary) << precious;

    const size_t big = 50u << 20;
    const struct {
        fs::path file;
        std::string head, record, tail;
        size_t bytes;
    } large[] = {
        {config / "config-keyboard.ini", "[APP]\r\nenable=1\r\n[PAD]\r\n", "padding_key=some value\r\n", "", big},
        {data / "config.ini", "[service]\r\n", "pad=some value\r\n", "", 10u << 20},
        {data / "data-wtmrks.xml", "<?xml version=\"1.0\"?>\n<content><task type=\"0\">\n",
         "<text type=\"5\" name=\"w\" text=\"watermark\"/>\n", "</task></content>\n", big},
        {data / "data-info-modes.xml", "<?xml version=\"1.0\"?>\n<content curMode=\"Full Screen\">\n",
         "<item name=\"Custom\" mode=\"2\"/>\n", "</content>\n", 20u << 20},
        {data / "timer-queue-job.xml", "<?xml version=\"1.0\"?>\n<content>\n",
         "<dataRec name=\"x\" modeName=\"Audio\" modeType=\"6\"/>\n", "</content>\n", 20u << 20},
    };
    for (const auto& f : large) WriteLarge(f.file, f.head, f.record, f.tail, f.bytes);
    // One value of 10 MB in the list of recordings, a file within its size limit.
    WriteLarge(data / "data-info-files.xml", "<?xml version=\"1.0\"?>\n<content>\n<item path=\"/",
               std::string(4096, 'p'), ".mp4\"/></content>\n", 10u << 20);
    // Links where the settings and the logs belong.
    fs::create_symlink(outside / "victim.ini", config / "setting.ini");
    fs::create_symlink(outside / "victim.log", state / "ombrilo.log");
    fs::create_symlink(outside / "victim.txt", state / "timer-log.txt");
    // A save killed half-way, by a process long gone.
    std::ofstream(config / "setting.ini.tmp99999999-4") << "half";
    std::ofstream(data / "data-info-files.xml.tmp99999999-2") << "half";

    Program program(std::string(std::getenv("XDG_CACHE_HOME")) + "/stored-run.err");
    ASSERT_GT(program.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 120000);
    ASSERT_NE(win, 0u) << "the main window did not come up\n" << program.Stderr();

    std::vector<fs::path> setAside{config / "setting.ini", data / "data-info-files.xml"};
    for (const auto& f : large) setAside.push_back(f.file);
    for (const fs::path& file : setAside)
        EXPECT_TRUE(WaitUntil([&] { return HasSetAside(file); }, 10000)) << file << " was not set aside";
    for (const char* name : {"victim.ini", "victim.log", "victim.txt"})
        EXPECT_EQ(ReadFile((outside / name).string()), precious) << name << " was written through a link";
    EXPECT_FALSE(fs::is_symlink(state / "ombrilo.log"));
    EXPECT_FALSE(fs::exists(config / "setting.ini.tmp99999999-4"));
    EXPECT_FALSE(fs::exists(data / "data-info-files.xml.tmp99999999-2"));
    // Each one is in the log, with where it was kept.
    const std::string log = ReadFile((state / "ombrilo.log").string());
    for (const fs::path& file : setAside)
        EXPECT_NE(log.find(file.string() + " "), std::string::npos) << file << " is not in the log";
    XCloseDisplay(dpy);
}

}  // namespace
