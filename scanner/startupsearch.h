#pragma once

// Start-up's first device search: runs the start-up search object once and
// tells what start-up does next. `deviceInfo` receives the chosen device's
// info string (empty when none was chosen).

#include <QString>

#include "startupdecision.h"

namespace kozu::scanner {

StartupStep firstSearch(QString& deviceInfo);

}  // namespace kozu::scanner
