#pragma once
// A form POST: the body is sent as a zero-terminated text (up to its first
// zero byte), as the form encoder of the caller built it.
#include "web/CurlHttpBase.h"

class CCurlHttpPost : public CCurlHttpBase {
public:
    using CCurlHttpBase::CCurlHttpBase;

    bool setOptPost() override;

    void SetBody(const std::string& body) { m_body = body; }
    const std::string& GetBody() const { return m_body; }

private:
    std::string m_body;
};
