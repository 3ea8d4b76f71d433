// Shows the on-screen tools' windows with sample content and writes a
// picture of the screen, for looking at them as a user would:
//   ombrilo-tools-preview paint|keys|options|editor|editor-text|list <picture.png>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/AdapterListWtmrk.h"
#include "dialogs/KeyMouseHook.h"
#include "dialogs/SDlgOptionWtmrk.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "dialogs/SDlgEditWtmrks.h"
#include "dialogs/SDlgOptionKeyboard.h"
#include "dialogs/SDlgPaintTool.h"
#include "dialogs/SDlgTipKeyboardMouse.h"
#include "dialogs/ToolControls.h"
#include "modes/RealwndMgr.h"
#include "resources/UiResources.h"
#include "uikit/ThemeName.h"
#include "uikit/Controls.h"

using namespace SOUI;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s paint|keys|options|editor|editor-text|list <picture.png>\n", argv[0]);
        return 2;
    }
    SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::resources::SetupUiResources(app);
    // The global skins and styles too (the dialogs' close button among them),
    // as the program's start-up loads them.
    auto globals = ombrilo::resources::LoadGlobalUiDefinitions(ombrilo::resources::kProgramResIndex,
                                                               ombrilo::uikit::GetThemeName());
    ombrilo::resources::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    ombrilo::uikit::RegisterControls(app);
    ombrilo::dialogs::RegisterToolControls(app);
    std::string what = argv[1];
    QString picture = QString::fromLocal8Bit(argv[2]);
    auto shoot = [picture] {
        bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(picture, "PNG");
        // Modal loops may be running: leave at once.
        std::fflush(nullptr);
        std::_Exit(saved ? 0 : 1);
    };

    if (what == "paint") {
        SDlgPaintTool* tool = SDlgPaintTool::Instance();
        tool->CreateHidden();
        tool->ShowPaint(true, false);
        CRect rc = tool->GetWindowRect();
        tool->MoveWindow(1180, 160, rc.Width(), rc.Height());
        SPaintBoard* board = tool->GetPaint()->GetBoard();
        QTimer::singleShot(800, [tool, board, shoot] {
            // A few strokes, drawn the way the board commits them.
            auto shape = [board](int type, QPoint a, QPoint b) {
                board->SetPenType(type);
                QMouseEvent press(QEvent::MouseButtonPress, a, board->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton,
                                  {});
                QApplication::sendEvent(board, &press);
                QMouseEvent move(QEvent::MouseMove, b, board->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(board, &move);
                QMouseEvent release(QEvent::MouseButtonRelease, b, board->mapToGlobal(b), Qt::LeftButton, Qt::NoButton,
                                    {});
                QApplication::sendEvent(board, &release);
                board->repaint();
            };
            shape(SPaintBoard::kRectangle, {200, 150}, {500, 350});
            board->SetPenColor(0xFF00A000);
            shape(SPaintBoard::kCircle, {550, 150}, {800, 350});
            board->SetPenColor(0xFFCC3F3F);
            tool->SetSizeIndex(1);
            shape(SPaintBoard::kArrow, {250, 500}, {600, 420});
            tool->Refresh();
            SDlgSelectColors colors(tool);
            QTimer::singleShot(600, shoot);
            colors.DoModal(0);
        });
    } else if (what == "keys") {
        SDlgTipKeyboardMouse* tip = SDlgTipKeyboardMouse::Instance();
        tip->CreateHidden();
        tip->SetEnable(true);
        tip->KillTimer(SDlgTipKeyboardMouse::kFadeTimer);
        auto& queue = CKeyMouseTipQueue::Global();
        for (int code : {72, 69, 76, 76, 79}) queue.AddKey(code, 0);
        queue.AddKey(13, 0);
        queue.AddKey(83, CKeyMouseTipQueue::kCtrl | CKeyMouseTipQueue::kShift);
        queue.AddMouse(CKeyMouseTipQueue::kLeftButtonDown);
        tip->Refresh();
        QTimer::singleShot(1200, shoot);
    } else if (what == "options") {
        SDlgTipKeyboardMouse::Instance()->CreateHidden();
        SDlgOptionKeyboard dlg;
        QTimer::singleShot(1200, shoot);
        dlg.DoModal(0);
    } else if (what == "editor" || what == "editor-text") {
        SDlgEditWtmrks dlg;
        if (what == "editor-text") {
            dlg.m_editMode = true;
            dlg.m_kind = 0;
            dlg.m_content = L"Ombrilo 水印";
        }
        QTimer::singleShot(1200, shoot);
        dlg.DoModal(0);
    } else if (what == "list") {
        SetEngineProgramDir(QCoreApplication::applicationDirPath().toStdString() + "/../bin");
        CCaptureEngine* engine = CCaptureEngine::Instance();
        engine->GetVideoConfig()->baseWidth = 640;
        engine->GetVideoConfig()->baseHeight = 360;
        engine->Init(0, true, true);
        CRealwndMgr players;
        app.SetRealWndHandler(&players);
        auto list = CAdapterListWtmrk::Create();
        SDlgOptionWtmrk dlg(list);
        QTimer::singleShot(300, [&dlg] {
            dlg.AddFromEditor(CAdapterListWtmrk::kKindTime, L"%04d-%02d-%02d %02d:%02d",
                              L"face:Noto Sans CJK SC;style:;size:72;flags:1", 0xFFFFFF);
            dlg.AddFromEditor(CAdapterListWtmrk::kKindText, L"Ombrilo", L"face:Noto Sans CJK SC;style:;size:96;flags:0",
                              0x1A7AFF);
        });
        QTimer::singleShot(2500, shoot);
        dlg.DoModal(0);
    } else {
        return 2;
    }
    return QApplication::exec();
}
