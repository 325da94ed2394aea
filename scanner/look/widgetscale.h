#pragma once

// Scales the geometry of every widget below an object: position and size
// multiplied by the factors and truncated, depth first. Children that are not
// widgets are skipped together with their children. The client's windows use
// it to follow the screen's resolution.

class QObject;

namespace kozu::scanner {

void scaleChildWidgets(const QObject& object, double fx, double fy);

}  // namespace kozu::scanner
