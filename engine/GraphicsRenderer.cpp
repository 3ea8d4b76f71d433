#include "engine/GraphicsRenderer.h"

#include <GL/gl.h>
#include <obs.h>

#include <algorithm>
#include <cctype>

namespace ombrilo::engine {

std::string CurrentRendererName() {
    obs_enter_graphics();
    std::string name;
    // glGetString answers for whichever context is current: libobs's, here.
    if (const GLubyte* s = gs_get_context() ? glGetString(GL_RENDERER) : nullptr)
        name = reinterpret_cast<const char*>(s);
    obs_leave_graphics();
    return name;
}

bool IsSoftwareRenderer(const std::string& rendererName) {
    std::string n = rendererName;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (n.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace ombrilo::engine
