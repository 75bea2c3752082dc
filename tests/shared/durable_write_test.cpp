// Files replaced whole reach the disk in the order a power cut needs: the new file is
// synced before its rename and the folder after it. A file reached through a symbolic
// link is replaced where the link leads (the link stays), and it keeps its mode where
// the file system keeps modes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include "compare/results_temp.h"
#include "main/folders/data_folder_file.h"
#include "outside/makekeys/key_file_writer.h"
#include "pattern/file_io.h"
#include "shared/helpers/write_all.h"
#include "support/file_calls/file_call_log.h"
#include "workbench/core/drawing_file.h"

namespace tavrin {
namespace {

using testing::FileCallLog;

struct Writer {
    const char* name;
    std::function<QString(const QString& path)> write;  // empty when done
    bool synced = true;  // false: a work file that its reader syncs where it keeps it
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"folders file",
         [](const QString& path) {
             return write_folders_file(path, Folders{.data_folder = "/a/", .newpics_folder = "/a/n/",
                                                     .database_path = "/a/p.db"})
                 .value_or(QString());
         }},
        {"drawing file", [](const QString& path) { return write_drawing_file(path, DrawingRecord{}); }},
        {"extract file", [](const QString& path) { return write_file_atomically(path, std::vector<Byte>(100, 7)); }},
        {"key file",
         [](const QString& path) {
             std::string error;
             makekeys::save_key_file(path.toStdString(), std::vector<makekeys::SiftKey>(2), error);
             return QString::fromStdString(error);
         },
         false},
    };
    return all;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t mode_of(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QString link_text_of(const QString& path) {
    char text[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, n));
}

TEST(DurableWrite, FileSyncedBeforeItsRenameAndTheFolderAfter) {
    for (const Writer& w : writers()) {
        QTemporaryDir dir;
        write(dir.path() + "/file", "old");
        FileCallLog log(dir.path());
        ASSERT_EQ(w.write(dir.path() + "/file"), QString()) << w.name;
        const QStringList synced{"sync file.part", "rename file.part file", "sync ./"};
        EXPECT_EQ(log.calls(), w.synced ? synced : QStringList{"rename file.part file"}) << w.name;
    }
}

TEST(DurableWrite, ResultsFileSyncedBeforeItsRenameAndTheFolderAfter) {
    QTemporaryDir dir;
    const QString results = dir.path() + "/Asp1MA_results.txt", temp = results_temp_path(results);
    write(temp, "$ pending pending\r\n");
    FileCallLog log(dir.path());
    ASSERT_EQ(put_results_in_place(temp, results), QString());
    const QString name = QFileInfo(temp).fileName();
    EXPECT_EQ(log.calls(), (QStringList{"sync " + name, "rename " + name + " Asp1MA_results.txt", "sync ./"}));
}

// The folders file and the drawing file may be links into another folder (kept with
// the operator's other settings) and private to their owner.
TEST(DurableWrite, LinkAndModeKept) {
    struct Link {
        const char* what;
        QString link_text;  // what the link holds; empty: no link, the file itself
    };
    for (const Writer& w : writers()) {
        for (const Link& l : {Link{"plain file", {}}, Link{"relative link", "real/target"},
                              Link{"absolute link", "(dir)/real/target"}, Link{"link to a link", "second"},
                              Link{"link to nothing yet", "real/new"}}) {
            QTemporaryDir dir;
            ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
            const QString path = dir.path() + "/file", link_text = QString(l.link_text).replace("(dir)", dir.path());
            QString target = path;
            if (link_text == "second") {
                ASSERT_TRUE(QFile::link("real/target", dir.path() + "/second"));
                target = dir.path() + "/real/target";
            } else if (!link_text.isEmpty()) {
                target = link_text.startsWith('/') ? link_text : dir.path() + "/" + link_text;
            }
            if (!link_text.isEmpty()) {
                ASSERT_EQ(::symlink(QFile::encodeName(link_text).constData(), QFile::encodeName(path).constData()), 0);
            }
            const bool existed = !target.endsWith("/new");
            if (existed) {
                write(target, "old");
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
            }
            ASSERT_EQ(w.write(path), QString()) << w.name << ", " << l.what;
            const std::string where = std::string(w.name) + ", " + l.what;
            if (!link_text.isEmpty()) {
                EXPECT_TRUE(QFileInfo(path).isSymLink()) << where;
                EXPECT_EQ(link_text_of(path), link_text) << where;
                EXPECT_FALSE(QFileInfo(target).isSymLink()) << where;
            }
            EXPECT_NE(contents(target), "old") << where << ": the new file is where the link leads";
            EXPECT_EQ(contents(path), contents(target)) << where;
            if (existed) {
                EXPECT_EQ(mode_of(target), 0600u) << where;
            }
            EXPECT_FALSE(QFileInfo::exists(target + ".part")) << where;
        }
    }
}

// A file system without modes refuses to set one, in its own words; it has none to
// keep, so the file is replaced all the same. Any other refusal fails the write and
// leaves the old file.
TEST(DurableWrite, ModeRefusedByAFileSystemWithoutModes) {
    struct Case {
        int error;
        bool written;
    };
    for (const Writer& w : writers()) {
        for (const Case c : {Case{ENOSYS, true}, Case{EOPNOTSUPP, true}, Case{EPERM, true}, Case{EIO, false}}) {
            QTemporaryDir dir;
            const QString path = dir.path() + "/file";
            write(path, "old");
            QString message;
            {
                FileCallLog log(dir.path());
                log.refuse_modes(c.error);
                message = w.write(path);
            }
            const std::string where = std::string(w.name) + ", " + std::strerror(c.error);
            EXPECT_EQ(message.isEmpty(), c.written) << where << ": " << message.toStdString();
            EXPECT_EQ(contents(path) != "old", c.written) << where;
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file"}) << where << ": nothing left over";
        }
    }
}

}  // namespace
}  // namespace tavrin
