#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include "main/program/end_on_signals.h"
#include "main/program/program.h"
#include "review/review_test_files.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;

namespace {

const char* const kChildVariable = "TAVRIN_SIGTERM_CHILD_DB";

}  // namespace

// The child half of MergeSurvivesSigterm: the real program confirms a match in visual
// confirm, says "ready" from inside its event loop and runs until it is ended.
TEST(EndOnSignals, ChildConfirmsAMatchAndRunsUntilEnded) {
    const QString db_path = qEnvironmentVariable(kChildVariable);
    if (db_path.isEmpty()) GTEST_SKIP() << "started by MergeSurvivesSigterm";
    tavrin::testing::qt_test_app();
    const QString folder = QFileInfo(db_path).absolutePath() + "/";
    QTemporaryDir exe_dir;
    tavrin::testing::ScriptedUiPort ui;
    {
        ProgramOptions options = tavrin::testing::test_program_options(exe_dir.path());
        Program program(ui, options);
        FormMain& w = program.window();
        tavrin::testing::point_at_project(w, db_path, folder);
        w.set_checked("chkComb", false);
        w.set_checked(mode_option_name(RunMode::VisualConfirm), true);
        program.driver().cmdStart_click();
        w.control_as<QPushButton>("cmdMatch")->click();
        w.control_as<QPushButton>("cmdContinue")->click();
        ASSERT_EQ(program.state().merge_count, 1);
        QTimer::singleShot(0, [] {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
        run_until_end(ui);
    }
}

// A merge confirmed just before the system ends the program (SIGTERM) is in the
// animal records afterwards: the program applied it and closed the database.
TEST(EndOnSignals, MergeSurvivesSigterm) {
    if (!qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP();
    tavrin::testing::qt_test_app();
    tavrin::testing::FixtureDb fx;
    {
        QFile ini(fx.folder() + "korvix.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("[sample]\r\nMultiAspect=False\r\n");
    }
    for (const char* p : {"P001", "P002", "P003"}) tavrin::testing::write_photo(fx.folder() + "newpic/", p);
    fx.exec("DELETE FROM algy WHERE letter <> 's'");
    fx.exec("INSERT INTO temp (imgPname, imgFname, pname, fname, score) VALUES "
            "('IMG001', 'IMG003', 'IMG001_FL.s', 'IMG003_FL', 0.75)");
    const QString path = fx.path();
    fx.db().close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, path);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=EndOnSignals.ChildConfirmsAMatchAndRunsUntilEnded"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("ready\n") && child.waitForReadyRead(60000)) out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();

    child.terminate();  // SIGTERM
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << (out + child.readAllStandardOutput()).toStdString();
    EXPECT_FALSE(QFile::exists(path + "-wal"));  // the database was closed cleanly

    ProjectDatabase db;
    ASSERT_EQ(db.open(path), QString());
    ProjectQueries q(db);
    // 7B begins with a digit: the pending ID Ab01 survived, on both encounters.
    QSqlQuery check(db.connection());
    ASSERT_TRUE(check.exec("SELECT count(*) FROM encounter WHERE ID = 'Ab01' AND AutoMatched = 1"));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toInt(), 2);
    EXPECT_FALSE(q.any_recorded_merge());
}
