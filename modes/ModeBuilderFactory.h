#pragma once
// Makes the builder of a mode type and destroys builders.
class IModeBuilder;

class CModeBuilderFactory {
public:
    static CModeBuilderFactory* Instance();
    // A new builder without scene or memo; null for a type outside 0..6 and
    // for a type whose builder this build does not have.
    IModeBuilder* Create(int modeType);
    // 0 for a null pointer or builder; else destroys it, nulls it, 1.
    int Release(IModeBuilder** builder);
};
