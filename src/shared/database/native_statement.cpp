#include "shared/database/native_statement.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include "shared/database/database_failure.h"
#include "shared/database/project_database.h"

namespace tavrin {

NativeStatement::NativeStatement(const QSqlDatabase& db, const QString& sql, const char* what) : db_(db), what_(what) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(naming_database_file(QString::fromUtf8(what) + QStringLiteral(": not an SQLite connection"), db));
    handle_ = *static_cast<sqlite3* const*>(handle.constData());
    if (!handle_) throw DatabaseError(naming_database_file(QString::fromUtf8(what) + QStringLiteral(": no open connection"), db));
    if (sqlite3_prepare16_v3(handle_, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &statement_,
                             nullptr) != SQLITE_OK)
        fail(QStringLiteral("preparing"));
}

NativeStatement::~NativeStatement() { sqlite3_finalize(statement_); }

NativeStatement::NativeStatement(NativeStatement&& other) noexcept
    : db_(std::move(other.db_)), handle_(other.handle_), statement_(other.statement_), what_(other.what_) {
    other.statement_ = nullptr;
}

NativeStatement& NativeStatement::operator=(NativeStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = std::move(other.db_);
        handle_ = other.handle_;
        statement_ = other.statement_;
        what_ = other.what_;
        other.statement_ = nullptr;
    }
    return *this;
}

void NativeStatement::fail(const QString& doing) const {
    const QString reason = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(handle_)));
    throw DatabaseError(
        naming_database_file(QStringLiteral("%1: %2: %3").arg(QString::fromUtf8(what_), doing, reason), db_));
}

void NativeStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) fail(QStringLiteral("binding"));
}

void NativeStatement::bind(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) fail(QStringLiteral("binding"));
}

void NativeStatement::bind(int index, const QString& value) {
    if (value.isNull()) return bind_null(index);
    if (sqlite3_bind_text16(statement_, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(QStringLiteral("binding"));
}

void NativeStatement::bind_utf8(int index, const QByteArray& value) {
    if (value.isNull()) return bind_null(index);
    if (sqlite3_bind_text(statement_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(QStringLiteral("binding"));
}

void NativeStatement::bind_null(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) fail(QStringLiteral("binding"));
}

bool NativeStatement::next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    sqlite3_reset(statement_);
    if (rc != SQLITE_DONE) fail(QStringLiteral("running"));
    return false;
}

void NativeStatement::run() {
    while (next()) {
    }
}

qint64 NativeStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double NativeStatement::real(int column) const { return sqlite3_column_double(statement_, column); }

QString NativeStatement::text(int column) const {
    const void* data = sqlite3_column_text16(statement_, column);
    if (!data) return {};
    return QString(reinterpret_cast<const QChar*>(data), sqlite3_column_bytes16(statement_, column) / 2);
}

}  // namespace tavrin
