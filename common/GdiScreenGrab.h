#pragma once
// Grabs a region of the screen, the whole virtual screen or a window's area
// into a reused 32-bit buffer, handed out as an image or saved to a file.
// Uses its own X connection; one thread at a time.
#include "common/DesktopTypes.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ombrilo::x11 {
class DisplayConnection;
class ScreenGrabber;
}  // namespace ombrilo::x11

class CGdiScreenGrab {
public:
    // Prepares a buffer for the whole virtual screen.
    CGdiScreenGrab();
    ~CGdiScreenGrab();
    CGdiScreenGrab(const CGdiScreenGrab&) = delete;
    CGdiScreenGrab& operator=(const CGdiScreenGrab&) = delete;

    void Release();
    // The window's rectangle with its frame, or for 0 the union of the monitors.
    SysRect GetSourceRect(XWnd window);
    void CreateBuffer(int left, int top, int right, int bottom, XWnd window);
    // Area in the source's coordinates: root coordinates for 0, else relative
    // to the window's top-left.
    int SetArea(XWnd window, int left, int top, int right, int bottom);
    int SetWholeSource(XWnd window);
    // Null when nothing could be read.
    QImage GrabToBitmap();
    // 0 when the picture was saved, -1 when the grab or the save failed.
    int SaveToFile(const std::wstring& path);

    // How many buffers were made so far (a new one only when the source, its
    // rectangle or the area's size changes).
    int BufferGeneration() const { return m_generation; }
    SysRect GetArea() const { return m_area; }

private:
    bool Grab();

    std::unique_ptr<ombrilo::x11::DisplayConnection> m_conn;
    std::unique_ptr<ombrilo::x11::ScreenGrabber> m_grabber;
    XWnd m_source = 0;
    SysRect m_sourceRect;
    SysRect m_area;
    std::vector<uint8_t> m_pixels;  // area width x height, BGRA rows top-down
    bool m_hasBuffer = false;
    int m_generation = 0;
};
