/*
 * Builds a FlankProject from a given project folder or from a sample project made in a temporary
 * folder. read_project reads the settings file, then applies the aspect's first database row on
 * top of it after any field=value overrides, then collects the algorithm letters and one stats row
 * per letter. Every failure goes through fail as a std::runtime_error carrying the reason.
 */
#include "flank_project.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <stdexcept>
#include "main/sample/sample_project.h"
#include "main/settings/aspect_row.h"
#include "main/settings/settings_file.h"
#include "shared/database/project_database.h"

namespace tavrin::bench {

namespace {

[[noreturn]] void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

// Binds values in list order, one per ?; failing to prepare or run throws with the SQL text.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) fail(QStringLiteral("cannot prepare ") + sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) fail(QStringLiteral("cannot run ") + sql);
    return q;
}

// folder must end in a slash, because file names are appended to it directly.
void read_project(const QString& folder, const QString& aspect, const QStringList& overrides, FlankProject& out) {
    QFile ini(folder + QLatin1String(kSettingsFileName));
    if (!ini.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + ini.fileName());
    if (auto e = read_settings_text(out.settings, ini.readAll(), ini.fileName())) fail(*e);

    ProjectDatabase db;
    if (QString e = db.open(folder + QLatin1String(sample::kSampleDatabaseName)); !e.isEmpty()) fail(e);
    QSqlQuery row = run(db.connection(), QStringLiteral("SELECT * FROM aspects WHERE aspect = ? ORDER BY rowid"),
                        {aspect});
    // Only the first matching row, by rowid, is used.
    if (!row.next()) fail(no_aspect_row_message(aspect));
    QSqlRecord record = row.record();
    // Each override splits at its first '=' and the left part must name a column: "sigmay=2.5"
    // sets sigmay to the text 2.5, while "=3" (eq 0) or "sigmay" (eq -1) both fail.
    for (const QString& o : overrides) {
        const qsizetype eq = o.indexOf(u'=');
        const int index = eq > 0 ? record.indexOf(o.left(eq)) : -1;
        if (index < 0) fail(QStringLiteral("\"%1\" does not name a field of the aspect row").arg(o));
        record.setValue(index, o.mid(eq + 1));
    }
    if (auto e = apply_aspect_row(out.settings, aspect, record)) fail(*e);

    // Letters are trimmed; a repeated type keeps the letter of its last row, and other types are
    // ignored.
    QSqlQuery algy = run(db.connection(), QStringLiteral("SELECT type, letter FROM algy ORDER BY rowid"));
    while (algy.next()) {
        const QString type = algy.value(0).toString(), letter = algy.value(1).toString().trimmed();
        if (type == QLatin1String("pairscan")) out.letters.pairscan = letter;
        if (type == QLatin1String("compnew_corr")) out.letters.compnew_corr = letter;
        if (type == QLatin1String("compnew_spot")) out.letters.compnew_spot = letter;
        if (type == QLatin1String("CompSift")) out.letters.compsift = letter;
    }
    QSqlQuery stats = run(db.connection(),
                          QStringLiteral("SELECT algy_letter, rmu_match, sigma_match, rmu_nonmatch, sigma_nonmatch, p "
                                         "FROM stats WHERE aspect = ? ORDER BY rowid"),
                          {aspect});
    while (stats.next()) {
        const QString letter = stats.value(0).toString();
        if (out.stats.count(letter)) continue;  // the first row counts, as in the program
        const ScoreModel m{stats.value(1).toDouble(), stats.value(2).toDouble(), stats.value(3).toDouble(),
                           stats.value(4).toDouble(), stats.value(5).toDouble()};
        // An unusable row is not stored, so a later row of the same letter may still fill it;
        // letters with no usable row stay absent from the map.
        if (m.usable()) out.stats[letter] = m;
    }
}

}  // namespace

FlankProject load_flank_project(const QString& folder, const QString& aspect, const QStringList& overrides) {
    FlankProject out;
    out.aspect = aspect;
    if (!folder.isEmpty()) {
        out.source = folder;
        read_project(folder.endsWith(u'/') ? folder : folder + u'/', aspect, overrides, out);
        return out;
    }
    // The temporary folder is removed when dir goes out of scope, after read_project has copied
    // what is needed into out.
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("cannot make a temporary folder"));
    sample::SampleOptions options;
    options.folder = dir.path();
    options.animals_per_aspect = 1;  // the rows read here do not depend on the pictures
    options.library_photos_per_animal = 1;
    sample::create_sample_project(options);
    out.source = QStringLiteral("the sample project");
    read_project(dir.path() + u'/', aspect, overrides, out);
    return out;
}

}  // namespace tavrin::bench
