#include "compare/names_lookup.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include "compare/compare_queries.h"

namespace tavrin {

namespace {
// Names per query: well under SQLite's limit on bound values.
constexpr size_t kNamesPerQuery = 400;
}  // namespace

void for_rows_named(const QSqlDatabase& db, const QString& select_where, const std::vector<QString>& names,
                    const char* what, const std::function<void(const QSqlQuery&)>& row) {
    if (names.empty()) return;
    const size_t chunk = std::min(names.size(), kNamesPerQuery);
    // Bound by name: Qt formats a name for every value bound by position.
    QStringList marks;
    for (size_t k = 0; k < chunk; ++k) marks << QStringLiteral(":n") + QString::number(k);
    QSqlQuery q = prepare_or_throw(db, select_where + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), what);
    for (size_t begin = 0; begin < names.size(); begin += chunk) {
        const size_t end = std::min(names.size(), begin + chunk);
        for (size_t k = 0; k < chunk; ++k) q.bindValue(marks[qsizetype(k)], names[std::min(begin + k, end - 1)]);
        exec_or_throw(q, what);
        while (q.next()) row(q);
        q.finish();
    }
}

std::vector<QString> new_names(const std::vector<QString>& names, const std::function<bool(const QString&)>& known) {
    std::vector<QString> out;
    QSet<QString> listed;
    for (const QString& n : names)
        if (!known(n) && !listed.contains(n)) {
            listed.insert(n);
            out.push_back(n);
        }
    return out;
}

QString nocase_key(const QString& name) {
    QString key = name;
    for (QChar& ch : key)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + (u'a' - u'A'));
    return key;
}

}  // namespace tavrin
