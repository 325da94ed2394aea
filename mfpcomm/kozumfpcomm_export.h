#pragma once

// The library is built with hidden symbols: only what is marked here leaves
// it. KOZUMFPCOMM_EXPORT marks its public interface (the client class, the
// records, the helpers and the frame reader that the programs use);
// KOZUMFPCOMM_HIDDEN keeps a member of an exported class inside.
#define KOZUMFPCOMM_EXPORT __attribute__((visibility("default")))
#define KOZUMFPCOMM_HIDDEN __attribute__((visibility("hidden")))
