// "win32_click_sound": a short click in the source's audio at every mouse
// button press anywhere on the screen, stamped with the time of the press.
// Presses come from XInput2 raw events on the listener's own thread and
// X connection; the sound is synthesised, so the module ships no data.
#include "platform/x11/ClickListener.h"

#include <obs-module.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_x11 {

namespace {

constexpr uint32_t kRate = 48000;

// About 30 ms: two partials under a fast exponential decay, like a mouse
// switch; stereo interleaved float.
std::vector<float> MakeClick() {
    const int frames = static_cast<int>(kRate * 30 / 1000);
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::exp(-t / 0.006);
        double v = 0.6 * env * (0.7 * std::sin(2 * M_PI * 2200 * t) + 0.3 * std::sin(2 * M_PI * 3700 * t));
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<float>(v);
    }
    return pcm;
}

class ClickSound {
public:
    explicit ClickSound(obs_source_t* source) : m_source(source), m_pcm(MakeClick()) {
        if (!m_listener.Start([this](const x11::Click& c) { OnClick(c); }))
            blog(LOG_WARNING, "click sound: no XInput2 on the display, clicks stay silent");
    }
    ~ClickSound() { m_listener.Stop(); }

private:
    void OnClick(const x11::Click& c) {
        // Buttons 4 to 7 are the wheel: those are not clicks.
        if (c.button < 1 || c.button > 3) return;
        obs_source_audio audio;
        std::memset(&audio, 0, sizeof(audio));
        audio.data[0] = reinterpret_cast<const uint8_t*>(m_pcm.data());
        audio.frames = static_cast<uint32_t>(m_pcm.size() / 2);
        audio.speakers = SPEAKERS_STEREO;
        audio.format = AUDIO_FORMAT_FLOAT;
        audio.samples_per_sec = kRate;
        audio.timestamp = c.timeNs;
        obs_source_output_audio(m_source, &audio);
    }

    obs_source_t* m_source;
    std::vector<float> m_pcm;
    x11::ClickListener m_listener;
};

}  // namespace

void RegisterClickSound() {
    obs_source_info info = {};
    info.id = keys::kWin32ClickSoundId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_AUDIO;
    info.icon_type = OBS_ICON_TYPE_AUDIO_INPUT;
    info.get_name = [](void*) { return "Click sound"; };
    info.create = [](obs_data_t*, obs_source_t* source) -> void* { return new ClickSound(source); };
    info.destroy = [](void* d) { delete static_cast<ClickSound*>(d); };
    info.get_properties = [](void*) { return obs_properties_create(); };
    obs_register_source(&info);
}
}  // namespace ombrilo::capture_x11
