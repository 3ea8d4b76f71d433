#pragma once
// The memo of a whole scene: one record per remembered source, bottom-most
// first.
#include <map>
#include <memory>
#include <vector>

#include "modes/IMemoRec.h"

class CMemoTask : public IMemoRec {
public:
    // Memo type -> records of that type that their owner applies itself.
    using TypeFilter = std::map<int, std::vector<IMemoRec*>>;

    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoTask; }
    IMemoRec* Clone() override;

    // Appends a record of every source of `scene` that has one, in item
    // order, bottom-most first.
    void FromScene(IRecTask* scene);

    void SetTypeFilter(TypeFilter* filter) { m_typeFilter = filter; }
    TypeFilter* GetTypeFilter() const { return m_typeFilter; }

    // Records are shared: a holder such as the watermark list may keep some
    // beyond the task's life.
    std::vector<std::shared_ptr<IMemoRec>>& GetRecords() { return m_records; }
    void AddRecord(IMemoRec* record);

    // Records the last Load left out: of an unknown type, or beyond the most
    // a scene may hold (kMaxStoredSceneRecords). Their owner keeps a copy of
    // the file before it is written without them.
    int GetDroppedCount() const { return m_dropped; }

private:
    int m_dropped = 0;
    std::vector<std::shared_ptr<IMemoRec>> m_records;
    TypeFilter* m_typeFilter = nullptr;
};
