// The small progress box of the SMS windows' runs over several messages:
// a text and, in mode "MSG_BUTTON_SINGLE", a cancel button the running loop
// reads before each item.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTextEdit;
class TImageButton;

class TProgressBoxForm : public QDialog {
    Q_OBJECT
public:
    // Any mode other than "MSG_BUTTON_SINGLE" is "MSG_BUTTON_NO" (no buttons).
    // Centred on owner, but not its child, so it stays usable while the
    // owner is disabled.
    TProgressBoxForm(QWidget* owner, const QString& mode);
    const QString& Mode() const { return mode_; }
    void SetText(const QString& text);
    QString Text() const { return text_; }
    bool Cancelled() const { return cancelled_; }

    QLabel* LogoImage;
    QLabel* MessageStrLabel;
    QTextEdit* MessageMemo;
    TImageButton* CancleImButton;
    TImageButton* ImImage_Close;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    QString mode_;
    QString text_;
    bool cancelled_ = false;
};
