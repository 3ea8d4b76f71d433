#pragma once
#include "engine/ObsRecSrcBase.h"

// Captures one monitor through "monitor_capture" (or the compatible capture).
class CObsRecSrcMonitor : public CObsRecSrcClickKeys<IRecSrcMonitor> {
public:
    CObsRecSrcMonitor();
    static CObsRecSrcMonitor* Create();

    int GetType() override { return kRecSrcMonitor; }
    CRecSize GetSize() override { return {nativeWidth, nativeHeight}; }
    IRecSrc* Clone() override;

    void SetCompatible(bool enable) override;
    void SetMonitor(int monitor) override;
    void SetCaptureCursor(bool on) override;
    void SetScaleSize(int width, int height) override;
    CRecSize GetScaleSize() override;
    int GetMonitor() override;
    bool GetCaptureCursor() override;
    std::map<std::string, int> GetMonitorList() override;

    // Size from a monitor list entry name ("label: 1920 x 1080 @ 0,0");
    // false when the name lacks the colon.
    static bool ParseEntrySize(const std::string& entry, int& width, int& height);

private:
    void UpdateNativeSize();

    int nativeWidth = 0;
    int nativeHeight = 0;
};
