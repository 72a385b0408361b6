/*
 * Tests the scanner parsing code. It covers decoding one record of six backslash-separated fields
 * under German regional settings, splitting a byte stream into records at each slash, and reading
 * booking files of number and quantity line pairs. It also covers recognising data that is not
 * text, the sample rows, and the scanner keys in a profile file. The parameterised suites list one
 * input per case with the expected fields and error lines. Each case name becomes the test name
 * once every character that is not a letter or digit is replaced by an underscore.
 */
#include "printers.h"
#include "common/profilefile.h"
#include "common/regionalsettings.h"
#include "scanner/core/scannersettings.h"
#include "scanner/core/scanrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vk;

namespace {

// Converts to std::string so gtest prints a readable value on failure.
std::string show(const QString &text)
{
    return text.toStdString();
}

// Bytes of a literal, embedded zero bytes included.
template<std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N - 1 drops only the literal's terminating NUL; a plain char pointer constructor would stop
    // at the first embedded zero.
    return QByteArray(literal, qsizetype(N - 1));
}

// --- Records of the scanner --------------------------------------------------

struct RecordCase
{
    const char *name;
    const char *raw;
    // Empty when the field is not a number; then errors holds the matching message.
    std::optional<int> bookingNumber;
    double quantity;
    const char *number;
    QDate date;
    const char *time;
    QStringList errors;
};

class ScannerRecordTest : public ::testing::TestWithParam<RecordCase>
{
};

// A record reads /booking\field\quantity\number\date\time; the second field is not checked here.
TEST_P(ScannerRecordTest, DecodesTheSixFields)
{
    const RecordCase &c = GetParam();
    // German settings make the comma the decimal sign and the dot the thousands separator, so 2,5
    // gives 2.5 and 1.234 gives 1234.
    const ParsedScanRecord parsed = ParseScannerRecord(QString::fromUtf8(c.raw), RegionalSettings::german());
    EXPECT_EQ(parsed.row.bookingNumber, c.bookingNumber);
    // Every case expects a quantity, because an empty field, 0 or text all come out as 1.
    ASSERT_TRUE(parsed.row.quantity.has_value());
    EXPECT_DOUBLE_EQ(*parsed.row.quantity, c.quantity);
    EXPECT_EQ(show(parsed.row.inventoryNumber), c.number);
    EXPECT_EQ(parsed.row.bookingDate, c.date);
    EXPECT_EQ(show(parsed.row.bookingTime), c.time);
    EXPECT_EQ(parsed.errors, c.errors);
    // Nothing but the record fills the article columns.
    EXPECT_TRUE(parsed.row.articleNumber.isEmpty());
    EXPECT_FALSE(parsed.row.articleKind.has_value());
}

// Dates are DDMMYY or DDMMYYYY, so 150324 gives 2024-03-15 and 010106 gives 2006-01-01. Times are
// cut to five characters, so 12:34:56 gives 12:34. An error shows the date split with dots, as in
// 31.02.99. A number of 21 digits, too long for the column, leaves the number empty. With only
// three fields, the 3 ends up as the time and the empty date shows as "..".
INSTANTIATE_TEST_SUITE_P(
    Records, ScannerRecordTest,
    ::testing::Values(
        RecordCase{"complete", R"(/12\1\2\100024\150324\12:34)", 12, 2, "100024", QDate(2024, 3, 15), "12:34", {}},
        RecordCase{"eight digit date, longer time", R"(/3\1\4\017324\15032024\12:34:56)", 3, 4, "017324",
                   QDate(2024, 3, 15), "12:34", {}},
        RecordCase{"empty quantity counts as 0, stored as 1", R"(/13\1\\100029\010106\08:00)", 13, 1, "100029",
                   QDate(2006, 1, 1), "08:00", {}},
        RecordCase{"quantity 0 is stored as 1", R"(/5\1\0\X1\010106\08:00)", 5, 1, "X1", QDate(2006, 1, 1), "08:00", {}},
        RecordCase{"quantity that is no number gives 1", R"(/5\1\zwei\X1\010106\08:00)", 5, 1, "X1",
                   QDate(2006, 1, 1), "08:00", {}},
        RecordCase{"decimal comma", R"(/5\1\2,5\X1\010106\08:00)", 5, 2.5, "X1", QDate(2006, 1, 1), "08:00", {}},
        RecordCase{"thousands separator in the booking number", R"(/1.234\1\1\X1\010106\08:00)", 1234, 1, "X1",
                   QDate(2006, 1, 1), "08:00", {}},
        RecordCase{"empty booking number is 0", R"(/\1\1\X1\010106\08:00)", 0, 1, "X1", QDate(2006, 1, 1), "08:00",
                   {}},
        RecordCase{"bad booking number, later fields still read", R"(/12a\1\2\100024\150324\12:34)", std::nullopt, 2,
                   "100024", QDate(2024, 3, 15), "12:34", {QStringLiteral("Fehler in Lfd.Nr:12a!")}},
        RecordCase{"impossible date, time still read", R"(/7\1\1\100024\310299\12:34)", 7, 1, "100024", QDate(),
                   "12:34", {QStringLiteral("Fehler in Buch.datum:31.02.99!")}},
        RecordCase{"number longer than the column", R"(/8\1\1\123456789012345678901\010106\08:00)", 8, 1, "",
                   QDate(2006, 1, 1), "08:00", {QStringLiteral("Fehler in Nr:123456789012345678901!")}},
        RecordCase{"missing separators leave the rest to the time", R"(/9\1\3)", 9, 1, "", QDate(), "3",
                   {QStringLiteral("Fehler in Buch.datum:..!")}},
        RecordCase{"hostile number is taken as it is", R"(/1\1\1\' or '1'='1;--\010106\08:00)", 1, 1,
                   "' or '1'='1;--", QDate(2006, 1, 1), "08:00", {}},
        RecordCase{"number with a control character is an error line", "/4\\1\\1\\10\x01" "024\\010106\\08:00", 4, 1, "",
                   QDate(2006, 1, 1), "08:00", {QStringLiteral("Fehler in Nr:10\\x01024!")}},
        RecordCase{"two errors in one record", R"(/x\1\1\N1\991399\23:59)", std::nullopt, 1, "N1", QDate(), "23:59",
                   {QStringLiteral("Fehler in Lfd.Nr:x!"), QStringLiteral("Fehler in Buch.datum:99.13.99!")}}),
    [](const ::testing::TestParamInfo<RecordCase> &info) {
        // Turns "decimal comma" into decimal_comma, since gtest accepts only letters, digits and
        // underscores in names.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ScannerStreamTest, SplitsAtEverySlashAndTrimsEachRecord)
{
    // The CR LF after each record is trimmed away, and the doubled backslash keeps the empty
    // quantity field.
    const QByteArray stream = "/12\\1\\2\\100024\\150324\\12:34\r\n/13\\1\\\\100029\\150324\\12:35\r\n";
    EXPECT_EQ(SplitScannerStream(stream),
              (QStringList{QStringLiteral("/12\\1\\2\\100024\\150324\\12:34"),
                           QStringLiteral("/13\\1\\\\100029\\150324\\12:35")}));
}

TEST(ScannerStreamTest, TextBeforeTheFirstSlashIsARecordOfItsOwn)
{
    const QStringList records = SplitScannerStream("xy/1\\1\\1\\N1\\010106\\08:00");
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(show(records.at(0)), "xy");
    // Decoding drops its first character; "y" has no separator and ends as the time.
    const ParsedScanRecord parsed = ParseScannerRecord(records.at(0), RegionalSettings::german());
    EXPECT_EQ(parsed.row.bookingNumber, 0);
    EXPECT_EQ(show(parsed.row.bookingTime), "y");
    EXPECT_EQ(parsed.errors, QStringList{QStringLiteral("Fehler in Buch.datum:..!")});
}

TEST(ScannerStreamTest, BlankTextIsNoRecord)
{
    // Whitespace and the control byte before the first slash are dropped, and so is the trailing
    // blank; a stream of nothing but whitespace gives no record at all.
    EXPECT_EQ(SplitScannerStream("\r\n \x01/1\\1\\1\\N1\\010106\\08:00\r\n  "),
              QStringList{QStringLiteral("/1\\1\\1\\N1\\010106\\08:00")});
    EXPECT_TRUE(SplitScannerStream("\r\n\t ").isEmpty());
}

TEST(ScannerStreamTest, BytesAreWindows1252)
{
    // The raw bytes are read as Windows-1252, so the result is compared with the text that code
    // page gives.
    const QStringList records = SplitScannerStream("/1\\1\\1\\M\xe4h\x80\\010106\\08:00");
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(ParseScannerRecord(records.at(0), RegionalSettings::german()).row.inventoryNumber,
              QStringLiteral("Mäh€"));
}

TEST(ScannerStreamTest, SplitterShowsTheCollectedText)
{
    ScannerRecordSplitter splitter;
    // Feeds the four characters one by one; no record is returned before a new slash arrives.
    for (const char c : QByteArray("/1\\2"))
        EXPECT_FALSE(splitter.add(quint8(c)).has_value());
    EXPECT_EQ(show(splitter.collected()), "/1\\2");
    // The slash completes the collected record and then starts the next one, which is why
    // collected() shows a lone slash.
    EXPECT_EQ(splitter.add('/'), std::optional<QString>(QStringLiteral("/1\\2")));
    EXPECT_EQ(show(splitter.collected()), "/");
}

// --- Booking files -----------------------------------------------------------

struct FileCase
{
    const char *name;
    QByteArray content;
    QList<std::tuple<int, QString, double>> entries; // position, number, quantity
};

class BookingFileTest : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(BookingFileTest, ReadsLinePairs)
{
    const FileCase &c = GetParam();
    // A file is read as line pairs: a number line followed by a quantity line.
    const QList<BookingFileEntry> entries = ParseBookingFile(c.content, RegionalSettings::german());
    ASSERT_EQ(entries.size(), c.entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries.at(i).position, std::get<0>(c.entries.at(i))) << i;
        EXPECT_EQ(entries.at(i).number, std::get<1>(c.entries.at(i))) << i;
        EXPECT_DOUBLE_EQ(entries.at(i).quantity, std::get<2>(c.entries.at(i))) << i;
    }
}

// Halves round to even: 2,5 gives 2, 3,5 gives 4, -0,5 gives -0 and 2,4999 gives 2. Unlike in
// scanner records, 0 stays 0. A file that ends after a number line gives quantity 0. A lone CR
// ends a line, and a NUL inside a number line is kept.
INSTANTIATE_TEST_SUITE_P(
    Files, BookingFileTest,
    ::testing::Values(
        FileCase{"pairs", "100024\r\n2\r\n100029\r\n7\r\n",
                 {{0, QStringLiteral("100024"), 2}, {1, QStringLiteral("100029"), 7}}},
        FileCase{"halves round to even", "A\n2,5\nB\n3,5\nC\n-0,5\nD\n2,4999\n",
                 {{0, QStringLiteral("A"), 2}, {1, QStringLiteral("B"), 4}, {2, QStringLiteral("C"), -0.0},
                  {3, QStringLiteral("D"), 2}}},
        FileCase{"quantity 0 stays 0, no number and blank count 1", "A\n0\nB\nviele\nC\n\n",
                 {{0, QStringLiteral("A"), 0}, {1, QStringLiteral("B"), 1}, {2, QStringLiteral("C"), 1}}},
        FileCase{"file ends after a number", "A\r\n1\r\nB", {{0, QStringLiteral("A"), 1}, {1, QStringLiteral("B"), 0}}},
        FileCase{"number line kept as it is", " 100 24 \r\n1\r\n", {{0, QStringLiteral(" 100 24 "), 1}}},
        FileCase{"trailing blank lines are no pair", "A\r\n1\r\n\r\n\r\n\r\n", {{0, QStringLiteral("A"), 1}}},
        FileCase{"lone carriage returns end lines", "A\r3\rB\r4", {{0, QStringLiteral("A"), 3}, {1, QStringLiteral("B"), 4}}},
        FileCase{"hostile texts", bytes("x'); delete from INVENTUR;--\n1\n\xe4\x00z\n1\n"),
                 {{0, QStringLiteral("x'); delete from INVENTUR;--"), 1}, {1, QStringLiteral("ä") + QChar(0) + u'z', 1}}},
        FileCase{"empty file", "", {}}),
    [](const ::testing::TestParamInfo<FileCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(BookingFileReadTest, MissingFileCannotBeOpened)
{
    QTemporaryDir dir;
    // A missing file gives an empty result rather than an empty list.
    EXPECT_FALSE(ReadBookingFile(QDir(dir.path()).filePath(QStringLiteral("fehlt.txt")), RegionalSettings::german()));
    const QString name = QDir(dir.path()).filePath(QStringLiteral("da.txt"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("N1\r\n3\r\n");
    file.close();
    const auto entries = ReadBookingFile(name, RegionalSettings::german());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(show(entries->first().number), "N1");
}

// --- Data that is not text ---------------------------------------------------

TEST(NotTextTest, NumbersWithControlCharactersOrCodePageGapsAreNoNumbers)
{
    const struct
    {
        QString number;
        bool text;
        const char *visible;
    } cases[] = {
        {QStringLiteral("100024"), true, "100024"},
        {QStringLiteral("Mäh €-1 ' x"), true, "Mäh €-1 ' x"},
        {QStringLiteral("10") + QChar(0) + QStringLiteral("24"), false, "10\\x0024"},
        {QStringLiteral("A\tB"), false, "A\\x09B"},
        {QStringLiteral("\x1b[2JX"), false, "\\x1B[2JX"},
        {decodeWindows1252(QByteArray("N\x81\x7f")), false, "N\\x81\\x7F"},
    };
    for (const auto &c : cases) {
        // The expected visible text is streamed into the failure message.
        EXPECT_EQ(isTextNumber(c.number), c.text) << show(visibleText(c.number));
        EXPECT_EQ(show(visibleText(c.number)), c.visible);
        EXPECT_EQ(scanNumberFault(c.number).isEmpty(), c.text);
    }
    // kScanNumberLength characters pass, but one more is a fault.
    EXPECT_FALSE(scanNumberFault(QString(kScanNumberLength + 1, QLatin1Char('1'))).isEmpty());
    EXPECT_TRUE(scanNumberFault(QString(kScanNumberLength, QLatin1Char('1'))).isEmpty());
}

TEST(NotTextTest, BytesWithNulOrMostlyUnreadableLinesAreRefused)
{
    // An empty reason means the bytes count as text.
    EXPECT_TRUE(notTextReason("100024\r\n2\r\n100029\r\n1\r\n").isEmpty());
    EXPECT_TRUE(notTextReason("M\xe4h\t1\r\n2\r\n").isEmpty()) << "umlauts and tabs are text";
    EXPECT_TRUE(notTextReason("").isEmpty());
    // A single NUL byte is enough to refuse the whole file.
    EXPECT_FALSE(notTextReason(bytes("100024\r\n2\r\n1\x00" "0\r\n1\r\n")).isEmpty());
    // One bad line among many good ones is an error line, not a refusal.
    EXPECT_TRUE(notTextReason("A1\r\n1\r\nA\x01" "2\r\n1\r\nA3\r\n1\r\n").isEmpty());
    // Two unreadable lines out of three refuse the file.
    EXPECT_FALSE(notTextReason("\x01\x02\r\n\x1b\x7f\r\nA1\r\n").isEmpty());
    // Random bytes, as a file picked by mistake.
    QByteArray noise;
    // A fixed seed makes the noise the same on every run; each byte comes from bits above the low
    // 16 of the state.
    quint32 seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 16));
    }
    EXPECT_FALSE(notTextReason(noise).isEmpty());
    // Removing the NUL bytes tests the line rule on its own.
    noise.replace('\0', 'x');
    EXPECT_FALSE(notTextReason(noise).isEmpty()) << "without NUL bytes the lines still are no text";

    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath(QStringLiteral("zufall.bin"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(noise);
    file.close();
    // The noise file opens, but it is refused with no entries; only a missing file gives opened
    // false.
    const CheckedBookingFile checked = ReadCheckedBookingFile(name, RegionalSettings::german());
    EXPECT_TRUE(checked.opened);
    EXPECT_FALSE(checked.refusal.isEmpty());
    EXPECT_TRUE(checked.entries.isEmpty());
    EXPECT_FALSE(ReadCheckedBookingFile(name + QStringLiteral(".fehlt"), RegionalSettings::german()).opened);
}

TEST(NotTextTest, ABookingFileLineThatIsNotTextGivesAnErrorRowAndMostSuchRowsARefusal)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(10, 0));
    QString warning;
    const auto good = ScanRowFromBookingFile({0, QStringLiteral("100024"), 2}, now, &warning);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->fault.isEmpty());
    // A line with a control character becomes a row with an empty number and a fault that shows
    // the character in hex.
    const auto bad = ScanRowFromBookingFile({1, QStringLiteral("10\x01" "24"), 1}, now, &warning);
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->inventoryNumber.isEmpty());
    EXPECT_TRUE(bad->fault.contains(QStringLiteral("10\\x0124"))) << show(bad->fault);
    // One bad row out of two is not refused, two out of three are, and an empty list has no
    // reason.
    EXPECT_TRUE(unreadableRowsReason({*good, *bad}).isEmpty());
    EXPECT_FALSE(unreadableRowsReason({*good, *bad, *bad}).isEmpty());
    EXPECT_TRUE(unreadableRowsReason({}).isEmpty());
}

TEST(SampleRowsTest, ThreeFixedRowsWithoutBookingNumber)
{
    const QList<ScanRow> rows = SampleScanRows(QStringLiteral("ANNA"));
    ASSERT_EQ(rows.size(), 3);
    const char *numbers[] = {"100024", "100029", "017324"};
    const char *times[] = {"12:12", "12:13", "12:12"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(show(rows.at(i).inventoryNumber), numbers[i]);
        EXPECT_EQ(show(rows.at(i).bookingTime), times[i]);
        EXPECT_EQ(rows.at(i).quantity, 1.0);
        EXPECT_EQ(rows.at(i).bookingDate, QDate(2006, 12, 12));
        EXPECT_EQ(show(rows.at(i).user), "ANNA");
        EXPECT_FALSE(rows.at(i).bookingNumber);
    }
}

// --- Scanner settings --------------------------------------------------------

TEST(ScannerSettingsTest, DefaultsWithoutKeys)
{
    // An empty profile gives the defaults; port index 2 gives port number 3.
    const ScannerSettings s = ScannerSettings::read(ProfileFile());
    EXPECT_EQ(s.readDelay, 20);
    EXPECT_EQ(s.portIndex, 2);
    EXPECT_EQ(s.portNumber(), 3);
    EXPECT_TRUE(s.baudrate.isEmpty());
    EXPECT_EQ(s.flowMode, 1);
}

TEST(ScannerSettingsTest, WritesItsKeysAndKeepsEveryOtherLine)
{
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath(QStringLiteral("VARNIK.INI"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A comment line, a key of another section and a COM1 device entry must survive the rewrite
    // byte for byte.
    file.write("; Arbeitsplatz\r\n[Path]\r\nUser=C:\\U\r\n[Scanner]\r\nPort=0\r\nCOM1=/dev/ttyUSB0\r\n[Options]\r\nX=1\r\n");
    file.close();

    ProfileFile ini(name);
    ini.load();
    ScannerSettings s = ScannerSettings::read(ini);
    EXPECT_EQ(s.portIndex, 0);
    // The device comes from the COMn key for port n, and COM2 is missing, so it comes back empty.
    EXPECT_EQ(show(scannerDeviceName(ini, 1)), "/dev/ttyUSB0");
    EXPECT_TRUE(scannerDeviceName(ini, 2).isEmpty());
    s.readDelay = 5;
    s.portIndex = 4;
    s.baudrate = QStringLiteral("19200");
    s.flowMode = 3;
    s.write(ini);
    ASSERT_TRUE(ini.save());

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Port is changed in place, the new keys are appended at the end of [Scanner] before
    // [Options], and the CR LF line ends are kept.
    EXPECT_EQ(file.readAll().toStdString(),
              "; Arbeitsplatz\r\n[Path]\r\nUser=C:\\U\r\n[Scanner]\r\nPort=4\r\nCOM1=/dev/ttyUSB0\r\n"
              "Verzoegerung=5\r\nBaudrate=19200\r\nFlowMode=3\r\n[Options]\r\nX=1\r\n");
}

TEST(ScannerSettingsTest, FlowModeIndexFollowsThePortDialogOrder)
{
    // Index order follows the port dialog; any index outside 0 to 3 gives an empty result.
    EXPECT_EQ(flowControlForIndex(0), fcDTR_DSR);
    EXPECT_EQ(flowControlForIndex(1), fcNone);
    EXPECT_EQ(flowControlForIndex(2), fcRTS_CTS);
    EXPECT_EQ(flowControlForIndex(3), fcXON_XOF);
    EXPECT_FALSE(flowControlForIndex(4));
    EXPECT_FALSE(flowControlForIndex(-1));
}

} // namespace
