// "text_gdiplus": a text, or the current local time, drawn with FreeType.
// The image is rebuilt on the graphics thread whenever a key changes, and
// once a second (when the shown time changes) with the time display on.
#include "platform/modules/basic/TextRenderer.h"
#include "platform/modules/basic/TimeFormat.h"

#include <obs-module.h>

#include <algorithm>
#include <atomic>
#include <ctime>

#include "platform/fonts/FontFamily.h"
#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_basic {

namespace {

// The program's default face, kept in the settings as it has always been
// stored; it is drawn with its installed stand-in.
constexpr const char* kDefaultFace = fonts::kProgramDefaultFace;

struct TextSource {
    obs_source_t* source = nullptr;
    std::string text;
    TextStyle style;
    bool timeEnabled = false;
    std::string timeFormat;
    bool wrap = false;

    std::string shown;  // the text of the current image
    bool haveImage = false;
    TextImage image;
    bool dirty = false;  // image not yet in the texture
    gs_texture_t* tex = nullptr;
    std::atomic<uint32_t> width{0}, height{0};

    std::string currentText() const {
        if (!timeEnabled) return text;
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return FormatTimeText(timeFormat, local);
    }

    void rebuild(bool force) {
        std::string next = currentText();
        if (!force && haveImage && next == shown) return;
        shown = next;
        image = RenderText(shown, style);
        haveImage = true;
        dirty = true;
        width = static_cast<uint32_t>(image.width);
        height = static_cast<uint32_t>(image.height);
    }
};

void Update(void* data, obs_data_t* s) {
    auto* t = static_cast<TextSource*>(data);
    t->text = obs_data_get_string(s, keys::kText);
    obs_data_t* font = obs_data_get_obj(s, keys::kFont);
    std::string face = font ? obs_data_get_string(font, keys::kFace) : "";
    // The stored name stays; what draws it is the family installed for it.
    t->style.face = fonts::InstalledFamily(face);
    int size = font ? static_cast<int>(obs_data_get_int(font, keys::kSize)) : 0;
    t->style.size = size > 0 ? size : 32;
    long long flags = font ? obs_data_get_int(font, keys::kFlags) : 0;
    t->style.bold = flags & 1;
    t->style.italic = flags & 2;
    t->style.underline = flags & 4;
    t->style.strikeOut = flags & 8;
    obs_data_release(font);
    t->style.color = static_cast<uint32_t>(obs_data_get_int(s, keys::kColor));
    t->style.bkColor = static_cast<uint32_t>(obs_data_get_int(s, keys::kBkColor));
    t->style.outline = obs_data_get_bool(s, keys::kOutline);
    t->style.outlineSize = static_cast<int>(obs_data_get_int(s, keys::kOutlineSize));
    t->wrap = obs_data_get_bool(s, keys::kExtentsWrap);
    // No width key exists for wrapping: lines wrap at the canvas width.
    obs_video_info ovi{};
    t->style.wrapWidth = t->wrap && obs_get_video_info(&ovi) ? static_cast<int>(ovi.base_width) : 0;
    t->timeEnabled = obs_data_get_bool(s, keys::kTimeFormatEnable);
    t->timeFormat = obs_data_get_string(s, keys::kTimeFormatText);
    t->rebuild(true);
}

void Tick(void* data, float) {
    auto* t = static_cast<TextSource*>(data);
    if (t->timeEnabled) t->rebuild(false);
}

void Render(void* data, gs_effect_t*) {
    auto* t = static_cast<TextSource*>(data);
    if (t->dirty) {
        t->dirty = false;
        if (t->tex && (gs_texture_get_width(t->tex) != static_cast<uint32_t>(t->image.width) ||
                       gs_texture_get_height(t->tex) != static_cast<uint32_t>(t->image.height))) {
            gs_texture_destroy(t->tex);
            t->tex = nullptr;
        }
        if (t->image.width > 0 && t->image.height > 0) {
            if (!t->tex) t->tex = gs_texture_create(t->image.width, t->image.height, GS_BGRA, 1, nullptr, GS_DYNAMIC);
            if (t->tex) gs_texture_set_image(t->tex, t->image.bgra.data(), t->image.width * 4, false);
        } else if (t->tex) {
            gs_texture_destroy(t->tex);
            t->tex = nullptr;
        }
    }
    if (!t->tex) return;
    const bool previous = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(true);
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_effect_set_texture_srgb(gs_effect_get_param_by_name(effect, "image"), t->tex);
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(t->tex, 0, gs_texture_get_width(t->tex), gs_texture_get_height(t->tex));
    gs_enable_framebuffer_srgb(previous);
}

void Defaults(obs_data_t* s) {
    obs_data_set_default_string(s, keys::kText, "");
    obs_data_t* font = obs_data_create();
    obs_data_set_default_string(font, keys::kFace, kDefaultFace);
    obs_data_set_default_string(font, keys::kStyle, "Regular");
    obs_data_set_default_int(font, keys::kSize, 32);
    obs_data_set_default_int(font, keys::kFlags, 0);
    obs_data_set_default_obj(s, keys::kFont, font);
    obs_data_release(font);
    obs_data_set_default_bool(s, keys::kExtentsWrap, false);
    obs_data_set_default_int(s, keys::kColor, 0xFFFFFFFF);
    obs_data_set_default_int(s, keys::kBkColor, 0);
    obs_data_set_default_bool(s, keys::kTimeFormatEnable, false);
    obs_data_set_default_string(s, keys::kTimeFormatText, "");
    obs_data_set_default_bool(s, keys::kOutline, false);
    obs_data_set_default_int(s, keys::kOutlineSize, 2);
}

}  // namespace

void RegisterTextSource() {
    obs_source_info info = {};
    info.id = keys::kTextGdiplusId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_SRGB;
    info.icon_type = OBS_ICON_TYPE_TEXT;
    info.get_name = [](void*) { return "Text"; };
    info.create = [](obs_data_t* s, obs_source_t* source) -> void* {
        auto* t = new TextSource;
        t->source = source;
        Update(t, s);
        return t;
    };
    info.destroy = [](void* d) {
        auto* t = static_cast<TextSource*>(d);
        if (t->tex) {
            obs_enter_graphics();
            gs_texture_destroy(t->tex);
            obs_leave_graphics();
        }
        delete t;
    };
    info.update = Update;
    info.get_width = [](void* d) { return static_cast<TextSource*>(d)->width.load(); };
    info.get_height = [](void* d) { return static_cast<TextSource*>(d)->height.load(); };
    info.video_tick = Tick;
    info.video_render = Render;
    info.get_defaults = Defaults;
    info.get_properties = [](void*) {
        obs_properties_t* p = obs_properties_create();
        obs_properties_add_text(p, keys::kText, "Text", OBS_TEXT_MULTILINE);
        obs_properties_add_font(p, keys::kFont, "Font");
        obs_properties_add_bool(p, keys::kExtentsWrap, "Wrap long lines");
        obs_properties_add_color_alpha(p, keys::kColor, "Colour");
        obs_properties_add_color_alpha(p, keys::kBkColor, "Background colour");
        obs_properties_add_bool(p, keys::kTimeFormatEnable, "Show the current time");
        obs_properties_add_text(p, keys::kTimeFormatText, "Time format", OBS_TEXT_DEFAULT);
        obs_properties_add_bool(p, keys::kOutline, "Outline");
        obs_properties_add_int(p, keys::kOutlineSize, "Outline size", 1, 20, 1);
        return p;
    };
    obs_register_source(&info);
}

}  // namespace ombrilo::capture_basic
