// handle.h - the weak handles now live in engine/core (time/ uses them too); this keeps the
// old include working for code that reaches them through object/.
#pragma once

#include "engine/core/handle.h"
