#pragma once
// A write transaction that takes the project database's write lock at its start
// (BEGIN IMMEDIATE). A transaction that reads first and writes later fails at once
// when another program instance has written in between; taking the lock first only
// ever waits. While another instance holds the lock the caption says so and waiting
// events are handled; it waits as long as that takes instead of failing.
#include "compare/compare_progress.h"
#include "shared/database/project_database.h"
#include "shared/ui_port.h"

namespace tavrin {

class WriteTurn {
public:
    WriteTurn(ProjectDatabase& db, UiPort& ui, CompareProgress& progress);
    ~WriteTurn();  // rolls back unless committed
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    void commit();
    // True when the lock was not free at once (the waiting caption was shown).
    bool waited() const { return waited_; }

    static QString waiting_caption();

private:
    void run_waiting(const QString& sql);

    QSqlDatabase db_;
    UiPort& ui_;
    CompareProgress& progress_;
    bool done_ = false;
    bool waited_ = false;
};

}  // namespace tavrin
