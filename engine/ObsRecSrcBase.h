#pragma once
// What every capture source class shares: one owned libobs source holder.
#include <obs.h>

#include <string>

#include "engine/IRecSrc.h"
#include "engine/QvObsHolders.h"

template <class Interface>
class CObsRecSrcBase : public Interface {
 public:
  explicit CObsRecSrcBase(const std::string& id) : holder(new QvObsSrc(id)) {}
  ~CObsRecSrcBase() override { delete holder; }
  CObsRecSrcBase(const CObsRecSrcBase&) = delete;
  CObsRecSrcBase& operator=(const CObsRecSrcBase&) = delete;

  std::string GetName() override { return holder ? holder->GetName() : std::string(); }
  CRecSize GetSize() override { return holder ? holder->GetSize() : CRecSize{}; }
  QvObsSrc* GetObsSrc() override { return holder; }
  void ReleaseObsSrc() override {
    delete holder;
    holder = nullptr;
  }

 protected:
  // Gives `target` the whole settings object of this source.
  void CopySettingsTo(QvObsSrc* target) const {
    if (!holder || !holder->Get() || !target || !target->Get()) return;
    obs_data_t* settings = obs_source_get_settings(holder->Get());
    obs_source_update(target->Get(), settings);
    obs_data_release(settings);
  }

  QvObsSrc* holder;
};
