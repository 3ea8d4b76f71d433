#include "modes/ModeBuilderVoice.h"

int CModeBuilderVoice::ApplyMemo(IMemoRec* memo) {
    if (memo) return IModeBuilderBase::ApplyMemo(memo);
    EnsureScene();
    ResizeCanvas(0, 0);
    return 1;
}
