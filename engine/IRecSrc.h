#pragma once
// Capture sources as the rest of the program sees them.
#include <map>
#include <string>

#include "engine/EngineTypes.h"

class IRecTask;
class QvObsSrc;

// Source kinds; the number is the factory key.
enum RecSrcType : int {
    kRecSrcMonitor = 0,
    kRecSrcWindow = 1,
    kRecSrcDShow = 2,
    kRecSrcColor = 3,
    kRecSrcImg = 4,
    kRecSrcText = 5,
    kRecSrcADevIn = 6,
    kRecSrcADevOut = 7,
    kRecSrcClickSound = 8,
};

class IRecSrc {
public:
    virtual ~IRecSrc() = default;
    virtual std::string GetName() = 0;
    virtual int GetType() = 0;
    virtual CRecSize GetSize() = 0;
    // A new source of the same kind, in no scene, owned by the caller.
    virtual IRecSrc* Clone() = 0;
    // The holder, borrowed.
    virtual QvObsSrc* GetObsSrc() = 0;
    virtual void ReleaseObsSrc() = 0;
    virtual void SetTask(IRecTask* owner) { task = owner; }
    virtual IRecTask* GetTask() { return task; }

protected:
    IRecTask* task = nullptr;
};

class IRecSrcMonitor : public IRecSrc {
public:
    virtual void SetCompatible(bool enable) = 0;
    virtual void SetMonitor(int monitor) = 0;
    virtual void SetCaptureCursor(bool on) = 0;
    virtual void SetClickAnimate(int button, bool on) = 0;
    virtual void SetClickColor(int button, int colour) = 0;
    virtual void SetClickRadius(int button, int radius) = 0;
    virtual void SetScaleSize(int width, int height) = 0;
    virtual CRecSize GetScaleSize() = 0;
    virtual bool GetClickAnimate(int button) = 0;
    virtual int GetClickColor(int button) = 0;
    virtual int GetClickRadius() = 0;
    virtual int GetMonitor() = 0;
    virtual bool GetCaptureCursor() = 0;
    virtual std::map<std::string, int> GetMonitorList() = 0;
};

class IRecSrcColor : public IRecSrc {
public:
    virtual void SetColor(int colour) = 0;
    virtual void SetWidth(double width) = 0;
    virtual void SetHeight(double height) = 0;
    virtual int GetColor() = 0;
    virtual double GetWidth() = 0;
    virtual double GetHeight() = 0;
};

class IRecSrcImg : public IRecSrc {
public:
    virtual void SetFile(std::string path) = 0;
    virtual void SetUnload(bool unload) = 0;
    virtual std::string GetFile() = 0;
    virtual bool GetUnload() = 0;
};

class IRecText : public IRecSrc {
public:
    virtual void SetText(const char* text) = 0;
    virtual void SetFont(const char* description) = 0;
    virtual void SetWrap(bool wrap) = 0;
    virtual void SetColor(int colour) = 0;
    virtual void SetBkColor(int colour) = 0;
    virtual void SetTimeFormat(const char* format, bool enable) = 0;
    virtual bool GetTimeFormatEnable() = 0;
    virtual bool GetWrap() = 0;
    virtual std::string GetText() = 0;
    virtual std::string GetTimeFormatText() = 0;
    virtual std::string GetFont() = 0;
    virtual int GetColor() = 0;
    virtual int GetBkColor() = 0;
};
