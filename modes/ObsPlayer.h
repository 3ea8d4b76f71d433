#pragma once
// The live preview of one engine scene: a libobs display in a native child
// window. When editable it frames the selected and hovered items with their
// resize handles and lets the user pick, move and resize items.
//
// It draws only while it can be seen (not hidden, not minimised, not sized
// to nothing), and then at a reduced rate unless the user drags an item or
// a recording runs: an idle preview must not cost a core.
#include <QPointer>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ObsHandles.h"
#include "modes/PreviewGeometry.h"
#include "platform/soui/SHostWnd.h"

class IRecTask;
class IRecSrc;

namespace SOUI {

enum : int { EVT_OBS_SELECT_CHANGED = 10000001, EVT_OBS_LBUTTON_DBCLK = 10000002 };

class SEvtObsSelectChanged : public TplEventArgs<EVT_OBS_SELECT_CHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_obs_select_changed"; }
    std::vector<std::string> names;  // the selected item's source name, or none
};

class SEvtObsLButtonDbClk : public TplEventArgs<EVT_OBS_LBUTTON_DBCLK> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_obs_LButtonDbClk"; }
    uint32_t flags = 0;
    int x = 0;
    int y = 0;
};

}  // namespace SOUI

class CObsPlayer : public SOUI::SHostWnd {
public:
    // The idle preview's frame rate (frames per second, at most libobs's).
    static constexpr uint32_t kIdleFps = 10;

    // owner: the element the two preview events are fired on (not owned).
    explicit CObsPlayer(SOUI::SWindow* owner);
    ~CObsPlayer() override;

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;

    void SetScene(IRecTask* task);
    void SetBackgroundColor(uint32_t color);
    void SetEditable(bool editable);
    void SetItemEditable(const std::string& sourceName, bool editable);
    void SetEnabled(bool enabled);

    bool IsLocked() const { return m_locked; }
    obs_display_t* GetDisplay() const { return m_display; }
    IRecTask* GetTask() const;
    uint32_t GetHandleState() const { return m_handleState; }
    std::string GetHoverName() const;
    float GetPreviewScale() const { return m_previewScale; }
    int GetPreviewX() const { return m_previewX; }
    int GetPreviewY() const { return m_previewY; }
    // Frames the display has drawn with a scene (for waiting on the first).
    int GetFramesDrawn() const { return m_framesDrawn; }
    // Whether the preview can be seen, as last found on the UI thread.
    bool IsSeen() const { return m_seen; }
    // Looks again whether the preview can be seen (UI thread).
    void UpdateSeen();

    // Editing rules; points in scene units unless named client.
    struct ScenePoint {
        float x = 0.0f;
        float y = 0.0f;
    };
    ScenePoint ClientToScene(int x, int y) const;
    IRecSrc* ItemAt(ScenePoint p);
    IRecSrc* FindHandleAt(ScenePoint p);
    void SelectByName(const std::string& name);
    void SelectAt(ScenePoint p);
    void FireSelectChanged();
    void UpdateCursor(uint32_t handleState);
    void ResizeSelected(ScenePoint q);

private:
    SOUI::LRESULT OnInitDialog();
    void OnSize(int cx, int cy);
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    void OnLButtonDblClk(uint32_t flags, int x, int y);
    void OnDestroy();
    void MoveSelected(ScenePoint p);
    bool IgnoresMouse() const;

    static void RenderPreview(void* param, uint32_t cx, uint32_t cy);
    // Each libobs frame: whether the display draws in this one.
    static void PaceDisplay(void* param, uint32_t cx, uint32_t cy);
    void WatchVisibility();
    void StopPacing();
    // Holds libobs's full frame rate while the preview can be seen (UI thread).
    void NeedVideo(bool need);
    void DrawSceneEditing(obs_scene_t* scene, const std::string& hover);
    static bool DrawItemFrame(obs_scene_t* scene, obs_sceneitem_t* item, void* param);

    SOUI::SWindow* m_owner = nullptr;
    // Written on the UI thread, read by the graphics thread's frame.
    mutable std::mutex m_lock;
    IRecTask* m_task = nullptr;
    obs_scene_t* m_scene = nullptr;  // counted reference while a task is set
    std::string m_hoverName;
    obs_display_t* m_display = nullptr;
    gs_vertbuffer_t* m_boxBuffer = nullptr;
    std::atomic<bool> m_locked{true};
    bool m_mouseDown = false;
    ScenePoint m_dragStart;
    uint32_t m_handleState = kHandleNone;
    std::map<std::string, bool> m_lockedItems;
    // Written by every frame, read by the mouse handlers.
    std::atomic<float> m_previewScale{0.0f};
    std::atomic<int> m_previewX{0};
    std::atomic<int> m_previewY{0};
    std::atomic<int> m_framesDrawn{0};
    bool m_drawCallbackAdded = false;
    bool m_pacingAdded = false;
    std::atomic<bool> m_seen{false};
    std::atomic<bool> m_editing{false};  // an item is being dragged
    std::atomic<bool> m_drawNow{false};  // the next frame draws whatever the pace
    std::atomic<bool> m_enabled{true};   // SetEnabled
    uint32_t m_paceTick = 0;             // graphics thread only
    bool m_needsVideo = false;           // UI thread
    QPointer<QObject> m_watch;           // owned by the host widget
};
