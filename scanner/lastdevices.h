#pragma once

// The last three chosen network devices, kept in [Devices] device1..device3
// of the main ini as "model&address", and the check that offers them again
// when a search did not find them but they answer a ping.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace kozu::scanner {

// The remembered slots, in the order device1, device2, device3.
constexpr int kLastDeviceSlots = 3;
// How often a caller waiting for the ping task looks whether it has ended.
constexpr int kLastDevicesPollMs = 300;

// The entry of a chosen device: the model (between the name's first and last
// '.') and the address, joined by "&".
QString chosenDeviceEntry(const QString& model, const QString& address);

// The slots after recording `entry`: unchanged when one slot holds it;
// otherwise into an empty device1, else an empty device2, else shifted in
// at device1 (the old device3 is dropped).
QStringList recordedLastDevices(const QStringList& stored, const QString& entry);

// Whether the search already found the remembered `entry` among `found`.
// Windows build: a network element with the same address. Linux build: the
// same address and the same model.
bool lastDeviceAlreadyFound(const QString& entry, const QVector<QString>& found);

// The device info string offered for a remembered device that answers.
QString lastDeviceInfo(const QString& entry);

// Ini side. Writes [WakeUp] Mac and Ip and records the entry in [Devices];
// nothing when the ini cannot be opened.
void writeChosenDevice(const QString& iniPath, const QString& mac, const QString& ip,
                       const QString& entry);
// Checks device1..device3 in order: each not found and answering `ping` gives
// one device info string, returned in slot order. None when the ini cannot
// be opened.
QVector<QString> reachableLastDevices(const QString& iniPath, const QVector<QString>& found,
                                      const std::function<bool(const QString&)>& ping);
// reachableLastDevices on the global thread pool, pinging with
// vonnCommon::isPingOk; the calling thread waits for it, polling every
// kLastDevicesPollMs with its events going on meanwhile. The task works on
// its own copies only.
QVector<QString> reachableLastDevicesWaiting(const QString& iniPath, const QVector<QString>& found);
// Empties the three slots; false when the ini cannot be opened.
bool clearLastDevices(const QString& iniPath);

}  // namespace kozu::scanner
