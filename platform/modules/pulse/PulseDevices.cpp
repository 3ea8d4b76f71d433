#include "PulseDevices.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace ombrilo::capture_pulse {

namespace {

struct ListState {
    Kind kind;
    std::vector<Device>* out;
    bool done = false;
};

void OnSource(pa_context*, const pa_source_info* info, int eol, void* ud) {
    auto* st = static_cast<ListState*>(ud);
    if (eol) {
        st->done = true;
        return;
    }
    if (!info || info->monitor_of_sink != PA_INVALID_INDEX) return;
    st->out->push_back({info->description ? info->description : info->name, info->name});
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* ud) {
    auto* st = static_cast<ListState*>(ud);
    if (eol) {
        st->done = true;
        return;
    }
    if (!info) return;
    st->out->push_back({info->description ? info->description : info->name, info->name});
}

}  // namespace

bool ListDevices(Kind kind, std::vector<Device>& out, int timeoutMs) {
    out.clear();
    pa_mainloop* ml = pa_mainloop_new();
    if (!ml) return false;
    pa_context* ctx = pa_context_new(pa_mainloop_get_api(ml), "ombrilo-devices");
    bool ok = false;
    if (ctx && pa_context_connect(ctx, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        ListState st{kind, &out};
        pa_operation* op = nullptr;
        while (std::chrono::steady_clock::now() < deadline) {
            pa_context_state_t s = pa_context_get_state(ctx);
            if (!PA_CONTEXT_IS_GOOD(s)) break;
            if (s == PA_CONTEXT_READY && !op) {
                op = kind == Kind::Input ? pa_context_get_source_info_list(ctx, OnSource, &st)
                                         : pa_context_get_sink_info_list(ctx, OnSink, &st);
                if (!op) break;
            }
            if (st.done) {
                ok = true;
                break;
            }
            if (pa_mainloop_prepare(ml, 50 * 1000) < 0 || pa_mainloop_poll(ml) < 0 || pa_mainloop_dispatch(ml) < 0)
                break;
        }
        if (op) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        pa_context_disconnect(ctx);
    }
    if (ctx) pa_context_unref(ctx);
    pa_mainloop_free(ml);
    if (!ok) out.clear();
    return ok;
}

std::string RecordSourceFor(Kind kind, const std::string& deviceId, const std::string& defaultSource,
                            const std::string& defaultSink) {
    bool isDefault = deviceId.empty() || deviceId == "default";
    if (kind == Kind::Input) return isDefault ? defaultSource : deviceId;
    std::string sink = isDefault ? defaultSink : deviceId;
    if (sink.empty()) return {};
    return sink + ".monitor";
}

}  // namespace ombrilo::capture_pulse
