/*
 * Fills a schema-only project database with library animals, pending animals and the temp
 * comparison rows, all in one transaction, and returns counts of what it wrote. ProjectWriter
 * holds three prepared inserts and a running encounter number. Each picture() call adds the cells
 * it writes to a vector. Those vectors then drive the temp rows.
 */
#include "review_library_project.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace tavrin::bench {

namespace {

struct BenchCell {
    QString cell, image, letter, side;
};

// Throws std::runtime_error with the driver's error text if preparation fails, so a caller never
// holds an unprepared query.
QSqlQuery prepared(ProjectDatabase& db, const QString& sql) {
    QSqlQuery q(db.connection());
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

// Values bind by position from 0 in list order; a failed execution throws with the driver's error
// text.
void exec(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

class ProjectWriter {
public:
    // Writes one 64 by 48 dark green JPEG, newpic/photo.jpg, which every picture's photo file
    // links to.
    explicit ProjectWriter(testing::FixtureDb& fx)
        : newpic_(fx.folder() + "newpic/"),
          encounter_(prepared(fx.db(), "INSERT INTO encounter (encounter_no, ID) VALUES (?, ?)")),
          image_(prepared(fx.db(), "INSERT INTO image (image, encounter_no, photo, dt) VALUES (?, ?, ?, ?)")),
          cell_(prepared(fx.db(), "INSERT INTO cells (cell, image, aspect, side, facing, AutoMatch)"
                                  " VALUES (?, ?, ?, ?, 'L', ?)")) {
        QDir().mkpath(newpic_);
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        photo.save(newpic_ + "photo.jpg", "JPG", 90);
    }

    // Encounters are numbered 1, 2, 3 in call order, and that number is stored as encounter_no.
    int encounter(const QString& id) {
        exec(encounter_, {++encounters_, id});
        return encounters_;
    }

    // One picture with a Head cell (side M) and a Flank cell (side L or R).
    void picture(const QString& image, int encounter_no, const QString& dt, const QString& flank_side,
                 const QString& automatch, std::vector<BenchCell>& out) {
        const QString photo = "P_" + image;
        exec(image_, {image, encounter_no, photo, dt});
        QFile::link(newpic_ + "photo.jpg", newpic_ + photo + ".jpg");
        using Cell = std::tuple<QString, QString, QString>;  // aspect, letter, side
        for (const auto& [aspect, letter, side] : {Cell{"Head", "HD", "M"}, Cell{"Flank", "FL", flank_side}}) {
            const QString cell = image + "_" + letter;
            exec(cell_, {cell, image, aspect, side, automatch});
            out.push_back({cell, image, letter, side});
        }
    }

private:
    QString newpic_;
    QSqlQuery encounter_, image_, cell_;
    int encounters_ = 0;
};

}  // namespace

ReviewProjectCounts fill_review_project(testing::FixtureDb& fx, ReviewProjectSize size) {
    ProjectDatabase::Transaction tx(fx.db());
    fx.exec("INSERT INTO aspects (aspect, aspect_letter, cell_type, pattern) VALUES"
            " ('Head', 'HD', 'none', 'black_stripe'), ('Flank', 'FL', 'lateral', 'white_dots')");
    fx.exec("INSERT INTO algy (type, letter) VALUES ('compnew_corr', 'c'), ('compnew_spot', 's')");
    ProjectWriter w(fx);
    std::vector<BenchCell> library, pending;
    int pictures = 0;
    // The size is checked only between animals, and each animal adds 2 encounters x 2 pictures x 2
    // cells = 8 cells, so the library can overshoot library_cells by up to 7; 10000 gives exactly
    // 1250 animals.
    for (int animal = 1; int(library.size()) < size.library_cells; ++animal)
        for (int e = 0; e < 2; ++e) {
            const int enc = w.encounter(QStringLiteral("L%1").arg(animal, 5, 10, QChar('0')));
            // Each encounter starts on an even picture index, so its first picture gets flank side
            // R and its second gets L; the index keeps counting into the pending names.
            for (int p = 0; p < 2; ++p, ++pictures)
                w.picture(QStringLiteral("IMG%1").arg(pictures, 6, 10, QChar('0')), enc, "2003-01-01T00:00:00",
                          pictures % 2 ? "L" : "R", "L", library);
        }
    for (int animal = 0; animal < size.pending_animals; ++animal) {
        const int enc = w.encounter(QStringLiteral("Q%1").arg(animal, 3, 10, QChar('0')));
        for (int p = 0; p < 2; ++p, ++pictures)
            w.picture(QStringLiteral("PND%1").arg(pictures, 6, 10, QChar('0')), enc, "2005-01-01T00:00:00",
                      p ? "R" : "L", "V", pending);
    }
    // Scores from the generator's raw bits, so that every build makes the same rows.
    std::mt19937 bits(7);
    QSqlQuery temp = prepared(fx.db(), "INSERT INTO temp (imgPname, imgFname, pname, fname, score) VALUES (?, ?, ?, ?, ?)");
    ReviewProjectCounts counts{int(library.size()), int(pending.size()), 0};
    for (const BenchCell& p : pending)
        for (const QString& letter : {QStringLiteral("c"), QStringLiteral("s")})
            for (const BenchCell& l : library) {
                // Head cells are all side M, so each pending Head cell meets every library Head
                // cell, while a Flank cell meets only the library flanks on its own side.
                if (l.letter != p.letter || l.side != p.side) continue;
                // Keeps the last six decimal digits of the raw value, scaled into [0, 0.999999]; a
                // draw of 1234567890 gives 0.56789.
                const float score = float(bits() % 1000000u) / 1e6f;
                // The letter is appended only to the pending cell's name, for example
                // IMG000004_HD.c; the library name stays bare.
                exec(temp, {p.image, l.image, p.cell + "." + letter, l.cell, double(score)});
                ++counts.temp_rows;
            }
    tx.commit();
    return counts;
}

}  // namespace tavrin::bench
