// The operator dialog of manual network selection: searches the networks in
// reach behind the wait window and registers on the one chosen. The search
// and the choice run on short worker threads that report through message
// 1129 (UM_OPERATOR_SEARCH): 0 started, 1 ended (lParam: the search's rows,
// filled into the list here on the interface thread), 2 choice accepted,
// 3 choice refused.
#pragma once

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/winmsg.h"
#include "velkdev/velkdev.h"

class QLabel;
class QTreeWidget;
class TImageButton;
class TTitleStrip;

class TManual_Set : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    // The rows the program makes room for (12800 bytes).
    static constexpr std::uint32_t kMostOperators = 100;
    // What the search worker hands over with 1129, wParam 1.
    struct SearchResult {
        VELK_RESULT result;
        const _VELK_OPERATOR_RECORD* records;
        std::uint32_t count;        // as the library reported it: may exceed the room
    };

    explicit TManual_Set(QWidget* owner);
    ~TManual_Set() override;

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void FormShow();
    void Refresh_BtnClick();
    void Apply_BtnClick();
    void Cancel_BtnClick();
    void Title_CloseClick();
    // Fills the list from the search's rows (at most kMostOperators).
    void FillList(const _VELK_OPERATOR_RECORD* records, std::uint32_t count);

    // -1 at creation; 1 while a manual operator choice is in effect, 0 otherwise.
    int ManualFlag() const { return manualFlag_; }
    void SetManualFlag(int flag) { manualFlag_ = flag; }
    bool ListLoaded() const { return listLoaded_; }
    bool SelectPressed() const { return selectPressed_; }
    // True while a search or a choice is under way on its worker.
    bool WorkerRunning() const { return running_.load(); }
    // The record the last Select handed to the library.
    const _VELK_OPERATOR_CHOICE& LastChoice() const { return choice_; }

    TTitleStrip* Label_Caption;
    TImageButton* Title_Close;
    QLabel* State_Label;
    QLabel* Name_Label;
    QLabel* Numeric_Label;
    QLabel* NetType_Label;
    QTreeWidget* OperatorListView;
    TImageButton* Refresh_Btn;
    TImageButton* Apply_Btn;
    TImageButton* Cancel_Btn;

    void reject() override;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void setControlsEnabled(bool on);
    void leaveWithoutChoice();
    template <class Work>
    void startWorker(Work work);
    void finishWorker();

    int manualFlag_ = -1;
    bool listLoaded_ = false;
    bool selectPressed_ = false;
    bool closingWithOk_ = false;
    _VELK_OPERATOR_CHOICE choice_{};
    std::thread worker_;
    std::atomic<bool> running_{false};
};

// The row type of an access-technology text: "2G", "3G" or empty; and the
// choice record's value for a row type (2 for "3G", else 0).
const char* NetTypeOf(const char* accessTech);
std::uint32_t AccessTechOf(const QString& netType);
