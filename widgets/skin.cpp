#include "widgets/skin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>

namespace skin {

namespace {
constexpr int kRailInset = 4;
}  // namespace

void PaintWindowFrame(QPainter& p, const QRect& r, bool withTitle) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(r, kSurface);
    if (withTitle) {
        QLinearGradient g(r.topLeft(), QPoint(r.left(), r.top() + kTitleHeight));
        g.setColorAt(0, kAccent.lighter(112));
        g.setColorAt(1, kAccent);
        p.fillRect(QRect(r.left(), r.top(), r.width(), kTitleHeight), g);
    }
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

void PaintNavRail(QPainter& p, const QRect& page, int columnWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentLight);
    p.drawRoundedRect(QRectF(page.left() + kRailInset, page.top() + kRailInset, columnWidth - 2 * kRailInset,
                             page.height() - 2 * kRailInset),
                      8, 8);
    p.restore();
}

NavRail::NavRail(QWidget* page, int columnWidth) : QWidget(page), columnWidth_(columnWidth) {
    setObjectName(QStringLiteral("NavRail"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, columnWidth, page->height());
    lower();
}

void NavRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintNavRail(p, rect(), columnWidth_);
}

const char* StyleSheet() {
    return R"(
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QListWidget, QTreeWidget, QTableWidget,
QAbstractItemView[skin="list"] {
  background: white; border: 1px solid #b8c6d3; border-radius: 3px; padding: 2px 4px;
  selection-background-color: #1f6fb2; }
QLineEdit:focus, QTextEdit:focus, QComboBox:focus { border-color: #1f6fb2; }
QHeaderView::section { background: #d9e8f5; border: none; border-right: 1px solid #b8c6d3; padding: 3px 6px; }
QComboBox { padding-right: 20px; }
QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: center right; width: 20px; border: none; }
QComboBox::down-arrow { image: url(:/skin/arrow-down.svg); width: 10px; height: 6px; }
QComboBox::down-arrow:disabled { image: url(:/skin/arrow-down-disabled.svg); }
QComboBox QAbstractItemView { background: white; border: 1px solid #b8c6d3; selection-background-color: #1f6fb2;
  selection-color: white; outline: none; }
QLineEdit:disabled, QComboBox:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { background: #eef2f5; color: #8a96a2; }
QScrollBar:vertical { background: #eef2f5; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: #eef2f5; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: #b8c6d3; border-radius: 4px; min-height: 24px; margin: 1px; }
QScrollBar::handle:horizontal { background: #b8c6d3; border-radius: 4px; min-width: 24px; margin: 1px; }
QScrollBar::handle:hover { background: #8fa3b6; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; }
QMenu { background: white; border: 1px solid #b8c6d3; padding: 4px 0; }
QMenu::item { padding: 5px 24px 5px 20px; background: transparent; }
QMenu::item:selected { background: #1f6fb2; color: white; }
QMenu::item:disabled { color: #9aa6b2; }
QMenu::separator { height: 1px; background: #e3e9ef; margin: 4px 8px; }
QToolTip { background: #fffbe6; color: #222b33; border: 1px solid #b8c6d3; }
)";
}

void FrameAsList(QAbstractItemView* view) { view->setProperty("skin", QStringLiteral("list")); }

void ApplyToApplication() {
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    QApplication::setFont(font);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    QPalette pal = QApplication::palette();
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
    pal.setColor(QPalette::Disabled, QPalette::Window, kSurface);
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xee, 0xf2, 0xf5));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, kMuted);
    pal.setColor(QPalette::Disabled, QPalette::Text, kMuted);
    QApplication::setPalette(pal);
}

}  // namespace skin
