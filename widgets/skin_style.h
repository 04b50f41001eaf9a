// The skin's look of the common controls (fields, lists, headers, scroll bars,
// combo boxes, menus), drawn by a style over Fusion. A style sheet would give
// the same look, but Qt keeps a parsed copy of it and a rule cache for every
// widget below the window that carries it, which costs megabytes when every
// window exists from the start.
#pragma once

#include <QProxyStyle>

class TSkinStyle : public QProxyStyle {
public:
    TSkinStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};
