#pragma once
// One finished recording in the recorded-file list.
#include <cstdint>
#include <string>

struct CRecFileItem {
    std::wstring path;      // the item's identity
    std::wstring time;      // duration as shown
    std::wstring date;      // date as shown
    std::wstring size;      // size as shown
    uint64_t duration = 0;  // seconds
    bool editing = false;   // the name is being edited; not stored
    // The file's folder could not be reached at load (unmounted drive,
    // network folder): the item is kept for when it comes back; not stored.
    bool missing = false;
};
