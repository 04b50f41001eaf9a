// The security page of the settings: the SIM's PIN check on and off, a new
// PIN, the unblocking of a blocked PIN with the PUK, and backup and restore
// of the computer store ("db.dat") to and from a file the user chooses.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "app/devicestate.h"
#include "platform/winmsg.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class TImageButton;
class TPasswordDlg;

class TSet_securityform : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TSet_securityform(QWidget* parent);
    ~TSet_securityform() override;

    void DeviceStateChanged(std::uint8_t state) override;
    // 1126 and 1127 arrive here and are ignored.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();
    void ImButton_ModPINClick();
    void ImButton_BKClick();
    void ImButton_RestoreClick();

    // The modal runs, replaced by tests: a PIN or PUK prompt (the dialog is
    // set up with its mode, prompt and attempts; its result and Password1
    // are read), and the file dialogs (the chosen path, empty: cancelled).
    std::function<int(TPasswordDlg*)> ExecPrompt;
    std::function<QString(QFileDialog*)> ExecFileDialog;
    // Where 1125 with 10 goes when a PUK entry ends without success (by default the main window).
    HWND StateReceiver = nullptr;

    QCheckBox* CheckBox_EnablePIN;
    TImageButton* ImButton_ModPIN;
    QLabel* Label_BK_and_Restor;
    TImageButton* ImButton_BK;
    TImageButton* ImButton_Restore;
    QCheckBox* CheckBox_DisPwoer;
    TImageButton* ApplyButton;
    TImageButton* CancelButton;
    QFileDialog* SaveDialog;   // null until first used
    QFileDialog* OpenDialog;   // null until first used

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QString prompt(unsigned text);
    bool unblock(bool fromApply);
    bool newPinTwice(QString* pin);
    void switchRefused();
    void saveSettings();
    void simBlocked();

    std::uint8_t deviceState_ = 1;
};

// True when path names the library's own store, "db.dat" in folder, however
// it is spelt (another path to the same folder, a link, a hard link, a
// case-insensitive file system).
bool IsProgramDatabase(const QString& path, const QString& folder);
