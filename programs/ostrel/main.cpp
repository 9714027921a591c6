// SPDX-License-Identifier: MIT
// ostrel: the engine, built for speed.
#include "frontend/command_loop.h"

int main() {
    return RunCommandLoop();
}
