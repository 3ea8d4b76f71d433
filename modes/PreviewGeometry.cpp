#include "modes/PreviewGeometry.h"

#include <algorithm>
#include <utility>

PreviewFit CalcPreviewFit(int baseW, int baseH, int windowW, int windowH) {
    PreviewFit fit;
    // A scene or a window without a size has nothing to fit (and no scale
    // to divide by later).
    if (baseW <= 0 || baseH <= 0 || windowW <= 0 || windowH <= 0) return fit;
    const double baseAspect = double(baseW) / double(baseH);
    const double windowAspect = double(windowW) / double(windowH);
    int fittedW = 0, fittedH = 0;
    if (windowAspect > baseAspect) {
        fit.scale = float(double(windowH) / double(baseH));
        fittedH = windowH;
        fittedW = int(windowH * baseAspect);
    } else {
        fit.scale = float(double(windowW) / double(baseW));
        fittedW = windowW;
        fittedH = int(windowW / baseAspect);
    }
    fit.x = windowW / 2 - fittedW / 2;
    fit.y = windowH / 2 - fittedH / 2;
    return fit;
}

uint32_t RotateHandleFlags(uint32_t flags, int rotation, bool flipX, bool flipY) {
    const int r = rotation % 360;
    uint32_t out = 0;
    auto carry = [&](uint32_t from, uint32_t to) {
        if (flags & from) out |= to;
    };
    switch (r) {
        case 0: out = flags; break;
        case 90:
            carry(kHandleTop, kHandleRight);
            carry(kHandleRight, kHandleBottom);
            carry(kHandleBottom, kHandleLeft);
            carry(kHandleLeft, kHandleTop);
            std::swap(flipX, flipY);
            break;
        case 180:
            carry(kHandleLeft, kHandleRight);
            carry(kHandleRight, kHandleLeft);
            carry(kHandleTop, kHandleBottom);
            carry(kHandleBottom, kHandleTop);
            break;
        case 270:
            carry(kHandleLeft, kHandleBottom);
            carry(kHandleRight, kHandleTop);
            carry(kHandleTop, kHandleLeft);
            carry(kHandleBottom, kHandleRight);
            std::swap(flipX, flipY);
            break;
        default: return 0;
    }
    if (flipX) {
        if (out & kHandleLeft)
            out = (out & ~kHandleLeft) | kHandleRight;
        else if (out & kHandleRight)
            out = (out & ~kHandleRight) | kHandleLeft;
    }
    if (flipY) {
        if (out & kHandleTop)
            out = (out & ~kHandleTop) | kHandleBottom;
        else if (out & kHandleBottom)
            out = (out & ~kHandleBottom) | kHandleTop;
    }
    return out;
}

void SwapSizeForRotation(int rotation, int& w, int& h) {
    const int r = rotation % 360;
    if (r == 90 || r == 270) std::swap(w, h);
}

CRecRect CalcResizeRect(uint32_t handle, const CRecRect& old, float x, float y, int srcW, int srcH, int canvasW,
                        int canvasH) {
    CRecRect n;
    if (srcW <= 0 || srcH <= 0) return n;
    const float ratio = float(srcH) / float(srcW);     // height per width
    const float ratioInv = float(srcW) / float(srcH);  // width per height
    const float mx = std::clamp(x, 0.0f, float(canvasW));
    const float my = std::clamp(y, 0.0f, float(canvasH));
    auto outside = [](int v, int limit) { return v < 0 || v > limit; };
    auto byWidth = [&] { return int(float(n.right - n.left) * ratio); };
    auto byHeight = [&] { return int(float(n.bottom - n.top) * ratioInv); };
    switch (handle) {
        case kHandleLeft:
        case kHandleLeft | kHandleTop:
            n.left = int(mx), n.right = old.right, n.bottom = old.bottom;
            n.top = n.bottom - byWidth();
            if (outside(n.top, canvasH)) {
                n.top = std::clamp(n.top, 0, canvasH);
                n.left = n.right - byHeight();
            }
            break;
        case kHandleTop:
            n.top = int(my), n.bottom = old.bottom, n.right = old.right;
            n.left = n.right - byHeight();
            if (outside(n.left, canvasW)) {
                n.left = std::clamp(n.left, 0, canvasW);
                n.top = n.bottom - byWidth();
            }
            break;
        case kHandleRight | kHandleTop:
            n.left = old.left, n.right = int(mx), n.bottom = old.bottom;
            n.top = n.bottom - byWidth();
            break;
        case kHandleLeft | kHandleBottom:
            n.left = int(mx), n.right = old.right, n.top = old.top;
            n.bottom = n.top + byWidth();
            break;
        case kHandleBottom:
            n.bottom = int(my), n.top = old.top, n.left = old.left;
            n.right = n.left + byHeight();
            if (outside(n.right, canvasW)) {
                n.right = std::clamp(n.right, 0, canvasW);
                n.bottom = n.top + byWidth();
            }
            break;
        case kHandleRight:
        case kHandleRight | kHandleBottom:
            n.left = old.left, n.right = int(mx), n.top = old.top;
            n.bottom = n.top + byWidth();
            if (outside(n.bottom, canvasH)) {
                n.bottom = std::clamp(n.bottom, 0, canvasH);
                n.right = n.left + byHeight();
            }
            break;
        default: break;
    }
    return n;
}
