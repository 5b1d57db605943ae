// Hands the ROM store the constructors of the real boards. The ROM store sits below the
// boards in the library layers, so the program installs them once at start-up (tests that
// need a stand-in board install their own instead).
#pragma once

void install_board_constructors();
