#include "engine/RecFactory.h"

#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecSrcBasic.h"
#include "engine/ObsRecSrcDevices.h"
#include "engine/ObsRecSrcMonitor.h"
#include "engine/ObsffmpegRecOutput.h"

IRecSrc* IRecSrcFactory::CreateSource(int type) {
    auto it = creators.find(type);
    if (it == creators.end() || !it->second) return nullptr;
    return it->second();
}

void IRecSrcFactory::Register(int type, Creator creator) { creators.emplace(type, std::move(creator)); }

void IRecSrcFactory::Unregister(int type, Creator) { creators.erase(type); }

CObsRecSrcFatory::CObsRecSrcFatory() {
    Register(kRecSrcMonitor, [] { return static_cast<IRecSrc*>(CObsRecSrcMonitor::Create()); });
    Register(kRecSrcColor, [] { return static_cast<IRecSrc*>(CObsRecSrcColor::Create()); });
    Register(kRecSrcImg, [] { return static_cast<IRecSrc*>(CObsRecSrcImg::Create()); });
    Register(kRecSrcText, [] { return static_cast<IRecSrc*>(CObsRecSrcText::Create()); });
    Register(kRecSrcWindow, [] { return static_cast<IRecSrc*>(CObsRecSrcWindow::Create()); });
    Register(kRecSrcDShow, [] { return static_cast<IRecSrc*>(CObsRecSrcDShow::Create()); });
    Register(kRecSrcADevIn, [] { return static_cast<IRecSrc*>(CObsRecSrcADevIn::Create()); });
    Register(kRecSrcADevOut, [] { return static_cast<IRecSrc*>(CObsRecSrcADevOut::Create()); });
    Register(kRecSrcClickSound, [] { return static_cast<IRecSrc*>(CObsRecSrcClickSound::Create()); });
}

void CObsRecSrcFatory::FreeSource(IRecSrc** source) {
    if (!source || !*source) return;
    delete *source;
    *source = nullptr;
}

IRecOutput* IRecOutFactory::CreateOutput(int type) {
    auto it = creators.find(type);
    if (it == creators.end() || !it->second) return nullptr;
    return it->second();
}

void IRecOutFactory::Register(int type, Creator creator) { creators.emplace(type, std::move(creator)); }

void IRecOutFactory::Unregister(int type, Creator) { creators.erase(type); }

CObsRecOutFactory::CObsRecOutFactory() {
    Register(0, [] { return static_cast<IRecOutput*>(CObsffmpegRecOutput::Create()); });
}

void CObsRecOutFactory::FreeOutput(IRecOutput** output) {
    if (!output || !*output) return;
    delete *output;
    *output = nullptr;
}
