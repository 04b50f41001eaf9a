/*
 * TSkinStyle wraps Qt's Fusion style in a QProxyStyle and overrides only the parts the skin draws
 * itself: rounded fields for line edits, list frames and combo boxes, flat header sections, and
 * scroll bars without arrow buttons. Anything not matched falls through to Fusion. For scroll
 * bars, subControlRect and drawComplexControl both take the handle from ScrollHandle, so
 * hit-testing and painting always agree. The chevron is likewise drawn in the arrow rect that
 * subControlRect returns.
 */
#include "widgets/skin_style.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

#include "widgets/skin.h"

namespace {
const QColor kFieldDisabled{0xee, 0xf2, 0xf5};
const QColor kScrollGroove{0xee, 0xf2, 0xf5};
const QColor kScrollHandleHover{0x8f, 0xa3, 0xb6};
const QColor kArrow{0x4b, 0x59, 0x66};
const QColor kArrowDisabled{0xa8, 0xb3, 0xbe};
constexpr int kScrollExtent = 10;
constexpr int kScrollHandleMin = 24;
constexpr int kIndicator = 14;
constexpr int kComboArrowWidth = 20;
constexpr int kListInset = 3;
constexpr qreal kFieldRadius = 3;

// A field's rounded box: white (grey when disabled) inside a border that
// takes the accent colour while the field has the focus.
void PaintField(QPainter* p, const QRect& r, QStyle::State state, bool fill = true) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const bool enabled = state & QStyle::State_Enabled;
    // The accent border shows only when the field has focus and is enabled.
    p->setPen(QPen((state & QStyle::State_HasFocus) && enabled ? skin::kAccent : skin::kBorder, 1));
    p->setBrush(fill ? QBrush(enabled ? QColor(Qt::white) : kFieldDisabled) : QBrush(Qt::NoBrush));
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the border does not blur
    // across two pixels.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kFieldRadius, kFieldRadius);
    p->restore();
}

// The drop-down chevron, 10 by 6, centred in r.
void PaintChevron(QPainter* p, const QRect& r, bool enabled) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(enabled ? kArrow : kArrowDisabled, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    const QPointF c = QRectF(r).center();
    // A V shape from upper left, through the lower centre, to upper right.
    QPainterPath path(c + QPointF(-4, -2));
    path.lineTo(c + QPointF(0, 2));
    path.lineTo(c + QPointF(4, -2));
    p->drawPath(path);
    p->restore();
}

// The scroll bar's handle: at least kScrollHandleMin long, in proportion to
// the page, along a groove that is the whole bar (it has no arrow buttons).
QRect ScrollHandle(const QStyleOptionSlider& sb) {
    const QRect r = sb.rect;
    const bool horizontal = sb.orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    // The range is taken in 64 bits, so maximum minus minimum cannot overflow an int.
    const qint64 range = qint64(sb.maximum) - sb.minimum;
    int handle = length;
    // The handle's share equals the page's share of range plus page: a 200-pixel bar with range
    // 300 and page step 100 gets 200 * 100 / 400 = 50.
    if (range > 0) handle = int(qint64(length) * sb.pageStep / (range + sb.pageStep));
    // The handle is clamped to at least 24, or to the whole bar when the bar is shorter than 24.
    // With range 0 it fills the bar.
    handle = std::clamp(handle, std::min(kScrollHandleMin, length), length);
    const int pos =
        QStyle::sliderPositionFromValue(sb.minimum, sb.maximum, sb.sliderPosition, length - handle, sb.upsideDown);
    return horizontal ? QRect(r.x() + pos, r.y(), handle, r.height()) : QRect(r.x(), r.y() + pos, r.width(), handle);
}
}  // namespace

TSkinStyle::TSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return kScrollExtent;
    case PM_ScrollBarSliderMin:
        return kScrollHandleMin;
    case PM_DefaultFrameWidth:
        // Lists and text boxes keep their rows a little inside the border.
        if (qobject_cast<const QAbstractScrollArea*>(widget)) return kListInset;
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return kIndicator;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize TSkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_LineEdit:
        // Line edits get 8 by 4 more room, which pays for the 5 and 2 text insets in
        // subElementRect.
        return s + QSize(8, 4);
    case CT_HeaderSection:
        return s + QSize(4, 7);
    case CT_MenuItem:
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            mi && mi->menuItemType != QStyleOptionMenuItem::Separator)
            return s + QSize(16, 6);
        return s;
    default:
        return s;
    }
}

QRect TSkinStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    // Text sits 5 in from the sides and 2 from the top and bottom of the field.
    if (element == SE_LineEditContents) return option->rect.adjusted(5, 2, -5, -2);
    return QProxyStyle::subElementRect(element, option, widget);
}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    switch (element) {
    case PE_PanelLineEdit:
        // An edit inside a combo box or a spin box lies on that control's field.
        if (widget && widget->parentWidget() && qobject_cast<const QComboBox*>(widget->parentWidget())) return;
        PaintField(painter, option->rect, option->state);
        return;
    case PE_FrameLineEdit:
        return;  // drawn with the panel
    case PE_Frame:
        // Lists and text boxes: their viewport paints the white inside.
        if (qobject_cast<const QAbstractScrollArea*>(widget)) {
            // Focus is masked off, so a list's border never takes the accent, and fill false
            // leaves the inside to the viewport.
            PaintField(painter, option->rect, option->state & ~State_HasFocus, false);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == CE_HeaderSection) {
        // Only the section's background and its right divider are drawn here; the base style draws
        // the label as a separate element.
        painter->fillRect(option->rect, skin::kAccentLight);
        painter->setPen(skin::kBorder);
        painter->drawLine(option->rect.topRight(), option->rect.bottomRight());
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect TSkinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                 const QWidget* widget) const {
    if (control == CC_ScrollBar) {
        const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // Without slider options there is nothing to lay out, so an empty rect is returned.
        if (!sb) return {};
        const QRect r = sb->rect;
        const QRect handle = ScrollHandle(*sb);
        const bool horizontal = sb->orientation == Qt::Horizontal;
        switch (sub) {
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarSlider:
            return handle;
        case SC_ScrollBarSubPage:
            return horizontal ? QRect(r.left(), r.top(), handle.left() - r.left(), r.height())
                              : QRect(r.left(), r.top(), r.width(), handle.top() - r.top());
        case SC_ScrollBarAddPage:
            // QRect's right() and bottom() are one short of the edge, hence the +1. In a bar 200
            // high with a handle at 50 of height 50 (bottom 99), the add page starts at 100 and is
            // 100 high.
            return horizontal ? QRect(handle.right() + 1, r.top(), r.right() - handle.right(), r.height())
                              : QRect(r.left(), handle.bottom() + 1, r.width(), r.bottom() - handle.bottom());
        default:
            return {};  // no arrow buttons
        }
    }
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        switch (sub) {
        case SC_ComboBoxArrow:
            // The arrow is the rightmost 20 pixels: for a width of 100, right() is 99, so the
            // arrow covers 80 through 99.
            return QRect(r.right() - kComboArrowWidth + 1, r.top(), kComboArrowWidth, r.height());
        case SC_ComboBoxEditField:
            // The edit field leaves 5 on the left, 2 at the top and bottom, and the arrow's 20 on
            // the right.
            return r.adjusted(5, 2, -kComboArrowWidth, -2);
        case SC_ComboBoxFrame:
            return r;
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

void TSkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (control == CC_ScrollBar) {
        const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!sb) return;
        painter->fillRect(sb->rect, kScrollGroove);
        // With nothing to scroll, only the groove is drawn and no handle appears.
        if (sb->maximum > sb->minimum) {
            // The handle lights up only while the mouse is over the handle itself, not over the
            // rest of the bar.
            const bool hot = (sb->state & State_MouseOver) && (sb->activeSubControls & SC_ScrollBarSlider);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(Qt::NoPen);
            painter->setBrush(hot || (sb->state & State_Sunken) ? kScrollHandleHover : skin::kBorder);
            painter->drawRoundedRect(QRectF(ScrollHandle(*sb)).adjusted(1, 1, -1, -1), 4, 4);
            painter->restore();
        }
        return;
    }
    if (control == CC_ComboBox) {
        // The combo's own state feeds the field, so a focused, enabled combo gets the accent
        // border.
        PaintField(painter, option->rect, option->state);
        PaintChevron(painter, subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget),
                     option->state & State_Enabled);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
