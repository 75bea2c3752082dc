/*
 * Builds a sample project from scratch: its folders, a new database, a settings file, a copied
 * body model and, when asked, the library's extracts. fill_sample_rows writes every row in one
 * transaction. These are the aspects, the algy letters and the score models, plus, for each
 * synthetic animal of the two patterned aspects, a rendered photograph per photo with its
 * encounter, image and cell rows. The summary is filled as rows are made; the caller reads its
 * picture lists and counts. Extraction comes last because it needs the filled database, the body
 * model file and the summary's list of library pictures.
 */
#include "sample_project.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <stdexcept>
#include "shared/database/project_database.h"
#include "library_extracts.h"
#include "sample_score_models.h"
#include "synthetic_animal.h"

namespace tavrin::sample {

namespace {

// One row of the aspects table; the r, theta and sigma fields matter only for the patterned
// aspects.
struct SampleAspect {
    const char* aspect;
    const char* letter;
    const char* cell_type;
    const char* pattern;
    int show_n_spots;
    int from_r, to_r, step_r, from_theta, to_theta, step_theta;
    double sigmax_ratio, sigmay;
};

// The two patterned aspects carry photographs; "LegCode" and "Skin" close the list
// (the comparison loops stop at "Skin").
const SampleAspect kAspects[] = {
    {"Flank", "FL", "lateral", "black_stripe", 30, 4, 10, 3, 0, 165, 15, 0.5, 3.0},
    {"Back", "BK", "dorsal", "black_dots", 30, 3, 12, 1, 0, 0, 0, 0.0, 0.0},
    {"LegCode", "LC", "none", "none", 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0},
    {"Skin", "SK", "none", "none", 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0},
};

// Rows of the algy table. The pair scorer's drivers use a, c, s and k; h belongs to legcode.
const std::pair<const char*, const char*> kAlgy[] = {
    {"pairscan", "a"}, {"compnew_corr", "c"}, {"compnew_spot", "s"}, {"legcode", "h"}, {"CompSift", "k"}};

// Each run prepares the SQL, binds the values in order to its '?' marks, and executes it, throwing
// with the driver's error text at either step. It holds a reference to db, so it must not outlive
// it.
class Inserter {
public:
    explicit Inserter(const ProjectDatabase& db) : db_(db) {}
    void run(const QString& sql, const QVariantList& values) {
        QSqlQuery q(db_.connection());
        if (!q.prepare(sql)) throw std::runtime_error(("cannot prepare " + sql + ": " + q.lastError().text()).toStdString());
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) throw std::runtime_error(("cannot write the sample database: " + q.lastError().text()).toStdString());
    }

private:
    const ProjectDatabase& db_;
};

void make_folder(const QString& path) {
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(path)) throw std::runtime_error(("cannot create the folder " + path).toStdString());
}

// A leg code: four letters and digits, the animal's own, with one character changed
// on some photos as a real reading would.
QString leg_code(int animal, int photo) {
    // v is the animal number multiplied in unsigned arithmetic. Each of its four lowest base-16
    // digits picks a character, and v drops one digit per pass. Animal 1 gives "b42h"; on photo 2,
    // the first library photo, the fourth character comes from the next digit plus 5, giving
    // "b425".
    static const char kChars[] = "abcdefgh12345678";
    QString code;
    unsigned v = unsigned(animal) * 2654435761u;
    for (int i = 0; i < 4; ++i) {
        code += QLatin1Char(kChars[v % 16]);
        v /= 16;
    }
    if (photo == 2) code[3] = QLatin1Char(kChars[(v + 5) % 16]);
    return code;
}

// The animals of one patterned aspect: known IDs for the library, provisional IDs
// (numbers, as an operator gives a new sighting) for the new sightings.
struct SampleAnimal {
    // Two-digit, zero-padded, so animal 1 of the striped aspect is "S01".
    QString known_id;        // "S01" striped, "D01" dotted
    QString provisional_id;  // "1001" ...
    // aspect_index * 1000 + animal: Flank animal 3 gets 3 and Back animal 3 gets 1003, so seeds
    // stay distinct while animals_per_aspect is below 1000.
    std::uint32_t seed = 0;
};

// One photograph's rows: an encounter with the photo's ID and date, the image and its
// cell(s). The striped animals also have a leg-code cell: leg codes are read outside
// the program, so that cell needs no extraction (new sightings "P", library "L").
struct PhotoRows {
    QString image;
    QString id;
    QString dt;
    QString comment;
    QString cell_code;  // AutoMatch of the pattern cell
    QString legcode;    // empty: no leg-code cell
    // "P" for a new sighting and "L" for a library photo.
    QString legcode_automatch;
};

// The encounter must be inserted right before the image, whose encounter_no is
// last_insert_rowid(); any insert between them would link the image to the wrong row. The image
// name also fills the photo column. The pattern cell is named image_letter (for example
// IMG0001_FL), and its facing is R only for side R, so M faces L.
void insert_photo(Inserter& ins, const SampleAspect& a, const PhotoRows& p, const QString& side) {
    ins.run(QStringLiteral("INSERT INTO encounter (ID, mum_id, AutoMatched) VALUES (?, NULL, 0)"), {p.id});
    ins.run(QStringLiteral("INSERT INTO image (image, encounter_no, photo, dt, comments) "
                           "VALUES (?, last_insert_rowid(), ?, ?, ?)"),
            {p.image, p.image, p.dt, p.comment});
    ins.run(QStringLiteral("INSERT INTO cells (cell, image, aspect, side, facing, AutoMatch) VALUES (?, ?, ?, ?, ?, ?)"),
            {p.image + "_" + a.letter, p.image, a.aspect, side, side == "R" ? "R" : "L", p.cell_code});
    if (p.legcode.isEmpty()) return;
    const QString lc = p.image + "_LC";
    // A leg-code cell is always side M, facing L, and its code goes into codes under the same cell
    // name.
    ins.run(QStringLiteral("INSERT INTO cells (cell, image, aspect, side, facing, AutoMatch) "
                           "VALUES (?, ?, 'LegCode', 'M', 'L', ?)"),
            {lc, p.image, p.legcode_automatch});
    ins.run(QStringLiteral("INSERT INTO codes (cell, code) VALUES (?, ?)"), {lc, p.legcode});
}

void insert_score_model(Inserter& ins, const ScoreModel& m) {
    ins.run(QStringLiteral("INSERT INTO stats (aspect, algy_letter, rmu_match, sigma_match, rmu_nonmatch, "
                           "sigma_nonmatch, p) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {m.aspect, m.letter, m.rmu_match, m.sigma_match, m.rmu_nonmatch, m.sigma_nonmatch, m.p});
}

void fill_sample_rows(const ProjectDatabase& db, const QString& folder, const SampleOptions& options,
                      SampleSummary& summary) {
    // Every row below is committed together at the end.
    ProjectDatabase::Transaction tx(db);
    Inserter ins(db);
    for (const SampleAspect& a : kAspects) {
        // Every aspect names kBodyModelName as its model, and dorsal_midline is 1 only for the
        // dorsal cell type (Back).
        ins.run(QStringLiteral(
                    "INSERT INTO aspects (aspect, aspect_letter, cell_type, pattern, show_n_spots, all_green, "
                    "model_fname, dorsal_midline, adjust_extract, no_order, left_right, morphan_code, scale_special, "
                    "scale_mid, scale_overspill, scale_mag, scale_edge, scale_stiff, scale_twist, scale_thin, from_r, "
                    "to_r, step_r, from_theta_deg, to_theta_deg, step_theta_deg, sigmax_ratio, sigmay, merged_only) "
                    "VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0, 0, 0, 0, 1.0, 1.0, 0.5, 1.0, 1.0, 1.0, 0.5, 0.5, ?, ?, ?, ?, "
                    "?, ?, ?, ?, 0)"),
                {a.aspect, a.letter, a.cell_type, a.pattern, a.show_n_spots, kBodyModelName,
                 QString(a.cell_type) == "dorsal" ? 1 : 0, a.from_r, a.to_r, a.step_r, a.from_theta, a.to_theta,
                 a.step_theta, a.sigmax_ratio, a.sigmay});
    }
    for (const auto& [type, letter] : kAlgy) {
        ins.run(QStringLiteral("INSERT INTO algy (type, letter) VALUES (?, ?)"), {type, letter});
    }
    // The image score models go in first; the leg-code model must wait until every striped
    // animal's codes are known.
    for (const ScoreModel& m : image_score_models()) insert_score_model(ins, m);

    // Each animal is first photographed for the library (photos 2 and up, an earlier
    // year, its known ID) and then once more as a new sighting (photo 1, this year, a
    // provisional ID). Its new sighting comes first in name order, so the sighting's
    // comparisons name it as the pending picture and a confirmed match keeps the
    // library's ID (the library animal was photographed first).
    const int photos = 1 + options.library_photos_per_animal;
    std::vector<QStringList> legcodes;
    int image_no = 0;
    // Incremented before use, so the first provisional ID is 1001; numbering carries on across
    // both aspects.
    int provisional = 1000;
    // Only the first two aspects carry photographs; LegCode and Skin get none.
    for (int aspect_index = 0; aspect_index < 2; ++aspect_index) {
        const SampleAspect& a = kAspects[aspect_index];
        const PatternKind kind = aspect_index == 0 ? PatternKind::Stripes : PatternKind::Dots;
        for (int animal = 1; animal <= options.animals_per_aspect; ++animal) {
            SampleAnimal beast;
            beast.known_id = QStringLiteral("%1%2").arg(aspect_index == 0 ? "S" : "D").arg(animal, 2, 10, QChar('0'));
            beast.provisional_id = QString::number(++provisional);
            beast.seed = std::uint32_t(aspect_index * 1000 + animal);
            const AnimalPattern pattern = make_pattern(kind, beast.seed);
            ++summary.animals;
            QStringList codes;
            for (int photo = 1; photo <= photos; ++photo) {
                const bool sighting = photo == 1;
                PhotoRows row;
                // Numbered across all animals and aspects, so an animal's sighting takes the
                // lowest number of its photos.
                row.image = QStringLiteral("IMG%1").arg(++image_no, 4, 10, QChar('0'));
                const QString jpeg = folder + "newpic/" + row.image + ".jpg";
                const QImage picture = render_photo(pattern, pose_for_photo(beast.seed, photo, 800));
                if (!picture.save(jpeg, "JPG", 90)) {
                    throw std::runtime_error(("cannot write the photograph " + jpeg).toStdString());
                }
                ++summary.photos;
                row.id = sighting ? beast.provisional_id : beast.known_id;
                // Month 4 + photo, day animal + 2 * aspect_index, minute photo * 7; Flank animal
                // 1's sighting is dated the fifth month, first day, at 10:07, in the later of the
                // two years.
                row.dt = QStringLiteral("%1-%2-%3T10:%4:00")
                             .arg(sighting ? 2024 : 2022)
                             .arg(4 + photo, 2, 10, QChar('0'))
                             .arg(animal + 2 * aspect_index, 2, 10, QChar('0'))
                             .arg(photo * 7, 2, 10, QChar('0'));
                row.comment = sighting ? QStringLiteral("new sighting, provisional ID %1").arg(row.id)
                                       : QStringLiteral("library photograph of %1").arg(row.id);
                // Every pattern cell starts with code "E", unlike the leg-code cells, which take P
                // or L.
                row.cell_code = QStringLiteral("E");
                if (kind == PatternKind::Stripes) {
                    row.legcode = leg_code(animal, photo);
                    row.legcode_automatch = sighting ? QStringLiteral("P") : QStringLiteral("L");
                    codes << row.legcode;
                    // The leg-code cell is counted as a cell of its own.
                    ++summary.cells;
                }
                // Striped photos alternate sides, odd photos L and even photos R, so a sighting is
                // always L; dotted photos are always M.
                const QString side = kind == PatternKind::Stripes ? (photo % 2 ? "L" : "R") : "M";
                insert_photo(ins, a, row, side);
                (sighting ? summary.sighting_pictures : summary.library_pictures)
                    .push_back({row.image + "_" + a.letter, kind, beast.seed, photo});
                ++summary.cells;
                (sighting ? summary.new_sightings : summary.library_photos) += 1;
            }
            // Only striped animals have codes; dotted animals add nothing to the list.
            if (!codes.isEmpty()) legcodes.push_back(codes);
        }
    }
    insert_score_model(ins, legcode_score_model(legcodes));
    tx.commit();
}

}  // namespace

// Lines end in "\r\n". The r, theta and sigma values are those of the Flank aspect row.
QString sample_settings_text() {
    const char* lines[] = {
        "[korvix settings for the sample project]",
        "MultiAspect=False",
        "tailbase=False",
        "do_blankdist=True",
        "use_cell=False",
        "sum_correl=False",
        "join_only=False",
        "critical_distance=9.0",
        "avg_depth_default=10",
        "from_r=4",
        "to_r=10",
        "step_r=3",
        "from_theta_deg=0",
        "to_theta_deg=165",
        "step_theta_deg=15",
        "sigmax_ratio=0.5",
        "sigmay=3.0",
        "manual_threshval=False",
        "even_pattern=False",
        "default_percent_patterned=50",
        "library_name=cn_",
        "dilate_proportion=0.5",
        "accumulate=1",
        "min_stiffness=0.1",
        "distend_belly=0",
        "oversampling=2",
        "core_rows=128",
        "core_cols=128",
        "LockRoll_value=0",
        "YellowBlack=False",
        "LockYaw_value=0",
        "fixLegCode_value=0",
        "do_highlight=False",
        "reverse_fill=False",
    };
    QString text;
    for (const char* l : lines) text += QLatin1String(l) + QStringLiteral("\r\n");
    return text;
}

SampleSummary create_sample_project(const SampleOptions& options) {
    if (options.folder.isEmpty()) throw std::runtime_error("no folder given for the sample project");
    // Made absolute with forward slashes, so later paths can be joined with '/'.
    QString folder = QDir::fromNativeSeparators(QFileInfo(options.folder).absoluteFilePath());
    if (!folder.endsWith('/')) folder += '/';
    SampleSummary summary;
    summary.database_path = folder + kSampleDatabaseName;
    // An existing database is never overwritten; the caller must pick an empty place.
    if (QFileInfo::exists(summary.database_path)) {
        throw std::runtime_error(("a project database already exists at " + summary.database_path +
                                  "; choose another folder or remove it first")
                                     .toStdString());
    }
    make_folder(folder);
    // newpic/ holds the photographs; the others receive the per-cell files.
    for (const char* sub : {"newpic", "savedraw", "raw", "SiftLib", "oldlib"}) make_folder(folder + sub);

    // The database file is created, then opened, filled and closed before the settings file is
    // written.
    create_project_database(summary.database_path);
    ProjectDatabase db;
    const QString error = db.open(summary.database_path);
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    fill_sample_rows(db, folder, options, summary);
    db.close();

    QFile ini(folder + "korvix.ini");
    // Fails when the file cannot be opened or when the write reports an error.
    if (!ini.open(QIODevice::WriteOnly) || ini.write(sample_settings_text().toUtf8()) < 0) {
        throw std::runtime_error(("cannot write " + ini.fileName()).toStdString());
    }
    ini.close();

    // With an empty or missing source, nothing is copied and no library is extracted. An existing
    // target is removed first, because QFile::copy does not overwrite a file.
    if (!options.body_model_source.isEmpty() && QFileInfo(options.body_model_source).isFile()) {
        const QString target = folder + kBodyModelName;
        QFile::remove(target);
        summary.body_model_copied = QFile::copy(options.body_model_source, target);
        if (!summary.body_model_copied) {
            throw std::runtime_error(("cannot copy the body model to " + target).toStdString());
        }
    }
    // Extraction needs the body model in the folder. library_extracts is set only after
    // extract_library_cells returns, since that call throws on any picture it cannot save.
    if (options.extract_library && summary.body_model_copied) {
        LibraryExtractJob job;
        job.folder = folder;
        job.database = summary.database_path;
        job.tools_folder = options.tools_folder;
        job.pictures = summary.library_pictures;
        job.progress = options.progress;
        extract_library_cells(job);
        summary.library_extracts = int(summary.library_pictures.size());
    }
    return summary;
}

}  // namespace tavrin::sample
