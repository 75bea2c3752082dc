/*
 * Fetches rows for many names through one reusable IN query and drops known or repeated names
 * before the lookup. It also gives names a hash key that compares and hashes ignoring ASCII case,
 * as SQLite's NOCASE does.
 */
#include "compare/names_lookup.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace tavrin {

namespace {
// Names per query: well under SQLite's limit on bound values.
constexpr size_t kNamesPerQuery = 400;
}  // namespace

void for_rows_named(const QSqlDatabase& db, const QString& select_where, const std::vector<QString>& names,
                    const char* what, const std::function<void(const NativeStatement&)>& row) {
    if (names.empty()) return;
    // The statement is prepared once with chunk placeholders; e.g. 1000 names run as 0-399,
    // 400-799 and 800-999, with the last round binding its 200 spare places to the last name
    // again, which IN treats as duplicates.
    const size_t chunk = std::min(names.size(), kNamesPerQuery);
    QStringList marks;
    for (size_t k = 0; k < chunk; ++k) marks << QStringLiteral("?");
    NativeStatement q(db, select_where + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), what);
    for (size_t begin = 0; begin < names.size(); begin += chunk) {
        const size_t end = std::min(names.size(), begin + chunk);
        for (size_t k = 0; k < chunk; ++k) q.bind(int(k) + 1, names[std::min(begin + k, end - 1)]);
        while (q.next()) row(q);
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

namespace {
// Only ASCII letters fold, matching NOCASE; all other characters compare as they are.
char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }
}  // namespace

bool operator==(const NocaseName& a, const NocaseName& b) noexcept {
    const qsizetype n = a.text.size();
    // Folding never changes the length, so a difference in size settles inequality at once.
    if (n != b.text.size()) return false;
    const char16_t* x = reinterpret_cast<const char16_t*>(a.text.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.text.constData());
    for (qsizetype i = 0; i < n; ++i)
        if (folded(x[i]) != folded(y[i])) return false;
    return true;
}

size_t qHash(const NocaseName& name, size_t seed) noexcept {
    // FNV-1a over the folded UTF-16 units.
    size_t h = 0xcbf29ce484222325ull ^ seed;
    const char16_t* p = reinterpret_cast<const char16_t*>(name.text.constData());
    for (qsizetype i = 0; i < name.text.size(); ++i) {
        // Hashing the folded units gives names that are equal under operator== the same hash.
        h ^= folded(p[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace tavrin
