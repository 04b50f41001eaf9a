// The one palette and the common drawing of Linkora's skinned windows.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class QPainter;
class QWidget;

namespace skin {
// A calm blue-teal palette on light surfaces.
inline const QColor kAccent{0x1f, 0x6f, 0xb2};
inline const QColor kAccentDark{0x15, 0x4f, 0x82};
inline const QColor kAccentLight{0xd9, 0xe8, 0xf5};
inline const QColor kSurface{0xf7, 0xf9, 0xfb};
inline const QColor kBorder{0xb8, 0xc6, 0xd3};
inline const QColor kText{0x22, 0x2b, 0x33};
inline const QColor kMuted{0x6b, 0x78, 0x85};
inline const QColor kWarning{0xe0, 0x8a, 0x1e};
inline const QColor kError{0xc6, 0x3b, 0x3b};
inline const QColor kOk{0x2e, 0x9b, 0x5f};
inline constexpr int kTitleHeight = 26;

// Draws a skinned window frame: surface, border and a title strip of kTitleHeight.
void PaintWindowFrame(QPainter& p, const QRect& r, bool withTitle = true);
// The rail behind a column of page or folder buttons at the left of a page:
// a rounded light band inset from the page's edges, columnWidth wide.
void PaintNavRail(QPainter& p, const QRect& page, int columnWidth);
// Gives the whole program the skin's base, set once on the application rather
// than matched by a style-sheet rule in every widget: the text size, the skin's
// style (TSkinStyle) whatever the desktop's theme, and the palette, so that every page,
// popup and plain box is drawn on the skin's surface and colours rather than
// the style's grey.
void ApplyToApplication();

// A widget that only draws the rail, for pages that keep no paint handler of
// their own; it sits under the buttons.
class NavRail : public QWidget {
public:
    NavRail(QWidget* page, int columnWidth);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int columnWidth_;
};
}  // namespace skin
