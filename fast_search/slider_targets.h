// SPDX-License-Identifier: MIT
// RookTargets and BishopTargets: by PEXT on the BMI2 path, by line tables on the others.
#pragma once

#ifdef OSTREL_PEXT_PATH
#include "fast_search/pext_slider_targets.h"
#else
#include "fast_search/line_slider_targets.h"
#endif
