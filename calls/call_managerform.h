// The voice-call window: dialling (emergency numbers, dial strings with a
// tail of tones after P or W), incoming and waiting calls, hold, swap,
// conference, split, hang-up, keypad tones, earphone and microphone levels,
// the call timer. Calls live in a slot table of three (calls/domain); the
// window follows them through the 17 call states.
//
//   call_managerform.cpp          creation, layout, state and display, device
//                                 states, the seam, the call timer
//   call_managerform_calls.cpp    dial, incoming, answer, hang-up, call
//                                 handling, choosers, the library's messages
//   call_managerform_keys.cpp     keypad, star button, typing, dial tail
//   call_managerform_volume.cpp   "volconfig.ran" and the two levels
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/callseam.h"
#include "app/devicestate.h"
#include "calls/domain/call_table.h"
#include "calls/sendspecialdtmf.h"
#include "platform/winmsg.h"
#include "velkdev/velkdev.h"

class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QSlider;
class TImageButton;
class TMainform;
class TTimer;
class TCallHangupMsgDfm;
class TMessageBoxForm;

class TCall_managerform : public QWidget, public DeviceStateListener, public MessageTarget, public callseam::CallSeam {
    Q_OBJECT
public:
    explicit TCall_managerform(QWidget* parent);
    ~TCall_managerform() override;

    // --- entry points ------------------------------------------------------
    void DialRequest(const QString& number);
    void Dial(const QString& number) override;
    bool IsEmergencyNumber(const QString& number) override;
    QString DialText() const override;
    int CallState() const override { return static_cast<int>(state_); }
    void Answer() override;
    void Reject() override;
    void DeviceStateChanged(std::uint8_t state) override;
    void IncomingCall(const QString& number);
    void NoticeClosed();
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // --- handlers (callable as the event would) ----------------------------
    void ImButtonDialClick();
    void ImButtonHangupClick();
    void ImButtonFucClick();
    void KeypadClick(QChar c);        // 0..9, #; '\b' for Delete
    void ImButtonStarClick();
    void StarTimerExpired();
    void CallTimerTimer();
    void DelayTimer();
    void tmrDialTimer();
    void EarphoneChanged(int level);
    void MicrophoneChanged(int level);
    void HangupSelClick();
    void HoldItemSelClick();
    // The key filter of Memo1: true when the key is taken as typed.
    bool KeyAccepted(QChar key);

    // --- state for tests and other windows ----------------------------------
    calls::CallState State() const { return state_; }
    const calls::CallTable& Table() const { return table_; }
    const QString& DialTail() const { return tail_; }
    const QString& NumberPart() const { return numberPart_; }
    bool TailPending() const { return tailPending_; }
    bool TailWaits() const { return tailWaits_; }
    SendSpecialDTMF* DtmfThread() const { return dtmfThread_; }
    bool KeypadDtmf() const { return keypadDtmf_; }
    bool Emergency() const { return emergency_; }
    const QString& DriverClassKey() const { return classKey_; }
    // The chooser run, replaced by tests: returns the chosen index or -1.
    std::function<int(TCallHangupMsgDfm& chooser)> RunChooser;
    // The time now, replaced by tests.
    std::function<QDateTime()> Now;
    // Milliseconds since an arbitrary start, for the call timer (tests replace it).
    std::function<qint64()> Ticks;
    // The earphone level file, read whole: microphone, earphone, saved earphone.
    struct VolConfig {
        std::int32_t microphone = 2, earphone = 2, savedEarphone = 2;
    };
    static_assert(sizeof(VolConfig) == 12);
    VolConfig ReadVolConfig();
    bool WriteVolConfig(const VolConfig& c);

    // --- controls ------------------------------------------------------------
    QPlainTextEdit* Memo1;
    QLabel* CallStateLabel;
    QLabel* CallTimeLabel;
    QLabel* HoldCallLable;
    QLabel* SpicalDTMF;
    QListWidget* CallListView;
    QSlider* EarphoneTrackBar;
    QSlider* MicrophoneTrackBar;
    TImageButton* ImButton[10];
    TImageButton* ImButtonStar;
    TImageButton* ImButtonHash;
    TImageButton* ImButtonDelete;
    TImageButton* ImButtonDial;
    TImageButton* ImButtonHangup;
    TImageButton* ImButtonFuc;
    QMenu* MemberMenu;
    QAction* HangupSel;
    QAction* HoldItemSel;
    TTimer* CallTimer;
    TTimer* Delay;
    TTimer* StarSingleClkTimer;
    TTimer* StartSecondTimer;
    TTimer* StartThirdTimer;
    TTimer* tmrDial;

protected:
    void paintEvent(QPaintEvent*) override;
    // The call window takes the main title: the SMS editor's next hide leaves it.
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SendSpecialDTMF;
    void buildControls();
    TMainform* main() const;
    calls::SlotTime now() const;
    QString party(int slot) const;
    QString lookUpName(const QString& number) const;
    void record(std::uint8_t kind, const calls::SlotTime& time, const char* number);
    void setState(calls::CallState s);
    void showState();
    void showMembers();
    void enterIdle();
    void error(int textId, int kind = 2);
    bool validDialText(const QString& t, bool second);
    void dialSecond(const QString& t, calls::CallState next);
    void splitTail(const QString& t);
    void earphoneCheck();
    void learnCallIds();
    void answer();
    void hangupAll();
    void sendCode(int code);
    void runChooser(calls::Button button);
    void connected();
    void dialFailed(bool showText);
    void farEnd();
    void ringStopped();
    void answeredElsewhere();
    void stopTail();
    void startTail();
    void continueTail();
    void dtmfUpdate(const QString& numberPart, const QString& tail, const QString& memo, bool waits);
    void dtmfFinished(SendSpecialDTMF* thread);
    void stopNotice();
    void typeChar(QChar c);
    void starPosted(QChar c);
    void locateClassKey();
    void resetRingDetect();
    void readEarphoneFromCard();
    void loadLevels();
    void setCardEarphone(int level);
    void restoreEarphoneAfterDial();

    calls::CallTable table_;
    calls::CallState state_ = calls::CallState::Idle;
    calls::CallState shown_ = calls::CallState::Idle;
    QString dialName_;
    QString numberPart_, tail_;
    bool tailPending_ = false;
    bool tailWaits_ = false;
    QPointer<SendSpecialDTMF> dtmfThread_;
    unsigned tailGeneration_ = 0;   // bumped when a tail starts or stops
    bool keypadDtmf_ = false;
    bool emergency_ = false;
    _VELK_EMERGENCY_LIST emergencyList_{};
    std::uint8_t deviceState_ = 1;
    QString classKey_;
    bool eventArrived_ = false;
    QPointer<TMessageBoxForm> earphoneNotice_;
    QPointer<TCallHangupMsgDfm> chooser_;
    int starPresses_ = 0;
    qint64 lastTick_ = 0;
    qint64 carry_ = 0;
    int earphoneLevel_ = 2;
    int microphoneLevel_ = 2;
};
