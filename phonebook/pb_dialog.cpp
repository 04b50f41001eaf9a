/*
 * Frameless, fixed-size base frame for the phonebook dialogs: it lays the logo, a title strip and
 * the close image along the top, and paintEvent draws the skinned frame. Subclasses set their
 * caption through SetCaption and connect BtClose themselves.
 */
#include "phonebook/pb_dialog.h"

#include <QLabel>
#include <QPainter>

#include "widgets/artwork.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

TPbDialog::TPbDialog(QWidget* owner, const char* name, int width, int height)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(width, height);
    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setPixmap(artwork::SmallLogo(18));
    LogoImage->setGeometry(6, 4, 18, 18);
    Title = new TTitleStrip(this);
    // The strip starts just right of the 18-pixel logo and runs to the right edge; the close image
    // is created later, so it lies on top of the strip's end.
    Title->setGeometry(22, 0, width - 22, skin::kTitleHeight);
    BtClose = new TImageButton(this, "BtClose", TImageButton::Glyph::Close);
    BtClose->setGeometry(width - 22, 4, 18, 18);
}

// A frameless window shows no system title, so the caption goes both to the window title and to
// the drawn strip.
void TPbDialog::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    Title->SetCaption(caption);
}

void TPbDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect());
}
