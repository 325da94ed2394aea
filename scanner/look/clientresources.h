#pragma once

// The client's compiled-in resources: the skin pictures under ":/ui/blue/"
// and ":/ui/red/" and the window icons under ":/new/prefix/resUi/". They live
// in a static library, so a program registers them once before any window
// uses them; every window constructor of the client calls this, and calling
// it again does nothing.

namespace kozu::scanner {

void initClientResources();

}  // namespace kozu::scanner
