#pragma once
// Makes and destroys scene memo records by their memo type.
#include "modes/IMemoRec.h"

class CMemoFactory {
public:
    static CMemoFactory* Instance();

    // Type 0: a task taken from `scene` (empty without one). Types 1..6: the
    // record, filled from scene and source when the source's kind belongs to
    // it. Null for any other type.
    IMemoRec* Create(int memoType, IRecTask* scene, IRecSrc* source);
    // The record of the source's kind; null for kinds without one.
    IMemoRec* CreateFromSource(IRecTask* scene, IRecSrc* source);
    // False for a null pointer or record; else deletes it and nulls *record.
    bool Release(IMemoRec** record);

    // Engine source kind -> memo type, -1 when the kind has no record.
    static int MemoTypeOfSource(int sourceType);
};
