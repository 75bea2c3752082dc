#pragma once
// A disk that is nearly full, for one folder of a test. While a DiskSpaceLimit lives,
// the files under its folder may take `bytes` more bytes in all: the write that
// reaches the limit takes what still fits (a short write) and every later one fails
// with ENOSPC, as on a real disk with that much room left. It works by standing in
// for write() and pwrite64() in the test program (Qt's files, SQLite and our own
// writers go through them), so it needs no mount and no privileges; programs the
// test starts are not limited.
#include <QString>
#include <cstdint>

namespace tavrin::testing {

class DiskSpaceLimit {
public:
    DiskSpaceLimit(const QString& folder, std::int64_t bytes);
    ~DiskSpaceLimit();
    DiskSpaceLimit(const DiskSpaceLimit&) = delete;
    DiskSpaceLimit& operator=(const DiskSpaceLimit&) = delete;

    // Bytes still free.
    std::int64_t left() const;
};

}  // namespace tavrin::testing
