// Every layout and menu of the program, loaded as the program loads them (its
// resources, global definitions, English tables and controls): every skin and
// picture they name must draw something, and no text may be wider than the
// box it is drawn in, measured with the font the element draws it with.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/StrConv.h"
#include "dialogs/ToolControls.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/soui.h"
#include "uikit/tests/ProgramUi.h"

using namespace SOUI;

namespace {

struct Entry {
    std::wstring type, name;
};

// The entries of the given groups in the resource index.
std::vector<Entry> Entries(std::initializer_list<const char*> groups) {
    pugi::xml_document idx;
    const std::string path = OMBRILO_SOURCE_DIR "/resources/uires.idx";
    EXPECT_TRUE(idx.load_file(path.c_str())) << path;
    std::vector<Entry> out;
    for (const char* g : groups)
        for (auto f : idx.child("resource").child(g).children("file"))
            out.push_back({Utf8ToWide(g), Utf8ToWide(f.attribute("name").value())});
    return out;
}

bool EndsWithSkin(const std::wstring& attr) {
    if (attr.size() < 4) return false;
    std::wstring tail = attr.substr(attr.size() - 4);
    for (auto& c : tail) c = towlower(c);
    return tail == L"skin";
}

// Whether the skin puts any pixel down in one of its states (a hover
// highlight may well be clear until hovered).
bool Draws(const ISkinObj& skin) {
    CSize s = skin.GetSkinSize();
    if (s.cx <= 0 || s.cy <= 0) s = CSize(32, 32);
    for (int state = 0; state < std::max(4, skin.GetStates()); ++state) {
        QImage img(s.cx, s.cy, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            skin.Draw(p, QRect(0, 0, s.cx, s.cy), state);
        }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y))) return true;
    }
    return false;
}

// A layout's private skins and styles, registered while it is looked at, as
// its window registers them.
struct PrivateDefinitions {
    explicit PrivateDefinitions(const pugi::xml_node& top) {
        SApplication* app = SApplication::getSingletonPtr();
        if (auto skins = top.child("skin")) {
            skinPool = std::make_shared<SSkinPool>();
            skinPool->LoadSkins(skins);
            app->PushSkinPool(skinPool);
        }
        auto style = top.child("style");
        auto theme = top.child("themeStyle");
        if (style || theme) {
            stylePool = std::make_shared<SStylePool>();
            if (style) stylePool->LoadStyles(style);
            if (theme) stylePool->LoadThemeStyle(theme, L"default");
            app->PushStylePool(stylePool);
        }
    }
    ~PrivateDefinitions() {
        SApplication* app = SApplication::getSingletonPtr();
        if (skinPool) app->PopSkinPool(skinPool.get());
        if (stylePool) app->PopStylePool(stylePool.get());
    }
    std::shared_ptr<SSkinPool> skinPool;
    std::shared_ptr<SStylePool> stylePool;
};

// Every skin and picture a node (and its subtree) names, as "what: problem".
void CheckNode(const pugi::xml_node& node, std::vector<std::string>& problems, int& named) {
    SApplication* app = SApplication::getSingletonPtr();
    for (auto n = node; n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const std::string tag = n.name();
        // Definitions, not uses: the private skins are checked where named.
        if (tag == "skin" || tag == "style" || tag == "themeStyle") continue;
        // A style class that does not exist leaves the element without the
        // skin and font it was meant to take from it.
        if (auto cls = n.attribute("class")) {
            std::wstringstream names(Utf8ToWide(cls.value()));
            std::wstring name;
            while (std::getline(names, name, L','))
                if (!name.empty() && !app->GetStyle(name))
                    problems.push_back("<" + tag + " class=\"" + WideToUtf8(name) + "\">: no such style class");
        }
        for (const auto& [key, value] : SApplication::GetNodeAttributes(n)) {
            if (value.empty()) continue;
            const std::string where = "<" + tag + " " + WideToUtf8(key) + "=\"" + WideToUtf8(value) + "\">";
            if (EndsWithSkin(key)) {
                ++named;
                auto skin = app->GetSkin(value);
                if (!skin)
                    problems.push_back(where + ": no such skin");
                else if (!Draws(*skin))
                    problems.push_back(where + ": the skin draws nothing (its picture is missing)");
            } else if (key == L"src") {
                const size_t colon = value.find(L':');
                if (colon == std::wstring::npos) continue;
                std::wstring type = value.substr(0, colon);
                for (auto& c : type) c = towlower(c);
                ++named;
                if (type == L"layout" || type == L"layoutglobal") {
                    pugi::xml_document part;
                    if (!app->LoadXmlDocument(part, value)) problems.push_back(where + ": no such layout");
                } else if (tag == "icon") {
                    // "NAME:size" of an icon resource.
                    if (app->LoadImage(L"ICON:" + value.substr(0, value.rfind(L':'))).isNull())
                        problems.push_back(where + ": no such icon");
                } else if (app->LoadImage(value).isNull()) {
                    problems.push_back(where + ": no such picture");
                }
            }
        }
        CheckNode(n.first_child(), problems, named);
    }
}

TEST(Layouts, EverySkinAndPictureALayoutOrMenuNamesDrawsSomething) {
    SApplication* app = SApplication::getSingletonPtr();
    const auto entries = Entries({"LAYOUT", "LAYOUTGLOBAL", "SMENU", "SMENUEX"});
    ASSERT_GT(entries.size(), 30u);
    std::ostringstream report;
    int bad = 0, named = 0;
    for (const Entry& e : entries) {
        pugi::xml_document doc;
        const std::string id = WideToUtf8(e.type + L":" + e.name);
        if (!app->LoadXmlDocument(doc, e.type, e.name)) {
            report << id << ": does not load\n";
            ++bad;
            continue;
        }
        pugi::xml_node top = doc.document_element();
        PrivateDefinitions defs(top);
        std::vector<std::string> problems;
        CheckNode(top, problems, named);
        for (const auto& p : problems) report << id << " " << p << "\n";
        bad += int(problems.size());
    }
    EXPECT_EQ(bad, 0) << report.str();
    EXPECT_GT(named, 150) << "the walk missed most of what the layouts name";
}

// The image buttons of a node's subtree: skin name and element name.
void CollectImageButtons(const pugi::xml_node& node, std::vector<std::pair<std::wstring, std::wstring>>& out) {
    for (auto n = node; n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (std::string(n.name()) == "imgbtn" && n.attribute("skin") && !n.attribute("text"))
            out.push_back({Utf8ToWide(n.attribute("skin").value()), Utf8ToWide(n.attribute("name").value())});
        CollectImageButtons(n.first_child(), out);
    }
}

// A button that shows only a picture is told from the others of its window
// by that picture: two that do different things must not look alike (the
// paint toolbar's "clear" once showed the same cross as its "close").
TEST(Layouts, PictureButtonsOfAWindowLookApart) {
    SApplication* app = SApplication::getSingletonPtr();
    std::ostringstream report;
    int bad = 0, compared = 0;
    for (const Entry& e : Entries({"LAYOUT", "LAYOUTGLOBAL"})) {
        pugi::xml_document doc;
        if (!app->LoadXmlDocument(doc, e.type, e.name)) continue;
        pugi::xml_node top = doc.document_element();
        PrivateDefinitions defs(top);
        std::vector<std::pair<std::wstring, std::wstring>> buttons;
        CollectImageButtons(top, buttons);
        std::vector<std::pair<std::wstring, QImage>> seen;  // skin, its normal state
        for (const auto& [skinName, element] : buttons) {
            auto skin = app->GetSkin(skinName);
            if (!skin) continue;  // the test above names it
            CSize size = skin->GetSkinSize();
            if (size.cx <= 0 || size.cy <= 0) continue;
            QImage img(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter p(&img);
                skin->Draw(p, QRect(0, 0, size.cx, size.cy), 0);
            }
            ++compared;
            for (const auto& [other, picture] : seen)
                if (other != skinName && picture == img) {
                    report << WideToUtf8(e.name) << ": \"" << WideToUtf8(element) << "\" (" << WideToUtf8(skinName)
                           << ") looks the same as " << WideToUtf8(other) << "\n";
                    ++bad;
                }
            seen.push_back({skinName, img});
        }
    }
    EXPECT_EQ(bad, 0) << report.str();
    EXPECT_GT(compared, 30) << "most picture buttons were not compared";
}

// Texts the layouts cut with an ellipsis on purpose ("dotted"), by layout
// and element name. Their whole text is in the tool tip or the element
// follows a value that can be of any length.
const std::set<std::pair<std::wstring, std::wstring>> kElidedOnPurpose = {};

void CollectWindows(SWindow* w, std::vector<SWindow*>& out) {
    if (!w) return;
    out.push_back(w);
    for (SWindow* c : w->GetChildren()) CollectWindows(c, out);
}

// What a text element's text needs beside its box, "" when it fits.
std::string Overflow(SWindow* w) {
    const SStringW text = w->GetWindowText();
    if (text.empty() || w->width() <= 0 || w->height() <= 0) return {};
    const bool plain = std::wstring(w->GetObjectClass()) == L"window";
    const bool check = w->IsClass(L"check") || w->IsClass(L"radio");
    const bool button = !check && w->IsClass(L"button");
    if (!plain && !check && !button && !w->IsClass(L"text")) return {};
    const SwndStyle& st = w->GetStyle();
    int box = w->width() - st.margin.left - st.margin.right - st.padding.left - st.padding.right - st.inset.left -
              st.inset.right;
    if (check) {
        // Box, a gap of 4 after its last column, then the text (as the check
        // box paints itself).
        CSize mark = w->GetSkin() ? w->GetSkin()->GetSkinSize() : CSize(14, 14);
        if (mark.cx <= 0 || mark.cy <= 0) mark = CSize(14, 14);
        box = w->width() - (mark.cx + 4) - st.inset.left - st.inset.right;
    }
    std::ostringstream out;
    if (st.multiLines || st.wordWrap) {
        const CSize need = w->MeasureText(text, std::max(1, box));
        const int height = w->height() - st.margin.top - st.margin.bottom - st.padding.top - st.padding.bottom -
                           st.inset.top - st.inset.bottom;
        if (need.cy > height) out << "needs " << need.cy << " px of height, has " << height;
        return out.str();
    }
    const int need = w->MeasureText(text).cx;
    if (need > box) {
        out << "needs " << need << " px, has " << box;
    } else if (button) {
        // A button's label keeps clear of its frame or highlight.
        const int left = st.padding.left + st.inset.left, right = st.padding.right + st.inset.right;
        const int spare = box - need;
        const int clear = st.align == 1 ? std::min(left, right) + spare / 2 : st.align == 2 ? right : left;
        if (clear < 4) out << "label " << clear << " px from the button's edge";
    }
    return out.str();
}

// A picture or a labelled button cut by its parent's edges; "" when whole.
std::string PictureCut(SWindow* w) {
    const bool picture = w->IsClass(L"img") && w->GetSkin();
    const bool button = w->IsClass(L"button") && !w->GetWindowText().empty();
    if ((!picture && !button) || !w->IsVisible(TRUE)) return {};
    SWindow* parent = w->GetParent();
    if (!parent || parent->width() <= 0 || parent->height() <= 0) return {};
    std::ostringstream out;
    const QRect inParent = w->geometry();
    const QRect room(0, 0, parent->width(), parent->height());
    // (A picture drawn smaller than its size is scaled, not cut.)
    if (!room.contains(inParent))
        out << "at " << inParent.x() << "," << inParent.y() << " size " << inParent.width() << "x" << inParent.height()
            << " reaches outside its parent's " << room.width() << "x" << room.height();
    return out.str();
}

TEST(Layouts, EveryTextFitsItsBoxInEnglish) {
    SApplication* app = SApplication::getSingletonPtr();
    std::ostringstream report;
    int bad = 0, measured = 0;
    for (const Entry& e : Entries({"LAYOUT", "LAYOUTGLOBAL"})) {
        pugi::xml_document doc;
        if (!app->LoadXmlDocument(doc, e.type, e.name) || std::string(doc.document_element().name()) != "SOUI")
            continue;
        SHostWnd host(e.type + L":" + e.name);
        if (!host.Create(0)) {
            report << WideToUtf8(e.name) << ": window not made\n";
            ++bad;
            continue;
        }
        // Shown, so that what is visible is known as the user would see it.
        host.ShowWindow(SW_SHOWNOACTIVATE);
        host.UpdateLayout();
        std::vector<SWindow*> all;
        CollectWindows(host.GetRoot(), all);
        for (SWindow* w : all) {
            std::string problem = Overflow(w);
            if (problem.empty()) problem = PictureCut(w);
            if (!w->GetWindowText().empty() && w->width() > 0) ++measured;
            if (problem.empty()) continue;
            if (w->GetStyle().dotted && kElidedOnPurpose.count({e.name, std::wstring(w->GetName())})) continue;
            report << WideToUtf8(e.name) << " <" << WideToUtf8(w->GetObjectClass()) << " name=\""
                   << WideToUtf8(w->GetName()) << "\"> \"" << WideToUtf8(w->GetWindowText()) << "\": " << problem
                   << "\n";
            ++bad;
        }
        host.DestroyWindow();
    }
    EXPECT_EQ(bad, 0) << report.str();
    EXPECT_GT(measured, 100) << "most texts were not measured";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SApplication app(argc, argv, L"ClsOmbrilo");
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    ombrilo::dialogs::RegisterToolControls(app);
    return RUN_ALL_TESTS();
}
