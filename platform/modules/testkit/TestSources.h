#pragma once
// Sources registered only inside test processes, so that module tests need
// no other module. The id is "ombrilo_test_av":
//   "color"      int   0xAABBGGRR fill colour (default opaque red 0xFF0000FF)
//   "width"/"height" int   size (default 0 = canvas size)
//   "frequency"  int   Hz of the sine tone, 0 = no audio (default 440)
//   "amplitude"  double   0..1 (default 0.5)
//   "pattern"    int   0 = solid colour, 1 = new grey noise every frame
// Audio is stereo float, 10 ms blocks, timestamps from the monotonic clock.

namespace ombrilo::testkit {

inline constexpr const char* kTestAvSourceId = "ombrilo_test_av";

// Safe to call more than once; libobs must be started.
void RegisterTestSources();

}  // namespace ombrilo::testkit
