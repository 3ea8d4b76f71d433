#pragma once
// libobs composites every source that sits on one of its output channels in
// every frame, whether or not anything takes the picture. Recordings take
// theirs from the channels; previews draw their scene themselves. So the
// scene chosen for recording is kept here and put on its channel only while
// an output holds the canvas. A recording that takes its picture straight
// from a capture holds it only once it moves to the canvas.
#include <obs.h>

#include <cstdint>

namespace ombrilo::engine {

// The source recordings take from `channel` (a reference is kept); null
// takes it off. Applied at once while the canvas is held.
void SetRecordedSource(uint32_t channel, obs_source_t* source);

// An output about to start holds the canvas until it has stopped; the
// channels are filled while any hold is left.
void HoldCanvas();
void ReleaseCanvas();
bool IsCanvasHeld();

// The one source with video among those kept for the channels (a
// reference), whether or not they are on them now; null when none or more
// than one is kept.
obs_source_t* RecordedScene();

// Drops the kept sources (before libobs shuts down).
void ClearRecordedSources();

}  // namespace ombrilo::engine
