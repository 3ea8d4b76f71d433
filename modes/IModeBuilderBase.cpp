#include "modes/IModeBuilderBase.h"

#include "common/SysHibernateDisable.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecTask.h"
#include "modes/MemoFactory.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

IModeBuilderBase::~IModeBuilderBase() {
    m_deferredRecords.clear();
    m_keepAwake.reset();
    ShowWatermarks(m_scene, m_canvasWidth, m_canvasHeight, false);
    CMemoFactory::Instance()->Release(&m_memo);
    if (m_scene) CCaptureEngine::Instance()->FreeTask(&m_scene);
    // The watermark sources, now out of any scene, go with the IModeWtmrk part.
}

IRecTask* IModeBuilderBase::EnsureScene() {
    if (!m_scene) SetScene(CCaptureEngine::Instance()->CreateTask());
    return m_scene;
}

int IModeBuilderBase::Save(pugi::xml_node parent) {
    pugi::xml_node mode = parent.append_child("mode");
    SetAttrInt(mode, "width", m_canvasWidth);
    SetAttrInt(mode, "height", m_canvasHeight);
    SetAttrInt(mode, "modeType", GetModeType());
    if (IMemoRec* memo = GetMemo()) memo->Save(mode.append_child("memoRec"));
    return 1;
}

int IModeBuilderBase::Load(pugi::xml_node node) {
    // The size and type are written for information only: the canvas comes
    // from the restored scene, the class from the builder's owner.
    pugi::xml_node task = node.child("memoRec").child("task");
    if (!task) return 1;
    auto* memo = static_cast<CMemoTask*>(CMemoFactory::Instance()->Create(kMemoTask, nullptr, nullptr));
    memo->SetTypeFilter(&m_deferredRecords);
    memo->Load(task);
    SetMemo(memo);
    return 1;
}

int IModeBuilderBase::ApplyMemo(IMemoRec* memo) {
    if (!memo) return 0;
    IRecTask* scene = EnsureScene();
    // The watermark sources belong to this builder, not to the scene: they
    // leave before the scene is emptied and come back on top afterwards.
    bool wtmrkShown = false;
    for (auto& [name, source] : m_wtmrkSources) wtmrkShown |= scene && source && scene->FindSource(name) == source;
    ShowWatermarks(scene, m_canvasWidth, m_canvasHeight, false);
    if (scene) scene->RemoveAll(true);
    if (memo != m_memo) CMemoFactory::Instance()->Release(&m_memo);
    SetMemo(memo);
    memo->Apply(scene, nullptr);
    ResizeCanvas(0, 0);
    if (wtmrkShown) ShowWatermarks(scene, m_canvasWidth, m_canvasHeight, true);
    return 1;
}

IMemoRec* IModeBuilderBase::UpdateMemo() {
    ShowWatermarks(m_scene, m_canvasWidth, m_canvasHeight, false);
    if (!m_scene) return m_memo;
    CMemoFactory::Instance()->Release(&m_memo);
    m_memo = CMemoFactory::Instance()->Create(kMemoTask, m_scene, nullptr);
    return m_memo;
}

// The recording road (output parameters, countdown, keep-awake) is not part
// of this build yet: nothing starts, and the answer says so.
int IModeBuilderBase::SetRecord(int start) { return kModeNotDone; }

int IModeBuilderBase::SetPause(int pause) { return kModeNotDone; }
