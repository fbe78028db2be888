// handle.h - the weak handles live in engine/core/handle.h, where time/ reaches them without
// including object/; this name keeps working for code that knows them as part of object/.
#pragma once

#include "engine/core/handle.h"
