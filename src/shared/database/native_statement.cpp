/*
 * Wraps one prepared statement in one of two forms: SQLite's own calls on the connection's sqlite3
 * handle, or a forward-only QSqlQuery when takes_linked_sqlite_calls refuses the handle. Every
 * bind, step and column read checks query_ first and takes the Qt path when it is set. next
 * executes lazily on the first step and resets or finishes at the end, so the same object can be
 * bound and run again. Errors go through fail, which throws DatabaseError naming the action, the
 * statement's label and the database file.
 */
#include "shared/database/native_statement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>
#include "shared/database/database_failure.h"
#include "shared/database/project_database.h"
#include "shared/database/sqlite_library.h"

namespace tavrin {

NativeStatement::NativeStatement(const QSqlDatabase& db, const QString& sql, const char* what) : db_(db), what_(what) {
    // Both forms require the driver handle to be a QVariant of type sqlite3*; only the native form
    // goes on to read the pointer out of it.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(naming_database_file(QString::fromUtf8(what) + QStringLiteral(": not an SQLite connection"), db));
    if (!takes_linked_sqlite_calls(db)) {
        query_ = std::make_unique<QSqlQuery>(db);
        query_->setForwardOnly(true);
        if (!query_->prepare(sql)) fail(QStringLiteral("preparing"));
        return;
    }
    handle_ = *static_cast<sqlite3* const*>(handle.constData());
    if (!handle_) throw DatabaseError(naming_database_file(QString::fromUtf8(what) + QStringLiteral(": no open connection"), db));
    // The length is in bytes, two for each UTF-16 unit; SQLITE_PREPARE_PERSISTENT tells SQLite the
    // statement will be reused many times.
    if (sqlite3_prepare16_v3(handle_, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &statement_,
                             nullptr) != SQLITE_OK)
        fail(QStringLiteral("preparing"));
}

// sqlite3_finalize does nothing with a null statement, so a moved-from object or one on the Qt
// path finalizes nothing; handle_ is borrowed from the connection and is never closed here.
NativeStatement::~NativeStatement() { sqlite3_finalize(statement_); }

NativeStatement::NativeStatement(NativeStatement&& other) noexcept
    : db_(std::move(other.db_)),
      handle_(other.handle_),
      statement_(other.statement_),
      query_(std::move(other.query_)),
      query_running_(other.query_running_),
      what_(other.what_) {
    // Clearing the source's pointer means the statement is finalized once, by this object alone.
    other.statement_ = nullptr;
}

NativeStatement& NativeStatement::operator=(NativeStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized first, because it would be lost once overwritten.
        sqlite3_finalize(statement_);
        db_ = std::move(other.db_);
        handle_ = other.handle_;
        statement_ = other.statement_;
        query_ = std::move(other.query_);
        query_running_ = other.query_running_;
        what_ = other.what_;
        other.statement_ = nullptr;
    }
    return *this;
}

void NativeStatement::fail(const QString& doing) const {
    QString reason;
    if (query_) {
        const QSqlError e = query_->lastError();
        // The driver's own text is preferred; the combined error text is used when the driver gave
        // none.
        reason = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    } else {
        reason = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(handle_)));
    }
    throw DatabaseError(
        naming_database_file(QStringLiteral("%1: %2: %3").arg(QString::fromUtf8(what_), doing, reason), db_));
}

// Qt binds a null QString or QVariant as NULL and text as UTF-16, as the calls below do.
void NativeStatement::bind_qt(int index, const QVariant& value) { query_->bindValue(index - 1, value); }

void NativeStatement::bind(int index, qint64 value) {
    // bind_qt turns SQLite's 1-based index into Qt's 0-based one: parameter 1 becomes Qt index 0.
    if (query_) return bind_qt(index, value);
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) fail(QStringLiteral("binding"));
}

void NativeStatement::bind(int index, double value) {
    if (query_) return bind_qt(index, value);
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) fail(QStringLiteral("binding"));
}

void NativeStatement::bind(int index, const QString& value) {
    // Checked before choosing a path, so both forms bind NULL for a null QString, while an empty,
    // non-null one binds as empty text.
    if (value.isNull()) return bind_null(index);
    if (query_) return bind_qt(index, value);
    // SQLITE_TRANSIENT makes SQLite copy the text, because value may be gone before the statement
    // steps.
    if (sqlite3_bind_text16(statement_, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(QStringLiteral("binding"));
}

void NativeStatement::bind_utf8(int index, const QByteArray& value) {
    if (value.isNull()) return bind_null(index);
    // Qt would bind a QByteArray as a blob; the text it holds is what is meant.
    if (query_) return bind_qt(index, QString::fromUtf8(value));
    if (sqlite3_bind_text(statement_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(QStringLiteral("binding"));
}

void NativeStatement::bind_null(int index) {
    if (query_) return bind_qt(index, QVariant());
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) fail(QStringLiteral("binding"));
}

bool NativeStatement::next() {
    if (query_) {
        // query_running_ records that exec has been done for this run; it is cleared at the end so
        // that the next call executes again with the current bindings.
        if (!query_running_) {
            if (!query_->exec()) fail(QStringLiteral("running"));
            query_running_ = true;
        }
        if (query_->next()) return true;
        query_running_ = false;
        // QSqlQuery::next returns false both at the end of the rows and on an error; a valid
        // lastError tells the two apart.
        const bool failed = query_->lastError().isValid();
        if (failed) fail(QStringLiteral("running"));
        query_->finish();
        return false;
    }
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    // The reset comes before the error check, so the statement is ready for another run even when
    // fail throws; a reset keeps the bound values.
    sqlite3_reset(statement_);
    if (rc != SQLITE_DONE) fail(QStringLiteral("running"));
    return false;
}

// If the statement does return rows, they are stepped through and dropped.
void NativeStatement::run() {
    while (next()) {
    }
}

qint64 NativeStatement::integer(int column) const {
    if (query_) return query_->value(column).toLongLong();
    return sqlite3_column_int64(statement_, column);
}

double NativeStatement::real(int column) const {
    if (query_) return query_->value(column).toDouble();
    return sqlite3_column_double(statement_, column);
}

QString NativeStatement::text(int column) const {
    if (query_) return query_->value(column).toString();
    // A NULL column gives a null pointer and so a null QString. text16 is called before bytes16 so
    // the byte count measures the UTF-16 form; halving it gives the number of QChars.
    const void* data = sqlite3_column_text16(statement_, column);
    if (!data) return {};
    return QString(reinterpret_cast<const QChar*>(data), sqlite3_column_bytes16(statement_, column) / 2);
}

}  // namespace tavrin
