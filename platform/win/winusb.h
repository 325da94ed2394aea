#pragma once

#include <cstddef>

#include "win/wintypes.h"

// Stand-in for the WinUSB driver interface, over the device bus: a device
// file opened with CreateFileA/W (with FILE_FLAG_OVERLAPPED, as the driver
// wants it) gets an interface handle whose pipes read and write the device's
// data link. Only synchronous transfers are modelled (`overlapped` null).
namespace kozu::platform::win {

struct OVERLAPPED;
using WINUSB_INTERFACE_HANDLE = void*;

// Pipe policy types.
inline constexpr ULONG SHORT_PACKET_TERMINATE = 0x01;
inline constexpr ULONG AUTO_CLEAR_STALL = 0x02;
// Longest wait of one transfer in ms, a 4-byte value; 0 waits without limit.
inline constexpr ULONG PIPE_TRANSFER_TIMEOUT = 0x03;

// FALSE with ERROR_INVALID_HANDLE for a handle that is not an open device
// file, ERROR_INVALID_PARAMETER when it was opened without
// FILE_FLAG_OVERLAPPED, ERROR_NOT_SUPPORTED when the device offers no pipes,
// ERROR_DEVICE_NOT_CONNECTED when it has left the bus.
BOOL WinUsb_Initialize(HANDLE deviceHandle, WINUSB_INTERFACE_HANDLE* interfaceHandle);

// Releases the interface handle; a transfer waiting on it ends.
BOOL WinUsb_Free(WINUSB_INTERFACE_HANDLE interfaceHandle);

// Reads at most `bufferLength` bytes from the IN pipe, waiting at most the
// pipe's transfer time-out. FALSE with ERROR_SEM_TIMEOUT when nothing came
// in time, ERROR_DEVICE_NOT_CONNECTED when the device left the bus.
BOOL WinUsb_ReadPipe(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId, UCHAR* buffer,
                     ULONG bufferLength, ULONG* lengthTransferred, OVERLAPPED* overlapped);

// Writes the bytes to the OUT pipe.
BOOL WinUsb_WritePipe(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId, UCHAR* buffer,
                      ULONG bufferLength, ULONG* lengthTransferred, OVERLAPPED* overlapped);

BOOL WinUsb_ResetPipe(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId);

// Only PIPE_TRANSFER_TIMEOUT changes what the stand-in does; every policy
// is passed on to the device.
BOOL WinUsb_SetPipePolicy(WINUSB_INTERFACE_HANDLE interfaceHandle, UCHAR pipeId, ULONG policyType,
                          ULONG valueLength, void* value);

// Seam: the interface handles made and not yet freed.
std::size_t openWinUsbHandleCount();

}  // namespace kozu::platform::win
