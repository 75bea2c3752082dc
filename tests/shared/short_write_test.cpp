// A disk with room for part of a file: every writer gives the system's reason ("No
// space left on device") and the file, and a file replaced whole keeps its old
// content. Qt alone reports such a short write as a count, with "Unknown error".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include "compare/results_file.h"
#include "main/folders/data_folder_file.h"
#include "outside/makekeys/key_file_writer.h"
#include "pattern/file_io.h"
#include "support/disk_space/disk_space_limit.h"
#include "workbench/core/drawing_file.h"

namespace tavrin {
namespace {

using testing::DiskSpaceLimit;

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

TEST(ShortWrite, NamesNoSpaceLeftAndTheFile) {
    struct Case {
        const char* writer;
        // Writes well over the room left to `path`; the operator's message, or for the
        // results file (whose caller names the file) the writer's reason.
        std::function<QString(const QString& path)> write;
        bool replaces_whole = true;
    };
    const std::vector<Case> cases = {
        {"extract file",
         [](const QString& path) { return write_file_atomically(path, std::vector<Byte>(65536, 7)); }},
        {"drawing file", [](const QString& path) { return write_drawing_file(path, DrawingRecord{}); }},
        {"folders file",
         [](const QString& path) {
             const QString long_folder = "/" + QString(3000, u'd') + "/";
             return write_folders_file(path, Folders{.data_folder = long_folder, .newpics_folder = long_folder,
                                                     .database_path = long_folder + "p.db"})
                 .value_or(QString());
         }},
        {"key file",
         [](const QString& path) {
             std::string error;
             makekeys::save_key_file(path.toStdString(), std::vector<makekeys::SiftKey>(10), error);
             return QString::fromStdString(error);
         }},
        {"results file",
         [](const QString& path) {
             ResultsFileWriter w(path);
             for (int k = 0; k < 5000; ++k) w.write_pair("FROG_0001HD", "FROG_0002HD", 0.5);
             return w.close() ? QString() : w.error_text();
         },
         false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/file";
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QString message;
        {
            DiskSpaceLimit limit(dir.path(), 1000);  // part of the file fits
            message = c.write(path);
            EXPECT_EQ(limit.left(), 0) << c.writer << ": the room left was used";
        }
        EXPECT_TRUE(message.contains("No space left on device")) << c.writer << ": " << message.toStdString();
        if (!c.replaces_whole) continue;
        EXPECT_TRUE(message.contains(path)) << c.writer << ": " << message.toStdString();
        EXPECT_EQ(contents(path), "old") << c.writer;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file"}) << c.writer << ": nothing left over";
    }
}

}  // namespace
}  // namespace tavrin
