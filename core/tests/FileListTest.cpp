// The recorded-file list: its file's exact form, load rules, rename and
// delete rules, and handing files to the desktop (over a real session bus).
#include <gtest/gtest.h>

#include <QUrl>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/tests/FileListTestUtil.h"
#include "platform/desktop/FileManager.h"

namespace fs = std::filesystem;

using namespace filelisttest;

TEST(FileList, FileFormLoadRulesAndReplaceInPlace) {
    fs::path dir = Folder();
    fs::path a = Touch(dir / "a.mp4"), b = Touch(dir / "b.mp4"), c = Touch(dir / "c.mp4");
    fs::path file = dir / "data-info-files.xml";
    {
        CAdapterListFile list(ombrilo::WidePath(file));
        list.AddOrUpdate(Item(a, 3));
        list.AddOrUpdate(Item(b, 90));
        list.AddOrUpdate(Item(c, (1ull << 32) + 7));  // only the low 32 bits are stored
        CRecFileItem again = Item(b, 91);
        again.size = L"2.00MB";
        list.AddOrUpdate(again);
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(list.GetItems()[1].duration, 91u);
    }
    std::string golden = ReadAll(fs::path(OMBRILO_SOURCE_DIR) / "core/tests/data/data-info-files.golden.xml");
    for (size_t at = golden.find("@DIR@"); at != std::string::npos; at = golden.find("@DIR@"))
        golden.replace(at, 5, dir.string());
    EXPECT_EQ(ReadAll(file), golden);

    // A vanished file is dropped; one on an unreachable folder is kept.
    fs::remove(b);
    std::string text = ReadAll(file);
    text.insert(text.find("</content>"), "\t<item path=\"/media/gone-drive/x.mp4\" duration=\"5\" />\n\t<thing />\n");
    WriteAll(file, text);
    CAdapterListFile list(ombrilo::WidePath(file));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetItems()[0].path, SStrFromUtf8(a.string()));
    EXPECT_EQ(list.GetItems()[1].duration, 7u);
    EXPECT_TRUE(list.GetItems()[2].missing);
    EXPECT_EQ(list.GetItems()[2].duration, 5u);
    EXPECT_TRUE(list.Save());
    EXPECT_NE(ReadAll(file).find("gone-drive"), std::string::npos);
    EXPECT_EQ(ReadAll(file).find("b.mp4"), std::string::npos);
}

TEST(FileList, DamagedFileIsKeptAsideAndTheListStartsEmpty) {
    fs::path file = Folder() / "data-info-files.xml";
    for (const std::string& bytes :
         {std::string("<content><item path="), std::string("<other/>"), std::string("\xFF")}) {
        WriteAll(file, bytes);
        CAdapterListFile list(ombrilo::WidePath(file));
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_FALSE(list.GetLoadNotice().empty());
        EXPECT_FALSE(fs::exists(file));
        fs::remove_all(Folder());
        fs::create_directories(file.parent_path());
    }
}

// A list that cannot be saved (the file immutable, which holds for root
// too) says so once, keeps the new entries in memory, and is saved whole at
// the next change once the file may be written again.
TEST(FileList, AFailedSaveIsToldOnceAndRetriedAtTheNextChange) {
    fs::path dir = Folder();
    fs::path a = Touch(dir / "a.mp4"), b = Touch(dir / "b.mp4"), c = Touch(dir / "c.mp4");
    fs::path file = dir / "data-info-files.xml";
    std::vector<ombrilo::StoredFileNotice> notices;
    ombrilo::SetStoredFileHandler([](const ombrilo::StoredFileNotice&) {});  // what earlier tests left
    ombrilo::SetStoredFileHandler([&](const ombrilo::StoredFileNotice& n) { notices.push_back(n); });
    CAdapterListFile list(ombrilo::WidePath(file));
    list.AddOrUpdate(Item(a, 3));
    if (geteuid() != 0 || std::system(("chattr +i '" + file.string() + "' 2>/dev/null").c_str()) != 0) {
        ombrilo::SetStoredFileHandler(nullptr);
        GTEST_SKIP() << "chattr +i does not work here (needs root and a file system with the flag)";
    }
    list.AddOrUpdate(Item(b, 4));
    list.AddOrUpdate(Item(c, 5));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(ReadAll(file).find("b.mp4"), std::string::npos);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ombrilo::StoredFileNotice::SaveFailed);
    EXPECT_EQ(notices[0].path, file.string());
    EXPECT_EQ(notices[0].error, EPERM);
    (void)!std::system(("chattr -i '" + file.string() + "'").c_str());
    list.RemoveItem(0, false);
    ombrilo::SetStoredFileHandler(nullptr);
    const std::string saved = ReadAll(file);
    EXPECT_NE(saved.find("b.mp4"), std::string::npos);
    EXPECT_NE(saved.find("c.mp4"), std::string::npos);
    EXPECT_EQ(notices.size(), 1u);
}

TEST(FileList, RenameRules) {
    Dialogs dialogs;
    fs::path dir = Folder();
    fs::path a = Touch(dir / "a.mp4");
    Touch(dir / "taken.mp4");
    CAdapterListFile list(ombrilo::WidePath(dir / "list.xml"));
    list.AddOrUpdate(Item(a, 1));
    CRecFileItem& item = list.GetItems()[0];
    const std::wstring old = item.path;
    struct Case {
        std::wstring name;
        bool ok;
        const wchar_t* tip;  // null: no tip
    } cases[] = {
        {L"a", true, nullptr},
        {L"what?", false, L"重命名失败，文件名含有非法字符"},
        {L"x\\y", false, L"重命名失败，文件名含有非法字符"},
        {L"x/y", false, L"重命名失败，文件名含有非法字符"},
        {L"", false, L"重命名失败，文件名含有非法字符"},
        {L"   ", false, L"重命名失败，文件名含有非法字符"},
        {L".", false, L"重命名失败，文件名含有非法字符"},
        {L"..", false, L"重命名失败，文件名含有非法字符"},
        {L"taken", false, L"重命名失败，已存在该文件"},
    };
    for (const auto& c : cases) {
        dialogs.tips.clear();
        EXPECT_EQ(list.Rename(old, c.name, item), c.ok) << SStrToUtf8(c.name);
        EXPECT_EQ(item.path, old) << SStrToUtf8(c.name);
        if (c.tip) {
            ASSERT_EQ(dialogs.tips.size(), 1u) << SStrToUtf8(c.name);
            EXPECT_EQ(dialogs.tips[0], c.tip);
        } else {
            EXPECT_TRUE(dialogs.tips.empty());
        }
    }
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(ReadAll(dir / "taken.mp4"), "data");
    ASSERT_TRUE(list.Rename(old, L"b", item));
    EXPECT_EQ(item.path, SStrFromUtf8((dir / "b.mp4").string()));
    EXPECT_TRUE(fs::exists(dir / "b.mp4"));
    EXPECT_FALSE(fs::exists(a));
}

TEST(FileList, DeleteConfirmationAndVanishedFiles) {
    Dialogs dialogs;
    fs::path dir = Folder();
    fs::path a = Touch(dir / "a.mp4"), b = Touch(dir / "b.mp4");
    CAdapterListFile list(ombrilo::WidePath(dir / "list.xml"));
    list.AddOrUpdate(Item(a, 1));
    list.AddOrUpdate(Item(b, 1));

    // Cancelled with the box ticked: the item stays, the tick is remembered.
    dialogs.checkBox = true;
    dialogs.answer = 2;
    list.RemoveItem(0, true);
    EXPECT_EQ(list.GetCount(), 2u);
    ASSERT_EQ(dialogs.confirmed.size(), 1u);
    EXPECT_EQ(dialogs.confirmed[0], L"a");
    EXPECT_FALSE(dialogs.shownChecked);
    dialogs.answer = 1;
    list.RemoveItem(0, true);
    EXPECT_TRUE(dialogs.shownChecked);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(fs::exists(a));

    // Deleted outside the program: play tells so, drops the item, asks nothing.
    fs::remove(b);
    dialogs.confirmed.clear();
    EXPECT_FALSE(list.Play(0));
    EXPECT_EQ(list.GetCount(), 0u);
    ASSERT_EQ(dialogs.tips.size(), 1u);
    EXPECT_EQ(dialogs.tips[0], L"文件不存在!");
    EXPECT_TRUE(dialogs.confirmed.empty());
    EXPECT_TRUE(dialogs.opened.empty());
    CAdapterListFile::DeleteLocalChoice() = false;
}

// The path of a vanished recording that has become a folder (empty, or not)
// is dropped from the list without touching the folder.
TEST(FileList, AVanishedFileWhosePathIsNowAFolderLeavesTheFolderAlone) {
    Dialogs dialogs;
    fs::path dir = Folder();
    fs::path empty = Touch(dir / "empty.mp4"), full = Touch(dir / "full.mp4");
    CAdapterListFile list(ombrilo::WidePath(dir / "list.xml"));
    list.AddOrUpdate(Item(empty, 1));
    list.AddOrUpdate(Item(full, 1));
    fs::remove(empty);
    fs::remove(full);
    fs::create_directory(empty);
    fs::create_directory(full);
    Touch(full / "keep.txt");
    EXPECT_FALSE(list.Play(1));
    EXPECT_FALSE(list.Play(0));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(dialogs.tips.size(), 2u);
    EXPECT_TRUE(fs::is_directory(empty));
    EXPECT_TRUE(fs::exists(full / "keep.txt"));
}

TEST(FileList, OnlyRecordingsGoToTheDesktop) {
    Dialogs dialogs;
    fs::path dir = Folder();
    fs::path video = Touch(dir / "clip.MKV");
    fs::path script = Touch(dir / "evil.sh");
    fs::permissions(script, fs::perms::owner_all);
    fs::path noExt = Touch(dir / "README");
    CAdapterListFile list(ombrilo::WidePath(dir / "list.xml"));
    EXPECT_FALSE(list.OpenFile(SStrFromUtf8((dir / "none.mp4").string())));
    EXPECT_FALSE(list.OpenFile(SStrFromUtf8(script.string())));
    EXPECT_FALSE(list.OpenFile(SStrFromUtf8(noExt.string())));
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_TRUE(list.OpenFile(SStrFromUtf8(video.string())));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], video.string());
}

namespace {
// A file manager on the session bus that notes what it was asked to show.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ShowItems")) return false;
        {
            std::lock_guard<std::mutex> g(lock);
            uris = message.arguments().value(0).toStringList();
        }
        connection.send(message.createReply());
        return true;
    }
    std::mutex lock;
    QStringList uris;
};
}  // namespace

TEST(FileList, ShowInFolderAsksTheFileManagerElseOpensTheFolder) {
    Dialogs dialogs;
    fs::path dir = Folder() / "with space";
    fs::create_directories(dir);
    fs::path a = Touch(dir / "a.mp4");
    CAdapterListFile list(ombrilo::WidePath(Folder() / "list.xml"));
    list.AddOrUpdate(Item(a, 1));

    // No file manager on the bus: the folder is opened.
    list.ShowInFolder(0);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], dir.string());

    QThread thread;
    thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager");
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager fm;
    fm.moveToThread(&thread);
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/FileManager1", &fm));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    list.ShowInFolder(0);
    EXPECT_EQ(dialogs.opened.size(), 1u);
    {
        std::lock_guard<std::mutex> g(fm.lock);
        // One URI, encoded (no blank, no raw non-ASCII byte), naming the file.
        ASSERT_EQ(fm.uris.size(), 1);
        EXPECT_TRUE(fm.uris[0].startsWith("file:///")) << fm.uris[0].toStdString();
        EXPECT_FALSE(fm.uris[0].contains(' ')) << fm.uris[0].toStdString();
        for (QChar ch : fm.uris[0]) EXPECT_LT(ch.unicode(), 0x80) << fm.uris[0].toStdString();
        EXPECT_EQ(QUrl(fm.uris[0]).toLocalFile().toStdString(), (dir / "a.mp4").string());
    }
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("fake-file-manager");
    thread.quit();
    thread.wait();
}

TEST(FileList, MutatedFilesNeverCrashTheLoader) {
    fs::path dir = Folder();
    fs::path a = Touch(dir / "a.mp4");
    std::string seed = "<?xml version=\"1.0\"?>\n<content>\n\t<item path=\"" + a.string() +
                       "\" time=\"00:00:03\" date=\"2025/02/24/ 15:30:48\" size=\"1.25MB\" duration=\"3\" />\n"
                       "\t<item path=\"" +
                       a.string() + "\" time=\"x\" date=\"y\" size=\"z\" duration=\"0x10\" />\n</content>\n";
    std::mt19937 rng(1217);
    int loaded = 0, rejected = 0;
    const int runs = 2000;
    for (int i = 0; i < runs; ++i) {
        std::string bytes = seed;
        for (int e = 0, n = 1 + static_cast<int>(rng() % 8); e < n && !bytes.empty(); ++e) {
            size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0: bytes[at] = static_cast<char>(rng() % 256); break;
                case 1: bytes.erase(at, 1 + rng() % 16); break;
                default: bytes.insert(at, bytes.substr(at, rng() % 64)); break;
            }
        }
        fs::path file = dir / ("f" + std::to_string(i) + ".xml");
        WriteAll(file, bytes);
        CAdapterListFile list(ombrilo::WidePath(file));
        (list.GetLoadNotice().empty() ? loaded : rejected)++;
        for (const auto& item : list.GetItems()) ASSERT_FALSE(item.path.empty());
    }
    std::cout << "mutation run: " << runs << " files, " << loaded << " loaded, " << rejected << " kept aside\n";
    EXPECT_GT(loaded, 0);
    EXPECT_GT(rejected, 0);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
