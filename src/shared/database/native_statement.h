#pragma once
// One prepared statement on the SQLite connection that a Qt SQL connection holds,
// run through SQLite's own calls. The results intake binds and reads hundreds of
// thousands of values a press; Qt's bound values and cached rows cost several times
// what SQLite does with them. Values are bound and read as Qt binds and reads them
// (text as UTF-16, a null QString as NULL), so rows are the same either way. The
// statement is finalized when the object goes, before the connection can close.
//
// SQLite's calls are made on the handle only when the connection runs on the very
// library this program links (sqlite_library.h); a Qt build carrying its own SQLite
// gets the same statement through a QSqlQuery instead: slower, the same rows.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

namespace tavrin {

class NativeStatement {
public:
    // Throws DatabaseError (naming the database file) when the statement cannot be
    // prepared or the connection is not an SQLite one.
    NativeStatement(const QSqlDatabase& db, const QString& sql, const char* what);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;
    NativeStatement(NativeStatement&& other) noexcept;
    NativeStatement& operator=(NativeStatement&& other) noexcept;

    // Parameters count from 1, as SQLite counts them.
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& value);
    // Text given as UTF-8 (the database's own encoding: nothing to convert); a null
    // array binds NULL, as a null QString does.
    void bind_utf8(int index, const QByteArray& value);
    void bind_null(int index);

    // Steps once: true when a row is there to read, false when the statement is done
    // (it is then reset, keeping its bound values). Throws on an error.
    bool next();
    // Steps to the end (for a statement without rows).
    void run();

    // Columns count from 0.
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    [[noreturn]] void fail(const QString& doing) const;
    void bind_qt(int index, const QVariant& value);

    QSqlDatabase db_;
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    // Set instead of the two above when the connection's SQLite is not ours.
    std::unique_ptr<QSqlQuery> query_;
    bool query_running_ = false;
    const char* what_;
};

}  // namespace tavrin
