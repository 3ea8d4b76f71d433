#pragma once
/* Frame sink handed to the camera source through "transport_image_data"
 * (the sink's address as a 64-bit integer, 0 = none). The camera source
 * calls push from its capture thread for every new frame, as BGRA.
 * libobs applies settings of video sources later, on its video thread, so
 * after writing 0 the source may still push for a frame or so: keep the sink
 * object alive for as long as any camera source may hold its address (for
 * the life of the process is simplest) and let push ignore frames nobody
 * wants. Nothing is pushed once the source has been destroyed. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct rec_frame_sink {
    void (*push)(void* ctx, const uint8_t* bgra, int w, int h, int stride, uint64_t ts_ns);
    void* ctx;
};

#ifdef __cplusplus
}
#endif
