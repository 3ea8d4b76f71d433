#include "platform/modules/testkit/TestSources.h"

#include <obs-module.h>
#include <util/platform.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrilo::testkit {
namespace {

struct TestAv {
    obs_source_t* source = nullptr;
    std::atomic<uint32_t> color{0xFF0000FF};
    std::atomic<uint32_t> width{0};
    std::atomic<uint32_t> height{0};
    std::atomic<int> frequency{440};
    std::atomic<double> amplitude{0.5};
    std::atomic<int> pattern{0};
    gs_texture_t* noise = nullptr;  // graphics thread only
    uint32_t noiseW = 0, noiseH = 0;
    std::vector<uint32_t> noisePixels;
    uint64_t rng = 0x9E3779B97F4A7C15ULL;
    std::atomic<bool> running{true};
    std::thread audio;
};

void AudioLoop(TestAv* s) {
    constexpr uint32_t kRate = 48000;
    constexpr uint32_t kBlock = kRate / 100;
    std::vector<float> buf(kBlock);
    double phase = 0.0;
    const uint64_t start = os_gettime_ns();
    uint64_t emitted = 0;
    while (s->running.load()) {
        // Stamp each block from the sample count against one start time, so the
        // stream has no jitter and no drift against the monotonic clock.
        const uint64_t ts = start + emitted * 1000000000ULL / kRate;
        const int freq = s->frequency.load();
        const double amp = s->amplitude.load();
        for (uint32_t i = 0; i < kBlock; ++i) {
            buf[i] = freq > 0 ? static_cast<float>(amp * std::sin(phase)) : 0.0f;
            phase += 2.0 * M_PI * (freq > 0 ? freq : 0) / kRate;
            if (phase > 2.0 * M_PI) phase -= 2.0 * M_PI;
        }
        if (freq > 0) {
            obs_source_audio a = {};
            a.data[0] = reinterpret_cast<const uint8_t*>(buf.data());
            a.data[1] = reinterpret_cast<const uint8_t*>(buf.data());
            a.frames = kBlock;
            a.speakers = SPEAKERS_STEREO;
            a.format = AUDIO_FORMAT_FLOAT_PLANAR;
            a.samples_per_sec = kRate;
            a.timestamp = ts;
            obs_source_output_audio(s->source, &a);
        }
        emitted += kBlock;
        os_sleepto_ns(start + emitted * 1000000000ULL / kRate);
    }
}

const char* GetName(void*) { return "Test colour and tone"; }

void Update(void* data, obs_data_t* settings) {
    auto* s = static_cast<TestAv*>(data);
    s->color = static_cast<uint32_t>(obs_data_get_int(settings, "color"));
    s->width = static_cast<uint32_t>(obs_data_get_int(settings, "width"));
    s->height = static_cast<uint32_t>(obs_data_get_int(settings, "height"));
    s->frequency = static_cast<int>(obs_data_get_int(settings, "frequency"));
    s->amplitude = obs_data_get_double(settings, "amplitude");
    s->pattern = static_cast<int>(obs_data_get_int(settings, "pattern"));
}

void* Create(obs_data_t* settings, obs_source_t* source) {
    auto* s = new TestAv;
    s->source = source;
    Update(s, settings);
    s->audio = std::thread(AudioLoop, s);
    return s;
}

void Destroy(void* data) {
    auto* s = static_cast<TestAv*>(data);
    s->running = false;
    if (s->audio.joinable()) s->audio.join();
    if (s->noise) {
        obs_enter_graphics();
        gs_texture_destroy(s->noise);
        obs_leave_graphics();
    }
    delete s;
}

void Defaults(obs_data_t* settings) {
    obs_data_set_default_int(settings, "color", 0xFF0000FF);
    obs_data_set_default_int(settings, "width", 0);
    obs_data_set_default_int(settings, "height", 0);
    obs_data_set_default_int(settings, "frequency", 440);
    obs_data_set_default_double(settings, "amplitude", 0.5);
    obs_data_set_default_int(settings, "pattern", 0);
}

uint32_t Width(void* data) {
    auto* s = static_cast<TestAv*>(data);
    if (s->width) return s->width;
    obs_video_info ovi;
    return obs_get_video_info(&ovi) ? ovi.base_width : 0;
}

uint32_t Height(void* data) {
    auto* s = static_cast<TestAv*>(data);
    if (s->height) return s->height;
    obs_video_info ovi;
    return obs_get_video_info(&ovi) ? ovi.base_height : 0;
}

// New random grey pixels every frame: content no encoder can shrink, for
// tests that need files to grow fast.
void RenderNoise(TestAv* s, uint32_t w, uint32_t h) {
    if (!s->noise || s->noiseW != w || s->noiseH != h) {
        if (s->noise) gs_texture_destroy(s->noise);
        s->noise = gs_texture_create(w, h, GS_RGBA, 1, nullptr, GS_DYNAMIC);
        s->noiseW = w;
        s->noiseH = h;
        s->noisePixels.resize(static_cast<size_t>(w) * h);
    }
    if (!s->noise) return;
    for (uint32_t& px : s->noisePixels) {
        s->rng ^= s->rng << 13;
        s->rng ^= s->rng >> 7;
        s->rng ^= s->rng << 17;
        const uint32_t v = static_cast<uint32_t>(s->rng) & 0xFF;
        px = 0xFF000000u | v << 16 | v << 8 | v;
    }
    gs_texture_set_image(s->noise, reinterpret_cast<const uint8_t*>(s->noisePixels.data()), w * 4, false);
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), s->noise);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(s->noise, 0, w, h);
}

void Render(void* data, gs_effect_t*) {
    auto* s = static_cast<TestAv*>(data);
    if (s->pattern.load() == 1) {
        RenderNoise(s, Width(s), Height(s));
        return;
    }
    // Draw the value as given, without sRGB conversion, so read-backs compare
    // exactly against the configured colour.
    const bool srgb = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);
    gs_effect_t* solid = obs_get_base_effect(OBS_EFFECT_SOLID);
    gs_eparam_t* color = gs_effect_get_param_by_name(solid, "color");
    vec4 c;
    vec4_from_rgba(&c, s->color.load());
    gs_effect_set_vec4(color, &c);
    while (gs_effect_loop(solid, "Solid")) gs_draw_sprite(nullptr, 0, Width(s), Height(s));
    gs_enable_framebuffer_srgb(srgb);
}

}  // namespace

void RegisterTestSources() {
    // Registration lives as long as the libobs session, so ask libobs itself.
    if (obs_source_get_display_name(kTestAvSourceId)) return;
    {
        obs_source_info info = {};
        info.id = kTestAvSourceId;
        info.type = OBS_SOURCE_TYPE_INPUT;
        info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_AUDIO | OBS_SOURCE_CUSTOM_DRAW;
        info.get_name = GetName;
        info.create = Create;
        info.destroy = Destroy;
        info.update = Update;
        info.get_defaults = Defaults;
        info.get_width = Width;
        info.get_height = Height;
        info.video_render = Render;
        obs_register_source(&info);
    }
}

}  // namespace ombrilo::testkit
