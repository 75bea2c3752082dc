/*
 * Tests derive_folders, which turns a database path into a data folder and its "newpic/"
 * subfolder, using a real file and folder on disk. An empty or blank path gives no result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "main/folders/folder_derivation.h"

using namespace tavrin;

TEST(FolderDerivation, FromADatabasePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/";
    QFile db(root + "survey 2024, north.db");
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    ASSERT_TRUE(QDir(root).mkdir("project"));

    struct Case {
        QString path, data, newpics;
    };
    // The missing-path case shows that "newpic/" is appended straight to the kept path, with no
    // slash added.
    const std::vector<Case> cases = {
        // An existing file: its folder.
        {root + "survey 2024, north.db", root, root + "newpic/"},
        // An existing folder is cut like a file.
        {root + "project", root, root + "newpic/"},
        {root + "project/", root + "project/", root + "project/newpic/"},
        // A path naming nothing on disk is kept whole.
        {root + "missing.db", root + "missing.db", root + "missing.dbnewpic/"},
    };
    for (const Case& c : cases) {
        const auto d = derive_folders(c.path);
        ASSERT_TRUE(d) << c.path.toStdString();
        EXPECT_EQ(d->data_folder, c.data) << c.path.toStdString();
        EXPECT_EQ(d->newpics_folder, c.newpics) << c.path.toStdString();
    }
    EXPECT_FALSE(derive_folders(""));
    EXPECT_FALSE(derive_folders("  "));
}
