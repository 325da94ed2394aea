#include "previewscene.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include "kozupixitem.h"

namespace kozu::scanner::preview {

void dropScene(QGraphicsScene*& scene, kozuPixItem*& item) {
    delete item;
    item = nullptr;
    delete scene;
    scene = nullptr;
}

void clearScene(QGraphicsScene*& scene, kozuPixItem*& item, QGraphicsView* view) {
    if (scene == nullptr) {
        delete item;
        item = nullptr;
        return;
    }
    if (item != nullptr && item->scene() != scene) {
        delete item;
    }
    // The scene's clear deletes the item it holds: the pointer must not be
    // deleted again.
    item = nullptr;
    scene->clear();
    if (view != nullptr) {
        view->viewport()->update();
    }
    delete scene;
    scene = nullptr;
}

}  // namespace kozu::scanner::preview
