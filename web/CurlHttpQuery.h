#pragma once
// A GET: the base request as it is.
#include "web/CurlHttpBase.h"

class CCurlHttpQuery : public CCurlHttpBase {
public:
    using CCurlHttpBase::CCurlHttpBase;
};
