// Renders the scalable program icon into the fixed sizes of the desktop's
// icon theme: make_icons <icon.svg> <out folder>  ->  <out>/<n>x<n>/apps/<name>.png
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons ICON.svg OUTDIR\n");
        return 2;
    }
    // Must be set before QGuiApplication is built, so that the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "make_icons: %s is not a valid SVG\n", argv[1]);
        return 1;
    }
    // The extension is replaced after the last dot only: for example, "app.icon.svg" becomes
    // "app.icon.png".
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName() + QStringLiteral(".png");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Each size renders the whole SVG into the full square image; the fill is needed because a
        // new QImage's pixels are uninitialised.
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.end();
        // For example, OUTDIR "icons" and size 48 give "icons/48x48/apps".
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        // Stops at the first failure with status 1, and sizes written before it stay on disk.
        if (!QDir().mkpath(dir) || !img.save(dir + QLatin1Char('/') + name, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
