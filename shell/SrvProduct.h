#pragma once
// The product's own files: the configuration the account module reads.
#include <string>

class CSrvProduct {
public:
    virtual ~CSrvProduct() = default;
    // The data folder's "config.ini".
    static std::wstring GetProductIniPath();
};
