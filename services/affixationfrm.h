// The USSD/SIM toolkit chooser: two buttons down the left and a panel that
// hosts the USSD window. The main window's STK button shows it.
#pragma once

#include <QWidget>

class TImageButton;
class Tussdfrm;

class TAffixationfrm : public QWidget {
    Q_OBJECT
public:
    explicit TAffixationfrm(QWidget* parent);
    ~TAffixationfrm() override;

    void ussdBTNClick();
    void stkBTNClick();

    QWidget* AffixationPanel;
    TImageButton* ussdBTN;
    TImageButton* stkBTN;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
};

// The two buttons both service windows carry down their left side.
namespace servicebuttons {
inline constexpr int kColumnWidth = 130;
// Places a USSD and an STK button in the column of page.
void Place(QWidget* page, TImageButton* ussd, TImageButton* stk);
// Marks the button of the window on show (checked) and unmarks the other.
void Mark(TImageButton* ussd, TImageButton* stk, bool ussdShown);
// Paints the column's background and its border.
void PaintColumn(QWidget* page);
}  // namespace servicebuttons
