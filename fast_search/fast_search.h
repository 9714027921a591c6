// SPDX-License-Identifier: MIT
// The node search specialised for speed: the same nodes, scores, best moves and board as Search,
// for every node of depth 2 or more outside execute mode (docs/fast-search.md). FastSearch is
// declared with Search (search/search.h), its one caller. The calls:
//   Search (search/search.cpp) -> FastSearch -> the path chosen at start-up (paths/chooser.cpp)
//   -> FastSearchEntry (entry.h) -> DeepNode (deep_node.h) -> DepthThreeFourNode
//   (depth_three_four_node.h) | DeepNodePlainWalk -> DepthTwoNode (depth_two_node.h)
//   -> DepthTwoBulkCount | DepthTwoFirstMoveCut | DepthTwoPlainWalk.
// A node without a legal move calls KingIsAttacked (search/search.cpp), the mate probe, which
// searches through Search and so enters here again.
#pragma once

#include "search/search.h"

// The processor path FastSearch takes ("portable", "popcount" or "bmi2") and whether this
// processor runs it: a test build forced onto a path may not, and then must not search.
struct FastSearchPathInfo {
    const char* name;
    bool runs;
};
FastSearchPathInfo FastSearchPath();
