// SPDX-License-Identifier: MIT
// ostrel-lean: the same engine, built small.
#include "frontend/command_loop.h"

int main() {
    return RunCommandLoop();
}
