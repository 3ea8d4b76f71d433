#pragma once
// A remembered scene or scene source: taken from a live scene, stored as XML,
// applied to a scene again. Made and destroyed by CMemoFactory.
#include "modes/IXmlObject.h"

class IRecTask;
class IRecSrc;

// Memo types.
enum MemoType : int {
    kMemoTask = 0,
    kMemoMonitor = 1,
    kMemoWindow = 2,
    kMemoDshow = 3,
    kMemoImg = 4,
    kMemoText = 5,
    kMemoAdev = 6,
};

class IMemoRec : public IXmlObject {
public:
    virtual ~IMemoRec() = default;
    // Re-creates the source (when `source` is null) in `scene` and sets it up.
    virtual bool Apply(IRecTask* scene, IRecSrc* source) = 0;
    virtual int GetType() = 0;
    // A new record with every field copied.
    virtual IMemoRec* Clone() = 0;
};
