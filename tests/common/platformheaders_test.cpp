/*
 * Guards the rule that POSIX-only and Windows-only headers are included only under src/platform. A
 * regex scan of every source file in the given trees collects each include whose header, compared
 * case-insensitively, is in a fixed name list or starts with a system folder prefix. One test
 * scans the real source tree and fails on any finding; another builds a temporary tree with each
 * include spelling, so a scan that silently finds nothing cannot pass unnoticed.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable lists in the failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kAdapter = QStringLiteral("src/platform/");

// Headers that exist on POSIX systems only or on Windows only.
bool isPlatformHeader(const QString &header)
{
    static const QStringList exact = {
        QStringLiteral("unistd.h"),   QStringLiteral("termios.h"),  QStringLiteral("fcntl.h"),
        QStringLiteral("poll.h"),     QStringLiteral("spawn.h"),    QStringLiteral("pwd.h"),
        QStringLiteral("grp.h"),      QStringLiteral("dlfcn.h"),    QStringLiteral("dirent.h"),
        QStringLiteral("pthread.h"),  QStringLiteral("syslog.h"),
        QStringLiteral("pty.h"),      QStringLiteral("termio.h"),   QStringLiteral("semaphore.h"),
        QStringLiteral("windows.h"),  QStringLiteral("winbase.h"),  QStringLiteral("winsock2.h"),
        QStringLiteral("ws2tcpip.h"), QStringLiteral("io.h"),       QStringLiteral("process.h"),
        QStringLiteral("direct.h"),   QStringLiteral("shlobj.h"),   QStringLiteral("tchar.h"),
        QStringLiteral("conio.h"),    QStringLiteral("psapi.h"),    QStringLiteral("setupapi.h"),
        QStringLiteral("winioctl.h"), QStringLiteral("devguid.h"),  QStringLiteral("objbase.h"),
    };
    static const QStringList folders = {QStringLiteral("sys/"), QStringLiteral("linux/"), QStringLiteral("asm/"),
                                        QStringLiteral("arpa/"), QStringLiteral("netinet/"), QStringLiteral("net/"),
                                        QStringLiteral("mach/"), QStringLiteral("IOKit/")};
    // Lower-casing lets "Windows.h" match "windows.h".
    const QString name = header.toLower();
    if (exact.contains(name))
        return true;
    for (const QString &folder : folders) {
        // The prefixes are lowered too, because "IOKit/" would otherwise never match a lowered
        // name.
        if (name.startsWith(folder.toLower()))
            return true;
    }
    return false;
}

// "file: #include <header>" for every platform header a file of the trees
// includes, relative to root; the adapter's folder is left out.
QStringList platformIncludes(const QString &root, const QStringList &trees)
{
    // MultilineOption makes ^ match at each line start, so indented and spaced forms like "  #
    // include" count, with angle brackets or quotes; a line where other text, such as comment
    // slashes, comes before the # does not match.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    static const QStringList suffixes = {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp"),
                                         QStringLiteral("*.cc"), QStringLiteral("*.c"), QStringLiteral("*.mm")};
    QStringList found;
    const QDir base(root);
    for (const QString &tree : trees) {
        // The same suffix patterns decide which files are read; files with other suffixes are
        // never scanned.
        QDirIterator it(base.filePath(tree), suffixes, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = base.relativeFilePath(path);
            // Files inside the adapter folder are skipped, judged by their path relative to root.
            if (relative.startsWith(kAdapter))
                continue;
            QFile file(path);
            // An unreadable file is skipped without a report.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();) {
                const QString header = match.next().captured(1);
                if (isPlatformHeader(header))
                    found << relative + QStringLiteral(": #include <") + header + QLatin1Char('>');
            }
        }
    }
    return found;
}

TEST(PlatformHeaders, OnlyThePlatformAdapterIncludesThem)
{
    const QString root = QStringLiteral(VK_SOURCE_DIR);
    // Without these checks a wrong VK_SOURCE_DIR would scan nothing and the empty lists below
    // would pass.
    ASSERT_TRUE(QDir(root + QStringLiteral("/src")).exists()) << root.toStdString();
    ASSERT_TRUE(QDir(root + QStringLiteral("/src/platform")).exists());
    EXPECT_EQ(platformIncludes(root, {QStringLiteral("src")}), QStringList());
    EXPECT_EQ(platformIncludes(root, {QStringLiteral("tools")}), QStringList());
}

// The scan catches every way the offending files are written.
TEST(PlatformHeaders, ScanFindsEveryForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("src/a")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("src/platform")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("tools/b")));
    const auto write = [&root](const QString &name, const QByteArray &text) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // QString is ignored; unistd.h matches by name and sys/ioctl.h by its folder prefix, in its
    // quoted and spaced form.
    write(QStringLiteral("src/a/x.cpp"), "#include <QString>\n#include <unistd.h>\n  #  include \"sys/ioctl.h\"\n");
    // An include inside #ifdef still counts, since the scan does not evaluate the preprocessor.
    write(QStringLiteral("src/a/y.h"), "#pragma once\n#ifdef Q_OS_WIN\n#include <Windows.h>\n#endif\n");
    write(QStringLiteral("tools/b/z.cpp"), "#include <termios.h>\n#include <cerrno>\n#include <fcntl.h>\n");
    // This file lies in the adapter folder, so its termios.h is not in the expected list.
    write(QStringLiteral("src/platform/p.cpp"), "#include <termios.h>\n");
    QStringList found = platformIncludes(dir.path(), {QStringLiteral("src"), QStringLiteral("tools")});
    // Sorting removes any dependence on the order QDirIterator visits files.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("src/a/x.cpp: #include <sys/ioctl.h>"),
                                  QStringLiteral("src/a/x.cpp: #include <unistd.h>"),
                                  QStringLiteral("src/a/y.h: #include <Windows.h>"),
                                  QStringLiteral("tools/b/z.cpp: #include <fcntl.h>"),
                                  QStringLiteral("tools/b/z.cpp: #include <termios.h>")}));
}

} // namespace
