/*
 * Tests the DataFolder.txt file, which keeps three paths on three CR LF lines: the data folder,
 * the database path and the new-pictures folder. The text reads back through parse_folders_file
 * and read_folders_file. folders_file_path and folders_file_read_path choose between the
 * executable's folder and a configuration folder. Every successful write_folders_file call here
 * gives a false result, which the tests assert.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "main/folders/data_folder_file.h"

using namespace tavrin;

TEST(DataFolderFile, ThreeCrLfLinesAndRoundTrip) {
    // Commas and a blank before the slash are kept exactly as written, with no quoting.
    const Folders f{.data_folder = "/data/my, folder /",
                    .newpics_folder = "/data/my, folder /newpic/",
                    .database_path = "/data/my, folder /zoo survey.db"};
    const QByteArray text = folders_file_text(f);
    // The file order is data, database, new pictures, which is not the field order in Folders.
    EXPECT_EQ(text, "/data/my, folder /\r\n/data/my, folder /zoo survey.db\r\n/data/my, folder /newpic/\r\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/sub/DataFolder.txt";  // the folder is made when needed
    ASSERT_FALSE(write_folders_file(path, f));
    const auto back = read_folders_file(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data_folder, f.data_folder);
    EXPECT_EQ(back->database_path, f.database_path);
    EXPECT_EQ(back->newpics_folder, f.newpics_folder);

    // Rewriting replaces the file whole.
    ASSERT_FALSE(write_folders_file(path, Folders{.data_folder = "/a/", .newpics_folder = "/a/newpic/", .database_path = "/a/b.db"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "/a/\r\n/a/b.db\r\n/a/newpic/\r\n");

    // A non-ASCII path written as UTF-8 reads back unchanged.
    const QString non_ascii = QString::fromUtf8("/daten/M\xc3\xa4use/");
    ASSERT_FALSE(write_folders_file(path, Folders{.data_folder = non_ascii, .newpics_folder = "", .database_path = ""}));
    EXPECT_EQ(read_folders_file(path)->data_folder, non_ascii);
}

// A file kept in a single-byte code page reads as korvix.ini does, and is written back
// with the same characters.
TEST(DataFolderFile, Latin1FileKeepsItsCharacters) {
    // These bytes are not valid UTF-8. parse_folders_file reads them in a single-byte code page
    // and gives the same string as the UTF-8 literal on the next line.
    const Folders f = parse_folders_file("/daten/M\xfcller/\r\n/daten/M\xfcller/p.db\r\n/daten/M\xfcller/newpic/\r\n");
    const QString folder = QString::fromUtf8("/daten/M\xc3\xbcller/");
    EXPECT_EQ(f.data_folder, folder);
    EXPECT_EQ(f.database_path, folder + "p.db");
    EXPECT_EQ(f.newpics_folder, folder + "newpic/");
    EXPECT_FALSE(folders_file_text(f).contains("\xef\xbf\xbd"));  // no U+FFFD
    // Writing that string and parsing it again keeps the data folder.
    EXPECT_EQ(parse_folders_file(folders_file_text(f)).data_folder, folder);
}

TEST(DataFolderFile, MissingFileAndShortFiles) {
    EXPECT_FALSE(read_folders_file("/no/such/DataFolder.txt"));
    // Lines ending in LF alone are accepted as well.
    const Folders lf = parse_folders_file("/d/\n/d/x.db\n/d/newpic/\n");
    EXPECT_EQ(lf.database_path, "/d/x.db");
    EXPECT_EQ(lf.newpics_folder, "/d/newpic/");
    // Lines missing from a short file leave their fields empty instead of making the parse fail.
    const Folders short_file = parse_folders_file("/d/\r\n");
    EXPECT_EQ(short_file.data_folder, "/d/");
    EXPECT_EQ(short_file.database_path, "");
    EXPECT_EQ(short_file.newpics_folder, "");
}

TEST(DataFolderFile, BesideTheExecutableWhenWritableElseConfigFolder) {
    QTemporaryDir exe, config;
    ASSERT_TRUE(exe.isValid() && config.isValid());
    const QString beside = exe.path() + "/DataFolder.txt";
    const QString in_config = config.path() + "/DataFolder.txt";
    // With both folders writable, writing and reading both go beside the executable.
    EXPECT_EQ(folders_file_path(exe.path(), config.path()), beside);
    EXPECT_EQ(folders_file_read_path(exe.path(), config.path()), beside);
    // No such executable folder: the configuration folder.
    EXPECT_EQ(folders_file_path(exe.path() + "/none", config.path()), in_config);
}

TEST(DataFolderFile, ReadOnlyExecutableFolder) {
    QTemporaryDir exe, config;
    ASSERT_TRUE(exe.isValid() && config.isValid());
    const QString beside = exe.path() + "/DataFolder.txt";
    const QString in_config = config.path() + "/DataFolder.txt";
    // A read-only executable folder holding a file: write to the configuration
    // folder, and read from there once that file exists.
    ASSERT_FALSE(write_folders_file(beside, Folders{.data_folder = "/old/", .newpics_folder = "", .database_path = ""}));
    // The executable folder becomes read-only after a file is written there, so the old file stays
    // readable while new writes must go elsewhere.
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(exe.path()).isWritable()) GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_EQ(folders_file_path(exe.path(), config.path()), in_config);
    EXPECT_EQ(folders_file_read_path(exe.path(), config.path()), beside);
    ASSERT_FALSE(write_folders_file(in_config, Folders{.data_folder = "/new/", .newpics_folder = "", .database_path = ""}));
    EXPECT_EQ(folders_file_read_path(exe.path(), config.path()), in_config);
    // Write permission is restored so QTemporaryDir can remove the folder.
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
