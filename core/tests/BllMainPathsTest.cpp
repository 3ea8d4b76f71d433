// Output folders named as users name them (accents, Cyrillic, CJK, an emoji,
// spaces), recorded into for real through the business object: the files
// are written, play, are listed, and can be renamed, deleted, split and
// stored in the list's file; screenshots land there too. And a recording
// that cannot start says why and leaves the program idle.
#include <gtest/gtest.h>

#include <QImage>

#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/BllMain.h"
#include "core/tests/BllMainTestUtil.h"
#include "modes/IModeBuilder.h"
#include "modes/tests/ModesTestUtil.h"
#include "platform/soui/SApp.h"

using namespace ombrilo::core::test;
using namespace ombrilo::modes::test;
namespace fs = std::filesystem;
using ombrilo::FsPath;
using ombrilo::WidePath;

namespace {

// The English table, as the program installs it: every text the user sees
// below must come out translated.
void InstallEnglish() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(OMBRILO_SOURCE_DIR "/resources/lang/en.xml"));
    auto lang = std::make_shared<SOUI::SLanguage>();
    ASSERT_TRUE(lang->Load(doc.child("language")));
    SOUI::SApplication::getSingletonPtr()->GetTranslator().InstallLanguage(lang);
}

bool HasCjk(const std::wstring& text) {
    for (wchar_t c : text)
        if ((c >= 0x3000 && c <= 0x9fff) || (c >= 0xff00 && c <= 0xffef)) return true;
    return false;
}

std::set<fs::path> FilesIn(const fs::path& folder, const std::string& ext) {
    std::set<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ext) found.insert(e.path());
    return found;
}

class BllPaths : public BllRecord {
protected:
    void SetUp() override {
        BllRecord::SetUp();
        InstallEnglish();
    }
};

struct FolderCase {
    const char* what;
    const char* name;
};

const FolderCase kFolders[] = {
    {"Latin accents and spaces", "Vidéos de l'été Ünïcödé"},
    {"Cyrillic", "Видео записи"},
    {"CJK", "录像 ビデオ 동영상"},
    {"emoji", "🎬 clips 🎞"},
};

}  // namespace

TEST_F(BllPaths, RecordingsInFoldersWithAnyNameAreWrittenListedRenamedDeletedAndStored) {
    CFileSetting& s = *bll->GetSetting();
    for (const FolderCase& c : kFolders) {
        SCOPED_TRACE(c.what);
        const fs::path folder = TestFolder() / c.name / "sous-dossier ñ";
        s.out_dir = WidePath(folder);
        // Two split parts of about a second each.
        s.subsection_open = 1;
        s.subsection_type = 1;
        s.subsection_duration = 1000;
        // Each case counts its own ends and new files.
        Ui() = UiDouble();
        filesBefore.clear();
        for (const CRecFileItem& item : bll->GetFileList()->GetItems()) filesBefore.insert(item.path);
        StartRecording();
        Pump(800);
        // The record bar's once-a-second checks (free space, limits) read the
        // file's folder and extension.
        EXPECT_EQ(bll->OnRecordTick(1), 0);
        // A screenshot lands in the same folder.
        const size_t flashes = Ui().flashes.size();
        bll->GetModeList()->GetCurBuilder()->Screenshot();
        EXPECT_EQ(Ui().flashes.size(), flashes + 1);
        Pump(800);
        std::vector<CRecFileItem> files = StopAndList();
        s.subsection_open = 0;
        ASSERT_GE(files.size(), 2u);
        EXPECT_TRUE(Ui().tips.empty());
        std::set<fs::path> shots = FilesIn(folder, ".png");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(QImage(QString::fromStdString(shots.begin()->string())).size(), QSize(640, 360));

        // Written where asked, playable, listed with a duration.
        std::set<fs::path> onDisk = FilesIn(folder, ".mp4");
        EXPECT_EQ(onDisk.size(), files.size());
        for (const CRecFileItem& f : files) {
            EXPECT_TRUE(onDisk.count(FsPath(f.path))) << StrW2U8(f.path);
            EXPECT_EQ(FsPath(f.path).parent_path(), folder);
            Probe p = FfProbe(f.path);
            EXPECT_EQ(p.width, 640) << StrW2U8(f.path);
            EXPECT_GT(p.duration, 0.0) << StrW2U8(f.path);  // the last part may be short
            EXPECT_NE(f.time, L"Unknown");
        }

        // Renamed to a name of the same kind, through the list.
        CAdapterListFile* list = bll->GetFileList();
        std::vector<CRecFileItem>& items = list->GetItems();
        auto first = std::find_if(items.begin(), items.end(), [&](auto& i) { return i.path == files[0].path; });
        ASSERT_NE(first, items.end());
        const std::wstring newName = StrU82W(std::string("renommé ") + c.name);
        ASSERT_TRUE(list->Rename(first->path, newName, *first));
        const fs::path renamed = folder / (StrW2U8(newName) + ".mp4");
        EXPECT_EQ(FsPath(first->path), renamed);
        EXPECT_TRUE(fs::is_regular_file(renamed));
        EXPECT_FALSE(fs::exists(FsPath(files[0].path)));

        // The list's file keeps both names as they are, and loads them again.
        ASSERT_TRUE(list->Save()) << StrW2U8(list->GetLastError());
        {
            CAdapterListFile again(list->GetPath());
            std::set<std::wstring> loaded;
            for (const CRecFileItem& i : again.GetItems()) loaded.insert(i.path);
            EXPECT_TRUE(loaded.count(WidePath(renamed)));
            EXPECT_TRUE(loaded.count(files[1].path));
            EXPECT_TRUE(again.GetLoadNotice().empty());
        }

        // Deleted with its file.
        auto second = std::find_if(items.begin(), items.end(), [&](auto& i) { return i.path == files[1].path; });
        ASSERT_NE(second, items.end());
        list->RemoveItem(size_t(second - items.begin()), false);
        EXPECT_FALSE(fs::exists(FsPath(files[1].path)));
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](auto& i) { return i.path == files[1].path; }), 0);
    }
}

// A folder that cannot be made, and one that cannot be written into: a
// translated tip naming the folder and the reason, the main window never
// minimised, the controls idle; the next start in a good folder records.
TEST_F(BllPaths, RecordingThatCannotStartSaysWhyAndLeavesTheProgramIdle) {
    CFileSetting& s = *bll->GetSetting();
    const fs::path blocker = TestFolder() / "fichier ôté";
    std::ofstream(blocker) << "x";
    const fs::path locked = TestFolder() / "verrouillé Закрыто";
    fs::create_directories(locked);
    // Root ignores modes: the folder is made immutable instead.
    const bool root = geteuid() == 0;
    const std::string lockedArg = "'" + locked.string() + "'";
    bool lockedOk =
        root ? std::system(("chattr +i " + lockedArg + " 2>/dev/null").c_str()) == 0 : chmod(locked.c_str(), 0555) == 0;
    if (lockedOk) {
        // Whether it really refuses a new file here (some file systems take no
        // immutable flag).
        std::ofstream probe(locked / "probe");
        lockedOk = !probe;
    }

    struct Case {
        const char* what;
        fs::path folder;
        const wchar_t* reason;
        bool usable;
    };
    const Case cases[] = {
        {"uncreatable", blocker / "sortie", L"a file stands where a folder of the path should be", true},
        {"not writable", locked, root ? L"no permission to write there" : L"no permission to write there", lockedOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.usable) {
            std::cout << "[  SKIPPED ] " << c.what << ": this file system cannot lock a folder here\n";
            continue;
        }
        s.out_dir = WidePath(c.folder);
        Ui() = UiDouble();
        EXPECT_EQ(bll->ToggleRecord(), 1);
        Pump(300);
        ASSERT_EQ(Ui().tips.size(), 1u);
        ASSERT_EQ(Ui().tips[0].size(), 1u);
        const std::wstring& tip = Ui().tips[0][0];
        const size_t at = tip.find(WidePath(c.folder));
        ASSERT_NE(at, std::wstring::npos) << StrW2U8(tip);
        EXPECT_FALSE(HasCjk(tip.substr(0, at))) << StrW2U8(tip);
        EXPECT_NE(tip.find(L"output directory"), std::wstring::npos) << StrW2U8(tip);
        EXPECT_NE(tip.find(c.reason), std::wstring::npos) << StrW2U8(tip);
        EXPECT_EQ(Ui().minimised, 0);
        EXPECT_TRUE(bll->IsIdle());
        EXPECT_FALSE(ctrl->IsRecording());
        EXPECT_TRUE(FilesIn(c.folder, ".mp4").empty());
        EXPECT_TRUE(NewFiles().empty());
    }
    if (root)
        EXPECT_EQ(std::system(("chattr -i " + lockedArg + " 2>/dev/null").c_str()), 0);
    else
        chmod(locked.c_str(), 0755);

    // Nothing was left half-started: a good folder records at once.
    s.out_dir = WidePath(TestFolder() / "bon dossier");
    Ui() = UiDouble();
    StartRecording();
    Pump(500);
    EXPECT_EQ(StopAndList().size(), 1u);
    EXPECT_TRUE(Ui().tips.empty());
}

// Play and "File location" with no opener installed, and with an opener that
// fails: a translated tip naming the file, each time.
TEST_F(BllPaths, OpeningWithoutAWorkingOpenerIsTold) {
    const fs::path folder = TestFolder() / "ouvrir 開く";
    fs::create_directories(folder);
    const fs::path file = folder / "enregistrement é.mp4";
    std::ofstream(file) << "x";
    const fs::path bin = TestFolder() / "bin";
    fs::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\nexit 3\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";

    CAdapterListFile* list = bll->GetFileList();
    struct Case {
        const char* what;
        std::string path;
        bool opened;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"no xdg-open", "/nonexistent", false, L"xdg-open, which opens files and links, is missing"},
        {"xdg-open fails", bin.string(), true, L"no program on this system opens it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("PATH", c.path.c_str(), 1);
        Ui() = UiDouble();
        EXPECT_EQ(list->OpenFile(WidePath(file)), c.opened);
        EXPECT_TRUE(PumpUntil([&] { return !Ui().tips.empty(); }, 15000));
        ASSERT_EQ(Ui().tips.size(), 1u);
        ASSERT_EQ(Ui().tips[0].size(), 2u);
        EXPECT_FALSE(HasCjk(Ui().tips[0][0])) << StrW2U8(Ui().tips[0][0]);
        EXPECT_NE(Ui().tips[0][0].find(c.text), std::wstring::npos) << StrW2U8(Ui().tips[0][0]);
        EXPECT_EQ(Ui().tips[0][1], WidePath(file));
    }
    setenv("PATH", savedPath.c_str(), 1);
}

int main(int argc, char** argv) { return RunBllTests(argc, argv); }
