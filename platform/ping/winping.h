#pragma once

#include <string>

// Stand-in for the Windows system's ping program. The Windows flavour starts
// the system's ping and reads its report; this layer provides a program that
// takes the Windows program's command line, pings through this machine's ping
// and prints the report in the Windows program's form (winpingreport.h).
namespace kozu::platform::win {

// The system's ping program: the stand-in built with this layer, unless a
// test has set another through the seam below.
std::string pingProgram();

// Seam: the program the system's ping stands for; empty goes back to the
// stand-in.
void setPingProgramForTests(const std::string& program);

}  // namespace kozu::platform::win
