#pragma once
/* Frame sink handed to the camera source through "transport_image_data"
 * (the sink's address as a 64-bit integer, 0 = none). The camera source
 * calls push from its capture thread for every new frame, as BGRA. The
 * owner must write 0 to "transport_image_data" before it frees the sink:
 * once that update has returned no further push happens. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct rec_frame_sink {
    void (*push)(void *ctx, const uint8_t *bgra, int w, int h, int stride, uint64_t ts_ns);
    void *ctx;
};

#ifdef __cplusplus
}
#endif
