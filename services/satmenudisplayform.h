// The SIM toolkit window: the SIM's main menu or a sub-menu as a list, with
// Select, Back and End; texts the SIM shows or wants confirmed; a notice
// while the SIM sends a message; the text requests (TgetInput).
//
//   satmenudisplayform.cpp        creation, menus, controls, device states
//   satmenudisplay_requests.cpp   display texts, the sending notice, text requests
//
// The toolkit state is kept here: the cached main menu (kept from the first
// one after start or after state 1 or 10), the sub-menu, the menu level.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app/devicestate.h"
#include "platform/winmsg.h"
#include "velkdev/velkdev.h"

class QLabel;
class QListWidget;
class TImageButton;
class TMessageBoxForm;
class TTimer;

class TSatMenuDisplayForm : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TSatMenuDisplayForm(QWidget* parent);
    ~TSatMenuDisplayForm() override;

    // 3225..3230 with lParam the toolkit record (the main window's checked copy).
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DeviceStateChanged(std::uint8_t state) override { STK_OnReceiveNetCardStatusChange(state); }

    void STKCallBackforMain();
    void StkGetMainMenu(const _VELK_STK_RECORD* r);
    void StkGetSubMenu(const _VELK_STK_RECORD& r);
    void StkDisplayText(const _VELK_STK_RECORD& r);
    void StkDisplaySmsState(const _VELK_STK_RECORD& r);
    void StkDisplayInputTextForm(const _VELK_STK_RECORD& r);
    void STK_OnReceiveNetCardStatusChange(std::uint8_t state);

    void ActionDisable();
    void ActionEnable();
    void SatMenuDisplay_OkButtonClick();
    void SatMenuDisplay_BackButtonClick();
    void SatMenuDisplay_BackEndButtonClick();
    void SMSSendingTimer();
    void buttonUssdBTNClick();

    int Level() const { return level_; }
    std::uint32_t MainMenuCount() const { return main_.count; }
    bool NoticeShown() const { return noticeShown_; }
    std::uint32_t InputKind() const { return inputKind_; }

    QLabel* SatMenuLabel;
    QListWidget* SatMenuDisplayListBox;
    TImageButton* SatMenuDisplay_OkButton;
    TImageButton* SatMenuDisplay_BackButton;
    TImageButton* SatMenuDisplay_BackEndButton;
    TImageButton* buttonUssdBTN;
    TImageButton* buttonStkBTN;
    TTimer* SMSSending;                  // 3000 ms, ends the sending notice
    TTimer* SatMenuDisplayListBoxTimer;  // 3000 ms, brings the controls back

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    struct Menu {
        std::uint32_t count = 0;
        QString items[VELK_STK_ITEMS];
        std::uint32_t ids[VELK_STK_ITEMS] = {};
        QString title;
        void take(const _VELK_STK_RECORD& r);
    };
    void fillList(const Menu& m);
    void closeNotice();
    void setServiceButtons(bool enabled);

    Menu main_;
    Menu sub_;
    int level_ = 0;
    std::unique_ptr<TMessageBoxForm> notice_;
    bool noticeShown_ = false;
    std::uint32_t inputKind_ = 0;
};
