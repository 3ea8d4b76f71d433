#pragma once
// Hands BGRA frames from a capture thread to the graphics thread: the
// capture thread fills a back buffer while the renderer uploads the newest
// finished one, so neither waits on the other (three buffers).
#include <cstdint>
#include <mutex>
#include <vector>

struct gs_texture;
typedef struct gs_texture gs_texture_t;

namespace ombrilo::capture_x11 {

class FrameTexture {
public:
    // Capture side. The returned buffer has rows of width * 4 bytes.
    uint8_t* BeginWrite(int width, int height);
    void EndWrite();

    // Graphics side, inside the graphics context: uploads the newest frame
    // when there is one and returns the texture (null before the first).
    gs_texture_t* Texture();
    int width() const { return texWidth_; }
    int height() const { return texHeight_; }
    // Inside the graphics context.
    void Destroy();

private:
    struct Buffer {
        std::vector<uint8_t> data;
        int width = 0, height = 0;
    };
    Buffer buffers_[3];
    int back_ = 0, ready_ = 1, front_ = 2;  // indexes into buffers_
    bool fresh_ = false;
    std::mutex lock_;  // guards the three indexes and fresh_
    gs_texture_t* tex_ = nullptr;
    int texWidth_ = 0, texHeight_ = 0;
};

// Draws a texture stretched to width x height with libobs's default effect,
// values unchanged (the source must not declare OBS_SOURCE_SRGB).
void DrawTextureScaled(gs_texture_t* tex, uint32_t width, uint32_t height);

}  // namespace ombrilo::capture_x11
