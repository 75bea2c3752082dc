// The built pairscanx given a folder where a file belongs: it ends with its own exit
// code and a line naming the path, never with an uncaught exception.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "outside/pairscanx/scan_run.h"

namespace {

using namespace tavrin::pairscanx;

TEST(PairscanFolderPath, EndsWithItsCodeAndNamesThePath) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkdir("folder"));
    for (const char* name : {"pending.txt", "library.txt"}) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A\r\n");
    }
    const QString folder = d.filePath("folder");
    struct Case {
        const char* what;
        QString pending, library, settings;
        int code;
    };
    const QString p = d.filePath("pending.txt"), l = d.filePath("library.txt"), s = d.filePath("none.ini");
    for (const Case& c : {Case{"pending list", folder, l, s, kBadList}, Case{"library list", p, folder, s, kBadList},
                          Case{"settings", p, l, folder, kBadSettings}}) {
        QProcess run;
        run.start(QStringLiteral(PAIRSCANX_PATH),
                  {d.path(), c.pending, d.path(), c.library, d.filePath("results.txt"), c.settings, "true"});
        ASSERT_TRUE(run.waitForFinished(30000)) << c.what;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(run.exitCode(), c.code) << c.what;
        const QString err = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_TRUE(err.contains(folder) && err.contains("folder")) << c.what << ": " << err.toStdString();
    }
    // A fingerprint path that is a folder is one "Can't read" line, not a failed run.
    ASSERT_TRUE(d.mkdir("A"));
    QProcess run;
    run.start(QStringLiteral(PAIRSCANX_PATH), {d.path(), p, d.path(), l, d.filePath("results.txt"), s, "true"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), kDone);
    QFile results(d.filePath("results.txt"));
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    EXPECT_TRUE(results.readAll().contains("Can't read fingerprint A"));
}

}  // namespace
