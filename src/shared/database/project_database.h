#pragma once
// The connection to one project database (SQLite through Qt SQL).
//
// Each ProjectDatabase owns its own uniquely named Qt connection, so several can be
// open at once (also on the same file: WAL journal and a 10 s busy timeout let
// program instances share a database). open() keeps the connection when the path is
// unchanged and reopens only when it changes, because a reopen invalidates every
// prepared query; objects holding prepared queries register a release hook that runs
// just before the connection goes away.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>
#include "shared/database/sqlite_library.h"

namespace tavrin {

// A failed database operation. message() is meant for the operator.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class ProjectDatabase {
public:
    ProjectDatabase();
    // `calls` says where statements may use SQLite's own calls (sqlite_library.h): a
    // test gives ThroughQt to take the path of a Qt build that carries its own SQLite.
    explicit ProjectDatabase(SqliteCalls calls);
    ~ProjectDatabase();
    ProjectDatabase(const ProjectDatabase&) = delete;
    ProjectDatabase& operator=(const ProjectDatabase&) = delete;

    // Opens the existing database file at `path`. When already open on that path
    // nothing happens. Returns an empty string on success, else a message; on
    // failure no database is open.
    QString open(const QString& path);
    void close();

    bool is_open() const { return open_; }
    const QString& path() const { return path_; }
    // Counts successful (re)openings; prepared queries belong to one generation.
    int generation() const { return generation_; }

    // The Qt connection (throws DatabaseError when none is open).
    QSqlDatabase connection() const;

    // Runs one statement that takes no values. Throws DatabaseError.
    void exec(const QString& sql) const;

    // Copies the write-ahead log into the database file and empties it, so that a copy
    // of the ".db" file alone holds everything written so far. False when another
    // connection kept part of the log (the file is then not a complete backup).
    bool checkpoint() const;

    // Called just before the connection is closed; returns a token for removal.
    int add_release_hook(std::function<void()> hook);
    void remove_release_hook(int token);

    // One transaction; rolls back unless commit() was called.
    class Transaction {
    public:
        explicit Transaction(const ProjectDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        QSqlDatabase db_;
        bool done_ = false;
    };

private:
    friend void create_project_database(const QString& path);
    QString open_file(const QString& path, bool must_exist);

    QString connection_name_;
    SqliteCalls sqlite_calls_;
    QString path_;
    bool open_ = false;
    int generation_ = 0;
    int next_hook_ = 1;
    std::map<int, std::function<void()>> release_hooks_;
};

// Creates a new, empty project database with the full schema and the saved action
// queries. Refuses a path where a file already exists. Throws DatabaseError.
void create_project_database(const QString& path);

// Splits an SQL script into statements at ";" outside quotes and comments; a
// CREATE TRIGGER statement runs to its "END;". Comment-only pieces are dropped.
QStringList split_sql_statements(const QString& script);

}  // namespace tavrin
