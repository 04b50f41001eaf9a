// The frame the phonebook's own windows share: borderless, skinned, with the
// logo, a title strip that drags the window and the close image.
#pragma once

#include <QDialog>

class QLabel;
class TImageButton;
class TTitleStrip;

class TPbDialog : public QDialog {
    Q_OBJECT
public:
    TPbDialog(QWidget* owner, const char* name, int width, int height);
    void SetCaption(const QString& caption);

    QLabel* LogoImage;
    TTitleStrip* Title;
    TImageButton* BtClose;

protected:
    void paintEvent(QPaintEvent*) override;
};

namespace pbui {
// A child widget with its object name and place.
template <class W>
W* Make(QWidget* parent, const char* name, const QRect& r) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}
}  // namespace pbui
