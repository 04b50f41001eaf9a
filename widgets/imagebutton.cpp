/*
 * Paints TImageButton in one of two looks, chosen by the glyph given at construction. A glyph
 * button is an 18 by 18 title-strip image, a cross or a bottom line, and never takes focus. A
 * caption button is a rounded face sized to its text. The event handlers and SetFace keep hover,
 * focus reason and face colour in fields and then call update, so paintEvent redraws from those
 * fields alone.
 */
#include "widgets/imagebutton.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include "widgets/skin.h"

TImageButton::TImageButton(QWidget* parent, const char* name, Glyph glyph) : QAbstractButton(parent), glyph_(glyph) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    // Glyph buttons get no focus at all; caption buttons take it by Tab or by click.
    setFocusPolicy(glyph == Glyph::None ? Qt::StrongFocus : Qt::NoFocus);
    resize(sizeHint());
}

QSize TImageButton::sizeHint() const {
    if (glyph_ != Glyph::None) return {18, 18};
    // The width is the caption's advance plus 24 of padding, with 72 as the minimum: a 30-pixel
    // caption gives 72 and a 60-pixel one gives 84.
    const int w = fontMetrics().horizontalAdvance(text()) + 24;
    return {qMax(72, w), 24};
}

void TImageButton::SetFace(const QColor& face) {
    face_ = face;
    update();
}

void TImageButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void TImageButton::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void TImageButton::focusInEvent(QFocusEvent* e) {
    // Only Tab or Backtab sets the flag, so a button focused by a mouse click draws no ring.
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void TImageButton::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
}

void TImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (glyph_ != Glyph::None) {
        if (hover_) {
            p.setPen(Qt::NoPen);
            // A hovered close glyph gets the error colour as its background; a minimise glyph gets
            // a translucent white.
            p.setBrush(glyph_ == Glyph::Close ? skin::kError : QColor(255, 255, 255, 60));
            p.drawRoundedRect(r, 3, 3);
        }
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF g = r.adjusted(5, 5, -5, -5);
        if (glyph_ == Glyph::Close) {
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        } else {
            // The minimise glyph is a single line along the bottom of the glyph area.
            p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        }
        return;
    }
    // A checked button marks the current choice of a row of buttons (a page
    // or folder), and keeps that look when its window disables it because it
    // is already shown.
    const bool current = isChecked() || property("current").toBool();
    // A disabled button that is current still counts as live. It keeps the pressed face and white
    // text instead of the grey disabled look.
    const bool live = isEnabled() || current;
    const QColor base = face_.isValid() ? face_ : skin::kAccent;
    // With a custom face, pressed is that face darkened; otherwise it is the dark accent.
    const QColor pressed = face_.isValid() ? face_.darker(125) : skin::kAccentDark;
    QColor face = !live ? QColor(0xc9, 0xd1, 0xd9)
                  : isDown() || current ? pressed
                  : hover_ ? base.lighter(110)
                           : base;
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(r, 4, 4);
    // The ring needs all three: focus, focus gained by keyboard, and the button enabled.
    if (hasFocus() && keyboardFocus_ && isEnabled()) {
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
    }
    p.setPen(live ? Qt::white : QColor(0xf2, 0xf4, 0xf6));
    // A caption wider than its button is shortened with an ellipsis rather than cut.
    const QRect textRect = rect().adjusted(4, 0, -4, 0);
    p.drawText(textRect, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
