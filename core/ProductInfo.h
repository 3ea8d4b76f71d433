#pragma once
// The product's title: the output folder's name and the autorun entry's name.
inline constexpr const wchar_t* kProductTitle = L"Vornhal Screen Recorder";
