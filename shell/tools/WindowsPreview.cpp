// Shows one of the shell's small windows as a user sees it and saves a
// picture of the screen: WindowsPreview <out.png> close|delete|notice|watch|countdown|flow|tip|tray|caption.
#include "core/FileSetting.h"
#include "uikit/tests/ProgramUi.h"
#include "shell/SDlgCountDown.h"
#include "shell/SDlgFlow.h"
#include "shell/SDlgTipClose.h"
#include "shell/SDlgTipDeleteFile.h"
#include "shell/SDlgTipMsg.h"
#include "shell/SDlgTipWindowChange.h"
#include "shell/TrayMenu.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <pugixml.hpp>

#include <cstdio>
#include <string>

using namespace SOUI;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: WindowsPreview <out.png> close|delete|notice|watch|countdown|flow|tip|tray|caption\n");
        return 2;
    }
    SApplication app(argc, argv, L"ClsOmbrilo");
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const std::string what = argv[2];
    auto shoot = [&] { QGuiApplication::primaryScreen()->grabWindow(0).save(out); };
    CFileSetting settings(L"/tmp/ombrilo-preview-setting.ini", CFileSetting::MachineProbe{});

    // A plain window standing in for the desktop's content.
    SHostWnd backdrop;
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI width="900" height="560"><root colorBkgnd="#7A8FA6"/></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    backdrop.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root);
    backdrop.GetHostWidget()->move(40, 40);

    auto runModal = [&](SDlgBase& dlg, int afterMs) {
        QTimer::singleShot(afterMs, [&] {
            shoot();
            dlg.EndDialog(IDCLOSE);
        });
        dlg.DoModal(backdrop.m_hWnd);
    };
    if (what == "close") {
        SDlgTipClose dlg(&settings);
        runModal(dlg, 1200);
    } else if (what == "delete") {
        SDlgTipDeleteFile dlg(L"Recording 2026-12-17 05-10-00", true);
        runModal(dlg, 1200);
    } else if (what == "notice") {
        settings.window_tip_size_change_time = 0;
        SDlgTipWindowChange dlg(false, &settings);
        runModal(dlg, 1200);
    } else if (what == "watch") {
        SDlgTipWindowChange dlg(true, &settings);
        dlg.Create(0);
        dlg.SendMessage(WM_INITDIALOG);
        dlg.SendMessage(0x464, 0, 0);
        QTimer::singleShot(1200, [&] { shoot(); });
        QTimer::singleShot(1400, [&] { QCoreApplication::exit(0); });
        QApplication::exec();
    } else if (what == "countdown") {
        SDlgCountDown dlg(&settings);
        runModal(dlg, 1500);
    } else if (what == "flow") {
        SDlgFlow* flow = SDlgFlow::Instance();
        flow->CreateHidden();
        flow->SetElapsedSeconds(2);
        flow->ShowWindow(SW_SHOW);
        QCursor::setPos(10, 10);
        QTimer::singleShot(1200, [&] { shoot(); });
        QTimer::singleShot(1400, [&] { QCoreApplication::exit(0); });
        QApplication::exec();
        SDlgFlow::Release();
    } else if (what == "tip") {
        SDlgTipMsg tip;
        tip.CreateHidden();
        tip.AttachHoverTip(backdrop.GetRoot(), L"The text of a hover tip");
        QTimer::singleShot(600, [&] { tip.ShowFor(backdrop.GetRoot(), true); });
        QTimer::singleShot(1500, [&] { shoot(); });
        QTimer::singleShot(1700, [&] { QCoreApplication::exit(0); });
        QApplication::exec();
    } else if (what == "tray" || what == "caption") {
        SMenu menu;
        if (what == "tray") {
            menu.LoadMenu(L"SMENU:menu_tray");
            ombrilo::shell::TrayMenuState recording;
            recording.active = recording.ballAllowed = true;
            ombrilo::shell::FillTrayMenu(menu, recording);
        } else {
            menu.LoadMenu(L"LAYOUTGLOBAL:menu_caption_ovs");
        }
        QTimer::singleShot(1200, [&] {
            shoot();
            menu.GetQMenu()->close();
        });
        menu.TrackPopupMenu(TPM_RETURNCMD, 200, 120, 0);
    } else {
        return 2;
    }
    backdrop.DestroyWindow();
    return 0;
}
