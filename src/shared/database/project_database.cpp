#include "shared/database/project_database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include "database/schema_sql.h"
#include "shared/database/database_failure.h"
#include "shared/database/first_opening.h"
#include "shared/database/open_failure.h"
#include "shared/database/sqlite_library.h"

namespace tavrin {

namespace {

QString next_connection_name() {
    // The atomic keeps names distinct even when databases are made on several threads; the first
    // name is "tavrin_project_1", the next "tavrin_project_2".
    static std::atomic<int> counter{0};
    return QStringLiteral("tavrin_project_%1").arg(++counter);
}

// The schema's "CREATE ... IF NOT EXISTS" and "DROP INDEX IF EXISTS" statements: the
// changes made after project databases were in use, run on every open so that older
// databases gain them.
bool is_added_statement(const QString& statement) {
    // Collapsing whitespace lets the phrase match across line breaks, e.g. "CREATE TABLE\n  IF NOT
    // EXISTS t" becomes "CREATE TABLE IF NOT EXISTS t".
    const QString s = statement.simplified();
    return s.contains(QLatin1String(" IF NOT EXISTS "), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("DROP INDEX IF EXISTS "), Qt::CaseInsensitive);
}

const QStringList& added_schema_statements() {
    // Built once on first use from the same schema text that create_project_database runs in full;
    // later calls return the cached list.
    static const QStringList statements = [] {
        QStringList out;
        for (const QString& s : split_sql_statements(QString::fromUtf8(detail::kSchemaSql)))
            if (is_added_statement(s)) out << s;
        return out;
    }();
    return statements;
}

bool is_identifier_char(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Checks for END as a whole word at the end, e.g. "...; END" is true but "...backend" is false
// because 'k' precedes "end"; the bare text "END" counts.
bool ends_with_word_end(const QString& text) {
    const QString t = text.trimmed();
    if (!t.endsWith(QLatin1String("END"), Qt::CaseInsensitive)) return false;
    return t.size() == 3 || !is_identifier_char(t.at(t.size() - 4));
}

// Accepts "CREATE TRIGGER" and "CREATE TEMP TRIGGER" or "CREATE TEMPORARY TRIGGER", in any case;
// "CREATE TABLE" or a lone "CREATE" gives false.
bool starts_trigger(const QString& text) {
    const QStringList words = text.simplified().split(u' ');
    if (words.size() < 2 || words[0].compare(QLatin1String("CREATE"), Qt::CaseInsensitive) != 0) return false;
    int i = 1;
    if (words[i].compare(QLatin1String("TEMP"), Qt::CaseInsensitive) == 0 ||
        words[i].compare(QLatin1String("TEMPORARY"), Qt::CaseInsensitive) == 0)
        ++i;
    return i < words.size() && words[i].compare(QLatin1String("TRIGGER"), Qt::CaseInsensitive) == 0;
}

// Runs the added statements on an existing database. The layout it had before is
// recorded at its first opening by this version, since the statements change it.
QString bring_up_to_date(const QSqlDatabase& db, const QString& path) {
    try {
        // The layout is read before any statement runs, and only when no first opening is recorded
        // yet, so it reflects the file as it was.
        const std::optional<ProjectLayout> before =
            first_opening_recorded(db) ? std::nullopt : std::optional(layout_of(db));
        QSqlQuery q(db);
        // The statements are not wrapped in a transaction: the first failure stops the run and
        // returns its message, and those already run stay applied.
        for (const QString& statement : added_schema_statements())
            if (!q.exec(statement))
                return QStringLiteral("Cannot bring project database \"%1\" up to date: %2")
                    .arg(path, q.lastError().text());
        // Recorded only after every statement succeeded, so a failed run leaves nothing recorded
        // and the next open reads the layout again.
        if (before) record_first_opening(db, *before);
    } catch (const DatabaseError& e) {
        // A DatabaseError from the layout calls becomes a returned message, like a failed
        // statement.
        return QStringLiteral("Cannot bring project database \"%1\" up to date: %2").arg(path, e.message());
    }
    return {};
}

}  // namespace

// A character state machine: text outside comments is copied into the current statement, quoted
// text is copied whole so a ';' inside it does not split, and a ';' in code ends the statement. In
// a trigger, a ';' is kept until the text ends with the word END, e.g. "CREATE TRIGGER t ... BEGIN
// UPDATE b SET x=1; END;" stays one statement. Empty or comment-only pieces, as from ";;", are
// dropped, and a last statement without ';' is still returned.
QStringList split_sql_statements(const QString& script) {
    enum class State { Code, Single, Double, LineComment, BlockComment };
    State state = State::Code;
    QStringList out;
    QString stmt;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        // A null QChar at the end, so a trailing '-' or '/' never starts a comment.
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        switch (state) {
        case State::LineComment:
            // The line comment's text is dropped, but its newline is kept so the line structure
            // stays.
            if (c == u'\n') {
                state = State::Code;
                stmt += c;
            }
            continue;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                state = State::Code;
                ++i;
                stmt += u' ';
            }
            continue;
        case State::Single:
            stmt += c;
            if (c == u'\'') state = State::Code;  // a doubled quote re-enters at once
            continue;
        case State::Double:
            stmt += c;
            if (c == u'"') state = State::Code;
            continue;
        case State::Code:
            break;
        }
        if (c == u'-' && next == u'-') {
            state = State::LineComment;
            ++i;
        } else if (c == u'/' && next == u'*') {
            state = State::BlockComment;
            ++i;
        } else if (c == u'\'') {
            stmt += c;
            state = State::Single;
        } else if (c == u'"') {
            stmt += c;
            state = State::Double;
        } else if (c == u';') {
            if (starts_trigger(stmt) && !ends_with_word_end(stmt)) {
                stmt += c;
                continue;
            }
            const QString t = stmt.trimmed();
            if (!t.isEmpty()) out << t;
            stmt.clear();
        } else {
            stmt += c;
        }
    }
    const QString t = stmt.trimmed();
    if (!t.isEmpty()) out << t;
    return out;
}

ProjectDatabase::ProjectDatabase() : ProjectDatabase(SqliteCalls::WhereLinked) {}

// The name stays fixed for the object's life and is reused by every reopen.
ProjectDatabase::ProjectDatabase(SqliteCalls calls) : connection_name_(next_connection_name()), sqlite_calls_(calls) {}

ProjectDatabase::~ProjectDatabase() { close(); }

QString ProjectDatabase::open(const QString& path) {
    // An unchanged path keeps the connection, its prepared queries and the generation; any other
    // path closes and reopens.
    if (open_ && path == path_) return {};
    return open_file(path, true);
}

QString ProjectDatabase::open_file(const QString& path, bool must_exist) {
    // Closing first, which runs the release hooks, means that every failure below leaves no
    // database open.
    close();
    if (path.isEmpty()) return QStringLiteral("No project database named.");
    // The folder and existence checks apply only to opening existing files;
    // create_project_database passes false so that SQLite makes the file.
    if (must_exist && QFileInfo(path).isDir())
        return QStringLiteral("Project database \"%1\" is a folder, not a database file.").arg(path);
    if (must_exist && !QFileInfo(path).isFile())
        return QStringLiteral("Project database \"%1\" does not exist.").arg(path);
    if (QString refusal = database_write_refusal(path); !refusal.isEmpty()) return refusal;

    QString error;
    // Before the opening: only a connection made after it can answer the check below.
    prepare_linked_sqlite_check();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            error = database_open_failure(path, db.lastError().text());
        } else {
            // The first statement also proves that the file is an SQLite database.
            QSqlQuery q(db);
            // The chain stops at the first failing statement, so lastError() describes that one. A
            // negative cache_size is in KiB, about 32 MB here.
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                !q.exec(QStringLiteral("PRAGMA busy_timeout=10000")) ||
                // WAL with NORMAL sync stays consistent after a crash; a larger page
                // cache keeps the intake's index updates in memory.
                !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
                !q.exec(QStringLiteral("PRAGMA cache_size=-32000")) ||
                !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                error = database_open_failure(path, q.lastError().text());
            }
            // Statements that use SQLite's own calls need the connection's library to
            // be the one linked here; otherwise they go through Qt.
            if (error.isEmpty()) mark_sqlite_library(db, sqlite_calls_);
            // A new file gets the whole schema from its creator. The statements change
            // the schema, which no open read may hold.
            q.finish();
            // A newly created file skips the upgrade because it is about to receive the full
            // schema.
            if (error.isEmpty() && must_exist) error = bring_up_to_date(db, path);
        }
        if (!error.isEmpty()) db.close();
    }
    if (!error.isEmpty()) {
        QSqlDatabase::removeDatabase(connection_name_);
        return error;
    }
    open_ = true;
    path_ = path;
    // Bumped only on success; ProjectQueries compares it to drop queries prepared on an earlier
    // connection.
    ++generation_;
    return {};
}

void ProjectDatabase::close() {
    if (!open_) return;
    // The hooks run in token order while the connection is still open, and they stay registered
    // for later openings.
    for (auto& [token, hook] : release_hooks_) hook();
    {
        // false means the connection is only looked up, not reopened.
        QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_name_);
    open_ = false;
    path_.clear();
}

QSqlDatabase ProjectDatabase::connection() const {
    if (!open_) throw DatabaseError(QStringLiteral("No project database is open."));
    return QSqlDatabase::database(connection_name_, false);
}

bool ProjectDatabase::checkpoint() const {
    QSqlQuery q(connection());
    const QString sql = QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!q.exec(sql))
        throw DatabaseError(naming_database_file(
            QStringLiteral("Database error in \"%1\": %2").arg(sql, q.lastError().text()), connection()));
    // One row: busy flag, log pages, pages copied.
    return q.next() && q.value(0).toInt() == 0;
}

void ProjectDatabase::exec(const QString& sql) const {
    QSqlQuery q(connection());
    // The message quotes just the first 80 characters of the statement.
    if (!q.exec(sql))
        throw DatabaseError(naming_database_file(
            QStringLiteral("Database error in \"%1\": %2").arg(sql.left(80), q.lastError().text()), connection()));
}

int ProjectDatabase::add_release_hook(std::function<void()> hook) {
    // Tokens start at 1 and only grow, so a removed token is never handed out again by the same
    // object.
    const int token = next_hook_++;
    release_hooks_.emplace(token, std::move(hook));
    return token;
}

void ProjectDatabase::remove_release_hook(int token) { release_hooks_.erase(token); }

// Throws through connection() when no database is open, before any transaction starts.
ProjectDatabase::Transaction::Transaction(const ProjectDatabase& db) : db_(db.connection()) {
    if (!db_.transaction())
        throw DatabaseError(
            naming_database_file(QStringLiteral("Cannot begin a transaction: %1").arg(db_.lastError().text()), db_));
}

ProjectDatabase::Transaction::~Transaction() {
    // Also rolls back when commit() threw, since done_ is set only after a successful commit.
    if (!done_) db_.rollback();
}

void ProjectDatabase::Transaction::commit() {
    if (!db_.commit())
        throw DatabaseError(naming_database_file(QStringLiteral("Cannot commit: %1").arg(db_.lastError().text()), db_));
    done_ = true;
}

void create_project_database(const QString& path) {
    // The existence check comes first so that the cleanup below can never delete a file that was
    // already there.
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("Cannot create project database \"%1\": the file exists.").arg(path));
    try {
        // Declared inside try, so tx and then db are destroyed, rolling back and closing the
        // connection, before the catch block removes the files.
        ProjectDatabase db;
        const QString error = db.open_file(path, false);
        if (!error.isEmpty()) throw DatabaseError(error);
        ProjectDatabase::Transaction tx(db);
        for (const QString& statement : split_sql_statements(QString::fromUtf8(detail::kSchemaSql)))
            db.exec(statement);
        // Written inside the same transaction, so the schema and the record are committed together
        // or not at all.
        record_first_opening(db.connection(), ProjectLayout::New);
        tx.commit();
    } catch (...) {
        // Leave no half-made database behind.
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
        throw;
    }
}

}  // namespace tavrin
