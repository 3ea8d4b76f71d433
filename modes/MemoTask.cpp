#include "modes/MemoTask.h"

#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "common/StoredFile.h"
#include "modes/MemoFactory.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

namespace {
// Records leave through the factory, like every record they were made by.
std::shared_ptr<IMemoRec> Share(IMemoRec* record) {
    return std::shared_ptr<IMemoRec>(record, [](IMemoRec* r) { CMemoFactory::Instance()->Release(&r); });
}
}  // namespace

void CMemoTask::AddRecord(IMemoRec* record) {
    if (record) m_records.push_back(Share(record));
}

int CMemoTask::Save(pugi::xml_node parent) {
    pugi::xml_node task = parent.append_child("task");
    SetAttrInt(task, "type", GetType());
    for (auto& record : m_records) record->Save(task);
    return 1;
}

int CMemoTask::Load(pugi::xml_node node) {
    m_records.clear();
    m_dropped = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Each record becomes a live source: a file with thousands is not a scene.
        if (m_records.size() >= ombrilo::kMaxStoredSceneRecords) {
            ++m_dropped;
            continue;
        }
        int type = AttrInt(child, "type", -1);
        IMemoRec* record = CMemoFactory::Instance()->Create(type, nullptr, nullptr);
        if (!record) {
            ++m_dropped;
            continue;
        }
        record->Load(child);
        if (m_typeFilter) {
            auto it = m_typeFilter->find(type);
            if (it != m_typeFilter->end()) it->second.push_back(record);
        }
        AddRecord(record);
    }
    return 1;
}

bool CMemoTask::Apply(IRecTask* scene, IRecSrc* source) {
    if (!scene) return false;
    for (auto& record : m_records) {
        if (m_typeFilter && m_typeFilter->count(record->GetType())) continue;
        record->Apply(scene, source);
    }
    return true;
}

IMemoRec* CMemoTask::Clone() {
    auto* copy = new CMemoTask();
    for (auto& record : m_records) copy->AddRecord(record->Clone());
    return copy;
}

void CMemoTask::FromScene(IRecTask* scene) {
    if (!scene) return;
    for (IRecSrc* source : scene->ListInZOrder()) {
        if (!source) continue;
        AddRecord(CMemoFactory::Instance()->CreateFromSource(scene, source));
    }
}
