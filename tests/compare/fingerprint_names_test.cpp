#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "compare/fingerprint_names.h"
#include "pattern/extract_paths.h"

namespace tavrin {
namespace {

// The listing answers as a look-up of each file would: regular files and links to
// them count; folders, dangling links, missing files and unusable names do not.
TEST(FingerprintNames, TheListingAnswersAsALookUpOfEachFile) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/";
    const QString folder = fingerprint_folder(data);
    ASSERT_TRUE(QDir().mkpath(folder + "FOLDER_HD"));
    for (const char* name : {"A_HD", "B_HD"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(folder + "A_HD", folder + "LINK_HD"));
    ASSERT_TRUE(QFile::link(folder + "NONE_HD", folder + "DANGLING_HD"));

    const FingerprintNames names(data);
    for (const char* cell : {"A_HD", "B_HD", "LINK_HD"}) EXPECT_TRUE(names.has(cell)) << cell;
    for (const char* cell : {"FOLDER_HD", "DANGLING_HD", "NONE_HD", "a_HD", "", "../oldlib/A_HD"})
        EXPECT_FALSE(names.has(cell)) << cell;

    // A data folder without a fingerprint folder has no fingerprints.
    QTemporaryDir empty;
    EXPECT_FALSE(FingerprintNames(empty.path() + "/").has("A_HD"));
}

}  // namespace
}  // namespace tavrin
