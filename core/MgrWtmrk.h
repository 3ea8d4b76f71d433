#pragma once
// The business object's holder of the program's watermark list, shared with
// the watermark dialog and with every mode's watermark part.
#include <functional>
#include <memory>

#include "modes/IWtmrkList.h"
#include "platform/soui/SouiTypes.h"

class CModeList;
class IModeBuilder;

class CMgrWtmrk {
public:
    // The list and its dialog belong to the recording dialogs, which install
    // how to make them at start-up.
    using ListFactory = std::function<std::shared_ptr<IWtmrkList>()>;
    using ListDialog = std::function<int(std::shared_ptr<IWtmrkList> list, SOUI::HWND owner)>;
    static void SetListFactory(ListFactory factory);
    static void SetListDialog(ListDialog dialog);

    // Makes a new list (loading "data-wtmrks.xml"), replacing any previous
    // one; 0. Without an installed factory the holder stays empty.
    int CreateList();
    // The list onto the builder's scene at its canvas size; 0, nothing for
    // a null builder.
    int ApplyTo(IModeBuilder* builder);
    // ApplyTo for every mode of the list; 0.
    int ApplyToAll(CModeList* modes);
    // The engine canvas to width x height, or to the list's own canvas size
    // when neither is above 0. False without a list or its preview scene,
    // and when the canvas did not change.
    bool FitCanvas(int width, int height);
    // FitCanvas(0, 0), then the list dialog modally over owner; its result,
    // 100 (cancelled) when no dialog is installed. The canvas is left as the
    // dialog had it: the next mode switch sets it for the mode.
    int ShowListDialog(SOUI::HWND owner);

    std::shared_ptr<IWtmrkList> GetList() const { return m_list; }

private:
    std::shared_ptr<IWtmrkList> m_list;
};
