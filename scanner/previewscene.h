#pragma once

// The preview's scene and its one picture item, as the main window holds
// them: the window owns the scene, the scene owns the item. Both functions
// leave both pointers null and delete each object exactly once.

class QGraphicsScene;
class QGraphicsView;
class kozuPixItem;

namespace kozu::scanner::preview {

// Before a new picture is shown: the item goes first (it leaves its scene),
// then the scene.
void dropScene(QGraphicsScene*& scene, kozuPixItem*& item);

// When the list is emptied: the scene is cleared, which deletes the item it
// holds, the view (when there is one) repaints its empty viewport, and the
// scene goes. An item that is not in the scene is deleted on its own.
void clearScene(QGraphicsScene*& scene, kozuPixItem*& item, QGraphicsView* view);

}  // namespace kozu::scanner::preview
