// Attribute values, resources, styles, skins and translation.
#include "platform/soui/tests/KitTestUtil.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace SOUI;

namespace {

TEST(KitAttr, ValueParsers) {
    struct ColorCase {
        const wchar_t* in;
        std::optional<COLORREF> out;
    } colors[] = {
        {L"#FF8000", RGBA(255, 128, 0, 255)},
        {L"#33333388", RGBA(0x33, 0x33, 0x33, 0x88)},  // alpha last
        {L"rgb(1,2,3)", RGBA(1, 2, 3, 255)},
        {L"rgba(255,255,255,55)", RGBA(255, 255, 255, 55)},
        {L"RGBA(0,0,0,1)", RGBA(0, 0, 0, 1)},
        {L"@color/border", RGBA(0xDD, 0xDD, 0xDD, 255)},
        {L"", std::nullopt},
        {L"#12345", std::nullopt},
        {L"rgba(1,2,3)", std::nullopt},
        {L"rgb(1,2,300)", std::nullopt},
        {L"@color/nope", std::nullopt},
    };
    for (auto& c : colors) EXPECT_EQ(ParseColor(c.in), c.out) << SStringA(W2Utf8(c.in));

    for (auto [in, out] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"0", false}, {L"false", false}, {L"FALSE", false}, {L"1", true}, {L"yes", true}, {L"2", true}})
        EXPECT_EQ(ParseBool(in), out) << SStringA(W2Utf8(in));

    EXPECT_EQ(ParseInt(L"0x1F"), 31);
    EXPECT_EQ(ParseInt(L"-12"), -12);
    EXPECT_EQ(ParseInt(L"12a", 7), 7);
    EXPECT_EQ(ParseLayoutSize(L"30dp")->ToPixels(), 30);
    EXPECT_EQ(ParseLayoutSize(L"7px")->ToPixels(), 7);
    EXPECT_FALSE(ParseLayoutSize(L"x7"));
    EXPECT_EQ(ParseRect4(L"1,2,3,4"), CRect(1, 2, 3, 4));
    EXPECT_EQ(ParseRect4(L"5"), CRect(5, 5, 5, 5));

    QFont f;
    ApplyFontString(f, L"face:微软雅黑,size:9,bold:1,underline:1");
    EXPECT_EQ(f.pixelSize(), 9);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.italic());
}

TEST(KitRes, ResourceNamesIgnoreCaseAndMissingLayoutsFail) {
    auto& app = SApplication::getSingleton();
    pugi::xml_document doc;
    EXPECT_TRUE(app.LoadXmlDocument(doc, L"layout:TEST_ANCHOR"));
    EXPECT_TRUE(app.LoadXmlDocument(doc, L"LAYOUT", L"test_anchor"));
    EXPECT_FALSE(app.LoadXmlDocument(doc, L"test_anchor"));  // no type
    EXPECT_FALSE(app.LoadXmlDocument(doc, L"layout:"));
    EXPECT_FALSE(app.LoadXmlDocument(doc, L"LAYOUT:nope"));
    EXPECT_FALSE(app.LoadImage(L"png:STRIP4").isNull());
    SHostWnd missing(L"LAYOUT:nope");
    EXPECT_EQ(missing.Create(0), 0u);
    // A name without a type is a layout.
    SHostWnd bare(L"test_anchor");
    EXPECT_NE(bare.Create(0), 0u);
    bare.DestroyWindow();
}

COLORREF TextColor(SHostWnd& h, const wchar_t* name) {
    SWindow* w = h.FindChildByName(name);
    return w ? w->GetStyle().colorText : 0xDEADBEEF;
}

TEST(KitStyles, ObjattrThenClassThenOwnAndOnlyTheDefaultTheme) {
    SHostWnd host(L"LAYOUT:test_styles");
    ASSERT_NE(host.Create(0), 0u);
    EXPECT_EQ(TextColor(host, L"b_objattr"), RGBA(1, 1, 1, 255));
    EXPECT_EQ(TextColor(host, L"b_class"), RGBA(2, 2, 2, 255));
    EXPECT_EQ(TextColor(host, L"b_own"), RGBA(10, 10, 10, 255));
    EXPECT_EQ(TextColor(host, L"b_private"), RGBA(3, 3, 3, 255));
    EXPECT_EQ(TextColor(host, L"b_theme"), RGBA(4, 4, 4, 255));
    EXPECT_EQ(TextColor(host, L"b_dark"), RGBA(1, 1, 1, 255));  // "dark" only: undefined
    EXPECT_EQ(host.FindChildByName(L"b_objattr")->GetFont().pixelSize(), 11);
    EXPECT_EQ(host.FindChildByName(L"b_class")->GetFont().pixelSize(), 12);
    EXPECT_EQ(host.FindChildByName(L"w_color")->GetStyle().colorBkgnd, RGBA(0xDD, 0xDD, 0xDD, 255));
    EXPECT_EQ(host.FindChildByName(L"t_title")->GetWindowText(), L"测试标题");
    // A class set at run time applies over the current attributes.
    SWindow* own = host.FindChildByName(L"b_own");
    own->SetAttribute(L"class", L"cls_other");
    EXPECT_EQ(own->GetStyle().colorBkgnd, RGBA(0, 0, 255, 255));
    EXPECT_EQ(own->GetStyle().colorText, RGBA(10, 10, 10, 255));
    // Private classes live as long as their window.
    EXPECT_NE(SApplication::getSingleton().GetStyle(L"cls_private"), nullptr);
    host.DestroyWindow();
    EXPECT_EQ(SApplication::getSingleton().GetStyle(L"cls_private"), nullptr);
    EXPECT_EQ(SApplication::getSingleton().GetStyle(L"cls_theme"), nullptr);
    EXPECT_NE(SApplication::getSingleton().GetStyle(L"cls_btn"), nullptr);
}

QRgb Center(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w->render(&img);
    return img.pixel(w->width() / 2, w->height() / 2);
}

TEST(KitSkins, StateFramesAndMissingSkins) {
    SHostWnd host(L"LAYOUT:test_styles");
    host.Create(0, WS_VISIBLE);
    SWindow* ib = host.FindChildByName(L"ib");
    ASSERT_TRUE(ib->GetSkin());
    EXPECT_EQ(ib->GetWindowRect().Size(), CSize(10, 10));  // one frame of the strip
    EXPECT_EQ(Center(ib), qRgb(255, 0, 0));                // normal
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), ib->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(ib, &enter);
    EXPECT_EQ(Center(ib), qRgb(0, 255, 0));  // hover
    kittest::SendMouse(ib, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Center(ib), qRgb(0, 0, 255));  // pushed
    kittest::SendMouse(ib, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ib, &leave);
    ib->SetCheck(TRUE);
    EXPECT_EQ(Center(ib), qRgb(0, 0, 255));  // checked shows the pushed frame
    ib->SetCheck(FALSE);
    ib->EnableWindow(FALSE);
    EXPECT_EQ(Center(ib), qRgb(128, 128, 128));  // disabled
    EXPECT_FALSE(host.FindChildByName(L"img_noskin")->GetSkin());
    host.DestroyWindow();
}

TEST(KitTranslation, NamedContextUnnamedContextSecondDocumentAndMissing) {
    auto& app = SApplication::getSingleton();
    EXPECT_EQ(app.tr(L"开始录制", L"text"), L"Start Recording");
    EXPECT_EQ(app.tr(L"设置", L"dlg_test"), L"Settings (dialog)");
    EXPECT_EQ(app.tr(L"设置", L"nope"), L"Settings");
    EXPECT_EQ(app.tr(L"提示", L"text"), L"Tip");         // only in the second document
    EXPECT_EQ(app.tr(L"取消", L"whatever"), L"Cancel");  // its unnamed context
    EXPECT_EQ(app.tr(L"开始录制", L""), L"开始录制");    // only in a named context
    EXPECT_EQ(app.tr(L"没有的", L"text"), L"没有的");
    EXPECT_EQ(app.ResolveFontFace(L"default"), L"微软雅黑");

    // Layout texts use the nearest trCtx, the host's name by default.
    SHostWnd host(L"LAYOUT:test_dialog");
    ASSERT_NE(host.Create(0), 0u);
    EXPECT_EQ(host.GetWindowText(), L"Settings (dialog)");
    EXPECT_EQ(host.FindChildByName(L"t_ctx")->GetWindowText(), L"Settings (dialog)");
    EXPECT_EQ(host.FindChildByName(L"t_unnamed")->GetWindowText(), L"Settings");
    EXPECT_EQ(host.FindChildByName(L"t_global")->GetWindowText(), L"Cancel");
    EXPECT_EQ(host.FindChildByName(L"t_global_ctx")->GetWindowText(), L"Tip");
    EXPECT_EQ(host.FindChildByName(L"t_missing")->GetWindowText(), L"未翻译的文字");
    EXPECT_EQ(host.FindChildByName(L"btn_ok")->GetWindowText(), L"OK");
    EXPECT_EQ(host.FindChildByName(L"btn_ok")->GetID(), IDOK);
    host.DestroyWindow();
}

}  // namespace
