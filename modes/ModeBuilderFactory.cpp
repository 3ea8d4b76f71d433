#include "modes/ModeBuilderFactory.h"

#include "modes/ModeBuilderCrop.h"
#include "modes/ModeBuilderDshow.h"
#include "modes/ModeBuilderFullscreen.h"
#include "modes/ModeBuilderVarious.h"
#include "modes/ModeBuilderVoice.h"
#include "modes/ModeBuilderWindow.h"

CModeBuilderFactory* CModeBuilderFactory::Instance() {
    static CModeBuilderFactory factory;
    return &factory;
}

IModeBuilder* CModeBuilderFactory::Create(int modeType) {
    switch (modeType) {
        case kModeFullscreen: return new CModeBuilderFullscreen();
        case kModeCrop: return new CModeBuilderCrop();
        case kModeWindow: return new CModeBuilderWindow();
        case kModeVarious: return new CModeBuilderVarious();
        case kModeDshow: return new CModeBuilderDshow();
        case kModeCamera: return new CModeBuidlerCamera();
        case kModeVoice: return new CModeBuilderVoice();
        default: return nullptr;
    }
}

int CModeBuilderFactory::Release(IModeBuilder** builder) {
    if (!builder || !*builder) return 0;
    // The builder goes through the destructor at the head of its watermark
    // part, which runs the whole clean-up chain.
    IModeWtmrk* wtmrk = *builder;
    delete wtmrk;
    *builder = nullptr;
    return 1;
}
