#include <gtest/gtest.h>

#include "platform/modules/basic/TimeFormat.h"
#include "platform/modules/testkit/ObsTestKit.h"

#include <obs.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

using namespace ombrilo::testkit;
using ombrilo::capture_basic::FormatTimeText;

namespace {

std::tm SampleTime() {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 24;
    t.tm_hour = 7;
    t.tm_min = 30;
    t.tm_sec = 12;
    return t;
}

}  // namespace

// The format comes from a file the user can edit: anything but integer
// conversions and "%%" is shown as it stands instead of reaching printf.
TEST(TimeFormat, FormatsSafeFormatsAndShowsOthersAsText) {
    struct Case {
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"%04d-%02d-%02d %02d:%02d:%02d", "2025-02-24 07:30:12"},
        {"%04d/%02d/%02d", "2025/02/24"},
        {"%d年%d月%d日 %d时%d分%d秒", "2025年2月24日 7时30分12秒"},
        {"100%% at %-5d|%+d|% d|%x|%X|%o", "100% at 2025 |+2| 24|7|1E|14"},
        {"%u %i %.3d", "2025 2 024"},
        {"", ""},
        {"no conversions", "no conversions"},
        // Not safe: shown raw.
        {"%s", "%s"},
        {"%d %n", "%d %n"},
        {"%d%d%d%d%d%d%d", "%d%d%d%d%d%d%d"},  // seven conversions
        {"%*d", "%*d"},
        {"%1$d", "%1$d"},
        {"%ld", "%ld"},
        {"%lld", "%lld"},
        {"%f", "%f"},
        {"%c", "%c"},
        {"%p", "%p"},
        {"%100d", "%100d"},  // widths beyond two digits
        {"%.999d", "%.999d"},
        {"50%", "50%"},
        {"%04", "%04"},
    };
    const std::tm t = SampleTime();
    for (const Case& c : cases) EXPECT_EQ(FormatTimeText(c.format, t), c.shown) << c.format;
}

namespace {

class BasicSourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ObsTestConfig cfg;
        cfg.modules = {"capture-basic"};
        cfg.registerTestSources = false;
        m_session = new ObsTestSession(cfg);
    }
    static void TearDownTestSuite() {
        delete m_session;
        m_session = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(m_session->Ok()) << m_session->Error(); }
    void TearDown() override {
        m_session->SetMainSource(nullptr);
        for (obs_source_t* s : m_sources) obs_source_release(s);
        m_sources.clear();
    }

    obs_source_t* Create(const char* id) {
        obs_source_t* s =
            obs_source_create(id, (std::string(id) + std::to_string(m_sources.size())).c_str(), nullptr, nullptr);
        if (s) m_sources.push_back(s);
        return s;
    }
    // One key per update like the engine; video sources apply it on the next
    // video tick.
    template <class F>
    static void Set(obs_source_t* s, F&& fill) {
        obs_data_t* d = obs_data_create();
        fill(d);
        obs_source_update(s, d);
        obs_data_release(d);
        m_session->WaitFrames(2);
    }
    static void SetInt(obs_source_t* s, const char* k, long long v) {
        Set(s, [&](obs_data_t* d) { obs_data_set_int(d, k, v); });
    }
    static void SetDouble(obs_source_t* s, const char* k, double v) {
        Set(s, [&](obs_data_t* d) { obs_data_set_double(d, k, v); });
    }
    static void SetBool(obs_source_t* s, const char* k, bool v) {
        Set(s, [&](obs_data_t* d) { obs_data_set_bool(d, k, v); });
    }
    static void SetString(obs_source_t* s, const char* k, const std::string& v) {
        Set(s, [&](obs_data_t* d) { obs_data_set_string(d, k, v.c_str()); });
    }
    static std::pair<uint32_t, uint32_t> Size(obs_source_t* s) {
        return {obs_source_get_width(s), obs_source_get_height(s)};
    }

    static ObsTestSession* m_session;
    std::vector<obs_source_t*> m_sources;
};
ObsTestSession* BasicSourcesTest::m_session = nullptr;

}  // namespace

TEST_F(BasicSourcesTest, ColourSourcesComposeInAScene) {
    obs_source_t* bottom = Create("color_source");
    obs_source_t* top = Create("color_source");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(Size(bottom), std::make_pair(400u, 400u)) << "default size";
    // The engine writes sizes as doubles.
    SetDouble(bottom, "width", 320.0);
    SetDouble(bottom, "height", 180.0);
    SetInt(bottom, "color", 0xFFC04010);  // 0xAABBGGRR: R 0x10, G 0x40, B 0xC0
    SetDouble(top, "width", 100.0);
    SetDouble(top, "height", 50.0);
    EXPECT_EQ(Size(top), std::make_pair(100u, 50u));

    obs_scene_t* scene = obs_scene_create("compose");
    obs_scene_add(scene, bottom);
    obs_sceneitem_t* item = obs_scene_add(scene, top);
    vec2 pos{40.0f, 20.0f};
    obs_sceneitem_set_pos(item, &pos);
    m_session->SetMainSource(obs_scene_get_source(scene));

    struct Case {
        const char* what;
        uint32_t topColor;
    };
    for (const Case& c : {Case{"opaque", 0xFF20E0F0}, Case{"transparent", 0x0020E0F0}, Case{"half", 0x8020E0F0}}) {
        SCOPED_TRACE(c.what);
        SetInt(top, "color", c.topColor);
        ASSERT_TRUE(m_session->WaitFrames(3));
        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(m_session->ReadFrame(nullptr, img, w, h));
        const uint32_t inside = PixelAt(img, w, 90, 45), outside = PixelAt(img, w, 200, 120);
        EXPECT_TRUE(ColorNear(outside, 0xFFC04010, 3)) << std::hex << outside;
        EXPECT_TRUE(ColorNear(PixelAt(img, w, 39, 19), 0xFFC04010, 3)) << "item placed at (40,20)";
        if (c.topColor >> 24 == 0xFF) {
            EXPECT_TRUE(ColorNear(inside, 0xFF20E0F0, 3)) << std::hex << inside;
        } else if (c.topColor >> 24 == 0) {
            EXPECT_TRUE(ColorNear(inside, 0xFFC04010, 3)) << std::hex << inside;
        } else {
            // Between the two colours on every channel.
            for (int shift : {0, 8, 16}) {
                int v = (inside >> shift) & 0xff, a = (0xC04010 >> shift) & 0xff, b = (0x20E0F0 >> shift) & 0xff;
                EXPECT_GT(v, std::min(a, b) + 10) << shift;
                EXPECT_LT(v, std::max(a, b) - 10) << shift;
            }
        }
    }
    m_session->SetMainSource(nullptr);
    obs_scene_release(scene);
}

TEST_F(BasicSourcesTest, ImageSourceShowsAPngAtItsSize) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ombrilo-img-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path png = dir / "wide 图.png";
    ASSERT_EQ(std::system(("convert -size 200x100 xc:'#30A0E0' '" + png.string() + "'").c_str()), 0);

    obs_source_t* s = Create("image_source");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Size(s), std::make_pair(0u, 0u));
    SetString(s, "file", png.string());
    EXPECT_EQ(Size(s), std::make_pair(200u, 100u));
    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(3));
    std::vector<uint8_t> img;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
    ASSERT_EQ(w, 200u);
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 150, 80), 0xFFE0A030, 3)) << std::hex << PixelAt(img, w, 150, 80);

    // Unload while hidden keeps the size; showing it again draws it.
    SetBool(s, "unload", true);
    m_session->SetMainSource(nullptr);
    ASSERT_TRUE(m_session->WaitFrames(3));
    EXPECT_EQ(Size(s), std::make_pair(200u, 100u));
    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(3));
    ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 10, 10), 0xFFE0A030, 3)) << std::hex << PixelAt(img, w, 10, 10);

    // A file that cannot be read gives no size and no crash.
    fs::path bad = dir / "not-an-image.png";
    ASSERT_EQ(std::system(("echo nonsense > '" + bad.string() + "'").c_str()), 0);
    for (const fs::path& p : {bad, dir / "missing.png", fs::path()}) {
        SetString(s, "file", p.string());
        EXPECT_EQ(Size(s), std::make_pair(0u, 0u)) << p;
    }
    fs::remove_all(dir);
}

TEST_F(BasicSourcesTest, TextSourceSizeFollowsTextAndFont) {
    obs_source_t* s = Create("text_gdiplus");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Size(s), std::make_pair(0u, 0u)) << "empty text";
    SetString(s, "text", "Ombrilo 录屏");
    auto one = Size(s);
    EXPECT_GT(one.first, 100u);
    EXPECT_GT(one.second, 20u);

    SetString(s, "text", "Ombrilo 录屏\nOmbrilo 录屏");
    auto two = Size(s);
    EXPECT_EQ(two.first, one.first);
    EXPECT_GE(two.second, 2 * one.second - 2);

    // A bigger font, written as the engine writes the font object.
    Set(s, [](obs_data_t* d) {
        obs_data_t* font = obs_data_create();
        obs_data_set_string(font, "face", "Noto Sans CJK SC");
        obs_data_set_string(font, "style", "Regular");
        obs_data_set_int(font, "size", 64);
        obs_data_set_int(font, "flags", 1 | 4);  // bold, underline
        obs_data_set_obj(d, "font", font);
        obs_data_release(font);
    });
    auto big = Size(s);
    EXPECT_GT(big.second, two.second);
    EXPECT_GT(big.first, one.first);

    // Colour and background reach the pixels: the background fills the
    // box corner, glyph pixels carry the text colour (alpha 0 = opaque).
    SetString(s, "text", "██");
    SetInt(s, "color", 0x000000FF);  // red, no alpha byte
    SetInt(s, "bk_color", 0xFF00FF00);
    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(3));
    std::vector<uint8_t> img;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 0, 0), 0xFF00FF00, 3)) << std::hex << PixelAt(img, w, 0, 0);
    EXPECT_TRUE(ColorNear(PixelAt(img, w, w / 4, h / 2), 0xFF0000FF, 3)) << std::hex << PixelAt(img, w, w / 4, h / 2);
}

// The stored names of the program's default face draw with its installed
// stand-in, as that family does; another installed family draws otherwise.
TEST_F(BasicSourcesTest, DefaultFaceNamesDrawWithTheInstalledStandIn) {
    auto sizeWith = [&](const char* face) {
        obs_source_t* s = Create("text_gdiplus");
        EXPECT_NE(s, nullptr);
        Set(s, [face](obs_data_t* d) {
            obs_data_set_string(d, "text", "Ombrilo records 12:34");
            obs_data_t* font = obs_data_create();
            obs_data_set_string(font, "face", face);
            obs_data_set_int(font, "size", 48);
            obs_data_set_obj(d, "font", font);
            obs_data_release(font);
        });
        return Size(s);
    };
    const auto standIn = sizeWith("Noto Sans CJK SC");
    EXPECT_GT(standIn.first, 100u);
    for (const char* stored : {"微软雅黑", "Microsoft YaHei", "default"})
        EXPECT_EQ(sizeWith(stored), standIn) << stored;
    EXPECT_NE(sizeWith("Noto Serif CJK SC").first, standIn.first) << "every face draws alike: the test shows nothing";
}

TEST_F(BasicSourcesTest, TimeDisplayUsesOnlySafeFormats) {
    // Two text sources: one shows a time format, the other the text that
    // format must produce; equal sizes show the same text was drawn.
    obs_source_t* timed = Create("text_gdiplus");
    obs_source_t* plain = Create("text_gdiplus");
    ASSERT_NE(timed, nullptr);
    SetBool(timed, "time_format_enable", true);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    struct Case {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"%04d", std::to_string(local.tm_year + 1900)},
        {"%s%s%s%n", "%s%s%s%n"},
        {"%d%d%d%d%d%d%d", "%d%d%d%d%d%d%d"},
        {"[%%]", "[%]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        SetString(timed, "time_format_text", c.format);
        SetString(plain, "text", c.expected);
        EXPECT_GT(Size(timed).first, 0u);
        EXPECT_EQ(Size(timed), Size(plain));
    }
    // The text key is not shown while the time display is on.
    SetString(timed, "text", "a much longer text than any year");
    SetString(timed, "time_format_text", "%04d");
    SetString(plain, "text", std::to_string(local.tm_year + 1900));
    EXPECT_EQ(Size(timed), Size(plain));
}

TEST_F(BasicSourcesTest, TextWrapsAtTheCanvasWidthAndHasNoBoxWithoutBackground) {
    obs_source_t* s = Create("text_gdiplus");
    ASSERT_NE(s, nullptr);
    const std::string words = "wrap these words across several lines of the small canvas please";
    SetString(s, "text", words);
    auto line = Size(s);
    ASSERT_GT(line.first, 320u) << "one line is wider than the 320 px canvas";
    SetBool(s, "extents_wrap", true);
    auto wrapped = Size(s);
    EXPECT_LE(wrapped.first, 320u);
    EXPECT_GE(wrapped.second, 2 * line.second);

    // bk_color alpha 0 (the default): the box around the glyphs stays clear.
    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(3));
    std::vector<uint8_t> img;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
    EXPECT_EQ(PixelAt(img, w, w - 1, h - 1) >> 24, 0u);
}

TEST_F(BasicSourcesTest, AnimatedGifAdvancesItsFrames) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ombrilo-gif-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path gif = dir / "blink.gif";
    // Two 40x30 frames, red then blue, 0.2 s each, looping.
    ASSERT_EQ(
        std::system(("convert -delay 20 -size 40x30 xc:'#FF0000' xc:'#0000FF' -loop 0 '" + gif.string() + "'").c_str()),
        0);
    obs_source_t* s = Create("image_source");
    ASSERT_NE(s, nullptr);
    SetString(s, "file", gif.string());
    EXPECT_EQ(Size(s), std::make_pair(40u, 30u));
    m_session->SetMainSource(s);
    bool sawRed = false, sawBlue = false;
    for (int i = 0; i < 40 && !(sawRed && sawBlue); ++i) {
        m_session->WaitFrames(2);
        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
        uint32_t p = PixelAt(img, w, 20, 15);
        sawRed |= ColorNear(p, 0xFF0000FF, 8);
        sawBlue |= ColorNear(p, 0xFFFF0000, 8);
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);
    fs::remove_all(dir);
}
