#pragma once
// The one place that changes the engine canvas size and frame rate at run
// time.
#include <functional>
#include <string>
#include <utility>

class CVideoCanvas {
public:
    static CVideoCanvas* Instance();

    // Stores the base size without a reset; true when either value differs.
    bool SetBaseSize(int width, int height);
    // 1 when the engine now runs at width x height; 0 for a non-positive or
    // unchanged size, and when the video reset failed (the old size is then
    // restored and the user told why, e.g. while an output runs).
    int ResizeCanvas(int width, int height);
    // 1 when the engine now runs at `fps`; 0 when unchanged or the reset
    // failed (the old rate is then restored).
    int SetFps(int fps);

    // Between BeginBatch and EndBatch, ResizeCanvas only notes the size and
    // answers as if the engine had been reset to it (0 for a non-positive or
    // unchanged size, else 1); EndBatch then resets the engine once, to the
    // last size noted, with ResizeCanvas's answer. For restoring several
    // scenes in a row, where each video reset costs a graphics restart and
    // only the last size counts. Batches nest; the outermost end applies.
    void BeginBatch();
    int EndBatch();
    // A batch for the life of a scope.
    class Batch {
    public:
        Batch() { Instance()->BeginBatch(); }
        ~Batch() { Instance()->EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Shows a failed reset to the user: title, first line, OK and cancel
    // texts, already translated. The shell installs the tip dialog here;
    // until then the message box handler is used.
    using TipHandler = std::function<void(const std::wstring& title, const std::wstring& text, const std::wstring& ok,
                                          const std::wstring& cancel)>;
    static void SetTipHandler(TipHandler handler);

private:
    int m_batchDepth = 0;
    bool m_batchPending = false;
    int m_batchWidth = 0;
    int m_batchHeight = 0;
};

// Width and height of the first monitor listed; 0, 0 without monitors.
std::pair<int, int> GetFirstMonitorSize();
