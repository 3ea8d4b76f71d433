#pragma once
// Which OpenGL renderer libobs draws with: on a CPU rasteriser its GPU colour
// conversion is a cost rather than a saving.
#include <string>

namespace ombrilo::engine {

// GL_RENDERER of libobs's graphics context; empty when there is none.
std::string CurrentRendererName();

// Mesa's llvmpipe, softpipe and swrast, and other CPU rasterisers.
bool IsSoftwareRenderer(const std::string& rendererName);

}  // namespace ombrilo::engine
