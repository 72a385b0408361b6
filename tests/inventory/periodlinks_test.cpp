/*
 * Drives the period links widget with simulated clicks and key presses, once on each test engine.
 * Setup stores a DATE parameter row for 01.03.2024 to 31.03.2024 named INV2024, loads it into the
 * context and shows the widget. Each test opens the date or rename panel by clicking its label,
 * then confirms or cancels. It then checks which panels are visible, the context's period, the
 * stored parameter row and the messages the prompter recorded.
 */
#include "session/login.h"
#include "inventory/ui/periodlinks.h"
#include "periodgui.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

class PeriodLinksTest : public PeriodGuiTest
{
protected:
    void SetUp() override
    {
        PeriodGuiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"),
                     QStringLiteral("INV2024"), QString());
        // Reloaded before PeriodLinks is built, so the widget is constructed on a context that
        // already holds the stored period.
        reloadPeriod();
        links = std::make_unique<PeriodLinks>(*ctx);
        links->show();
        // Clicks and focus checks need a window that is really on screen, so setup fails if it
        // never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(links.get()));
    }
    void TearDown() override
    {
        links.reset();
        PeriodGuiTest::TearDown();
    }

    // child throws when no widget has the name, so a renamed widget fails the test with the
    // missing name instead of crashing.
    void click(const QString &name) { QTest::mouseClick(child<QWidget>(links.get(), name), Qt::LeftButton); }
    // isVisible is true only when the widget and all its ancestors are shown, which is how a
    // closed panel reads as hidden.
    bool shown(const QString &name) { return child<QWidget>(links.get(), name)->isVisible(); }

    std::unique_ptr<PeriodLinks> links;
};

// Each extension proposes the day after the current end; OK stores it and
// the context shows it.
TEST_P(PeriodLinksTest, ExtendTwiceByClicks)
{
    // The date panel starts hidden; only the click on its label opens it.
    EXPECT_FALSE(shown(QStringLiteral("panDatumAendern")));
    auto *date = child<QLineEdit>(links.get(), QStringLiteral("editDatumAendern"));
    // The end is 31.03.2024, so the first proposal is 01.04.2024. Once OK stores that, the next
    // click proposes 02.04.2024, which shows that the proposal follows the stored end, not the end
    // loaded at setup.
    for (const QDate expected : {QDate(2024, 4, 1), QDate(2024, 4, 2)}) {
        click(QStringLiteral("labDatumAendern"));
        EXPECT_TRUE(shown(QStringLiteral("panDatumAendern")));
        EXPECT_TRUE(date->hasFocus());
        EXPECT_EQ(date->text(), expected.toString(QStringLiteral("dd.MM.yyyy")));
        // The whole proposal is selected, so typed keys replace it instead of being appended;
        // TypedEndDateIsTakenAsTyped relies on this.
        EXPECT_EQ(date->selectedText(), date->text());
        click(QStringLiteral("btnDatumAendernOk"));
        EXPECT_FALSE(shown(QStringLiteral("panDatumAendern")));
        EXPECT_EQ(ctx->period().to, expected);
        // TEXT2 of the DATE parameter row holds the end in dd.MM.yyyy form and must match the
        // context after each OK.
        EXPECT_EQ(paramRows(QStringLiteral("DATE")).value(0).text2, expected.toString(QStringLiteral("dd.MM.yyyy")));
    }
    EXPECT_EQ(ctx->period().from, QDate(2024, 3, 1));
    // A plain extension must not show any message.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// Typing over the proposed date gives exactly the typed date; day and
// month alone take the year of the period; a date before the start and
// text that is no date are refused with a message and change nothing.
TEST_P(PeriodLinksTest, TypedEndDateIsTakenAsTyped)
{
    // Worked outcomes: a two-digit year 25 becomes 2025, and 31.01 and 29.02.2024 both fall in
    // 2024, before the start of 01.03.2024. 31.02 takes the year 2024 and is no real day, so it
    // gets the same message as text that is no date.
    const struct
    {
        const char *typed;
        QDate stored; // invalid: refused
        const char *message;
    } cases[] = {
        {"20.02.2027", QDate(2027, 2, 20), nullptr},
        {"30.04", QDate(2024, 4, 30), nullptr},
        {"5.6.", QDate(2024, 6, 5), nullptr},
        {"31.12.25", QDate(2025, 12, 31), nullptr},
        {"31.01", QDate(), "darf nicht vor ihrem Beginn (01.03.2024) liegen!"},
        {"29.02.2024", QDate(), "darf nicht vor ihrem Beginn (01.03.2024) liegen!"},
        {"31.02", QDate(), "ist kein gültiges Datum!"},
        {"morgen", QDate(), "ist kein gültiges Datum!"},
    };
    auto *date = child<QLineEdit>(links.get(), QStringLiteral("editDatumAendern"));
    for (const auto &c : cases) {
        // Each case starts from the same period.
        exec(QStringLiteral("delete from ~TAVPARAM where PARAMVARIANTE='DATE'"));
        addPeriodRow(QStringLiteral("DATE"), QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"),
                     QStringLiteral("INV2024"), QString());
        // Reloading undoes any end that the previous case stored, so every case starts from
        // 31.03.2024.
        reloadPeriod();
        prompter.clear();
        click(QStringLiteral("labDatumAendern"));
        // The label click must leave the focus in the date field with its text selected, so the
        // typed keys replace the proposal.
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClicks(date, QString::fromLatin1(c.typed));
        click(QStringLiteral("btnDatumAendernOk"));
        if (c.stored.isValid()) {
            EXPECT_TRUE(prompter.shown.isEmpty()) << c.typed << ": " << prompter.lastText().toStdString();
            EXPECT_FALSE(shown(QStringLiteral("panDatumAendern"))) << c.typed;
            EXPECT_EQ(ctx->period().to, c.stored) << c.typed;
            EXPECT_EQ(paramRows(QStringLiteral("DATE")).value(0).text2, c.stored.toString(QStringLiteral("dd.MM.yyyy")))
                << c.typed;
        } else {
            // A refusal shows exactly one warning and changes neither the context nor the stored
            // row; the panel stays open, so Abbruch closes it for the next case.
            ASSERT_EQ(prompter.shown.size(), 1) << c.typed;
            EXPECT_EQ(prompter.shown.first().icon, MsgIcon::Warning);
            EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8(c.message))) << prompter.lastText().toStdString();
            EXPECT_TRUE(shown(QStringLiteral("panDatumAendern"))) << c.typed;
            EXPECT_EQ(ctx->period().to, QDate(2024, 3, 31)) << c.typed;
            EXPECT_EQ(paramRows(QStringLiteral("DATE")).value(0).text2, QStringLiteral("31.03.2024")) << c.typed;
            click(QStringLiteral("btnDatumAendernAbbruch"));
        }
    }
}

// A typed name with an apostrophe is stored and shown in its stored form.
TEST_P(PeriodLinksTest, RenameByClicks)
{
    // The booking carries the current name, so the rename must also carry the new name into the
    // bookings.
    addBooking(1, QStringLiteral("M-100"), QStringLiteral("INV2024"), QStringLiteral("INV-1"));
    click(QStringLiteral("labInvNameUmbenennen"));
    auto *edit = child<QLineEdit>(links.get(), QStringLiteral("editInvNameUmbenennen"));
    EXPECT_TRUE(shown(QStringLiteral("panInvNameUmbenennen")));
    EXPECT_EQ(edit->text(), QStringLiteral("INV2024"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("INV2024"));
    QTest::keyClicks(edit, QStringLiteral("O'Brien-Inventur 2024"));
    // The rename asks one question; Yes lets it proceed, and that question is the only message
    // expected.
    prompter.answer(MsgResult::Yes);

    click(QStringLiteral("btnInvNameUmbenennenOk"));

    EXPECT_EQ(prompter.shown.size(), 1);
    EXPECT_FALSE(shown(QStringLiteral("panInvNameUmbenennen")));
    // The typed name replaced the selected INV2024. The apostrophe is stored as an acute accent,
    // and the 21 typed characters come back cut to 20, dropping the final 4.
    EXPECT_EQ(ctx->period().name, QStringLiteral("O´Brien-Inventur 202"));
    EXPECT_EQ(ctx->period().title(), QStringLiteral("Inventur \"O´Brien-Inventur 202\" von:"));
    // The one booking now carries the stored form of the new name.
    EXPECT_EQ(bookingNames(), QStringList{QStringLiteral("O´Brien-Inventur 202")});
}

// A refused or declined rename and "Abbruch" change nothing; only
// "Abbruch" closes the panel.
TEST_P(PeriodLinksTest, RefusedRenameKeepsThePanel)
{
    // The only booking is named ALT, the name typed below.
    addBooking(1, QStringLiteral("M-100"), QStringLiteral("ALT"), QStringLiteral("INV-1"));
    const struct
    {
        MsgResult answer;
        qsizetype messages;
    } cases[] = {{MsgResult::No, 1}, {MsgResult::Yes, 2}};
    click(QStringLiteral("labInvNameUmbenennen"));
    auto *edit = child<QLineEdit>(links.get(), QStringLiteral("editInvNameUmbenennen"));
    // The selected proposal is replaced, so the field reads ALT.
    QTest::keyClicks(edit, QStringLiteral("ALT"));
    for (const auto &c : cases) {
        prompter.clear();
        prompter.answer(c.answer);
        click(QStringLiteral("btnInvNameUmbenennenOk"));
        // No stops at the question, giving one message; Yes gets past it to a second message and
        // is still refused. In both cases the name stays INV2024.
        EXPECT_EQ(prompter.shown.size(), c.messages);
        // Neither outcome closes the panel, so the loop can click OK again on the same field.
        EXPECT_TRUE(shown(QStringLiteral("panInvNameUmbenennen")));
        EXPECT_EQ(ctx->period().name, QStringLiteral("INV2024"));
        EXPECT_EQ(paramRows(QStringLiteral("DATE")).value(0).text3, QStringLiteral("INV2024"));
    }
    click(QStringLiteral("btnInvNameUmbenennenAbbruch"));
    EXPECT_FALSE(shown(QStringLiteral("panInvNameUmbenennen")));

    // Cancelling the date panel must also close it and leave the end at 31.03.2024.
    click(QStringLiteral("labDatumAendern"));
    click(QStringLiteral("btnDatumAendernAbbruch"));
    EXPECT_FALSE(shown(QStringLiteral("panDatumAendern")));
    EXPECT_EQ(ctx->period().to, QDate(2024, 3, 31));
}

// The levels run upward, so the links are first hidden and then shown again by later calls to
// applyAccessRestrictions on the same widget.
TEST_P(PeriodLinksTest, LinksFollowTheAccessLevel)
{
    const struct
    {
        int level;
        bool visible;
    } cases[] = {{-1, false}, {7, false}, {8, true}, {9, true}};
    for (const auto &c : cases) {
        links->applyAccessRestrictions(menuRestrictionsFor(c.level));
        for (const char *name : {"labDatumAendern", "labInvNameUmbenennen"})
            EXPECT_EQ(shown(QLatin1String(name)), c.visible) << name << " level " << c.level;
    }
}

// Runs every test once per engine that testEngines lists, each named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, PeriodLinksTest, ::testing::ValuesIn(testEngines()), engineName);

} // namespace
