#pragma once
// Each source of the X11 module registers itself from its own file:
//   static SourceRegistrar reg(&RegisterMyCapture);
// and obs_module_load runs them all, so sources slot in without touching
// the module's entry point.
namespace ombrilo::capture_x11 {

using RegisterFn = void (*)();

struct SourceRegistrar {
    explicit SourceRegistrar(RegisterFn fn);
};

void RegisterAllSources();

}  // namespace ombrilo::capture_x11
