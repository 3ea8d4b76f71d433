#pragma once
// Sources and outputs are made by type number so callers never name a class.
#include <cstdint>
#include <functional>
#include <map>

class IRecSrc;
class IRecOutput;

class IRecSrcFactory {
public:
    using Creator = std::function<IRecSrc*()>;
    virtual ~IRecSrcFactory() = default;
    virtual IRecSrc* CreateSource(int type);
    virtual void FreeSource(IRecSrc** source) = 0;
    // The first registration of a type wins.
    void Register(int type, Creator creator);
    void Unregister(int type, Creator creator);
    void Clear() { creators.clear(); }

protected:
    std::map<int32_t, Creator> creators;
};

class CObsRecSrcFatory : public IRecSrcFactory {
public:
    CObsRecSrcFatory();
    ~CObsRecSrcFatory() override { Clear(); }
    void FreeSource(IRecSrc** source) override;
};

class IRecOutFactory {
public:
    using Creator = std::function<IRecOutput*()>;
    virtual ~IRecOutFactory() = default;
    virtual IRecOutput* CreateOutput(int type);
    virtual void FreeOutput(IRecOutput** output) = 0;
    void Register(int type, Creator creator);
    void Unregister(int type, Creator creator);
    void Clear() { creators.clear(); }

protected:
    std::map<int32_t, Creator> creators;
};

class CObsRecOutFactory : public IRecOutFactory {
public:
    CObsRecOutFactory();
    ~CObsRecOutFactory() override { Clear(); }
    void FreeOutput(IRecOutput** output) override;
};
