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
    int width() const { return m_texWidth; }
    int height() const { return m_texHeight; }
    // Inside the graphics context.
    void Destroy();

private:
    struct Buffer {
        std::vector<uint8_t> data;
        int width = 0, height = 0;
    };
    Buffer m_buffers[3];
    int m_back = 0, m_ready = 1, m_front = 2;  // indexes into m_buffers
    bool m_fresh = false;
    std::mutex m_lock;  // guards the three indexes and m_fresh
    gs_texture_t* m_tex = nullptr;
    int m_texWidth = 0, m_texHeight = 0;
};

// Draws a texture stretched to width x height with libobs's default effect,
// values unchanged (the source must not declare OBS_SOURCE_SRGB).
void DrawTextureScaled(gs_texture_t* tex, uint32_t width, uint32_t height);

}  // namespace ombrilo::capture_x11
