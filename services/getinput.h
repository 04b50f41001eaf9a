// The SIM toolkit's text request: the card's prompt, its length limits and
// an input box checked as the user types (by the request's input kind); a
// yes/no request offers the two answers in a choice box instead.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TImageButton;
class TTitleStrip;

class TgetInput : public QDialog {
    Q_OBJECT
public:
    TgetInput(QWidget* owner, std::uint32_t kind, std::uint32_t minLength, std::uint32_t maxLength, const QString& prompt);

    // Shows the window modally once (tests: RunHook instead). Result() then
    // says 0 done, -1 show again.
    void Run();
    int Result() const { return result_; }
    // Tests drive the window in place of its modal loop.
    static std::function<void(TgetInput&)> RunHook;

    // True when text stays within the maximum for the request's input kind.
    bool Fits(const QString& text) const;
    void Edit_InputBoxChange();
    void ImButton_OKClick();
    void ImButton_CancelClick();

    TTitleStrip* TitleStrip;
    QLabel* Label_InputBoxCaption;
    QLabel* MinLength;
    QLabel* MaxLength;
    QLabel* MinLengthValue;
    QLabel* MaxLengthValue;
    QLineEdit* Edit_InputBox;
    QComboBox* ComboBoxYesOrNo;
    TImageButton* ImButton_OK;
    TImageButton* ImButton_Cancel;

    // Escape and the window system's close answer as Cancel.
    void reject() override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::uint32_t kind_, min_, max_;
    QString lastAccepted_;
    int result_ = 0;
};
