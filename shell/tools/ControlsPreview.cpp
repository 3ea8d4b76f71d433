// Shows the program's own controls in one window, as a user sees them, and
// saves a picture of the screen: ControlsPreview <out.png> [dropdown|pickers].
#include "platform/soui/SCommonDialogs.h"
#include "resources/UiResources.h"
#include "uikit/Controls.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/SSliderBarEx.h"
#include "uikit/STimerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <pugixml.hpp>

using namespace SOUI;

namespace {
const char* kLayout = R"(<SOUI name="controls_preview" width="620" height="400" trCtx="preview">
  <root colorBkgnd="#F4F4F4">
    <text pos="20,16" text="timerWnd"/>
    <timerWnd name="tw" pos="140,10,300,36" autoStart="0" colorText="#333333" font="size:16"/>
    <text pos="20,56" text="switch"/>
    <switch name="sw_off" pos="140,50" size="60,16"/>
    <switch name="sw_on" pos="220,50" size="60,16" value="1"/>
    <text pos="20,96" text="sliderbarEx2"/>
    <sliderbarEx2 name="slider" pos="140,92,400,112" min="0" max="100" value="40"/>
    <text pos="20,136" text="edit2 / hotkeyex"/>
    <edit2 name="ed" pos="140,128,300,156" cueText="Task name" colorBkgnd="#FFFFFF" colorBorder="#CCCCCC"/>
    <hotkeyex name="hk" pos="320,128,480,156" colorBkgnd="#FFFFFF"/>
    <text pos="20,176" text="iconex / imgex"/>
    <iconex name="ic" pos="140,168,172,200" src2="ICON_LOGO:24"/>
    <imgex name="img" pos="190,168,222,200" skin="gs_loading_dotted" keepSkinRatio="1"/>
    <text pos="20,216" text="dateTimePicker"/>
    <dateTimePickerovs name="dtp" pos="140,208,400,238" dropWidth="310" colorBkgnd="#FFFFFF">
      <calstyle todayHeight="0"/>
    </dateTimePickerovs>
    <text pos="20,256" text="calendarexovs"/>
    <calendarexovs name="cal" pos="140,250,400,392"/>
  </root>
</SOUI>)";
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QString out = argv[1];
    QString mode = argc > 2 ? argv[2] : "";
    SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::resources::SetupUiResources(app);
    ombrilo::uikit::RegisterControls(app);
    SHostWnd host;
    pugi::xml_document doc;
    doc.load_string(kLayout);
    pugi::xml_node root = doc.child("SOUI");
    if (!host.CreateEx(0, WS_VISIBLE, 0, 40, 40, 0, 0, &root)) return 1;
    if (auto* tw = host.FindChildByName2<STimerWnd>(L"tw")) tw->SetSeconds(3725);
    if (auto* hk = host.FindChildByName2<SHotKeyCtrl>(L"hk")) hk->SetHotKey(0x70, MOD_CONTROL);
    QTimer::singleShot(1000, [&] {
        if (auto* s = host.FindChildByName2<SSliderBarEx>(L"slider")) {
            QMouseEvent mv(QEvent::MouseMove, QPointF(100, 10), s->mapToGlobal(QPointF(100, 10)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(s, &mv);
        }
        if (mode == "dropdown")
            if (auto* dtp = host.FindChildByName2<SDateTimePickerOVS>(L"dtp")) {
                CRect sq;
                dtp->GetButtonRects(&sq, nullptr);
                QPointF c((sq.left + sq.right) / 2, (sq.top + sq.bottom) / 2);
                QMouseEvent press(QEvent::MouseButtonPress, c, dtp->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(dtp, &press);
            }
    });
    QTimer::singleShot(1800, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        if (auto* dtp = host.FindChildByName2<SDateTimePickerOVS>(L"dtp")) dtp->CloseDropDown();
        QApplication::quit();
    });
    if (mode == "pickers") {
        QTimer::singleShot(100, [&] {
            SColorDialog c;
            QTimer::singleShot(1100, [&] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(out);
                c.Close();
            });
            c.Show(host.m_hWnd);
            SFileOpenDialog f;
            QTimer::singleShot(800, [&] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(out + ".files.png");
                f.Close();
            });
            f.AddFileType(L"Pictures", L"*.png;*.jpg");
            f.Show(host.m_hWnd);
            QApplication::quit();
        });
        return QApplication::exec();
    }
    return QApplication::exec();
}
