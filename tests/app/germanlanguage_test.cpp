/*
 * Checks that after useGermanLanguage() Qt speaks German even though the system locale is not
 * German: standard button texts, calendar names, date and number formats, and the labels of Qt's
 * own file dialog. The fixture switches the language once for the whole suite and keeps the result
 * in a static flag, which only the first test asserts.
 */
#include "widgets/vkapplication.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vk;

// ctest runs this under LC_ALL=C.UTF-8, a system without German: Qt's own
// dialogs and the widgets' formats must be German all the same.
class GermanLanguage : public ::testing::Test
{
protected:
    // Runs once before any test of the suite, so every widget created later sees the German
    // default locale.
    static void SetUpTestSuite() { loaded = useGermanLanguage(); }
    static inline bool loaded = false;
};

TEST_F(GermanLanguage, SystemIsNotGermanButQtSpeaksGerman)
{
    // Guards the premise: on a German system the remaining checks would pass without any switch.
    EXPECT_NE(QLocale::system().language(), QLocale::German) << "the test needs a non-German system locale";
    ASSERT_TRUE(loaded) << "Qt's German catalogue qtbase_de (qt6-translations-l10n) is missing";
    // QLocale() is the default locale, which differs from QLocale::system() only after the switch.
    EXPECT_EQ(QLocale().language(), QLocale::German);

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Speichern"));
}

TEST_F(GermanLanguage, CalendarAndDateEditShowGermanNamesAndFormats)
{
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 2, 5));
    calendar.show();
    // The month button is found by Qt's internal object name, so a change there fails the
    // assertion instead of crashing.
    auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("Februar"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("Mo."));
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);

    QDateEdit edit(QDate(2024, 2, 5));
    // German short date format: two-digit day and month and a two-digit year, separated by dots.
    EXPECT_EQ(edit.text(), QStringLiteral("05.02.24"));

    QDoubleSpinBox spin;
    spin.setDecimals(2);
    spin.setMaximum(1e6);
    spin.setValue(1234.5);
    // German uses a comma as decimal separator and the spin box shows no group separator, so
    // 1234.5 at two decimals reads 1234,50.
    EXPECT_EQ(spin.text(), QStringLiteral("1234,50"));
}

TEST_F(GermanLanguage, QtFileDialogIsGerman)
{
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // Qt's own dialog rather than the platform's, so its labels come from Qt's catalogue and can
    // be found by object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Suchen in:"));
    auto *fileType = dialog.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(fileType, nullptr);
    EXPECT_EQ(fileType->text(), QStringLiteral("Dateien des Typs:"));
}
