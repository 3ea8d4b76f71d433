#include "web/CurlHttpPost.h"

bool CCurlHttpPost::setOptPost() {
    // libcurl measures the body itself, so it ends at the first zero byte.
    return SetOpt(CURLOPT_POST, 1L) && SetOpt(CURLOPT_POSTFIELDS, m_body.c_str());
}
