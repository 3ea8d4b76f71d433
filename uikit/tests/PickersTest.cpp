// The file, colour and font pickers: real dialogs in a nested loop, driven
// from a timer as a user would, and closed by the modal-window stack.
#include "uikit/DlgColorSel.h"
#include "uikit/DlgFileSel.h"
#include "uikit/DlgFontSel.h"
#include "uikit/ModalWndStack.h"
#include "uikit/tests/UikitTestUtil.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/soui/tests/RealInput.h"

using namespace SOUI;
using kittest::Pump;
using kittest::WaitFor;

namespace {

QDialog* DialogOf(SFontDialog& d) { return d.GetDialog(); }
template <class P>
QDialog* DialogOf(P& picker) {
    auto* shown = picker.GetShownDialog();
    return shown ? shown->GetDialog() : nullptr;
}

// A dialog that refused to close (or put up a warning box of its own) would
// hold the nested loop for ever: fail and close it instead of hanging.
void FailIfStillOpen(QDialog* d) {
    QPointer<QDialog> dialog(d);
    QTimer::singleShot(5000, [dialog] {
        if (!dialog || !dialog->isVisible()) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ADD_FAILURE() << "warning box: " << box->text().toStdString();
                box->reject();
            }
        ADD_FAILURE() << "the dialog stayed open";
        dialog->reject();
    });
}

// Runs fn once the picker's dialog is on screen.
template <class P, class Fn>
void WhenShown(P& picker, Fn fn) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &picker, fn] {
        QDialog* d = DialogOf(picker);
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        fn(d);
        FailIfStillOpen(d);
    });
    timer->start();
}

// With OMBRILO_SHOT_DIR set, the shown picker is saved there for a look.
void Shot(QDialog* d, const char* name) {
    const char* dir = std::getenv("OMBRILO_SHOT_DIR");
    if (dir) d->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Chooses path as a user typing it would. The file dialog leaves its name
// field alone while that field has the focus, which depends on when the
// window manager activated the window; take the focus away first.
void Choose(QFileDialog* fd, const QString& path) {
    if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit")) edit->clearFocus();
    fd->selectFile(path);
}

std::wstring W(const QString& s) { return s.toStdWString(); }

}  // namespace

TEST(Pickers, CloseAllEndsThemAndUnlocksTheTopWindows) {
    auto top = uitest::MakeHost(R"(<SOUI width="200" height="100"><root/></SOUI>)");
    ASSERT_TRUE(top);
    auto* stack = CModalWndStack::Instance();
    stack->AddTopWnd(top->m_hWnd);

    CDlgFileSel files;
    bool lockedWhileOpen = false;
    int closeAll = 0;
    WhenShown(files, [&](QDialog*) {
        lockedWhileOpen = !IsWindowEnabled(top->m_hWnd) && !stack->IsEmpty();
        closeAll = stack->CloseAll();
    });
    EXPECT_EQ(files.DoModal(top->m_hWnd), 100);
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_EQ(closeAll, 101);
    EXPECT_TRUE(files.GetResults().empty());
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_TRUE(IsWindowEnabled(top->m_hWnd));

    CDlgColorSel color;
    color.SetColor(0x00112233);
    HWND shownHwnd = 0;
    WhenShown(color, [&](QDialog* d) {
        shownHwnd = color.GetHwnd();
        static_cast<QColorDialog*>(d)->setCurrentColor(QColor(1, 2, 3));
        stack->CloseAll();
    });
    EXPECT_EQ(color.DoModal(top->m_hWnd), 0);
    EXPECT_NE(shownHwnd, 0u);
    EXPECT_FALSE(IsWindow(shownHwnd));
    EXPECT_EQ(color.GetColor(), 0x00112233u);
    EXPECT_EQ(color.GetHwnd(), 0u);
    EXPECT_TRUE(IsWindowEnabled(top->m_hWnd));
    stack->RemoveTopWnd(top->m_hWnd);
}

// The font picker runs under the stack like the others: the font goes through
// the real dialog and back, and the stack's CloseAll ends it with the font
// kept.
TEST(Pickers, FontPickerUnderTheStack) {
    auto top = uitest::MakeHost(R"(<SOUI width="200" height="100"><root/></SOUI>)");
    ASSERT_TRUE(top);
    auto* stack = CModalWndStack::Instance();
    QFont start("Noto Sans CJK SC");
    start.setPointSize(12);
    CDlgFontSel picker;
    picker.SetFont(start);
    QFont shown;
    bool onStack = false;
    WhenShown(picker, [&](QDialog* d) {
        auto* fd = static_cast<QFontDialog*>(d);
        shown = fd->currentFont();
        onStack = !stack->IsEmpty() && picker.GetHwnd() != 0;
        QFont bigger = shown;
        bigger.setPointSize(18);
        fd->setCurrentFont(bigger);
        fd->accept();
    });
    ASSERT_EQ(picker.DoModal(top->m_hWnd), 1);
    EXPECT_EQ(shown.family(), QString("Noto Sans CJK SC"));
    EXPECT_EQ(shown.pointSize(), 12);
    EXPECT_TRUE(onStack);
    EXPECT_EQ(picker.GetFont().family(), QString("Noto Sans CJK SC"));
    EXPECT_EQ(picker.GetFont().pointSize(), 18);
    EXPECT_TRUE(stack->IsEmpty());

    WhenShown(picker, [&](QDialog* d) {
        auto* fd = static_cast<QFontDialog*>(d);
        QFont other = fd->currentFont();
        other.setPointSize(30);
        fd->setCurrentFont(other);
        stack->CloseAll();
    });
    EXPECT_EQ(picker.DoModal(top->m_hWnd), 0);
    EXPECT_EQ(picker.GetFont().pointSize(), 18);
    EXPECT_EQ(picker.GetHwnd(), 0u);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST(Pickers, FilesFoldersAndTheNextRunsFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QString pic = dir.filePath("sub/a.png");
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(pic));

    CDlgFileSel files;
    files.AddFilter(L"Pictures", L"*.png;*.jpg");
    files.AddFilter(L"Nothing", L"");
    files.SetFolder(W(dir.path()));
    QStringList filters;
    QString opened;
    WhenShown(files, [&](QDialog* d) {
        auto* fd = static_cast<QFileDialog*>(d);
        Shot(d, "picker-file");
        filters = fd->nameFilters();
        opened = fd->directory().absolutePath();
        Choose(fd, pic);
        static_cast<QDialog*>(fd)->accept();
    });
    ASSERT_EQ(files.DoModal(0), 101);
    EXPECT_EQ(filters, QStringList{"Pictures (*.png *.jpg)"});
    EXPECT_EQ(opened, QDir(dir.path()).absolutePath());
    ASSERT_EQ(files.GetResults().size(), 1u);
    EXPECT_EQ(files.GetResults()[0], W(pic));
    EXPECT_EQ(files.GetFolder(), W(dir.filePath("sub")));

    // The next run opens where the last choice was; cancelling gives 100.
    WhenShown(files, [&](QDialog* d) {
        opened = static_cast<QFileDialog*>(d)->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(files.DoModal(0), 100);
    EXPECT_EQ(opened, dir.filePath("sub"));
    EXPECT_TRUE(files.GetResults().empty());

    // Folders: the root stays "/".
    CDlgFileSel folders;
    folders.SetPickFolders(true);
    folders.SetMultiSelect(false);
    EXPECT_EQ(folders.GetOptions() & CDlgFileSel::FOS_PICKFOLDERS, CDlgFileSel::FOS_PICKFOLDERS);
    WhenShown(folders, [&](QDialog* d) {
        auto* fd = static_cast<QFileDialog*>(d);
        fd->setDirectory("/");
        Choose(fd, "/");
        static_cast<QDialog*>(fd)->accept();
    });
    ASSERT_EQ(folders.DoModal(0), 101);
    ASSERT_EQ(folders.GetResults().size(), 1u);
    EXPECT_EQ(folders.GetResults()[0], L"/");
}

TEST(Pickers, ColourAndFontChoices) {
    CDlgColorSel color;
    EXPECT_EQ(color.GetFlags(), CDlgColorSel::CC_RGBINIT);
    color.SetFullOpen(true);
    EXPECT_EQ(color.GetFlags(), CDlgColorSel::CC_RGBINIT | CDlgColorSel::CC_FULLOPEN);
    for (COLORREF c : color.GetCustomColors()) EXPECT_EQ(c, 0x00FFFFFFu);
    color.SetColor(0x00FF0000);
    QColor initial;
    WhenShown(color, [&](QDialog* d) {
        auto* cd = static_cast<QColorDialog*>(d);
        Shot(d, "picker-colour");
        initial = cd->currentColor();
        cd->setCurrentColor(QColor(10, 20, 30));
        cd->accept();
    });
    EXPECT_NE(color.DoModal(0), 0);
    EXPECT_EQ(initial, QColor(0, 0, 255));     // 0x00BBGGRR: blue
    EXPECT_EQ(color.GetColor(), 0x001E140Au);  // red 10 in the low byte
    EXPECT_EQ(color.GetColor() | 0xFF000000u, 0xFF1E140Au);

    SFontDialog font;
    // The project's own interface face, which has a bold weight.
    font.SetFontString(L"face:Noto Sans CJK SC,size:20");
    QString family;
    WhenShown(font, [&](QDialog* d) {
        Shot(d, "picker-font");
        family = static_cast<QFontDialog*>(d)->currentFont().family();
        static_cast<QDialog*>(d)->accept();
    });
    // The face and size go through the real dialog and back.
    ASSERT_TRUE(font.Show(0));
    EXPECT_EQ(family, QString("Noto Sans CJK SC"));
    EXPECT_EQ(font.GetFontString(), SStringW(L"face:Noto Sans CJK SC,size:20"));
    QFont f("Noto Sans CJK SC");
    f.setPixelSize(14);
    f.setBold(true);
    f.setItalic(true);
    f.setUnderline(true);
    EXPECT_EQ(SFontDialog::FontToString(f), SStringW(L"face:Noto Sans CJK SC,size:14,bold:1,italic:1,underline:1"));
}

// Where the wished folder is missing, the picker opens in the nearest folder
// above it that exists, and without one in the home folder: never in the
// program's working folder.
TEST(Pickers, OpenWhereTheUserWorks) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Videos"));
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    struct Row {
        QString wished, opens;
    };
    for (const Row& r : {Row{dir.filePath("Videos/Ombrilo"), dir.filePath("Videos")},
                         Row{dir.filePath("Videos/a/b"), dir.filePath("Videos")}, Row{"", QDir::homePath()},
                         Row{"relative/folder", QDir::homePath()}, Row{"/", QDir::homePath()}}) {
        SCOPED_TRACE(r.wished.toStdString());
        CDlgFileSel folders;
        folders.SetPickFolders(true);
        folders.SetFolder(W(r.wished));
        QString opened;
        WhenShown(folders, [&](QDialog* d) {
            opened = static_cast<QFileDialog*>(d)->directory().absolutePath();
            d->reject();
        });
        EXPECT_EQ(folders.DoModal(0), 100);
        EXPECT_EQ(opened, QDir(r.opens).absolutePath());
    }
}

// The picker over a window: it has the keyboard, Escape closes it (not the
// window under it, whose own Escape key closes that window), and it is the
// window's transient, kept above it when the window is clicked.
TEST(Pickers, EscapeClosesThePickerWhichStaysAboveItsOwner) {
    auto owner = uitest::MakeHost(R"(<SOUI width="600" height="400"><root colorBkgnd="#C0C0C0">
      <button name="btn_close" pos="-60,10,@50,@30" text="X" accel="esc"/>
    </root></SOUI>)",
                                  100, 100);
    ASSERT_TRUE(owner);
    int ownerClosed = 0;
    owner->FindChildByName(L"btn_close")
        ->GetEventSet()
        ->subscribeEvent(EVT_CMD, Subscriber(std::function<bool(EventArgs*)>([&](EventArgs*) {
                             ++ownerClosed;
                             return true;
                         })));
    kittest::RealInput x;
    ASSERT_TRUE(x.Dpy());
    const Window ownerId = Window(owner->GetNativeWindowId());
    ASSERT_TRUE(x.GiveFocus(owner->GetHostWidget()));

    CDlgFileSel picker;
    picker.SetPickFolders(true);
    bool focused = false, transient = false, stillAbove = false;
    WhenShown(picker, [&](QDialog* d) {
        const Window id = Window(d->winId());
        focused = WaitFor([&] { return x.FocusIsIn(id); }, 5000);
        Window forWin = 0;
        transient = XGetTransientForHint(x.Dpy(), id, &forWin) && forWin == ownerId;
        // A click on the owner's free space.
        const QRect o = x.Geometry(ownerId);
        x.Click(o.x() + 20, o.bottom() - 20);
        Pump(300);
        stillAbove = x.StackedAbove(id, ownerId);
        // The click may have given the owner the keyboard: back to the picker,
        // as the user would click it.
        x.GiveFocus(d);
        x.Key(XK_Escape);
        WaitFor([&] { return !d->isVisible(); }, 3000);
    });
    EXPECT_EQ(picker.DoModal(owner->m_hWnd), 100);
    EXPECT_TRUE(focused) << "the picker did not get the keyboard";
    EXPECT_TRUE(transient);
    EXPECT_TRUE(stillAbove) << "a click on the owner put it over the picker";
    EXPECT_EQ(ownerClosed, 0);
}
