#pragma once
// Created around a piece of debug output; its operations only report success.
class CDebugStr {
public:
    CDebugStr() { Reset(); }
    explicit CDebugStr(int flag) : m_flag(flag) { Reset(); }
    virtual ~CDebugStr() { Flush(); }
    virtual bool Begin() { return End(); }
    virtual bool Write() { return true; }
    virtual bool Flush() { return true; }
    virtual void Reset() { m_flag = 1; }
    virtual bool End() { return Flush(); }
    int Flag() const { return m_flag; }

private:
    int m_flag = 1;
};
