#pragma once
// One libobs scene with the capture sources placed in it. Items are known by
// their source's unique name.
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/ObsHandles.h"

class IRecSrc;
class IRecOutput;

class IRecTask {
public:
    virtual ~IRecTask() = default;
    virtual CRecItemInfo GetItemInfo(std::string name) = 0;
    virtual bool SetItemInfo(std::string name, CRecItemInfo info) = 0;
    virtual IRecSrc* AddSource(IRecSrc* source) = 0;
    virtual IRecSrc* CreateSource(int type) = 0;
    virtual IRecSrc* SetPosOfType(int type, int x, int y) = 0;
    virtual IRecSrc* SetPos(std::string name, int x, int y) = 0;
    virtual IRecSrc* MoveBy(std::string name, int dx, int dy) = 0;
    // 0 one step up, 1 one step down, 2 to the top, 3 to the bottom.
    virtual IRecSrc* SetOrder(std::string name, int move) = 0;
    virtual IRecSrc* SetSizeOfType(int type, int width, int height) = 0;
    virtual IRecSrc* SetSize(std::string name, int width, int height) = 0;
    virtual IRecSrc* SetCropOfType(int type, int left, int top, int right, int bottom) = 0;
    virtual IRecSrc* SetCrop(std::string name, int left, int top, int right, int bottom) = 0;
    virtual IRecSrc* SetRotationOfType(int type, float degrees) = 0;
    virtual IRecSrc* SetRotation(std::string name, float degrees) = 0;
    virtual IRecSrc* Select(std::string name, bool select) = 0;
    virtual bool DeleteSource(std::string name) = 0;
    virtual bool RemoveAllOfType(int type) = 0;
    virtual IRecSrc* RemoveSource(std::string name, bool free) = 0;
    virtual bool RemoveAll(bool free) = 0;
    virtual CRecRect GetBoundingRect(std::string name) = 0;
    virtual CRecRect GetCrop(std::string name) = 0;
    virtual float GetRotation(std::string name) = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual IRecSrc* GetSelected() = 0;
    virtual std::vector<IRecSrc*> ListInZOrder() = 0;
    virtual std::vector<IRecSrc*> ListOfType(int type) = 0;
    virtual IRecSrc* FindSource(std::string name) = 0;
    virtual bool BindOutput(IRecOutput* output) = 0;
    virtual IRecTask* Clone() = 0;
    virtual std::pair<int32_t, int32_t> GetSize() = 0;
    virtual int Reserved3() = 0;
    virtual bool Detach() = 0;
    // The task's own scene reference; callers take their own reference.
    virtual obs_scene_t* GetScene() = 0;
    virtual std::string GetName() = 0;
};
