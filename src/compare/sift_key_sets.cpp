/*
 * Turns key files into matcher-ready extracts and fills a SiftKeySet one batch at a time.
 * FillArraysSift walks the cell list from a given index and gathers cells whose key file is a
 * regular file. It gives each one a spare extract's storage, reads them (on the worker pool when
 * one is given) and keeps the readable ones in cell order. The returned index is where the next
 * batch starts. recycle moves a finished batch's extracts into spare, so the next call reads into
 * memory that is already allocated.
 */
#include "compare/sift_key_sets.h"

#include <QFile>
#include <sys/stat.h>
#include "compare/key_cache.h"
#include "pattern/extract_paths.h"

namespace tavrin {

SiftExtract sift_extract(const QString& name, const KeyFile& file) {
    SiftExtract e;
    e.name = name;
    // The count is the number of key points in the file, taken from the file itself rather than
    // from the converted list.
    e.count = Long(file.keys.size());
    e.keys = key_list_of(file);
    return e;
}

void SiftKeySet::recycle() {
    // Moving keeps each extract's key-list storage; FillArraysSift later takes spares from the
    // back.
    for (SiftExtract& e : extracts) spare.push_back(std::move(e));
    extracts.clear();
    unreadable.clear();
}

namespace {

struct Loaded {
    bool ok = false;
    SiftExtract extract;
    QString error;
};

}  // namespace

size_t FillArraysSift(const std::vector<QString>& cells, size_t start, int limit, const QString& data_folder,
                      SiftKeySet& set, PairWorkers* workers, const std::function<void()>& waiting) {
    size_t k = start;
    // The outer loop repeats because unreadable files do not count: with limit 200, 200 files
    // gathered and 3 unreadable, 197 are kept and another round looks for 3 more.
    while (k < cells.size() && int(set.extracts.size()) < limit) {
        // The next cells with a key file, as many as are still wanted; read together.
        struct Todo {
            QString cell, path;
            struct stat seen;  // the key file's, for the check of its copy
        };
        std::vector<Todo> todo;
        const size_t wanted = size_t(limit) - set.extracts.size();
        for (; k < cells.size() && todo.size() < wanted; ++k) {
            const QString& cell = cells[k];
            // Cells whose name cannot be a file name are skipped without touching the disk.
            if (!cell_name_error(cell).isEmpty()) continue;
            const QString path = sift_key_path(data_folder, cell);
            struct stat st {};
            // Only regular files that stat finds are read; missing ones are passed over silently.
            // The stat result travels with the path so the cached copy can be checked against it.
            if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) todo.push_back({cell, path, st});
        }
        std::vector<Loaded> loaded(todo.size());
        // Spares are handed out before any reading starts, so the workers never touch set.spare;
        // when spares run short, the rest start empty.
        for (size_t i = 0; i < loaded.size() && !set.spare.empty(); ++i) {
            loaded[i].extract = std::move(set.spare.back());
            set.spare.pop_back();
        }
        auto load = [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                Loaded& l = loaded[i];
                l.extract.name = todo[i].cell;
                l.ok = read_key_list_cached(todo[i].path, todo[i].seen, l.extract.keys, l.error);
                l.extract.count = l.extract.keys.count;
            }
        };
        if (workers)
            workers->run(todo.size(), 1, load, [&](size_t) {
                if (waiting) waiting();
            });
        else
            load(0, todo.size());
        for (size_t i = 0; i < todo.size(); ++i) {
            if (loaded[i].ok) {
                set.extracts.push_back(std::move(loaded[i].extract));
            } else {
                set.unreadable.push_back(todo[i].path + QStringLiteral(": ") + loaded[i].error);
                set.spare.push_back(std::move(loaded[i].extract));
            }
        }
    }
    return k;
}

}  // namespace tavrin
