#pragma once
// What a mode needs of the program's watermark list: its records by key, the
// preview scene holding one source per key, and that scene's canvas size.
// The list itself lives with the recording dialogs and implements this.
#include <memory>
#include <string>

#include "common/YqVector.h"
#include "modes/IMemoRec.h"

class IRecTask;

class IWtmrkList {
public:
    virtual ~IWtmrkList() = default;
    virtual YqVector<std::string, std::shared_ptr<IMemoRec>>& GetItems() = 0;
    virtual IRecTask* GetScene() = 0;
    virtual void GetCanvasSize(int& width, int& height) = 0;
};
