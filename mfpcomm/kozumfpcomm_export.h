#pragma once

// Symbols of the device communication library that its callers link against.
#define KOZUMFPCOMM_EXPORT __attribute__((visibility("default")))
