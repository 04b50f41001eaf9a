// A skinned push button drawn by our own code: a rounded face with a caption,
// or a small glyph for title-strip images (close, minimise).
#pragma once

#include <QAbstractButton>
#include <QColor>

class TImageButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { None, Close, Minimise };
    explicit TImageButton(QWidget* parent, const char* name, Glyph glyph = Glyph::None);
    QSize sizeHint() const override;
    // Another face colour than the accent, for buttons whose colour says what
    // they do (answer green, hang up red); an invalid colour restores the accent.
    void SetFace(const QColor& face);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    Glyph glyph_;
    bool hover_ = false;
    QColor face_;
    bool keyboardFocus_ = false;  // the focus came by Tab: show the ring
};
