/*
 * Refuses every connect, logging which link and path were wanted.
 */
#include "kozumfpclientunavailable.h"

#include "kozulog.h"

bool KozuMfpClientUnavailable::ConnectDevice() {
    KOZU_COMM_ERROR("{} link to {} is not available in this build", m_kind, m_path);
    return false;
}
