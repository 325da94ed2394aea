// The preview's picture item and its scene, without a window: fitting, wheel
// zoom about the pointer and its limits, the pointer report, dragging and
// the double-click reset, and the scene's release (each object deleted
// once; the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

#include "kozupixitem.h"
#include "previewscene.h"

namespace preview = kozu::scanner::preview;

namespace {

// A 200 by 100 picture: left half red, right half with a grey ramp.
QPixmap testPicture(int width = 200, int height = 100) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        const QColor colour = x < width / 2 ? QColor(255, 0, 0) : QColor(x % 256, x % 256, x % 256);
        for (int y = 0; y < height; ++y) {
            image.setPixelColor(x, y, colour);
        }
    }
    return QPixmap::fromImage(image);
}

struct Stage {
    QGraphicsScene scene;
    kozuPixItem* item;
    std::unique_ptr<QSignalSpy> reports;

    explicit Stage(QPixmap picture = testPicture()) {
        item = new kozuPixItem(&picture);
        scene.addItem(item);
        reports = std::make_unique<QSignalSpy>(item, &kozuPixItem::showPos);
    }
    void wheel(int delta, QPointF itemPos) {
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(delta);
        event.setPos(itemPos);
        event.setScenePos(item->mapToScene(itemPos));
        scene.sendEvent(item, &event);
    }
    void hover(QPointF itemPos) {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setPos(itemPos);
        scene.sendEvent(item, &event);
    }
    void mouse(QEvent::Type type, QPointF itemPos, Qt::MouseButton button) {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(itemPos);
        event.setButton(button);
        event.setScenePos(item->mapToScene(itemPos));
        scene.sendEvent(item, &event);
    }
};

}  // namespace

TEST(PreviewItem, FitsIntoTheViewAndIsCentredOnItsOrigin) {
    struct Case {
        QSize picture;
        QSize view;
        double fit;
        QRectF bounds;
    };
    const Case cases[] = {
        {{200, 100}, {400, 400}, 2.0, {-100, -50, 200, 100}},  // smaller: enlarged
        {{200, 100}, {100, 100}, 0.5, {-100, -50, 200, 100}},
        {{201, 99}, {402, 990}, 2.0, {-100, -49, 201, 99}},  // odd sizes halve down
    };
    for (const Case& c : cases) {
        Stage stage(testPicture(c.picture.width(), c.picture.height()));
        stage.item->setQGraphicsViewWH(c.view.width(), c.view.height());
        EXPECT_DOUBLE_EQ(stage.item->fitScale(), c.fit);
        EXPECT_DOUBLE_EQ(stage.item->currentScale(), c.fit);
        EXPECT_DOUBLE_EQ(stage.item->scale(), c.fit);
        EXPECT_EQ(stage.item->boundingRect(), c.bounds);
    }
    // No picture: nothing to fit, nothing divided by zero.
    kozuPixItem empty(nullptr);
    empty.setQGraphicsViewWH(300, 200);
    EXPECT_DOUBLE_EQ(empty.scale(), 1.0);
}

TEST(PreviewItem, WheelZoomsAboutThePointerUpToTheCap) {
    Stage stage;
    stage.item->setQGraphicsViewWH(100, 100);  // fit 0.5
    const QPointF under(40, -20);
    const QPointF sceneBefore = stage.item->mapToScene(under);

    stage.wheel(120, under);
    EXPECT_DOUBLE_EQ(stage.item->currentScale(), 0.55);
    // The point under the pointer stays where it was.
    EXPECT_NEAR(stage.item->mapToScene(under).x(), sceneBefore.x(), 1e-9);
    EXPECT_NEAR(stage.item->mapToScene(under).y(), sceneBefore.y(), 1e-9);
    ASSERT_EQ(stage.reports->count(), 1);
    const QList<QVariant> report = stage.reports->takeFirst();
    EXPECT_EQ(report.at(0).toPointF(), QPointF(140, 30));
    EXPECT_DOUBLE_EQ(report.at(2).toDouble(), 0.55);

    stage.wheel(-120, under);
    EXPECT_NEAR(stage.item->currentScale(), 0.495, 1e-12);
    EXPECT_NEAR(stage.item->mapToScene(under).x(), sceneBefore.x(), 1e-9);

    // Zooming in stops once the factor reaches the cap: the last step may go
    // past it, the next one is ignored without a report.
    int steps = 0;
    while (stage.item->currentScale() < kozuPixItem::kMaxZoom && steps < 200) {
        stage.wheel(120, under);
        ++steps;
    }
    const double top = stage.item->currentScale();
    EXPECT_GE(top, kozuPixItem::kMaxZoom);
    EXPECT_LT(top, kozuPixItem::kMaxZoom * kozuPixItem::kZoomInStep);
    stage.reports->clear();
    const QPointF posAtTop = stage.item->pos();
    stage.wheel(120, under);
    EXPECT_DOUBLE_EQ(stage.item->currentScale(), top);
    EXPECT_EQ(stage.item->pos(), posAtTop);
    EXPECT_EQ(stage.reports->count(), 0);
}

TEST(PreviewItem, ZoomOutStopsAtTheFitAndResetsThere) {
    Stage stage;
    stage.item->setQGraphicsViewWH(100, 100);  // fit 0.5
    stage.wheel(120, QPointF(30, 10));         // 0.55
    stage.wheel(-120, QPointF(30, 10));        // 0.495, just below the fit
    EXPECT_LT(stage.item->currentScale(), stage.item->fitScale());
    stage.wheel(-120, QPointF(30, 10));  // at or below the fit: back to it
    EXPECT_DOUBLE_EQ(stage.item->currentScale(), 0.5);
    EXPECT_EQ(stage.item->pos(), QPointF(0, 0));
    EXPECT_EQ(stage.reports->count(), 3);
}

TEST(PreviewItem, AWheelEventWithoutDeltaChangesNothing) {
    Stage stage;
    stage.item->setQGraphicsViewWH(100, 100);
    stage.wheel(120, QPointF(50, 20));
    const double scale = stage.item->currentScale();
    const QPointF pos = stage.item->pos();
    stage.reports->clear();
    stage.wheel(0, QPointF(50, 20));
    EXPECT_DOUBLE_EQ(stage.item->currentScale(), scale);
    EXPECT_EQ(stage.item->pos(), pos);
    EXPECT_EQ(stage.reports->count(), 0);
}

TEST(PreviewItem, HoverReportsThePixelUnderThePointer) {
    Stage stage(testPicture(201, 101));
    stage.item->setQGraphicsViewWH(402, 202);
    struct Case {
        QPointF itemPos;
        QPointF picturePos;
        QColor colour;
    };
    const Case cases[] = {
        {{-100, -50}, {0.5, 0.5}, QColor(255, 0, 0)},
        {{-1, 0}, {99.5, 50.5}, QColor(255, 0, 0)},
        {{-0.5, 0}, {100, 50.5}, QColor(100, 100, 100)},
        {{50.25, 10}, {150.75, 60.5}, QColor(150, 150, 150)},
        // The right-most half pixel of an odd width lies outside.
        {{100.5, 0}, {201, 50.5}, QColor()},
        {{0, 50.5}, {100.5, 101}, QColor()},
    };
    for (const Case& c : cases) {
        stage.hover(c.itemPos);
        ASSERT_EQ(stage.reports->count(), 1);
        const QList<QVariant> report = stage.reports->takeFirst();
        EXPECT_EQ(report.at(0).toPointF(), c.picturePos);
        EXPECT_EQ(report.at(1).value<QColor>(), c.colour);
        EXPECT_DOUBLE_EQ(report.at(2).toDouble(), 2.0);
    }
}

TEST(PreviewItem, DragFollowsThePointerAndDoubleClickResets) {
    Stage stage;
    stage.item->setQGraphicsViewWH(400, 400);  // fit 2
    stage.mouse(QEvent::GraphicsSceneMousePress, QPointF(10, 10), Qt::LeftButton);
    // The pointer moves 30 scene units right and 8 down: 15 and 4 item units.
    stage.mouse(QEvent::GraphicsSceneMouseMove, QPointF(25, 14), Qt::NoButton);
    EXPECT_EQ(stage.item->pos(), QPointF(30, 8));
    stage.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(25, 14), Qt::LeftButton);
    stage.mouse(QEvent::GraphicsSceneMouseMove, QPointF(60, 60), Qt::NoButton);
    EXPECT_EQ(stage.item->pos(), QPointF(30, 8));

    // Another button does not drag.
    stage.mouse(QEvent::GraphicsSceneMousePress, QPointF(0, 0), Qt::RightButton);
    stage.mouse(QEvent::GraphicsSceneMouseMove, QPointF(20, 0), Qt::NoButton);
    EXPECT_EQ(stage.item->pos(), QPointF(30, 8));

    stage.wheel(120, QPointF(5, 5));
    stage.mouse(QEvent::GraphicsSceneMouseDoubleClick, QPointF(5, 5), Qt::LeftButton);
    EXPECT_EQ(stage.item->pos(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(stage.item->currentScale(), 2.0);
}

TEST(PreviewScene, EachObjectIsDeletedOnce) {
    QGraphicsView view;
    view.resize(300, 200);
    QPixmap picture = testPicture();

    // The emptying of the list: the scene's clear takes the item along.
    auto* scene = new QGraphicsScene();
    auto* item = new kozuPixItem(&picture);
    scene->addItem(item);
    view.setScene(scene);
    QPointer<QGraphicsScene> sceneGone(scene);
    QPointer<kozuPixItem> itemGone(item);
    preview::clearScene(scene, item, &view);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(item, nullptr);
    EXPECT_TRUE(sceneGone.isNull());
    EXPECT_TRUE(itemGone.isNull());
    EXPECT_EQ(view.scene(), nullptr);
    preview::clearScene(scene, item, &view);  // nothing left: nothing happens

    // A new picture: the item leaves its scene first, then the scene goes.
    scene = new QGraphicsScene();
    item = new kozuPixItem(&picture);
    scene->addItem(item);
    view.setScene(scene);
    preview::dropScene(scene, item);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(view.scene(), nullptr);

    // A scene whose picture could not be made holds no item.
    scene = new QGraphicsScene();
    preview::clearScene(scene, item, nullptr);
    EXPECT_EQ(scene, nullptr);

    // An item outside the scene is deleted on its own.
    scene = new QGraphicsScene();
    item = new kozuPixItem(&picture);
    preview::clearScene(scene, item, &view);
    EXPECT_EQ(item, nullptr);
}

// The offscreen platform keeps its screen objects until the process ends;
// the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
