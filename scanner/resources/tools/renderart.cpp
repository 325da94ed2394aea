// Renders one SVG drawing to a PNG file at the drawing's own size (its width
// and height attributes), with antialiasing and a transparent background; a
// ".jpg" picture is written as JPEG on white.
// Used by the build to turn the client's artwork into resource pictures.
//
// Usage: kozu_render_art <drawing.svg> <picture.png>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kozu_render_art <drawing.svg> <picture.png>\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kozu_render_art: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QSize size = renderer.defaultSize();
    if (size.isEmpty()) {
        std::fprintf(stderr, "kozu_render_art: %s has no size\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QFileInfo out(args.at(2));
    QDir().mkpath(out.absolutePath());
    // A JPEG has no transparency: its drawing lies on white.
    const bool jpeg = out.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
    if (jpeg) {
        QImage opaque(size, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    }
    if (!image.save(out.absoluteFilePath(), jpeg ? "JPG" : "PNG")) {
        std::fprintf(stderr, "kozu_render_art: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
