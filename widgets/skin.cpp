/*
 * Holds the skin's shared painting and its application-wide setup. PaintWindowFrame and
 * PaintNavRail wrap their drawing in save and restore, so the caller's painter state is unchanged
 * afterwards. NavRail is a child widget that calls PaintNavRail over its own rect.
 * ApplyToApplication sets the font size, installs TSkinStyle and fills the palette for the whole
 * program.
 */
#include "widgets/skin.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include "widgets/skin_style.h"

namespace skin {

namespace {
constexpr int kRailInset = 4;
}  // namespace

void PaintWindowFrame(QPainter& p, const QRect& r, bool withTitle) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(r, kSurface);
    if (withTitle) {
        // The gradient runs from a lighter accent at the top edge to the plain accent at the
        // bottom of the title strip.
        QLinearGradient g(r.topLeft(), QPoint(r.left(), r.top() + kTitleHeight));
        g.setColorAt(0, kAccent.lighter(112));
        g.setColorAt(1, kAccent);
        p.fillRect(QRect(r.left(), r.top(), r.width(), kTitleHeight), g);
    }
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    // The rect is shrunk by one on the right and bottom so the one-pixel border stays inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

void PaintNavRail(QPainter& p, const QRect& page, int columnWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentLight);
    // Inset by 4 on every side: a 120-wide column on a page 300 high gives a band of 112 by 292 at
    // 4,4.
    p.drawRoundedRect(QRectF(page.left() + kRailInset, page.top() + kRailInset, columnWidth - 2 * kRailInset,
                             page.height() - 2 * kRailInset),
                      8, 8);
    p.restore();
}

NavRail::NavRail(QWidget* page, int columnWidth) : QWidget(page), columnWidth_(columnWidth) {
    setObjectName(QStringLiteral("NavRail"));
    // Clicks pass through the rail to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height is read from the page once, here.
    setGeometry(0, 0, columnWidth, page->height());
    // Placed below its sibling buttons so that it is drawn behind them.
    lower();
}

void NavRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintNavRail(p, rect(), columnWidth_);
}

void ApplyToApplication() {
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    QApplication::setFont(font);
    // The application takes ownership of the style object.
    QApplication::setStyle(new TSkinStyle);
    QPalette pal = QApplication::palette();
    // Active and Inactive get the same colours, so a window looks the same whether or not it has
    // focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Window, kSurface);
        pal.setColor(g, QPalette::WindowText, kText);
        pal.setColor(g, QPalette::Base, Qt::white);
        pal.setColor(g, QPalette::AlternateBase, kSurface);
        pal.setColor(g, QPalette::Text, kText);
        pal.setColor(g, QPalette::Button, kAccentLight);
        pal.setColor(g, QPalette::ButtonText, kText);
        pal.setColor(g, QPalette::Highlight, kAccent);
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
        pal.setColor(g, QPalette::Link, kAccent);
        pal.setColor(g, QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
        pal.setColor(g, QPalette::ToolTipText, kText);
    }
    // The Disabled group overrides only these four roles; every other role keeps the style's
    // disabled colour.
    pal.setColor(QPalette::Disabled, QPalette::Window, kSurface);
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xee, 0xf2, 0xf5));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, kMuted);
    pal.setColor(QPalette::Disabled, QPalette::Text, kMuted);
    QApplication::setPalette(pal);
}

}  // namespace skin
