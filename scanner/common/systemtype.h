#pragma once

// Operating-system detection from the texts the system reports. vonnCommon
// feeds these with the running system's product name and kernel version;
// tests feed them any name.

#include <QString>

namespace kozu::scanner {

// System code of a product name: 0 Windows (5 and 6 on 32- and 64-bit
// Windows 7 in the Windows build), 1 Kylin, 2 UnionTech, 3 Ubuntu, 4 Astra,
// 0 anything else. Case-sensitive, tested in that order.
int systemTypeFor(const QString& prettyProductName);

bool isKylinV10Sp1For(const QString& prettyProductName, const QString& kernelVersion);
bool isLoongarchFor(const QString& prettyProductName, const QString& kernelVersion);

// The product name the settings store works the system out from: the running
// system's own, unless a test has set another through the seam below.
QString systemProductName();

// Seam: pretends the running system reports this product name; an empty
// name goes back to the real one.
void setSystemProductNameForTests(const QString& name);

}  // namespace kozu::scanner
