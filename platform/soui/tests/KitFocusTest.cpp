// The keyboard as a user meets it: keys typed through the X server reach the
// dialog that was just opened, Tab walks its fields, Enter and Escape end it
// through its OK and cancel buttons, and the edit fields take the usual
// editing keys.
#include "platform/soui/tests/KitTestUtil.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <vector>

#include "platform/soui/tests/RealInput.h"

using namespace SOUI;

namespace {

const char* kOwner = R"(<SOUI width="500" height="400"><root colorBkgnd="#D0D0D0">
  <edit name="owner_edit" pos="10,10,-10,40" colorBkgnd="#FFFFFF"/>
</root></SOUI>)";

// Two fields, OK and Cancel.
const char* kDialog = R"(<SOUI width="320" height="200"><root colorBkgnd="#F0F0F0">
  <edit name="first" pos="10,10,-10,40" colorBkgnd="#FFFFFF"/>
  <edit name="second" pos="10,50,-10,80" colorBkgnd="#FFFFFF"/>
  <button id="IDCANCEL" pos="10,-40,@80,@30" text="Cancel"/>
  <button id="IDOK" pos="-90,-40,@80,@30" text="OK"/>
</root></SOUI>)";

// Only a close button of its own (no cancel button).
const char* kPlainDialog = R"(<SOUI width="320" height="120"><root colorBkgnd="#F0F0F0">
  <edit name="first" pos="10,10,-10,40" colorBkgnd="#FFFFFF"/>
</root></SOUI>)";

class XmlDialog : public SHostDialog {
public:
    explicit XmlDialog(const char* xml) { m_doc.load_string(xml); }
    HWND Create(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
        pugi::xml_node root = m_doc.child("SOUI");
        return CreateEx(owner, style, exStyle, x, y, cx, cy, &root);
    }
    int DoModal(HWND owner) override {
        if (!m_hWnd && !Create(owner, 0, 0, 0, 0, 0, 0)) return -1;
        return SHostDialog::DoModal(owner);
    }
    bool Ended() const { return m_ended; }

private:
    pugi::xml_document m_doc;
};

struct KitFocusTest : ::testing::Test {
    void SetUp() override {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(kOwner));
        pugi::xml_node root = doc.child("SOUI");
        ASSERT_NE(owner.CreateEx(0, WS_VISIBLE, 0, 100, 100, 0, 0, &root), 0u);
        ASSERT_TRUE(input.Dpy());
        // The user works in the owner first: it has the keyboard.
        ASSERT_TRUE(input.GiveFocus(owner.GetHostWidget()));
    }
    void TearDown() override { owner.DestroyWindow(); }

    // Runs the dialog; body runs inside its loop once it shows. A dialog
    // still open afterwards is ended with -1.
    int Run(XmlDialog& dlg, const std::function<void()>& body) {
        QTimer::singleShot(0, [&] {
            if (kittest::WaitFor([&] { return dlg.m_hWnd && dlg.GetHostWidget()->isVisible(); }, 10000))
                body();
            else
                ADD_FAILURE() << "the dialog did not show";
            if (dlg.m_hWnd && !dlg.Ended()) dlg.EndDialog(-1);
        });
        return dlg.DoModal(owner.m_hWnd);
    }

    SHostWnd owner;
    kittest::RealInput input;
};

// Two buttons and nothing else.
const char* kButtons = R"(<SOUI width="320" height="120"><root colorBkgnd="#F0F0F0">
  <button name="b1" pos="10,10,@120,@30" text="One"/>
  <button name="b2" pos="150,10,@120,@30" text="Two"/>
</root></SOUI>)";

QString Text(SHostWnd& host, const wchar_t* name) {
    SWindow* w = host.FindChildByName(name);
    return w ? ToQString(w->GetWindowText()) : QString("<none>");
}

TEST_F(KitFocusTest, ADialogJustShownTakesTheKeyboardTabWalksItsFieldsAndEnterIsOk) {
    XmlDialog dlg(kDialog);
    int result = Run(dlg, [&] {
        ASSERT_TRUE(kittest::WaitFor([&] { return input.FocusIsIn(dlg.GetHostWidget()); }, 5000))
            << "the server's keyboard focus stayed elsewhere";
        input.Type("abc");
        ASSERT_TRUE(kittest::WaitFor([&] { return Text(dlg, L"first") == "abc"; }));
        EXPECT_EQ(Text(owner, L"owner_edit"), "");
        input.Key(XK_Tab);
        input.Type("de");
        ASSERT_TRUE(kittest::WaitFor([&] { return Text(dlg, L"second") == "de"; }));
        // Back with shift + Tab, which selects the field's text as usual.
        input.Key(XK_Tab, {XK_Shift_L});
        input.Type("f");
        EXPECT_TRUE(kittest::WaitFor([&] { return Text(dlg, L"first") == "f"; })) << Text(dlg, L"first").toStdString();
        input.Key(XK_Return);
        kittest::Pump(200);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(KitFocusTest, EscapeIsTheCancelButtonOrElseTheCloseButton) {
    struct Row {
        const char* xml;
        int expected;
    };
    for (Row r : {Row{kDialog, IDCANCEL}, Row{kPlainDialog, IDCLOSE}}) {
        XmlDialog dlg(r.xml);
        int result = Run(dlg, [&] {
            ASSERT_TRUE(kittest::WaitFor([&] { return input.FocusIsIn(dlg.GetHostWidget()); }, 5000));
            input.Key(XK_Escape);
            kittest::Pump(200);
        });
        EXPECT_EQ(result, r.expected);
    }
}

TEST_F(KitFocusTest, EditFieldsTakeTheUsualEditingKeys) {
    XmlDialog dlg(kDialog);
    Run(dlg, [&] {
        ASSERT_TRUE(kittest::WaitFor([&] { return input.FocusIsIn(dlg.GetHostWidget()); }, 5000));
        auto* first = dlg.FindChildByName(L"first");
        ASSERT_TRUE(first);
        first->SetWindowText(L"old_name");
        first->SetFocus();
        // Everything selected, then replaced by what is typed.
        input.Key(XK_a, {XK_Control_L});
        input.Type("new");
        EXPECT_TRUE(kittest::WaitFor([&] { return Text(dlg, L"first") == "new"; }))
            << Text(dlg, L"first").toStdString();
        // Shift + Home selects back to the start.
        input.Key(XK_End);
        input.Key(XK_Home, {XK_Shift_L});
        input.Type("x");
        EXPECT_TRUE(kittest::WaitFor([&] { return Text(dlg, L"first") == "x"; })) << Text(dlg, L"first").toStdString();
    });
}

// The dotted frame around the control that has the keyboard, as drawn.
int FramePixels(QWidget* w) {
    if (!w) return -1;
    QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF7A1Au) ++n;
    return n;
}

TEST_F(KitFocusTest, TheKeyboardFrameShowsOnlyOnceTheKeyboardIsUsed) {
    XmlDialog dlg(kButtons);
    Run(dlg, [&] {
        // The server gives the window the keyboard before Qt hands it to a
        // control: on a busy machine the two are apart.
        QWidget* host = dlg.GetHostWidget();
        ASSERT_TRUE(kittest::WaitFor(
            [&] {
                QWidget* f = QApplication::focusWidget();
                return input.FocusIsIn(host) && f && host->isAncestorOf(f);
            },
            5000))
            << "no control took the keyboard";
        QWidget* first = QApplication::focusWidget();
        EXPECT_EQ(FramePixels(first), 0) << "a frame before any key was pressed";
        // Hidden, it hands the keyboard on as Tab would, though no key was pressed.
        first->hide();
        // (The web view's error page does this to its close button.)
        ASSERT_TRUE(
            kittest::WaitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget() != first; }));
        kittest::Pump(100);  // a frame drawn late counts too
        EXPECT_EQ(FramePixels(QApplication::focusWidget()), 0) << "a frame once a control was hidden";
        first->show();
        QWidget* before = QApplication::focusWidget();
        input.Key(XK_Tab);
        ASSERT_TRUE(kittest::WaitFor([&] { return QApplication::focusWidget() != before; }));
        EXPECT_GT(FramePixels(QApplication::focusWidget()), 20) << "no frame after Tab";
    });
}

// Five check boxes in a scroll view that shows two of them.
const char* kScrolled = R"(<SOUI width="320" height="160"><root colorBkgnd="#F0F0F0">
  <scrollview name="sv" pos="10,10,-10,-10" viewSize="-2,-1" layout="vbox">
    <check name="c1" size="-2,40" extend_bottom="20" text="One"/>
    <check name="c2" size="-2,40" extend_bottom="20" text="Two"/>
    <check name="c3" size="-2,40" extend_bottom="20" text="Three"/>
    <check name="c4" size="-2,40" extend_bottom="20" text="Four"/>
    <check name="c5" size="-2,40" text="Five"/>
  </scrollview>
</root></SOUI>)";

TEST_F(KitFocusTest, TabAndTheArrowKeysScrollTheControlTheyReachIntoSight) {
    XmlDialog dlg(kScrolled);
    Run(dlg, [&] {
        ASSERT_TRUE(kittest::WaitFor([&] { return input.FocusIsIn(dlg.GetHostWidget()); }, 5000));
        auto* sv = dlg.FindChildByName2<SScrollView>(L"sv");
        ASSERT_TRUE(sv);
        // Whole inside the view, its scroll bar left out.
        auto inSight = [sv](SWindow* w) {
            return QRect(0, 0, sv->width() - 10, sv->height()).contains(QRect(w->mapTo(sv, QPoint(0, 0)), w->size()));
        };
        const std::vector<const wchar_t*> names = {L"c1", L"c2", L"c3", L"c4", L"c5"};
        dlg.FindChildByName(names[0])->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(inSight(dlg.FindChildByName(L"c4"))) << "the view shows too much for this test";
        struct Move {
            KeySym key;
            std::vector<KeySym> mods;
            int to;
        };
        for (const Move& m :
             {Move{XK_Tab, {}, 1}, Move{XK_Tab, {}, 2}, Move{XK_Down, {}, 3}, Move{XK_Right, {}, 4},
              Move{XK_Tab, {XK_Shift_L}, 3}, Move{XK_Up, {}, 2}, Move{XK_Left, {}, 1}, Move{XK_Up, {}, 0}}) {
            SWindow* want = dlg.FindChildByName(names[size_t(m.to)]);
            input.Key(m.key, m.mods);
            ASSERT_TRUE(kittest::WaitFor([&] { return QApplication::focusWidget() == want; }))
                << "the keyboard did not reach " << m.to + 1;
            EXPECT_TRUE(inSight(want)) << "check box " << m.to + 1 << " has the keyboard out of sight";
        }
        EXPECT_EQ(sv->GetViewOrigin().y, 0);
    });
}

}  // namespace
