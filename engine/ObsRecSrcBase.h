#pragma once
// What every capture source class shares: one owned libobs source holder.
#include <obs.h>

#include <string>

#include "engine/IRecSrc.h"
#include "engine/QvObsHolders.h"
#include "platform/modules/ModuleKeys.h"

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
    // A fresh source from `Derived::Create` with this source's whole settings.
    template <class Derived>
    Derived* CloneWithSettings() const {
        Derived* copy = Derived::Create();
        CopySettingsTo(copy->holder);
        return copy;
    }

    // Gives `target` the whole settings object of this source.
    void CopySettingsTo(QvObsSrc* target) const {
        if (!holder || !holder->Get() || !target || !target->Get()) return;
        obs_data_t* settings = GetObsSourceSettings(holder->Get());
        UpdateObsSource(target->Get(), settings);
        obs_data_release(settings);
    }

    QvObsSrc* holder;
};

// The click-highlight keys that the monitor and the window capture share.
template <class Interface>
class CObsRecSrcClickKeys : public CObsRecSrcBase<Interface> {
public:
    using CObsRecSrcBase<Interface>::CObsRecSrcBase;

    // Buttons other than 0 and 1 (and -1 for the radius) are ignored.
    void SetClickAnimate(int button, bool on) override {
        if (this->holder && AnimateKey(button)) this->holder->SetBool(AnimateKey(button), on);
    }
    void SetClickColor(int button, int colour) override {
        if (this->holder && ColorKey(button)) this->holder->SetInt(colour, ColorKey(button));
    }
    void SetClickRadius(int button, int radius) override {
        if (this->holder && button >= -1 && button <= 1) this->holder->SetInt(radius, ombrilo::keys::kAnimateRadiu);
    }
    bool GetClickAnimate(int button) override {
        return this->holder && AnimateKey(button) && this->holder->GetBool(AnimateKey(button));
    }
    int GetClickColor(int button) override {
        return this->holder && ColorKey(button) ? this->holder->GetInt(ColorKey(button)) : 0;
    }
    int GetClickRadius() override { return this->holder ? this->holder->GetInt(ombrilo::keys::kAnimateRadiu) : 0; }

private:
    static const char* AnimateKey(int button) {
        return button == 0   ? ombrilo::keys::kOpenAnimateLbutton
               : button == 1 ? ombrilo::keys::kOpenAnimateRbutton
                             : nullptr;
    }
    static const char* ColorKey(int button) {
        return button == 0   ? ombrilo::keys::kColorAnimateLbutton
               : button == 1 ? ombrilo::keys::kColorAnimateRbutton
                             : nullptr;
    }
};
