#include "uikit/SDlgLoading.h"

namespace SOUI {

SDlgLoading::SDlgLoading() : SDlgBase(L"LAYOUT:XML_LOADING") {}

SDlgLoading::~SDlgLoading() = default;

}  // namespace SOUI
