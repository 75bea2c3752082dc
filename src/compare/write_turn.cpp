/*
 * Holds a write transaction that is begun with BEGIN IMMEDIATE and either committed or rolled back
 * by the destructor. Both BEGIN and COMMIT go through run_waiting. It lowers SQLite's busy timeout
 * to short attempts, handles window events between busy failures and restores the normal timeout
 * afterwards. Any other error is thrown as a DatabaseError.
 */
#include "compare/write_turn.h"

#include <QSqlError>
#include <QSqlQuery>
#include "shared/database/database_failure.h"

namespace tavrin {

namespace {

// Each attempt waits this long inside SQLite, then events are handled again.
constexpr int kAttemptMs = 100;
// This is the timeout in force outside run_waiting, and it is set back after each statement.
constexpr int kNormalBusyMs = 10000;

bool is_busy(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
    bool ok = false;
    const int n = code.toInt(&ok);
    // The low byte is the primary result code: extended code 517 (2·256 + 5) has low byte 5, so it
    // counts as busy.
    if (ok && ((n & 0xff) == 5 || (n & 0xff) == 6)) return true;
    // When the code is not numeric or not 5 or 6, the message text decides.
    const QString text = e.text();
    return text.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

void set_busy_timeout(const QSqlDatabase& db, int ms) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
}

}  // namespace

QString WriteTurn::waiting_caption() {
    return QStringLiteral("waiting for another tavrin instance to finish writing to the project database");
}

WriteTurn::WriteTurn(ProjectDatabase& db, UiPort& ui, CompareProgress& progress)
    : db_(db.connection()), ui_(ui), progress_(progress) {
    run_waiting(QStringLiteral("BEGIN IMMEDIATE"));
}

WriteTurn::~WriteTurn() {
    // done_ is set only after COMMIT succeeds, so a commit that throws still leads to a rollback
    // here.
    if (done_) return;
    QSqlQuery q(db_);
    q.exec(QStringLiteral("ROLLBACK"));
}

void WriteTurn::commit() {
    run_waiting(QStringLiteral("COMMIT"));
    done_ = true;
}

void WriteTurn::run_waiting(const QString& sql) {
    set_busy_timeout(db_, kAttemptMs);
    for (;;) {
        QSqlQuery q(db_);
        if (q.exec(sql)) break;
        const QSqlError e = q.lastError();
        if (!is_busy(e)) {
            // The normal timeout is restored before throwing, so later statements do not keep the
            // short one.
            set_busy_timeout(db_, kNormalBusyMs);
            throw DatabaseError(
                naming_database_file(QStringLiteral("Database error in \"%1\": %2").arg(sql, e.text()), db_));
        }
        // The caption is set only on the first busy attempt; later attempts just handle events
        // again.
        if (!waited_) progress_.set_caption(waiting_caption());
        waited_ = true;
        ui_.pump_events();
    }
    set_busy_timeout(db_, kNormalBusyMs);
}

}  // namespace tavrin
