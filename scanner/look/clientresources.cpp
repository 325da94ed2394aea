#include "look/clientresources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares the registration function in the enclosing
// namespace, so it is called from the global one.
static void registerKozuScannerResources() {
    Q_INIT_RESOURCE(kozuscanner);
}

namespace kozu::scanner {

void initClientResources() {
    static std::once_flag once;
    std::call_once(once, registerKozuScannerResources);
}

}  // namespace kozu::scanner
