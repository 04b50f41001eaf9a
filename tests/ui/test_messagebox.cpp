// The message box: modes, icon kinds and their captions, the label/memo switch.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "app/messagebox.h"
#include "core/strings.h"
#include "tests/fixture/ui_fixture.h"
#include "widgets/imagebutton.h"

// Adds nothing to UiFixture; the Answer, boxes_ and Shown used in the last test come from the
// fixture.
class MessageBoxTest : public UiFixture {};

TEST_F(MessageBoxTest, KindsChooseIconAndCaptions) {
    // One row per icon kind: which of the three icon labels must be visible, and the string ids of
    // the Ok and Cancel captions. For example, kind 4 keeps the question icon but uses 13 and 14,
    // and kind 5 shows no icon with 6 and 16.
    struct Case {
        int kind;
        const char* visibleIcon;  // nullptr: none
        unsigned first, second;
    };
    const Case cases[] = {
        {1, "InforImage", 6, 7},    {2, "WarningImage", 6, 7}, {3, "QuestionImage", 6, 7},
        {4, "QuestionImage", 13, 14}, {5, nullptr, 6, 16},   {16, "QuestionImage", 6, 7},
        {9, nullptr, 6, 7},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, c.kind, QStringLiteral("MSG_BUTTON_DOUBLE"));
        for (const char* icon : {"InforImage", "WarningImage", "QuestionImage"}) {
            auto* l = box.findChild<QLabel*>(QString::fromLatin1(icon));
            ASSERT_NE(l, nullptr);
            // A label must be visible exactly when its name equals the case's icon, so a null icon
            // requires all three to be hidden.
            EXPECT_EQ(!l->isHidden(), c.visibleIcon && !qstrcmp(icon, c.visibleIcon)) << "kind " << c.kind << " " << icon;
        }
        EXPECT_EQ(box.OkButton->text(), GetString(c.first)) << c.kind;
        EXPECT_EQ(box.CancleImButton->text(), GetString(c.second)) << c.kind;
        // Guards against both sides being empty, which would let the caption checks pass without
        // any text.
        EXPECT_FALSE(box.OkButton->text().isEmpty());
    }
    // The three pictures share one place.
    TMessageBoxForm box(nullptr, 2);
    EXPECT_EQ(box.WarningImage->pos(), box.InforImage->pos());
    EXPECT_EQ(box.QuestionImage->pos(), box.InforImage->pos());
}

TEST_F(MessageBoxTest, TwentyEightCharactersInLabelTwentyNineInMemo) {
    TMessageBoxForm box(nullptr, 1);
    SetMessageBoxText(&box, QString(28, QLatin1Char('a')));
    EXPECT_FALSE(box.MessageStrLabel->isHidden());
    EXPECT_TRUE(box.MessageMemo->isHidden());
    SetMessageBoxText(&box, QString(29, QLatin1Char('b')));
    EXPECT_TRUE(box.MessageStrLabel->isHidden());
    EXPECT_FALSE(box.MessageMemo->isHidden());
    // The memo receives the whole text unchanged, not a shortened copy.
    EXPECT_EQ(box.MessageMemo->toPlainText(), QString(29, QLatin1Char('b')));
}

TEST_F(MessageBoxTest, EveryParagraphOfALongTextIsCentred) {
    TMessageBoxForm box(nullptr, 2);
    SetMessageBoxText(&box, QStringLiteral("The first paragraph of the text.\nA second one.\n\nAnd a third."));
    int blocks = 0;
    for (QTextBlock b = box.MessageMemo->document()->begin(); b.isValid(); b = b.next(), ++blocks)
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << blocks;
    // Three newlines give four blocks: three paragraphs, plus the empty line between the second
    // and third, which must be centred too.
    EXPECT_EQ(blocks, 4);
}

TEST_F(MessageBoxTest, ModesShapeTheButtons) {
    TMessageBoxForm single(nullptr, 1, QStringLiteral("MSG_BUTTON_SINGLE"));
    EXPECT_TRUE(single.CancleImButton->isHidden());
    // Single mode centres the lone Ok button: x = (width − button width) / 2, rounded down by
    // integer division.
    EXPECT_EQ(single.OkButton->x(), (single.width() - single.OkButton->width()) / 2);

    TMessageBoxForm none(nullptr, 1, QStringLiteral("MSG_BUTTON_NO"));
    // With neither button nor close image, the user has no way to dismiss the box, and the label
    // moves down to y 73.
    EXPECT_TRUE(none.OkButton->isHidden());
    EXPECT_TRUE(none.CancleImButton->isHidden());
    EXPECT_TRUE(none.ImImage_Close->isHidden());
    EXPECT_EQ(none.MessageStrLabel->y(), 73);

    TMessageBoxForm dbl(nullptr, 3, QStringLiteral("MSG_BUTTON_DOUBLE"));
    EXPECT_FALSE(dbl.OkButton->isHidden());
    EXPECT_FALSE(dbl.CancleImButton->isHidden());
    EXPECT_EQ(dbl.size(), QSize(238, 150));
}

TEST_F(MessageBoxTest, ButtonsAndCloseImageGiveResults) {
    // Real modal loops, answered by clicking from a posted call.
    messagebox::SetResponder({});
    struct Case {
        const char* mode;
        const char* press;
        int result;
    };
    // Only Ok gives 1; Cancel, the close image and a window-system close all give 2, in both
    // modes.
    const Case cases[] = {
        {"MSG_BUTTON_DOUBLE", "OkButton", 1},
        {"MSG_BUTTON_DOUBLE", "CancleImButton", 2},
        {"MSG_BUTTON_DOUBLE", "ImImage_Close", 2},
        {"MSG_BUTTON_SINGLE", "OkButton", 1},
        {"MSG_BUTTON_SINGLE", "ImImage_Close", 2},
        // Closed through the window system (its close button, Alt+F4).
        {"MSG_BUTTON_DOUBLE", "window close", 2},
        {"MSG_BUTTON_SINGLE", "window close", 2},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, 3, QString::fromLatin1(c.mode));
        // The queued call runs only once exec's own event loop processes events, so the click
        // lands inside the modal loop. A direct call would act before exec starts, and exec would
        // then wait forever.
        QMetaObject::invokeMethod(
            &box,
            [&] {
                // "window close" names no child, so it goes to close() instead of a button click.
                if (std::string(c.press) == "window close") box.close();
                else box.findChild<TImageButton*>(QString::fromLatin1(c.press))->click();
            },
            Qt::QueuedConnection);
        EXPECT_EQ(box.exec(), c.result) << c.mode << " " << c.press;
    }
}

TEST_F(MessageBoxTest, ProgressNoticeCannotBeClosedByTheUser) {
    TMessageBoxForm box(nullptr, 1, QStringLiteral("MSG_BUTTON_NO"));
    box.show();
    // Escape is sent straight to the box and must be ignored in the no-button mode.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &esc);
    EXPECT_TRUE(box.isVisible());
    box.close();  // its owner closes it
    EXPECT_FALSE(box.isVisible());
}

TEST_F(MessageBoxTest, ResponderAnswersShowAndAsk) {
    // Answer queues 2 as the reply for the next box. Both the ask and the show are recorded in
    // boxes_: the ask in double mode, the show with its kind 2.
    Answer({2});
    EXPECT_EQ(AskMessageBox(nullptr, GetString(1032), 3), 2);
    ShowMessageBox(nullptr, QStringLiteral("Done"), 2);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].mode, QStringLiteral("MSG_BUTTON_DOUBLE"));
    EXPECT_EQ(boxes_[1].kind, 2);
    EXPECT_TRUE(Shown(QStringLiteral("Done")));
}
