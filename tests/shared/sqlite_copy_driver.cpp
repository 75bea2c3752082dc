/*
 * A minimal Qt SQL driver whose every SQLite call goes through a chosen SqliteCopy table,
 * registered under the name QSQLITE. linked() fills the table from the linked library; apart()
 * loads the same library file again into a fresh dlmopen namespace and looks each call up there.
 * CopyDriver owns one connection and hands it to each CopyResult, which prepares, binds and steps
 * a statement forward only. Driver, results and creator hold references to the copy, so it must
 * outlive them all.
 */
#include "sqlite_copy_driver.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreatorBase>
#include <QSqlError>
#include <QSqlResult>
#include <QVariant>
#include <dlfcn.h>
#include <optional>

Q_DECLARE_OPAQUE_POINTER(sqlite3*)
Q_DECLARE_METATYPE(sqlite3*)

namespace tavrin::testing {

// Built once, on first use, from the addresses of the linked calls; the X-macro keeps this list in
// step with the struct's members.
const SqliteCopy& SqliteCopy::linked() {
    static const SqliteCopy copy = [] {
        SqliteCopy c;
#define TAVRIN_SQLITE_COPY_LINKED(name) c.name = &sqlite3_##name;
        TAVRIN_SQLITE_COPY_CALLS(TAVRIN_SQLITE_COPY_LINKED)
#undef TAVRIN_SQLITE_COPY_LINKED
        return c;
    }();
    return copy;
}

const SqliteCopy* SqliteCopy::apart() {
#ifdef __GLIBC__
    static const std::optional<SqliteCopy> copy = []() -> std::optional<SqliteCopy> {
        Dl_info info{};
        // dladdr names the file that supplies the linked sqlite3_open_v2, so the second copy is
        // loaded from that same file.
        if (!dladdr(reinterpret_cast<void*>(&sqlite3_open_v2), &info) || !info.dli_fname) return std::nullopt;
        // A namespace of its own: nothing the copy calls resolves to the linked library.
        // Never closed: the test program may hold its connections to the end.
        void* library = dlmopen(LM_ID_NEWLM, info.dli_fname, RTLD_NOW | RTLD_LOCAL);
        if (!library) return std::nullopt;
        SqliteCopy c;
#define TAVRIN_SQLITE_COPY_APART(name)                                                             \
    c.name = reinterpret_cast<decltype(&sqlite3_##name)>(dlsym(library, "sqlite3_" #name));        \
    if (!c.name) return std::nullopt;
        // Any call missing from the copy makes the whole copy unavailable, never half-filled.
        TAVRIN_SQLITE_COPY_CALLS(TAVRIN_SQLITE_COPY_APART)
#undef TAVRIN_SQLITE_COPY_APART
        if (c.open_v2 == &sqlite3_open_v2) return std::nullopt;
        return c;
    }();
    // Tried only once: a failure returns null on every later call as well.
    return copy ? &*copy : nullptr;
#else
    return nullptr;
#endif
}

namespace {

class CopyResult : public QSqlResult {
public:
    CopyResult(const QSqlDriver* driver, const SqliteCopy& copy, sqlite3* db)
        : QSqlResult(driver), copy_(copy), db_(db) {}
    ~CopyResult() override { copy_.finalize(statement_); }

protected:
    bool prepare(const QString& sql) override {
        copy_.finalize(statement_);
        statement_ = nullptr;
        setActive(false);
        // The length is in bytes: 10 UTF-16 units give 20. Blank or comment-only SQL prepares with
        // SQLITE_OK but no statement, and that counts as failure.
        const int rc = copy_.prepare16_v2(db_, sql.utf16(), int(sql.size() * 2), &statement_, nullptr);
        return rc == SQLITE_OK ? statement_ != nullptr : failed(rc);
    }

    bool exec() override {
        if (!statement_) return false;
        // Reset and clear first, so a second exec neither resumes the old run nor keeps earlier
        // bindings.
        copy_.reset(statement_);
        copy_.clear_bindings(statement_);
        const QVariantList values = boundValues();
        for (int i = 0; i < values.size(); ++i)
            if (const int rc = bind(i + 1, values[i]); rc != SQLITE_OK) return failed(rc);
        // The first step, as Qt's own driver takes it: an error there fails exec().
        const int rc = copy_.step(statement_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            failed(rc);
            copy_.reset(statement_);
            return false;
        }
        // A row found by this first step is kept, not skipped: for a one-row SELECT the first
        // fetchNext returns it without stepping, and the second steps to DONE.
        row_waiting_ = rc == SQLITE_ROW;
        done_ = rc == SQLITE_DONE;
        setAt(QSql::BeforeFirstRow);
        // A statement with result columns counts as a select even when it yields no rows.
        setSelect(copy_.column_count(statement_) > 0);
        setActive(true);
        return true;
    }

    bool reset(const QString& sql) override { return prepare(sql) && exec(); }

    bool fetchNext() override {
        if (!statement_ || done_) return false;
        if (row_waiting_) {
            row_waiting_ = false;
            setAt(at() + 1);
            return true;
        }
        const int rc = copy_.step(statement_);
        if (rc == SQLITE_ROW) {
            setAt(at() + 1);
            return true;
        }
        // DONE and an error both end the result; only an error sets lastError.
        if (rc != SQLITE_DONE) failed(rc);
        copy_.reset(statement_);
        done_ = true;
        setAt(QSql::AfterLastRow);
        return false;
    }
    // Forward only: just the next row can be reached, and fetchLast always fails.
    bool fetch(int row) override { return row == at() + 1 && fetchNext(); }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchLast() override { return false; }

    QVariant data(int column) override {
        switch (copy_.column_type(statement_, column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return QVariant(qint64(copy_.column_int64(statement_, column)));
        case SQLITE_FLOAT: return copy_.column_double(statement_, column);
        // BLOB and text are both read as UTF-16 text; the byte count halves into characters.
        default: {
            const auto* text = static_cast<const QChar*>(copy_.column_text16(statement_, column));
            return QString(text, copy_.column_bytes16(statement_, column) / 2);
        }
        }
    }
    bool isNull(int column) override { return copy_.column_type(statement_, column) == SQLITE_NULL; }
    int size() override { return -1; }
    // changes() reports the connection's latest INSERT, UPDATE or DELETE, not necessarily this
    // statement's.
    int numRowsAffected() override { return copy_.changes(db_); }
    void detachFromResultSet() override {
        if (statement_) copy_.reset(statement_);
    }

private:
    // Bool and the integer types bind as 64-bit integers, floats as doubles; all else, QString
    // included, as UTF-16 text that SQLite copies (SQLITE_TRANSIENT), so the temporary may die
    // after the call.
    int bind(int index, const QVariant& value) {
        if (value.isNull()) return copy_.bind_null(statement_, index);
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return copy_.bind_int64(statement_, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return copy_.bind_double(statement_, index, value.toDouble());
        default: {
            const QString text = value.toString();
            return copy_.bind_text16(statement_, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }

    // Records the connection's latest message with the code as native error text; returns false so
    // callers can pass it on.
    bool failed(int rc) {
        const auto* message = static_cast<const char16_t*>(copy_.errmsg16(db_));
        setLastError(QSqlError(QStringLiteral("SQLite copy"), QString::fromUtf16(message), QSqlError::StatementError,
                               QString::number(rc)));
        return false;
    }

    const SqliteCopy& copy_;
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    bool row_waiting_ = false;  // the step in exec() found a row not fetched yet
    bool done_ = false;
};

class CopyDriver : public QSqlDriver {
public:
    explicit CopyDriver(const SqliteCopy& copy) : copy_(copy) {}
    ~CopyDriver() override { close(); }

    bool hasFeature(DriverFeature feature) const override {
        return feature == PreparedQueries || feature == PositionalPlaceholders || feature == Unicode;
    }
    // Only the database name is used, and a missing file is created.
    bool open(const QString& name, const QString&, const QString&, const QString&, int, const QString&) override {
        if (copy_.open_v2(name.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            setLastError(QSqlError(QStringLiteral("SQLite copy"), QString::fromUtf16(static_cast<const char16_t*>(
                                                                      copy_.errmsg16(db_))),
                                   QSqlError::ConnectionError));
            // open_v2 can hand back a connection even on failure, so close() releases it.
            close();
            setOpenError(true);
            return false;
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override {
        // close_v2 ignores null and, while statements remain unfinalized, defers the real close
        // until they are.
        copy_.close_v2(db_);
        db_ = nullptr;
        setOpen(false);
    }
    // Each result keeps the connection that was open when it was created.
    QSqlResult* createResult() const override { return new CopyResult(this, copy_, db_); }
    QVariant handle() const override { return QVariant::fromValue(db_); }

private:
    const SqliteCopy& copy_;
    sqlite3* db_ = nullptr;
};

class CopyDriverCreator : public QSqlDriverCreatorBase {
public:
    explicit CopyDriverCreator(const SqliteCopy& copy) : copy_(copy) {}
    QSqlDriver* createObject() const override { return new CopyDriver(copy_); }

private:
    const SqliteCopy& copy_;
};

}  // namespace

SqliteCopyAsQsqlite::SqliteCopyAsQsqlite(const SqliteCopy& copy) {
    // Registering for QSQLITE replaces Qt's own plugin for new connections; the destructor
    // registers null for that name, which removes this creator.
    QSqlDatabase::registerSqlDriver(QStringLiteral("QSQLITE"), new CopyDriverCreator(copy));
}

SqliteCopyAsQsqlite::~SqliteCopyAsQsqlite() { QSqlDatabase::registerSqlDriver(QStringLiteral("QSQLITE"), nullptr); }

}  // namespace tavrin::testing
