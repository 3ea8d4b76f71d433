#pragma once
// The graphics adapters of the machine and the outputs (monitors) each one
// drives, from the X server's RandR providers. A server without providers
// (Xvfb, older drivers) shows one virtual adapter whose outputs are the
// RandR monitors. Without a display the list is empty.
#include <string>
#include <vector>

class CDxgiAdapterList {
public:
    struct AdapterDesc {
        std::wstring Description;  // the provider's name
    };

    struct OutputRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    struct OutputDesc {
        std::wstring DeviceName;  // output name, e.g. "HDMI-1"
        OutputRect DesktopCoordinates;
        bool AttachedToDesktop = false;
        int Rotation = 0;  // degrees: 0, 90, 180 or 270
    };

    // Lists the adapters of $DISPLAY.
    CDxgiAdapterList();
    ~CDxgiAdapterList();
    CDxgiAdapterList(const CDxgiAdapterList&) = delete;
    CDxgiAdapterList& operator=(const CDxgiAdapterList&) = delete;

    int GetCount() const { return static_cast<int>(m_adapters.size()); }
    // The outputs of one adapter in the server's order; empty out of range.
    void GetOutputs(std::vector<OutputDesc>& outputs, int adapter) const;
    AdapterDesc GetAdapterDesc(int index) const;

private:
    std::vector<AdapterDesc> m_adapters;
    std::vector<std::vector<OutputDesc>> m_outputs;
};
