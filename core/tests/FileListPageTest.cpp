// The file page: the recorded-file list shown in the main window's list view,
// with its row buttons, row menu, in-place rename and delete confirmation,
// driven as a user would on a real X server with the program's resources.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "common/PathUtil.h"
#include "core/tests/FileListTestUtil.h"
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "uikit/SCtrlEditEx.h"
#include "uikit/SMCListViewEx2.h"

using namespace filelisttest;
using namespace SOUI;

namespace {

constexpr int kWaitMs = 20000;

// The list as the main window's file page lays it out.
const char* kPage = R"(<SOUI name="dlg_main" width="760" height="330"><root colorBkgnd="#ffffff">
  <text name="wnd_lsv_empty" pos="0,0,-0,-0" align="center" text="视频列表中没有文件，快去录屏吧"/>
  <mclistviewex2 name="lv_file" pos="0,0,-0,-0" headerHeight="42" dividerSize="0" wantTab="1" hscrollshow="0"
                 canSwapItem="0" colorBkgnd="#ffffff">
    <header2 name="hdr" matchParent="1" colorText="#666666">
      <items><item width="250">视频名称</item><item width="100">时长</item><item width="100">大小</item>
             <item width="170">日期</item><item width="100">操作</item></items>
    </header2>
    <template itemHeight="56">
      <window name="col1"><edit2 name="txt_item_fileName" pos="12,14,-8,-14" accel="return" colorText="#333333"
                                 colorTextDisable="#333333"/></window>
      <window name="col2"><text name="txt_item_duration" pos="0,0,-0,-0" colorText="#666666"/></window>
      <window name="col3"><text name="txt_item_size" pos="0,0,-0,-0" colorText="#666666"/></window>
      <window name="col4"><text name="txt_item_date" pos="0,0,-0,-0" colorText="#666666"/></window>
      <window name="col5" layout="hbox" gravity="center">
        <imgbtn name="btn_file_play" size="24,24" skin="md_btn_list_play" tip="播放"/>
        <imgbtn name="btn_file_edit" size="24,24" skin="md_btn_list_edit" extend_left="6" tip="编辑"/>
        <imgbtn name="btn_file_operate" size="24,24" skin="md_btn_list_operate" extend_left="6" tip="更多"/>
      </window>
    </template>
  </mclistviewex2>
</root></SOUI>)";

// Chooses a command of the next menu that pops up; fails the wait instead of
// leaving a menu open.
void ChooseFromNextMenu(int cmd, bool* chosen) {
    auto* timer = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && started->elapsed() < kWaitMs) return;
        if (menu) {
            // With OMBRILO_SHOT_DIR set, the whole screen with the open menu
            // is saved there for a look.
            if (const char* out = std::getenv("OMBRILO_SHOT_DIR"); out && QTest::qWaitForWindowExposed(menu, kWaitMs)) {
                QTest::qWait(100);
                menu->screen()->grabWindow(0).save(QString::fromUtf8(out) + "/row_menu.png");
            }
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->data().toULongLong() == qulonglong(cmd)) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    *chosen = true;
                }
            if (!*chosen) menu->close();
        }
        timer->stop();
        timer->deleteLater();
        delete started;
    });
    timer->start(20);
}

struct Page {
    Dialogs dialogs;
    fs::path dir = Folder();
    CAdapterListFile* list = nullptr;
    std::unique_ptr<SHostWnd> host;
    SMCListViewEx* lv = nullptr;

    explicit Page(const std::vector<std::string>& names) {
        list = new CAdapterListFile(ombrilo::WidePath(dir / "data-info-files.xml"));
        for (size_t i = 0; i < names.size(); ++i) list->AddOrUpdate(Item(Touch(dir / names[i]), i + 1));
        host = std::make_unique<SHostWnd>();
        pugi::xml_document doc;
        doc.load_string(kPage);
        pugi::xml_node root = doc.child("SOUI");
        if (!host->CreateEx(0, WS_VISIBLE, 0, 40, 40, 0, 0, &root)) return;
        if (!QTest::qWaitForWindowActive(host->GetHostWidget(), kWaitMs)) return;
        lv = host->FindChildByName2<SMCListViewEx>(L"lv_file");
        if (!lv) return;
        lv->SetAdapter(list);
        list->SetViewWindow(lv);
        list->Refresh();
        kittest::Pump(30);
    }
    ~Page() {
        list->SetViewWindow(nullptr);
        host.reset();
        list->Release();
    }
    SItemPanel* Row(int i) const { return lv->GetItemPanel(i); }
    SCtrlEditEx* NameEditor(int i) const {
        SItemPanel* row = Row(i);
        return row ? row->FindChildByName2<SCtrlEditEx>(L"txt_item_fileName") : nullptr;
    }
    std::wstring NameShown(int i) const {
        SCtrlEditEx* ed = NameEditor(i);
        return ed ? std::wstring(ed->GetWindowText().c_str()) : L"<no row>";
    }
    SWindow* Button(int i, const wchar_t* name) const {
        SItemPanel* row = Row(i);
        return row ? row->FindChildByName(name) : nullptr;
    }
    // Opens row i's menu with a click on its button and chooses cmd.
    bool ChooseFromMenu(int i, int cmd) {
        SWindow* btn = Button(i, L"btn_file_operate");
        if (!btn) return false;
        bool chosen = false;
        ChooseFromNextMenu(cmd, &chosen);
        // The menu opens at the pointer, which a user's click leaves on the
        // button: placed there when the menu is saved for a look. Qt may
        // learn the window's place on the screen late.
        if (std::getenv("OMBRILO_SHOT_DIR")) {
            kittest::WaitFor([&] { return host->GetHostWidget()->mapToGlobal(QPoint()) == QPoint(40, 40); }, 2000);
            QCursor::setPos(btn->mapToGlobal(QPoint(12, 12)));
        }
        kittest::Click(btn, QPoint(12, 12));
        kittest::WaitFor([&] { return chosen; }, kWaitMs);
        return chosen;
    }
    // Renames row i in place: the menu's rename, a new name typed, Enter.
    bool RenameInPlace(int i, const QString& name) {
        if (!ChooseFromMenu(i, CAdapterListFile::kCmdRename)) return false;
        SCtrlEditEx* ed = NameEditor(i);
        if (!ed || !kittest::WaitFor([&] { return ed->IsEditing(); }, kWaitMs)) return false;
        QWidget* field = QApplication::focusWidget();
        if (!field) return false;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        return kittest::WaitFor([&] { return !list->GetItems()[size_t(list->GetCount()) - 1 - size_t(i)].editing; },
                                kWaitMs);
    }
    void SaveShot(const char* name) const {
        if (const char* out = std::getenv("OMBRILO_SHOT_DIR"))
            host->GetHostWidget()->grab().save(QString::fromUtf8(out) + "/" + name + ".png");
    }
};

}  // namespace

TEST(FilePage, RowsShowTheNewestFirstOnAlternatingSkinsWithTheirTexts) {
    Page page({"A.mp4", "B.mp4", "C.mp4"});
    ASSERT_TRUE(page.lv);
    EXPECT_TRUE(page.lv->IsVisible());
    ASSERT_TRUE(page.Row(2));
    const wchar_t* expected[] = {L"C", L"B", L"A"};
    const wchar_t* skins[] = {L"md_bg_lsv_item2", L"md_bg_lsv_item", L"md_bg_lsv_item2"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.NameShown(i), expected[i]);
        EXPECT_EQ(page.NameEditor(i)->GetToolTipText(), expected[i]);
        EXPECT_TRUE(page.NameEditor(i)->IsDisabled());
        ASSERT_TRUE(page.Row(i)->GetSkin());
        EXPECT_EQ(page.Row(i)->GetSkin()->GetName(), skins[i]);
        EXPECT_EQ(page.Row(i)->GetUserData(), uintptr_t(2 - i));
    }
    SWindow* duration = page.Row(1)->FindChildByName(L"txt_item_duration");
    SWindow* size = page.Row(1)->FindChildByName(L"txt_item_size");
    SWindow* date = page.Row(1)->FindChildByName(L"txt_item_date");
    ASSERT_TRUE(duration && size && date);
    EXPECT_EQ(duration->GetWindowText(), L"00:00:03");
    EXPECT_EQ(size->GetWindowText(), L"1.25MB");
    EXPECT_EQ(date->GetWindowText(), L"2025/02/24/ 15:30:48");
    page.SaveShot("file_page_three_rows");

    // Play opens the row's own file with the desktop.
    kittest::Click(page.Button(1, L"btn_file_play"), QPoint(12, 12));
    ASSERT_EQ(page.dialogs.opened.size(), 1u);
    EXPECT_EQ(page.dialogs.opened[0], (page.dir / "B.mp4").string());

    // The edit button hands the row's item to the recommendation dialog.
    std::vector<size_t> recommended;
    CAdapterListFile::SetRecommendHandler([&](size_t index) { recommended.push_back(index); });
    kittest::Click(page.Button(0, L"btn_file_edit"), QPoint(12, 12));
    CAdapterListFile::SetRecommendHandler(nullptr);
    EXPECT_EQ(recommended, (std::vector<size_t>{2}));
}

TEST(FilePage, InPlaceRenameMovesTheFileAndRefusalsShowTheOldName) {
    Page page({"a.mp4", "other.mp4"});
    ASSERT_TRUE(page.lv);
    ASSERT_EQ(page.NameShown(1), L"a");

    ASSERT_TRUE(page.RenameInPlace(1, "b"));
    EXPECT_FALSE(fs::exists(page.dir / "a.mp4"));
    EXPECT_TRUE(fs::exists(page.dir / "b.mp4"));
    EXPECT_EQ(page.list->GetItems()[0].path, SStrFromUtf8((page.dir / "b.mp4").string()));
    EXPECT_NE(ReadAll(page.dir / "data-info-files.xml").find("b.mp4"), std::string::npos);
    ASSERT_TRUE(kittest::WaitFor([&] { return page.NameShown(1) == L"b"; }, kWaitMs));
    EXPECT_TRUE(page.NameEditor(1)->IsDisabled());

    struct Refused {
        QString name;
        const wchar_t* tip;
    } refused[] = {
        {"x/y", L"重命名失败，文件名含有非法字符"},
        {"other", L"重命名失败，已存在该文件"},
        {"", L"重命名失败，文件名含有非法字符"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name.toStdString());
        page.dialogs.tips.clear();
        ASSERT_TRUE(page.RenameInPlace(1, r.name));
        EXPECT_EQ(page.dialogs.tips, (std::vector<std::wstring>{r.tip}));
        EXPECT_TRUE(fs::exists(page.dir / "b.mp4"));
        EXPECT_TRUE(fs::exists(page.dir / "other.mp4"));
        ASSERT_TRUE(kittest::WaitFor([&] { return page.NameShown(1) == L"b"; }, kWaitMs));
    }

    // A name longer than its column shows from its start, not its end.
    const QString longName = QString("a long name ").repeated(8).left(80);
    ASSERT_TRUE(page.RenameInPlace(1, longName));
    ASSERT_TRUE(kittest::WaitFor([&] { return page.NameShown(1) == longName.toStdWString(); }, kWaitMs));
    auto* field = page.NameEditor(1)->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST(FilePage, MenuDeleteConfirmsKeepsTheChoiceAndEmptiesThePage) {
    Page page({"keep.mp4", "gone.mp4"});
    ASSERT_TRUE(page.lv);
    bool& remembered = CAdapterListFile::DeleteLocalChoice();
    remembered = false;

    // Cancelled with the box checked: the item stays, the choice is kept.
    page.dialogs.answer = 2;
    page.dialogs.checkBox = true;
    ASSERT_TRUE(page.ChooseFromMenu(0, CAdapterListFile::kCmdDelete));
    EXPECT_EQ(page.dialogs.confirmed, (std::vector<std::wstring>{L"gone"}));
    EXPECT_EQ(page.list->GetCount(), 2u);
    EXPECT_TRUE(remembered);

    // Confirmed: the next confirmation opens checked and the file goes too.
    page.dialogs.answer = 1;
    ASSERT_TRUE(page.ChooseFromMenu(0, CAdapterListFile::kCmdDelete));
    EXPECT_TRUE(page.dialogs.shownChecked);
    EXPECT_EQ(page.list->GetCount(), 1u);
    EXPECT_FALSE(fs::exists(page.dir / "gone.mp4"));
    ASSERT_TRUE(kittest::WaitFor([&] { return page.NameShown(0) == L"keep" && !page.Row(1); }, kWaitMs));

    // A file deleted behind the program's back: the tip, no confirmation.
    fs::remove(page.dir / "keep.mp4");
    page.dialogs.confirmed.clear();
    ASSERT_TRUE(page.ChooseFromMenu(0, CAdapterListFile::kCmdDelete));
    EXPECT_EQ(page.dialogs.tips, (std::vector<std::wstring>{L"The file does not exist!"}));
    EXPECT_TRUE(page.dialogs.confirmed.empty());
    EXPECT_EQ(page.list->GetCount(), 0u);
    EXPECT_FALSE(page.lv->IsVisible());

    // A new recording shows the list again.
    page.list->AddOrUpdate(Item(Touch(page.dir / "new.mp4"), 4));
    EXPECT_TRUE(page.lv->IsVisible());
    ASSERT_TRUE(kittest::WaitFor([&] { return page.NameShown(0) == L"new"; }, kWaitMs));
    remembered = false;
}
