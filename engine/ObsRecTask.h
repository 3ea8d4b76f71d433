#pragma once
#include <obs.h>

#include <map>
#include <string>
#include <vector>

#include "engine/IRecTask.h"
#include "engine/RecFactory.h"

// Bounding rectangle of an item drawn from `sourceSize` with the given
// transform and crop; the item turns clockwise about its top-left corner.
CRecRect ComputeBoundingRect(CRecSize sourceSize, const CRecItemInfo& info);

class CObsRecTask : public IRecTask {
public:
    CObsRecTask();
    ~CObsRecTask() override;
    CObsRecTask(const CObsRecTask&) = delete;
    CObsRecTask& operator=(const CObsRecTask&) = delete;

    CRecItemInfo GetItemInfo(std::string name) override;
    bool SetItemInfo(std::string name, CRecItemInfo info) override;
    IRecSrc* AddSource(IRecSrc* source) override;
    IRecSrc* CreateSource(int type) override;
    IRecSrc* SetPosOfType(int type, int x, int y) override;
    IRecSrc* SetPos(std::string name, int x, int y) override;
    IRecSrc* MoveBy(std::string name, int dx, int dy) override;
    IRecSrc* SetOrder(std::string name, int move) override;
    IRecSrc* SetSizeOfType(int type, int width, int height) override;
    IRecSrc* SetSize(std::string name, int width, int height) override;
    IRecSrc* SetCropOfType(int type, int left, int top, int right, int bottom) override;
    IRecSrc* SetCrop(std::string name, int left, int top, int right, int bottom) override;
    IRecSrc* SetRotationOfType(int type, float degrees) override;
    IRecSrc* SetRotation(std::string name, float degrees) override;
    IRecSrc* Select(std::string name, bool select) override;
    bool DeleteSource(std::string name) override;
    bool RemoveAllOfType(int type) override;
    IRecSrc* RemoveSource(std::string name, bool free) override;
    bool RemoveAll(bool free) override;
    CRecRect GetBoundingRect(std::string name) override;
    CRecRect GetCrop(std::string name) override;
    float GetRotation(std::string name) override;
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    IRecSrc* GetSelected() override;
    std::vector<IRecSrc*> ListInZOrder() override;
    std::vector<IRecSrc*> ListOfType(int type) override;
    IRecSrc* FindSource(std::string name) override;
    bool BindOutput(IRecOutput*) override { return false; }
    IRecTask* Clone() override;
    std::pair<int32_t, int32_t> GetSize() override;
    int Reserved3() override { return 0; }
    bool Detach() override;
    obs_scene_t* GetScene() override { return scene; }
    std::string GetName() override;

    void SetOutputChannel(int channel);
    obs_scene_t* GetSceneRef();
    obs_source_t* GetSceneSourceRef();
    bool GetItemNames(std::vector<std::string>& names);

private:
    obs_sceneitem_t* FindItem(const std::string& name);
    void PlaceItem(IRecSrc* source);
    void ReleaseChannel();

    std::map<std::string, obs_sceneitem_t*> items;
    std::map<std::string, IRecSrc*> sources;
    CObsRecSrcFatory factory;
    obs_scene_t* scene = nullptr;
    int32_t outputChannel = -1;
};
