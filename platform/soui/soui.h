#pragma once
// The window kit in one include.
#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SControls.h"
#include "platform/soui/SEvents.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SMessage.h"
#include "platform/soui/SResProvider.h"
#include "platform/soui/SSkin.h"
#include "platform/soui/SString.h"
#include "platform/soui/STranslator.h"
#include "platform/soui/SWindow.h"
#include "platform/soui/SouiTypes.h"
