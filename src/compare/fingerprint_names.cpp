/*
 * Lists the fingerprint folder once, at construction, into a set of regular-file names, and then
 * answers each cell from that set. When the listing fails or is cut short, has falls back to a
 * stat per cell.
 */
#include "compare/fingerprint_names.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include "pattern/extract_paths.h"

namespace tavrin {

namespace {

bool is_file(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FingerprintNames::FingerprintNames(const QString& data_folder) : data_folder_(data_folder) {
    DIR* dir = ::opendir(QFile::encodeName(fingerprint_folder(data_folder)).constData());
    if (!dir) return;
    for (;;) {
        // readdir returns null both at the end and on error, and only errno tells the two apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) break;
        bool file = e->d_type == DT_REG;
        // fstatat without AT_SYMLINK_NOFOLLOW follows the link, so a link to a regular file counts
        // and a broken link does not.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {  // the type behind a link, or not told
            struct stat info {};
            file = ::fstatat(::dirfd(dir), e->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (file) files_.insert(e->d_name);
    }
    listed_ = errno == 0;  // a listing cut short counts for nothing
    ::closedir(dir);
    if (!listed_) files_.clear();
}

bool FingerprintNames::has(const QString& cell) const {
    // A name that fails cell_name_error is never looked up, even when a file by that name exists.
    if (!cell_name_error(cell).isEmpty()) return false;
    if (!listed_) return is_file(fingerprint_path(data_folder_, cell));
    return files_.count(QFile::encodeName(cell).toStdString()) > 0;
}

}  // namespace tavrin
