#include "compare/finished_results.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include "compare/compare_queries.h"
#include "compare/results_temp.h"
#include "compare/write_turn.h"
#include "shared/database/database_failure.h"

namespace tavrin {

QByteArray results_digest(const QString& path, QString* why) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        if (why) *why = file.errorString();
        return {};
    }
    return hash.result().toHex();
}

void mark_results_finished(const QSqlDatabase& db, const QString& results_file, const QByteArray& digest) {
    QSqlQuery q = prepare_or_throw(db,
                                   QStringLiteral("INSERT OR REPLACE INTO finished_results (results_file, digest, "
                                                  "date_time) VALUES (:pFile, :pDigest, :pWhen)"),
                                   "finished_results");
    q.bindValue(QStringLiteral(":pFile"), results_file);
    q.bindValue(QStringLiteral(":pDigest"), QString::fromLatin1(digest));
    q.bindValue(QStringLiteral(":pWhen"), QDateTime::currentDateTime().toString(Qt::ISODate));
    exec_or_throw(q, "finished_results");
}

bool results_finished(const QSqlDatabase& db, const QString& results_file, const QByteArray& digest) {
    QSqlQuery q = prepare_or_throw(
        db, QStringLiteral("SELECT 1 FROM finished_results WHERE results_file = :pFile AND digest = :pDigest"),
        "finished_results");
    q.bindValue(QStringLiteral(":pFile"), results_file);
    q.bindValue(QStringLiteral(":pDigest"), QString::fromLatin1(digest));
    exec_or_throw(q, "finished_results");
    const bool found = q.next();
    q.finish();
    return found;
}

namespace {

// The project's commits reach the disk only at checkpoints (WAL with NORMAL sync),
// which is safe for the database itself. A commit that vouches for a file about to
// be renamed into place must be on the disk before the rename: otherwise a power cut
// can leave the whole file without its mark, and it would be set aside as cut off.
class SyncedCommits {
public:
    explicit SyncedCommits(const QSqlDatabase& db) : db_(db) { set(QStringLiteral("FULL")); }
    ~SyncedCommits() {
        try {
            set(QStringLiteral("NORMAL"));
        } catch (const DatabaseError&) {
            // The connection keeps syncing every commit: slower, never less safe.
        }
    }
    SyncedCommits(const SyncedCommits&) = delete;
    SyncedCommits& operator=(const SyncedCommits&) = delete;

private:
    void set(const QString& level) {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("PRAGMA synchronous=") + level))
            throw DatabaseError(naming_database_file(
                QStringLiteral("Cannot set the database's sync level: %1").arg(q.lastError().text()), db_));
    }
    QSqlDatabase db_;
};

}  // namespace

QString place_finished_results(CompareRun& run, const QString& temp_path, const QString& results_path) {
    // A step that wrote nothing leaves no file and needs no mark.
    if (QFile::exists(temp_path)) {
        QString why;
        const QByteArray digest = results_digest(temp_path, &why);
        if (digest.isEmpty()) return QStringLiteral("%1: %2").arg(temp_path, why);
        // Marked first: cut off before the rename, the mark names a content that no
        // file under the real name has.
        SyncedCommits synced(run.queries.database());
        WriteTurn turn(run.queries.project(), run.ui, run.progress);
        mark_results_finished(run.queries.database(), QFileInfo(results_path).fileName(), digest);
        turn.commit();
    }
    return put_results_in_place(temp_path, results_path);
}

}  // namespace tavrin
